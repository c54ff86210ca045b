// The rotation map: every character turned a quarter turn clockwise, as the
// page is turned for a sideways print.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "glyphs/rotation_map.h"

namespace {

// The arms of the line characters and the filled side of the half blocks,
// read from their names, as four digits for up, right, down and left
// (0 none, 1 single, 2 double).
struct arms {
    int code;
    const char* urdl;
};

constexpr arms line_arms[] = {
    {0xB3, "1010"}, {0xB4, "1011"}, {0xB5, "1012"}, {0xB6, "2021"}, {0xB7, "0021"}, {0xB8, "0012"}, {0xB9, "2022"},
    {0xBA, "2020"}, {0xBB, "0022"}, {0xBC, "2002"}, {0xBD, "2001"}, {0xBE, "1002"}, {0xBF, "0011"}, {0xC0, "1100"},
    {0xC1, "1101"}, {0xC2, "0111"}, {0xC3, "1110"}, {0xC4, "0101"}, {0xC5, "1111"}, {0xC6, "1210"}, {0xC7, "2120"},
    {0xC8, "2200"}, {0xC9, "0220"}, {0xCA, "2202"}, {0xCB, "0222"}, {0xCC, "2220"}, {0xCD, "0202"}, {0xCE, "2222"},
    {0xCF, "1202"}, {0xD0, "2101"}, {0xD1, "0212"}, {0xD2, "0121"}, {0xD3, "2100"}, {0xD4, "1200"}, {0xD5, "0210"},
    {0xD6, "0120"}, {0xD7, "2121"}, {0xD8, "1212"}, {0xD9, "1001"}, {0xDA, "0110"},
};

constexpr arms half_blocks[] = {
    {0xDF, "1000"},  // ▀ upper
    {0xDE, "0100"},  // ▐ right
    {0xDC, "0010"},  // ▄ lower
    {0xDD, "0001"},  // ▌ left
};

// A clockwise turn: what pointed up points right, right down, down left,
// left up.
std::string turned(const std::string& urdl)
{
    return {urdl[3], urdl[0], urdl[1], urdl[2]};
}

template <std::size_t n>
int code_with(const arms (&set)[n], const std::string& urdl)
{
    for (const arms& a : set)
        if (urdl == a.urdl)
            return a.code;
    return -1;
}

template <std::size_t n>
void expect_turned_by_shape(const arms (&set)[n])
{
    for (const arms& a : set) {
        SCOPED_TRACE(testing::Message() << "code " << a.code << " arms " << a.urdl);
        int want = code_with(set, turned(a.urdl));
        ASSERT_NE(want, -1);
        EXPECT_EQ(rotate_char(a.code), want);
    }
}

}  // namespace

TEST(rotate_char, line_characters_turn_their_arms_clockwise)
{
    expect_turned_by_shape(line_arms);
}

TEST(rotate_char, half_blocks_turn_their_filled_side_clockwise)
{
    expect_turned_by_shape(half_blocks);
}

TEST(rotate_char, codes_176_to_223_form_a_permutation_of_four_turns)
{
    std::set<int> seen;
    for (int code = 176; code <= 223; code++) {
        SCOPED_TRACE(code);
        int once = rotate_char(code);
        EXPECT_GE(once, 176);
        EXPECT_LE(once, 223);
        seen.insert(once);
        EXPECT_EQ(rotate_char(rotate_char(rotate_char(once))), code);
    }
    EXPECT_EQ(seen.size(), 48u);
}

TEST(rotate_char, fixed_and_blank_codes)
{
    struct turn_case {
        int in;
        int out;
        const char* what;
    } cases[] = {
        {0xB0, 0xB0, "light shade stays"},
        {0xB1, 0xB1, "medium shade stays"},
        {0xB2, 0xB2, "dark shade stays"},
        {0xDB, 0xDB, "full block stays"},
        {0xC5, 0xC5, "single cross stays"},
        {0xCE, 0xCE, "double cross stays"},
        {95, 232, "underscore becomes the line along the left edge"},
        {232, 32, "the left-edge line itself becomes a space"},
        {32, 32, "space"},
        {0, 32, "NUL"},
        {'A', 32, "letter"},
        {'7', 32, "digit"},
        {0xFF, 32, "end-of-file byte"},
        {175, 32, "just below the box range"},
        {224, 32, "just above the box range"},
        {435, 0xC4, "only the low 8 bits count: 435 is 179"},
        {256 + 95, 232, "only the low 8 bits count: 351 is 95"},
    };
    for (const turn_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rotate_char(c.in), c.out);
    }
}
