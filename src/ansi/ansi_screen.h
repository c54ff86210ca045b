// ANSI art drawn on a screen of 25 rows as a DOS ANSI driver draws it, and
// the screen's rows given out as plain text for the page grid: rows that
// scroll off the top as they go, the rest at the end. Colours and other
// attributes are dropped and the characters kept, so a file of any length
// needs no more than the one screen. The screen is 80 columns wide, or as
// wide as the art's SAUCE record says; its rows are given out 80 columns
// wide, what stands further right left out.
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
//   ESC ], ESC P, ESC _, ESC ^  a string (OSC, DCS, APC, PM): dropped whole,
//                             up to BEL or ESC (ESC \ is its end)
//   CR                        to column 0
//   LF                        to column 0 of the next row, as art viewers
//                             and BBS software show LF line ends; at the
//                             bottom row the screen scrolls
//   BS                        back one column; BEL draws nothing
//   TAB                       blanks to the next multiple of 8
//   NUL                       a blank cell, as on a DOS screen
//   SUB (0x1A)                ends the text: a SAUCE record after it is not
//                             drawn
//   BBS colour codes          take no cell (see bbs_code below): |00-|23,
//                             |#0-|#9, @X and two hex digits, @ two hex
//                             digits @; with control_codes also Ctrl-A and
//                             one of Synchronet's attribute letters, Ctrl-C
//                             and a digit. A | or @ that begins no code is
//                             drawn as it is.
//   anything else             drawn at the cursor, which moves on; after
//                             the last column it goes on at the next row
#pragma once

constexpr int ansi_columns = 80;   // the columns given out, and the usual screen
constexpr int ansi_widest = 1024;  // the widest screen drawn; wider art is drawn this wide
constexpr int ansi_rows = 25;
constexpr int ansi_parameters = 16;  // parameters kept of one sequence
constexpr int ansi_code_length = 4;  // the longest BBS colour code, @X0F
// The most text that one row gives out, that one byte gives out (a code
// that turns out not to be one draws its bytes at once: at most one row
// wraps among them, and the byte that ended it may feed a line), and that
// the end gives out.
constexpr int ansi_row_text = ansi_columns + 1;
constexpr int ansi_byte_text = 2 * ansi_row_text;
constexpr int ansi_screen_text = (ansi_rows + 1) * ansi_row_text;

struct ansi_screen {
    char cells[ansi_rows * ansi_widest];  // row r, column c at [r * width + c]
    int width;
    bool control_codes;  // Ctrl-A and Ctrl-C begin BBS codes
    int row;
    int column;
    int saved_row;
    int saved_column;
    int state;  // text, after ESC, inside a CSI or a string
    int parameters[ansi_parameters];
    int current;                  // the parameter being read; from ansi_parameters on, not kept
    bool private_sequence;        // a CSI with bytes that no ANSI driver reads (?, <, >, =)
    bool ended;                   // SUB has ended the text
    char held[ansi_code_length];  // the bytes of what may be a BBS colour code
    int held_length;
    long cut_characters;  // characters right of column 80 in the rows given out
};

// A clear screen `width` columns wide (80 up to ansi_widest; others are
// held to that), the cursor home. `control_codes`: the text is BBS text
// with no escape sequence, where Ctrl-A and Ctrl-C begin colour codes; in
// ANSI art they are the glyphs of code page 437.
void start_screen(ansi_screen& screen, int width, bool control_codes);

// Draws one byte. Rows that scroll off the top are written to `out` as
// text (the row's characters up to the last non-blank one, then LF unless
// the row is full); returns how many bytes were written, at most
// ansi_byte_text.
int draw_byte(ansi_screen& screen, int byte, char* out);

// Draws `byte` as the character the screen shows for it, never as a control
// or a part of a code: the screen's symbol for a control byte that came as a
// character of its own (a UTF-8 ☺ or ←). Bytes held as a possible code and
// a sequence broken off by it are drawn or dropped as any other character
// would leave them; inside a string it is dropped. Writes as draw_byte does.
int draw_glyph(ansi_screen& screen, int byte, char* out);

// At the end of the text: draws the bytes held as a possible code, then
// writes the rows on the screen down to the last one that holds a
// character or the cursor, as text, the last of them without its LF and
// up to the cursor when the cursor stands after its characters, so that
// what follows stands where the cursor is; returns how many bytes were
// written, at most ansi_screen_text.
int finish_screen(ansi_screen& screen, char* out);

// How far the bytes `code` (`length` of them, up to ansi_code_length) are
// a BBS colour code: 1 when they are a whole one, 0 when they may begin
// one, -1 when they do not.
int bbs_code(const char* code, int length, bool control_codes);

// True when the byte pair `previous`, `byte` shows that text with no
// escape sequence is BBS text, whose Ctrl-A and Ctrl-C bytes begin colour
// codes: Ctrl-A and one of Synchronet's attribute letters, or Ctrl-C and a
// digit. Ctrl-A beside digits, blanks and other control bytes alone, as a
// hex dump of a program's memory shows it, is no sign: there the byte is
// the glyph of code page 437.
bool shows_control_codes(int previous, int byte);
