// The options record and the command-line parser. `global` holds what the
// single-dash options say; `extension` holds this tool's own --name=value
// options, read by a separate pass after the parser.
#pragma once

#include <cstdint>

struct options {
    int16_t selection;      // print size 1 to 5
    int16_t mirror;         // 1: sideways lines keep page-row order
    int16_t double_strike;  // 1: every band is struck twice
    int16_t cut_columns;    // 0 to 38 columns removed before a sideways print
};

extern options global;

// Fills `global` and returns the index in argv of the input file name.
int parse_options(int argc, char** argv);

// Reads the -c count: leading white space, an optional sign, decimal digits,
// clamped to 0..38 however many digits there are.
int16_t read_cut_count(const char* text);

struct extension_options {
    const char* output;  // --output=PATH; "-" is standard output; null: default printer
    const char* preview; // --preview=OUT.png or OUT.pdf: the picture of the print
    bool printer;        // --printer or --printer=QUEUE: print as a job through CUPS
    const char* queue;   // --printer=QUEUE; null: CUPS's default destination
    bool utf8;           // --utf8: the input file is UTF-8
    bool strict;         // --strict: a UTF-8 file with bad bytes or unmappable characters is refused
    bool help;           // --help
    bool version;        // --version
    const char* bad;     // the first argument that is no known --name, or null
    const char* bad_reason;  // what is wrong with it
};

extern extension_options extension;

// Reads every argument that begins with "--" and a letter into `extension`.
// Returns 0 when all were understood, else 64 with `extension.bad` set.
int parse_extension_options(int argc, char** argv);

// True when the argument is one of this tool's --name options.
bool is_extension_option(const char* argument);
