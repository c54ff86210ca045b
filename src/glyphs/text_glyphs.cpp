// The text glyph tables, turned from their row pictures into the printer's
// column bytes when the program is compiled: bit 7 of a column byte is the
// top pin; a sideways cell column's bit 9 is the top dot row of its line.
#include "glyphs/text_glyphs.h"

#include <array>

#include "glyphs/rotation_map.h"
#include "glyphs/sideways_cells.h"

namespace {

#include "glyphs/text_glyph_pictures.inc"

using upright_columns = std::array<std::array<int16_t, 8>, 256>;

// Column k of a `width`-dot picture of 8 rows: row y gives bit 7 - y.
constexpr upright_columns columns_of(const uint8_t (&rows)[256][8], int width)
{
    upright_columns by_code{};
    for (int code = 0; code < 256; code++)
        for (int k = 0; k < width; k++)
            for (int y = 0; y < 8; y++)
                if (rows[code][y] & (1 << (width - 1 - k)))
                    by_code[code][k] = static_cast<int16_t>(by_code[code][k] | (0x80 >> y));
    return by_code;
}

// The 8 x 16 pictures as two bands: rows 0 to 7 and rows 8 to 15.
constexpr upright_columns large_half(int first_row)
{
    upright_columns by_code{};
    for (int code = 0; code < 256; code++)
        for (int k = 0; k < 8; k++)
            for (int y = 0; y < 8; y++)
                if (text_large_rows[code][first_row + y] & (0x80 >> k))
                    by_code[code][k] = static_cast<int16_t>(by_code[code][k] | (0x80 >> y));
    return by_code;
}

constexpr upright_columns small_columns = columns_of(text_small_rows, 4);
constexpr upright_columns medium_columns = columns_of(text_medium_rows, 5);
constexpr upright_columns large_upper = large_half(0);
constexpr upright_columns large_lower = large_half(8);

// Turning the sheet back a quarter turn to read it, the left end of a turned
// line is the letter's bottom and the line's top dot row its left column: cell
// column i is picture row 25 - i, whose bit 9 is the leftmost dot.
constexpr std::array<std::array<int16_t, cell_width>, 256> make_sideways_cells()
{
    std::array<std::array<int16_t, cell_width>, 256> by_code{};
    for (int code = 0; code < 256; code++)
        for (int i = 0; i < cell_width; i++)
            by_code[code][i] = static_cast<int16_t>(text_sideways_rows[code][cell_width - 1 - i]);
    return by_code;
}

constexpr std::array<std::array<int16_t, cell_width>, 256> sideways_cells = make_sideways_cells();

}  // namespace

bool keeps_drawing_glyph(int character)
{
    int code = character & 0xFF;
    return code == 95 || (code >= 176 && code <= 223);
}

void text_glyph_columns(int character, int width, int16_t* the_cols)
{
    const upright_columns& table = width == 4 ? small_columns : medium_columns;
    for (int k = 0; k < width; k++)
        the_cols[k] = table[character & 0xFF][k];
}

void text_glyph_half(int character, int upper_half, int16_t* the_cols)
{
    const upright_columns& table = upper_half ? large_upper : large_lower;
    for (int k = 0; k < 8; k++)
        the_cols[k] = table[character & 0xFF][k];
}

int text_turn_char(int in_char)
{
    int code = in_char & 0xFF;
    int turned = rotate_char(code);
    if (turned != ' ' || code == 0xFF)
        return turned;
    return code == 232 ? turned_phi : code;
}

const int16_t* text_sideways_cell(int character)
{
    // Looked up once per code and kept: a sideways print asks for a cell
    // twice for every position of every band.
    static const int16_t* cells[256];
    int code = character & 0xFF;
    if (cells[code] == nullptr) {
        if (code == 232 || keeps_drawing_glyph(code))
            cells[code] = drawing_cell(code);
        else
            cells[code] = sideways_cells[code == turned_phi ? 232 : code].data();
    }
    return cells[code];
}

void text_cell_pair_bands(int last_char, int this_char, int16_t* band_bytes, int depth_of)
{
    pack_cell_pair(text_sideways_cell(last_char), text_sideways_cell(this_char), band_bytes, depth_of);
}
