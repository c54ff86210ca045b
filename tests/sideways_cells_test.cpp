// Sideways cells: the widening of glyph columns to ten dots, the 26-column
// cell of every turned character, and the cutting of two neighbouring
// turned lines into the bytes of the five bands of a group.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glyphs/sideways_cells.h"

namespace {

// Ten-bit columns, bit 9 the top dot row (row 0), bit 0 the bottom (row 9).
int ten_bit(char letter)
{
    // The dot in row r is bit 9 - r, so rows 0 and 1 are 0x200 + 0x100 = 0x300. The digits 1 to 5
    // each stand for one pair of rows, which is what a single kept glyph bit widens to, and so
    // they can mark which glyph column a cell column was taken from.
    switch (letter) {
    case '0':
        return 0;
    case 'A':
        return 0x2AA;  // rows 0, 2, 4, 6, 8
    case 'B':
        return 0x155;  // rows 1, 3, 5, 7, 9
    case 'M':
        return 0x266;  // rows 0, 3, 4, 7, 8
    case 'N':
        return 0x199;  // rows 1, 2, 5, 6, 9
    case 'E':
        return 0x222;  // rows 0, 4, 8
    case 'F':
        return 0x3FF;  // all rows
    case 'U':
        return 0x3C0;  // rows 0 to 3
    case 'L':
        return 0x03F;  // rows 4 to 9
    case '1':
        return 0x300;  // rows 0, 1
    case '2':
        return 0x0C0;  // rows 2, 3
    case '3':
        return 0x030;  // rows 4, 5
    case '4':
        return 0x00C;  // rows 6, 7
    case '5':
        return 0x003;  // rows 8, 9
    }
    // A letter missing from the switch fails the test without stopping it; -1 lies outside the
    // ten-bit range 0 to 1023, so a mistyped pattern cannot pass for a real column.
    ADD_FAILURE() << "no ten-bit column for '" << letter << "'";
    return -1;
}

// Expands one glyph through sideways_cell and returns all the cell's columns, so that whole cells
// can be compared as vectors. The glyph must not hold more than cell_width entries, since the copy
// has no bound of its own.
std::vector<int> cell_of(int character, std::vector<int> glyph)
{
    int16_t cell[cell_width] = {};
    for (std::size_t k = 0; k < glyph.size(); k++)
        cell[k] = static_cast<int16_t>(glyph[k]);
    // The array is both input and output: the glyph columns go in at its front and the widened
    // cell replaces them.
    sideways_cell(character, cell);
    return std::vector<int>(cell, cell + cell_width);
}

// Turns a pattern into the expected cell, one letter per cell column from left to right, so the
// pattern must be as long as the cell is wide.
std::vector<int> cell_from_letters(const std::string& letters)
{
    std::vector<int> cell;
    for (char c : letters)
        cell.push_back(ten_bit(c));
    return cell;
}

// Gives one band of a cell as bytes. Here depth_of is the number of the band, 0 to 4, and
// last_char is the character on the turned line just before that of this_char. The array starts
// uninitialised, so cell_pair_bands has to write every entry.
std::vector<int> band_bytes_of(int last_char, int this_char, int depth_of)
{
    int16_t band[cell_width];
    cell_pair_bands(last_char, this_char, band, depth_of);
    return std::vector<int>(band, band + cell_width);
}

}  // namespace

TEST(widen_column, five_rows_kept_and_doubled)
{
    // Single bits come first, to pin down where each one goes; the combined values then check that
    // the results are ORed together. For example 0x14 is 0x10 and 0x04, giving 0x0C0 | 0x00C =
    // 0x0CC.
    struct widen_case {
        int glyph;
        int wide;
        const char* what;
    } cases[] = {
        {0x80, 0x000, "bit 7 drops"},
        {0x40, 0x300, "bit 6: rows 0, 1"},
        {0x20, 0x000, "bit 5 drops"},
        {0x10, 0x0C0, "bit 4: rows 2, 3"},
        {0x08, 0x030, "bit 3 (single line): rows 4, 5"},
        {0x04, 0x00C, "bit 2: rows 6, 7"},
        {0x02, 0x000, "bit 1 drops"},
        {0x01, 0x003, "bit 0: rows 8, 9"},
        {0x14, 0x0CC, "double line"},
        {0xFF, 0x3FF, "full column"},
        {0xF8, 0x3F0, "arm from the top to a single line"},
        {0x0F, 0x03F, "arm from a single line down"},
        {0xF0, 0x3C0, "upper half"},
        {0x100, 0x000, "bits above 7 are ignored"},
        {0x1FF, 0x3FF, "bits above 7 are ignored, the rest kept"},
    };
    for (const widen_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(widen_column(c.glyph), c.wide);
    }
}

TEST(sideways_cell, the_26_columns_of_each_kind_of_cell)
{
    // Glyph columns 40 10 08 04 01 widen to five different columns, which
    // shows which glyph column every cell column is taken from.
    const std::vector<int> marked = {0x40, 0x10, 0x08, 0x04, 0x01};
    // The light and medium shades show that shades do not go through the five-row widening: 0xAA
    // would widen to 0x030, as only bit 3 is kept, yet the cell expects 0x2AA, the full
    // alternating pattern. The code 256 + 176 is 0x1B0, whose low byte is 176 again.
    struct cell_case {
        const char* what;
        int code;
        std::vector<int> glyph;
        std::string cell;  // 26 letters of ten_bit
    } cases[] = {
        {"ordinary layout: outer columns 10 wide, inner ones 2", 'x', marked,
         "1111111111"
         "22"
         "33"
         "44"
         "5555555555"},
        {"half blocks take glyph columns 0 and 4, 13 each (left)", 221, marked,
         "1111111111111"
         "5555555555555"},
        {"half blocks take glyph columns 0 and 4, 13 each (right)", 222, marked,
         "1111111111111"
         "5555555555555"},
        {"space is empty whatever the columns", 32, marked, std::string(26, '0')},
        {"NUL is empty whatever the columns", 0, marked, std::string(26, '0')},
        {"left-edge line: two full columns", 232, {0xFF, 0, 0, 0, 0}, "FF" + std::string(24, '0')},
        {"light shade, last column E", 176, {0x00, 0xAA, 0x00, 0x55, 0x00}, "AA00BB00AA00BB00AA00BB00AE"},
        {"medium shade, last column N", 177, {0xAA, 0x55, 0xAA, 0x55, 0xAA}, "MMNNMMNNMMNNMMNNMMNNMMNNMN"},
        {"dark shade, no exception", 178, {0xFF, 0xAA, 0xFF, 0x55, 0xFF}, "AAFFBBFFAAFFBBFFAAFFBBFFAA"},
        {"upper half block: rows 0 to 3", 223, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0}, std::string(26, 'U')},
        {"lower half block: rows 4 to 9", 220, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F}, std::string(26, 'L')},
        {"left half block: columns 0 to 12",
         221,
         {0xFF, 0xFF, 0xFF, 0, 0},
         "FFFFFFFFFFFFF"
         "0000000000000"},
        {"right half block: columns 13 to 25",
         222,
         {0, 0, 0, 0xFF, 0xFF},
         "0000000000000"
         "FFFFFFFFFFFFF"},
        {"single vertical: columns 12 and 13",
         179,
         {0, 0, 0xFF, 0, 0},
         "000000000000"
         "FF"
         "000000000000"},
        {"double vertical: columns 10, 11 and 14, 15", 186, {0, 0xFF, 0, 0xFF, 0}, "0000000000FF00FF0000000000"},
        {"a letter without a glyph", 'A', {0, 0, 0, 0, 0}, std::string(26, '0')},
        {"only the low 8 bits of the code count", 256 + 176, {0, 0xAA, 0, 0x55, 0}, "AA00BB00AA00BB00AA00BB00AE"},
    };
    for (const cell_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A miscounted pattern ends the test here, before it can be mistaken for a wrong cell.
        ASSERT_EQ(c.cell.size(), 26u);
        EXPECT_EQ(cell_of(c.code, c.glyph), cell_from_letters(c.cell));
    }
}

// Every single dot of the previous and the current line lands in the band
// bit that the group geometry gives it: line m covers group rows 10m to
// 10m + 9, band b rows 8b to 8b + 7 (bit 7 the top one); band 4 is made
// from the same lines as band 3.
TEST(pack_band_byte, every_dot_lands_on_its_group_row)
{
    // Gives the expected byte for a single dot, or 0 when its row lies outside the band. Group row
    // 10 in band 1 has offset 2 and gives 1 << 5 = 0x20; in band 0 its offset is 10, so nothing is
    // set.
    auto band_bit = [](int band, int group_row) {
        int offset = group_row - 8 * band;
        return (offset >= 0 && offset < 8) ? 1 << (7 - offset) : 0;
    };
    for (int band = 0; band <= 4; band++) {
        int current_line = band == 4 ? 3 : band;
        for (int row = 0; row < 10; row++) {
            SCOPED_TRACE(testing::Message() << "band " << band << ", dot row " << row);
            int dot = 1 << (9 - row);
            EXPECT_EQ(pack_band_byte(0, dot, band), band_bit(band, 10 * current_line + row)) << "current line";
            // For band 0 the previous line has group rows -10 to -1, and for band 4 it has rows 20
            // to 29; both miss the band, so the expected byte is 0 there.
            EXPECT_EQ(pack_band_byte(dot, 0, band), band_bit(band, 10 * (current_line - 1) + row)) << "previous line";
        }
    }
}

TEST(pack_band_byte, full_columns_and_the_bands_that_ignore_the_previous_line)
{
    // With both lines full, a byte other than 0xFF would mean a dot row that neither line
    // supplies, seen in print as a gap.
    for (int band = 0; band <= 4; band++) {
        SCOPED_TRACE(testing::Message() << "band " << band);
        EXPECT_EQ(pack_band_byte(1023, 1023, band), 0xFF);
    }
    // Bands 0 and 4 each lie wholly inside one line, so changing the previous column must leave
    // their bytes alone.
    for (int this_col : {0, 0x155, 0x2AA, 0x3FF}) {
        for (int last_col : {0x155, 0x2AA, 0x3FF}) {
            SCOPED_TRACE(testing::Message() << "last " << last_col << ", this " << this_col);
            EXPECT_EQ(pack_band_byte(last_col, this_col, 0), pack_band_byte(0, this_col, 0));
            EXPECT_EQ(pack_band_byte(last_col, this_col, 4), pack_band_byte(0, this_col, 4));
        }
    }
}

TEST(pack_band_byte_DeathTest, arguments_out_of_range_fail_their_check)
{
    // Each case breaks one limit only, so the report names the check that failed: 1024 is the
    // first value past ten bits, and -1 & 1023 is 1023, which differs from -1. The report is a
    // regular expression, hence the escaped parentheses.
    struct bad_case {
        int last_col, this_col, depth_of;
        const char* report;
    } cases[] = {
        {0, 0, 5, "Assertion failed: depth_of >= 0 && depth_of < 5, file sideways_cells.cpp"},
        {0, 0, -1, "Assertion failed: depth_of >= 0 && depth_of < 5, file sideways_cells.cpp"},
        {1024, 0, 1, "Assertion failed: last_col == \\(last_col & 1023\\), file sideways_cells.cpp"},
        {0, -1, 1, "Assertion failed: this_col == \\(this_col & 1023\\), file sideways_cells.cpp"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.report);
        // The call runs in a child process, which must end with exit code 3 and print the report
        // on stderr; the test process itself carries on.
        EXPECT_EXIT(pack_band_byte(c.last_col, c.this_col, c.depth_of), testing::ExitedWithCode(3), c.report);
    }
}

// Four lines of a group made of one character: the bands as the printer
// asks for them, band 0 after a line of full blocks from the group above,
// whose dots must not reach it.
TEST(cell_pair_bands, one_character_on_all_four_lines_of_a_group)
{
    auto bytes_at = [](std::initializer_list<std::pair<int, int>> columns) {
        std::vector<int> band(cell_width, 0);
        for (auto [column, value] : columns)
            band[static_cast<std::size_t>(column)] = value;
        return band;
    };
    const std::vector<int> none(cell_width, 0);
    struct group_case {
        const char* what;
        int code;
        // The horizontal has its dots in group rows 4, 5, 14, 15, 24, 25, 34 and 35. Band 2 covers
        // rows 16 to 23 and so stays empty, while rows 24 and 25 are the top two of band 3, 0xC0.
        std::vector<int> bands[5];
    } cases[] = {
        {"single vertical runs unbroken through the group",
         0xB3,
         {bytes_at({{12, 0xFF}, {13, 0xFF}}), bytes_at({{12, 0xFF}, {13, 0xFF}}), bytes_at({{12, 0xFF}, {13, 0xFF}}),
          bytes_at({{12, 0xFF}, {13, 0xFF}}), bytes_at({{12, 0xFF}, {13, 0xFF}})}},
        {"single horizontal: rows 4 and 5 of each line",
         0xC4,
         {std::vector<int>(cell_width, 0x0C), std::vector<int>(cell_width, 0x03), std::vector<int>(cell_width, 0x00),
          std::vector<int>(cell_width, 0xC0), std::vector<int>(cell_width, 0x30)}},
        {"spaces", ' ', {none, none, none, none, none}},
        {"a letter draws nothing", 'A', {none, none, none, none, none}},
    };
    // A full block sets every dot of the previous line, so any leak into band 0 would show in the
    // result, even for the blank cases.
    const int full_block = 0xDB;
    for (const group_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(band_bytes_of(full_block, c.code, 0), c.bands[0]) << "band 0";
        EXPECT_EQ(band_bytes_of(c.code, c.code, 1), c.bands[1]) << "band 1";
        EXPECT_EQ(band_bytes_of(c.code, c.code, 2), c.bands[2]) << "band 2";
        EXPECT_EQ(band_bytes_of(c.code, c.code, 3), c.bands[3]) << "band 3";
        // Band 4 takes the same pair of lines as band 3; only the band number differs.
        EXPECT_EQ(band_bytes_of(c.code, c.code, 4), c.bands[4]) << "band 4";
    }
}
