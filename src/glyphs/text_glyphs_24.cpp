// The text glyph tables of a 24-pin head, made from the 10 x 20 pictures
// when the program is compiled: each picture set into each cell, as drawn
// at sizes 1 and 2, at size 3 twice as large with its diagonals smoothed
// (Scale2x, the EPX rule: a dot of the doubled pixel takes the colour of
// the two neighbours that meet at its corner when they agree and the other
// two do not), which OCR reads better than plain doubling (0.95 of the
// words against 0.91: tools/make_text_glyphs_24.py --ocr), and sideways
// three times as large with its diagonals smoothed (Scale3x), a pixel
// column then 3 or 2 dots wide in turn, so that the letter is as wide and
// as tall on paper as the 9-pin sideways letter. Drawn narrower (2 dots a
// pixel across, 20 dots, 0.8 of the width) the sideways letters read
// worse than the 9-pin ones: an M taken for an N, a D for a 0.
#include "glyphs/text_glyphs_24.h"

#include <array>

namespace {

#include "glyphs/text_glyph_pictures_24.inc"

constexpr int picture_width = 10;
constexpr int picture_height = 20;

// How a cell draws the picture.
enum class drawing {
    as_drawn,
    smoothed_double,   // Scale2x: 20 x 40 dots
    smoothed_sideways  // Scale3x, its pixel columns 3 and 2 dots wide in turn: 24 x 60 dots
};

struct placement {
    int left;  // blank dot columns at the cell's left
    int top;   // blank dot rows above
    drawing how;
};

constexpr placement placements[] = {
    {1, 0, drawing::as_drawn},           // size 1, 12 x 20
    {2, 0, drawing::as_drawn},           // size 2, 15 x 20: set wider apart
    {2, 0, drawing::smoothed_double},    // size 3, 24 x 40
    {0, 9, drawing::smoothed_sideways},  // sideways, 25 x 78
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

// The sideways cell's widths of the picture's columns, in dots: its
// columns 1 to 8, where the letters stand, 2 and 3 in turn, so that a
// stroke two pixels wide is 5 dots (1/36 inch, as on the 9-pin print)
// wherever it stands; its columns 0 and 9, between letters, 2 each. 24
// dots, the cell's last column blank.
constexpr int sideways_column_widths[picture_width] = {2, 2, 3, 2, 3, 2, 3, 2, 3, 2};

// Scale3x (AdvMAME3x): the pixel e, with a b c above it, d and f beside it
// and g h i below, as 3 x 3 dots; a dot at a corner of e takes the colour
// of the two neighbours that meet there when they agree and the other two
// do not, a dot on its side the same where the diagonal passes by. The
// 3 x 3 dots (bit 8 the top left one, row by row) of each neighbourhood
// (bit 8 a, ... bit 0 i).
constexpr std::array<uint16_t, 512> scale3x_blocks = [] {
    std::array<uint16_t, 512> blocks{};
    for (int n = 0; n < 512; n++) {
        const bool a = n & 256, b = n & 128, c = n & 64, d = n & 32, e = n & 16, f = n & 8, g = n & 4, h = n & 2,
                   i = n & 1;
        const bool top_left = d == b && b != f && d != h;
        const bool top_right = b == f && b != d && f != h;
        const bool bottom_left = d == h && d != b && h != f;
        const bool bottom_right = h == f && d != h && b != f;
        const bool dots[9] = {top_left ? d : e,
                              (top_left && e != c) || (top_right && e != a) ? b : e,
                              top_right ? f : e,
                              (top_left && e != g) || (bottom_left && e != a) ? d : e,
                              e,
                              (top_right && e != i) || (bottom_right && e != c) ? f : e,
                              bottom_left ? d : e,
                              (bottom_left && e != i) || (bottom_right && e != g) ? h : e,
                              bottom_right ? f : e};
        for (int k = 0; k < 9; k++)
            blocks[n] |= static_cast<uint16_t>(dots[k] ? 1u << (8 - k) : 0);
    }
    return blocks;
}();

// The picture's row y with a blank pixel at either side (bit 10 its
// leftmost pixel), blank above and below the picture.
constexpr uint32_t padded_row(int code, int y)
{
    return y >= 0 && y < picture_height ? static_cast<uint32_t>(text_rows_24[code][y]) << 1 : 0;
}

// The sideways letter: Scale3x, each pixel column as wide as
// sideways_column_widths says.
constexpr dots smoothed_sideways(int code)
{
    dots d;
    d.height = 3 * picture_height;
    for (int x = 0; x < picture_width; x++)
        d.width += sideways_column_widths[x];
    for (int y = 0; y < picture_height; y++) {
        const uint32_t above = padded_row(code, y - 1), row = padded_row(code, y), below = padded_row(code, y + 1);
        uint32_t dot_rows[3] = {};  // the pixel row's three dot rows, filled from the left
        for (int x = 0; x < picture_width; x++) {
            const int shift = picture_width - 1 - x;  // the pixels x - 1, x and x + 1 to bits 2, 1, 0
            const uint32_t block =
                scale3x_blocks[((above >> shift & 7) << 6) | ((row >> shift & 7) << 3) | (below >> shift & 7)];
            for (int r = 0; r < 3; r++) {
                const uint32_t thirds = block >> (6 - 3 * r) & 7;
                // A column 2 dots wide leaves out its middle third,
                // keeping the corners' smoothing.
                dot_rows[r] = sideways_column_widths[x] == 3 ? dot_rows[r] << 3 | thirds
                                                             : dot_rows[r] << 2 | (thirds >> 1 & 2) | (thirds & 1);
            }
        }
        for (int r = 0; r < 3; r++)
            d.rows[3 * y + r] = dot_rows[r];
    }
    return d;
}

constexpr dots drawn_as(int code, drawing how)
{
    dots d;
    if (how == drawing::smoothed_sideways)
        return smoothed_sideways(code);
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
    return twice;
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
