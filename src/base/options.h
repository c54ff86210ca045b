// The options record that every layer reads: `global` holds what the
// single-dash options say, `extension` this tool's own --name=value options.
// Both are filled once by the command-line parser (run/) and only read
// afterwards.
#pragma once

#include <cstdint>

struct options {
    int16_t selection;      // print size 1 to 5
    int16_t mirror;         // 1: sideways lines keep page-row order
    int16_t double_strike;  // 1: every band is struck twice
    int16_t cut_columns;    // 0 to 38 columns removed before a sideways print
};

extern options global;

struct extension_options {
    const char* output;      // --output=PATH; "-" is standard output; null: default printer
    const char* preview;     // --preview=OUT.png or OUT.pdf: the picture of the print
    int preview_dpi;         // --preview-dpi=N: the picture's resolution; 0: tessaro-view's own
    bool narrow_carriage;    // --carriage=8: every band fits the 8-inch line of an 80-column
                             // printer; otherwise the 13.6-inch line of a wide one
    bool printer;            // --printer or --printer=QUEUE: print as a job through CUPS
    const char* queue;       // --printer=QUEUE; null: CUPS's default destination
    bool utf8;               // --utf8: the input file is UTF-8
    bool strict;             // --strict: a UTF-8 file with bad bytes or unmappable characters is refused
    bool ansi;               // --ansi: the text is drawn on an ANSI screen first
    bool text;               // --text: letters, digits and every other character the screen
                             // shows print beside the drawing
    int pins;                // --pins=24: the stream is for a 24-pin head; 0 or 9: the 9-pin head
    bool high_quality;       // --quality=high: solid strokes on the 9-pin head; false: draft
    const char* pages;       // --pages=LIST: the pages of the whole document to print; null: the first page only
    int form_sixths;         // --form=LENGTH: the form length of continuous paper in sixths of an inch,
                             // every page on forms of its own; 0: none, the paper runs on
    const char* form_from;   // where the form length came from: "--form", or the paper size's source
    bool help;               // --help
    bool version;            // --version
    const char* bad;         // the first argument that is no known --name, or null
    const char* bad_reason;  // what is wrong with it
};

extern extension_options extension;
