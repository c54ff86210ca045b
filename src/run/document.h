// The text of a run, read and laid out as the page grid: the first page
// alone, as a plain run prints it, or the pages that --pages selects, one
// after another as the text arrives.
#pragma once

// Every function below gives 0 when the run goes on, or the exit code that
// ends it, its message said.

// Opens and reads the input `name` ("-": standard input) and lays out its
// first page in the page block (`page`), which is made once and kept for
// the runs after. Gives 13 when the input does not open or read, 65 when
// --strict refuses it, 99 when there is no memory for the block.
int read_page(const char* name, char*& page);

// Opens the input for --pages. A regular file is read through once first,
// so that a refusal (65), a read error (13) and the warnings come before
// anything is printed; a pipe or a device is judged page by page as it is
// printed.
int open_pages(const char* name);

// The next page that --pages selects, in the page block, and its number;
// null when no later page is selected or the text has no more pages, or
// when the next page cannot be printed (see pages_end_code).
char* next_page(long& number);

// After next_page has given null: 0, or the exit code of a run that had to
// stop (13: the input could not be read; 65: --strict refuses a page).
int pages_end_code();

// The warnings that only the end of the pages can give.
void finish_pages(bool printed_any);

// How many pages the document has, when that is known; else 0.
long document_pages();
