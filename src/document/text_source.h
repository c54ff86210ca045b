// The text of a run as code page 437 bytes, a byte at a time, for a text of
// any length: the input's bytes (decoded first with --utf8, then drawn on
// the ANSI screen with --ansi), followed by the end-of-file byte 0xFF as
// the reader stores it after a short file. Without --ansi a NUL byte ends
// the text and is its last byte, with no end-of-file byte after it. The
// first bytes of the input are read ahead, so that the run can judge what
// kind of file it is before anything is printed.
//
// With --ansi two facts about the whole input shape the drawing: a SAUCE
// record at its end (never drawn; its width sets the screen's), and whether
// it holds an ESC byte at all (with none, and with one code made of
// control bytes that names a colour by a letter or a digit, Ctrl-A and
// Ctrl-C begin BBS colour codes). The input's last bytes, as many as SAUCE and its comments
// can take, are held back in a ring before they are drawn, so the record is
// cut off at the end of any input, a pipe too, in bounded memory. A regular
// file is looked at first (its end for SAUCE, its bytes for an ESC and such a code) and
// then read from where it was. Other inputs are judged by what is known
// when the first byte is drawn, which is when the ring is first full or
// the input has ended: the input's first bytes, as many as the ring holds.
// A longer pipe's SAUCE width comes after the drawing began; it is then
// drawn 80 columns wide, and sauce_late says so.
#pragma once

#include <cstdio>

#include "ansi/ansi_screen.h"
#include "ansi/sauce.h"
#include "text/utf8_input.h"

constexpr int read_ahead = 6001;  // as many bytes as the reader of one page takes
constexpr int read_piece = 4096;  // what one read of a file takes at once

struct text_source {
    std::FILE* file;
    bool utf8;
    bool ansi;
    bool in_pieces;          // the input never keeps a reader waiting (a file): read in pieces
    char ahead[read_ahead];  // the input's first bytes
    int ahead_length;
    int ahead_taken;
    bool ahead_reached_end;  // the input ended (or failed) within them
    utf8_decoder decoder;
    ansi_screen screen;
    // Text made and not yet taken: a piece of a file, or what one input
    // byte (two decoded ones) draws, the rest of the screen and the last byte.
    char made[read_piece + 2 * ansi_byte_text + ansi_screen_text + 1];
    int made_length;
    int made_taken;
    int after_nul;  // made[after_nul] up to made_length_read: input read past a NUL
    int made_length_read;
    bool text_ended;  // the input's end, SUB or a NUL: nothing more is made
    bool ended_at_nul;
    int error;  // the error number of a read that failed; 0 while none did
    // --ansi: the input's last bytes, held back (see above).
    char tail[sauce_most_trailer];
    int tail_start;  // the oldest byte held; after the end, the next to draw
    int tail_length;
    bool tail_known;              // the input has ended: the tail is in order, its SAUCE found
    sauce_trailer sauce;          // at the end of the input, once it has ended
    bool drawing;                 // the screen has been started
    bool sauce_late;              // the SAUCE width came after the drawing began
    bool file_known;              // a regular file was looked at before the drawing
    int file_width;               // its SAUCE width; 0 without one
    bool file_has_control_codes;  // it holds no ESC and a code made of control bytes
    // Input bytes after which the text is cut where it stands (the screen's
    // rows made, no end-of-file byte), however little it has made by then;
    // 0: none. Set by the caller after start_source.
    long long input_bound;
    long long input_taken;  // input bytes read through the decoder and the screen
    bool cut;               // the bound cut the text
};

// Starts the text of `file` and reads its first bytes ahead. `in_pieces`
// when the file is a regular one, which can be read ahead in pieces without
// waiting for bytes that have not come yet.
void start_source(text_source& source, std::FILE* file, bool utf8, bool ansi, bool in_pieces);

// Makes more text; the next byte of it, or -1.
int refill_source(text_source& source);

// The next byte of the text; -1 after its last one (also when a read
// failed: `error` then says why).
inline int source_next(text_source& source)
{
    if (source.made_taken < source.made_length)
        return static_cast<unsigned char>(source.made[source.made_taken++]);
    return refill_source(source);
}

// A byte that holds no text: NUL, blank, line end or the end-of-file byte.
inline bool is_blank_byte(int c)
{
    return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xFF;
}

// After a NUL has ended the text: true when a byte that is not blank
// (is_blank_byte) comes within the next `limit` bytes of the input.
bool input_goes_on(text_source& source, long limit);
