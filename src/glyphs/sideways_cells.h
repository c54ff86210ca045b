// Sideways cells: every turned character as 26 ten-dot columns, and the
// cutting of two neighbouring turned lines into the bytes of one band of a
// group of four lines (five bands of 8 pins for 40 dot rows).
#pragma once

#include <cstdint>

constexpr int cell_width = 26;

// Stretches an 8-dot glyph column to 10 dots (bit 9 the top row).
int widen_column(int column_byte);

// Replaces the glyph columns in cell_cols[0..4] by the 26 cell columns.
void sideways_cell(int character, int16_t* cell_cols);

// One band byte from a column of the previous line and of the current line.
int pack_band_byte(int last_col, int this_col, int depth_of);

// The 26 band bytes of one position of two turned lines, for band depth_of.
void cell_pair_bands(int last_char, int this_char, int16_t* band_bytes, int depth_of);

// The sideways cell of a character as cell_pair_bands draws it.
const int16_t* drawing_cell(int character);

// The 26 band bytes of two sideways cells for band depth_of.
void pack_cell_pair(const int16_t* last_cell, const int16_t* this_cell, int16_t* band_bytes, int depth_of);
