// Reading the input file: at most 6001 bytes, raw, followed by the
// end-of-file byte 0xFF when the file ended within the limit.
#pragma once

#include <cstdio>

constexpr int input_limit = 6001;

extern char input_text[input_limit + 1];
extern std::FILE* input_file;

// Opens the file for reading as raw bytes; says so when it cannot.
void open_input(const char* name);

// Reads at most `limit` bytes into `buffer` and terminates it with NUL.
// Returns the number of bytes stored, or -1 with errno set when the file
// opened but could not be read. Ends the run (13) when it did not open.
int read_input(char* buffer, int limit);
