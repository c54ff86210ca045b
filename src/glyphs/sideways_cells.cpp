// Widening, sideways cells and band packing for sizes 4 and 5. A cell is
// 26 dot columns wide and 10 dot rows tall; four lines make five bands.
#include "glyphs/sideways_cells.h"

#include "glyphs/glyph_table.h"
#include "base/check.h"

int widen_column(int column_byte)
{
    // Five of the eight dot rows are kept, each doubled; bits 7, 5, 1 drop.
    int wide = 0;
    if (column_byte & 0x40)
        wide |= 0x300;  // rows 0, 1
    if (column_byte & 0x10)
        wide |= 0x0C0;  // rows 2, 3
    if (column_byte & 0x08)
        wide |= 0x030;  // rows 4, 5
    if (column_byte & 0x04)
        wide |= 0x00C;  // rows 6, 7
    if (column_byte & 0x01)
        wide |= 0x003;  // rows 8, 9
    return wide;
}

// Ten-bit shade patterns (bit 9 the top row).
constexpr int shade_a = 0x2AA;  // rows 0, 2, 4, 6, 8
constexpr int shade_b = 0x155;  // rows 1, 3, 5, 7, 9
constexpr int shade_m = 0x266;  // rows 0, 3, 4, 7, 8
constexpr int shade_n = 0x199;  // rows 1, 2, 5, 6, 9
constexpr int shade_e = 0x222;  // rows 0, 4, 8
constexpr int shade_f = 0x3FF;  // all rows

void sideways_cell(int character, int16_t* cell_cols)
{
    int w[5];
    for (int k = 0; k < 5; k++)
        w[k] = widen_column(cell_cols[k]);
    int code = character & 0xFF;
    for (int i = 0; i < cell_width; i++) {
        int column;
        switch (code) {
        case 0:
        case 32:
            column = 0;
            break;
        case 176:  // ░ A A 0 0 B B 0 0 ... A E
            column = i == 25 ? shade_e : (i & 2) ? 0 : (i & 4) ? shade_b : shade_a;
            break;
        case 177:  // ▒ M M N N ... M N
            column = (i == 25 || (i & 2)) ? shade_n : shade_m;
            break;
        case 178:  // ▓ A A F F B B F F ... A A
            column = (i & 2) ? shade_f : (i & 4) ? shade_b : shade_a;
            break;
        case 221:  // ▌ and ▐ split the cell 13 and 13
        case 222:
            column = i <= 12 ? w[0] : w[4];
            break;
        case 232:  // line along the left edge, two columns thick
            column = i <= 1 ? shade_f : 0;
            break;
        default:  // outer glyph columns 10 wide, inner ones 2 wide
            column = i <= 9 ? w[0] : i <= 11 ? w[1] : i <= 13 ? w[2] : i <= 15 ? w[3] : w[4];
            break;
        }
        cell_cols[i] = static_cast<int16_t>(column);
    }
}

int pack_band_byte(int last_col, int this_col, int depth_of)
{
    CHECK(depth_of >= 0 && depth_of < 5);
    CHECK(last_col == (last_col & 1023));
    CHECK(this_col == (this_col & 1023));
    int out_col = 0;
    switch (depth_of) {
    case 0:  // line 0 rows 0 to 7
        out_col = this_col >> 2;
        break;
    case 1:  // line 0 rows 8, 9; line 1 rows 0 to 5
        out_col = ((last_col & 0x03) << 6) | (this_col >> 4);
        break;
    case 2:  // line 1 rows 6 to 9; line 2 rows 0 to 3
        out_col = ((last_col << 4) & 0xF0) | (this_col >> 6);
        break;
    case 3:  // line 2 rows 4 to 9; line 3 rows 0, 1
        out_col = ((last_col << 2) & 0xFC) | (this_col >> 8);
        break;
    default:  // line 3 rows 2 to 9
        out_col = this_col & 0xFF;
        break;
    }
    CHECK((out_col & 255) == out_col);
    return out_col;
}

// The sideways cell of a character, made from its glyph columns the first
// time it is asked for and kept: a print asks for the same few characters
// thousands of times.
const int16_t* drawing_cell(int character)
{
    static int16_t cells[256][cell_width];
    static bool made[256];
    int code = character & 0xFF;
    if (!made[code]) {
        glyph_columns(code, cells[code]);
        sideways_cell(code, cells[code]);
        made[code] = true;
    }
    return cells[code];
}

void pack_cell_pair(const int16_t* last_cell, const int16_t* this_cell, int16_t* band_bytes, int depth_of)
{
    for (int i = 0; i < cell_width; i++)
        band_bytes[i] = static_cast<int16_t>(pack_band_byte(last_cell[i], this_cell[i], depth_of));
}

void cell_pair_bands(int last_char, int this_char, int16_t* band_bytes, int depth_of)
{
    pack_cell_pair(drawing_cell(last_char), drawing_cell(this_char), band_bytes, depth_of);
}
