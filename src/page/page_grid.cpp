// Measures and trims the page grid (the text is laid out into it by the
// cutter, lay_out_page). The printers only ever see the page through these
// rows of 80 characters.
#include "page/page_grid.h"

#include <cstring>

#include "base/check.h"

int rest_is_blank(const char* buffer)
{
    CHECK(buffer != 0);
    const char* p = buffer;
    for (; *p != 0; p++) {
        if (*p == '\r')
            return 1;
        if (*p != ' ' && *p != '\t')
            return 0;
    }
    // A blank stretch longer than a row only means that the rest of the
    // page is blank, which is all that a caller asks.
    return 1;
}

int rows_in_use(char* the_string, int rows)
{
    if (rows < 1)
        return 0;
    if (rows > sideways_rows)
        return sideways_rows;
    for (int r = rows; r >= 1; r--) {
        // Plant a terminator at the end of row r - 1 for the length of one
        // test, then put the character back.
        char kept = the_string[page_columns * r];
        the_string[page_columns * r] = 0;
        int blank = rest_is_blank(the_string + page_columns * (r - 1));
        the_string[page_columns * r] = kept;
        if (!blank)
            return r;
    }
    return 0;
}

static bool is_column_blank(char c)
{
    return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int columns_in_use(const char* the_string, int rows)
{
    CHECK(the_string != 0);
    int highest = 0;
    for (int i = 0; i < page_columns; i++)
        for (int r = 0; r < rows && page_columns * r + i <= sideways_area - 1; r++)
            if (!is_column_blank(the_string[page_columns * r + i]) && i > highest)
                highest = i;
    return highest + 1;
}

void remove_left_columns(char* the_string, int length, int remove_this_much)
{
    int n = remove_this_much;
    if (n == 0)
        return;
    CHECK(remove_this_much > 0 && remove_this_much < 40);
    // A page text shorter than the count would lose its terminator in the
    // move; what is left of such a page is nothing, so it becomes empty.
    int short_length = static_cast<int>(strnlen(the_string, static_cast<size_t>(n)));
    if (short_length < n) {
        std::memset(the_string, ' ', static_cast<size_t>(short_length) + 1);
        the_string[0] = 0;
        return;
    }
    std::memmove(the_string, the_string + n, static_cast<size_t>(length - n));
    for (int r = 0; r < sideways_rows; r++)
        for (int i = page_columns - 2 * n; i < page_columns; i++)
            if (the_string[page_columns * r + i] != 0)
                the_string[page_columns * r + i] = ' ';
}
