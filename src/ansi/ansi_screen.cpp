// The screen of a DOS ANSI driver: 80 columns (or the art's own width) and
// 25 rows, the cursor held inside them, a line feed at the bottom row
// scrolling the screen up by one row. A row that scrolls off the top is
// final and leaves as text at once. BBS colour codes are held back byte by
// byte while they may still be one: a code is dropped whole, bytes that turn
// out to begin none are drawn as they came.
#include "ansi/ansi_screen.h"

#include <cstring>

namespace {

enum parse_state { in_text, after_escape, in_sequence, in_string };

constexpr int escape = 27;
constexpr int largest_parameter = 9999;  // more rows or columns than any screen has

char* row_cells(ansi_screen& s, int row)
{
    return s.cells + static_cast<long>(row) * s.width;
}

// True when the row holds nothing but blanks, in all its width.
bool row_is_blank(const ansi_screen& s, int row)
{
    const char* cells = s.cells + static_cast<long>(row) * s.width;
    for (int c = 0; c < s.width; c++)
        if (cells[c] != ' ')
            return false;
    return true;
}

// The row's first 80 characters up to its last non-blank one, then LF
// unless those are full; `whole` false leaves the LF out and pads up to
// `at_least`. The characters further right are counted as left out.
int row_text(ansi_screen& s, int row, bool whole, int at_least, char* out)
{
    const char* cells = row_cells(s, row);
    for (int c = ansi_columns; c < s.width; c++)
        s.cut_characters += cells[c] != ' ';
    int length = s.width < ansi_columns ? s.width : ansi_columns;
    while (length > 0 && cells[length - 1] == ' ')
        length--;
    if (length < at_least)
        length = at_least < ansi_columns ? at_least : ansi_columns;
    std::memcpy(out, cells, static_cast<size_t>(length));
    if (whole && length < ansi_columns)
        out[length++] = '\n';
    return length;
}

// Down one row; at the bottom the top row leaves as text and the screen
// moves up.
int line_feed(ansi_screen& s, char* out)
{
    if (s.row < ansi_rows - 1) {
        s.row++;
        return 0;
    }
    int n = row_text(s, 0, true, 0, out);
    std::memmove(s.cells, row_cells(s, 1), static_cast<size_t>((ansi_rows - 1) * s.width));
    std::memset(row_cells(s, ansi_rows - 1), ' ', static_cast<size_t>(s.width));
    return n;
}

// Draws a character at the cursor; after the last column the cursor goes
// on at the start of the next row.
int put_character(ansi_screen& s, char c, char* out)
{
    row_cells(s, s.row)[s.column] = c;
    if (++s.column < s.width)
        return 0;
    s.column = 0;
    return line_feed(s, out);
}

// `value`, held within `low` and `high`.
int clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// A count parameter: missing or 0 means 1.
int count_of(const ansi_screen& s, int index)
{
    int value = index < ansi_parameters ? s.parameters[index] : 0;
    return value == 0 ? 1 : value;
}

// Carries out the sequence that `final` ends.
void carry_out(ansi_screen& s, int final)
{
    switch (final) {
    case 'A':
        s.row = clamp(s.row - count_of(s, 0), 0, ansi_rows - 1);
        break;
    case 'B':
        s.row = clamp(s.row + count_of(s, 0), 0, ansi_rows - 1);
        break;
    case 'C':
        s.column = clamp(s.column + count_of(s, 0), 0, s.width - 1);
        break;
    case 'D':
        s.column = clamp(s.column - count_of(s, 0), 0, s.width - 1);
        break;
    case 'H':
    case 'f':
        s.row = clamp(count_of(s, 0), 1, ansi_rows) - 1;
        s.column = clamp(count_of(s, 1), 1, s.width) - 1;
        break;
    case 's':
        s.saved_row = s.row;
        s.saved_column = s.column;
        break;
    case 'u':
        s.row = s.saved_row;
        s.column = s.saved_column;
        break;
    case 'J':
        if (s.parameters[0] == 2) {
            std::memset(s.cells, ' ', static_cast<size_t>(ansi_rows * s.width));
            s.row = 0;
            s.column = 0;
        }
        break;
    case 'K':
        if (s.parameters[0] == 0)
            std::memset(row_cells(s, s.row) + s.column, ' ', static_cast<size_t>(s.width - s.column));
        break;
    default:
        break;  // m (attributes) and every other sequence: nothing to draw
    }
}

// One byte of a control sequence: parameters, then the final byte. False
// when the byte cannot belong to one; the sequence is then dropped and the
// byte taken as text.
bool sequence_byte(ansi_screen& s, int byte)
{
    if (byte >= '0' && byte <= '9') {
        if (s.current < ansi_parameters) {
            int& p = s.parameters[s.current];
            p = p * 10 + (byte - '0');
            if (p > largest_parameter)
                p = largest_parameter;
        }
        return true;
    }
    if (byte == ';' || byte == ':') {
        if (s.current < ansi_parameters)
            s.current++;
        return true;
    }
    if ((byte >= '<' && byte <= '?') || (byte >= 0x20 && byte <= 0x2F)) {
        s.private_sequence = true;  // no ANSI driver form: skipped at its final byte
        return true;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        if (!s.private_sequence)
            carry_out(s, byte);
        s.state = in_text;
        return true;
    }
    s.state = in_text;
    return false;
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

bool is_hex(int c)
{
    return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The operands of Synchronet's Ctrl-A codes that draw nothing: the
// foreground colours, the backgrounds 0-7, high intensity, blink, bright
// background and the normal attribute (also its two conditional forms),
// the pause prompts and the delays.
bool is_ctrl_a_operand(int c)
{
    if (c >= 'a' && c <= 'z')
        c -= 'a' - 'A';
    return std::strchr("KRGYBMCW01234567HINEF-_PQ,;.", c) != nullptr && c != 0;
}

// True when `byte` may begin a BBS colour code.
bool begins_code(const ansi_screen& s, int byte)
{
    return byte == '|' || byte == '@' || (s.control_codes && (byte == 1 || byte == 3));
}

// The held bytes are no code: the first is a character, the rest are drawn
// anew (one of them may begin a code).
int draw_held(ansi_screen& s, int length, char* out)
{
    s.held_length = 0;
    char bytes[ansi_code_length];
    std::memcpy(bytes, s.held, static_cast<size_t>(length));
    int n = put_character(s, bytes[0], out);
    for (int i = 1; i < length; i++)
        n += draw_byte(s, static_cast<unsigned char>(bytes[i]), out + n);
    return n;
}

}  // namespace

int bbs_code(const char* code, int length, bool control_codes)
{
    int first = static_cast<unsigned char>(code[0]);
    if (length < 2)
        return (first == '|' || first == '@' || (control_codes && (first == 1 || first == 3))) ? 0 : -1;
    int second = static_cast<unsigned char>(code[1]);
    int third = length > 2 ? static_cast<unsigned char>(code[2]) : -1;
    int fourth = length > 3 ? static_cast<unsigned char>(code[3]) : -1;
    switch (first) {
    case '|':  // pipe colours |00-|15 (foreground), |16-|23 (background); WWIV's |#0-|#9
        if (second == '#')
            return third < 0 ? 0 : is_digit(third) ? 1 : -1;
        if (second < '0' || second > '2')
            return -1;
        if (third < 0)
            return 0;
        return is_digit(third) && (second < '2' || third <= '3') ? 1 : -1;
    case '@':  // PCBoard's @X and two hex digits; Wildcat's @, two hex digits, @
        if (second == 'X')
            return third < 0 ? 0 : !is_hex(third) ? -1 : fourth < 0 ? 0 : is_hex(fourth) ? 1 : -1;
        if (!is_hex(second))
            return -1;
        return third < 0 ? 0 : !is_hex(third) ? -1 : fourth < 0 ? 0 : fourth == '@' ? 1 : -1;
    case 1:  // Synchronet: Ctrl-A and an attribute operand
        return control_codes && is_ctrl_a_operand(second) ? 1 : -1;
    case 3:  // WWIV's heart codes: Ctrl-C and a digit
        return control_codes && is_digit(second) ? 1 : -1;
    default:
        return -1;
    }
}

bool shows_control_codes(int previous, int byte)
{
    bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    return (previous == 1 && letter && is_ctrl_a_operand(byte)) || (previous == 3 && is_digit(byte));
}

void start_screen(ansi_screen& s, int width, bool control_codes)
{
    std::memset(&s, 0, sizeof s);
    s.width = clamp(width, ansi_columns, ansi_widest);
    s.control_codes = control_codes;
    std::memset(s.cells, ' ', sizeof s.cells);
    s.state = in_text;
}

int draw_byte(ansi_screen& s, int byte, char* out)
{
    byte &= 0xFF;
    if (s.ended)
        return 0;
    if (s.state == in_text && (s.held_length > 0 || begins_code(s, byte))) {
        s.held[s.held_length++] = static_cast<char>(byte);
        int code = bbs_code(s.held, s.held_length, s.control_codes);
        if (code == 0)
            return 0;
        int length = s.held_length;
        s.held_length = 0;
        if (code == 1)
            return 0;  // a colour code: no cell
        return draw_held(s, length, out);
    }
    if (s.state == after_escape) {
        s.state = in_text;
        if (byte == '[') {
            s.state = in_sequence;
            std::memset(s.parameters, 0, sizeof s.parameters);
            s.current = 0;
            s.private_sequence = false;
            return 0;
        }
        if (byte == ']' || byte == 'P' || byte == '_' || byte == '^') {
            s.state = in_string;
            return 0;
        }
        if (byte == '\\')
            return 0;  // the end of a string
        // A lone ESC is dropped; the byte after it is drawn as usual.
    } else if (s.state == in_sequence && sequence_byte(s, byte)) {
        return 0;
    } else if (s.state == in_string) {
        // A string ends at BEL, or at ESC (ESC \ its own end; any other ESC
        // begins the next sequence).
        if (byte == 7)
            s.state = in_text;
        else if (byte == escape)
            s.state = after_escape;
        else if (byte == 0x1A)
            s.ended = true;
        return 0;
    }
    switch (byte) {
    case escape:
        s.state = after_escape;
        return 0;
    case 0x1A:
        s.ended = true;
        return 0;
    case '\r':
        s.column = 0;
        return 0;
    case '\n':
        s.column = 0;
        return line_feed(s, out);
    case '\b':
        if (s.column > 0)
            s.column--;
        return 0;
    case 7:
        return 0;  // BEL draws nothing
    case 0:
        return put_character(s, ' ', out);  // NUL: a blank cell
    case '\t': {
        int n = 0;
        do
            n += put_character(s, ' ', out + n);
        while (s.column % 8 != 0);
        return n;
    }
    default:
        return put_character(s, static_cast<char>(byte), out);
    }
}

int finish_screen(ansi_screen& s, char* out)
{
    int n = 0;
    for (int i = 0; i < s.held_length; i++)
        n += put_character(s, s.held[i], out + n);
    s.held_length = 0;
    int last = ansi_rows - 1;
    while (last >= 0 && row_is_blank(s, last))
        last--;
    int column = s.column < ansi_columns ? s.column : ansi_columns;
    if (s.row > last) {
        for (int r = 0; r < s.row; r++)
            n += row_text(s, r, true, 0, out + n);
        std::memset(out + n, ' ', static_cast<size_t>(column));
        return n + column;
    }
    for (int r = 0; r < last; r++)
        n += row_text(s, r, true, 0, out + n);
    return n + row_text(s, last, false, s.row == last ? column : 0, out + n);
}

int draw_glyph(ansi_screen& s, int byte, char* out)
{
    if (s.ended || s.state == in_string)
        return 0;
    int n = 0;
    while (s.held_length > 0)  // what is drawn anew may be held again
        n += draw_held(s, s.held_length, out + n);
    if (s.ended)
        return n;
    // A lone ESC, or a sequence that a character breaks off, is dropped.
    s.state = in_text;
    return n + put_character(s, static_cast<char>(byte), out + n);
}
