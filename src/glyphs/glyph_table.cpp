// The glyph table: a palette of 18 dot-column patterns and, for each of the
// 50 drawable codes, the palette numbers of its five columns.
#include "glyphs/glyph_table.h"

#include <array>

#include "base/check.h"

namespace {

// Dot-column patterns the glyphs are built from. Bit 7 is the top pin.
constexpr int16_t palette[18] = {
    0x00,  //  0 ........ empty column
    0x08,  //  1 ....#... single horizontal line
    0xFF,  //  2 ######## full vertical line (line characters, code 232)
    0x0F,  //  3 ....#### arm from a single line down; lower half block
    0xF8,  //  4 #####... arm from the top down to a single line
    0x14,  //  5 ...#.#.. double horizontal line
    0xF7,  //  6 ####.### vertical line broken between two double lines
    0xFC,  //  7 ######.. arm from the top down to the lower double line
    0x1F,  //  8 ...##### arm from the upper double line down
    0x17,  //  9 ...#.### upper double line, arm from the lower one down
    0xF4,  // 10 ####.#.. arm from the top to the upper double line, and the lower
    0x04,  // 11 .....#.. lower of two double lines
    0x10,  // 12 ...#.... upper of two double lines
    0xF0,  // 13 ####.... upper half block
    0xFF,  // 14 ######## full block column (blocks, dark shade)
    0x01,  // 15 .......# underscore
    0xAA,  // 16 #.#.#.#. shade dots
    0x55,  // 17 .#.#.#.# shade dots
};

struct glyph_entry {
    unsigned char code;
    unsigned char columns[5];  // palette numbers, column 0 first
};

constexpr glyph_entry glyph_entries[] = {
    // code  palette numbers of columns 0-4
    {0x5F, {15, 15, 15, 15, 15}},  // _ underscore
    {0xB0, {0, 16, 0, 17, 0}},     // ░ light shade
    {0xB1, {16, 17, 16, 17, 16}},  // ▒ medium shade
    {0xB2, {14, 16, 14, 17, 14}},  // ▓ dark shade
    {0xB3, {0, 0, 2, 0, 0}},       // │ single vertical
    {0xB4, {1, 1, 2, 0, 0}},       // ┤ single vertical and left
    {0xB5, {5, 5, 2, 0, 0}},       // ╡ vertical single and left double
    {0xB6, {1, 2, 0, 2, 0}},       // ╢ vertical double and left single
    {0xB7, {1, 3, 1, 3, 0}},       // ╖ down double and left single
    {0xB8, {5, 5, 8, 0, 0}},       // ╕ down single and left double
    {0xB9, {5, 6, 0, 2, 0}},       // ╣ double vertical and left
    {0xBA, {0, 2, 0, 2, 0}},       // ║ double vertical
    {0xBB, {5, 9, 12, 8, 0}},      // ╗ double down and left
    {0xBC, {5, 10, 11, 7, 0}},     // ╝ double up and left
    {0xBD, {1, 4, 1, 4, 0}},       // ╜ up double and left single
    {0xBE, {5, 5, 7, 0, 0}},       // ╛ up single and left double
    {0xBF, {1, 1, 3, 0, 0}},       // ┐ single down and left
    {0xC0, {0, 0, 4, 1, 1}},       // └ single up and right
    {0xC1, {1, 1, 4, 1, 1}},       // ┴ single up and horizontal
    {0xC2, {1, 1, 3, 1, 1}},       // ┬ single down and horizontal
    {0xC3, {0, 0, 2, 1, 1}},       // ├ single vertical and right
    {0xC4, {1, 1, 1, 1, 1}},       // ─ single horizontal
    {0xC5, {1, 1, 2, 1, 1}},       // ┼ single vertical and horizontal
    {0xC6, {0, 0, 2, 5, 5}},       // ╞ vertical single and right double
    {0xC7, {0, 2, 0, 2, 1}},       // ╟ vertical double and right single
    {0xC8, {0, 7, 11, 10, 5}},     // ╚ double up and right
    {0xC9, {0, 8, 12, 9, 5}},      // ╔ double down and right
    {0xCA, {5, 10, 11, 10, 5}},    // ╩ double up and horizontal
    {0xCB, {5, 9, 12, 9, 5}},      // ╦ double down and horizontal
    {0xCC, {0, 2, 0, 6, 5}},       // ╠ double vertical and right
    {0xCD, {5, 5, 5, 5, 5}},       // ═ double horizontal
    {0xCE, {5, 6, 0, 6, 5}},       // ╬ double vertical and horizontal
    {0xCF, {5, 5, 7, 5, 5}},       // ╧ up single and horizontal double
    {0xD0, {1, 4, 1, 4, 1}},       // ╨ up double and horizontal single
    {0xD1, {5, 5, 8, 5, 5}},       // ╤ down single and horizontal double
    {0xD2, {1, 3, 1, 3, 1}},       // ╥ down double and horizontal single
    {0xD3, {0, 4, 1, 4, 1}},       // ╙ up double and right single
    {0xD4, {0, 0, 7, 5, 5}},       // ╘ up single and right double
    {0xD5, {0, 0, 8, 5, 5}},       // ╒ down single and right double
    {0xD6, {0, 3, 1, 3, 1}},       // ╓ down double and right single
    {0xD7, {1, 2, 0, 2, 1}},       // ╫ vertical double and horizontal single
    {0xD8, {5, 5, 2, 5, 5}},       // ╪ vertical single and horizontal double
    {0xD9, {1, 1, 4, 0, 0}},       // ┘ single up and left
    {0xDA, {0, 0, 3, 1, 1}},       // ┌ single down and right
    {0xDB, {14, 14, 14, 14, 14}},  // █ full block
    {0xDC, {3, 3, 3, 3, 3}},       // ▄ lower half block
    {0xDD, {14, 14, 14, 0, 0}},    // ▌ left half block
    {0xDE, {0, 0, 0, 14, 14}},     // ▐ right half block
    {0xDF, {13, 13, 13, 13, 13}},  // ▀ upper half block
    {0xE8, {2, 0, 0, 0, 0}},       // line along the left edge (a turned underscore)
};

// The column bytes of every code, made from the entries at compile time so
// that a lookup is one array access; codes without an entry stay blank.
constexpr std::array<std::array<int16_t, 5>, 256> make_columns_by_code()
{
    std::array<std::array<int16_t, 5>, 256> by_code{};
    for (const glyph_entry& e : glyph_entries)
        for (int k = 0; k < 5; k++)
            by_code[e.code][k] = palette[e.columns[k]];
    return by_code;
}

constexpr std::array<std::array<int16_t, 5>, 256> columns_by_code = make_columns_by_code();

}  // namespace

void glyph_columns(int character, int16_t* the_cols)
{
    const std::array<int16_t, 5>& columns = columns_by_code[character & 0xFF];
    for (int k = 0; k < 5; k++)
        the_cols[k] = columns[k];

    const int16_t* last = the_cols + 4;
    CHECK_AS(*(last - 0) >= 0 && *(last - 0) < 256, "*(the_cols - 0) >= 0 && *(the_cols - 0) < 256");
    CHECK_AS(*(last - 1) >= 0 && *(last - 1) < 256, "*(the_cols - 1) >= 0 && *(the_cols - 1) < 256");
    CHECK_AS(*(last - 2) >= 0 && *(last - 2) < 256, "*(the_cols - 2) >= 0 && *(the_cols - 2) < 256");
    CHECK_AS(*(last - 3) >= 0 && *(last - 3) < 256, "*(the_cols - 3) >= 0 && *(the_cols - 3) < 256");
    CHECK_AS(*(last - 4) >= 0 && *(last - 4) < 256, "*(the_cols - 4) >= 0 && *(the_cols - 4) < 256");
}
