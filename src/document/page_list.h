// The list of pages that --pages=LIST selects: "all", a page N, a range
// N-M, an open range N- or -M, or several of them joined by commas. Pages
// are numbered from 1. The list is read from its text each time it is
// asked, so that a list of any length needs no storage of its own.
#pragma once

#include <cstddef>

// The highest page number a list may hold: no document has so many pages,
// and a higher number is refused rather than read as another one.
constexpr long most_pages = 1000000000;

// Null when `list` is well formed, else what is wrong with it.
const char* page_list_problem(const char* list);

// True when the well-formed `list` selects page `number` (1 or more).
bool page_is_selected(const char* list, long number);

// The highest page that the well-formed `list` selects; 0 when it selects
// every page from some page on.
long last_selected_page(const char* list);

// Writes the pages after page `count` that `list` selects, as a list of
// its own ("9,12-15", "8-"), into `out` (NUL-terminated, shortened with
// "..." when it does not fit). Returns false when it selects none.
bool pages_past(const char* list, long count, char* out, std::size_t size);
