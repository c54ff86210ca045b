// The byte collector, inside the port.
#pragma once

#include <cstddef>

// What the collector holds before it writes: a band, the largest of which
// is 648 bytes (5769 on the 24-pin head, 1288 at --quality=high), always
// fits whole; for a file or a pipe, as much as a pipe holds by default, so
// that a print makes as few writes as a copy.
constexpr std::size_t collector_size = 65536;
constexpr std::size_t largest_band = 648;
constexpr std::size_t largest_high_quality_band = 8 + 2 * 640;  // ESC L: two columns for each
constexpr std::size_t largest_24_pin_band = 9 + 3 * 3 * 640;    // ESC * 39: three dot columns, 3 bytes each

// Writes out what is collected. Gives the first write error of the print
// (0: none).
int collector_flush();

// A run begins: nothing collected, nothing sent, no Escape seen, no error.
void collector_start();
