// The text glyphs of --text: letters, digits, punctuation, accented letters,
// Greek and mathematical signs and the screen's symbols for the control
// bytes, one design per cell (4 x 8, 5 x 8, 8 x 16 and the 26 x 10 sideways
// cell). The box, block and shade characters and the underscore keep the
// glyph table's drawing, so that frames join as they do without --text.
#pragma once

#include <cstdint>

// A turned line's cell code for Φ (232) under --text: 232 itself is the
// turned underscore's line, and the end-of-file byte 0xFF, which has no
// glyph, turns into a space, so its code is free.
constexpr int turned_phi = 0xFF;

// Whether the character's low 8 bits keep the glyph table's drawing under
// --text: the underscore and the codes 176 to 223.
bool keeps_drawing_glyph(int character);

// The 4 or 5 column bytes of the character's text glyph at width 4 or 5.
void text_glyph_columns(int character, int width, int16_t* the_cols);

// The 8 column bytes of the upper (dot rows 0 to 7) or lower (8 to 15) half
// of the character's 8 x 16 text glyph.
void text_glyph_half(int character, int upper_half, int16_t* the_cols);

// What a page character becomes in a turned line under --text: the rotation
// map's character for drawing characters, the character itself for text
// (Φ as turned_phi), a space for blanks and 0xFF.
int text_turn_char(int in_char);

// The 26 ten-bit columns of the sideways cell of a turned line's character
// under --text: drawing characters as without --text, text upright when the
// sheet is turned back.
const int16_t* text_sideways_cell(int character);

// cell_pair_bands for turned lines made by text_turn_char.
void text_cell_pair_bands(int last_char, int this_char, int16_t* band_bytes, int depth_of);
