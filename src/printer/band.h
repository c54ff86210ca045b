// One band as the print head and the quality of the print make it. The
// senders lay every band out in page columns of 1/60 inch, as on the 9-pin
// head at draft quality; this turns them into the head's own bit image:
//   9-pin, draft: ESC K, one column byte per page column, as sent;
//   9-pin, high:  ESC L (120 dpi), every page column followed by a column
//                 that fills the gap to the next (high_fill below), so
//                 that a run of dots across closes into a solid stroke
//                 while a line down keeps its width and a shade its
//                 texture, and letters print darker where they can;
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

// How a 9-pin band at high quality fills the column between two page
// columns:
//   runs:        a dot where both neighbours have one (the drawing
//                characters, the turned lines of sizes 4 and 5, letters
//                too): a run across closes into a solid stroke;
//   right_edges: a dot right of each dot whose next column has none (the
//                letters at size 3): every stroke half a column wider, and
//                a gap of a whole column between strokes still open;
//   none:        nothing (the letters at sizes 1 and 2, whose cells are too
//                small: every darker design tried read back less well).
enum class high_fill { runs, right_edges, none };

// 9-pin column bytes, one per page column, bit 7 the top pin.
void band_columns(const int16_t* cols, int n, high_fill fill = high_fill::runs);

// 24-pin dot columns, dots_per_page_column to a page column: bit 19 the
// band's top dot row, bit 0 its 20th.
void band_dots(const uint32_t* dots, int count);

// The 24-pin dot columns the band holds so far: where the next cell's left
// edge lies.
int band_dot_column();

// Sends what the band still holds; exactly n page columns must have come.
void band_end();
