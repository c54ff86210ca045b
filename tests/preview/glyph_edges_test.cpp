// The glyphs of the upright prints, seen as the printer strikes them: for
// every box, shade and block character (codes 176 to 223) at sizes 1 to 3,
// the lines reach the cell edges that the character names, single or
// double, and nothing crosses the other edges; and every line meets its
// edge at the same pins or columns as every other character's, so that
// neighbours join without a gap or a step.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "port_capture.h"
#include "preview/printer_model.h"
#include "printer/upright.h"
#include "run/options.h"

namespace {

// What crosses one edge of a cell.
enum class edge { none, single, twin, full, first_part, last_part, any };

const char* edge_name(edge e)
{
    switch (e) {
    case edge::none:
        return "none";
    case edge::single:
        return "single line";
    case edge::twin:
        return "double line";
    case edge::full:
        return "full";
    case edge::first_part:
        return "first part";
    case edge::last_part:
        return "last part";
    case edge::any:
        return "any";
    }
    return "?";
}

struct glyph_case {
    int code;
    edge top, right, bottom, left;
};

constexpr edge N = edge::none;
constexpr edge S = edge::single;
constexpr edge D = edge::twin;
constexpr edge F = edge::full;
constexpr edge A = edge::first_part;  // the upper or left part of the edge
constexpr edge Z = edge::last_part;   // the lower or right part of the edge
constexpr edge X = edge::any;         // shades: a pattern, checked apart

constexpr glyph_case glyph_cases[] = {
    {176, X, X, X, X}, {177, X, X, X, X}, {178, X, X, X, X},  // ░ ▒ ▓
    {179, S, N, S, N},                                        // │
    {180, S, N, S, S},                                        // ┤
    {181, S, N, S, D},                                        // ╡
    {182, D, N, D, S},                                        // ╢
    {183, N, N, D, S},                                        // ╖
    {184, N, N, S, D},                                        // ╕
    {185, D, N, D, D},                                        // ╣
    {186, D, N, D, N},                                        // ║
    {187, N, N, D, D},                                        // ╗
    {188, D, N, N, D},                                        // ╝
    {189, D, N, N, S},                                        // ╜
    {190, S, N, N, D},                                        // ╛
    {191, N, N, S, S},                                        // ┐
    {192, S, S, N, N},                                        // └
    {193, S, S, N, S},                                        // ┴
    {194, N, S, S, S},                                        // ┬
    {195, S, S, S, N},                                        // ├
    {196, N, S, N, S},                                        // ─
    {197, S, S, S, S},                                        // ┼
    {198, S, D, S, N},                                        // ╞
    {199, D, S, D, N},                                        // ╟
    {200, D, D, N, N},                                        // ╚
    {201, N, D, D, N},                                        // ╔
    {202, D, D, N, D},                                        // ╩
    {203, N, D, D, D},                                        // ╦
    {204, D, D, D, N},                                        // ╠
    {205, N, D, N, D},                                        // ═
    {206, D, D, D, D},                                        // ╬
    {207, S, D, N, D},                                        // ╧
    {208, D, S, N, S},                                        // ╨
    {209, N, D, S, D},                                        // ╤
    {210, N, S, D, S},                                        // ╥
    {211, D, S, N, N},                                        // ╙
    {212, S, D, N, N},                                        // ╘
    {213, N, D, S, N},                                        // ╒
    {214, N, S, D, N},                                        // ╓
    {215, D, S, D, S},                                        // ╫
    {216, S, D, S, D},                                        // ╪
    {217, S, N, N, S},                                        // ┘
    {218, N, S, S, N},                                        // ┌
    {219, F, F, F, F},                                        // █
    {220, N, Z, F, Z},                                        // ▄
    {221, A, N, A, F},                                        // ▌
    {222, Z, F, Z, N},                                        // ▐
    {223, F, A, N, A},                                        // ▀
};

constexpr int column_step = 12;  // the upright prints are 60-dpi images
constexpr int sizes[] = {1, 2, 3};

int width_of_size(int size)
{
    return size == 1 ? 4 : size == 2 ? 5 : 8;
}

// The dots of an upright print of the character at row `row`, column `col`.
printout print_character(int code, int size, int row, int col)
{
    std::string page(static_cast<std::size_t>(80 * (row + 2)), ' ');
    page[static_cast<std::size_t>(80 * row + col)] = static_cast<char>(code);
    global.selection = static_cast<int16_t>(size);
    reset_port();
    print_upright(page.c_str(), 1, width_of_size(size), 0);
    return interpret_stream(captured());
}

struct cell {
    int32_t x, y;       // the first column and the top pin row
    int columns, pins;  // its size in dot columns and pin rows
};

int32_t min_x(const printout& p)
{
    int32_t m = INT32_MAX;
    for (const dot& d : p.dots)
        m = std::min<int32_t>(m, d.x);
    return m;
}

// The cell of row 1, column 1 as the character cells tile the paper: the
// step from one character to the next, measured with full blocks.
cell cell_of_size(int size)
{
    printout a = print_character(219, size, 1, 1);
    printout b = print_character(219, size, 2, 2);
    cell c;
    c.x = min_x(a);
    c.y = a.dots.front().y;
    c.columns = (min_x(b) - c.x) / column_step;
    c.pins = (b.dots.front().y - c.y) / pin_pitch;
    return c;
}

// The runs of struck positions along one edge, as (first, count) in steps.
using runs = std::vector<std::pair<int, int>>;

runs runs_along(const printout& p, bool across, int32_t fixed, int32_t start, int step, int count)
{
    runs r;
    for (int i = 0; i < count; i++) {
        int32_t along = start + i * step;
        bool struck = across ? strikes_at(p, along, fixed) > 0 : strikes_at(p, fixed, along) > 0;
        if (!struck)
            continue;
        if (!r.empty() && r.back().first + r.back().second == i)
            r.back().second++;
        else
            r.emplace_back(i, 1);
    }
    return r;
}

edge classify(const runs& r, int count)
{
    if (r.empty())
        return edge::none;
    if (r.size() == 2)
        return edge::twin;
    if (r.size() > 2)
        return edge::any;
    if (r[0].first == 0 && r[0].second == count)
        return edge::full;
    if (r[0].first == 0)
        return edge::first_part;
    if (r[0].first + r[0].second == count)
        return edge::last_part;
    return edge::single;
}

struct edges {
    runs top, right, bottom, left;
};

edges edges_of(const printout& p, const cell& c)
{
    int32_t last_x = c.x + (c.columns - 1) * column_step;
    int32_t last_y = c.y + (c.pins - 1) * pin_pitch;
    return {runs_along(p, true, c.y, c.x, column_step, c.columns), runs_along(p, false, last_x, c.y, pin_pitch, c.pins),
            runs_along(p, true, last_y, c.x, column_step, c.columns),
            runs_along(p, false, c.x, c.y, pin_pitch, c.pins)};
}

std::string runs_text(const runs& r)
{
    std::string s;
    for (auto [first, n] : r)
        s += "[" + std::to_string(first) + "+" + std::to_string(n) + "]";
    return s.empty() ? "[]" : s;
}

std::string name_of(int code, int size)
{
    return "character " + std::to_string(code) + " at size " + std::to_string(size);
}

TEST(glyph_edges, the_full_block_fills_its_cell)
{
    for (int size : sizes) {
        cell c = cell_of_size(size);
        printout p = print_character(219, size, 1, 1);
        EXPECT_EQ(static_cast<int>(p.dots.size()), c.columns * c.pins) << "size " << size;
        EXPECT_EQ(c.columns, width_of_size(size)) << "size " << size;
        EXPECT_EQ(c.pins, size == 3 ? 16 : 8) << "size " << size;
    }
}

// At size 1 a glyph prints its columns 1 to 4, so the left stroke of a
// double vertical line stands on the left edge: that edge shows the stroke,
// and a line the character names on its left has to meet the stroke.
bool stroke_on_left_edge(const glyph_case& g, int size)
{
    return size == 1 && (g.top == D || g.bottom == D);
}

bool holds_all(const runs& r, const runs& wanted)
{
    auto struck = [&r](int i) {
        for (auto [first, n] : r)
            if (i >= first && i < first + n)
                return true;
        return false;
    };
    for (auto [first, n] : wanted)
        for (int i = first; i < first + n; i++)
            if (!struck(i))
                return false;
    return true;
}

TEST(glyph_edges, lines_reach_the_edges_the_character_names)
{
    for (int size : sizes) {
        cell c = cell_of_size(size);
        const runs single_pins = edges_of(print_character(196, size, 1, 1), c).right;  // ─
        const runs double_pins = edges_of(print_character(205, size, 1, 1), c).right;  // ═
        for (const glyph_case& g : glyph_cases) {
            if (g.top == X)
                continue;
            printout p = print_character(g.code, size, 1, 1);
            edges e = edges_of(p, c);
            const runs* got[4] = {&e.top, &e.right, &e.bottom, &e.left};
            const edge want[4] = {g.top, g.right, g.bottom, g.left};
            const int along[4] = {c.columns, c.pins, c.columns, c.pins};
            const char* side[4] = {"top", "right", "bottom", "left"};
            for (int k = 0; k < 4; k++) {
                if (k == 3 && stroke_on_left_edge(g, size)) {
                    if (g.left != N) {
                        EXPECT_TRUE(holds_all(e.left, g.left == S ? single_pins : double_pins))
                            << name_of(g.code, size) << ": the left stroke " << runs_text(e.left)
                            << " misses the pins of the line from the left";
                    }
                    continue;
                }
                EXPECT_STREQ(edge_name(want[k]), edge_name(classify(*got[k], along[k])))
                    << name_of(g.code, size) << ", " << side[k] << " edge: dots " << runs_text(*got[k]);
            }
        }
    }
}

// A line must meet the edge where its neighbour's line meets the opposite
// edge: every single horizontal line crosses the left and right edges at the
// same pins, every double vertical line the top and bottom edges at the same
// columns, and so on for each kind.
TEST(glyph_edges, every_kind_of_line_meets_its_edges_at_one_place)
{
    for (int size : sizes) {
        cell c = cell_of_size(size);
        // (crossing a vertical edge?, kind) -> the runs and who made them first
        std::map<std::pair<bool, edge>, std::pair<runs, std::string>> seen;
        for (const glyph_case& g : glyph_cases) {
            if (g.top == X)
                continue;
            printout p = print_character(g.code, size, 1, 1);
            edges e = edges_of(p, c);
            const std::pair<const runs*, edge> crossings[4] = {
                {&e.top, g.top}, {&e.bottom, g.bottom}, {&e.left, g.left}, {&e.right, g.right}};
            const char* side[4] = {"top", "bottom", "left", "right"};
            for (int k = 0; k < 4; k++) {
                auto [r, kind] = crossings[k];
                if (kind == N || (k == 2 && stroke_on_left_edge(g, size)))
                    continue;
                std::string who = name_of(g.code, size) + " " + side[k];
                auto [it, first] = seen.emplace(std::make_pair(k >= 2, kind), std::make_pair(*r, who));
                if (!first) {
                    EXPECT_EQ(runs_text(it->second.first), runs_text(*r))
                        << who << " does not meet " << it->second.second << " (" << edge_name(kind) << ")";
                }
            }
        }
    }
}

// A seam wider than the blank inside the pattern, kept on purpose: the light
// shade's glyph columns are blank, #.#.#.#., blank, .#.#.#.#, blank, and the
// printouts keep those bytes, so at size 2 (all five columns) a field of it
// shows two blank columns every five. The test holds the seam at exactly that
// width, so that any change to the glyph shows here.
struct known_seam {
    int code;
    int size;
    std::size_t columns;
};
constexpr known_seam known_seams[] = {{176, 2, 2}};

// Shades are patterns, not lines: a field of one shade must show no blank
// seam between cells wider than the blank between its own dots, and the
// shades darken in order.
TEST(glyph_edges, shades_tile_without_seams_and_darken_in_order)
{
    for (int size : sizes) {
        cell c = cell_of_size(size);
        std::size_t previous = 0;
        for (int code : {176, 177, 178, 219}) {
            printout p = print_character(code, size, 1, 1);
            EXPECT_GT(p.dots.size(), previous) << name_of(code, size) << " is not darker than the shade before";
            previous = p.dots.size();
            if (code == 219)
                continue;
            // Blank columns at the cell's two sides together make the seam;
            // it may be no wider than the widest blank inside the cell.
            std::vector<bool> column_inked(static_cast<std::size_t>(c.columns), false);
            std::vector<bool> row_inked(static_cast<std::size_t>(c.pins), false);
            for (const dot& d : p.dots) {
                column_inked[static_cast<std::size_t>((d.x - c.x) / column_step)] = true;
                row_inked[static_cast<std::size_t>((d.y - c.y) / pin_pitch)] = true;
            }
            for (const std::vector<bool>* line : {&column_inked, &row_inked}) {
                const std::vector<bool>& v = *line;
                std::size_t lead = 0;
                while (lead < v.size() && !v[lead])
                    lead++;
                std::size_t trail = 0;
                while (trail < v.size() && !v[v.size() - 1 - trail])
                    trail++;
                std::size_t widest_inside = 0;
                std::size_t gap = 0;
                for (std::size_t i = lead; i + trail < v.size(); i++) {
                    gap = v[i] ? 0 : gap + 1;
                    widest_inside = std::max(widest_inside, gap);
                }
                std::size_t allowed = std::max<std::size_t>(widest_inside, 1);
                for (const known_seam& k : known_seams)
                    if (k.code == code && k.size == size && line == &column_inked) {
                        EXPECT_EQ(lead + trail, k.columns) << name_of(code, size) << ": the known seam changed";
                        allowed = k.columns;
                    }
                EXPECT_LE(lead + trail, allowed)
                    << name_of(code, size) << (line == &column_inked ? ": blank columns" : ": blank pin rows")
                    << " at the seam " << lead + trail << ", inside at most " << widest_inside;
            }
        }
    }
}

}  // namespace
