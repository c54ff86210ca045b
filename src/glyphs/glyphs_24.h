// The cells of the 24-pin head, whose dots lie 1/180 inch apart both ways:
// every character as the head prints it, cut into bands of 20 dot rows
// (8/72 inch). The drawing characters come from the tables drawn for the
// finer grid, the text of --text from text_glyphs_24.h.
#pragma once

#include <cstdint>

// A turned line on the 24-pin head: 26 page columns of three dot columns
// across, 25 dot rows (10/72 inch) down; four lines make five bands.
constexpr int sideways_cell_width_24 = 78;
constexpr int sideways_line_rows_24 = 25;

// The shades are one texture over the page, whatever the cells: a cell's
// shade dots depend on where the cell lies, given as the dot column of its
// left edge (in the band) and the dot row of its top (in the print), each
// modulo shade_period_24.
constexpr int shade_period_24 = 4;

// The 3 * width dot columns (width 4, 5 or 8: sizes 1, 2, 3) of one band of
// the character's cell, bit 19 the band's top dot row; at width 8 the
// upper or the lower half of the two-band cell. With `text`, a character
// that has a text glyph prints it; the drawing characters keep their
// drawing. `column` is the dot column of the cell's left edge.
const uint32_t* upright_band_dots_24(int character, int width, int upper_half, bool text, int column);

// The 78 dot columns of the cell of a turned line's character, bit 24 the
// line's top dot row. With `text` the character is one of text_turn_char.
// `column` and `row`: where the cell's left edge and top lie.
const uint32_t* sideways_cell_24(int character, bool text, int column, int row);

// One band's dot column from a column of the previous turned line and the
// same column of the current one, for band depth_of (0 to 4) of a group of
// four lines: line j covers the group's rows 25j to 25j + 24, band b its
// rows 20b to 20b + 19; bit 19 the band's top row.
uint32_t pack_band_dots_24(uint32_t last_col, uint32_t this_col, int depth_of);

// The 78 band columns of two sideways cells for band depth_of.
void pack_cell_pair_24(const uint32_t* last_cell, const uint32_t* this_cell, uint32_t* band_dots, int depth_of);
