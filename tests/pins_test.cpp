// The 24-pin head (--pins=24): its bands byte for byte, and every size read
// back dot for dot by a decoder of the printer's commands, written here from
// the printer's command reference: the stream must put each cell's dots,
// as the glyph tables and the text glyphs draw them, where the 9-pin page
// puts the cell on paper. The drawing characters join across cells and
// bands; the shades are one texture over the page; -d strikes every band
// twice; the 8-inch line takes the wide bands at 120 dots per inch.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "glyphs/rotation_map.h"
#include "glyphs/text_glyphs.h"
#include "glyphs/text_glyphs_24.h"
#include "page/page_grid.h"
#include "page_text.h"
#include "port_capture.h"
#include "print_page.h"
#include "printer/paper.h"
#include "printer/sideways.h"
#include "run/options.h"
#include "run/print_at_size.h"
#include "stream_helpers.h"

namespace {

#include "glyphs/drawing_glyph_pictures_24.inc"

struct on_24_pins {
    on_24_pins() { extension.pins = 24; }
    ~on_24_pins() { extension.pins = 0; }
};

// --- The decoder --------------------------------------------------------

// What a 24-pin printer puts on paper: dots at positions in 1/360 inch,
// across from the left edge of the line and down from where the print
// began.
struct paper {
    std::set<std::pair<int, int>> dots;
    std::string error;  // the first byte the decoder cannot take, or ""
};

// The bit-image modes of ESC *: dots across per inch and pins (24 pins
// 1/180 inch apart, 3 bytes a column, or 8 pins 1/60 inch apart).
struct image_mode {
    int mode;
    int dpi;
    int pins;
};
constexpr image_mode image_modes[] = {
    {0, 60, 8},   {1, 120, 8},   {2, 120, 8},  {3, 240, 8},   {4, 80, 8},    {6, 90, 8},
    {32, 60, 24}, {33, 120, 24}, {38, 90, 24}, {39, 180, 24}, {40, 360, 24},
};

// Reads the commands a 24-pin printer takes: LF, CR, FF, ESC @, line
// spacing ESC 2 (1/6), ESC 3 n (n/180), ESC A n (n/60), ESC + n (n/360),
// ESC J n (n/180 once), the form length ESC C n (lines) and ESC C NUL n
// (inches), and the images ESC * m and ESC K, L, Y, Z (the 8-pin modes
// 0, 1, 2, 3).
paper read_24_pin(const bytes& s)
{
    paper out;
    int y = 0;
    int x = 0;
    int spacing = 60;  // 1/6 inch at power-on and after ESC @
    int form = 0;      // the form length set by ESC C, from form_top; 0: none
    int form_top = 0;
    auto at = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : -1; };
    std::size_t i = 0;
    while (i < s.size() && out.error.empty()) {
        int b = at(i);
        if (b == 10) {
            y += spacing;
            x = 0;
            i++;
            continue;
        }
        if (b == 13) {
            x = 0;
            i++;
            continue;
        }
        if (b == 12 && form > 0) {
            y = form_top + ((y - form_top) / form + 1) * form;  // FF: on to the next top of form
            x = 0;
            i++;
            continue;
        }
        if (b != 27) {
            out.error = "byte " + std::to_string(b) + " at " + std::to_string(i);
            break;
        }
        int c = at(i + 1);
        int n = at(i + 2);
        if (c == '@' || c == '2') {
            spacing = 60;  // ESC 2: 1/6-inch lines
            i += 2;
            continue;
        }
        if (c == 'C' && n >= 0) {
            // ESC C n: the form is n lines; ESC C NUL n: n inches; its top here.
            form = n == 0 ? 360 * at(i + 3) : n * spacing;
            form_top = y;
            i += n == 0 ? 4 : 3;
            continue;
        }
        if ((c == '3' || c == 'A' || c == '+' || c == 'J') && n >= 0) {
            if (c == '3')
                spacing = 2 * n;
            else if (c == 'A')
                spacing = 6 * n;
            else if (c == '+')
                spacing = n;
            else
                y += 2 * n;
            i += 3;
            continue;
        }
        int mode = -1;
        std::size_t counts = i + 2;
        if (c == '*') {
            mode = n;
            counts = i + 3;
        } else if (c == 'K' || c == 'L' || c == 'Y' || c == 'Z') {
            mode = c == 'K' ? 0 : c == 'L' ? 1 : c == 'Y' ? 2 : 3;
        }
        const image_mode* m = nullptr;
        for (const image_mode& candidate : image_modes)
            if (candidate.mode == mode)
                m = &candidate;
        if (m == nullptr || at(counts + 1) < 0) {
            out.error = "command ESC " + std::to_string(c) + " at " + std::to_string(i);
            break;
        }
        int columns = at(counts) + 256 * at(counts + 1);
        int per_column = m->pins / 8;
        std::size_t data = counts + 2;
        if (data + static_cast<std::size_t>(columns * per_column) > s.size()) {
            out.error = "image cut short at " + std::to_string(i);
            break;
        }
        int step = 360 / m->dpi;
        int pin_pitch = m->pins == 24 ? 2 : 6;
        for (int k = 0; k < columns; k++, x += step)
            for (int p = 0; p < m->pins; p++)
                if (at(data + k * per_column + p / 8) & (0x80 >> (p % 8)))
                    out.dots.insert({x, y + p * pin_pitch});
        i = data + columns * per_column;
    }
    return out;
}

// --- Where the cells' dots belong --------------------------------------

int drawing_index(int code)
{
    for (int i = 0; i < drawing_codes_24; i++)
        if (drawing_code_list_24[i] == code)
            return i;
    return -1;
}

bool is_shade(int code)
{
    return code >= 176 && code <= 178;
}

// A shade's dot at dot column x, dot row y of the print: one tile over the page.
bool shade_dot(int code, int x, int y)
{
    return (shade_tiles_24[code - 176][y % 4] & (8 >> (x % 4))) != 0;
}

void add_dot(paper& p, int x_dot, int y_dot, int y_offset = 0)
{
    p.dots.insert({2 * x_dot, y_offset + 2 * y_dot});
}

// The upright page: row r, column c at dot column 3 * (margin + c * width),
// dot row r * height.
paper expected_upright(const std::string& page, int size, bool text, int form_rows = 0)
{
    const int width = size == 1 ? 4 : size == 2 ? 5 : 8;
    const int margin = size == 1 ? 158 : size == 2 ? 118 : 0;
    const int height = size == 3 ? 40 : 20;
    const text_cell_24 cell = size == 1 ? text_cell_24_small : size == 2 ? text_cell_24_medium : text_cell_24_large;
    paper want;
    int next_top = 0;
    for (std::size_t row = 0; row * 80 < page.size(); row++, next_top += height) {
        if (rest_is_blank(page.c_str() + row * 80))
            break;
        // On forms a row that would lie across a perforation goes on to the next form.
        if (form_rows > 0 && next_top / form_rows != (next_top + height - 1) / form_rows)
            next_top = (next_top / form_rows + 1) * form_rows;
        for (int c = 0; c < 80 && row * 80 + c < page.size(); c++) {
            const int code = static_cast<unsigned char>(page[row * 80 + c]);
            const int left = 3 * (margin + c * width);
            const int top = next_top;
            const int index = drawing_index(code);
            const uint32_t* rows = text && !keeps_drawing_glyph(code) ? text_glyph_rows_24(code, cell)
                                   : index < 0                        ? nullptr
                                   : size == 1                        ? drawing_small_rows_24[index]
                                   : size == 2                        ? drawing_medium_rows_24[index]
                                                                      : drawing_large_rows_24[index];
            for (int y = 0; y < height; y++)
                for (int k = 0; k < 3 * width; k++) {
                    bool dot = is_shade(code) ? shade_dot(code, left + k, top + y)
                                              : rows != nullptr && (rows[y] & (1u << (3 * width - 1 - k)));
                    if (dot)
                        add_dot(want, left + k, top + y);
                }
        }
    }
    return want;
}

// The sideways page: turned line i (page column i) at dot row 25 * i, its
// cell p at dot column 3 * inset + 78 * p, holding page row depth - 1 - p
// (p with -m); size 4 takes three columns off first and feeds two lines of
// 1/6 inch.
paper expected_sideways(const std::string& page, int size, bool text, bool mirror)
{
    int y_offset = 0;
    page_block grid(page);  // as the run hands the page over
    if (size == 4) {
        remove_left_columns(grid.text, sideways_area, 3);
        y_offset = 2 * 60;
    }
    char* the_string = grid.text;
    const int total = static_cast<int>(std::strlen(the_string));
    int depth = (total + 79) / 80;
    if (depth > 24)
        depth = 24;
    depth = rows_in_use(the_string, depth);
    int last_line = columns_in_use(the_string, depth);
    if (last_line > 79)
        last_line = 79;
    const int inset = inset_for_depth(depth);
    paper want;
    for (int line = 0; line <= last_line; line++)
        for (int p = 0; p < depth; p++) {
            const int r = mirror ? p : depth - 1 - p;
            const int position = line + 80 * r;
            const int character = position < total ? static_cast<unsigned char>(the_string[position]) : ' ';
            const int code = text ? text_turn_char(character) : rotate_char(character);
            const bool as_text = text && code != 232 && !keeps_drawing_glyph(code);
            const uint32_t* rows = as_text ? text_glyph_rows_24(code == turned_phi ? 232 : code, text_cell_24_sideways)
                                           : nullptr;
            const int index = drawing_index(code);
            const int left = 3 * inset + 78 * p;
            const int top = 25 * line;
            for (int k = 0; k < 78; k++) {
                const uint32_t column = as_text ? rows[77 - k] : index < 0 ? 0 : drawing_sideways_columns_24[index][k];
                for (int y = 0; y < 25; y++) {
                    bool dot = !as_text && is_shade(code) ? shade_dot(code, left + k, top + y)
                                                          : (column & (1u << (24 - y))) != 0;
                    if (dot)
                        add_dot(want, left + k, top + y, y_offset);
                }
            }
        }
    return want;
}

// The first of the dots that differ, for the failure message.
::testing::AssertionResult same_paper(const paper& want, const paper& got)
{
    if (!got.error.empty())
        return ::testing::AssertionFailure() << "the decoder stopped: " << got.error;
    for (const auto& d : want.dots)
        if (got.dots.count(d) == 0)
            return ::testing::AssertionFailure() << "no dot at " << d.first << ", " << d.second << " (1/360 inch); "
                                                 << got.dots.size() << " dots of " << want.dots.size();
    for (const auto& d : got.dots)
        if (want.dots.count(d) == 0)
            return ::testing::AssertionFailure() << "a dot too many at " << d.first << ", " << d.second;
    return ::testing::AssertionSuccess();
}

// --- Pictures of bands ----------------------------------------------------

// ESC 3 20, LF or CR, ESC * 39 n1 n2: a band of n dot columns at 180 dpi.
bytes band_header_24(int feed_byte, int n, int mode = 39)
{
    return bytes{27,
                 '3',
                 20,
                 static_cast<char>(feed_byte),
                 27,
                 '*',
                 static_cast<char>(mode),
                 static_cast<char>(n % 256),
                 static_cast<char>(n / 256)};
}

// A picture of 20 dot rows as the band's columns: three bytes a column,
// the picture on the top 20 pins.
bytes band_of(const std::vector<std::string>& picture)
{
    bytes out;
    for (std::size_t x = 0; x < picture[0].size(); x++) {
        uint32_t column = 0;
        for (std::size_t y = 0; y < picture.size(); y++)
            if (picture[y][x] == '#')
                column |= 1u << (23 - y);
        out += cols(
            {static_cast<int>(column >> 16), static_cast<int>((column >> 8) & 0xFF), static_cast<int>(column & 0xFF)});
    }
    return out;
}

const std::vector<std::string> single_line_size_2 = {
    "...............", "...............", "...............", "...............", "...............",
    "...............", "...............", "...............", "...............", "###############",
    "###############", "...............", "...............", "...............", "...............",
    "...............", "...............", "...............", "...............", "...............",
};

// ╔ at size 1: the outer line from the cell's left double column, the
// inner one from the right column, both turning down.
const std::vector<std::string> double_corner_size_1 = {
    "............", "............", "............", "............", "............", "............", "..##########",
    "..##########", "..##........", "..##........", "..##........", "..##........", "..##....####", "..##....####",
    "..##....##..", "..##....##..", "..##....##..", "..##....##..", "..##....##..", "..##....##..",
};

// The double lines at size 1 turn their corners and meet at tees and
// crossings without running into each other: ╝ ╬ ╩ ╟.
std::vector<std::string> picture(std::initializer_list<std::pair<int, const char*>> runs)
{
    std::vector<std::string> rows;
    for (const auto& [count, row] : runs)
        rows.insert(rows.end(), static_cast<std::size_t>(count), row);
    return rows;
}

const std::vector<std::string> double_up_and_left = picture({
    {6, "..##....##.."},
    {2, "####....##.."},
    {4, "........##.."},
    {2, "##########.."},
    {6, "............"},
});
const std::vector<std::string> double_crossing = picture({
    {6, "..##....##.."},
    {2, "####....####"},
    {4, "............"},
    {2, "####....####"},
    {6, "..##....##.."},
});
const std::vector<std::string> double_up_and_across = picture({
    {6, "..##....##.."},
    {2, "####....####"},
    {4, "............"},
    {2, "############"},
    {6, "............"},
});
const std::vector<std::string> double_down_and_single_right = picture({
    {9, "..##....##.."},
    {2, "..##....####"},
    {9, "..##....##.."},
});

// Lines only: a shade's dots lie where the page's texture puts them, so it
// does not move with its cell.
const std::string box = row(spaces(3) + "\xDA\xC4\xC4\xC4\xBF") + row(spaces(3) + "\xB3   \xB3") +
                        row(spaces(3) + "\xB3   \xB3") + row(spaces(3) + "\xC0\xC4\xC4\xC4\xD9");

const std::string frame = row("\xC9\xCD\xCD\xCB\xCD\xBB") + row("\xBA\xB0\xB1\xBA\xB2\xBA") +
                          row("\xCC\xCD\xCD\xCE\xCD\xB9") + row("\xBA ab\xB3 \xBA") + row("\xC7\xC4\xC4\xD7\xC4\xB6") +
                          row("\xC8\xCD\xCD\xCA\xCD\xBC");

}  // namespace

TEST(pins_24, ruled_row_is_one_band_of_three_dot_columns_a_page_column)
{
    on_24_pins on;
    // Size 2: the 9-pin band's 530 columns, 118 of margin, as 1590 dot columns.
    bytes want = band_header_24(13, 1590) + zeros(3 * 3 * 118) + band_of(single_line_size_2) +
                 zeros(3 * 3 * (530 - 118 - 5)) + page_end();
    EXPECT_STREAM(want, print_page("\xC4", 2));
    EXPECT_EQ(poll_count(), 1);
}

TEST(pins_24, later_rows_feed_one_band_of_8_72_inch)
{
    on_24_pins on;
    bytes first = band_header_24(13, 1500) + zeros(3 * 3 * 158) + band_of(double_corner_size_1);
    bytes second = band_header_24(10, 1500) + zeros(3 * 3 * 158) + band_of(double_corner_size_1);
    bytes fill = zeros(3 * 3 * (500 - 158 - 4));
    EXPECT_STREAM(first + fill + second + fill + page_end(), print_page(row("\xC9") + "\xC9", 1));
}

TEST(pins_24, double_lines_join_without_crossing)
{
    on_24_pins on;
    bytes glyphs;
    for (const auto* p : {&double_up_and_left, &double_crossing, &double_up_and_across, &double_down_and_single_right})
        glyphs += band_of(*p);
    bytes want = band_header_24(13, 1500) + zeros(3 * 3 * 158) + glyphs + zeros(3 * 3 * (500 - 158 - 16)) + page_end();
    EXPECT_STREAM(want, print_page("\xBC\xCE\xCA\xC7", 1));
}

TEST(pins_24, sideways_band_is_1920_dot_columns)
{
    on_24_pins on;
    bytes got = print_page("\xDB", 5);
    // One cell in line 0 (band 0 and, from the blank line 1, band 1), inset 319.
    ASSERT_GT(got.size(), 9u);
    EXPECT_STREAM(band_header_24(13, 1920), got.substr(0, 9));
    EXPECT_EQ(got.size(), 2 * (9 + 3 * 1920) + 3);
}

TEST(pins_24, every_size_reads_back_dot_for_dot)
{
    std::string tall;  // 25 rows, the sideways print's deepest page and past it
    for (int r = 0; r < 25; r++)
        tall += row("\xBA" + std::string(static_cast<std::size_t>(r % 7), '\xC4') + "\xB2\xDB" +
                    (r % 2 ? "Tx" : "\xDC\xDF"));
    const std::string wide = row(std::string(80, '\xCD')) + row("\xB3" + std::string(78, '\xB1') + "\xB3");
    struct fixture {
        const char* name;
        std::string page;
    } fixtures[] = {{"frame", frame}, {"tall", tall}, {"wide", wide}, {"underscore and 232", "_\xE8_ \xE8 xyz"}};
    on_24_pins on;
    for (const fixture& f : fixtures)
        for (int size = 1; size <= 5; size++)
            for (int variant = 0; variant < 3; variant++) {
                const bool text = variant == 1;
                const bool mirror = variant == 2;
                SCOPED_TRACE(std::string(f.name) + " at size " + std::to_string(size) + (text ? " --text" : "") +
                             (mirror ? " -m" : ""));
                extension.text = text;
                global.mirror = mirror;
                paper got = read_24_pin(print_page(f.page, size));
                extension.text = false;
                global.mirror = 0;
                paper want = size <= 3 ? expected_upright(f.page, size, text)
                                       : expected_sideways(f.page, size, text, mirror);
                EXPECT_TRUE(same_paper(want, got));
            }
}

// On 11-inch forms no row of size 3 (40 dot rows, two bands) is printed
// across a perforation: the row that would be goes on to the next form.
TEST(pins_24, rows_on_forms_keep_off_the_perforations)
{
    on_24_pins on;
    std::string page;
    for (int r = 0; r < 75; r++)
        page += row("\xDB\xBA" + std::string(static_cast<std::size_t>(r % 5), '\xC4'));
    paper_start(66, twenty_four_pin_head);
    paper got = read_24_pin(print_page(page, 3));
    paper_start(0, nine_pin_head);
    EXPECT_TRUE(same_paper(expected_upright(page, 3, false, 11 * 180), got));
}

// Every band is struck a second time on its line: the same band with CR.
TEST(pins_24, double_strike_repeats_every_band_on_its_line)
{
    on_24_pins on;
    for (int size = 1; size <= 5; size++) {
        SCOPED_TRACE(size);
        const bytes once = print_page(frame, size, 0);
        bytes want;
        for (std::size_t i = 0; i < once.size();) {
            if (once[i] != 27 || once[i + 1] != '3') {
                want += once[i++];
                continue;
            }
            std::size_t n = static_cast<unsigned char>(once[i + 7]) + 256 * static_cast<unsigned char>(once[i + 8]);
            bytes band = once.substr(i, 9 + 3 * n);
            want += band;
            band[3] = 13;
            want += band;
            i += band.size();
        }
        EXPECT_STREAM(want, print_page(frame, size, 1));
    }
}

// On the 8-inch line the 640-column bands go at 120 dpi, every two dot
// columns merged into one; sizes 1 and 2 fit at 180 dpi.
TEST(pins_24, narrow_carriage_takes_wide_bands_at_120_dpi)
{
    on_24_pins on;
    for (int size = 1; size <= 5; size++) {
        SCOPED_TRACE(size);
        paper wide = read_24_pin(print_page(box, size));
        bytes narrow_stream;
        {
            on_narrow_carriage narrow;
            narrow_stream = print_page(box, size);
        }
        paper want;
        for (const auto& d : wide.dots) {
            if (size >= 3)
                want.dots.insert({d.first / 4 * 3, d.second});  // 180-dpi column x / 2 at 120 dpi
            else
                want.dots.insert({d.first - (size == 2 ? 6 * (118 - 80) : 0), d.second});
        }
        EXPECT_TRUE(same_paper(want, read_24_pin(narrow_stream)));
        const std::size_t first_band = narrow_stream.find(
            "\x1B"
            "3");
        ASSERT_NE(first_band, bytes::npos);
        EXPECT_STREAM(size >= 3 ? band_header_24(size == 5 ? 10 : 13, 960, 33) : band_header_24(13, 1440),
                      narrow_stream.substr(first_band, 9));
    }
}

// --pins=9 names the default head: the same stream as without it.
TEST(pins_24, nine_pins_is_the_default_stream)
{
    for (int size = 1; size <= 5; size++) {
        SCOPED_TRACE(size);
        bytes plain = print_page(frame, size);
        extension.pins = 9;
        bytes nine = print_page(frame, size);
        extension.pins = 0;
        EXPECT_STREAM(plain, nine);
    }
}

// --- The drawing characters join ----------------------------------------

// Up, right, down, left of every line character: 0 none, 1 single, 2 double.
struct arms_case {
    int code;
    const char* arms;
};
constexpr arms_case line_arms[] = {
    {179, "1010"}, {180, "1011"}, {181, "1012"}, {182, "2021"}, {183, "0021"}, {184, "0012"}, {185, "2022"},
    {186, "2020"}, {187, "0022"}, {188, "2002"}, {189, "2001"}, {190, "1002"}, {191, "0011"}, {192, "1100"},
    {193, "1101"}, {194, "0111"}, {195, "1110"}, {196, "0101"}, {197, "1111"}, {198, "1210"}, {199, "2120"},
    {200, "2200"}, {201, "0220"}, {202, "2202"}, {203, "0222"}, {204, "2220"}, {205, "0202"}, {206, "2222"},
    {207, "1202"}, {208, "2101"}, {209, "0212"}, {210, "0121"}, {211, "2100"}, {212, "1200"}, {213, "0210"},
    {214, "0120"}, {215, "2121"}, {216, "1212"}, {217, "1001"}, {218, "0110"},
};

// A cell as dots, from its row or column table.
struct cell_dots {
    int width, height;
    std::vector<std::vector<bool>> dot;  // [y][x]
};

cell_dots cell_of(int code, int cell)
{
    const int widths[] = {12, 15, 24, 78};
    const int heights[] = {20, 20, 40, 25};
    cell_dots c{widths[cell], heights[cell], {}};
    c.dot.assign(static_cast<std::size_t>(c.height), std::vector<bool>(static_cast<std::size_t>(c.width)));
    const int i = drawing_index(code);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            if (cell == 3) {
                c.dot[y][x] = drawing_sideways_columns_24[i][x] & (1u << (24 - y));
                continue;
            }
            const uint32_t* rows = cell == 0   ? drawing_small_rows_24[i]
                                   : cell == 1 ? drawing_medium_rows_24[i]
                                               : drawing_large_rows_24[i];
            c.dot[y][x] = rows[y] & (1u << (c.width - 1 - x));
        }
    return c;
}

// The dots along one edge: 0 top, 1 right, 2 bottom, 3 left.
std::vector<bool> edge_of(const cell_dots& c, int edge)
{
    std::vector<bool> along;
    if (edge == 0 || edge == 2)
        for (int x = 0; x < c.width; x++)
            along.push_back(c.dot[edge == 0 ? 0 : c.height - 1][x]);
    else
        for (int y = 0; y < c.height; y++)
            along.push_back(c.dot[y][edge == 3 ? 0 : c.width - 1]);
    return along;
}

// Every line reaches the edges its character names at the same dots as
// │ ║ ─ ═ do, single or double, and crosses no other edge: any two
// neighbours, across a cell edge or a band edge, join without a gap or a
// step. ─ and │ themselves reach from edge to edge.
TEST(pins_24, line_characters_meet_every_edge_where_the_lines_lie)
{
    const char* cells[] = {"size 1", "size 2", "size 3", "sideways"};
    for (int cell = 0; cell < 4; cell++) {
        SCOPED_TRACE(cells[cell]);
        const cell_dots single_down = cell_of(179, cell), double_down = cell_of(186, cell);
        const cell_dots single_across = cell_of(196, cell), double_across = cell_of(205, cell);
        const std::vector<bool> none_across(static_cast<std::size_t>(single_down.width), false);
        const std::vector<bool> none_down(static_cast<std::size_t>(single_down.height), false);
        EXPECT_EQ(edge_of(single_down, 0), edge_of(single_down, 2));
        EXPECT_EQ(edge_of(single_across, 1), edge_of(single_across, 3));
        EXPECT_NE(edge_of(single_down, 0), none_across);
        EXPECT_NE(edge_of(single_down, 0), edge_of(double_down, 0));
        EXPECT_NE(edge_of(single_across, 3), edge_of(double_across, 3));
        for (const arms_case& a : line_arms) {
            SCOPED_TRACE(a.code);
            const cell_dots c = cell_of(a.code, cell);
            for (int edge = 0; edge < 4; edge++) {
                const bool vertical = edge == 0 || edge == 2;
                const char arm = a.arms[edge];
                std::vector<bool> want = arm == '0' ? (vertical ? none_across : none_down)
                                         : vertical ? edge_of(arm == '1' ? single_down : double_down, edge)
                                                    : edge_of(arm == '1' ? single_across : double_across, edge);
                EXPECT_EQ(edge_of(c, edge), want) << "edge " << edge;
            }
        }
    }
}

// Printed, the lines of a frame run unbroken across the cells and bands:
// every dot row of a line down between its ends, every dot column of a
// line across, is struck.
TEST(pins_24, frame_lines_run_unbroken_across_cells_and_bands)
{
    on_24_pins on;
    for (int size = 1; size <= 5; size++) {
        SCOPED_TRACE(size);
        paper got = read_24_pin(print_page(box, size));
        ASSERT_TRUE(got.error.empty()) << got.error;
        std::map<int, std::set<int>> rows_of_column, columns_of_row;
        for (const auto& d : got.dots) {
            rows_of_column[d.first].insert(d.second);
            columns_of_row[d.second].insert(d.first);
        }
        // The longest unbroken run in 1/180-inch steps along any column and row.
        auto longest = [](const std::map<int, std::set<int>>& lines) {
            std::size_t best = 0;
            for (const auto& [at, points] : lines) {
                std::size_t run = 0;
                int last = -100;
                for (int p : points) {
                    run = p - last == 2 ? run + 1 : 1;
                    last = p;
                    best = std::max(best, run);
                }
            }
            return best;
        };
        // Upright, the lines down span four rows of cells and the lines
        // across five cells; sideways the other way round.
        const std::size_t cell_rows = size == 3 ? 40 : size <= 2 ? 20 : 78;
        const std::size_t cell_columns = size == 1 ? 12 : size == 2 ? 15 : size == 3 ? 24 : 25;
        const std::size_t down = size <= 3 ? 4 * cell_rows : 5 * cell_columns;
        const std::size_t across = size <= 3 ? 5 * cell_columns : 4 * cell_rows;
        EXPECT_GE(longest(rows_of_column), size <= 3 ? down - cell_rows : down - cell_columns);
        EXPECT_GE(longest(columns_of_row), size <= 3 ? across - cell_columns : across - cell_rows);
    }
}
