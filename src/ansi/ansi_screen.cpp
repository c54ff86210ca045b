// The screen of a DOS ANSI driver: 80 columns and 25 rows, the cursor held
// inside them, a line feed at the bottom row scrolling the screen up by one
// row. A row that scrolls off the top is final and leaves as text at once.
#include "ansi/ansi_screen.h"

#include <cstring>

namespace {

enum parse_state { in_text, after_escape, in_sequence };

constexpr int escape = 27;
constexpr int largest_parameter = 9999;  // more rows or columns than any screen has

// The row's characters up to its last non-blank one, then LF unless the
// row is full; `whole` false leaves the LF out and pads up to `at_least`.
int row_text(const char* cells, bool whole, int at_least, char* out)
{
    int length = ansi_columns;
    while (length > 0 && cells[length - 1] == ' ')
        length--;
    if (length < at_least)
        length = at_least;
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
    int n = row_text(s.cells[0], true, 0, out);
    std::memmove(s.cells[0], s.cells[1], sizeof s.cells - sizeof s.cells[0]);
    std::memset(s.cells[ansi_rows - 1], ' ', ansi_columns);
    return n;
}

// Draws a character at the cursor; after the last column the cursor goes
// on at the start of the next row.
int put_character(ansi_screen& s, char c, char* out)
{
    s.cells[s.row][s.column] = c;
    if (++s.column < ansi_columns)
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
        s.column = clamp(s.column + count_of(s, 0), 0, ansi_columns - 1);
        break;
    case 'D':
        s.column = clamp(s.column - count_of(s, 0), 0, ansi_columns - 1);
        break;
    case 'H':
    case 'f':
        s.row = clamp(count_of(s, 0), 1, ansi_rows) - 1;
        s.column = clamp(count_of(s, 1), 1, ansi_columns) - 1;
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
            std::memset(s.cells, ' ', sizeof s.cells);
            s.row = 0;
            s.column = 0;
        }
        break;
    case 'K':
        if (s.parameters[0] == 0)
            std::memset(&s.cells[s.row][s.column], ' ', static_cast<size_t>(ansi_columns - s.column));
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

}  // namespace

void start_screen(ansi_screen& s)
{
    std::memset(&s, 0, sizeof s);
    std::memset(s.cells, ' ', sizeof s.cells);
    s.state = in_text;
}

int draw_byte(ansi_screen& s, int byte, char* out)
{
    byte &= 0xFF;
    int previous = s.previous;
    s.previous = byte;
    if (s.ended)
        return 0;
    if (s.state == after_escape) {
        s.state = in_text;
        if (byte == '[') {
            s.state = in_sequence;
            std::memset(s.parameters, 0, sizeof s.parameters);
            s.current = 0;
            s.private_sequence = false;
            return 0;
        }
        // A lone ESC is dropped; the byte after it is drawn as usual.
    } else if (s.state == in_sequence && sequence_byte(s, byte)) {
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
        if (previous != '\r' && s.column != 0)
            s.bare_line_feeds++;
        return line_feed(s, out);
    case '\b':
        if (s.column > 0)
            s.column--;
        return 0;
    case 0:
    case 7:
        return 0;  // NUL and BEL draw nothing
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
    int last = ansi_rows - 1;
    while (last >= 0 && row_text(s.cells[last], false, 0, out) == 0)
        last--;
    int n = 0;
    if (s.row > last) {
        for (int r = 0; r < s.row; r++)
            n += row_text(s.cells[r], true, 0, out + n);
        std::memset(out + n, ' ', static_cast<size_t>(s.column));
        return n + s.column;
    }
    for (int r = 0; r < last; r++)
        n += row_text(s.cells[r], true, 0, out + n);
    return n + row_text(s.cells[last], false, s.row == last ? s.column : 0, out + n);
}
