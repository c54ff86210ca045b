// The print head of an Epson-compatible printer and the units it reads its
// commands in: the 9-pin head (FX, LX: pins 1/72 inch apart) and the 24-pin
// head (LQ, ESC/P2: pins 1/180 inch apart). The senders build their bands
// from it and tessaro-view's printer model reads a stream by it, so that the
// two agree by construction. Plain data; it includes nothing.
#pragma once

struct pin_geometry {
    int pins;                     // pins one column of the head's own image mode fires: 8 or 24
    int pins_per_inch;            // pitch of those pins down the paper: 72 or 180
    int spacing_unit;             // ESC A n sets the line spacing to n/spacing_unit inch: 72, or 60
    int feed_unit;                // ESC 3 n and ESC J n: n/feed_unit inch: 216, or 180
    int fine_feed_unit;           // ESC + n: n/fine_feed_unit inch; 0 where the printer has none
    int eight_pin_rows_per_inch;  // ESC K L Y Z and ESC * 0-7 fire 8 pins at this pitch: 72, or 60
    int dot_diameter_um;          // one pin's dot on paper, in micrometres
    // How the senders lay the page out for the head: the page keeps its size
    // on paper on either head, a band of 8/72 inch for every text row (two
    // at size 3) and columns of 1/60 inch across.
    int band_rows;             // dot rows of one band of 8/72 inch: 8, or 20 (the top 20 of the 24 pins)
    int dots_per_page_column;  // dot columns across one 1/60-inch page column: 1, or 3 (180 dpi)
    int band_spacing_letter;   // the line-spacing command of a band: ESC A (n/72), or ESC 3 (n/feed_unit)
    int band_spacing;          // its n for 8/72 inch: 8, or 20
    int band_image_mode;       // ESC * m of a band: 0 (sent as ESC K), or 39 (180 dpi, 24 dots, 3 bytes a column)
    int narrow_image_mode;     // a band wider than the 8-inch line, on that line: ESC * 4 (80 dpi), or
                               // ESC * 33 (120 dpi), two dot columns merged into one
    int bytes_per_dot_column;  // 1, or 3 (bit 7 of the first byte the top pin)
};

constexpr pin_geometry nine_pin_head = {8, 72, 72, 216, 0, 72, 353, 8, 1, 'A', 8, 0, 4, 1};
constexpr pin_geometry twenty_four_pin_head = {24, 180, 60, 180, 360, 60, 200, 20, 3, '3', 20, 39, 33, 3};
