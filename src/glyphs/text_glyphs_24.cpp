// The text glyph tables of a 24-pin head, made from the 10 x 20 pictures
// when the program is compiled: each picture set into each cell, as drawn
// at sizes 1 and 2, and at size 3 and sideways twice as large with its
// diagonals smoothed (Scale2x, the EPX rule: a dot of the doubled pixel
// takes the colour of the two neighbours that meet at its corner when they
// agree and the other two do not), which OCR reads better than plain
// doubling (0.95 of the words against 0.91 at size 3, 0.93 against 0.91
// sideways: tools/make_text_glyphs_24.py --ocr).
#include "glyphs/text_glyphs_24.h"

#include <array>

namespace {

#include "glyphs/text_glyph_pictures_24.inc"

constexpr int picture_width = 10;
constexpr int picture_height = 20;

// How a cell draws the picture.
enum class drawing {
    as_drawn,
    smoothed_double,        // Scale2x: 20 x 40 dots
    smoothed_double_taller  // Scale2x, its rows one and two dots tall in turn: 20 x 60 dots, a
                            // picture row three dots tall, as the turned line stretches a letter
};

struct placement {
    int left;  // blank dot columns at the cell's left
    int top;   // blank dot rows above
    drawing how;
};

constexpr placement placements[] = {
    {1, 0, drawing::as_drawn},                // size 1, 12 x 20
    {2, 0, drawing::as_drawn},                // size 2, 15 x 20: set wider apart
    {2, 0, drawing::smoothed_double},         // size 3, 24 x 40
    {2, 9, drawing::smoothed_double_taller},  // sideways, 25 x 78
};

// The picture's dots as a cell draws them: rows from the top, bit
// (width - 1) of a row the leftmost dot.
struct dots {
    std::array<uint32_t, 3 * picture_height> rows{};
    int width = 0;
    int height = 0;
};

constexpr bool pixel(int code, int y, int x)
{
    return y >= 0 && y < picture_height && x >= 0 && x < picture_width &&
           (text_rows_24[code][y] & (1u << (picture_width - 1 - x))) != 0;
}

constexpr dots drawn_as(int code, drawing how)
{
    dots d;
    if (how == drawing::as_drawn) {
        d.width = picture_width;
        d.height = picture_height;
        for (int y = 0; y < picture_height; y++)
            d.rows[y] = text_rows_24[code][y];
        return d;
    }
    // Scale2x: the pixel p with a above, b right, c left and e below.
    dots twice;
    twice.width = 2 * picture_width;
    twice.height = 2 * picture_height;
    for (int y = 0; y < picture_height; y++)
        for (int x = 0; x < picture_width; x++) {
            bool p = pixel(code, y, x);
            bool a = pixel(code, y - 1, x);
            bool b = pixel(code, y, x + 1);
            bool c = pixel(code, y, x - 1);
            bool e = pixel(code, y + 1, x);
            const uint32_t left = 1u << (twice.width - 1 - 2 * x);
            const uint32_t right = left >> 1;
            twice.rows[2 * y] |= (c == a && c != e && a != b ? a : p) ? left : 0;
            twice.rows[2 * y] |= (a == b && a != c && b != e ? b : p) ? right : 0;
            twice.rows[2 * y + 1] |= (e == c && e != b && c != a ? c : p) ? left : 0;
            twice.rows[2 * y + 1] |= (b == e && b != a && e != c ? e : p) ? right : 0;
        }
    if (how == drawing::smoothed_double)
        return twice;
    d.width = twice.width;
    for (int r = 0; r < twice.height; r++)
        for (int copy = 0; copy < 1 + r % 2; copy++)
            d.rows[d.height++] = twice.rows[r];
    return d;
}

template <int height>
using cell_table = std::array<std::array<uint32_t, height>, 256>;

template <text_cell_24 cell>
constexpr cell_table<text_cell_24_sizes[cell].height> set_into()
{
    constexpr placement at = placements[cell];
    constexpr text_cell_24_size size = text_cell_24_sizes[cell];
    cell_table<size.height> by_code{};
    for (int code = 0; code < 256; code++) {
        const dots d = drawn_as(code, at.how);
        // The picture fits in its cell and leaves the cell's last column
        // blank, so that letters never touch.
        if (at.left + d.width >= size.width || at.top + d.height > size.height)
            throw "the picture does not fit in its cell";
        for (int y = 0; y < d.height; y++)
            by_code[code][at.top + y] = d.rows[y] << (size.width - at.left - d.width);
    }
    return by_code;
}

template <text_cell_24 cell>
constexpr cell_table<text_cell_24_sizes[cell].height> table_of = set_into<cell>();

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
