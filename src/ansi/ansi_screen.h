// ANSI art drawn on an 80 x 25 screen as a DOS ANSI driver draws it, and
// the screen's rows given out as plain text for the page grid: rows that
// scroll off the top as they go, the rest at the end. Colours and other
// attributes are dropped and the characters kept, so a file of any length
// needs no more than the one screen.
//
// What the screen acts on (ESC [ ... is a control sequence, CSI):
//   ESC [ ... m               attributes: dropped
//   ESC [ n A, B, C, D        cursor up, down, forward, back n (default 1),
//                             held at the screen's edges
//   ESC [ r ; c H, ... f      cursor to row r, column c (from 1, default 1)
//   ESC [ s, ESC [ u          save, restore the cursor position
//   ESC [ 2 J                 clear the screen, cursor home
//   ESC [ K, ESC [ 0 K        erase from the cursor to the end of the row
//   any other CSI             skipped whole; a lone ESC is dropped
//   CR                        to column 0
//   LF                        down one row, the column kept (as on DOS);
//                             at the bottom row the screen scrolls
//   BS                        back one column; BEL draws nothing
//   TAB                       blanks to the next multiple of 8
//   SUB (0x1A)                ends the text: a SAUCE record after it is not
//                             drawn
//   anything else             drawn at the cursor, which moves on; after
//                             column 80 it goes on at the next row
#pragma once

constexpr int ansi_columns = 80;
constexpr int ansi_rows = 25;
constexpr int ansi_parameters = 16;  // parameters kept of one sequence
// The most text that one row gives out, and that the end gives out.
constexpr int ansi_row_text = ansi_columns + 1;
constexpr int ansi_screen_text = ansi_rows * ansi_row_text;

struct ansi_screen {
    char cells[ansi_rows][ansi_columns];
    int row;
    int column;
    int saved_row;
    int saved_column;
    int state;                    // text, after ESC, or inside a CSI
    int parameters[ansi_parameters];
    int current;                  // the parameter being read; from ansi_parameters on, not kept
    bool private_sequence;        // a CSI with bytes that no ANSI driver reads (?, <, >, =)
    bool ended;                   // SUB has ended the text
    int previous;                 // the byte before this one
    long bare_line_feeds;         // LF bytes without a CR before them, away from column 0
};

void start_screen(ansi_screen& screen);

// Draws one byte. Rows that scroll off the top are written to `out` as
// text (the row's characters up to the last non-blank one, then LF unless
// the row is full); returns how many bytes were written, at most
// ansi_row_text.
int draw_byte(ansi_screen& screen, int byte, char* out);

// At the end of the text: writes the rows on the screen down to the last
// one that holds a character or the cursor, as text, the last of them
// without its LF and up to the cursor when the cursor stands after its
// characters, so that what follows stands where the cursor is; returns
// how many bytes were written, at most ansi_screen_text.
int finish_screen(ansi_screen& screen, char* out);
