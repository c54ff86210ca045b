// Reading a UTF-8 file as code page 437 bytes, so that the page grid and
// every limit after it work exactly as for a code page 437 file. Box
// drawing, blocks and shades that code page 437 lacks become their nearest
// code page 437 shape; anything else without a code page 437 form becomes a
// character without a glyph, which prints as blank space as letters do.
#pragma once

#include <cstdint>
#include <cstdio>

// What the decoding met, for the run's warnings and --strict.
struct utf8_report {
    long bad_count;         // malformed byte sequences
    long bad_line;          // line (from 1) and column (in characters, from 1)
    long bad_column;        //   of the first of them; 0 when there is none
    int bad_byte;           // its first byte
    long unmappable_count;  // characters without a code page 437 form
    long unmappable_line;   // where the first of them stands
    long unmappable_column;
    uint32_t unmappable_code;  // its code point
    bool escape_sequence;      // ESC [ among the characters (U+001B, then '['), not a ← made ESC
};

// The byte that stands for a character without a code page 437 form and
// for a malformed byte sequence: it has no glyph.
constexpr char no_glyph_byte = '?';

// The code page 437 byte of a code point, or -1 when it has none.
int cp437_of(uint32_t code_point);

// A decoder fed one byte at a time.
struct utf8_decoder {
    uint32_t code = 0;  // the code point being assembled
    int needed = 0;     // continuation bytes still to come
    int lower = 0x80;   // the range the next continuation byte must lie in
    int upper = 0xBF;
    int lead = 0;          // the first byte of the sequence being assembled
    bool started = false;  // a first character was seen (a byte-order mark only counts there)
    long line = 1;         // where the next character stands
    long column = 1;
    bool after_escape = false;   // the last character was U+001B
    bool symbol = false;         // the last byte written is the screen's symbol for a control
                                 //   byte (☺ ← under --text): a character, never a control
    bool checking_only = false;  // only whether the bytes are UTF-8 counts: no character is mapped
                                 //   to code page 437 (the bytes written are then no text)
    utf8_report report{};
};

// Feeds one byte (0..255), or -1 at the end of the input. Writes the code
// page 437 bytes it completes to `out` (at most two) and returns how many.
int utf8_feed(utf8_decoder& decoder, int byte, char out[2]);

// Reads `file` as UTF-8 into `buffer`, at most `limit` code page 437 bytes,
// reading no more of the file than that needs; then the end-of-file byte
// 0xFF when the file ended within the limit, and NUL. Returns the number of
// bytes stored, or -1 with errno set when the file could not be read.
int read_utf8_input(std::FILE* file, char* buffer, int limit, utf8_report& report);

// True when `bytes` are valid UTF-8 that holds box drawing, blocks or
// shades (U+2500 to U+259F): text written for --utf8. A sequence that the
// end cuts off counts as valid unless `complete` says that the bytes are
// the whole input.
bool is_utf8_box_drawing(const char* bytes, int n, bool complete);

// True when `bytes`, said to be UTF-8, are code page 437 text all the same:
// they hold more malformed sequences than well-formed characters beyond
// ASCII. A code page 437 drawing is hardly ever UTF-8 by
// chance (a line, a corner, a shade is a lead or a continuation byte on its
// own), while a UTF-8 text with a stray byte of another code page stays
// UTF-8. `complete` as for is_utf8_box_drawing.
bool is_code_page_437_text(const char* bytes, int n, bool complete);
