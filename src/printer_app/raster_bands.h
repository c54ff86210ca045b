// The bit-image bands of a 1-bit raster page: the ESC/P of the raster
// pages, apart from the server so that the tests check it byte for byte.
//
// ESC/P sequences the raster pages send (beside those of printer/port.h):
//   9-pin head, 8 pins a column 1/72 inch apart:
//   ESC K n1 n2 data   60 dots per inch          (60 x 72)
//   ESC L n1 n2 data   120 dots per inch         (120 x 72)
//   ESC Z n1 n2 data   240 dots per inch         (240 x 216, three passes)
//   ESC J n            paper on by n/216 inch, carriage stays
//   24-pin head, 24 pins a column 1/180 inch apart, three bytes a column:
//   ESC * 33 n1 n2 data  120 dots per inch       (120 x 180)
//   ESC * 39 n1 n2 data  180 dots per inch       (180 x 180)
//   ESC * 40 n1 n2 data  360 dots per inch       (360 x 180)
//   ESC J n            paper on by n/180 inch, carriage stays
//   FF                 paper on to the next page's top
// A band is 8 dot rows (24 at 216 rows per inch, in three passes of 8 pins
// each 1/216 inch apart; 24 on the 24-pin head), sent after CR, the paper
// then fed by its height.
//
// At 240 dots per inch on the 9-pin head (and 360 on the 24-pin one) a pin
// cannot strike two neighbouring columns in one pass: a pass that holds such
// dots is sent as two, each with no two neighbours on one pin, so that
// every dot of the page prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "escp/pin_geometry.h"

struct raster_band {
    int x_dpi = 60;             // 60, 120 or 240 (9-pin); 120, 180 or 360 (24-pin)
    int y_dpi = 72;             // 72 or 216: the 9-pin head; 180: the 24-pin head
    int first_column = 0;       // the page's dot column that the head's column 0 strikes
    int width = 0;              // dots in a row from first_column, at most the line's
    int bytes_per_line = 0;     // of the rows given
    std::vector<uint8_t> rows;  // the band's rows, 1 bit a dot, the top bit the left dot
    int rows_held = 0;
};

// Rows in one band at the band's vertical density.
int band_rows(const raster_band& band);

// The head that prints the band; each band feeds the paper 24 of its feed
// units (24/216 inch on the 9-pin head, 24/180 on the 24-pin one).
const pin_geometry& band_head(const raster_band& band);

// True when a pin cannot strike neighbouring columns at the band's density.
bool strikes_every_other_column(const raster_band& band);

// How a driver prints a raster page: the image mode for the page's
// resolution (one the head has not prints at the head's normal density),
// the page's dot column that the head's column 0 strikes (the left edge of
// the printable area, `left_margin` hundredths of a millimetre in from the
// paper's edge) and the line's width in dots (8 or 13.6 inches).
struct raster_layout {
    int x_dpi;
    int y_dpi;
    int first_column;
    int line;
};
raster_layout layout_of(int pins, bool narrow, int x_dpi, int y_dpi, int left_margin);

// Starts the band buffer for a page of `width` dots whose rows carry
// `bytes_per_line` bytes: column `first_column` of each row prints at the
// head's column 0, and at most `max_width` dots from there (the line).
void start_bands(raster_band& band, int x_dpi, int y_dpi, int width, int max_width, int bytes_per_line,
                 int first_column = 0);

// Adds a row; when the band is full its bytes are appended to `out`.
void add_row(raster_band& band, const uint8_t* row, std::string& out);

// Appends what is held (a part band) to `out`.
void flush_band(raster_band& band, std::string& out);

// Splits a pass's columns (each a mask of its pins) into the columns that
// the pass strikes, left in `columns`, and those a second pass strikes,
// returned: no pin has dots in two neighbouring columns of either.
std::vector<uint32_t> split_neighbours(std::vector<uint32_t>& columns);
