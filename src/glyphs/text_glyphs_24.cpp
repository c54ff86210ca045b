// The text glyphs of the 24-pin head, for now the 9-pin head's letters
// scaled to the finer cells: every dot three columns wide and two or three
// rows tall, so that --text prints the same words the same size on either
// head until letters designed for the finer cells take their place.
#include "glyphs/text_glyphs_24.h"

#include <array>

namespace {

#include "glyphs/text_glyph_pictures.inc"

using cell_rows = std::array<std::array<uint32_t, 78>, 256>;

// A picture of `width` x `height` dots scaled to `to_width` x `to_height`:
// dot (x, y) takes the dot the scaling lands on.
template <typename row_type, int height>
constexpr cell_rows scaled(const row_type (&rows)[256][height], int width, int to_width, int to_height)
{
    cell_rows out{};
    for (int code = 0; code < 256; code++)
        for (int y = 0; y < to_height; y++)
            for (int x = 0; x < to_width; x++) {
                int from_x = x * width / to_width;
                int from_y = y * height / to_height;
                if (rows[code][from_y] & (1 << (width - 1 - from_x)))
                    out[code][y] |= 1u << (to_width - 1 - x);
            }
    return out;
}

}  // namespace

const uint32_t* text_glyph_rows_24(int character, text_cell_24 cell)
{
    // Scaled the first time a cell is asked for: a print without --text at
    // 24 pins never needs them.
    static const cell_rows small_rows = scaled(text_small_rows, 4, 12, 20);
    static const cell_rows medium_rows = scaled(text_medium_rows, 5, 15, 20);
    static const cell_rows large_rows = scaled(text_large_rows, 8, 24, 40);
    static const cell_rows sideways_rows = scaled(text_sideways_rows, 10, 25, 78);
    const cell_rows& table = cell == text_cell_24_small    ? small_rows
                             : cell == text_cell_24_medium ? medium_rows
                             : cell == text_cell_24_large  ? large_rows
                                                           : sideways_rows;
    return table[character & 0xFF].data();
}
