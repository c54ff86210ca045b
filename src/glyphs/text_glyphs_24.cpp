// The text glyph tables of a 24-pin head: the cells of sizes 1 to 3 as
// their pictures hold them, and the sideways letters widened into their
// cell when the program is compiled, each pixel of the font's picture two
// dots across and three down, as the picture's table says.
#include "glyphs/text_glyphs_24.h"

#include <array>

namespace {

#include "glyphs/text_glyph_pictures_24.inc"

constexpr int sideways_width = text_cell_24_sizes[text_cell_24_sideways].width;
constexpr int sideways_height = text_cell_24_sizes[text_cell_24_sideways].height;
constexpr int font_width = 12;   // of the sideways pictures
constexpr int font_height = 24;  //
constexpr int dots_across = 2;   // a font pixel in the sideways cell
constexpr int dots_down = 3;
constexpr int sideways_top = 3;  // blank rows above the letter
static_assert(font_width * dots_across < sideways_width, "the cell's last column stays blank");
static_assert(sideways_top + font_height * dots_down <= sideways_height);

using sideways_cells = std::array<std::array<uint32_t, sideways_height>, 256>;

constexpr sideways_cells make_sideways_cells()
{
    sideways_cells by_code{};
    for (int code = 0; code < 256; code++)
        for (int y = 0; y < font_height; y++) {
            uint32_t wide = 0;
            for (int x = 0; x < font_width; x++)
                if (text_sideways_rows_24[code][y] & (1u << (font_width - 1 - x)))
                    wide |= ((1u << dots_across) - 1) << (sideways_width - dots_across - dots_across * x);
            for (int d = 0; d < dots_down; d++)
                by_code[code][sideways_top + dots_down * y + d] = wide;
        }
    return by_code;
}

constexpr sideways_cells sideways = make_sideways_cells();

}  // namespace

const uint32_t* text_glyph_rows_24(int character, text_cell_24 cell)
{
    int code = character & 0xFF;
    switch (cell) {
    case text_cell_24_small:
        return text_small_rows_24[code];
    case text_cell_24_medium:
        return text_medium_rows_24[code];
    case text_cell_24_large:
        return text_large_rows_24[code];
    case text_cell_24_sideways:
        break;
    }
    return sideways[code].data();
}
