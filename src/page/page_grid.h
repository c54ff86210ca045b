// The page grid: the text laid out as a NUL-terminated string of rows of
// exactly 80 characters (row r, column i at position 80 * r + i), with the
// measures and the column removal that the printers need.
#pragma once

constexpr int page_columns = 80;
constexpr int page_limit = 6000;       // characters the page holds: 75 rows
constexpr int page_block_size = 6001;  // the page and its terminator
constexpr int sideways_area = 2001;    // 25 rows and one position more
constexpr int sideways_rows = 24;      // rows a sideways print uses at most

// 1 when nothing but spaces and TABs stand before the first NUL or CR.
int rest_is_blank(const char* buffer);

// The number of the last non-blank row among the first `rows` rows (0..24).
int rows_in_use(char* the_string, int rows);

// One more than the highest column holding a non-blank character in the
// first `rows` rows; 1 when no column above 0 does.
int columns_in_use(const char* the_string, int rows);

// Takes `remove_this_much` columns off the left of the first `length`
// positions and blanks the right-hand columns of the first 24 rows.
void remove_left_columns(char* the_string, int length, int remove_this_much);
