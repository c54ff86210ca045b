// Fuzz target over the ANSI screen: any bytes, judged and drawn as a file
// is. A SAUCE record at the end is found and not drawn, its width setting
// the screen's; without an ESC byte the bytes are BBS text, where Ctrl-A and
// Ctrl-C begin codes. The cursor stays on the screen, every byte gives out
// at most ansi_byte_text and the end at most one screen, and the text given
// out holds none of the bytes that the screen acts on: only characters and
// the LF that ends a row.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ansi/ansi_screen.h"
#include "ansi/sauce.h"

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    sauce_trailer sauce = find_sauce(bytes, static_cast<long>(size));
    check(sauce.length >= 0 && static_cast<size_t>(sauce.length) <= size && sauce.length <= sauce_most_trailer);
    bool control_codes = std::memchr(data, 27, size) == nullptr;
    static ansi_screen screen;
    start_screen(screen, sauce.width, control_codes);
    check(screen.width >= ansi_columns && screen.width <= ansi_widest);
    std::string text;
    char out[ansi_screen_text];
    for (size_t i = 0; i < size - static_cast<size_t>(sauce.length); i++) {
        int n = draw_byte(screen, data[i], out);
        check(n >= 0 && n <= ansi_byte_text);
        check(screen.row >= 0 && screen.row < ansi_rows && screen.column >= 0 && screen.column < screen.width);
        check(screen.held_length >= 0 && screen.held_length < ansi_code_length);
        text.append(out, static_cast<size_t>(n));
    }
    int n = finish_screen(screen, out);
    check(n >= 0 && n <= ansi_screen_text);
    text.append(out, static_cast<size_t>(n));
    for (char c : text) {
        unsigned char b = static_cast<unsigned char>(c);
        check(b != 0 && b != 7 && b != 8 && b != 9 && b != 13 && b != 0x1A && b != 0x1B);
    }
    return 0;
}
