// UTF-8 input as code page 437 bytes: the mapping of box drawing, blocks
// and shades, the decoder's handling of bad bytes, and the reading limit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/options.h"
#include "text/utf8_input.h"

namespace {

std::string utf8_of(uint32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Decodes `text` as the reader does, with no limit in reach.
std::string decoded(const std::string& text, utf8_report* report = nullptr)
{
    utf8_decoder d;
    std::string out;
    char two[2];
    for (unsigned char c : text)
        out.append(two, static_cast<size_t>(utf8_feed(d, c, two)));
    out.append(two, static_cast<size_t>(utf8_feed(d, -1, two)));
    if (report != nullptr)
        *report = d.report;
    return out;
}

// Reads `text` through a temporary file with the run's reader.
std::string read_through_file(const std::string& text, int limit, utf8_report& report)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    static char buffer[7000];
    int n = read_utf8_input(f, buffer, limit, report);
    std::fclose(f);
    return std::string(buffer, static_cast<size_t>(n));
}

// The code points of the code page 437 bytes 0xB0 to 0xDF, as the C
// library's converter gives them; the tables must give the bytes back.
const uint32_t cp437_box_code_points[48] = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
};

}  // namespace

TEST(cp437_of, code_page_437_box_characters_come_back_as_themselves)
{
    for (int b = 0xB0; b <= 0xDF; b++) {
        SCOPED_TRACE(b);
        EXPECT_EQ(cp437_of(cp437_box_code_points[b - 0xB0]), b);
    }
}

TEST(cp437_of, every_box_block_and_shade_code_point_has_a_drawn_shape)
{
    // U+2500 to U+259F all print as a drawn character, but for the three
    // diagonals, which code page 437 has only as / \ and X.
    for (uint32_t c = 0x2500; c <= 0x259F; c++) {
        SCOPED_TRACE(c);
        int b = cp437_of(c);
        if (c >= 0x2571 && c <= 0x2573)
            EXPECT_TRUE(b == '/' || b == '\\' || b == 'X');
        else
            EXPECT_TRUE((b >= 0xB0 && b <= 0xDF) || b == '_') << b;
    }
}

TEST(cp437_of, styles_code_page_437_lacks)
{
    struct style_case {
        uint32_t code_point;
        int cp437;
    } cases[] = {
        {0x2501, 0xCD}, {0x2503, 0xBA}, {0x250F, 0xC9}, {0x2513, 0xBB}, {0x2517, 0xC8}, {0x251B, 0xBC},  // heavy
        {0x2523, 0xCC}, {0x252B, 0xB9}, {0x2533, 0xCB}, {0x253B, 0xCA}, {0x254B, 0xCE}, {0x250D, 0xD5},
        {0x2512, 0xB7}, {0x251D, 0xC6}, {0x2520, 0xC7}, {0x252F, 0xD1}, {0x2542, 0xD7},  // mixed
        {0x2521, 0xCC}, {0x2547, 0xCE},                                  // heavier weight wins along an axis
        {0x256D, 0xDA}, {0x256E, 0xBF}, {0x256F, 0xD9}, {0x2570, 0xC0},  // rounded
        {0x2504, 0xC4}, {0x2506, 0xB3}, {0x2508, 0xC4}, {0x250A, 0xB3}, {0x254C, 0xC4}, {0x254F, 0xBA},  // dashed
        {0x2574, 0xC4}, {0x2577, 0xB3}, {0x257C, 0xCD}, {0x257F, 0xBA},                                  // half lines
        {0x2581, '_'},  {0x2586, 0xDB}, {0x258B, 0xDD}, {0x2596, 0xDC}, {0x259A, 0xB1},                  // blocks
        {0x25A0, 0xFE},  // ■ as the converter gives it
        {0x00E9, 0x82},  // é: drawn as nothing, but a character like any letter
        {0x0009, 0x09}, {0x000A, 0x0A}, {0x000D, 0x0D}, {0x0000, 0x00}, {0x1F600, -1},  {0x2192, -1},
        {0x203A, -1},  // no code page 437 form
    };
    for (const style_case& c : cases) {
        SCOPED_TRACE(c.code_point);
        EXPECT_EQ(cp437_of(c.code_point), c.cp437);
    }
}

TEST(utf8_feed, decodes_and_marks_what_is_not_utf8)
{
    struct decode_case {
        const char* name;
        std::string in;
        std::string out;
        long bad_count, bad_line, bad_column;
    } cases[] = {
        {"box line", utf8_of(0x2554) + utf8_of(0x2550) + utf8_of(0x2557), "\xC9\xCD\xBB", 0, 0, 0},
        {"byte-order mark at the start is dropped", "\xEF\xBB\xBF" + utf8_of(0x2500), "\xC4", 0, 0, 0},
        {"byte-order mark later is a character", "a\xEF\xBB\xBF", "a?", 0, 0, 0},
        {"unmappable character", utf8_of(0x1F600) + "x", "?x", 0, 0, 0},
        {"a code page 437 byte",
         "ab\xC4"
         "c",
         "ab?c", 1, 1, 3},
        {"stray continuation bytes", "\x80\xBF", "??", 2, 1, 1},
        {"overlong forms", "\xC0\x80\xE0\x80\x80", "?????", 5, 1, 1},
        {"surrogate", "\xED\xA0\x80", "???", 3, 1, 1},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "????", 4, 1, 1},
        {"sequence cut by a new character",
         "\xE2\x94"
         "A",
         "?A", 1, 1, 1},
        {"sequence cut at the end", "xy\n\nab\xE2\x94", "xy\n\nab?", 1, 3, 3},
        {"F5 and above", "\xF5\xFF", "??", 2, 1, 1},
    };
    for (const decode_case& c : cases) {
        SCOPED_TRACE(c.name);
        utf8_report r;
        EXPECT_EQ(decoded(c.in, &r), c.out);
        EXPECT_EQ(r.bad_count, c.bad_count);
        EXPECT_EQ(r.bad_line, c.bad_line);
        EXPECT_EQ(r.bad_column, c.bad_column);
    }
}

TEST(utf8_feed, counts_unmappable_characters_where_they_stand)
{
    utf8_report r;
    decoded("ok\n\t" + utf8_of(0x2192) + utf8_of(0x1F600), &r);
    EXPECT_EQ(r.unmappable_count, 2);
    EXPECT_EQ(r.unmappable_line, 2);
    EXPECT_EQ(r.unmappable_column, 2);  // the TAB is one character
    EXPECT_EQ(r.unmappable_code, 0x2192u);
}

TEST(utf8_feed, under_text_the_screen_symbols_print_and_the_rest_stays_without_a_glyph)
{
    // Without --text → stays without a form and prints as '?'; under it the
    // screen's symbols come to the control bytes (○ ◙ ♪ excepted: those
    // bytes are TAB, LF and CR), and the rest to 0xFF, which has no glyph.
    EXPECT_EQ(decoded(utf8_of(0x263A) + utf8_of(0x2192)), "??");
    extension.text = true;
    EXPECT_EQ(decoded(utf8_of(0x263A) + utf8_of(0x2192) + utf8_of(0x2302) + utf8_of(0x25CB) + utf8_of(0x1F600)),
              "\x01\x1A\x7F\xFF\xFF");
    extension.text = false;
}

TEST(read_utf8_input, limit_counts_code_page_437_bytes)
{
    utf8_report r;
    std::string line = utf8_of(0x2500);  // three bytes, one character
    std::string six_thousand;
    for (int i = 0; i < 6000; i++)
        six_thousand += line;

    // 6000 characters: all of them and the end-of-file byte.
    std::string got = read_through_file(six_thousand, 6001, r);
    EXPECT_EQ(got, std::string(6000, '\xC4') + "\xFF");

    // More than the limit: 6001 characters and no end-of-file byte.
    got = read_through_file(six_thousand + line + line, 6001, r);
    EXPECT_EQ(got, std::string(6001, '\xC4'));

    // An empty file, and one holding only a byte-order mark.
    EXPECT_EQ(read_through_file("", 6001, r), "\xFF");
    EXPECT_EQ(read_through_file("\xEF\xBB\xBF", 6001, r), "\xFF");
}

// The hint at --utf8: valid UTF-8 that holds box drawing, blocks or shades.
TEST(utf8_hint, valid_utf8_with_box_drawing)
{
    struct hint_case {
        const char* name;
        std::string bytes;
        bool complete;
        bool hint;
    } cases[] = {
        {"box drawing", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n", true, true},
        {"the last of them, U+259F", "ab \xE2\x96\x9F", true, true},
        {"past them, U+25A0", "ab \xE2\x96\xA0", true, false},
        {"before them, U+24FF", "\xE2\x93\xBF", true, false},
        {"UTF-8 without box drawing", "caf\xC3\xA9 \xE2\x86\x92", true, false},
        {"plain ASCII", "+--+\n|  |\n", true, false},
        {"code page 437 box drawing is no UTF-8", "\xDA\xC4\xBF\r\n", true, false},
        {"one bad byte among them", "\xE2\x94\x80\xC4", true, false},
        {"a sequence cut off by the end of what was read", "\xE2\x94\x80\xE2\x94", false, true},
        {"cut off at the file's end", "\xE2\x94\x80\xE2\x94", true, false},
    };
    for (const hint_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_utf8_box_drawing(c.bytes.data(), static_cast<int>(c.bytes.size()), c.complete), c.hint);
    }
}

// A text said to be UTF-8 that is code page 437 all the same.
TEST(utf8_hint, code_page_437_said_to_be_utf8)
{
    struct cp437_case {
        const char* name;
        std::string bytes;
        bool complete;
        bool cp437;
    } cases[] = {
        {"a code page 437 frame", "\xC9\xCD\xCD\xBB\r\n\xBA  \xBA\r\n\xC8\xCD\xCD\xBC\r\n", true, true},
        {"shades and blocks", "\xB0\xB1\xB2\xDB\xDF\xDC", true, true},
        {"code page 437 that is UTF-8 in places", "\xDA\xC4\xBF \xC3\xB3 \xC0\xC4\xD9", true, true},
        {"UTF-8 box drawing", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n", true, false},
        {"UTF-8 with one stray Latin-1 byte", "caf\xE9 \xE2\x94\x80\xE2\x94\x80 na\xC3\xAFve", true, false},
        {"plain ASCII", "+--+\n|  |\n", true, false},
        {"nothing", "", true, false},
        {"a UTF-8 character cut off by the end of what was read", "\xE2\x94\x80\xE2\x94", false, false},
    };
    for (const cp437_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_code_page_437_text(c.bytes.data(), static_cast<int>(c.bytes.size()), c.complete), c.cp437);
    }
}

// Whether the C library's character set converters are loaded in this
// process: they are shared objects of their own (gconv modules).
bool converters_loaded()
{
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return false;
    char line[512];
    bool loaded = false;
    while (std::fgets(line, sizeof line, maps) != nullptr)
        loaded = loaded || std::strstr(line, "/gconv/") != nullptr;
    std::fclose(maps);
    return loaded;
}

// The hint looks at every input of a run that is not read as UTF-8, and
// only asks whether the bytes are UTF-8: it loads no converter (opening one
// reads the converters' cache and maps two shared objects, a good part of
// a short print's start). Mapping a character that
// the tables lack does load one, which shows that the check can see it.
// Each case runs in a process of its own, started afresh, so that no other
// test has loaded a converter before it.
TEST(utf8_hint, loads_no_character_set_converter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto hint_then_exit = [] {
        // Code page 437 box drawing, and UTF-8 letters outside the tables.
        const std::string cp437 = "\xDA\xC4\xC2\xBF \xC3\xB3 \xC2\xA9\r\n";
        const std::string utf8 = "caf\xC3\xA9 \xE2\x94\x80";
        is_utf8_box_drawing(cp437.data(), static_cast<int>(cp437.size()), true);
        is_utf8_box_drawing(utf8.data(), static_cast<int>(utf8.size()), true);
        std::exit(converters_loaded() ? 1 : 0);
    };
    EXPECT_EXIT(hint_then_exit(), ::testing::ExitedWithCode(0), "");
    auto map_then_exit = [] {
        std::exit(cp437_of(0xE9) == 0x82 && converters_loaded() ? 0 : 1);  // é
    };
    EXPECT_EXIT(map_then_exit(), ::testing::ExitedWithCode(0), "");
}
