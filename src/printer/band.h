// One band as the print head and the quality of the print make it. The
// senders lay every band out in page columns of 1/60 inch, as on the 9-pin
// head at draft quality; this turns them into the head's own bit image:
//   9-pin, draft: ESC K, one column byte per page column, as sent;
//   9-pin, high:  ESC L (120 dpi), every page column followed by a column
//                 that has a dot wherever both of its neighbours have one,
//                 so that a run of dots across closes into a solid stroke
//                 while a line down keeps its width and a shade its
//                 texture (the upright letters of --text keep their
//                 dots; the turned ones close like the lines);
//   24-pin:       ESC * 39 (180 dpi, 24 pins 1/180 inch apart), three dot
//                 columns per page column, the top 20 pins a band of 8/72
//                 inch; line spacing ESC 3 20.
#pragma once

#include <cstdint>

#include "escp/pin_geometry.h"

// The head the print is for (--pins).
const pin_geometry& print_head();

// True when the print is for the 24-pin head.
bool on_24_pins();

// The longest band of 24-pin dot columns: 640 page columns.
constexpr int most_band_dots = 640 * 3;

// Opens a band of n page columns, after a line feed (feed 1) or a carriage
// return (feed 0).
void band_begin(int feed, int n);

// n page columns without a dot.
void band_blank(int n);

// 9-pin column bytes, one per page column, bit 7 the top pin. At high
// quality only `solid` columns (the drawing characters', and the turned
// lines' of sizes 4 and 5, letters too) close the gaps between them: the
// upright letters keep their draft dots, which read best (their strokes
// filled, thickened by half a column or struck twice, the words of --text
// read back less well at sizes 1 and 2, and no better at size 3).
void band_columns(const int16_t* cols, int n, bool solid = true);

// 24-pin dot columns, dots_per_page_column to a page column: bit 19 the
// band's top dot row, bit 0 its 20th.
void band_dots(const uint32_t* dots, int count);

// The 24-pin dot columns the band holds so far: where the next cell's left
// edge lies.
int band_dot_column();

// Sends what the band still holds; exactly n page columns must have come.
void band_end();
