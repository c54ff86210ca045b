// A text of any length laid out with the page grid's rules and cut into
// pages of a fixed number of rows, each made in a page block of its own:
// the text arrives a byte at a time and a page is handed on as soon as it
// is full, so no more than one page is ever held.
#pragma once

#include "page/page_grid.h"

// The rows of a page: upright, the whole page grid; sideways, what such a
// print uses.
constexpr int upright_page_rows = page_limit / page_columns;
constexpr int sideways_page_rows = sideways_rows;

struct page_cutter {
    int rows;         // rows per page
    int size;         // characters of a full page: rows of 80
    int used;         // characters of the current page written so far
    long made;        // pages full or finished so far
    bool text_ended;  // a NUL has ended the text
};

// Starts a text whose pages hold `rows` rows (1 to 75).
void start_cutting(page_cutter& cutter, int rows);

// The page is full: terminates it and counts it.
bool page_is_full(page_cutter& cutter, char* block);

// Lays out a TAB, LF, CR or NUL, or any byte once the text has ended.
bool cut_control_byte(page_cutter& cutter, int byte, char* block);

// Lays out one byte of the text into `block`, a page block whose positions
// below 6000 hold spaces, at the place of the current page that the byte
// reaches. Returns true when the page is now full: the block then holds its
// terminated page text, to be printed before the block is made ready for
// the next page with next_page_block. A NUL ends the text; bytes after it
// are passed over. Most bytes are characters that stand as they are, so
// that case is taken here, inline.
inline bool cut_byte(page_cutter& cutter, int byte, char* block)
{
    unsigned char c = static_cast<unsigned char>(byte);
    if (c <= '\r' || cutter.text_ended)
        return cut_control_byte(cutter, c, block);
    block[cutter.used++] = static_cast<char>(c);
    return cutter.used == cutter.size && page_is_full(cutter, block);
}

// Makes the block ready for the next page: spaces below 6000, NUL at 6000.
void next_page_block(char* block);

// At the end of the text: true when the block holds a last page to be
// printed, terminated (the page after the last full one when any of its
// characters was written, and the first page of a text without any).
bool finish_cutting(page_cutter& cutter, char* block);

// Lays out `input` (NUL-terminated) into `page`, a block whose positions
// below 6000 hold spaces, as the first page of the page grid. Returns how
// many input bytes were laid out, so that the caller can tell whether text
// was dropped.
int lay_out_page(const char* input, char* page);
