// Reading the text of a run through the UTF-8 decoder and the ANSI screen.
#include "document/text_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The input's next byte: from the bytes read ahead, then from the file.
int next_input_byte(text_source& s)
{
    if (s.ahead_taken < s.ahead_length)
        return static_cast<unsigned char>(s.ahead[s.ahead_taken++]);
    if (s.ahead_reached_end)
        return EOF;
    int c = getc_unlocked(s.file);
    if (c == EOF && std::ferror(s.file))
        s.error = errno != 0 ? errno : EIO;
    return c;
}

// Looks at `n` more bytes of the input (`previous` the byte before them,
// -1 at the start) for what tells BBS text with colour codes made of
// control bytes: such a code, and no escape sequence anywhere.
// `control_codes` is false for good once an ESC has been seen.
void look_for_codes(const char* bytes, long n, int& previous, bool& control_codes)
{
    if (previous == 27)
        return;
    for (long i = 0; i < n; i++) {
        int byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 27) {
            control_codes = false;
            previous = 27;
            return;
        }
        if (shows_control_codes(previous, byte))
            control_codes = true;
        previous = byte;
    }
}

// Starts the screen when its first byte is to be drawn, from what is known
// of the whole input then (see text_source.h).
void begin_drawing(text_source& s)
{
    int width = s.file_known ? s.file_width : s.tail_known ? s.sauce.width : 0;
    bool control_codes = s.file_has_control_codes;  // false unless a file was looked at
    if (!s.file_known) {
        int previous = -1;
        look_for_codes(s.tail, s.tail_length, previous, control_codes);
    }
    start_screen(s.screen, width, control_codes);
    s.drawing = true;
}

// The input's next byte for the screen, or EOF after the last one: the
// input's bytes through the ring, less the SAUCE record and its comments.
int next_drawn_byte(text_source& s)
{
    while (!s.tail_known) {
        int c = next_input_byte(s);
        if (c == EOF) {
            if (s.error != 0)
                return EOF;
            std::rotate(s.tail, s.tail + s.tail_start, s.tail + s.tail_length);
            s.tail_start = 0;
            s.tail_known = true;
            s.sauce = find_sauce(s.tail, s.tail_length);
            if (!s.drawing)
                begin_drawing(s);
            int wanted = std::min(s.sauce.width, ansi_widest);
            s.sauce_late = wanted > s.screen.width;
            break;
        }
        if (s.tail_length < sauce_most_trailer) {
            s.tail[s.tail_length++] = static_cast<char>(c);
            continue;
        }
        if (!s.drawing)
            begin_drawing(s);
        int oldest = static_cast<unsigned char>(s.tail[s.tail_start]);
        s.tail[s.tail_start] = static_cast<char>(c);
        s.tail_start = (s.tail_start + 1) % sauce_most_trailer;
        return oldest;
    }
    if (s.tail_start < s.tail_length - s.sauce.length)
        return static_cast<unsigned char>(s.tail[s.tail_start++]);
    return EOF;
}

// A regular file, before it is drawn: whether it holds an ESC byte, and
// the width of a SAUCE record at its end; then back to where it was. A
// file that cannot be looked at so is judged as a pipe is.
void look_at_file(text_source& s)
{
    off_t here = ftello(s.file);
    if (here < 0)
        return;
    off_t start = here - s.ahead_length;
    int previous = -1;
    bool control_codes = false;
    look_for_codes(s.ahead, s.ahead_length, previous, control_codes);
    while (previous != 27) {
        size_t n = std::fread(s.made, 1, read_piece, s.file);
        if (n == 0)
            break;
        look_for_codes(s.made, static_cast<long>(n), previous, control_codes);
    }
    bool looked = !std::ferror(s.file) && fseeko(s.file, 0, SEEK_END) == 0;
    off_t end = looked ? ftello(s.file) : -1;
    off_t from = std::max(start, end - static_cast<off_t>(sauce_most_trailer));
    size_t got = 0;
    if (end >= start && fseeko(s.file, from, SEEK_SET) == 0)
        got = std::fread(s.tail, 1, static_cast<size_t>(end - from), s.file);
    looked = looked && end >= start && got == static_cast<size_t>(end - from);
    std::clearerr(s.file);
    if (fseeko(s.file, here, SEEK_SET) != 0) {
        s.error = errno != 0 ? errno : EIO;
        return;
    }
    if (!looked)
        return;
    s.file_known = true;
    s.file_has_control_codes = control_codes;
    s.file_width = find_sauce(s.tail, static_cast<long>(got)).width;
}

// The text has come to its end: the screen's rows, then the end-of-file
// byte, or the NUL that ended it.
void end_text(text_source& s, bool at_nul)
{
    if (s.ansi) {
        if (!s.drawing)
            begin_drawing(s);  // a read failed before anything was drawn
        s.made_length += finish_screen(s.screen, s.made + s.made_length);
    }
    s.made[s.made_length++] = at_nul ? 0 : static_cast<char>(0xFF);
    s.text_ended = true;
    s.ended_at_nul = at_nul;
}

// One code page 437 byte of the input, after the decoding. `glyph`: the
// decoding made it of the screen's symbol for a control byte, which the
// screen draws as that symbol (a UTF-8 ← is no ESC, → no SUB).
void take(text_source& s, int byte, bool glyph)
{
    if (s.text_ended)
        return;
    if (!s.ansi && byte == 0) {
        end_text(s, true);
    } else if (!s.ansi) {
        s.made[s.made_length++] = static_cast<char>(byte);
    } else {
        char* out = s.made + s.made_length;
        s.made_length += glyph ? draw_glyph(s.screen, byte, out) : draw_byte(s.screen, byte, out);
        if (s.screen.ended)
            end_text(s, false);  // SUB: what follows is no part of the drawing
    }
}

// Reads input bytes through the decoder and the screen until some text is
// made or the text has ended.
void make_text(text_source& s)
{
    s.made_length = 0;
    s.made_taken = 0;
    while (s.made_length == 0 && !s.text_ended) {
        // Input that draws nothing (a screen that never scrolls) would keep
        // this loop going for as long as it lasts.
        if (s.input_bound > 0 && s.input_taken >= s.input_bound) {
            if (s.ansi) {
                if (!s.drawing)
                    begin_drawing(s);
                s.made_length += finish_screen(s.screen, s.made + s.made_length);
            }
            s.text_ended = true;
            s.cut = true;
            return;
        }
        s.input_taken++;
        int c = s.ansi ? next_drawn_byte(s) : next_input_byte(s);
        if (c == EOF && s.error != 0) {
            s.text_ended = true;
            return;
        }
        char decoded[2];
        int n = 1;
        decoded[0] = static_cast<char>(c);
        if (s.utf8)
            n = utf8_feed(s.decoder, c == EOF ? -1 : c, decoded);
        else if (c == EOF)
            n = 0;
        for (int i = 0; i < n; i++)
            take(s, static_cast<unsigned char>(decoded[i]), s.utf8 && s.decoder.symbol && i == n - 1);
        if (c == EOF && !s.text_ended)
            end_text(s, false);
    }
}

// A piece of plain code page 437 input, whose bytes are the text's: up to
// its first NUL, which ends the text.
void make_plain_text(text_source& s)
{
    s.made_length = 0;
    s.made_taken = 0;
    int n = 0;
    if (s.ahead_taken < s.ahead_length) {
        n = s.ahead_length - s.ahead_taken < read_piece ? s.ahead_length - s.ahead_taken : read_piece;
        std::memcpy(s.made, s.ahead + s.ahead_taken, static_cast<size_t>(n));
        s.ahead_taken += n;
    } else if (!s.ahead_reached_end && s.in_pieces) {
        n = static_cast<int>(std::fread(s.made, 1, read_piece, s.file));
        if (n == 0 && std::ferror(s.file))
            s.error = errno != 0 ? errno : EIO;
    } else if (!s.ahead_reached_end) {
        int c = getc_unlocked(s.file);
        if (c != EOF)
            s.made[n++] = static_cast<char>(c);
        else if (std::ferror(s.file))
            s.error = errno != 0 ? errno : EIO;
    }
    if (n == 0) {
        if (s.error != 0)
            s.text_ended = true;
        else
            end_text(s, false);
        return;
    }
    const void* nul = std::memchr(s.made, 0, static_cast<size_t>(n));
    s.made_length = n;
    if (nul != nullptr) {
        s.made_length = static_cast<int>(static_cast<const char*>(nul) - s.made) + 1;
        s.after_nul = s.made_length;
        s.made_length_read = n;
        s.text_ended = true;
        s.ended_at_nul = true;
    }
}

}  // namespace

void start_source(text_source& s, std::FILE* file, bool utf8, bool ansi, bool in_pieces)
{
    s.file = file;
    s.utf8 = utf8;
    s.ansi = ansi;
    s.in_pieces = in_pieces;
    s.ahead_length = 0;
    s.ahead_taken = 0;
    s.ahead_reached_end = false;
    s.decoder = utf8_decoder{};
    s.tail_start = 0;
    s.tail_length = 0;
    s.tail_known = false;
    s.sauce = sauce_trailer{0, 0};
    s.drawing = false;
    s.sauce_late = false;
    s.file_known = false;
    s.file_width = 0;
    s.file_has_control_codes = false;
    s.made_length = 0;
    s.made_taken = 0;
    s.after_nul = 0;
    s.made_length_read = 0;
    s.text_ended = false;
    s.ended_at_nul = false;
    s.error = 0;
    s.input_bound = 0;
    s.input_taken = 0;
    s.cut = false;
    while (s.ahead_length < read_ahead) {
        int c = getc_unlocked(file);
        if (c == EOF) {
            if (std::ferror(file))
                s.error = errno != 0 ? errno : EIO;
            s.ahead_reached_end = true;
            break;
        }
        s.ahead[s.ahead_length++] = static_cast<char>(c);
    }
    if (ansi && in_pieces && !s.ahead_reached_end)
        look_at_file(s);
}

int refill_source(text_source& s)
{
    if (s.text_ended)
        return -1;
    if (s.utf8 || s.ansi)
        make_text(s);
    else
        make_plain_text(s);
    if (s.made_taken == s.made_length)
        return -1;
    return static_cast<unsigned char>(s.made[s.made_taken++]);
}

bool input_goes_on(text_source& s, long limit)
{
    for (long n = 0; n < limit; n++) {
        int c = s.after_nul < s.made_length_read ? static_cast<unsigned char>(s.made[s.after_nul++])
                                                 : next_input_byte(s);
        if (c == EOF)
            return false;
        if (!is_blank_byte(c))
            return true;
    }
    return false;
}
