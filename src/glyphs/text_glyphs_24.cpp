// The text glyph tables of a 24-pin head, made from the 10 x 20 pictures
// when the program is compiled: each picture set into each cell, its
// pixels as many dots across and down as the cell's placement says.
#include "glyphs/text_glyphs_24.h"

#include <array>

namespace {

#include "glyphs/text_glyph_pictures_24.inc"

constexpr int picture_width = 10;
constexpr int picture_height = 20;

// Where a picture stands in a cell, and how many dots a pixel is.
struct placement {
    int left;    // blank dot columns at the cell's left
    int top;     // blank dot rows above
    int across;  // dots a pixel, across
    int down;    // and down
};

constexpr placement placements[] = {
    {1, 0, 1, 1},  // size 1, 12 x 20: as drawn
    {2, 0, 1, 1},  // size 2, 15 x 20: as drawn, set wider apart
    {2, 0, 2, 2},  // size 3, 24 x 40: twice as large both ways
    {2, 9, 2, 3},  // sideways, 25 x 78: three times taller than wide, as the turned line stretches it
};

// Every picture fits in its cell and leaves the cell's last column blank,
// so that letters never touch.
constexpr bool fits(text_cell_24 cell)
{
    const placement at = placements[cell];
    const text_cell_24_size size = text_cell_24_sizes[cell];
    return at.left + picture_width * at.across < size.width && at.top + picture_height * at.down <= size.height;
}
static_assert(fits(text_cell_24_small) && fits(text_cell_24_medium) && fits(text_cell_24_large) &&
              fits(text_cell_24_sideways));

template <int height>
using cell_table = std::array<std::array<uint32_t, height>, 256>;

template <int height>
constexpr cell_table<height> set_into(text_cell_24 cell)
{
    static_assert(height >= picture_height);
    const placement at = placements[cell];
    const int width = text_cell_24_sizes[cell].width;
    cell_table<height> by_code{};
    for (int code = 0; code < 256; code++)
        for (int y = 0; y < picture_height; y++)
            for (int x = 0; x < picture_width; x++) {
                if ((text_rows_24[code][y] & (1u << (picture_width - 1 - x))) == 0)
                    continue;
                for (int dy = 0; dy < at.down; dy++)
                    for (int dx = 0; dx < at.across; dx++)
                        by_code[code][at.top + y * at.down + dy] |= 1u << (width - 1 - (at.left + x * at.across + dx));
            }
    return by_code;
}

template <text_cell_24 cell>
constexpr cell_table<text_cell_24_sizes[cell].height> table_of = set_into<text_cell_24_sizes[cell].height>(cell);

}  // namespace

const uint32_t* text_glyph_rows_24(int character, text_cell_24 cell)
{
    int code = character & 0xFF;
    switch (cell) {
    case text_cell_24_small:
        return table_of<text_cell_24_small>[code].data();
    case text_cell_24_medium:
        return table_of<text_cell_24_medium>[code].data();
    case text_cell_24_large:
        return table_of<text_cell_24_large>[code].data();
    case text_cell_24_sideways:
        break;
    }
    return table_of<text_cell_24_sideways>[code].data();
}
