// The page grid's layout, one byte at a time, over pages of R rows. The
// layout of a page is the same whichever page it is: rows are written
// whole within one page, so a TAB or a line end never reaches into the
// next page, and a page is full exactly when its last row is.
#include "page/page_cutter.h"

#include <cstring>

#include "base/check.h"
#include "page/page_grid.h"

void start_cutting(page_cutter& cutter, int rows)
{
    CHECK(rows >= 1 && rows <= upright_page_rows);
    cutter = {rows, rows * page_columns, 0, 0, false};
}

bool page_is_full(page_cutter& cutter, char* block)
{
    block[cutter.used] = 0;
    cutter.used = 0;
    cutter.made++;
    return true;
}

// Writes one character at the current position; true when the page is full.
static bool put(page_cutter& cutter, char c, char* block)
{
    block[cutter.used++] = c;
    return cutter.used == cutter.size && page_is_full(cutter, block);
}

bool cut_control_byte(page_cutter& cutter, int byte, char* block)
{
    if (cutter.text_ended)
        return false;
    int column = cutter.used % page_columns;
    switch (byte) {
    case 0:
        cutter.text_ended = true;
        return false;
    case '\t':
        for (int s = 8 - column % 8; s > 1; s--)
            put(cutter, ' ', block);
        return put(cutter, ' ', block);
    case '\n':
        for (int s = page_columns - column; s > 1; s--)
            put(cutter, ' ', block);
        return put(cutter, ' ', block);
    case '\r':
        return false;  // CR LF and LF end a row alike
    default:
        return put(cutter, static_cast<char>(byte), block);
    }
}

void next_page_block(char* block)
{
    std::memset(block, ' ', page_limit);
    block[page_limit] = 0;
}

bool finish_cutting(page_cutter& cutter, char* block)
{
    cutter.text_ended = true;
    if (cutter.used == 0 && cutter.made > 0)
        return false;
    block[cutter.used] = 0;
    cutter.used = 0;
    cutter.made++;
    return true;
}

int lay_out_page(const char* input, char* page)
{
    // The first page of the text; past 6000 characters the rest of the
    // input is dropped and the terminator stands at position 6000.
    page_cutter cutter;
    start_cutting(cutter, upright_page_rows);
    int n = 0;
    while (n < page_limit && input[n] != 0)
        if (cut_byte(cutter, static_cast<unsigned char>(input[n++]), page))
            return n;
    page[cutter.used] = 0;
    return n;
}
