// The command-line parser: the single-dash options into `global`, then a
// separate pass over this tool's own --name=value options into `extension`.
#pragma once

#include <cstdint>

#include "base/options.h"

// A run begins: its first call of parse_options sets the defaults again,
// and `extension` is cleared.
void start_options();

// Fills `global` and returns the index in argv of the input file name.
int parse_options(int argc, char** argv);

// Reads the -c count: leading white space, an optional sign, decimal digits,
// clamped to 0..38 however many digits there are.
int16_t read_cut_count(const char* text);

// The resolutions that tessaro-view takes, for --preview-dpi.
constexpr int preview_dpi_lowest = 30;
constexpr int preview_dpi_highest = 1440;

// Reads every argument that begins with "--" and a letter into `extension`.
// Returns 0 when all were understood, else 64 with `extension.bad` set.
int parse_extension_options(int argc, char** argv);

// True when the argument is one of this tool's --name options.
bool is_extension_option(const char* argument);
