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
};

constexpr pin_geometry nine_pin_head = {8, 72, 72, 216, 0, 72, 353};
constexpr pin_geometry twenty_four_pin_head = {24, 180, 60, 180, 360, 60, 200};
