// The printer model dot by dot: where each bit-image command puts its
// columns, how far each spacing and feed command moves the paper, double
// strikes, reports with their offsets, pieces of any size, and the bounds
// that hostile streams run into.
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "port_capture.h"
#include "preview/printer_model.h"
#include "preview_helpers.h"
#include "printer/upright.h"
#include "run/options.h"

namespace {

constexpr int32_t top = top_of_form_depth;

// The dots as (x, y - top), each struck once.
std::vector<std::pair<int32_t, int32_t>> positions(const printout& paper)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const dot& d : paper.dots) {
        EXPECT_EQ(d.strikes, 1) << "at (" << d.x << ", " << d.y << ")";
        out.emplace_back(d.x, d.y - top);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bytes repeat_stream(const bytes& piece, int times)
{
    bytes all;
    for (int i = 0; i < times; i++)
        all += piece;
    return all;
}

struct placement_case {
    const char* name;
    bytes stream;
    std::vector<std::pair<int32_t, int32_t>> dots;  // (x, y below the first line)
};

const placement_case placement_cases[] = {
    {"esc_K_steps_12_units", esc({27, 'K', 3, 0, 0x80, 0x00, 0x01}), {{0, 0}, {24, 21}}},
    {"bit_7_is_the_top_pin", esc({27, 'K', 1, 0, 0xA5}), {{0, 0}, {0, 6}, {0, 15}, {0, 21}}},
    {"esc_L_steps_6_units", esc({27, 'L', 2, 0, 0x80, 0x80}), {{0, 0}, {6, 0}}},
    {"esc_Y_steps_6_units", esc({27, 'Y', 3, 0, 0x80, 0, 0x80}), {{0, 0}, {12, 0}}},
    {"esc_Z_steps_3_units", esc({27, 'Z', 3, 0, 0x80, 0, 0x80}), {{0, 0}, {6, 0}}},
    {"mode_0_60_dpi", esc({27, '*', 0, 3, 0, 0x80, 0x80, 0x80}), {{0, 0}, {12, 0}, {24, 0}}},
    {"mode_1_120_dpi", esc({27, '*', 1, 3, 0, 0x80, 0x80, 0x80}), {{0, 0}, {6, 0}, {12, 0}}},
    {"mode_2_120_dpi", esc({27, '*', 2, 3, 0, 0x80, 0, 0x80}), {{0, 0}, {12, 0}}},
    {"mode_3_240_dpi", esc({27, '*', 3, 3, 0, 0x80, 0, 0x80}), {{0, 0}, {6, 0}}},
    {"mode_4_80_dpi", esc({27, '*', 4, 3, 0, 0x80, 0x80, 0x80}), {{0, 0}, {9, 0}, {18, 0}}},
    {"mode_5_72_dpi", esc({27, '*', 5, 4, 0, 0x80, 0x80, 0x80, 0x80}), {{0, 0}, {10, 0}, {20, 0}, {30, 0}}},
    {"mode_6_90_dpi", esc({27, '*', 6, 4, 0, 0x80, 0x80, 0x80, 0x80}), {{0, 0}, {8, 0}, {16, 0}, {24, 0}}},
    {"mode_7_144_dpi_prints_neighbouring_dots", esc({27, '*', 7, 3, 0, 0x80, 0x80, 0x80}), {{0, 0}, {5, 0}, {10, 0}}},
    {"esc_question_gives_Y_mode_7", esc({27, '?', 'Y', 7, 27, 'Y', 2, 0, 0x80, 0x80}), {{0, 0}, {5, 0}}},
    // Each one-column image moves the head by exactly its column.
    {"sixty_mode_5_columns_make_five_sixths_of_an_inch",
     repeat_stream(esc({27, '*', 5, 1, 0, 0}), 60) + esc({27, 'K', 1, 0, 0x80}),
     {{600, 0}}},
    {"one_column_images_of_every_density_add_up",
     esc({27, '*', 4, 1, 0, 0, 27, '*', 6, 1, 0, 0, 27, '*', 7, 1, 0, 0, 27, 'Z', 1, 0, 0, 27, 'K', 1, 0, 0x80}),
     {{9 + 8 + 5 + 3, 0}}},
    {"esc_caret_second_byte_is_pin_9", esc({27, '^', 0, 2, 0, 0x80, 0x80, 0x01, 0x7F}), {{0, 0}, {0, 24}, {12, 21}}},
    {"esc_caret_120_dpi", esc({27, '^', 1, 2, 0, 0x80, 0, 0x80, 0}), {{0, 0}, {6, 0}}},
    {"esc_question_gives_K_mode_3", esc({27, '?', 'K', 3, 27, 'K', 3, 0, 0x80, 0, 0x80}), {{0, 0}, {6, 0}}},
    {"head_moves_on_past_an_image", esc({27, 'K', 3, 0, 0, 0, 0, 27, 'L', 1, 0, 0x80}), {{36, 0}}},
    {"head_moves_on_past_a_mode_5_image", esc({27, '*', 5, 3, 0, 0, 0, 0, 27, 'K', 1, 0, 0x80}), {{30, 0}}},
    {"esc_dollar_in_sixtieths", esc({27, '$', 10, 0, 27, 'K', 1, 0, 0x80}), {{120, 0}}},
    {"esc_dollar_counts_from_left_margin", esc({27, 'l', 2, 13, 27, '$', 1, 0, 27, 'K', 1, 0, 0x80}), {{156, 0}}},
    {"esc_backslash_moves_back", esc({27, '$', 10, 0, 27, '\\', 0xFE, 0xFF, 27, 'K', 1, 0, 0x80}), {{108, 0}}},
    {"cr_returns_the_head", esc({27, 'K', 1, 0, 0x80, 13, 27, 'K', 1, 0, 0x01}), {{0, 0}, {0, 21}}},
    {"cr_returns_to_the_left_margin", esc({27, 'l', 3, 13, 27, 'K', 1, 0, 0x80}), {{216, 0}}},
    {"ht_power_on_stops_every_8_cells", esc({9, 27, 'K', 1, 0, 0x80}), {{576, 0}}},
    {"ht_to_stops_of_esc_D", esc({27, 'D', 5, 12, 0, 9, 9, 27, 'K', 1, 0, 0x80}), {{864, 0}}},
    {"printable_characters_move_a_cell", "AB" + esc({27, 'K', 1, 0, 0x80}), {{144, 0}}},
    {"backspace_moves_back_a_cell", "AB" + esc({8, 27, 'K', 1, 0, 0x80}), {{72, 0}}},
    {"text_past_right_margin_starts_a_line", esc({27, 'Q', 2}) + "abc" + esc({27, 'K', 1, 0, 0x80}), {{72, 36}}},
    {"esc_f_skips_columns", esc({27, 'f', 0, 3, 27, 'K', 1, 0, 0x80}), {{216, 0}}},
    {"mode_2_leaves_out_a_dot_after_a_dot", esc({27, 'Y', 3, 0, 0x80, 0x80, 0x80}), {{0, 0}, {12, 0}}},
    {"mode_3_leaves_out_a_dot_after_a_dot", esc({27, 'Z', 3, 0, 0xC0, 0x40, 0x40}), {{0, 0}, {0, 3}, {6, 3}}},
    {"mode_1_prints_neighbouring_dots", esc({27, 'L', 3, 0, 0x80, 0x80, 0x80}), {{0, 0}, {6, 0}, {12, 0}}},
    {"nothing_right_of_the_right_margin",
     esc({27, 'Q', 1, 27, 'K', 8, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}),
     {{0, 0}, {12, 0}, {24, 0}, {36, 0}, {48, 0}, {60, 0}}},
    {"text_settings_skipped_by_length",
     esc({27, 'x', 1,   27, 'U', 1,  27,  't', 1, 27, 'R', 3,   27, 'P', 27, 'M',
          18, 27,  'e', 0,  4,   27, ':', 0,   0, 0,  27,  '&', 0,  65,  65}) +
         std::string(12, '\x55') + esc({27, 'K', 1, 0, 0x80}),
     {{0, 0}}},
};

void PrintTo(const placement_case& c, std::ostream* os)
{
    *os << c.name;
}

class placement : public ::testing::TestWithParam<placement_case> {};

TEST_P(placement, dots_where_the_command_puts_them)
{
    const placement_case& c = GetParam();
    printout paper = interpret_stream(c.stream);
    std::vector<std::pair<int32_t, int32_t>> want = c.dots;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, positions(paper));
}

INSTANTIATE_TEST_SUITE_P(model, placement, ::testing::ValuesIn(placement_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct movement_case {
    const char* name;
    bytes setup;   // before the first dot
    bytes move;    // between the first dot and the second
    int32_t down;  // units from the first dot to the second
};

const movement_case movement_cases[] = {
    {"power_on_spacing_is_a_sixth", "", "\n", 36},
    {"esc_0_eighth", esc({27, '0'}), "\n", 27},
    {"esc_1_seven_72nds", esc({27, '1'}), "\n", 21},
    {"esc_2_sixth", esc({27, 'A', 8, 27, '2'}), "\n", 36},
    {"esc_3_in_216ths", esc({27, '3', 7}), "\n", 7},
    {"esc_A_in_72nds", esc({27, 'A', 8}), "\n", 24},
    {"esc_A_11", esc({27, 'A', 11}), "\n", 33},
    {"esc_J_feeds_once", "", esc({27, 'J', 100}), 100},
    {"esc_J_leaves_the_spacing", "", esc({27, 'J', 5, 10}), 41},
    {"esc_j_feeds_back", "", esc({10, 27, 'j', 10}), 26},
    {"esc_at_restores_the_spacing", esc({27, 'A', 8}), esc({27, '@', 10}), 36},
    {"esc_f_skips_lines", "", esc({27, 'f', 1, 2}), 72},
    {"vt_without_stops_is_a_line_feed", "", esc({11}), 36},
    {"vt_to_a_stop_of_esc_B", esc({27, 'B', 3, 0}), esc({11}), 108},
    {"ff_to_the_next_page", "", esc({12}), 2376},
    {"ff_from_within_the_page", "", esc({10, 10, 12}), 2376},
    {"esc_C_lines_from_here", esc({27, 'C', 10}), esc({12}), 360},
    {"esc_C_0_inches", esc({27, 'C', 0, 2}), esc({12}), 432},
    {"esc_N_skips_the_perforation", esc({27, 'C', 4, 27, 'N', 1}), esc({10, 10, 10}), 144},
    {"esc_O_cancels_the_skip", esc({27, 'C', 4, 27, 'N', 1, 27, 'O'}), esc({10, 10, 10}), 108},
    {"esc_C_cancels_the_skip", esc({27, 'C', 4, 27, 'N', 1, 27, 'C', 4}), esc({10, 10, 10}), 108},
    {"esc_at_cancels_the_skip", esc({27, 'C', 4, 27, 'N', 1, 27, '@', 27, 'C', 4}), esc({10, 10, 10}), 108},
    {"esc_at_restores_the_switch_form", esc({27, 'C', 0, 2, 27, '@'}), esc({12}), 11 * 216},
};

void PrintTo(const movement_case& c, std::ostream* os)
{
    *os << c.name;
}

class movement : public ::testing::TestWithParam<movement_case> {};

TEST_P(movement, paper_moves_by_the_command)
{
    const movement_case& c = GetParam();
    bytes band = esc({27, 'K', 1, 0, 0x80});
    printout paper = interpret_stream(c.setup + band + c.move + band);
    ASSERT_EQ(paper.dots.size(), 2u);
    EXPECT_EQ(paper.dots[0].y, top);
    EXPECT_EQ(paper.dots[1].y - paper.dots[0].y, c.down);
    EXPECT_TRUE(paper.reports.empty()) << paper.reports[0].what;
}

INSTANTIATE_TEST_SUITE_P(model, movement, ::testing::ValuesIn(movement_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The forms a stream sets: their top edges down the paper (a form's top of
// form lies 36 units below its edge), the last one's bottom edge at or
// past the end of the paper.
struct forms_case {
    const char* name;
    int switch_inches;  // the form length of the printer's switches
    bytes stream;
    std::vector<int32_t> edges;
    std::size_t reports;
};

const bytes band = esc({27, 'K', 1, 0, 0x80});
constexpr int32_t inch = units_down_per_inch;

const forms_case forms_cases[] = {
    {"switch_forms_for_a_stream_that_sets_none", 11, band + "\f" + band, {0, 11 * inch, 22 * inch}, 0},
    {"switch_forms_of_twelve_inches", 12, band + "\f" + band, {0, 12 * inch, 24 * inch}, 0},
    {"esc_C_NUL_at_the_top_of_form_sets_its_length",
     11,
     esc({27, '@', 27, 'C', 0, 12}) + band + "\f" + band + "\f" + band + "\f" + esc({27, '@'}),
     {0, 12 * inch, 24 * inch, 36 * inch},
     0},
    {"esc_C_in_lines_of_the_current_spacing",
     11,
     esc({27, '3', 24, 27, 'C', 30}) + band + "\f" + band,
     {0, 10 * inch / 3, 20 * inch / 3},
     0},
    {"a_new_length_at_a_later_top_of_form",
     11,
     esc({27, 'C', 0, 12}) + band + "\f" + esc({27, 'C', 0, 6}) + band + "\f",
     {0, 12 * inch, 18 * inch},
     0},
    // The form in progress ends where the new one's top edge lies.
    {"a_top_of_form_set_mid_form_cuts_the_form_short",
     11,
     band + "\n\n\n" + esc({27, 'C', 0, 4}) + band + "\f",
     {0, inch / 2, inch / 2 + 4 * inch},
     0},
    // ESC @ makes the head's line the top of form of a form of the switches.
    {"esc_at_mid_form_begins_a_form_of_the_switches",
     12,
     esc({27, 'C', 0, 4}) + band + "\n\n\n" + esc({27, '@'}) + band + "\f",
     {0, inch / 2, inch / 2 + 12 * inch},
     0},
    {"a_closing_esc_at_begins_no_form", 11, band + "\n" + esc({27, '@'}), {0, 11 * inch}, 0},
    {"a_closing_form_feed_ends_the_paper_at_the_perforation", 11, band + "\f", {0, 11 * inch}, 0},
    {"a_feed_past_forms_begins_each",
     11,
     esc({27, 'C', 0, 1}) + band + esc({27, 'J', 255, 27, 'J', 255}) + band,
     {0, inch, 2 * inch, 3 * inch},
     0},
    {"a_skip_over_the_perforation_goes_to_the_next_form",
     11,
     esc({27, 'C', 4, 27, 'N', 1}) + band + "\n\n\n" + band,
     {0, 2 * inch / 3, 4 * inch / 3},
     0},
    {"out_of_range_lengths_are_ignored_and_reported",
     11,
     esc({27, 'C', 0, 0, 27, 'C', 0, 23, 27, 'C', 128, 27, '3', 0, 27, 'C', 10}) + band + "\f",
     {0, 11 * inch},
     4},
};

void PrintTo(const forms_case& c, std::ostream* os)
{
    *os << c.name;
}

class forms : public ::testing::TestWithParam<forms_case> {};

TEST_P(forms, edges_where_the_stream_sets_them)
{
    const forms_case& c = GetParam();
    model_limits limits;
    limits.form_length = c.switch_inches * inch;
    printout paper = interpret_stream(c.stream, limits);
    EXPECT_EQ(paper.form_edges, c.edges);
    EXPECT_EQ(paper.reports.size(), c.reports);
    ASSERT_FALSE(paper.form_edges.empty());
    EXPECT_GE(paper.form_edges.back(), paper.paper_end);
}

INSTANTIATE_TEST_SUITE_P(model, forms, ::testing::ValuesIn(forms_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the stream, the forms follow one another from the paper's top
// edge and end past the paper's end.
TEST(model_bounds, forms_of_random_streams_follow_one_another)
{
    std::mt19937 random(7);
    const bytes pieces[] = {"\f",
                            "\n",
                            "\v",
                            esc({27, '@'}),
                            esc({27, 'C', 0, 1}),
                            esc({27, 'C', 3}),
                            esc({27, 'N', 2}),
                            esc({27, '3', 1}),
                            esc({27, 'J', 200}),
                            band};
    for (int run = 0; run < 200; run++) {
        bytes s;
        for (int i = 0; i < 40; i++)
            s += pieces[random() % std::size(pieces)];
        printout paper = interpret_stream(s);
        ASSERT_GE(paper.form_edges.size(), 2u);
        EXPECT_EQ(paper.form_edges[0], 0);
        for (std::size_t k = 1; k < paper.form_edges.size(); k++)
            ASSERT_LT(paper.form_edges[k - 1], paper.form_edges[k]) << "run " << run;
        EXPECT_GE(paper.form_edges.back(), paper.paper_end);
        EXPECT_LT(paper.form_edges[paper.form_edges.size() - 2], std::max(paper.paper_end, 1));
    }
}

TEST(model, a_band_struck_again_after_cr_counts_two_strikes)
{
    bytes band = esc({27, 'K', 2, 0, 0x81, 0x18});
    printout paper = interpret_stream(band + "\r" + band + "\r" + esc({27, 'K', 1, 0, 0x80}));
    ASSERT_EQ(paper.dots.size(), 4u);
    EXPECT_EQ(strikes_at(paper, 0, top), 3);
    EXPECT_EQ(strikes_at(paper, 0, top + 21), 2);
    EXPECT_EQ(strikes_at(paper, 12, top + 9), 2);
    EXPECT_EQ(strikes_at(paper, 12, top + 12), 2);
    EXPECT_EQ(strikes_at(paper, 4, top + 15), 0);
}

// The printer's own -d: every dot of the print is struck exactly twice, at
// the places of the single-strike print.
TEST(model, double_strike_print_strikes_each_dot_twice)
{
    std::string page = "\xDA\xC4\xC2\xBF \xB1\xDB" + std::string(73, ' ') + "\xC3\xC5\xCE\xB9\xBA\xB2\xDF";
    for (int width : {4, 5, 8}) {
        global.selection = static_cast<int16_t>(width == 4 ? 1 : width == 5 ? 2 : 3);
        reset_port();
        print_upright(page.c_str(), 1, width, 0);
        printout once = interpret_stream(captured());
        reset_port();
        print_upright(page.c_str(), 1, width, 1);
        printout twice = interpret_stream(captured());
        ASSERT_FALSE(once.dots.empty());
        ASSERT_EQ(once.dots.size(), twice.dots.size()) << "width " << width;
        for (std::size_t i = 0; i < once.dots.size(); i++) {
            EXPECT_EQ(once.dots[i].strikes, 1);
            EXPECT_EQ(twice.dots[i].strikes, 2);
            EXPECT_EQ(once.dots[i].x, twice.dots[i].x);
            EXPECT_EQ(once.dots[i].y, twice.dots[i].y);
        }
        EXPECT_TRUE(once.reports.empty());
        EXPECT_TRUE(twice.reports.empty());
    }
}

struct bad_case {
    const char* name;
    bytes stream;
    std::size_t offset;
    const char* excerpt;
    const char* what;  // a part of the report's text
    std::size_t dots;  // drawn all the same
};

const bad_case bad_cases[] = {
    {"unknown_escape", esc({13, 13, 13, 27, '~', 27, 'K', 1, 0, 0x80}), 3, "1B 7E 1B 4B 01 00 80",
     "unknown command ESC ~", 1},
    {"unknown_control_code", esc({13, 0x1C, 27, 'K', 1, 0, 0x80}), 1, "1C 1B 4B 01 00 80", "control code 0x1C", 1},
    {"escape_before_escape", esc({27, 27, 'K', 1, 0, 0x80}), 0, "1B 1B 4B 01 00 80", "ESC followed by ESC", 1},
    {"cut_inside_a_command", esc({10, 10, 27, 'A'}), 2, "1B 41", "ends inside a command", 0},
    {"cut_inside_a_bit_image", esc({10, 27, 'K', 5, 0, 0x80, 0x80}), 1, "1B 4B 05 00",
     "announces 5 columns, 3 of them missing", 2},
    {"cut_inside_a_nine_pin_column", esc({27, '^', 0, 2, 0, 0x80, 0x80, 0x80}), 0, "1B 5E 00 02 00",
     "1 of them missing", 2},
    {"column_count_far_past_the_data", esc({27, 'Z', 0xFF, 0xFF, 0x80}), 0, "1B 5A FF FF",
     "announces 65535 columns, 65534 of them missing", 1},
    {"bit_image_mode_of_another_printer", esc({27, '*', 39, 1, 0, 1, 2, 3, 27, 'K', 1, 0, 0x80}), 0,
     "1B 2A 27 01 00 01 02 03 1B 4B 01 00 80", "mode 39", 1},
    {"extended_command_skipped_by_length", esc({27, '(', 'U', 1, 0, 5, 27, 'K', 1, 0, 0x80}), 0,
     "1B 28 55 01 00 05 1B 4B 01 00 80", "ESC (", 1},
    {"list_without_its_nul", esc({27, 'K', 1, 0, 0x80, 27, 'D', 5, 9}), 5, "1B 44", "closing NUL", 1},
    {"reassign_of_no_letter", esc({27, '?', 'X', 1, 27, 'K', 1, 0, 0x80}), 0, "1B 3F 58 01 1B 4B 01 00 80", "ESC ?", 1},
    {"excerpt_is_16_bytes", esc({27, 0x80}) + std::string(30, 'x'), 0,
     "1B 80 78 78 78 78 78 78 78 78 78 78 78 78 78 78", "ESC 0x80", 0},
};

void PrintTo(const bad_case& c, std::ostream* os)
{
    *os << c.name;
}

class bad_stream : public ::testing::TestWithParam<bad_case> {};

TEST_P(bad_stream, reported_at_its_offset_and_rendered_on)
{
    const bad_case& c = GetParam();
    printout paper = interpret_stream(c.stream);
    ASSERT_EQ(paper.reports.size(), 1u);
    EXPECT_EQ(paper.reports[0].offset, c.offset);
    EXPECT_EQ(paper.reports[0].excerpt, c.excerpt);
    EXPECT_NE(paper.reports[0].what.find(c.what), std::string::npos) << paper.reports[0].what;
    EXPECT_EQ(paper.dots.size(), c.dots);
    EXPECT_FALSE(paper.stopped);
}

INSTANTIATE_TEST_SUITE_P(model, bad_stream, ::testing::ValuesIn(bad_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(model, adjacent_losses_are_reported_and_margin_losses_counted)
{
    printout paper = interpret_stream(esc({13, 27, 'Z', 3, 0, 0x80, 0x80, 0x80, 27, 'Q', 1, 13, 27, 'K', 8, 0}) +
                                      std::string(8, '\x01'));
    ASSERT_EQ(paper.reports.size(), 1u);
    EXPECT_EQ(paper.reports[0].offset, 1u);
    EXPECT_EQ(paper.reports[0].excerpt, "1B 5A 03 00");
    EXPECT_NE(paper.reports[0].what.find("1 dots follow a dot"), std::string::npos) << paper.reports[0].what;
    // The right margin at 1/10 inch: the columns at 1/10 and 7/60 inch are past it.
    EXPECT_EQ(paper.dots_past_margin, 2u);
}

TEST(model, printable_characters_are_counted_not_drawn)
{
    printout paper = interpret_stream("Hello, world" + esc({13, 10, 0xC4, 0xB3, 9, 7, 0}));
    EXPECT_EQ(paper.characters_skipped, 14u);
    EXPECT_TRUE(paper.dots.empty());
    EXPECT_TRUE(paper.reports.empty());
}

// A stream made of every kind of piece: commands, images, text, bad bytes.
bytes mixed_stream()
{
    bytes s;
    for (const placement_case& c : placement_cases)
        s += c.stream + "\r\n";
    for (const bad_case& c : bad_cases)
        if (std::string(c.name).find("cut") == std::string::npos &&
            std::string(c.name) != "column_count_far_past_the_data")
            s += c.stream + "\r\n";
    std::mt19937 random(7);
    for (int i = 0; i < 3000; i++)
        s.push_back(static_cast<char>(random() & 0xFF));
    return s;
}

// The stream in pieces of `piece` bytes, its settled lines taken as they
// come, as tessaro-view takes them.
printout fed_in_pieces(const bytes& s, std::size_t piece, const model_limits& limits = {})
{
    model_handle m = start_model(limits);
    std::vector<dot> dots;
    auto keep = [&dots](const settled_line& line) { line_dots(line, dots); };
    const auto* data = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t at = 0; at < s.size() && !model_stopped(*m);)
        at += feed_and_take(*m, data + at, std::min(piece, s.size() - at), keep);
    printout p = finish_and_take(*m, keep);
    p.dots = std::move(dots);
    return p;
}

TEST(model, pieces_of_any_size_give_the_same_printout)
{
    bytes s = mixed_stream();
    printout whole = interpret_stream(s);
    ASSERT_FALSE(whole.reports.empty());
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece);
        printout p = fed_in_pieces(s, piece);
        EXPECT_EQ(triples(whole), triples(p));
        ASSERT_EQ(whole.reports.size(), p.reports.size());
        for (std::size_t i = 0; i < p.reports.size(); i++) {
            EXPECT_EQ(whole.reports[i].offset, p.reports[i].offset);
            EXPECT_EQ(whole.reports[i].excerpt, p.reports[i].excerpt);
        }
        EXPECT_EQ(whole.characters_skipped, p.characters_skipped);
        EXPECT_EQ(whole.paper_end, p.paper_end);
    }
}

// A line is handed over once the head stands more than an inch below it,
// and not before: the head may still come back to it until then.
TEST(model, a_line_settles_an_inch_above_the_lowest_head_line)
{
    model_handle m = start_model();
    bytes start = esc({27, '3', 1, 27, 'K', 1, 0, 0x80});  // 1/216-inch spacing, one dot
    auto feed = [&m](const bytes& b) {
        std::size_t took = feed_model(*m, reinterpret_cast<const unsigned char*>(b.data()), b.size());
        EXPECT_EQ(took, b.size());
    };
    feed(start);
    settled_line line;
    for (int feeds = 1; feeds <= reverse_feed_limit; feeds++) {
        feed("\n");
        ASSERT_FALSE(take_line(*m, &line)) << "after " << feeds << " line feeds";
    }
    feed("\n");
    ASSERT_TRUE(take_line(*m, &line));
    std::vector<dot> dots;
    line_dots(line, dots);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].y, top);
    EXPECT_FALSE(take_line(*m, &line)) << "a line is handed over once";
}

TEST(model, esc_j_goes_back_an_inch_above_the_lowest_line_at_most)
{
    bytes dot_here = esc({27, 'K', 1, 0, 0x80});
    // Down 2 inches, back 200/216 inch, then back 255/216 inch three times.
    printout paper = interpret_stream(esc({27, 'J', 216, 27, 'J', 216}) + esc({27, 'j', 200, 27, 'j', 255}) +
                                      esc({27, 'j', 255, 27, 'j', 255}) + dot_here);
    ASSERT_EQ(paper.dots.size(), 1u);
    EXPECT_EQ(paper.dots[0].y, top + 2 * 216 - reverse_feed_limit);
    ASSERT_EQ(paper.reports.size(), 3u);  // the first reverse feed stays within the inch
    EXPECT_NE(paper.reports[0].what.find("more than an inch"), std::string::npos) << paper.reports[0].what;
    EXPECT_EQ(paper.reports[0].offset, 9u);
}

// The carriage is as wide as the limits say: a 60-dpi band of 640 columns
// (10 2/3 inches) on an 8-inch carriage keeps its first 480 columns; the
// pins of the rest are counted, not reported.
TEST(model, dots_past_the_carriage_are_left_out_and_counted)
{
    model_limits eight_inches;
    eight_inches.carriage = 8 * units_across_per_inch;
    bytes band = esc({27, 'K', 128, 2}) + std::string(640, '\x81');
    printout paper = interpret_stream(band, eight_inches);
    EXPECT_EQ(paper.dots.size(), 2u * 480);
    EXPECT_EQ(paper.dots_past_margin, 2u * 160);
    EXPECT_EQ(widest_column(paper), 479 * 12 + 1);
    EXPECT_TRUE(paper.reports.empty());
    EXPECT_EQ(paper.carriage, eight_inches.carriage);
    // ESC Q sets a right margin inside the carriage, never past it.
    printout narrower = interpret_stream(esc({27, 'Q', 100}) + band, eight_inches);
    EXPECT_EQ(narrower.dots.size(), 2u * 480);
    printout margin = interpret_stream(esc({27, 'Q', 40}) + band, eight_inches);
    EXPECT_EQ(margin.dots.size(), 2u * 240);
    EXPECT_EQ(margin.dots_past_margin, 2u * 400);
}

// ---- Bounds -------------------------------------------------------------

// Everything a printout promises, whatever the stream was.
void expect_sound(const printout& paper, const model_limits& limits = {})
{
    EXPECT_LE(paper.reports.size(), report_limit);
    EXPECT_LE(paper.paper_end, limits.paper_length + top_of_form_depth);
    for (std::size_t i = 0; i < paper.dots.size(); i++) {
        const dot& d = paper.dots[i];
        ASSERT_GE(d.x, 0);
        ASSERT_LT(d.x, limits.carriage);
        ASSERT_GE(d.y, 0);
        ASSERT_LE(d.y, limits.paper_length);
        ASSERT_GE(d.strikes, 1);
        if (i > 0) {
            ASSERT_TRUE(paper.dots[i - 1].y < d.y || (paper.dots[i - 1].y == d.y && paper.dots[i - 1].x < d.x));
        }
    }
    for (const stream_report& r : paper.reports)
        EXPECT_LE(r.excerpt.size(), excerpt_length * 3);
}

TEST(model_bounds, random_bytes_end_with_a_sound_printout)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        bytes s(1 << 20, '\0');
        for (char& c : s)
            c = static_cast<char>(random() & 0xFF);
        printout paper = interpret_stream(s);
        expect_sound(paper);
        EXPECT_GT(paper.reports.size() + paper.reports_left_out, 0u);
    }
}

TEST(model_bounds, random_image_data_with_commands_mixed_in)
{
    // Mostly column data, so that the model spends its time striking.
    std::mt19937 random(11);
    bytes s;
    while (s.size() < (1u << 20)) {
        int n = static_cast<int>(random() % 900);
        s += esc({27, "KLYZ"[random() % 4], n % 256, n / 256});
        for (int i = 0; i < n; i++)
            s.push_back(static_cast<char>(random() & 0xFF));
        s += (random() % 3 == 0) ? "\r" : "\n";
    }
    expect_sound(interpret_stream(s));
}

TEST(model_bounds, the_stream_is_read_up_to_its_length_limit)
{
    model_limits small;
    small.stream_length = 1000;
    bytes s = esc({27, 'K', 1, 0, 0x80}) + std::string(5000, '\0');
    model_handle m = start_model(small);
    std::size_t took = feed_model(*m, reinterpret_cast<const unsigned char*>(s.data()), s.size());
    EXPECT_EQ(took, 1000u) << "no byte past the limit is taken";
    EXPECT_TRUE(model_stopped(*m));
    printout paper = finish_model(*m);
    EXPECT_EQ(paper.bytes_taken, 1000u);
    ASSERT_EQ(paper.reports.size(), 1u);
    EXPECT_EQ(paper.reports[0].offset, 1000u);
    EXPECT_NE(paper.reports[0].what.find("longer than"), std::string::npos) << paper.reports[0].what;
}

// The bottom pin of the head is on the paper too: with the head a line
// above the limit, a band's ninth-pin dots would land past it, so the model
// stops instead (a fuzzer's finding, 30 inches of paper).
TEST(model_bounds, no_dot_lands_past_the_paper_length)
{
    model_limits thirty_inches;
    thirty_inches.paper_length = 30 * units_down_per_inch;
    bytes found = esc({0x1b, 0x41, 0x6f, 0x0c, 0x0c, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x1b, 0x41, 0x08, 0x0a, 0x1b, 0x4b,
                       0x12, 0x00, 0xff});
    printout paper = interpret_stream(found, thirty_inches);
    expect_sound(paper, thirty_inches);
    EXPECT_TRUE(paper.stopped);
    ASSERT_FALSE(paper.reports.empty());
    EXPECT_NE(paper.reports[0].what.find("30 inches"), std::string::npos) << paper.reports[0].what;
}

TEST(model_bounds, paper_stops_at_its_length_limit)
{
    printout paper = interpret_stream(std::string(100, '\f') + esc({27, 'K', 1, 0, 0x80}));
    EXPECT_TRUE(paper.stopped);
    EXPECT_TRUE(paper.dots.empty());
    ASSERT_EQ(paper.reports.size(), 1u);
    // The 23rd form feed takes the paper past 250 inches.
    EXPECT_EQ(paper.reports[0].offset, 22u);
    EXPECT_EQ(paper.reports[0].excerpt, "0C");
    EXPECT_NE(paper.reports[0].what.find("250 inches"), std::string::npos);
}

TEST(model_bounds, line_feeds_without_spacing_go_nowhere_and_end)
{
    printout paper = interpret_stream(esc({27, '3', 0, 27, 'C', 1}) + std::string(1 << 20, '\n') +
                                      esc({27, 'K', 1, 0, 0x80}));
    ASSERT_EQ(paper.dots.size(), 1u);
    EXPECT_EQ(paper.dots[0].y, top);
}

TEST(model_bounds, strike_counts_stop_at_their_limit)
{
    bytes once = esc({27, 'K', 1, 0, 0x80, 13});
    bytes s;
    for (int i = 0; i < most_strikes + 10; i++)
        s += once;
    printout paper = interpret_stream(s);
    ASSERT_EQ(paper.dots.size(), 1u);
    EXPECT_EQ(paper.dots[0].strikes, most_strikes);
}

TEST(model_bounds, reports_past_the_limit_are_counted)
{
    printout paper = interpret_stream(std::string(500, '\x1C'));
    EXPECT_EQ(paper.reports.size(), report_limit);
    EXPECT_EQ(paper.reports_left_out, 500 - report_limit);
    EXPECT_EQ(paper.reports.back().offset, report_limit - 1);
}

}  // namespace
