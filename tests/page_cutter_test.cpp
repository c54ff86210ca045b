// A text of any length cut into pages of R rows: each page is laid out by
// the page grid's rules, and the first page at 75 rows is the page grid
// itself.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page/page_cutter.h"
#include "page/page_grid.h"
#include "page_text.h"

namespace {

// The page texts of `input` cut into pages of `rows` rows, each checked to
// stand in a block that the layout leaves as the printers need it.
std::vector<std::string> pages_of(const std::string& input, int rows)
{
    std::vector<std::string> pages;
    char block[page_block_size];
    page_cutter cutter;
    start_cutting(cutter, rows);
    next_page_block(block);
    auto keep = [&] {
        std::string text(block);
        EXPECT_LE(text.size(), static_cast<size_t>(rows * 80));
        if (text.size() < page_limit) {
            EXPECT_EQ(std::string(block + text.size() + 1, page_limit - text.size() - 1),
                      spaces(page_limit - text.size() - 1));
        }
        EXPECT_EQ(block[page_limit], 0);
        pages.push_back(text);
        next_page_block(block);
    };
    for (unsigned char c : input)
        if (cut_byte(cutter, c, block))
            keep();
    if (finish_cutting(cutter, block))
        keep();
    EXPECT_EQ(cutter.made, static_cast<long>(pages.size()));
    return pages;
}

}  // namespace

TEST(page_cutter, cuts_the_layout_into_pages_of_whole_rows)
{
    const std::string a = "\xC4\xC4", b = "\xCD";
    struct cut_case {
        const char* name;
        std::string input;
        std::vector<std::string> pages;  // of 2 rows each
    } cases[] = {
        {"one short page", a + "\r\n\xFF", {row(a) + "\xFF"}},
        {"five rows: two full pages and a last one",
         a + "\n" + b + "\n" + a + "\n" + b + "\n" + a + "\xFF",
         {row(a) + row(b), row(a) + row(b), a + "\xFF"}},
        {"a text that ends with a full page has no page after it", a + "\n" + b + "\n", {row(a) + row(b)}},
        {"the end-of-file byte after a full page is a page of its own",
         a + "\n" + b + "\n\xFF",
         {row(a) + row(b), "\xFF"}},
        {"an empty text is one empty page", std::string(1, '\0'), {""}},
        {"a NUL ends the text; no end-of-file byte follows it",
         a + "\n" + b + "\n" + a + std::string(1, '\0') + b,
         {row(a) + row(b), a}},
        {"a line of 80 wraps; the LF after it is a blank row of the next page",
         std::string(80, '\xC4') + "\n" + std::string(80, '\xB3') + "\n" + b,
         {std::string(80, '\xC4') + spaces(80), std::string(80, '\xB3') + spaces(80), b}},
        {"a TAB in the last column ends the page's last row",
         a + "\n" + std::string(79, '\xBA') + "\t" + b,
         {row(a) + std::string(79, '\xBA') + " ", b}},
        {"a long line runs on over the page's end",
         std::string(200, '\xB0'),
         {std::string(160, '\xB0'), std::string(40, '\xB0')}},
        {"CR alone gives nothing, in any page", "\r\r" + a + "\r\n\r" + b + "\r\n\r\r", {row(a) + row(b)}},
    };
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pages_of(c.input, 2), c.pages);
    }
}

// The page grid's own layout of the first 6000 input bytes is the first
// page of 75 rows.
TEST(page_cutter, first_page_of_75_rows_is_the_page_grid)
{
    std::string mixed;
    for (int i = 0; i < 400; i++)
        mixed += std::string(static_cast<size_t>(i % 97), static_cast<char>(0xB0 + i % 48)) + (i % 3 == 0   ? "\r\n"
                                                                                               : i % 3 == 1 ? "\t\n"
                                                                                                            : "\n");
    const std::string inputs[] = {
        "",
        "\xFF",
        std::string(5999, '\xC4') + "\xFF",
        std::string(6000, '\xC4') + "\xFF",
        std::string(6100, '\xC4'),
        std::string(100, '\n'),
        mixed,
        mixed.substr(0, 5000) + '\0' + mixed,
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.size());
        char grid[page_block_size];
        next_page_block(grid);
        lay_out_page(input.c_str(), grid);
        std::vector<std::string> pages = pages_of(input, 75);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages[0], std::string(grid));
    }
}

// Pages of any length of text: the layout of the whole text, cut every
// R rows, whatever R is.
TEST(page_cutter, pages_joined_are_the_layout_of_the_whole_text)
{
    std::string text;
    for (int i = 0; i < 1000; i++)
        text += std::string(static_cast<size_t>(i % 130), static_cast<char>(0xB3 + i % 20)) + (i % 7 ? "\r\n" : "\t");
    text += "\xFF";
    std::vector<std::string> rows_of_75 = pages_of(text, 75);
    std::string whole;
    for (const std::string& p : rows_of_75)
        whole += p;
    for (int rows : {1, 24, 74}) {
        SCOPED_TRACE(rows);
        std::string joined;
        for (const std::string& p : pages_of(text, rows))
            joined += p;
        EXPECT_EQ(joined, whole);
    }
    EXPECT_GT(rows_of_75.size(), 3u);
}
