// The sideways printer: builds one turned line per page column, reading the
// page in place, and sends the five bands of every group of four lines.
#include "printer/sideways.h"

#include <cstring>
#include <utility>

#include "glyphs/glyphs_24.h"
#include "glyphs/rotation_map.h"
#include "glyphs/sideways_cells.h"
#include "glyphs/text_glyphs.h"
#include "page/page_grid.h"
#include "printer/band.h"
#include "printer/paper.h"
#include "printer/port.h"
#include "base/check.h"
#include "base/options.h"

constexpr int line_length = 640;  // dot columns of every sideways band

int inset_for_depth(int depth)
{
    if (depth == 24)
        return 7;
    if (depth == 23)
        return 21;
    return ((24 - depth) * 26) / 2 + 7;  // 13 columns more for every row less
}

int print_sideways_band(char* line_two, char* line_one, int depth_of, int feed, int depth)
{
    CHECK(depth >= 0 && depth < 25);
    CHECK_AS(line_one != 0 && line_two != 0, "line_one != 0  && line_two != 0");
    line_one[depth] = 0;
    line_two[depth] = 0;
    if (rest_is_blank(line_one) && rest_is_blank(line_two)) {
        if (feed == 1)
            send_line_feed();  // a blank pair only moves the paper
        return 0;
    }
    int inset = inset_for_depth(depth);
    band_begin(feed, line_length);  // squeezed to 8 inches on the 8-inch line
    band_blank(inset);
    int i = 0;
    int16_t band_bytes[cell_width];
    uint32_t dots_24[sideways_cell_width_24];
    // Where the two lines' cells lie down the group, for the shades.
    const int this_top = (depth_of < 4 ? depth_of : 3) * sideways_line_rows_24;
    const int last_top = this_top + 3 * sideways_line_rows_24;
    for (; i < 24 && line_one[i] != 0; i++) {
        if (on_24_pins()) {
            const int column = band_dot_column();
            pack_cell_pair_24(
                sideways_cell_24(static_cast<unsigned char>(line_one[i]), extension.text, column, last_top),
                sideways_cell_24(static_cast<unsigned char>(line_two[i]), extension.text, column, this_top), dots_24,
                depth_of);
            band_dots(dots_24, sideways_cell_width_24);
            continue;
        }
        if (extension.text)
            text_cell_pair_bands(static_cast<unsigned char>(line_one[i]), static_cast<unsigned char>(line_two[i]),
                                 band_bytes, depth_of);
        else
            cell_pair_bands(static_cast<unsigned char>(line_one[i]), static_cast<unsigned char>(line_two[i]),
                            band_bytes, depth_of);
        // A turned letter's strokes down the sheet are runs of band columns:
        // at high quality they close into solid strokes as the lines do,
        // and the gap of a column between two strokes stays open.
        band_columns(band_bytes, cell_width);
    }
    CHECK((i * 26) + inset <= line_length);
    band_blank(line_length - inset - i * cell_width);
    band_end();
    if (poll_escape() == escape_key)
        return -1;
    return 0;
}

int print_sideways(char* the_string, int line_depth, int double_strike)
{
    CHECK(line_depth > 1 && line_depth < 17);
    CHECK(the_string != 0);
    CHECK_AS(double_strike == 1 || double_strike == 0, "double_strike == 1  || double_strike == 0");

    char buffer_one[26];
    char buffer_two[26];
    char* previous = buffer_one;
    char* current = buffer_two;
    std::memset(previous, ' ', 25);
    previous[25] = 0;

    // A page longer than 25 rows prints its first 24; nothing past row 24 is
    // ever read, so the length only bounds which positions are text.
    int total_length = static_cast<int>(std::strlen(the_string));
    int depth = (total_length + 79) / 80;
    if (depth > sideways_rows)
        depth = sideways_rows;
    depth = rows_in_use(the_string, depth);
    int last_line = columns_in_use(the_string, depth);
    if (last_line > 79)
        last_line = 79;

    int result = 0;
    int k = 0;
    for (int i = 0; i <= last_line && result == 0; i++) {
        for (int r = 0; r < depth; r++) {
            int position = i + page_columns * r;
            int character = position < total_length ? static_cast<unsigned char>(the_string[position]) : ' ';
            current[r] = static_cast<char>(extension.text ? text_turn_char(character) : rotate_char(character));
        }
        k = depth;
        CHECK(k < 25);
        current[k] = 0;
        if (!global.mirror) {
            CHECK_AS(current[k] == ' ' || current[k] == '\x00', "this_line[k] == ' ' || this_line[k] == '\\x00'");
            // Page row depth - 1 in cell 0, row 0 in the last cell.
            for (int a = 0, b = depth - 1; a < b; a++, b--)
                std::swap(current[a], current[b]);
        }

        int j = i % 4;
        int feed = i == 0 ? 0 : 1;
        // A group of four lines is one band row (its five bands end with its
        // last line's lowest dots), kept on one form; a last group may be short.
        if (j == 0 && i > 0)
            feed = paper_band_row(feed, last_line - i >= 3 ? 5 : last_line - i + 1);
        int stopped = print_sideways_band(current, previous, j, feed, depth);
        if (stopped == 0 && double_strike)
            stopped = print_sideways_band(current, previous, j, 0, depth);
        if (stopped == 0 && j == 3)
            stopped = print_sideways_band(current, previous, 4, 1, depth);
        if (stopped == 0 && j == 3 && double_strike)
            stopped = print_sideways_band(current, previous, 4, 0, depth);
        if (stopped == -1)
            result = 1;
        std::swap(previous, current);
    }
    CHECK(k <= 25);
    send_page_end();
    return result;
}
