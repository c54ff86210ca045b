// Layout of the input into rows of 80, the blank tests, the measures and
// the column removal.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "page/page_cutter.h"
#include "page/page_grid.h"
#include "page_text.h"

namespace {

std::string laid_out(const std::string& input)
{
    page_block page;
    lay_out_page(input.c_str(), page.text);
    return page.str();
}

}  // namespace

TEST(lay_out_page, rows_of_eighty)
{
    struct layout_case {
        const char* name;
        std::string input;
        std::string page;
    } cases[] = {
        {"tab moves to the next multiple of 8", "xy\tz", "xy" + spaces(6) + "z"},
        {"tab in column 0 writes 8 spaces", "\tz", spaces(8) + "z"},
        {"tab in column 79 writes one space and ends the row", std::string(79, 'a') + "\tz",
         std::string(79, 'a') + " z"},
        {"CR LF at the start of a row is a blank row", "\r\nz", spaces(80) + "z"},
        {"CR alone gives nothing", "a\rb", "ab"},
        {"a line of exactly 80 then CR LF adds a blank row", std::string(80, 'a') + "\r\n",
         std::string(80, 'a') + spaces(80)},
        {"a line of 100 goes on in the next row", std::string(100, 'a'), std::string(100, 'a')},
        {"the end-of-file byte is a character", "AB\xFF", "AB\xFF"},
        {"a NUL ends the text", std::string("ab\0cd", 5), "ab"},
        {"other bytes stand as they are", "\x1A\x0C\x1B", "\x1A\x0C\x1B"},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(laid_out(c.input), c.page);
    }
}

TEST(lay_out_page, keeps_at_most_6000_characters)
{
    // 100 empty lines are 100 blank rows; the page holds the first 75.
    std::string lines;
    for (int i = 0; i < 100; i++)
        lines += "\r\n";
    EXPECT_EQ(laid_out(lines), spaces(6000));

    // 6000 input bytes are laid out; the end-of-file byte after them is not.
    std::string full(6000, '\xC4');
    EXPECT_EQ(laid_out(full + "\xFF"), full);
    EXPECT_EQ(laid_out(std::string(6001, 'a')), std::string(6000, 'a'));
}

TEST(lay_out_page, reports_how_much_input_was_laid_out)
{
    page_block page;
    EXPECT_EQ(lay_out_page("ab\xFF", page.text), 3);
    std::string lines;
    for (int i = 0; i < 80; i++)
        lines += "x\n";
    // 75 rows fill the page: the 76th line is not reached.
    EXPECT_EQ(lay_out_page(lines.c_str(), page.text), 150);
}

TEST(rest_is_blank, blanks_until_nul_or_cr)
{
    struct blank_case {
        std::string text;
        int blank;
    } cases[] = {
        {"", 1},        {"    ", 1}, {"\t\t", 1},      {"  x", 0},
        {"  \rxyz", 1}, {"\xFF", 0}, {spaces(200), 1},  // longer than a row: still only blank
    };
    for (const blank_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rest_is_blank(c.text.c_str()), c.blank);
    }
}

TEST(rows_in_use, counts_to_the_last_non_blank_row)
{
    page_block page("a" + spaces(79) + spaces(79) + "b" + spaces(80));
    std::string before = page.str();
    EXPECT_EQ(rows_in_use(page.text, 3), 2);
    EXPECT_EQ(rows_in_use(page.text, 1), 1);
    EXPECT_EQ(rows_in_use(page.text, 30), 24);
    EXPECT_EQ(rows_in_use(page.text, 0), 0);
    EXPECT_EQ(page.str(), before);  // the planted terminators are gone again

    page_block blank(spaces(240));
    EXPECT_EQ(rows_in_use(blank.text, 3), 0);
}

TEST(columns_in_use, one_past_the_highest_column)
{
    struct column_case {
        const char* name;
        std::string text;
        int rows;
        int columns;
    } cases[] = {
        {"only column 0", "x" + spaces(79) + "x", 2, 1},
        {"no column", spaces(160), 2, 1},
        {"column 79", spaces(79) + "x", 1, 80},
        {"column 78 in the second row", spaces(80) + spaces(78) + "x", 2, 79},
        {"rows at or after rows do not count", spaces(80) + spaces(50) + "x", 1, 1},
        {"the end-of-file byte counts", "ab\xFF", 1, 3},
    };
    for (const column_case& c : cases) {
        SCOPED_TRACE(c.name);
        page_block page(c.text);
        EXPECT_EQ(columns_in_use(page.text, c.rows), c.columns);
    }
}

TEST(remove_left_columns, size_4_keeps_columns_3_to_76)
{
    std::string row0, row1;
    for (int i = 0; i < 80; i++) {
        row0 += static_cast<char>('0' + i % 10);
        row1 += static_cast<char>('a' + i % 26);
    }
    page_block page(row0 + row1);
    remove_left_columns(page.text, sideways_area, 3);
    std::string text = page.str();
    ASSERT_EQ(text.size(), 157u);
    EXPECT_EQ(text.substr(0, 80), row0.substr(3, 74) + spaces(6));
    // The terminator moved into row 1's blanked columns and stays there.
    EXPECT_EQ(text.substr(80), row1.substr(3, 74) + spaces(3));
}

TEST(remove_left_columns, zero_changes_nothing)
{
    page_block page("abc");
    remove_left_columns(page.text, sideways_area, 0);
    EXPECT_EQ(page.str(), "abc");
}

TEST(remove_left_columns, text_shorter_than_the_count_becomes_empty)
{
    for (const char* text : {"\xFF", "x\xFF", "abcd"}) {
        SCOPED_TRACE(text);
        page_block page(text);
        remove_left_columns(page.text, sideways_area, 5);
        EXPECT_EQ(page.str(), "");
        // The block after the terminator is blank again.
        EXPECT_EQ(std::string(page.text + 1, 10), spaces(10));
    }
}
