// The bit-image bands of a 1-bit raster page: the ESC/P of the raster
// pages, apart from the server so that the tests check it byte for byte.
//
// ESC/P sequences the raster pages send (beside those of printer/port.h):
//   ESC K n1 n2 data   60 dots per inch          (60 x 72)
//   ESC L n1 n2 data   120 dots per inch         (120 x 72)
//   ESC Z n1 n2 data   240 dots per inch         (240 x 216, three passes)
//   ESC J n            paper on by n/216 inch, carriage stays
//   FF                 paper on to the next page's top
// A band is 8 dot rows (24 at 216 rows per inch, in three passes of 8 pins
// each 1/216 inch apart), sent after CR, the paper then fed by its height.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct raster_band {
    int x_dpi = 60;             // 60, 120 or 240
    int y_dpi = 72;             // 72 or 216
    int width = 0;              // dots in a row, at most the line's
    int bytes_per_line = 0;     // of the rows given
    std::vector<uint8_t> rows;  // the band's rows, 1 bit a dot, the top bit the left dot
    int rows_held = 0;
};

// Rows in one band at the band's vertical density.
int band_rows(const raster_band& band);

// Starts the band buffer for a page of `width` dots (clipped to
// `max_width` and to the dots that `bytes_per_line` bytes hold) whose rows
// carry `bytes_per_line` bytes.
void start_bands(raster_band& band, int x_dpi, int y_dpi, int width, int max_width, int bytes_per_line);

// Adds a row; when the band is full its bytes are appended to `out`.
void add_row(raster_band& band, const uint8_t* row, std::string& out);

// Appends what is held (a part band) to `out`.
void flush_band(raster_band& band, std::string& out);
