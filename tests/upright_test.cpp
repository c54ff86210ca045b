// Sizes 1 to 3, byte for byte: the worked example of a ruled row and its
// variants, the end of the page, Escape, and the glyph columns per width.
#include <string>

#include <gtest/gtest.h>

#include "port_capture.h"
#include "printer/upright.h"
#include "run/options.h"
#include "stream_helpers.h"

namespace {

// Prints `page` upright at `width`, as the size dispatch does.
bytes print(const std::string& page, int width, int double_strike, std::initializer_list<int> keys = {})
{
    reset_port();
    queue_keys(keys);
    global.selection = width == 4 ? 1 : width == 5 ? 2 : 3;
    print_upright(page.c_str(), 1, width, double_strike);
    return captured();
}

const std::string blanks_79(79, ' ');
const std::string ruled_row = "\xC4" + blanks_79;  // ─ and 79 blanks

// The worked example's band at size 2: margin, ─, 79 empty glyphs, fill.
bytes ruled_band_size_2(int feed_byte)
{
    return band_header(feed_byte, 530) + zeros(118) + cols({8, 8, 8, 8, 8}) + zeros(395) + zeros(12);
}

bytes emitted(int character, int width, int upper_half)
{
    reset_port();
    if (width == 8)
        emit_doubled_glyph(character, 8, upper_half);
    else
        emit_glyph(character, width);
    return captured();
}

}  // namespace

TEST(print_upright, ruled_row_size_2)
{
    bytes want = ruled_band_size_2(13) + page_end();
    ASSERT_EQ(want.size(), 541u);
    EXPECT_STREAM(want, print(ruled_row, 5, 0));
    EXPECT_EQ(poll_count(), 1);
}

TEST(print_upright, ruled_row_size_2_double_strike)
{
    bytes want = ruled_band_size_2(13) + ruled_band_size_2(13) + page_end();
    ASSERT_EQ(want.size(), 1079u);
    EXPECT_STREAM(want, print(ruled_row, 5, 1));
}

TEST(print_upright, ruled_row_size_3)
{
    bytes want = band_header(13, 640) + zeros(640)  // the line lies in the lower half
                 + band_header(10, 640) + repeat(cols({0xC0}), 8) + zeros(632) + page_end();
    EXPECT_STREAM(want, print(ruled_row, 8, 0));
}

TEST(print_upright, size_3_double_strike_is_four_bands_a_row)
{
    bytes upper = zeros(640);
    bytes lower = repeat(cols({0xC0}), 8) + zeros(632);
    bytes want = band_header(13, 640) + upper + band_header(13, 640) + upper + band_header(10, 640) + lower +
                 band_header(13, 640) + lower + page_end();
    EXPECT_STREAM(want, print(ruled_row, 8, 1));
}

TEST(print_upright, row_of_the_end_of_file_byte_is_printed)
{
    // ─ and a line end, read from a file: the second row holds only 0xFF.
    bytes want = ruled_band_size_2(13) + band_header(10, 530) + zeros(530) + page_end();
    EXPECT_STREAM(want, print(ruled_row + "\xFF", 5, 0));
}

TEST(print_upright, end_of_page)
{
    struct end_case {
        const char* name;
        std::string page;
        int width;
        bytes want;
    } cases[] = {
        {"empty page: only the page end", "", 5, page_end()},
        {"blank page: not even a line feed", std::string(160, ' '), 5, page_end()},
        {"blank rest from row 2: one LF", ruled_row + std::string(80, ' '), 5,
         ruled_band_size_2(13) + bytes{10} + page_end()},
        {"text ending inside a row", "\xC4\xC4", 5,
         band_header(13, 530) + zeros(118) + repeat(cols({8, 8, 8, 8, 8}), 2) + zeros(530 - 118 - 10) + page_end()},
        {"blank rows in the middle are bands of zeros", "\xC4" + std::string(159, ' ') + "\xC4", 4,
         band_header(13, 500) + zeros(158) + cols({8, 8, 8, 8}) + zeros(500 - 158 - 4) + band_header(10, 500) +
             zeros(500) + band_header(10, 500) + zeros(158) + cols({8, 8, 8, 8}) + zeros(500 - 158 - 4) + page_end()},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREAM(c.want, print(c.page, c.width, 0));
    }
}

TEST(print_upright, full_rows_fill_exactly_n_columns)
{
    struct fill_case {
        int width;
        int n;
        int margin;
    } cases[] = {{4, 500, 158}, {5, 530, 118}};
    std::string full(80, '\xDB');  // █ in every column
    for (const fill_case& c : cases) {
        SCOPED_TRACE(c.width);
        bytes glyphs(static_cast<size_t>(80 * c.width), '\xFF');
        bytes want = band_header(13, c.n) + zeros(c.margin) + glyphs + zeros(c.n - c.margin - 80 * c.width) +
                     page_end();
        EXPECT_STREAM(want, print(full, c.width, 0));
    }
    bytes doubled = band_header(13, 640) + bytes(640, '\xFF') + band_header(10, 640) + bytes(640, '\xFF') + page_end();
    EXPECT_STREAM(doubled, print(full, 8, 0));
}

TEST(print_upright, escape_stops_after_the_band_that_was_sent)
{
    // Escape after the upper band of a size-3 row: no lower band follows.
    bytes upper = band_header(13, 640) + zeros(640);
    EXPECT_STREAM(upper + page_end(), print(ruled_row + ruled_row, 8, 0, {27}));
    EXPECT_EQ(poll_count(), 1);

    // Other keys are dropped: a, then Escape after the second band.
    bytes second = band_header(10, 530) + zeros(118) + cols({8, 8, 8, 8, 8}) + zeros(407);
    EXPECT_STREAM(ruled_band_size_2(13) + second + page_end(),
                  print(ruled_row + ruled_row + ruled_row, 5, 0, {'a', 27}));

    // Escape after the first strike: the repeat is not sent.
    EXPECT_STREAM(ruled_band_size_2(13) + page_end(), print(ruled_row, 5, 1, {27}));
}

TEST(emit_glyph, columns_per_width)
{
    struct emit_case {
        const char* name;
        int character;
        int width;
        int upper_half;
        bytes want;
    } cases[] = {
        {"┌ at width 4 leaves column 0 out", 0xDA, 4, 0, cols({0x00, 0x0F, 0x08, 0x08})},
        {"┌ at width 5", 0xDA, 5, 0, cols({0x00, 0x00, 0x0F, 0x08, 0x08})},
        {"a letter is blank", 'A', 5, 0, zeros(5)},
        {"║ upper", 0xBA, 8, 1, cols({0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00})},
        {"║ lower", 0xBA, 8, 0, cols({0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00})},
        {"▒ upper", 0xB1, 8, 1, cols({0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC})},
        {"▒ lower", 0xB1, 8, 0, cols({0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC})},
        {"▌ upper", 0xDD, 8, 1, cols({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00})},
        {"┌ upper", 0xDA, 8, 1, zeros(8)},
        {"┌ lower", 0xDA, 8, 0, cols({0x00, 0x00, 0x00, 0xFF, 0xFF, 0xC0, 0xC0, 0xC0})},
        {"▐ lower: column 4 twice", 0xDE, 8, 0, cols({0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const emit_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREAM(c.want, emitted(c.character, c.width, c.upper_half));
    }
}

// On the 8-inch line of an 80-column printer, 480 columns at 60 dpi: size 1
// keeps margin and glyphs and ends its bands at column 480, size 2's margin
// shrinks to 80 so that a full row ends at column 480, and size 3 keeps its
// 640 columns, announced as an 80-dpi image.
TEST(print_upright, narrow_carriage_fits_every_band_in_8_inches)
{
    const std::string full(80, '\xDB');  // █ in every column
    const bytes ruled_1 = band_header(13, 480) + zeros(158) + cols({8, 8, 8, 8}) + zeros(316) + zeros(2);
    const bytes ruled_2 = band_header(13, 480) + zeros(80) + cols({8, 8, 8, 8, 8}) + zeros(395);
    const bytes upper_3 = squeezed_band_header(13, 640) + zeros(640);
    const bytes lower_3 = squeezed_band_header(10, 640) + repeat(cols({0xC0}), 8) + zeros(632);
    const bytes again_3 = squeezed_band_header(13, 640);
    struct narrow_case {
        const char* what;
        std::string page;
        int width;
        int double_strike;
        bytes want;
    } cases[] = {
        {"size 1: the fill past column 480 is dropped", ruled_row, 4, 0, ruled_1 + page_end()},
        {"size 1, full row", full, 4, 0,
         band_header(13, 480) + zeros(158) + bytes(320, '\xFF') + zeros(2) + page_end()},
        {"size 1 -d", ruled_row, 4, 1, ruled_1 + ruled_1 + page_end()},
        {"size 2: a margin of 80", ruled_row, 5, 0, ruled_2 + page_end()},
        {"size 2, full row: the glyphs end at column 480", full, 5, 0,
         band_header(13, 480) + zeros(80) + bytes(400, '\xFF') + page_end()},
        {"size 2 -d", ruled_row, 5, 1, ruled_2 + ruled_2 + page_end()},
        {"size 2, second row after LF, then the blank rest", ruled_row + ruled_row + std::string(80, ' '), 5, 0,
         ruled_2 + band_header(10, 480) + ruled_2.substr(8) + bytes{10} + page_end()},
        {"size 3 at 80 dpi", ruled_row, 8, 0, upper_3 + lower_3 + page_end()},
        {"size 3 -d", ruled_row, 8, 1,
         upper_3 + again_3 + zeros(640) + lower_3 + again_3 + lower_3.substr(9) + page_end()},
    };
    on_narrow_carriage narrow;
    for (const narrow_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREAM(c.want, print(c.page, c.width, c.double_strike));
    }
}
