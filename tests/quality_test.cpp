// --quality=high on the 9-pin head, byte for byte: every band an ESC L
// image of twice the columns, each draft column followed by the column
// between it and the next, which has a dot only where both have one (the
// letters of --text: right of their strokes at size 3, none at sizes 1 and
// 2); the bands squeezed onto the 8-inch line stay 80-dpi images.
#include <string>

#include <gtest/gtest.h>

#include "page_text.h"
#include "glyphs/text_glyphs.h"
#include "port_capture.h"
#include "print_page.h"
#include "printer/upright.h"
#include "run/options.h"
#include "run/print_at_size.h"
#include "stream_helpers.h"

namespace {

struct high_quality {
    high_quality() { extension.high_quality = true; }
    ~high_quality() { extension.high_quality = false; }
};

// ESC A 8, LF or CR, ESC L n1 n2.
bytes high_band_header(int feed_byte, int n)
{
    return bytes{
        27, 'A', 8, static_cast<char>(feed_byte), 27, 'L', static_cast<char>(n % 256), static_cast<char>(n / 256)};
}

// The draft stream as high quality makes it: every ESC K band of n
// columns c0 ... becomes ESC L with 2n columns c0, c0 & c1, c1, c1 & c2,
// ..., the last followed by nothing; the letters at size 3 c0, c0 & ~c1,
// c1, ..., the last followed by itself; those at sizes 1 and 2 c0, 0, c1,
// 0, ...; everything else as it was.
enum class fill { runs, right_edges, none };
bytes as_high_quality(const bytes& draft, fill between = fill::runs)
{
    bytes out;
    std::size_t i = 0;
    while (i < draft.size()) {
        bool is_band = i + 8 <= draft.size() && draft[i] == 27 && draft[i + 1] == 'A' && draft[i + 4] == 27 &&
                       draft[i + 5] == 'K';
        if (!is_band) {
            bool squeezed = i + 9 <= draft.size() && draft[i] == 27 && draft[i + 1] == 'A' && draft[i + 5] == '*';
            std::size_t length = squeezed ? 9 + static_cast<unsigned char>(draft[i + 7]) +
                                                256 * static_cast<unsigned char>(draft[i + 8])
                                          : 1;
            out += draft.substr(i, length);
            i += length;
            continue;
        }
        int n = static_cast<unsigned char>(draft[i + 6]) + 256 * static_cast<unsigned char>(draft[i + 7]);
        out += high_band_header(draft[i + 3], 2 * n);
        const char* c = draft.data() + i + 8;
        for (int k = 0; k < n; k++) {
            out += c[k];
            const char next = k + 1 < n ? c[k + 1] : '\0';
            out += between == fill::runs          ? static_cast<char>(c[k] & next)
                   : between == fill::right_edges ? static_cast<char>(c[k] & ~next)
                                                  : '\0';
        }
        i += 8 + n;
    }
    return out;
}

const std::string frame = row("\xC9\xCD\xCD\xBB") + row("\xBA\xB1\xB3\xBA") + row("\xC8\xCD\xCD\xBC");

}  // namespace

// The worked example's ruled row at size 2: the margin, then ─ as nine
// columns of its line, the four between its five closing the gaps, and
// nothing after it but zeros.
TEST(quality_high, ruled_row_is_one_solid_stroke)
{
    high_quality on;
    bytes want = high_band_header(13, 1060) + zeros(236) + repeat(cols({8}), 9) + zeros(815) + page_end();
    EXPECT_STREAM(want, print_page("\xC4", 2));
}

// Lines down keep their one column, and the shades their texture: no two
// neighbouring columns of │ or ▒ share a dot.
TEST(quality_high, lines_down_and_shades_keep_their_columns)
{
    high_quality on;
    // Each column after the one between it and the one before.
    bytes line = cols({0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0});
    bytes shade = cols({0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA});
    EXPECT_STREAM(high_band_header(13, 1060) + zeros(235) + line + shade + zeros(1060 - 235 - 20) + page_end(),
                  print_page("\xB3\xB1", 2));
}

// Letters keep their draft dots beside solid lines: ─ a ─ at size 2.
TEST(quality_high, letters_keep_their_dots)
{
    high_quality on;
    extension.text = true;
    bytes got = print_page(
        "\xC4"
        "a\xC4",
        2);
    extension.text = false;
    int16_t a[5];
    text_glyph_columns('a', 5, a);
    bytes letter;  // each column after an empty one
    for (int16_t column : a)
        letter += cols({0, column});
    bytes line = repeat(cols({8}), 9);
    bytes want = high_band_header(13, 1060) + zeros(236) + line + letter + zeros(1) + line + zeros(795) + page_end();
    EXPECT_STREAM(want, got);
}

TEST(quality_high, every_size_is_the_draft_print_with_the_columns_between)
{
    struct size_case {
        int size;
        int double_strike;
        bool text;  // a page of letters only: at sizes 1 and 2 they keep their dots, at 3 they widen, turned
                    // they close like lines
        bool narrow;
    } cases[] = {
        {1, 0, false, false}, {2, 1, false, false}, {3, 0, false, false}, {3, 1, false, false},
        {4, 0, false, false}, {5, 1, false, false}, {1, 0, false, true},  {2, 0, false, true},
        {3, 0, false, true},  {5, 0, false, true},  {1, 0, true, false},  {2, 1, true, false},
        {3, 0, true, false},  {4, 0, true, false},  {5, 1, true, false},  {5, 0, true, true},
    };
    const std::string drawing = frame + row("\xDB\xDC\xDD\xDE\xDF\xB0\xB2_");
    const std::string letters = row("Abc xyz") + row("0123 W%&");
    for (const size_case& c : cases) {
        const std::string& page = c.text ? letters : drawing;
        SCOPED_TRACE("size " + std::to_string(c.size) + (c.double_strike ? " -d" : "") + (c.text ? " --text" : "") +
                     (c.narrow ? " --carriage=8" : ""));
        extension.text = c.text;
        extension.narrow_carriage = c.narrow;
        bytes draft = print_page(page, c.size, c.double_strike);
        bytes high;
        {
            high_quality on;
            high = print_page(page, c.size, c.double_strike);
        }
        extension.text = false;
        extension.narrow_carriage = false;
        const fill between = !c.text || c.size >= 4 ? fill::runs : c.size == 3 ? fill::right_edges : fill::none;
        EXPECT_STREAM(as_high_quality(draft, between), high);
        // The 8-inch line's squeezed bands have no finer mode: unchanged.
        if (c.narrow && c.size >= 3) {
            EXPECT_STREAM(draft, high);
        }
    }
}
