// The print head of an Epson-compatible printer and the units it reads its
// commands in: the 9-pin head (FX, LX: pins 1/72 inch apart) and the 24-pin
// head (LQ, ESC/P2: pins 1/180 inch apart). The senders build their bands
// from it and tessaro-view's printer model reads a stream by it, so that the
// two agree by construction. Plain data; it includes nothing.
#pragma once

// One bit-image mode of ESC * m (and of ESC K, L, Y, Z, which ESC ? can
// give any of them).
struct bit_image_mode {
    int m;              // the mode's number after ESC *
    int dots_per_inch;  // columns across
    int pins;           // 8: one byte a column at eight_pin_rows_per_inch; 24: three bytes at pins_per_inch
    bool adjacent;      // a pin may fire in two neighbouring columns (false: the head moves too fast)
};

// ESC * of a 9-pin printer: eight pins in every mode.
constexpr bit_image_mode nine_pin_modes[] = {
    {0, 60, 8, true},    // single density (ESC K)
    {1, 120, 8, true},   // double density (ESC L)
    {2, 120, 8, false},  // high-speed double density (ESC Y)
    {3, 240, 8, false},  // quadruple density (ESC Z)
    {4, 80, 8, true},    // CRT I
    {5, 72, 8, true},    // one to one (plotter)
    {6, 90, 8, true},    // CRT II
    {7, 144, 8, true},   // double-density plotter
};

// ESC * of a 24-pin printer: the 8-pin modes (72 and 144 dpi are 9-pin
// only) and the 24-pin ones, three bytes a column, the first byte's bit 7
// the top pin. Mode 40 moves the head at 360 dpi, too fast to fire a pin
// twice running, as the 9-pin quadruple density.
constexpr bit_image_mode twenty_four_pin_modes[] = {
    {0, 60, 8, true},      // single density (ESC K)
    {1, 120, 8, true},     // double density (ESC L)
    {2, 120, 8, false},    // high-speed double density (ESC Y)
    {3, 240, 8, false},    // quadruple density (ESC Z)
    {4, 80, 8, true},      // CRT I
    {6, 90, 8, true},      // CRT II
    {32, 60, 24, true},    // single density
    {33, 120, 24, true},   // double density
    {38, 90, 24, true},    // CRT III
    {39, 180, 24, true},   // triple density
    {40, 360, 24, false},  // hex density
};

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
    // How the printer model reads a stream beside the units above:
    int draft_relative_unit;           // ESC \ n moves the head n/unit inch: 120
    int letter_quality_relative_unit;  // the same after ESC x 1: 120, or 180
    bool nine_pin_image;               // ESC ^: the 9-pin image of two bytes a column
    bool seven_72nds_spacing;          // ESC 1: line spacing 7/72 inch
    const bit_image_mode* modes;       // what ESC * m can be
    int mode_count;
};

constexpr pin_geometry nine_pin_head = {
    8, 72, 72, 216, 0, 72, 353, 8, 1, 'A', 8, 0, 4, 1, 120, 120, true, true, nine_pin_modes, 8};
constexpr pin_geometry twenty_four_pin_head = {
    24, 180, 60, 180, 360, 60, 200, 20, 3, '3', 20, 39, 33, 3, 120, 180, false, false, twenty_four_pin_modes, 11};
