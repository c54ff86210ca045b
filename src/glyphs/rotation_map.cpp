// The rotation map as a table of pairs. Under the turn an arm that points up
// points right, right becomes down, down left and left up.
#include "glyphs/rotation_map.h"

#include <array>

namespace {

struct turn {
    unsigned char code;
    unsigned char turned;
};

constexpr turn rotation_pairs[] = {
    {0x5F, 0xE8},  // _ underscore             -> line along the left edge
    {0xB0, 0xB0},  // ░ light shade            -> ░
    {0xB1, 0xB1},  // ▒ medium shade           -> ▒
    {0xB2, 0xB2},  // ▓ dark shade             -> ▓
    {0xB3, 0xC4},  // │ single vertical        -> ─
    {0xB4, 0xC1},  // ┤                        -> ┴
    {0xB5, 0xD0},  // ╡                        -> ╨
    {0xB6, 0xCF},  // ╢                        -> ╧
    {0xB7, 0xBE},  // ╖                        -> ╛
    {0xB8, 0xBD},  // ╕                        -> ╜
    {0xB9, 0xCA},  // ╣                        -> ╩
    {0xBA, 0xCD},  // ║                        -> ═
    {0xBB, 0xBC},  // ╗                        -> ╝
    {0xBC, 0xC8},  // ╝                        -> ╚
    {0xBD, 0xD4},  // ╜                        -> ╘
    {0xBE, 0xD3},  // ╛                        -> ╙
    {0xBF, 0xD9},  // ┐                        -> ┘
    {0xC0, 0xDA},  // └                        -> ┌
    {0xC1, 0xC3},  // ┴                        -> ├
    {0xC2, 0xB4},  // ┬                        -> ┤
    {0xC3, 0xC2},  // ├                        -> ┬
    {0xC4, 0xB3},  // ─                        -> │
    {0xC5, 0xC5},  // ┼                        -> ┼
    {0xC6, 0xD2},  // ╞                        -> ╥
    {0xC7, 0xD1},  // ╟                        -> ╤
    {0xC8, 0xC9},  // ╚                        -> ╔
    {0xC9, 0xBB},  // ╔                        -> ╗
    {0xCA, 0xCC},  // ╩                        -> ╠
    {0xCB, 0xB9},  // ╦                        -> ╣
    {0xCC, 0xCB},  // ╠                        -> ╦
    {0xCD, 0xBA},  // ═                        -> ║
    {0xCE, 0xCE},  // ╬                        -> ╬
    {0xCF, 0xC7},  // ╧                        -> ╟
    {0xD0, 0xC6},  // ╨                        -> ╞
    {0xD1, 0xB6},  // ╤                        -> ╢
    {0xD2, 0xB5},  // ╥                        -> ╡
    {0xD3, 0xD5},  // ╙                        -> ╒
    {0xD4, 0xD6},  // ╘                        -> ╓
    {0xD5, 0xB7},  // ╒                        -> ╖
    {0xD6, 0xB8},  // ╓                        -> ╕
    {0xD7, 0xD8},  // ╫                        -> ╪
    {0xD8, 0xD7},  // ╪                        -> ╫
    {0xD9, 0xC0},  // ┘                        -> └
    {0xDA, 0xBF},  // ┌                        -> ┐
    {0xDB, 0xDB},  // █ full block             -> █
    {0xDC, 0xDD},  // ▄ lower half block       -> ▌ left half
    {0xDD, 0xDF},  // ▌ left half block        -> ▀ upper half
    {0xDE, 0xDC},  // ▐ right half block       -> ▄ lower half
    {0xDF, 0xDE},  // ▀ upper half block       -> ▐ right half
};

// An index by code made from the pairs at compile time; everything else
// turns into a space.
constexpr std::array<unsigned char, 256> make_turned_index()
{
    std::array<unsigned char, 256> turned{};
    for (auto& t : turned)
        t = ' ';
    for (const turn& t : rotation_pairs)
        turned[t.code] = t.turned;
    return turned;
}

constexpr std::array<unsigned char, 256> turned_index = make_turned_index();

}  // namespace

int rotate_char(int in_char)
{
    return turned_index[static_cast<unsigned char>(in_char & 0xFF)];
}
