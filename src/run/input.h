// Reading the input file: at most 6001 bytes, raw, followed by the
// end-of-file byte 0xFF when the file ended within the limit.
#pragma once

#include <cstdio>

constexpr int input_limit = 6001;

extern char input_text[input_limit + 1];
extern std::FILE* input_file;

// True when `name` is "-": the text comes from standard input.
bool names_standard_input(const char* name);

// Opens the file for reading as raw bytes, or takes standard input for
// "-"; says so when the file cannot be opened.
void open_input(const char* name);

// True when the input is a regular file, which can be read again from
// where it began.
bool input_is_regular();

// Goes back to where the input began, to read it again; false when it
// cannot.
bool rewind_input();

// Reads at most `limit` bytes into `buffer` and terminates it with NUL.
// Returns the number of bytes stored, or -1 with errno set when the file
// opened but could not be read, or did not open (EBADF).
int read_input(char* buffer, int limit);

// Closes the input at the end of a run (standard input stays open), so
// that the next run of the same process begins with none.
void close_input();
