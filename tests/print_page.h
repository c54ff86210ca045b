// A page printed at a size as the run prints it, into the captured stream.
#pragma once

#include <string>

#include "page_text.h"
#include "port_capture.h"
#include "run/options.h"
#include "run/print_at_size.h"

// The stream of `text` (from position 0 of a page block) at `size`.
inline std::string print_page(const std::string& text, int size, int double_strike = 0)
{
    reset_port();
    global.selection = static_cast<int16_t>(size);
    page_block page(text);
    print_at_size(page.text, size, double_strike, 0);
    return captured();
}
