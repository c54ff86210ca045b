// Page texts for the tests of the layout and the printers: the page block
// as the run prepares it, and rows of 80 characters.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "page/page_grid.h"

// A page block as the run prepares it: spaces below 6000, NUL at 6000,
// and the page text, when one is given, from position 0.
struct page_block {
    char text[page_block_size];
    page_block()
    {
        std::memset(text, ' ', page_limit);
        text[page_limit] = 0;
    }
    explicit page_block(const std::string& content) : page_block()
    {
        std::memcpy(text, content.data(), content.size());
        text[content.size()] = 0;
    }
    std::string str() const { return std::string(text); }
};

inline std::string spaces(std::size_t n)
{
    return std::string(n, ' ');
}

// One page row: `start` followed by blanks up to 80 characters.
inline std::string row(const std::string& start)
{
    return start + spaces(page_columns - start.size());
}
