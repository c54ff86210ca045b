// The text glyphs of --text for a 24-pin head, whose dots are 1/180 inch
// apart both ways: every cell of the 9-pin page at the same size on paper,
// three dot columns to one 60-dpi column and 20 dot rows to one band of
// 8/72 inch. The box, block and shade characters and the underscore keep
// their drawing (keeps_drawing_glyph), drawn for the finer grid elsewhere.
#pragma once

#include <cstdint>

// The cells, as pictures: `height` rows from the top, each row's bit
// (width - 1) the leftmost dot.
enum text_cell_24 {
    text_cell_24_small,     // size 1: 12 x 20
    text_cell_24_medium,    // size 2: 15 x 20
    text_cell_24_large,     // size 3: 24 x 40, two bands
    text_cell_24_sideways,  // sizes 4 and 5: 25 wide x 78 tall, upright when the sheet is turned back
};

struct text_cell_24_size {
    int width;
    int height;
};

constexpr text_cell_24_size text_cell_24_sizes[] = {{12, 20}, {15, 20}, {24, 40}, {25, 78}};

// The rows of the character's text glyph in the cell (character's low 8
// bits, code page 437): `height` entries, all zero for a character without
// one.
const uint32_t* text_glyph_rows_24(int character, text_cell_24 cell);
