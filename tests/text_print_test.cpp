// --text, byte for byte: a few text glyphs against pictures drawn here, the
// letters kept apart and inside their cells, the characters a turned line
// holds, and the whole stream of a page holding all 256 codes at every
// size, upright and sideways, with and without -d and --text. The expected
// streams are built from the glyph pictures and the documented band layout
// by the small printers below, not by the printers under test.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/options.h"
#include "glyphs/glyph_table.h"
#include "glyphs/rotation_map.h"
#include "glyphs/sideways_cells.h"
#include "glyphs/text_glyphs.h"
#include "port_capture.h"
#include "printer/sideways.h"
#include "printer/upright.h"
#include "stream_helpers.h"

namespace {

#include "glyphs/text_glyph_pictures.inc"

constexpr int LF = 10;
constexpr int CR = 13;

// Sets --text while it lives.
struct with_text {
    explicit with_text(bool on) { extension.text = on; }
    ~with_text() { extension.text = false; }
};

// A picture row by row, '#' a dot, as the column bytes of an upright cell
// of 8 rows starting at picture row `first_row`: bit 7 is the top row.
std::vector<int> columns_of_picture(const std::vector<std::string>& rows, int first_row = 0)
{
    std::vector<int> columns(rows[0].size(), 0);
    for (int y = 0; y < 8; y++)
        for (std::size_t k = 0; k < columns.size(); k++)
            if (rows[first_row + y][k] == '#')
                columns[k] |= 0x80 >> y;
    return columns;
}

std::vector<int> text_columns(int character, int width)
{
    int16_t the_cols[5];
    text_glyph_columns(character, width, the_cols);
    return std::vector<int>(the_cols, the_cols + width);
}

std::vector<int> text_half(int character, int upper_half)
{
    int16_t the_cols[8];
    text_glyph_half(character, upper_half, the_cols);
    return std::vector<int>(the_cols, the_cols + 8);
}

bool is_letter_or_digit(int code)
{
    // Digits, Latin letters, accented letters, ƒ, ½ ¼, and the Greek letters.
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
           (code >= 0x80 && code <= 0x9A) || code == 0x9F || (code >= 0xA0 && code <= 0xA5) || code == 0xAB ||
           code == 0xAC || (code >= 0xE0 && code <= 0xEB) || code == 0xED || code == 0xEE;
}

}  // namespace

TEST(text_glyphs, upright_glyphs_match_their_pictures)
{
    // A at size 1 (drawn square, a row below the top), size 2 (5x8), g at
    // size 2 (drawn: the bowl the whole x-height, the tail on the last row)
    // and at size 3 (7x14 a column right and a row lower) with its
    // descender in the lower band.
    EXPECT_EQ(text_columns('A', 4),
              columns_of_picture({"....", "###.", "#.#.", "###.", "#.#.", "#.#.", "....", "...."}));
    EXPECT_EQ(text_columns('A', 5),
              columns_of_picture({".....", ".##..", "#..#.", "#..#.", "####.", "#..#.", "#..#.", "....."}));
    EXPECT_EQ(text_columns('g', 5),
              columns_of_picture({".....", ".....", ".....", ".###.", "#..#.", "#..#.", ".###.", ".##.."}));
    const std::vector<std::string> g = {
        "........", "........", "........", "........", "........", "........", "..###.#.", ".#...#..",
        ".#...#..", ".#...#..", "..###...", "..#.....", ".#.###..", ".#....#.", "..####..", "........",
    };
    EXPECT_EQ(text_half('g', 1), columns_of_picture(g, 0));
    EXPECT_EQ(text_half('g', 0), columns_of_picture(g, 8));
    // Φ (232) is a letter in the text, not the line of a turned underscore.
    EXPECT_EQ(text_columns(232, 5),
              columns_of_picture({".....", "..#..", ".###.", ".#.#.", ".#.#.", ".###.", "..#..", "....."}));
}

TEST(text_glyphs, sideways_letters_read_upright_when_the_sheet_is_turned_back)
{
    // The sideways cell of T: cell column 0 (the left end of the turned
    // line) is the letter's bottom row, and a column's bit 9 (the line's
    // top dot row) the letter's leftmost dot. T's bar is picture row 6 of
    // 26 (10x20's row 3), its stem the middle two dot columns down to row 18.
    const int16_t* cell = text_sideways_cell('T');
    EXPECT_EQ(cell[25 - 6], 0x1FE);   // .########.
    EXPECT_EQ(cell[25 - 12], 0x030);  // ....##....
    EXPECT_EQ(cell[25 - 18], 0x030);
    EXPECT_EQ(cell[25 - 19], 0);
    EXPECT_EQ(cell[0], 0);   // below the letter
    EXPECT_EQ(cell[25], 0);  // above it
    // The drawing characters and the turned underscore keep their cells.
    EXPECT_EQ(text_sideways_cell(0xC4), drawing_cell(0xC4));
    EXPECT_EQ(text_sideways_cell(232), drawing_cell(232));
    // Φ travels in a turned line as turned_phi.
    EXPECT_EQ(text_sideways_cell(turned_phi)[25 - 10], text_sideways_rows[232][10]);
}

TEST(text_glyphs, letters_stay_apart_and_inside_their_cells)
{
    for (int code = 0; code < 256; code++) {
        SCOPED_TRACE(code);
        if (is_letter_or_digit(code)) {
            // Cells touch at sizes 1 and 2: the last column stays blank.
            EXPECT_EQ(text_columns(code, 4)[3], 0);
            EXPECT_EQ(text_columns(code, 5)[4], 0);
        }
        // At size 1 rows of text keep a blank dot row between them; the
        // sideways cell keeps three above and below its letter.
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(text_columns(code, 4)[k] & 0x81, 0);
        const int16_t* cell = text_sideways_cell(code == 232 || keeps_drawing_glyph(code) ? ' ' : code);
        EXPECT_EQ(cell[0] | cell[1] | cell[2] | cell[23] | cell[24] | cell[25], 0);
    }
}

TEST(text_glyphs, what_a_turned_line_holds)
{
    struct {
        int page_char;
        int turned;
    } cases[] = {
        {'A', 'A'},        {'g', 'g'},   {0x01, 0x01}, {0x7F, 0x7F}, {0xE0, 0xE0},  // text stands as it is
        {0xB3, 0xC4},      {0xDA, 0xBF}, {0xB0, 0xB0},                              // drawing turns
        {'_', 232},                                                                 // the underscore's line
        {232, turned_phi},                                                          // Φ apart from that line
        {' ', ' '},        {0xFF, ' '},                                             // blanks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page_char);
        EXPECT_EQ(text_turn_char(c.page_char), c.turned);
    }
}

namespace {

// The page of all 256 codes: four full rows, row r holding the codes 64r to
// 64r + 63 from column 0, NUL, TAB, LF and CR standing as spaces (the page
// grid holds none of them).
std::string all_codes_page()
{
    std::string page;
    for (int r = 0; r < 4; r++) {
        std::string row;
        for (int code = 64 * r; code < 64 * r + 64; code++)
            row += (code == 0 || code == 9 || code == 10 || code == 13) ? ' ' : static_cast<char>(code);
        page += row + std::string(16, ' ');
    }
    return page;
}

bool prints_text(int code, bool text)
{
    return text && !keeps_drawing_glyph(code);
}

// The upright columns of one character: a text picture, or the glyph
// table's five columns (width 4 leaves column 0 out).
std::vector<int> upright_columns(int code, int width, bool text)
{
    if (prints_text(code, text)) {
        std::vector<std::string> rows;
        for (int y = 0; y < 8; y++) {
            int value = width == 4 ? text_small_rows[code][y] : text_medium_rows[code][y];
            std::string row;
            for (int k = width - 1; k >= 0; k--)
                row += (value >> k) & 1 ? '#' : '.';
            rows.push_back(row);
        }
        return columns_of_picture(rows);
    }
    int16_t c[5];
    glyph_columns(code, c);
    if (width == 4)
        return {c[1], c[2], c[3], c[4]};
    return {c[0], c[1], c[2], c[3], c[4]};
}

// Size 3: a text picture's 8 rows of one band, or the glyph's half with
// every dot two pins high (shades and half blocks from columns 1 to 4).
std::vector<int> size_3_columns(int code, int upper_half, bool text)
{
    std::vector<int> out(8, 0);
    if (prints_text(code, text)) {
        for (int y = 0; y < 8; y++)
            for (int k = 0; k < 8; k++)
                if (text_large_rows[code][(upper_half ? 0 : 8) + y] & (0x80 >> k))
                    out[k] |= 0x80 >> y;
        return out;
    }
    int16_t c[5];
    glyph_columns(code, c);
    int doubled[5];
    for (int i = 0; i < 5; i++) {
        doubled[i] = 0;
        for (int dot = 0; dot < 4; dot++)
            if (c[i] & (1 << ((upper_half ? 4 : 0) + dot)))
                doubled[i] |= 3 << (2 * dot);
    }
    bool split = code == 176 || code == 177 || code == 178 || code == 221 || code == 222;
    const int order_split[8] = {1, 1, 2, 2, 3, 3, 4, 4};
    const int order[8] = {0, 1, 1, 2, 2, 3, 3, 4};
    for (int k = 0; k < 8; k++)
        out[k] = doubled[split ? order_split[k] : order[k]];
    return out;
}

bytes as_bytes(const std::vector<int>& columns)
{
    bytes b;
    for (int c : columns)
        b += static_cast<char>(c);
    return b;
}

// The upright stream of a page of full rows: per row its passes, each a
// band of header, margin, 80 cells and fill.
bytes upright_stream(const std::string& page, int width, bool double_strike, bool text)
{
    int n = width == 4 ? 500 : width == 5 ? 530 : 640;
    int margin = width == 4 ? 158 : width == 5 ? 118 : 0;
    bytes all;
    for (std::size_t row = 0; row < page.size(); row += 80) {
        auto pass = [&](int feed_byte, int upper_half) {
            bytes cells;
            for (std::size_t i = row; i < row + 80; i++) {
                int code = static_cast<unsigned char>(page[i]);
                cells += as_bytes(width == 8 ? size_3_columns(code, upper_half, text)
                                             : upright_columns(code, width, text));
            }
            all += band_header(feed_byte, n) + zeros(margin) + cells + zeros(n - margin - cells.size());
        };
        int feed_byte = row == 0 ? CR : LF;
        pass(feed_byte, 1);
        if (double_strike)
            pass(CR, 1);
        if (width == 8) {
            pass(LF, 0);
            if (double_strike)
                pass(CR, 0);
        }
    }
    return all + page_end();
}

// The 26 ten-bit columns of the cell at page row r, column i, sideways.
std::vector<int> sideways_columns(int code, bool text)
{
    const int16_t* cell = nullptr;
    int turned = rotate_char(code);
    if (turned != ' ' || !text) {
        cell = drawing_cell(turned);
    } else {
        // The text picture turned: cell column j is picture row 25 - j.
        std::vector<int> columns(26);
        for (int j = 0; j < 26; j++)
            columns[j] = code == 0xFF ? 0 : text_sideways_rows[code][25 - j];
        return columns;
    }
    return std::vector<int>(cell, cell + 26);
}

// The sideways stream of a page of at most 24 full rows: every page column
// a turned line of 10 dot rows, four lines a group of 40 dot rows drawn
// whole and cut into five bands of 8 rows; a band whose two lines (the
// line before and the line being sent) are blank is only a line feed.
bytes sideways_stream(const std::string& page, bool double_strike, bool text)
{
    int depth = static_cast<int>(page.size() / 80);
    int inset = ((24 - depth) * 26) / 2 + 7;
    int last_column = 0;
    for (std::size_t p = 0; p < page.size(); p++)
        if (page[p] != ' ')
            last_column = std::max(last_column, static_cast<int>(p % 80));
    int last_line = std::min(last_column + 1, 79);
    auto blank_line = [&](int i) {
        if (i < 0)
            return true;
        for (int r = 0; r < depth; r++) {
            int code = static_cast<unsigned char>(page[80 * r + i]);
            if (rotate_char(code) != ' ' || (text && code != ' ' && code != 0xFF))
                return false;
        }
        return true;
    };
    // image[row][column]: the 40 dot rows of the group of line i.
    auto group_image = [&](int first_line) {
        std::vector<std::vector<int>> image(40, std::vector<int>(640, 0));
        for (int m = 0; m < 4 && first_line + m <= 79; m++)
            for (int r = 0; r < depth; r++) {
                int position = depth - 1 - r;  // page row 0 at the right-hand end
                std::vector<int> c = sideways_columns(static_cast<unsigned char>(page[80 * r + first_line + m]), text);
                for (int j = 0; j < 26; j++)
                    for (int dot = 0; dot < 10; dot++)
                        if (c[j] & (0x200 >> dot))
                            image[10 * m + dot][inset + 26 * position + j] = 1;
            }
        return image;
    };
    bytes all;
    std::vector<std::vector<int>> image;
    for (int i = 0; i <= last_line; i++) {
        if (i % 4 == 0)
            image = group_image(i);
        // Band b of the line `current`, judged blank on that line and the one before.
        auto band = [&](int b, int feed_byte, int current) {
            if (blank_line(current - 1) && blank_line(current)) {
                if (feed_byte == LF)
                    all += bytes(1, static_cast<char>(LF));
                return;
            }
            bytes columns;
            for (int x = 0; x < 640; x++) {
                int byte = 0;
                for (int dot = 0; dot < 8; dot++)
                    byte |= image[8 * b + dot][x] << (7 - dot);
                columns += static_cast<char>(byte);
            }
            all += band_header(feed_byte, 640) + columns;
        };
        int j = i % 4;
        band(j, i == 0 ? CR : LF, i);
        if (double_strike)
            band(j, CR, i);
        if (j == 3) {
            band(4, LF, i);
            if (double_strike)
                band(4, CR, i);
        }
    }
    return all + page_end();
}

}  // namespace

TEST(text_print, all_codes_upright_at_every_size)
{
    const std::string page = all_codes_page();
    for (int width : {4, 5, 8})
        for (bool double_strike : {false, true})
            for (bool text : {false, true}) {
                SCOPED_TRACE(testing::Message() << "width " << width << " -d " << double_strike << " --text " << text);
                with_text option(text);
                reset_port();
                global.selection = static_cast<int16_t>(width == 4 ? 1 : width == 5 ? 2 : 3);
                print_upright(page.c_str(), 1, width, double_strike);
                EXPECT_STREAM(upright_stream(page, width, double_strike, text), captured());
            }
}

TEST(text_print, all_codes_sideways)
{
    const std::string page = all_codes_page();
    for (bool double_strike : {false, true})
        for (bool text : {false, true}) {
            SCOPED_TRACE(testing::Message() << "-d " << double_strike << " --text " << text);
            with_text option(text);
            reset_port();
            global.selection = 5;
            global.mirror = 0;
            std::string grid = page;
            print_sideways(grid.data(), 10, double_strike);
            EXPECT_STREAM(sideways_stream(page, double_strike, text), captured());
        }
}
