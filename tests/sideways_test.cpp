// The sideways printer and the size dispatch of sizes 4 and 5, byte for
// byte: turned lines, the inset by depth, groups of four lines in five
// bands, double strike, skipped blank bands, Escape, -m, and the column
// removal and line feeds that the size or -cN asks for.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page/page_grid.h"
#include "page_text.h"
#include "port_capture.h"
#include "printer/sideways.h"
#include "run/options.h"
#include "run/print_at_size.h"
#include "stream_helpers.h"

namespace {

constexpr int LF = 10;
constexpr int CR = 13;
constexpr int band_columns = 640;

// The two-row box ╔═╗ over ╚═╝, its left edge in page column `column`.
std::string box_rows(std::size_t column)
{
    return row(spaces(column) + "\xC9\xCD\xBB") + row(spaces(column) + "\xC8\xCD\xBC");
}

// The 26 bytes of one cell in one band, given the byte of each of the
// cell's column spans: glyph column 0 spans 10 cell columns, 1 to 3 two
// each, 4 ten.
bytes cell(int w0, int w1, int w2, int w3, int w4)
{
    return repeat(cols({w0}), 10) + repeat(cols({w1}), 2) + repeat(cols({w2}), 2) + repeat(cols({w3}), 2) +
           repeat(cols({w4}), 10);
}

const bytes blank_cell = zeros(26);

// One printed band: header, inset, the cells, zero columns up to 640.
bytes band(int feed_byte, std::size_t inset, const bytes& cells)
{
    return band_header(feed_byte, band_columns) + zeros(inset) + cells + zeros(band_columns - inset - cells.size());
}

// The same band struck again on the same line.
bytes second_strike(bytes b)
{
    b[3] = CR;
    return b;
}

bytes line_feeds(std::size_t n)
{
    return bytes(n, static_cast<char>(LF));
}

bytes joined(const std::vector<bytes>& bands, std::size_t count)
{
    bytes all;
    for (std::size_t i = 0; i < count && i < bands.size(); i++)
        all += bands[i];
    return all;
}

// The cells of the box, worked out by hand. Glyph columns and their
// ten-bit widening (bit 9 the top dot row):
//   ╔ C9  00 1F 10 17 14   000 0FF 0C0 0CF 0CC
//   ╗ BB  14 17 10 1F 00   0CC 0CF 0C0 0FF 000
//   ║ BA  00 FF 00 FF 00   000 3FF 000 3FF 000
//   ╚ C8  00 FC 04 F4 14   000 3FC 00C 3CC 0CC
//   ╝ BC  14 F4 04 FC 00   0CC 3CC 00C 3FC 000
// Band 0 takes the current column >> 2; band 1 the previous column's low
// 2 bits as bits 7, 6 and the current column >> 4; band 2 the previous low
// 4 bits as bits 7 to 4 and the current >> 6; band 3 the previous low 6
// bits as bits 7 to 2 and the current >> 8; band 4 the current low 8 bits.
const bytes c9_band_0 = cell(0x00, 0x3F, 0x30, 0x33, 0x33);        // (space, ╔)
const bytes bb_band_0 = cell(0x33, 0x33, 0x30, 0x3F, 0x00);        // (space, ╗)
const bytes ba_band_0 = cell(0x00, 0xFF, 0x00, 0xFF, 0x00);        // (space, ║)
const bytes under_ba_band_1 = cell(0x00, 0xFF, 0x00, 0xFF, 0x00);  // (╔ or ╗, ║)
const bytes ba_over_space_1 = cell(0x00, 0xC0, 0x00, 0xC0, 0x00);  // (║, space)
const bytes ba_c8_band_2 = cell(0x00, 0xFF, 0x00, 0xFF, 0x03);     // (║, ╚)
const bytes ba_bc_band_2 = cell(0x03, 0xFF, 0x00, 0xFF, 0x00);     // (║, ╝)
const bytes c8_band_3 = cell(0x00, 0xF0, 0x30, 0x30, 0x30);        // (╚, space)
const bytes bc_band_3 = cell(0x30, 0x30, 0x30, 0xF0, 0x00);        // (╝, space)

// The bands of the two-row box at size 5 in the order they are sent. The
// turned lines are ╔╗, ║║, ╚╝ and a blank line (╗╔, ║║, ╝╚ with -m: the
// cells of every band swap); two rows give an inset of 293.
std::vector<bytes> box_bands(bool double_strike, bool mirror)
{
    struct pair_of_cells {
        int feed_byte;
        bytes first, second;
    } printed[] = {
        {CR, c9_band_0, bb_band_0},              // line 0, band 0
        {LF, under_ba_band_1, under_ba_band_1},  // line 1, band 1
        {LF, ba_c8_band_2, ba_bc_band_2},        // line 2, band 2
        {LF, c8_band_3, bc_band_3},              // line 3, band 3
        {LF, blank_cell, blank_cell},            // line 3, band 4
    };
    std::vector<bytes> bands;
    for (const pair_of_cells& p : printed) {
        bytes b = band(p.feed_byte, 293, mirror ? p.second + p.first : p.first + p.second);
        bands.push_back(b);
        if (double_strike)
            bands.push_back(second_strike(b));
    }
    return bands;
}

bytes box_stream(bool double_strike, bool mirror)
{
    std::vector<bytes> bands = box_bands(double_strike, mirror);
    return joined(bands, bands.size()) + page_end();
}

class sideways_print : public testing::Test {
protected:
    void SetUp() override
    {
        reset_port();
        global.mirror = 0;
    }
    void TearDown() override { global.mirror = 0; }
};

}  // namespace

TEST_F(sideways_print, two_row_box)
{
    struct box_case {
        const char* what;
        int double_strike;
        int mirror;
        std::size_t length;
    } cases[] = {
        {"five bands", 0, 0, 5 * 648 + 3},
        {"-d: every band struck twice", 1, 0, 10 * 648 + 3},
        {"-m: page-row order kept", 0, 1, 5 * 648 + 3},
        {"-d -m", 1, 1, 10 * 648 + 3},
    };
    for (const box_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_port();
        global.mirror = static_cast<int16_t>(c.mirror);
        page_block page(box_rows(0));
        const std::string before(page.text);

        EXPECT_EQ(print_sideways(page.text, 10, c.double_strike), 0);
        EXPECT_EQ(captured().size(), c.length);
        EXPECT_STREAM(box_stream(c.double_strike, c.mirror), captured());
        EXPECT_EQ(poll_count(), c.double_strike ? 10 : 5);
        EXPECT_EQ(std::string(page.text), before) << "the page is left as it was";
    }
}

// A third row of 1 character: every turned line still has three cells, the
// positions past the end of the text giving blanks. Lines ║╔╗, _║║, _╚╝
// and a blank line (_ a blank cell); three rows give an inset of 280.
TEST_F(sideways_print, short_last_row_keeps_every_row_in_its_cell)
{
    page_block page(box_rows(0) + "\xCD");
    ASSERT_EQ(std::strlen(page.text), 161u);
    page.text[162] = '\xC4';  // behind the terminator: not page text, though counted as a column in use

    bytes want = band(CR, 280, ba_band_0 + c9_band_0 + bb_band_0) +
                 band(LF, 280, ba_over_space_1 + under_ba_band_1 + under_ba_band_1) +
                 band(LF, 280, blank_cell + ba_c8_band_2 + ba_bc_band_2) +
                 band(LF, 280, blank_cell + c8_band_3 + bc_band_3) + band(LF, 280, zeros(78)) + page_end();

    EXPECT_EQ(print_sideways(page.text, 10, 0), 0);
    EXPECT_STREAM(want, captured());
}

// Every row of the page holds █ in column 0, so the first band carries
// `depth` full cells between the inset and the zero fill; the blank line
// after it carries their two bottom rows in band 1.
TEST_F(sideways_print, inset_by_depth)
{
    struct depth_case {
        const char* what;
        int page_rows;
        int rows_with_text;
        int depth;
        std::size_t inset;
        std::size_t fill;
    } cases[] = {
        {"no row in use", 3, 0, 0, 319, 0},
        {"two rows", 2, 2, 2, 293, 295},
        {"blank rows at the bottom do not count", 5, 2, 2, 293, 295},
        {"three rows", 3, 3, 3, 280, 282},
        {"22 rows", 22, 22, 22, 33, 35},
        {"23 rows: 21, not 20", 23, 23, 23, 21, 21},
        {"24 rows", 24, 24, 24, 7, 9},
        {"a 25th row is not printed", 25, 25, 24, 7, 9},
    };
    for (const depth_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(inset_for_depth(c.depth), static_cast<int>(c.inset));

        std::string text;
        for (int r = 0; r < c.page_rows; r++)
            text += row(r < c.rows_with_text ? "\xDB" : "");
        page_block page(text);
        reset_port();
        EXPECT_EQ(print_sideways(page.text, 10, 0), 0);

        std::size_t cells = 26 * static_cast<std::size_t>(c.depth);
        bytes want = line_feeds(1) + page_end();  // no row: one skipped band
        if (c.depth > 0)
            want = band_header(CR, 640) + zeros(c.inset) + bytes(cells, '\xFF') + zeros(c.fill) + band_header(LF, 640) +
                   zeros(c.inset) + bytes(cells, '\xC0') + zeros(c.fill) + page_end();
        EXPECT_STREAM(want, captured());
    }
}

// One row holding ─ in a single column; turned, it is │ in line `column`,
// whose cell has full columns 12 and 13. One row gives an inset of 306.
TEST_F(sideways_print, highest_column_in_use)
{
    const bytes vertical_band_0 = cell(0, 0, 0xFF, 0, 0);        // │ rows 0 to 7
    const bytes vertical_band_1 = cell(0, 0, 0xC0, 0, 0);        // │ rows 8, 9 of the line above
    const bytes vertical_band_2 = cell(0, 0, 0x0F, 0, 0);        // │ rows 0 to 3
    const bytes vertical_band_3_above = cell(0, 0, 0xFC, 0, 0);  // │ rows 4 to 9 of the line above
    const bytes vertical_band_3 = cell(0, 0, 0x03, 0, 0);        // │ rows 0, 1
    const bytes vertical_band_4 = cell(0, 0, 0xFF, 0, 0);        // │ rows 2 to 9
    struct column_case {
        const char* what;
        std::size_t column;
        bytes stream;
        int polls;
    } cases[] = {
        // Lines 1 to 78 are blank: one LF each, and one more for band 4 of
        // lines 3, 7, ..., 75. Line 79 ends its group; there is no line 80.
        {"column 79: 80 lines, the last one ends its group", 79,
         line_feeds(78 + 19) + band(LF, 306, vertical_band_3) + band(LF, 306, vertical_band_4) + page_end(), 2},
        // Lines 1 to 77 blank; line 78 is band 2, the blank line 79 carries
        // its lower rows in band 3, and band 4 follows with zero cells.
        {"column 78: also 80 lines, line 79 blank", 78,
         line_feeds(77 + 19) + band(LF, 306, vertical_band_2) + band(LF, 306, vertical_band_3_above) +
             band(LF, 306, blank_cell) + page_end(),
         3},
        {"only column 0: line 0 and the blank line 1", 0,
         band(CR, 306, vertical_band_0) + band(LF, 306, vertical_band_1) + page_end(), 2},
    };
    for (const column_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_port();
        page_block page(row(spaces(c.column) + "\xC4"));
        EXPECT_EQ(print_sideways(page.text, 10, 0), 0);
        EXPECT_STREAM(c.stream, captured());
        EXPECT_EQ(poll_count(), c.polls);
    }
}

// Lines 0 to 3 are blank, line 4 is │: the blank pairs before it send only
// their LFs (none for the very first band and for second strikes), with
// no header and no poll.
TEST_F(sideways_print, blank_bands_are_skipped)
{
    page_block page(row("    \xC4"));
    const bytes line_4 = band(LF, 306, cell(0, 0, 0xFF, 0, 0));
    const bytes line_5 = band(LF, 306, cell(0, 0, 0xC0, 0, 0));

    EXPECT_EQ(print_sideways(page.text, 10, 0), 0);
    EXPECT_STREAM(line_feeds(4) + line_4 + line_5 + page_end(), captured());
    EXPECT_EQ(poll_count(), 2);

    reset_port();
    EXPECT_EQ(print_sideways(page.text, 10, 1), 0);
    EXPECT_STREAM(line_feeds(4) + line_4 + second_strike(line_4) + line_5 + second_strike(line_5) + page_end(),
                  captured());
    EXPECT_EQ(poll_count(), 4);
}

TEST_F(sideways_print, empty_page)
{
    for (int double_strike : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "double strike " << double_strike);
        reset_port();
        page_block page("");
        EXPECT_EQ(print_sideways(page.text, 10, double_strike), 0);
        EXPECT_STREAM(cols({10, 10, 27, 64}), captured());
        EXPECT_EQ(poll_count(), 0);
    }
}

// Keys arrive one per poll, 0 standing for none. The two-row box with -d
// sends ten bands; Escape stops after the band it was read at.
TEST_F(sideways_print, escape_stops_after_the_band_being_sent)
{
    const std::vector<bytes> bands = box_bands(true, false);
    struct escape_case {
        const char* what;
        std::vector<int> keys;
        std::size_t bands_sent;
    } cases[] = {
        {"at the first band", {27}, 1},
        {"after the first strike of line 1: no second strike", {0, 0, 27}, 3},
        {"after the first strike of band 3: neither its second strike nor band 4", {0, 0, 0, 0, 0, 0, 27}, 7},
        {"another key is dropped and printing goes on", {'a', 27}, 2},
        {"at the very last band", {0, 0, 0, 0, 0, 0, 0, 0, 0, 27}, 10},
    };
    for (const escape_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_port();
        for (int key : c.keys)
            queue_keys({key});
        page_block page(box_rows(0));
        EXPECT_EQ(print_sideways(page.text, 10, 1), 1);
        EXPECT_STREAM(joined(bands, c.bands_sent) + page_end(), captured());
        EXPECT_EQ(poll_count(), static_cast<int>(c.bands_sent));
    }
}

// The size dispatch for sizes 4 and 5: which columns are removed, and the
// line feeds of size 4 around the print.
TEST_F(sideways_print, sizes_4_and_5)
{
    const bytes box = box_stream(false, false);
    const bytes two_feeds = line_feeds(2);
    struct size_case {
        const char* what;
        std::string text;
        int size;
        int cut_columns;
        std::vector<int> keys;
        bytes stream;
    } cases[] = {
        {"size 5 prints the page as it is", box_rows(0), 5, 0, {}, box},
        // The ─ in column 77 lands in a blanked column after the removal.
        {"size 4 removes 3 columns and feeds twice before and after",
         box_rows(3).replace(77, 1, "\xC4"),
         4,
         0,
         {},
         two_feeds + box + two_feeds},
        {"size 4 after Escape leaves out the feeds after the print",
         box_rows(3),
         4,
         0,
         {27},
         two_feeds + box_bands(false, false)[0] + page_end()},
        {"size 5 with -c5", box_rows(5), 5, 5, {}, box},
        {"size 4 with -c5 prints exactly as size 5 with -c5", box_rows(5), 4, 5, {}, box},
        {"-c38 keeps columns 38 to 41", box_rows(38).replace(42, 1, "\xC4"), 5, 38, {}, box},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_port();
        for (int key : c.keys)
            queue_keys({key});
        page_block page(c.text);
        print_at_size(page.text, c.size, 0, c.cut_columns);
        EXPECT_STREAM(c.stream, captured());
    }
}

// A page text of more than 2000 characters prints its first 24 rows,
// whatever the rows after them hold; the run warns of those (end to end).
TEST_F(sideways_print, page_longer_than_25_rows)
{
    struct long_case {
        const char* what;
        std::string rows_after_24;
    } cases[] = {
        {"text in row 25", row(spaces(40) + "\xC4") + spaces(400)},
        {"text in the last row", spaces(480) + "\xC4"},
        {"only blanks and the end-of-file byte", spaces(479) + "\xFF"},
    };
    for (const long_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_port();
        page_block page(box_rows(0) + spaces(22 * 80) + c.rows_after_24);
        ASSERT_GT(std::strlen(page.text), 2000u);
        print_at_size(page.text, 5, 0, 0);
        EXPECT_STREAM(box_stream(false, false), captured());
    }
}

// A page text no longer than the count of columns removed leaves an empty
// page, which prints as a single skipped band.
TEST_F(sideways_print, removal_of_more_columns_than_the_text_holds)
{
    const bytes empty_print = cols({10, 10, 27, 64});
    const bytes two_feeds = line_feeds(2);
    struct short_case {
        const char* what;
        std::string text;
        int size;
        int cut_columns;
        bytes stream;
        std::string text_after;
    } cases[] = {
        {"an empty file at size 4", "\xFF", 4, 0, two_feeds + empty_print + two_feeds, ""},
        {"two characters at size 4", "x\xFF", 4, 0, two_feeds + empty_print + two_feeds, ""},
        {"exactly three characters at size 4", "ab\xFF", 4, 0, two_feeds + empty_print + two_feeds, ""},
        {"four characters at size 4 keep the fourth in column 0", "abc\xC4", 4, 0,
         two_feeds + band(CR, 306, cell(0, 0, 0xFF, 0, 0)) + band(LF, 306, cell(0, 0, 0xC0, 0, 0)) + page_end() +
             two_feeds,
         "\xC4"},
        {"four characters with -c5", "abc\xFF", 5, 5, empty_print, ""},
        {"an empty file at size 4 with -c5", "\xFF", 4, 5, empty_print, ""},
    };
    for (const short_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_port();
        page_block page(c.text);
        print_at_size(page.text, c.size, 0, c.cut_columns);
        EXPECT_STREAM(c.stream, captured());
        EXPECT_EQ(std::string(page.text), c.text_after);
    }
}

// On the 8-inch line of an 80-column printer every sideways band keeps its
// 640 columns, announced as an 80-dpi image (ESC * 4 128 2) and so 8 inches
// wide; skipped bands, feeds, -d, -m and -cN are as on the wide carriage.
TEST_F(sideways_print, narrow_carriage_sends_every_band_at_80_dpi)
{
    auto at_80_dpi = [](const std::vector<bytes>& bands) {
        bytes all;
        for (const bytes& b : bands)
            all += squeezed_band_header(b[3], band_columns) + b.substr(8);
        return all + page_end();
    };
    const bytes two_feeds = line_feeds(2);
    struct narrow_case {
        const char* what;
        std::string text;
        int size;
        int double_strike;
        int mirror;
        int cut_columns;
        bytes stream;
    } cases[] = {
        {"size 5", box_rows(0), 5, 0, 0, 0, at_80_dpi(box_bands(false, false))},
        {"-d", box_rows(0), 5, 1, 0, 0, at_80_dpi(box_bands(true, false))},
        {"-m", box_rows(0), 5, 0, 1, 0, at_80_dpi(box_bands(false, true))},
        {"size 4 feeds around the print", box_rows(3), 4, 0, 0, 0,
         two_feeds + at_80_dpi(box_bands(false, false)) + two_feeds},
        {"-4 -c5 -d -m", box_rows(5), 4, 1, 1, 5, at_80_dpi(box_bands(true, true))},
        {"blank bands are still bare line feeds", row("    \xC4"), 5, 0, 0, 0,
         line_feeds(4) + at_80_dpi({band(LF, 306, cell(0, 0, 0xFF, 0, 0)), band(LF, 306, cell(0, 0, 0xC0, 0, 0))})},
    };
    on_narrow_carriage narrow;
    for (const narrow_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_port();
        global.mirror = static_cast<int16_t>(c.mirror);
        page_block page(c.text);
        print_at_size(page.text, c.size, c.double_strike, c.cut_columns);
        EXPECT_STREAM(c.stream, captured());
    }
}
