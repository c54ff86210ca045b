// The text glyphs of --text for a 24-pin head: a few of them against
// pictures drawn here, in every cell the same characters as the 9-pin
// --text has glyphs for, each inside its cell with its last column blank so
// that letters never touch.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glyphs/text_glyphs.h"
#include "glyphs/text_glyphs_24.h"

namespace {

constexpr text_cell_24 cells[] = {text_cell_24_small, text_cell_24_medium, text_cell_24_large, text_cell_24_sideways};

// The glyph's rows as a picture, '#' a dot, the leftmost dot first.
std::vector<std::string> picture_of(int character, text_cell_24 cell)
{
    const text_cell_24_size size = text_cell_24_sizes[cell];
    const uint32_t* rows = text_glyph_rows_24(character, cell);
    std::vector<std::string> picture;
    for (int y = 0; y < size.height; y++) {
        std::string row;
        for (int x = 0; x < size.width; x++)
            row += rows[y] & (1u << (size.width - 1 - x)) ? '#' : '.';
        picture.push_back(row);
    }
    return picture;
}

// A picture of `height` blank rows of `width` with the rows given from
// `first_row` on.
std::vector<std::string> drawn(int width, int height, int first_row, const std::vector<std::string>& rows)
{
    std::vector<std::string> picture(static_cast<std::size_t>(height),
                                     std::string(static_cast<std::size_t>(width), '.'));
    for (std::size_t i = 0; i < rows.size(); i++)
        picture[static_cast<std::size_t>(first_row) + i] = rows[i];
    return picture;
}

TEST(text_glyphs_24, glyphs_are_the_pictures_drawn_here)
{
    // Size 1: A, upright, with blank columns at either side.
    EXPECT_EQ(picture_of('A', text_cell_24_small),
              drawn(12, 20, 3,
                    {".....##.....", "....####....", "...##..##...", "...##..##...", "..##....##..", "..##....##..",
                     "..##....##..", "..########..", "..##....##..", "..##....##..", "..##....##..", "..##....##..",
                     "..##....##.."}));
    // Size 2: the same A, a column further right in the wider cell.
    EXPECT_EQ(picture_of('A', text_cell_24_medium),
              drawn(15, 20, 3,
                    {"......##.......", ".....####......", "....##..##.....", "....##..##.....", "...##....##....",
                     "...##....##....", "...##....##....", "...########....", "...##....##....", "...##....##....",
                     "...##....##....", "...##....##....", "...##....##...."}));
    // Size 3: g twice as large, its diagonals smoothed, over the two bands,
    // its tail in the lower one.
    EXPECT_EQ(picture_of('g', text_cell_24_large),
              drawn(24, 40, 16, {".......########...##....", ".....###########..##....", ".....####....#######....",
                                 "....####......#####.....", "....####......#####.....", "....####......####......",
                                 "....####......####......", "....####......####......", "....####......####......",
                                 ".....####....####.......", "......###########.......", "......#########.........",
                                 "....####................", "....####................", "......###########.......",
                                 "......#############.....", ".....####......####.....", "....####........####....",
                                 "....####........####....", "....####........####....", "....####........####....",
                                 ".....####......####.....", ".....##############.....", ".......##########......."}));
    // Sideways: the full stop, as it reads when the sheet is turned back,
    // three times as tall, its corners smoothed, its three pixel columns 3,
    // 2 and 3 dots wide (as wide as the 9-pin sideways full stop).
    std::vector<std::string> stop(9, ".........########........");
    stop[0] = stop[8] = "...........####..........";
    stop[1] = stop[7] = "..........######.........";
    EXPECT_EQ(picture_of('.', text_cell_24_sideways), drawn(25, 78, 48, stop));
}

// Whatever the cell, a character has a 24-pin text glyph exactly when it
// has a 9-pin one: the box, block and shade characters and the underscore
// keep their drawing, and blanks stay blank. Every glyph stays inside its
// cell and leaves its last column blank, so that no two letters touch.
TEST(text_glyphs_24, the_characters_of_the_9_pin_text_inside_their_cells)
{
    for (text_cell_24 cell : cells) {
        const text_cell_24_size size = text_cell_24_sizes[cell];
        for (int code = 0; code < 256; code++) {
            SCOPED_TRACE("cell " + std::to_string(cell) + ", code " + std::to_string(code));
            int16_t nine_pin[8] = {};
            text_glyph_half(code, 1, nine_pin);
            int16_t lower[8] = {};
            text_glyph_half(code, 0, lower);
            bool has_9_pin_glyph = false;
            for (int k = 0; k < 8; k++)
                has_9_pin_glyph = has_9_pin_glyph || nine_pin[k] != 0 || lower[k] != 0;
            const uint32_t* rows = text_glyph_rows_24(code, cell);
            uint32_t any = 0;
            for (int y = 0; y < size.height; y++) {
                any |= rows[y];
                EXPECT_EQ(rows[y] >> size.width, 0u) << "a dot right of the cell, row " << y;
                EXPECT_EQ(rows[y] & 1u, 0u) << "the last column is struck, row " << y;
            }
            EXPECT_EQ(any != 0, has_9_pin_glyph);
            if (keeps_drawing_glyph(code)) {
                EXPECT_EQ(any, 0u);
            }
        }
    }
}

}  // namespace
