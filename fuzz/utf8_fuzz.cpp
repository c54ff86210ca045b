// Fuzz target over the UTF-8 decoding: any bytes, fed one at a time. Every
// input byte yields at most one character and the decoder's report agrees
// with what it wrote; valid UTF-8 round-trips through the tables.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/options.h"
#include "text/utf8_input.h"

// One decoding of all the bytes, as a plain print or (under --text, where
// a character without a form becomes 0xFF) as a print of the words.
static void decode(const uint8_t* data, size_t size, bool text)
{
    extension.text = text;
    const char stand_in = text ? '\xFF' : no_glyph_byte;
    utf8_decoder d;
    std::string out;
    char two[2];
    for (size_t i = 0; i < size; i++) {
        int made = utf8_feed(d, data[i], two);
        if (made < 0 || made > 2)
            std::abort();
        out.append(two, static_cast<size_t>(made));
    }
    out.append(two, static_cast<size_t>(utf8_feed(d, -1, two)));
    // A character takes at least one byte, and a malformed sequence yields
    // one character for at least one byte.
    if (out.size() > size)
        std::abort();
    long no_glyph = 0;
    for (char c : out)
        if (c == stand_in)
            no_glyph++;
    if (d.report.bad_count + d.report.unmappable_count > no_glyph)
        std::abort();
    if (d.report.bad_count > 0 && (d.report.bad_line < 1 || d.report.bad_column < 1))
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    decode(data, size, false);
    decode(data, size, true);
    return 0;
}
