// The upright printer: the row loop, one band per pass, and the glyph
// columns of one character at widths 4, 5 and 8.
#include "printer/upright.h"

#include "glyphs/glyph_table.h"
#include "glyphs/glyphs_24.h"
#include "glyphs/text_glyphs.h"
#include "page/page_grid.h"
#include "printer/band.h"
#include "printer/paper.h"
#include "printer/port.h"
#include "base/check.h"
#include "base/options.h"

namespace {

struct band_geometry {
    int width;   // dot columns per character
    int n;       // column bytes per band
    int margin;  // zero columns before the first character
};

// A full row is 80 * width glyph columns; the rest up to n is zero fill.
constexpr band_geometry geometries[] = {
    {4, 500, 158},  // size 1: 320 glyph columns, 22 fill
    {5, 530, 118},  // size 2: 400 glyph columns, 12 fill
    {8, 640, 0},    // size 3: 640 glyph columns, no fill
};

// The same rows on the 8-inch line of an 80-column printer, 480 columns:
// size 1 keeps its margin and glyphs and drops the fill past column 480;
// size 2's margin shrinks just enough for its glyphs to end at column 480;
// size 3's 640 glyph columns cannot shrink, so its band goes as an 80-dpi
// image (send_fitted_band_header), 8 inches wide.
constexpr band_geometry narrow_geometries[] = {
    {4, 480, 158},  // size 1: 320 glyph columns, 2 fill
    {5, 480, 80},   // size 2: 400 glyph columns, no fill
    {8, 640, 0},    // size 3: at 80 dots per inch
};

const band_geometry& geometry_for(int width)
{
    const band_geometry* table = extension.narrow_carriage ? narrow_geometries : geometries;
    for (int i = 0; i < 3; i++)
        if (table[i].width == width)
            return table[i];
    CHECK(width == 4 || width == 5 || width == 8);
    return table[0];
}

// Four dots of a half glyph column, each made two pins high: dot 3 of the
// half gives output bits 7 and 6, dot 2 bits 5 and 4, dot 1 bits 3 and 2,
// dot 0 bits 1 and 0.
constexpr int16_t doubled_dots[16] = {
    0x00, 0x03, 0x0C, 0x0F, 0x30, 0x33, 0x3C, 0x3F, 0xC0, 0xC3, 0xCC, 0xCF, 0xF0, 0xF3, 0xFC, 0xFF,
};

// At size 3 these are laid out from columns 1 to 4, column 4 twice.
bool is_shade_or_half_block(int character)
{
    int code = character & 0xFF;
    return code == 176 || code == 177 || code == 178 || code == 221 || code == 222;
}

}  // namespace

void emit_glyph(int character, int width)
{
    int16_t the_cols[5];
    if (on_24_pins()) {
        band_dots(upright_band_dots_24(character, width, 0, extension.text, band_dot_column()), 3 * width);
        return;
    }
    if (extension.text && !keeps_drawing_glyph(character)) {
        text_glyph_columns(character, width, the_cols);
        band_columns(the_cols, width, high_fill::none);
        return;
    }
    glyph_columns(character, the_cols);
    // Width 4 leaves column 0 out.
    band_columns(width == 5 ? the_cols : the_cols + 1, width == 5 ? 5 : 4);
}

void emit_doubled_glyph(int character, int width, int upper_half)
{
    int16_t the_cols[5];
    int16_t new_bits[5];
    if (on_24_pins()) {
        band_dots(upright_band_dots_24(character, 8, upper_half, extension.text, band_dot_column()), 3 * 8);
        return;
    }
    if (extension.text && !keeps_drawing_glyph(character)) {
        // Text uses all 16 dot rows of the two bands, one pin each.
        int16_t half[8];
        text_glyph_half(character, upper_half, half);
        band_columns(half, 8, high_fill::right_edges);
        return;
    }
    glyph_columns(character, the_cols);
    // Each of the four dots of the half is printed two pins high.
    int shift = upper_half ? 4 : 0;
    for (int i = 0; i < 5; i++) {
        new_bits[i] = 0;
        if (!upper_half)
            CHECK(new_bits[i] == 0);
        new_bits[i] = doubled_dots[(the_cols[i] >> shift) & 0x0F];
    }
    CHECK(width == 8);
    if (is_shade_or_half_block(character)) {
        const int16_t out[8] = {new_bits[1], new_bits[1], new_bits[2], new_bits[2],
                                new_bits[3], new_bits[3], new_bits[4], new_bits[4]};
        band_columns(out, 8);
    } else {
        const int16_t out[8] = {new_bits[0], new_bits[1], new_bits[1], new_bits[2],
                                new_bits[2], new_bits[3], new_bits[3], new_bits[4]};
        band_columns(out, 8);
    }
}

const char* print_upright_band(const char* row, int density, int width, int upper_half, int feed)
{
    CHECK(global.selection < 4);
    if (rest_is_blank(row)) {
        if (feed == 1)
            send_line_feed();  // LF in place of the blank rest
        return nullptr;
    }
    const band_geometry& g = geometry_for(width);
    CHECK(density == 1);
    band_begin(feed, g.n);
    band_blank(g.margin);
    int k = 0;
    for (; k < page_columns && row[k] != 0; k++) {
        if (width == 8)
            emit_doubled_glyph(static_cast<unsigned char>(row[k]), 8, upper_half);
        else
            emit_glyph(static_cast<unsigned char>(row[k]), width);
    }
    band_blank(g.n - g.margin - k * width);  // exactly n columns
    band_end();
    if (poll_escape() == escape_key)
        return nullptr;
    const char* s = row + k;
    CHECK(s != 0);
    return s;
}

void print_upright(const char* page, int density, int width, int yes_double_strike)
{
    CHECK_AS(yes_double_strike == 1 || yes_double_strike == 0, "yes_double_strike == 1  || yes_double_strike == 0");
    const char* row = page;
    int row_number = 1;
    for (;;) {
        // A text row is one band row: at size 3 its two halves stay on one form.
        int feed = row_number == 1 ? 0 : paper_band_row(1, width == 8 ? 2 : 1);
        const char* next;
        if (width != 8) {
            next = print_upright_band(row, density, width, 0, feed);
            if (next != nullptr && yes_double_strike)
                next = print_upright_band(row, density, width, 0, 0);
        } else {
            next = print_upright_band(row, density, width, 1, feed);
            if (next != nullptr && yes_double_strike)
                next = print_upright_band(row, density, width, 1, 0);
            if (next != nullptr)
                next = print_upright_band(row, density, width, 0, 1);
            if (next != nullptr && yes_double_strike)
                next = print_upright_band(row, density, width, 0, 0);
        }
        if (next == nullptr || *next == 0)
            break;
        row = next;
        row_number++;
    }
    send_page_end();
}
