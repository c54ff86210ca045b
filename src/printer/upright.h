// Upright printing, sizes 1 to 3: the page row by row down the paper, every
// character a glyph cell of 4, 5 or 8 dot columns; size 3 doubles every dot
// and prints each row as an upper and a lower band.
#pragma once

// Prints the whole page text and the page end.
void print_upright(const char* page, int density, int width, int yes_double_strike);

// Prints one band of the row at `row`. Returns the position after the last
// character printed, or null when the page must end now (blank rest, Escape).
const char* print_upright_band(const char* row, int density, int width, int upper_half, int feed);

// Sends the 4 or 5 columns of one character.
void emit_glyph(int character, int width);

// Sends the 8 columns of one half of one character at size 3.
void emit_doubled_glyph(int character, int width, int upper_half);
