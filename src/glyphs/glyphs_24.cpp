// The 24-pin cells, turned from their row pictures into the head's dot
// columns the first time a character is asked for and kept: a print asks
// for the same few characters thousands of times.
#include "glyphs/glyphs_24.h"

#include <array>

#include "glyphs/text_glyphs.h"
#include "glyphs/text_glyphs_24.h"
#include "base/check.h"

namespace {

#include "glyphs/drawing_glyph_pictures_24.inc"

constexpr int band_rows = 20;

// The tables' place of each code; -1 for a code without a drawing.
constexpr std::array<int8_t, 256> make_drawing_index()
{
    std::array<int8_t, 256> index{};
    for (int code = 0; code < 256; code++)
        index[code] = -1;
    for (int i = 0; i < drawing_codes_24; i++)
        index[drawing_code_list_24[i]] = static_cast<int8_t>(i);
    return index;
}

constexpr std::array<int8_t, 256> drawing_index = make_drawing_index();

// The drawing of `code` in an upright cell, row by row; null for none.
const uint32_t* drawing_rows(int code, int width)
{
    int i = drawing_index[code];
    if (i < 0)
        return nullptr;
    return width == 4 ? drawing_small_rows_24[i] : width == 5 ? drawing_medium_rows_24[i] : drawing_large_rows_24[i];
}

text_cell_24 upright_text_cell(int width)
{
    return width == 4 ? text_cell_24_small : width == 5 ? text_cell_24_medium : text_cell_24_large;
}

// Upright cells by code: [kind][code], where kind is the cell (small,
// medium, large upper half, large lower half) and whether it is text.
struct upright_cache {
    uint32_t columns[24];
    bool made;
};

upright_cache upright_cells[2][4][256];

bool is_shade(int code)
{
    return code >= 176 && code <= 178;
}

// Column k of a shade's cell `width` x `height` whose left edge and top lie
// at `column` and `row`, bit (height - 1) its top row.
uint32_t shade_column(int code, int k, int height, int column, int row)
{
    const uint8_t* tile = shade_tiles_24[code - 176];
    const int bit = shade_period_24 - 1 - (k + column) % shade_period_24;
    uint32_t dots = 0;
    for (int y = 0; y < height; y++)
        if (tile[(y + row) % shade_period_24] & (1 << bit))
            dots |= 1u << (height - 1 - y);
    return dots;
}

}  // namespace

const uint32_t* upright_band_dots_24(int character, int width, int upper_half, bool text, int column)
{
    CHECK(width == 4 || width == 5 || width == 8);
    const int code = character & 0xFF;
    if (is_shade(code)) {
        // Bands are 20 rows, a whole number of tiles: only the column counts.
        static uint32_t shade[3][shade_period_24][3][24];
        static bool made[3][shade_period_24][3];
        const int phase = column % shade_period_24;
        const int size = width == 4 ? 0 : width == 5 ? 1 : 2;
        uint32_t* columns = shade[code - 176][phase][size];
        if (!made[code - 176][phase][size]) {
            for (int k = 0; k < 3 * width; k++)
                columns[k] = shade_column(code, k, band_rows, phase, 0);
            made[code - 176][phase][size] = true;
        }
        return columns;
    }
    const bool as_text = text && !keeps_drawing_glyph(code);
    const int cell = width == 4 ? 0 : width == 5 ? 1 : upper_half ? 2 : 3;
    upright_cache& entry = upright_cells[as_text][cell][code];
    if (!entry.made) {
        const int dot_width = 3 * width;
        const uint32_t* rows = as_text ? text_glyph_rows_24(code, upright_text_cell(width)) : drawing_rows(code, width);
        const int first_row = cell == 3 ? band_rows : 0;
        for (int k = 0; k < dot_width; k++) {
            uint32_t column = 0;
            for (int y = 0; rows != nullptr && y < band_rows; y++)
                if (rows[first_row + y] & (1u << (dot_width - 1 - k)))
                    column |= 1u << (band_rows - 1 - y);
            entry.columns[k] = column;
        }
        entry.made = true;
    }
    return entry.columns;
}

const uint32_t* sideways_cell_24(int character, bool text, int column, int row)
{
    static uint32_t cells[2][256][sideways_cell_width_24];
    static bool made[2][256];
    const int code = character & 0xFF;
    if (is_shade(code)) {
        static uint32_t shade[3][shade_period_24][shade_period_24][sideways_cell_width_24];
        static bool shade_made[3][shade_period_24][shade_period_24];
        const int x = column % shade_period_24;
        const int y = row % shade_period_24;
        uint32_t* cell = shade[code - 176][x][y];
        if (!shade_made[code - 176][x][y]) {
            for (int k = 0; k < sideways_cell_width_24; k++)
                cell[k] = shade_column(code, k, sideways_line_rows_24, x, y);
            shade_made[code - 176][x][y] = true;
        }
        return cell;
    }
    if (!made[text][code]) {
        uint32_t* cell = cells[text][code];
        const bool as_text = text && code != 232 && !keeps_drawing_glyph(code);
        if (as_text) {
            // Turning the sheet back to read it, the left end of the turned
            // line is the letter's foot: cell column i is picture row 77 - i,
            // whose leftmost dot is the line's top row.
            const uint32_t* rows = text_glyph_rows_24(code == turned_phi ? 232 : code, text_cell_24_sideways);
            for (int i = 0; i < sideways_cell_width_24; i++)
                cell[i] = rows[sideways_cell_width_24 - 1 - i];
        } else {
            int i = drawing_index[code];
            for (int k = 0; k < sideways_cell_width_24; k++)
                cell[k] = i < 0 ? 0 : drawing_sideways_columns_24[i][k];
        }
        made[text][code] = true;
    }
    return cells[text][code];
}

uint32_t pack_band_dots_24(uint32_t last_col, uint32_t this_col, int depth_of)
{
    CHECK(depth_of >= 0 && depth_of < 5);
    constexpr int line_rows = sideways_line_rows_24;
    CHECK(last_col < (1u << line_rows) && this_col < (1u << line_rows));
    // The two lines one above the other, 50 rows, bit 49 the previous line's
    // top row; the band's rows begin where its first row lies in them.
    const int line = depth_of < 4 ? depth_of : 3;
    const uint64_t both = (static_cast<uint64_t>(last_col) << line_rows) | this_col;
    const int first = band_rows * depth_of - line_rows * (line - 1);
    return static_cast<uint32_t>((both >> (2 * line_rows - first - band_rows)) & ((1u << band_rows) - 1));
}

void pack_cell_pair_24(const uint32_t* last_cell, const uint32_t* this_cell, uint32_t* band_dots, int depth_of)
{
    for (int i = 0; i < sideways_cell_width_24; i++)
        band_dots[i] = pack_band_dots_24(last_cell[i], this_cell[i], depth_of);
}
