// The UTF-8 decoder and the code page 437 mapping: box drawing, block
// elements and shades from the tables below, everything else from the C
// library's CP437 converter.
#include "text/utf8_input.h"

#include <cerrno>
#include <iconv.h>

#include "base/options.h"

namespace {

struct code_pair {
    uint16_t code_point;
    unsigned char cp437;
};

// Every box-drawing code point to its code page 437 shape: heavy lines as
// double lines, arcs as single corners, dashed lines as solid ones, half
// lines as whole ones; where an arm's weight differs along one axis, the
// heavier weight wins, as code page 437 keeps one weight per axis.
constexpr code_pair box_drawing[128] = {
    {0x2500, 0xC4},  // ─ -> ─  light horizontal
    {0x2501, 0xCD},  // ━ -> ═  heavy horizontal
    {0x2502, 0xB3},  // │ -> │  light vertical
    {0x2503, 0xBA},  // ┃ -> ║  heavy vertical
    {0x2504, 0xC4},  // ┄ -> ─  light triple dash horizontal
    {0x2505, 0xCD},  // ┅ -> ═  heavy triple dash horizontal
    {0x2506, 0xB3},  // ┆ -> │  light triple dash vertical
    {0x2507, 0xBA},  // ┇ -> ║  heavy triple dash vertical
    {0x2508, 0xC4},  // ┈ -> ─  light quadruple dash horizontal
    {0x2509, 0xCD},  // ┉ -> ═  heavy quadruple dash horizontal
    {0x250A, 0xB3},  // ┊ -> │  light quadruple dash vertical
    {0x250B, 0xBA},  // ┋ -> ║  heavy quadruple dash vertical
    {0x250C, 0xDA},  // ┌ -> ┌  light down and right
    {0x250D, 0xD5},  // ┍ -> ╒  down light and right heavy
    {0x250E, 0xD6},  // ┎ -> ╓  down heavy and right light
    {0x250F, 0xC9},  // ┏ -> ╔  heavy down and right
    {0x2510, 0xBF},  // ┐ -> ┐  light down and left
    {0x2511, 0xB8},  // ┑ -> ╕  down light and left heavy
    {0x2512, 0xB7},  // ┒ -> ╖  down heavy and left light
    {0x2513, 0xBB},  // ┓ -> ╗  heavy down and left
    {0x2514, 0xC0},  // └ -> └  light up and right
    {0x2515, 0xD4},  // ┕ -> ╘  up light and right heavy
    {0x2516, 0xD3},  // ┖ -> ╙  up heavy and right light
    {0x2517, 0xC8},  // ┗ -> ╚  heavy up and right
    {0x2518, 0xD9},  // ┘ -> ┘  light up and left
    {0x2519, 0xBE},  // ┙ -> ╛  up light and left heavy
    {0x251A, 0xBD},  // ┚ -> ╜  up heavy and left light
    {0x251B, 0xBC},  // ┛ -> ╝  heavy up and left
    {0x251C, 0xC3},  // ├ -> ├  light vertical and right
    {0x251D, 0xC6},  // ┝ -> ╞  vertical light and right heavy
    {0x251E, 0xC7},  // ┞ -> ╟  up heavy and right down light
    {0x251F, 0xC7},  // ┟ -> ╟  down heavy and right up light
    {0x2520, 0xC7},  // ┠ -> ╟  vertical heavy and right light
    {0x2521, 0xCC},  // ┡ -> ╠  down light and right up heavy
    {0x2522, 0xCC},  // ┢ -> ╠  up light and right down heavy
    {0x2523, 0xCC},  // ┣ -> ╠  heavy vertical and right
    {0x2524, 0xB4},  // ┤ -> ┤  light vertical and left
    {0x2525, 0xB5},  // ┥ -> ╡  vertical light and left heavy
    {0x2526, 0xB6},  // ┦ -> ╢  up heavy and left down light
    {0x2527, 0xB6},  // ┧ -> ╢  down heavy and left up light
    {0x2528, 0xB6},  // ┨ -> ╢  vertical heavy and left light
    {0x2529, 0xB9},  // ┩ -> ╣  down light and left up heavy
    {0x252A, 0xB9},  // ┪ -> ╣  up light and left down heavy
    {0x252B, 0xB9},  // ┫ -> ╣  heavy vertical and left
    {0x252C, 0xC2},  // ┬ -> ┬  light down and horizontal
    {0x252D, 0xD1},  // ┭ -> ╤  left heavy and right down light
    {0x252E, 0xD1},  // ┮ -> ╤  right heavy and left down light
    {0x252F, 0xD1},  // ┯ -> ╤  down light and horizontal heavy
    {0x2530, 0xD2},  // ┰ -> ╥  down heavy and horizontal light
    {0x2531, 0xCB},  // ┱ -> ╦  right light and left down heavy
    {0x2532, 0xCB},  // ┲ -> ╦  left light and right down heavy
    {0x2533, 0xCB},  // ┳ -> ╦  heavy down and horizontal
    {0x2534, 0xC1},  // ┴ -> ┴  light up and horizontal
    {0x2535, 0xCF},  // ┵ -> ╧  left heavy and right up light
    {0x2536, 0xCF},  // ┶ -> ╧  right heavy and left up light
    {0x2537, 0xCF},  // ┷ -> ╧  up light and horizontal heavy
    {0x2538, 0xD0},  // ┸ -> ╨  up heavy and horizontal light
    {0x2539, 0xCA},  // ┹ -> ╩  right light and left up heavy
    {0x253A, 0xCA},  // ┺ -> ╩  left light and right up heavy
    {0x253B, 0xCA},  // ┻ -> ╩  heavy up and horizontal
    {0x253C, 0xC5},  // ┼ -> ┼  light vertical and horizontal
    {0x253D, 0xD8},  // ┽ -> ╪  left heavy and right vertical light
    {0x253E, 0xD8},  // ┾ -> ╪  right heavy and left vertical light
    {0x253F, 0xD8},  // ┿ -> ╪  vertical light and horizontal heavy
    {0x2540, 0xD7},  // ╀ -> ╫  up heavy and down horizontal light
    {0x2541, 0xD7},  // ╁ -> ╫  down heavy and up horizontal light
    {0x2542, 0xD7},  // ╂ -> ╫  vertical heavy and horizontal light
    {0x2543, 0xCE},  // ╃ -> ╬  left up heavy and right down light
    {0x2544, 0xCE},  // ╄ -> ╬  right up heavy and left down light
    {0x2545, 0xCE},  // ╅ -> ╬  left down heavy and right up light
    {0x2546, 0xCE},  // ╆ -> ╬  right down heavy and left up light
    {0x2547, 0xCE},  // ╇ -> ╬  down light and up horizontal heavy
    {0x2548, 0xCE},  // ╈ -> ╬  up light and down horizontal heavy
    {0x2549, 0xCE},  // ╉ -> ╬  right light and left vertical heavy
    {0x254A, 0xCE},  // ╊ -> ╬  left light and right vertical heavy
    {0x254B, 0xCE},  // ╋ -> ╬  heavy vertical and horizontal
    {0x254C, 0xC4},  // ╌ -> ─  light double dash horizontal
    {0x254D, 0xCD},  // ╍ -> ═  heavy double dash horizontal
    {0x254E, 0xB3},  // ╎ -> │  light double dash vertical
    {0x254F, 0xBA},  // ╏ -> ║  heavy double dash vertical
    {0x2550, 0xCD},  // ═ -> ═  double horizontal
    {0x2551, 0xBA},  // ║ -> ║  double vertical
    {0x2552, 0xD5},  // ╒ -> ╒  down single and right double
    {0x2553, 0xD6},  // ╓ -> ╓  down double and right single
    {0x2554, 0xC9},  // ╔ -> ╔  double down and right
    {0x2555, 0xB8},  // ╕ -> ╕  down single and left double
    {0x2556, 0xB7},  // ╖ -> ╖  down double and left single
    {0x2557, 0xBB},  // ╗ -> ╗  double down and left
    {0x2558, 0xD4},  // ╘ -> ╘  up single and right double
    {0x2559, 0xD3},  // ╙ -> ╙  up double and right single
    {0x255A, 0xC8},  // ╚ -> ╚  double up and right
    {0x255B, 0xBE},  // ╛ -> ╛  up single and left double
    {0x255C, 0xBD},  // ╜ -> ╜  up double and left single
    {0x255D, 0xBC},  // ╝ -> ╝  double up and left
    {0x255E, 0xC6},  // ╞ -> ╞  vertical single and right double
    {0x255F, 0xC7},  // ╟ -> ╟  vertical double and right single
    {0x2560, 0xCC},  // ╠ -> ╠  double vertical and right
    {0x2561, 0xB5},  // ╡ -> ╡  vertical single and left double
    {0x2562, 0xB6},  // ╢ -> ╢  vertical double and left single
    {0x2563, 0xB9},  // ╣ -> ╣  double vertical and left
    {0x2564, 0xD1},  // ╤ -> ╤  down single and horizontal double
    {0x2565, 0xD2},  // ╥ -> ╥  down double and horizontal single
    {0x2566, 0xCB},  // ╦ -> ╦  double down and horizontal
    {0x2567, 0xCF},  // ╧ -> ╧  up single and horizontal double
    {0x2568, 0xD0},  // ╨ -> ╨  up double and horizontal single
    {0x2569, 0xCA},  // ╩ -> ╩  double up and horizontal
    {0x256A, 0xD8},  // ╪ -> ╪  vertical single and horizontal double
    {0x256B, 0xD7},  // ╫ -> ╫  vertical double and horizontal single
    {0x256C, 0xCE},  // ╬ -> ╬  double vertical and horizontal
    {0x256D, 0xDA},  // ╭ -> ┌  light arc down and right
    {0x256E, 0xBF},  // ╮ -> ┐  light arc down and left
    {0x256F, 0xD9},  // ╯ -> ┘  light arc up and left
    {0x2570, 0xC0},  // ╰ -> └  light arc up and right
    {0x2571, 0x2F},  // ╱ -> /  light diagonal upper right to lower left
    {0x2572, 0x5C},  // ╲ -> \  light diagonal upper left to lower right
    {0x2573, 0x58},  // ╳ -> X  light diagonal cross
    {0x2574, 0xC4},  // ╴ -> ─  light left
    {0x2575, 0xB3},  // ╵ -> │  light up
    {0x2576, 0xC4},  // ╶ -> ─  light right
    {0x2577, 0xB3},  // ╷ -> │  light down
    {0x2578, 0xCD},  // ╸ -> ═  heavy left
    {0x2579, 0xBA},  // ╹ -> ║  heavy up
    {0x257A, 0xCD},  // ╺ -> ═  heavy right
    {0x257B, 0xBA},  // ╻ -> ║  heavy down
    {0x257C, 0xCD},  // ╼ -> ═  light left and heavy right
    {0x257D, 0xBA},  // ╽ -> ║  light up and heavy down
    {0x257E, 0xCD},  // ╾ -> ═  heavy left and light right
    {0x257F, 0xBA},  // ╿ -> ║  heavy up and light down
};

// Block elements and shades: the eighths to the nearest half or full block
// (the lowest eighth to the underscore, the thin edge eighths to the single
// line), quadrants to the half block of their row, two diagonal quadrants
// to the medium shade, three quadrants to the full block.
constexpr code_pair block_elements[32] = {
    {0x2580, 0xDF},  // ▀ upper half block
    {0x2581, 0x5F},  // ▁ lower one eighth -> _
    {0x2582, 0xDC},  // ▂ lower one quarter -> ▄
    {0x2583, 0xDC},  // ▃ lower three eighths -> ▄
    {0x2584, 0xDC},  // ▄ lower half block
    {0x2585, 0xDC},  // ▅ lower five eighths -> ▄
    {0x2586, 0xDB},  // ▆ lower three quarters -> █
    {0x2587, 0xDB},  // ▇ lower seven eighths -> █
    {0x2588, 0xDB},  // █ full block
    {0x2589, 0xDB},  // ▉ left seven eighths -> █
    {0x258A, 0xDB},  // ▊ left three quarters -> █
    {0x258B, 0xDD},  // ▋ left five eighths -> ▌
    {0x258C, 0xDD},  // ▌ left half block
    {0x258D, 0xDD},  // ▍ left three eighths -> ▌
    {0x258E, 0xDD},  // ▎ left one quarter -> ▌
    {0x258F, 0xB3},  // ▏ left one eighth -> │
    {0x2590, 0xDE},  // ▐ right half block
    {0x2591, 0xB0},  // ░ light shade
    {0x2592, 0xB1},  // ▒ medium shade
    {0x2593, 0xB2},  // ▓ dark shade
    {0x2594, 0xDF},  // ▔ upper one eighth -> ▀
    {0x2595, 0xB3},  // ▕ right one eighth -> │
    {0x2596, 0xDC},  // ▖ quadrant lower left -> ▄
    {0x2597, 0xDC},  // ▗ quadrant lower right -> ▄
    {0x2598, 0xDF},  // ▘ quadrant upper left -> ▀
    {0x2599, 0xDB},  // ▙ three quadrants -> █
    {0x259A, 0xB1},  // ▚ upper left and lower right -> ▒
    {0x259B, 0xDB},  // ▛ three quadrants -> █
    {0x259C, 0xDB},  // ▜ three quadrants -> █
    {0x259D, 0xDF},  // ▝ quadrant upper right -> ▀
    {0x259E, 0xB1},  // ▞ upper right and lower left -> ▒
    {0x259F, 0xDB},  // ▟ three quadrants -> █
};

// The C library's converter for all the rest, opened on first use.
int converted_by_iconv(uint32_t code_point)
{
    static iconv_t to_cp437 = iconv_open("CP437", "UTF-32LE");
    if (to_cp437 == reinterpret_cast<iconv_t>(-1))
        return -1;
    char in[4] = {static_cast<char>(code_point & 0xFF), static_cast<char>((code_point >> 8) & 0xFF),
                  static_cast<char>((code_point >> 16) & 0xFF), static_cast<char>(code_point >> 24)};
    char out[4];
    char* in_p = in;
    char* out_p = out;
    size_t in_left = sizeof in;
    size_t out_left = sizeof out;
    size_t done = iconv(to_cp437, &in_p, &in_left, &out_p, &out_left);
    iconv(to_cp437, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    if (done == static_cast<size_t>(-1) || out_p - out != 1)
        return -1;
    return static_cast<unsigned char>(out[0]);
}

// The symbols that the screen shows for the control bytes: code page 437
// has them, though iconv maps those bytes to the control characters. Under
// --text they print, so the UTF-8 forms come to their bytes.
constexpr uint32_t screen_symbols[32] = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // ☺ ☻ ♥ ♦ ♣ ♠ •
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // ► ◄ ↕ ‼ ¶ § ▬ ↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // ↑ ↓ → ← ∟ ↔ ▲ ▼
};

int screen_symbol_byte(uint32_t code_point)
{
    if (code_point == 0x2302)  // ⌂
        return 0x7F;
    for (int b = 1; b < 32; b++)
        if (screen_symbols[b] == code_point && b != '\t' && b != '\n' && b != '\r')
            return b;
    return -1;
}

// The byte for a character without a form: '?', which has no glyph; under
// --text, where '?' prints, 0xFF, which has no glyph either and like '?'
// counts as a character of the page.
char stand_in_byte()
{
    return extension.text ? '\xFF' : no_glyph_byte;
}

// Counts the character just decoded; a line feed starts the next line.
void advance(utf8_decoder& d, int cp437)
{
    if (cp437 == '\n') {
        d.line++;
        d.column = 1;
    } else {
        d.column++;
    }
}

// A malformed sequence prints as one character without a glyph.
int malformed(utf8_decoder& d, char* out)
{
    utf8_report& r = d.report;
    if (r.bad_count++ == 0) {
        r.bad_line = d.line;
        r.bad_column = d.column;
        r.bad_byte = d.lead;
    }
    d.needed = 0;
    d.started = true;
    d.symbol = false;
    d.after_escape = false;
    out[0] = stand_in_byte();
    advance(d, out[0]);
    return 1;
}

// A whole code point: its byte, unless it is the byte-order mark at the start.
int complete(utf8_decoder& d, uint32_t code_point, char* out)
{
    bool first = !d.started;
    d.started = true;
    if (first && code_point == 0xFEFF)
        return 0;
    // A check of the input's form maps nothing: the C library's converter,
    // which cp437_of opens for characters outside its tables, then stays
    // unloaded in a run that never reads UTF-8.
    int cp437 = d.checking_only && code_point >= 0x80 ? no_glyph_byte : cp437_of(code_point);
    if (cp437 < 0) {
        utf8_report& r = d.report;
        if (r.unmappable_count++ == 0) {
            r.unmappable_line = d.line;
            r.unmappable_column = d.column;
            r.unmappable_code = code_point;
        }
        cp437 = static_cast<unsigned char>(stand_in_byte());
    }
    out[0] = static_cast<char>(cp437);
    d.symbol = code_point >= 0x80 && (cp437 < 0x20 || cp437 == 0x7F);
    if (d.after_escape && code_point == '[')
        d.report.escape_sequence = true;
    d.after_escape = code_point == 0x1B;
    advance(d, cp437);
    return 1;
}

// The start of a sequence: an ASCII byte is whole at once; a lead byte sets
// how many continuation bytes follow and the range the first must lie in,
// which rules out overlong forms, surrogates and code points past U+10FFFF.
int start(utf8_decoder& d, int byte, char* out)
{
    d.lead = byte;
    d.lower = 0x80;
    d.upper = 0xBF;
    if (byte < 0x80)
        return complete(d, static_cast<uint32_t>(byte), out);
    if (byte >= 0xC2 && byte <= 0xDF) {
        d.needed = 1;
        d.code = static_cast<uint32_t>(byte & 0x1F);
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        d.needed = 2;
        d.code = static_cast<uint32_t>(byte & 0x0F);
        if (byte == 0xE0)
            d.lower = 0xA0;
        if (byte == 0xED)
            d.upper = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        d.needed = 3;
        d.code = static_cast<uint32_t>(byte & 0x07);
        if (byte == 0xF0)
            d.lower = 0x90;
        if (byte == 0xF4)
            d.upper = 0x8F;
    } else {
        return malformed(d, out);  // a stray continuation byte, C0, C1 or F5..FF
    }
    return 0;
}

}  // namespace

int cp437_of(uint32_t code_point)
{
    if (code_point < 0x80)
        return static_cast<int>(code_point);
    if (code_point >= 0x2500 && code_point <= 0x257F)
        return box_drawing[code_point - 0x2500].cp437;
    if (code_point >= 0x2580 && code_point <= 0x259F)
        return block_elements[code_point - 0x2580].cp437;
    int converted = converted_by_iconv(code_point);
    if (converted < 0 && extension.text)
        return screen_symbol_byte(code_point);
    return converted;
}

int utf8_feed(utf8_decoder& d, int byte, char out[2])
{
    if (d.needed == 0)
        return byte < 0 ? 0 : start(d, byte, out);
    if (byte >= d.lower && byte <= d.upper) {
        d.code = (d.code << 6) | static_cast<uint32_t>(byte & 0x3F);
        d.lower = 0x80;
        d.upper = 0xBF;
        if (--d.needed == 0)
            return complete(d, d.code, out);
        return 0;
    }
    // The sequence broke off: it counts as one malformed character, and the
    // byte that broke it starts afresh.
    int n = malformed(d, out);
    if (byte >= 0)
        n += start(d, byte, out + n);
    return n;
}

int read_utf8_input(std::FILE* file, char* buffer, int limit, utf8_report& report)
{
    utf8_decoder decoder;
    int n = 0;
    bool at_end = false;
    while (n < limit) {
        int c = std::getc(file);
        if (c == EOF && std::ferror(file)) {
            buffer[n] = 0;
            return -1;
        }
        char out[2];
        int made = utf8_feed(decoder, c == EOF ? -1 : c, out);
        for (int i = 0; i < made && n < limit; i++)
            buffer[n++] = out[i];
        if (c == EOF) {
            at_end = true;
            break;
        }
    }
    // The end-of-file byte, as the code page 437 reader stores it.
    if (at_end && n < limit)
        buffer[n++] = static_cast<char>(0xFF);
    buffer[n] = 0;
    report = decoder.report;
    return n;
}

bool is_utf8_box_drawing(const char* bytes, int n, bool complete)
{
    utf8_decoder decoder;
    decoder.checking_only = true;
    long boxes = 0;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    for (int i = 0; i < n; i++) {
        char out[2];
        utf8_feed(decoder, b[i], out);
        // U+2500 to U+259F are E2 94 80 to E2 96 9F.
        if (b[i] == 0xE2 && i + 2 < n && b[i + 1] >= 0x94 && b[i + 1] <= 0x96 && (b[i + 1] < 0x96 || b[i + 2] <= 0x9F))
            boxes++;
    }
    if (complete) {
        char out[2];
        utf8_feed(decoder, -1, out);
    }
    return boxes > 0 && decoder.report.bad_count == 0;
}

bool is_code_page_437_text(const char* bytes, int n, bool complete)
{
    utf8_decoder decoder;
    decoder.checking_only = true;
    long characters = 0;  // well-formed characters beyond ASCII
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    for (int i = 0; i < n; i++) {
        long bad_before = decoder.report.bad_count;
        char out[2];
        if (utf8_feed(decoder, b[i], out) > 0 && b[i] >= 0x80 && decoder.report.bad_count == bad_before)
            characters++;
    }
    if (complete) {
        char out[2];
        utf8_feed(decoder, -1, out);
    }
    return decoder.report.bad_count > characters;
}
