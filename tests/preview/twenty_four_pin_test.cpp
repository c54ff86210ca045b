// The printer model with a 24-pin head, against a decoder of 24-pin streams
// written here from the printer's command reference, independently of the
// model: the positions each mode and feed puts its dots at, every mode and
// feed dot for dot, the streams of Ghostscript's 24-pin devices, the picture
// of tessaro-view --pins=24, and this tool's 9-pin pages as a 24-pin printer
// prints them: 1.2 times as tall.
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "page/page_cutter.h"
#include "page/page_grid.h"
#include "port_capture.h"
#include "preview/printer_model.h"
#include "preview/render.h"
#include "preview_helpers.h"
#include "run/options.h"
#include "run/print_at_size.h"

namespace {

// ---- The decoder ------------------------------------------------------------
//
// A 24-pin printer as its reference describes it. Positions: across in
// 1/720 inch from the left end of the line, down in 1/360 inch from the
// paper's top edge, the first line 1/6 inch below it. It takes the commands
// the fixtures and Ghostscript's devices send, and fails the test on any
// other.

// ESC * m: columns per inch, bytes a column (1: 8 dots 1/60 inch apart, 3:
// 24 dots 1/180 inch apart), and whether a dot may follow a dot of the same
// pin in the column before.
struct reference_mode {
    int m;
    int dpi;
    int bytes;
    bool adjacent;
};
constexpr reference_mode reference_modes[] = {
    {0, 60, 1, true},  {1, 120, 1, true},  {2, 120, 1, false},  {3, 240, 1, false},
    {4, 80, 1, true},  {6, 90, 1, true},   {32, 60, 3, true},   {33, 120, 3, true},
    {38, 90, 3, true}, {39, 180, 3, true}, {40, 360, 3, false},
};

const reference_mode* reference_mode_of(int m)
{
    for (const reference_mode& r : reference_modes)
        if (r.m == m)
            return &r;
    return nullptr;
}

using paper_dots = std::map<std::pair<int32_t, int32_t>, int>;  // (x, y) -> strikes

paper_dots decode_24(const std::string& s)
{
    paper_dots dots;
    int32_t x = 0;
    int32_t y = 60;  // the top of form, 1/6 inch down
    int32_t page_top = 60;
    int32_t spacing = 60;  // 1/6 inch
    int32_t left = 0;
    int32_t right = 9792;  // the 13.6-inch line
    int letter_mode[4] = {0, 1, 2, 3};
    std::vector<int32_t> tabs;  // empty: every 8 characters of 1/10 inch
    auto at = [&s](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; };
    auto image = [&](std::size_t i, int m, int columns) {
        const reference_mode* mode = reference_mode_of(m);
        if (mode == nullptr) {
            ADD_FAILURE() << "the decoder knows no mode " << m;
            return s.size();
        }
        std::vector<bool> fired(24, false);
        for (int c = 0; c < columns; c++) {
            int32_t cx = x + c * (720 / mode->dpi);
            for (int pin = 0; pin < 8 * mode->bytes; pin++) {
                bool on = (at(i + c * mode->bytes + pin / 8) >> (7 - pin % 8)) & 1;
                if (on && !mode->adjacent && fired[pin])
                    on = false;  // the head is past before the pin can fire again
                fired[pin] = on;
                if (on && cx < right)
                    dots[{cx, y + pin * (mode->bytes == 3 ? 2 : 6)}]++;
            }
        }
        x += columns * (720 / mode->dpi);
        return i + static_cast<std::size_t>(columns) * mode->bytes;
    };
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = at(i++);
        if (c == 13) {
            x = left;
        } else if (c == 10) {
            x = left;
            y += spacing;
        } else if (c == 12) {
            page_top += ((y - page_top) / 3960 + 1) * 3960;  // 11-inch forms
            y = page_top;
            x = left;
        } else if (c == 9) {
            // Past the last stop set, a tab moves nothing.
            int32_t next = tabs.empty() ? left + ((x - left) / 576 + 1) * 576 : x;
            for (int32_t stop : tabs)
                if (left + stop > x) {
                    next = left + stop;
                    break;
                }
            x = next;
        } else if (c == 28 && at(i) == '3') {  // FS 3 n: NEC's n/360-inch line spacing
            spacing = at(i + 1);
            i += 2;
        } else if (c == 27) {
            unsigned char letter = at(i++);
            int n = at(i);
            switch (letter) {
            case '@':
                spacing = 60, left = 0, right = 9792, page_top = y, tabs.clear();
                for (int k = 0; k < 4; k++)
                    letter_mode[k] = k;
                break;
            case 'P':
                break;
            case '0':
                spacing = 45;
                break;
            case '2':
                spacing = 60;
                break;
            case 'A':  // n/60 inch
                spacing = 6 * n, i++;
                break;
            case '3':  // n/180 inch
                spacing = 2 * n, i++;
                break;
            case '+':  // n/360 inch
                spacing = n, i++;
                break;
            case 'J':  // n/180 inch, once
                y += 2 * n, i++;
                break;
            case 'l':
                left = 72 * n, i++;
                break;
            case 'Q':
                right = 72 * n, i++;
                break;
            case '$':  // 1/60 inch from the left margin
                x = left + 12 * (n + 256 * at(i + 1)), i += 2;
                break;
            case 'D':
                tabs.clear();
                for (; at(i) != 0; i++)
                    tabs.push_back(72 * at(i));
                i++;
                break;
            case '?':
                letter_mode[std::string("KLYZ").find(static_cast<char>(n))] = at(i + 1), i += 2;
                break;
            case 'K':
            case 'L':
            case 'Y':
            case 'Z':
                i = image(i + 2, letter_mode[std::string("KLYZ").find(static_cast<char>(letter))], n + 256 * at(i + 1));
                break;
            case '*':
                i = image(i + 3, n, at(i + 1) + 256 * at(i + 2));
                break;
            default:
                ADD_FAILURE() << "the decoder knows no ESC " << letter << " (offset " << i - 2 << ")";
                return dots;
            }
        } else {
            ADD_FAILURE() << "the decoder takes no byte " << static_cast<int>(c) << " (offset " << i - 1 << ")";
            return dots;
        }
    }
    return dots;
}

paper_dots model_dots(const printout& paper)
{
    paper_dots dots;
    for (const dot& d : paper.dots)
        dots[{d.x, d.y}] = d.strikes;
    return dots;
}

printout interpret_24(const std::string& stream)
{
    return interpret_stream(stream, limits_for(twenty_four_pin_head));
}

// The first differences of two papers, for messages.
std::string differences(const paper_dots& want, const paper_dots& got)
{
    std::string text = "want " + std::to_string(want.size()) + " dots, got " + std::to_string(got.size()) + ":";
    int shown = 0;
    for (const auto& [place, strikes] : want) {
        auto it = got.find(place);
        if ((it == got.end() || it->second != strikes) && shown++ < 8)
            text += " (" + std::to_string(place.first) + "," + std::to_string(place.second) + ")x" +
                    std::to_string(strikes) + " got " + std::to_string(it == got.end() ? 0 : it->second);
    }
    for (const auto& [place, strikes] : got)
        if (!want.count(place) && shown++ < 16)
            text += " extra (" + std::to_string(place.first) + "," + std::to_string(place.second) + ")";
    return text;
}

// Only reports that a mode left a neighbouring dot out, which the decoder
// leaves out too.
void expect_only_neighbour_reports(const printout& paper)
{
    for (const stream_report& r : paper.reports)
        EXPECT_NE(r.what.find("dots follow a dot of the same pin"), std::string::npos)
            << "offset " << r.offset << ": " << r.what << " [" << r.excerpt << "]";
}

// ---- Where each command puts the dots ---------------------------------------

constexpr int32_t top = 60;  // the first line, 1/6 inch of 1/360 below the edge

struct placement_case {
    const char* name;
    bytes stream;
    std::vector<std::pair<int32_t, int32_t>> dots;  // (x, y below the first line)
    const char* report;                             // a part of the one report, or "" for none
};

const placement_case placement_cases[] = {
    // 24 pins 1/180 inch (2 units) apart; the first byte's bit 7 the top.
    {"mode_39_three_bytes_a_column_at_180_dpi",
     esc({27, '*', 39, 2, 0, 0x80, 0, 0, 0, 0x01, 0x01}),
     {{0, 0}, {4, 30}, {4, 46}},
     ""},
    {"mode_32_60_dpi", esc({27, '*', 32, 2, 0, 0x80, 0, 0, 0x80, 0, 0}), {{0, 0}, {12, 0}}, ""},
    {"mode_33_120_dpi", esc({27, '*', 33, 2, 0, 0x80, 0, 0, 0x80, 0, 0}), {{0, 0}, {6, 0}}, ""},
    {"mode_38_90_dpi", esc({27, '*', 38, 2, 0, 0x80, 0, 0, 0x80, 0, 0}), {{0, 0}, {8, 0}}, ""},
    {"mode_40_leaves_the_second_of_two_neighbouring_dots_out",
     esc({27, '*', 40, 3, 0, 0x80, 0, 1, 0x80, 0, 1, 0x80, 0x80, 0}),
     {{0, 0}, {0, 46}, {4, 0}, {4, 16}},
     "2 dots follow a dot of the same pin"},
    // The 8-pin images fire every third pin: 8 dots 1/60 inch (6 units) apart.
    {"esc_K_eight_dots_a_sixtieth_apart", esc({27, 'K', 2, 0, 0x81, 0x40}), {{0, 0}, {0, 42}, {12, 6}}, ""},
    {"esc_Z_240_dpi_without_neighbours", esc({27, 'Z', 3, 0, 0x80, 0x80, 0x80}), {{0, 0}, {6, 0}}, "1 dots follow"},
    {"mode_6_90_dpi", esc({27, '*', 6, 2, 0, 0x80, 0x80}), {{0, 0}, {8, 0}}, ""},
    {"esc_question_gives_K_mode_39", esc({27, '?', 'K', 39, 27, 'K', 1, 0, 0, 0, 0x01}), {{0, 46}}, ""},
    // The paper's units: ESC A n/60, ESC 3 and ESC J n/180, ESC + n/360.
    {"esc_A_in_sixtieths", esc({27, 'A', 10, 10, 27, 'K', 1, 0, 0x80}), {{0, 60}}, ""},
    {"esc_3_in_180ths", esc({27, '3', 30, 10, 27, 'K', 1, 0, 0x80}), {{0, 60}}, ""},
    {"esc_J_in_180ths", esc({27, 'J', 30, 27, 'K', 1, 0, 0x80}), {{0, 60}}, ""},
    {"esc_plus_in_360ths", esc({27, '+', 7, 10, 27, 'K', 1, 0, 0x80}), {{0, 7}}, ""},
    {"fs_3_in_360ths", esc({28, '3', 7, 10, 27, 'K', 1, 0, 0x80}), {{0, 7}}, ""},
    {"fs_alone_before_a_command", esc({28, 27, 'A', 1, 10, 27, 'K', 1, 0, 0x80}), {{0, 6}}, "FS followed by ESC"},
    {"esc_j_back_in_180ths", esc({27, 'J', 40, 27, 'j', 10, 27, 'K', 1, 0, 0x80}), {{0, 60}}, ""},
    {"power_on_spacing_is_a_sixth", esc({10, 27, 'K', 1, 0, 0x80}), {{0, 60}}, ""},
    {"esc_0_an_eighth", esc({27, '0', 10, 27, 'K', 1, 0, 0x80}), {{0, 45}}, ""},
    {"esc_C_0_inches", esc({27, 'C', 0, 1, 12, 27, 'K', 1, 0, 0x80}), {{0, 360}}, ""},
    // ESC \ moves 1/120 inch in draft, 1/180 inch after ESC x 1.
    {"esc_backslash_in_draft_120ths", esc({27, '\\', 120, 0, 27, 'K', 1, 0, 0x80}), {{720, 0}}, ""},
    {"esc_backslash_in_letter_quality_180ths",
     esc({27, 'x', 1, 27, '\\', 180, 0, 27, 'K', 1, 0, 0x80}),
     {{720, 0}},
     ""},
    // User characters of a 24-pin printer: a0 a1 a2 and a1 columns of 3 bytes.
    {"esc_ampersand_characters_sized_by_their_header",
     esc({27, '&', 0, 'A', 'B', 0, 2, 0, 1, 2, 3, 4, 5, 6, 0, 1, 0, 7, 8, 9, 27, 'K', 1, 0, 0x80}),
     {{0, 0}},
     ""},
    // 9-pin commands: reported, their data skipped, the spacing kept.
    {"esc_1_is_9_pin_only", esc({27, '1', 10, 27, 'K', 1, 0, 0x80}), {{0, 60}}, "ESC 1 (7/72-inch line spacing)"},
    {"esc_caret_is_9_pin_only",
     esc({27, '^', 0, 1, 0, 0xFF, 0xFF, 27, 'K', 1, 0, 0x80}),
     {{0, 0}},
     "ESC ^ (the nine-pin image) is a command of 9-pin printers"},
    {"mode_5_is_9_pin_only",
     esc({27, '*', 5, 1, 0, 0xFF, 27, 'K', 1, 0, 0x80}),
     {{0, 0}},
     "bit-image mode 5 is not one of a 24-pin printer"},
};

class twenty_four_pins : public ::testing::TestWithParam<placement_case> {};

TEST_P(twenty_four_pins, puts_each_dot_where_the_reference_says)
{
    const placement_case& c = GetParam();
    printout paper = interpret_24(c.stream);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const dot& d : paper.dots)
        got.emplace_back(d.x, d.y - top);
    std::vector<std::pair<int32_t, int32_t>> want = c.dots;
    std::sort(want.begin(), want.end(),
              [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
    EXPECT_EQ(got, want);
    EXPECT_EQ(paper.characters_skipped, 0u);
    if (*c.report == 0) {
        EXPECT_TRUE(paper.reports.empty()) << paper.reports[0].what;
    } else {
        ASSERT_EQ(paper.reports.size(), 1u);
        EXPECT_NE(paper.reports[0].what.find(c.report), std::string::npos) << paper.reports[0].what;
    }
}

INSTANTIATE_TEST_SUITE_P(head, twenty_four_pins, ::testing::ValuesIn(placement_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The forms in the head's units: the switches' form length, ESC C NUL n in
// inches and ESC C n in lines of 24-pin spacing, each form's top edge 1/6
// inch above its top of form.
TEST(twenty_four_pin_forms, form_lengths_are_kept_in_the_heads_units)
{
    const bytes dot_and_form_feed = esc({27, 'K', 1, 0, 0x80, 12});
    struct form_case {
        const char* name;
        bytes stream;
        int32_t switches;            // the form length of the printer's switches, 1/360 inch
        std::vector<int32_t> edges;  // of the forms, 1/360 inch
    } cases[] = {
        {"switches_12_inches", dot_and_form_feed + dot_and_form_feed, 12 * 360, {0, 4320, 8640}},
        {"esc_C_0_2_inches", esc({27, 'C', 0, 2}) + dot_and_form_feed + dot_and_form_feed, 11 * 360, {0, 720, 1440}},
        {"esc_C_12_lines_of_esc_3_30", esc({27, '3', 30, 27, 'C', 12}) + dot_and_form_feed, 11 * 360, {0, 720}},
    };
    for (const form_case& c : cases) {
        SCOPED_TRACE(c.name);
        model_limits limits = limits_for(twenty_four_pin_head);
        limits.form_length = c.switches;
        printout paper = interpret_stream(c.stream, limits);
        EXPECT_TRUE(paper.reports.empty()) << paper.reports[0].what;
        EXPECT_EQ(paper.form_edges, c.edges);
        EXPECT_EQ(paper.dots.front().y, top);  // the first top of form, 1/6 inch below the edge
    }
}

// ---- Every mode and every feed, dot for dot --------------------------------

// Column bytes that change from column to column, so that every pin fires
// beside and apart from itself.
std::string busy_columns(int bytes, int seed)
{
    std::string data;
    uint32_t state = 2463534242u + static_cast<uint32_t>(seed);
    for (int i = 0; i < bytes; i++) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        data.push_back(static_cast<char>(state & 0xFF));
    }
    return data;
}

TEST(twenty_four_pin_streams, every_mode_after_every_feed_matches_the_decoder)
{
    struct image_command {
        const char* name;
        bytes header;  // without the column count
        int bytes_a_column;
    };
    const image_command images[] = {
        {"ESC K", esc({27, 'K'}), 1},        {"ESC L", esc({27, 'L'}), 1},
        {"ESC Y", esc({27, 'Y'}), 1},        {"ESC Z", esc({27, 'Z'}), 1},
        {"ESC * 0", esc({27, '*', 0}), 1},   {"ESC * 1", esc({27, '*', 1}), 1},
        {"ESC * 2", esc({27, '*', 2}), 1},   {"ESC * 3", esc({27, '*', 3}), 1},
        {"ESC * 4", esc({27, '*', 4}), 1},   {"ESC * 6", esc({27, '*', 6}), 1},
        {"ESC * 32", esc({27, '*', 32}), 3}, {"ESC * 33", esc({27, '*', 33}), 3},
        {"ESC * 38", esc({27, '*', 38}), 3}, {"ESC * 39", esc({27, '*', 39}), 3},
        {"ESC * 40", esc({27, '*', 40}), 3}, {"ESC ? Y 40, ESC Y", esc({27, '?', 'Y', 40, 27, 'Y'}), 3},
    };
    const std::pair<const char*, bytes> feeds[] = {
        {"ESC A 8 LF", esc({27, 'A', 8, 10})},   {"ESC 3 24 LF", esc({27, '3', 24, 10})},
        {"ESC J 23 CR", esc({27, 'J', 23, 13})}, {"ESC + 1 LF", esc({27, '+', 1, 10})},
        {"FS 3 5 LF", esc({28, '3', 5, 10})},    {"ESC 0 LF", esc({27, '0', 10})},
        {"ESC 2 LF", esc({27, '2', 10})},        {"CR, over the same line", esc({13})},
        {"ESC $ 7 0", esc({27, '$', 7, 0})},     {"ESC D 3 9 NUL HT HT", esc({27, 'D', 3, 9, 0, 9, 9})},
    };
    int seed = 0;
    for (const image_command& image : images)
        for (const auto& [feed_name, feed] : feeds) {
            SCOPED_TRACE(std::string(image.name) + " after " + feed_name);
            const int columns = 37;
            std::string stream = esc({27, '@'});
            for (int band = 0; band < 3; band++)
                stream += image.header + esc({columns, 0}) + busy_columns(columns * image.bytes_a_column, seed++) +
                          feed;
            stream += esc({12, 27, '@'});
            printout paper = interpret_24(stream);
            expect_only_neighbour_reports(paper);
            paper_dots want = decode_24(stream);
            paper_dots got = model_dots(paper);
            EXPECT_FALSE(got.empty());
            EXPECT_TRUE(want == got) << differences(want, got);
        }
}

// ---- Bounds ------------------------------------------------------------------

// Any bytes, and 24-pin images with every command of the head mixed in,
// end with a sound printout: each dot on the paper and the carriage once,
// in order, the paper no longer than its bound; a stream that goes on past
// it (here 30 inches) stops there with its report.
TEST(twenty_four_pin_bounds, hostile_streams_end_with_a_sound_printout)
{
    std::mt19937 random(24);
    const char commands[] = "@0123AJj+KLYZ*^?CNOlQ$\\DBfx&(e:";
    for (int kind = 0; kind < 3; kind++) {
        SCOPED_TRACE(kind == 0 ? "random bytes" : kind == 1 ? "images and commands" : "a paper too long");
        bytes s;
        while (s.size() < (1u << 20)) {
            if (kind == 0) {
                s.push_back(static_cast<char>(random() & 0xFF));
                continue;
            }
            int n = static_cast<int>(random() % 300);
            int m = kind == 2 ? 39 : "\x00\x01\x02\x03\x04\x06\x20\x21\x26\x27\x28"[random() % 11];
            s += esc({27, '*', m, n % 256, n / 256}) + busy_columns(n * (m >= 32 ? 3 : 1), static_cast<int>(s.size()));
            if (kind == 1)
                s += esc({random() % 4 == 0 ? 28 : 27, commands[random() % (sizeof commands - 1)],
                          static_cast<int>(random() % 256), static_cast<int>(random() % 256)});
            s += kind == 2 ? esc({27, 'J', 24, 13}) : esc({13, 10});
        }
        model_limits limits = limits_for(twenty_four_pin_head);
        if (kind == 2)
            limits.paper_length = 30 * 360;
        printout paper = interpret_stream(s, limits);
        EXPECT_LE(paper.paper_end, limits.paper_length + 60);
        for (std::size_t i = 0; i < paper.dots.size(); i++) {
            const dot& d = paper.dots[i];
            ASSERT_TRUE(d.x >= 0 && d.x < limits.carriage && d.y >= 0 && d.y <= limits.paper_length && d.strikes >= 1);
            if (i > 0) {
                ASSERT_TRUE(paper.dots[i - 1].y < d.y || (paper.dots[i - 1].y == d.y && paper.dots[i - 1].x < d.x));
            }
        }
        EXPECT_LE(paper.reports.size(), report_limit);
        if (kind == 2) {
            EXPECT_TRUE(paper.stopped);
            ASSERT_FALSE(paper.reports.empty());
            EXPECT_NE(paper.reports.back().what.find("longer than 30 inches"), std::string::npos)
                << paper.reports.back().what;
        }
    }
}

// ---- Ghostscript's 24-pin devices -------------------------------------------

// A test image in cells of 1/30 inch across and 1/60 inch down, so that a
// cell is whole device pixels at 60, 120, 180 and 360 dots per inch across
// and 180 or 360 down.
constexpr int image_columns = 64;  // whole bytes a row of the image's data
constexpr int image_rows = 30;

bool image_black(int row, int col)
{
    if (row == 0 || row == image_rows - 1 || col == 0 || col == image_columns - 1)
        return true;  // a frame, whose corner fixes the image's place
    if (row >= 3 && row < 13 && col >= 3 && col < 23)
        return (row + col) % 2 == 0;  // a checker
    if (row == 16 && col >= 3 && col < 57)
        return true;  // a long line across bands
    if (col == 30 && row >= 2 && row < 28)
        return true;  // a line down through every band
    if (row >= 19 && row < 28 && col == 3 + (row - 19) * 2)
        return true;  // a slope
    if (row >= 20 && row < 27 && (col == 40 || (row == 26 && col < 50 && col > 40)))
        return true;                                            // an L, which no mirror or turn maps onto itself
    return (row == 5 && col == 45) || (row == 8 && col == 48);  // single cells
}

// The image as PostScript: one cell 2.4 x 1.2 points.
std::string image_postscript()
{
    return image_mask_postscript(image_columns, image_rows, 2.4, 1.2, image_black);
}

// The dots of the image at `dpi` across and 180 down, moved to (0, 0).
std::set<std::pair<int32_t, int32_t>> image_dots(int dpi)
{
    std::set<std::pair<int32_t, int32_t>> dots;
    for (int row = 0; row < image_rows; row++)
        for (int col = 0; col < image_columns; col++)
            if (image_black(row, col))
                for (int j = 0; j < dpi / 30; j++)
                    for (int i = 0; i < 3; i++)
                        dots.emplace(col * 24 + j * (720 / dpi), row * 6 + i * 2);
    return dots;
}

struct device_case {
    const char* name;
    const char* arguments;  // of gs
    int exact_dpi;          // > 0: the dots are the image's, at this density across
};

class ghostscript_24 : public ::testing::TestWithParam<device_case> {};

TEST_P(ghostscript_24, streams_match_the_decoder)
{
    std::string gs = find_program("gs");
    if (gs.empty())
        GTEST_SKIP() << "gs not found: install the Debian package ghostscript to run this check";
    const device_case& c = GetParam();
    std::string folder = temporary_folder(std::string("gs24-") + c.name);
    write_file(folder + "/image.ps", image_postscript());
    std::string out = folder + "/gs.prn";
    std::string command = gs + " -q -dNOPAUSE -dBATCH -dSAFER " + c.arguments + " -sOutputFile=" + out + " " + folder +
                          "/image.ps 2>" + folder + "/gs.log";
    ASSERT_EQ(run_command(command), 0) << command << "\n" << read_file(folder + "/gs.log");
    std::string stream = read_file(out);
    ASSERT_FALSE(stream.empty());
    printout paper = interpret_24(stream);
    expect_only_neighbour_reports(paper);
    EXPECT_EQ(paper.characters_skipped, 0u);
    paper_dots want = decode_24(stream);
    paper_dots got = model_dots(paper);
    EXPECT_TRUE(want == got) << differences(want, got);
    for (const dot& d : paper.dots)
        ASSERT_EQ(d.strikes, 1) << "at (" << d.x << ", " << d.y << ")";
    if (c.exact_dpi > 0) {
        EXPECT_TRUE(paper.reports.empty());
        auto image = image_dots(c.exact_dpi);
        auto placed = normalized_positions(paper);
        EXPECT_TRUE(image == placed) << first_differences(image, placed);
    }
    // One Letter page: 11 inches of paper, ended by its form feed.
    EXPECT_EQ(paper.paper_end, 11 * 360);
}

INSTANTIATE_TEST_SUITE_P(devices, ghostscript_24,
                         ::testing::Values(device_case{"lq850", "-sDEVICE=lq850", 0},
                                           device_case{"necp6", "-sDEVICE=necp6", 0},
                                           device_case{"epson_180x180", "-sDEVICE=epson -r180x180", 180},
                                           device_case{"epson_120x180", "-sDEVICE=epson -r120x180", 120},
                                           device_case{"epson_60x180", "-sDEVICE=epson -r60x180", 60},
                                           device_case{"epson_360x180", "-sDEVICE=epson -r360x180", 360}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The picture of tessaro-view --pins=24 ----------------------------------

// tessaro-view --pins=24 draws the decoder's dots: its PNG of a stream of
// every mode is the renderer's picture of the decoder's paper, byte for
// byte; without --pins=24 the same stream draws a 9-pin printer's paper.
TEST(twenty_four_pin_view, draws_the_decoders_dots)
{
    std::string stream = esc({27, '@', 27, '+', 1});
    int seed = 100;
    for (int m : {0, 1, 2, 3, 4, 6, 32, 33, 38, 39, 40}) {
        int per_column = m >= 32 ? 3 : 1;
        stream += esc({27, '*', m, 50, 0}) + busy_columns(50 * per_column, seed++) + esc({13, 10});
    }
    stream += esc({27, 'A', 8, 10, 27, 'K', 20, 0}) + busy_columns(20, seed) + esc({12, 27, '@'});
    std::string folder = temporary_folder("view24");
    write_file(folder + "/all.prn", stream);
    std::string view = std::string(TESSARO_VIEW_PATH) + " --dpi=180 --carriage=3 ";
    ASSERT_EQ(run_command(view + "--pins=24 " + folder + "/all.prn " + folder + "/view.png 2>/dev/null"), 0);
    ASSERT_EQ(run_command(view + folder + "/all.prn " + folder + "/nine.png 2>/dev/null"), 0);

    model_limits limits = limits_for(twenty_four_pin_head);
    limits.carriage = 3 * units_across_per_inch;
    printout paper = interpret_stream(stream, limits);
    paper.dots.clear();
    for (const auto& [place, strikes] : decode_24(stream))
        paper.dots.push_back({place.second, static_cast<int16_t>(place.first), static_cast<uint16_t>(strikes)});
    std::sort(paper.dots.begin(), paper.dots.end(),
              [](const dot& a, const dot& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    ASSERT_EQ(write_picture(paper, picture_kind::png, 180, (folder + "/decoded.png").c_str()).status,
              write_status::written);
    EXPECT_TRUE(read_file(folder + "/view.png") == read_file(folder + "/decoded.png"));
    EXPECT_FALSE(read_file(folder + "/nine.png") == read_file(folder + "/decoded.png"));
}

// ---- This tool's 24-pin prints ----------------------------------------------

// Every size of this tool's 24-pin print, with and without double strike,
// on either carriage, with the words of --text: the model takes it whole,
// and its dots are the decoder's, dot for dot.
TEST(twenty_four_pin_prints, every_size_is_the_decoders_paper)
{
    // Ten rows of every box, shade and block character and of letters.
    std::string full;
    for (int i = 0; i < 800; i++)
        full.push_back(static_cast<char>(i % 3 == 0 ? 'A' + i % 26 : 176 + (i * 7 + i / 80) % 48));
    std::string page(page_block_size, ' ');
    lay_out_page(full.c_str(), page.data());
    page[page_limit] = 0;
    extension.pins = 24;
    extension.text = true;
    for (bool narrow : {false, true})
        for (int size = 1; size <= 5; size++)
            for (int double_strike = 0; double_strike <= 1; double_strike++) {
                SCOPED_TRACE("size " + std::to_string(size) + (double_strike ? " -d" : "") +
                             (narrow ? " --carriage=8" : ""));
                extension.narrow_carriage = narrow;
                global.selection = static_cast<int16_t>(size);
                global.double_strike = static_cast<int16_t>(double_strike);
                reset_port();
                print_at_size(page.data(), size, double_strike, 0);
                model_limits limits = limits_for(twenty_four_pin_head);
                if (narrow)
                    limits.carriage = 8 * units_across_per_inch;
                printout paper = interpret_stream(captured(), limits);
                EXPECT_TRUE(paper.reports.empty()) << paper.reports[0].what;
                EXPECT_EQ(paper.dots_past_margin, 0u);
                EXPECT_FALSE(paper.dots.empty());
                paper_dots want = decode_24(captured());
                paper_dots got = model_dots(paper);
                EXPECT_TRUE(want == got) << differences(want, got);
            }
    extension.pins = 0;
    extension.text = false;
    extension.narrow_carriage = false;
    global.double_strike = 0;
}

// ---- This tool's 9-pin pages on a 24-pin printer ----------------------------

// A 24-pin printer reads ESC A 8 as 8/60 inch and fires ESC K's 8 pins 1/60
// inch apart: every 9-pin page prints 1.2 times as tall there (1/72 inch
// becomes 1/60), its columns where they were. In the units of the two
// models (1/216 and 1/360 inch) every dot's distance below the first band
// doubles (the line feeds before it, at the power-on 1/6 inch, are the same
// on both).
TEST(twenty_four_pin_view, a_9_pin_page_prints_1_2_times_as_tall)
{
    std::string text = "\xC9\xCD\xCD\xCB\xCD\xBB\r\n\xBA\xB0\xB1\xBA\xDB\xBA\r\n\xC8\xCD\xCD\xCA\xCD\xBC\r\n";
    for (int size = 1; size <= 5; size++) {
        SCOPED_TRACE("size " + std::to_string(size));
        std::string page(page_block_size, ' ');
        lay_out_page(text.c_str(), page.data());
        page[page_limit] = 0;
        global.selection = static_cast<int16_t>(size);
        global.double_strike = 0;
        reset_port();
        print_at_size(page.data(), size, 0, 0);
        printout nine = interpret_stream(captured());
        printout twenty_four = interpret_24(captured());
        EXPECT_TRUE(twenty_four.reports.empty()) << twenty_four.reports[0].what;
        ASSERT_FALSE(nine.dots.empty());
        std::set<std::pair<int32_t, int32_t>> stretched;
        for (const dot& d : nine.dots)
            stretched.emplace(d.x, 2 * (d.y - nine.dots.front().y));
        std::set<std::pair<int32_t, int32_t>> got;
        for (const dot& d : twenty_four.dots)
            got.emplace(d.x, d.y - twenty_four.dots.front().y);
        EXPECT_TRUE(stretched == got) << first_differences(stretched, got);
        EXPECT_EQ(twenty_four.dots.front().x, nine.dots.front().x);
    }
}

}  // namespace
