// Fuzz target over the ANSI screen: any bytes, drawn one at a time. The
// cursor stays on the screen, every byte gives out at most one row and the
// end at most one screen, and the text given out holds none of the bytes
// that the screen acts on: only characters and the LF that ends a row.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ansi/ansi_screen.h"

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ansi_screen screen;
    start_screen(screen, ansi_columns, false);
    std::string text;
    char out[ansi_screen_text];
    for (size_t i = 0; i < size; i++) {
        int n = draw_byte(screen, data[i], out);
        check(n >= 0 && n <= ansi_row_text);
        check(screen.row >= 0 && screen.row < ansi_rows && screen.column >= 0 && screen.column < ansi_columns);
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
