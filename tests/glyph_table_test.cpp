// The glyph table: the column bytes of every drawable code, the blank rest
// and the look of a glyph as dots.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "glyphs/glyph_table.h"

namespace {

std::string columns_hex(int character)
{
    int16_t c[5];
    glyph_columns(character, c);
    char text[32];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X", c[0], c[1], c[2], c[3], c[4]);
    return text;
}

// Eight rows from the top pin down, '#' for a dot.
std::string picture(int character)
{
    int16_t c[5];
    glyph_columns(character, c);
    std::string rows;
    for (int bit = 7; bit >= 0; bit--) {
        for (int k = 0; k < 5; k++)
            rows += (c[k] >> bit) & 1 ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

}  // namespace

// The column bytes as they are documented for each code, written out as
// bytes rather than palette numbers so that a wrong palette number shows.
TEST(glyph_columns, every_drawable_code)
{
    struct glyph_case {
        int code;
        const char* columns;
    } cases[] = {
        {0x5F, "01 01 01 01 01"}, {0xB0, "00 AA 00 55 00"}, {0xB1, "AA 55 AA 55 AA"}, {0xB2, "FF AA FF 55 FF"},
        {0xB3, "00 00 FF 00 00"}, {0xB4, "08 08 FF 00 00"}, {0xB5, "14 14 FF 00 00"}, {0xB6, "08 FF 00 FF 00"},
        {0xB7, "08 0F 08 0F 00"}, {0xB8, "14 14 1F 00 00"}, {0xB9, "14 F7 00 FF 00"}, {0xBA, "00 FF 00 FF 00"},
        {0xBB, "14 17 10 1F 00"}, {0xBC, "14 F4 04 FC 00"}, {0xBD, "08 F8 08 F8 00"}, {0xBE, "14 14 FC 00 00"},
        {0xBF, "08 08 0F 00 00"}, {0xC0, "00 00 F8 08 08"}, {0xC1, "08 08 F8 08 08"}, {0xC2, "08 08 0F 08 08"},
        {0xC3, "00 00 FF 08 08"}, {0xC4, "08 08 08 08 08"}, {0xC5, "08 08 FF 08 08"}, {0xC6, "00 00 FF 14 14"},
        {0xC7, "00 FF 00 FF 08"}, {0xC8, "00 FC 04 F4 14"}, {0xC9, "00 1F 10 17 14"}, {0xCA, "14 F4 04 F4 14"},
        {0xCB, "14 17 10 17 14"}, {0xCC, "00 FF 00 F7 14"}, {0xCD, "14 14 14 14 14"}, {0xCE, "14 F7 00 F7 14"},
        {0xCF, "14 14 FC 14 14"}, {0xD0, "08 F8 08 F8 08"}, {0xD1, "14 14 1F 14 14"}, {0xD2, "08 0F 08 0F 08"},
        {0xD3, "00 F8 08 F8 08"}, {0xD4, "00 00 FC 14 14"}, {0xD5, "00 00 1F 14 14"}, {0xD6, "00 0F 08 0F 08"},
        {0xD7, "08 FF 00 FF 08"}, {0xD8, "14 14 FF 14 14"}, {0xD9, "08 08 F8 00 00"}, {0xDA, "00 00 0F 08 08"},
        {0xDB, "FF FF FF FF FF"}, {0xDC, "0F 0F 0F 0F 0F"}, {0xDD, "FF FF FF 00 00"}, {0xDE, "00 00 00 FF FF"},
        {0xDF, "F0 F0 F0 F0 F0"}, {0xE8, "FF 00 00 00 00"},
    };
    for (const glyph_case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(columns_hex(c.code), c.columns);
    }
}

TEST(glyph_columns, everything_else_is_blank)
{
    for (int code = 0; code < 256; code++) {
        if (code == 0x5F || (code >= 0xB0 && code <= 0xDF) || code == 0xE8)
            continue;
        SCOPED_TRACE(code);
        EXPECT_EQ(columns_hex(code), "00 00 00 00 00");
    }
}

TEST(glyph_columns, only_the_low_8_bits_count)
{
    EXPECT_EQ(columns_hex(435), columns_hex(0xB3));
    EXPECT_EQ(columns_hex(-0x100 + 0xDA), columns_hex(0xDA));
}

TEST(glyph_columns, lines_sit_on_the_shared_grid)
{
    EXPECT_EQ(picture(0xDA),  // ┌: the arm goes down from the single line
              ".....\n"
              ".....\n"
              ".....\n"
              ".....\n"
              "..###\n"
              "..#..\n"
              "..#..\n"
              "..#..\n");
    EXPECT_EQ(picture(0xCE),  // ╬: no line crosses the gap between the double lines
              ".#.#.\n"
              ".#.#.\n"
              ".#.#.\n"
              "##.##\n"
              ".....\n"
              "##.##\n"
              ".#.#.\n"
              ".#.#.\n");
}
