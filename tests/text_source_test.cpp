// The text of a run a byte at a time: where the end-of-file byte goes, what
// a NUL, a SUB and the decoders do to it, and that a file read in pieces
// gives the same text as a pipe read a byte at a time.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "document/text_source.h"
#include "sauce_fixture.h"

namespace {

struct source_result {
    std::string text;
    bool ended_at_nul;
    std::string after;  // what a NUL leaves unread, as input_goes_on finds it: "more" or ""
};

text_source source;  // the last one read, for its state after the end

source_result text_of(const std::string& input, bool utf8, bool ansi, bool in_pieces)
{
    std::FILE* file = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), file);
    std::rewind(file);
    start_source(source, file, utf8, ansi, in_pieces);
    source_result r;
    for (int c; (c = source_next(source)) >= 0;)
        r.text += static_cast<char>(c);
    EXPECT_EQ(source.error, 0);
    r.ended_at_nul = source.ended_at_nul;
    if (r.ended_at_nul && input_goes_on(source, 6000))
        r.after = "more";
    std::fclose(file);
    return r;
}

}  // namespace

TEST(text_source, ends_with_the_end_of_file_byte_or_a_nul)
{
    const std::string long_text(10000, '\xC4');
    struct source_case {
        const char* name;
        std::string input;
        bool utf8, ansi;
        std::string text;
        bool ended_at_nul;
        std::string after;
    } cases[] = {
        {"empty", "", false, false, "\xFF", false, ""},
        {"bytes as they are", "\xC4\r\n\x1A\x1B", false, false, "\xC4\r\n\x1A\x1B\xFF", false, ""},
        {"a text of any length", long_text, false, false, long_text + "\xFF", false, ""},
        {"a NUL ends it, no end-of-file byte after", "\xC4" + std::string(1, '\0') + "\xC4", false, false,
         "\xC4" + std::string(1, '\0'), true, "more"},
        {"a NUL with blanks after it", "\xC4" + std::string(1, '\0') + " \r\n\t", false, false,
         "\xC4" + std::string(1, '\0'), true, ""},
        {"a NUL far into a long text", long_text + std::string(1, '\0') + "x", false, false,
         long_text + std::string(1, '\0'), true, "more"},
        {"UTF-8 decoded", "\xE2\x95\x94\xE2\x94\x80\n", true, false, "\xC9\xC4\n\xFF", false, ""},
        {"UTF-8 broken at the end", "\xE2\x94", true, false, "?\xFF", false, ""},
        {"UTF-8 NUL", std::string("\xE2\x94\x80\0x", 5), true, false, std::string("\xC4\0", 2), true, "more"},
        {"ANSI drawn", "\x1B[2C\xDB\x1B[1;32m\r\n", false, true, "  \xDB\n\xFF", false, ""},
        {"ANSI ended by SUB, the SAUCE record left", "\xDB\r\n\x1ASAUCE00", false, true, "\xDB\n\xFF", false, ""},
        {"ANSI NUL: a blank cell, the drawing goes on", std::string("\xDB\x1B[A\xDC\0\xDB", 7), false, true,
         "\xDB\xDC \xDB\xFF", false, ""},
        {"ANSI: SAUCE with no SUB before it is not drawn", "\xDB\r\n" + sauce_record(80), false, true, "\xDB\n\xFF",
         false, ""},
        {"ANSI: nor its comments", "\xDB\r\n" + sauce_comments(2) + sauce_record(80, 2), false, true, "\xDB\n\xFF",
         false, ""},
        {"ANSI: SAUCE after a long drawing", long_text + sauce_comments(1) + sauce_record(80, 1), false, true,
         long_text + "\xFF", false, ""},
        {"ANSI as UTF-8: SAUCE cut off before the decoding", "\xE2\x96\x88" + sauce_record(80), true, true, "\xDB\xFF",
         false, ""},
        {"UTF-8 drawn as ANSI", "\x1B[3C\xE2\x96\x88", true, true, "   \xDB\xFF", false, ""},
    };
    for (const source_case& c : cases) {
        for (bool in_pieces : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (in_pieces ? ", in pieces" : ", a byte at a time"));
            source_result r = text_of(c.input, c.utf8, c.ansi, in_pieces);
            EXPECT_EQ(r.text, c.text);
            EXPECT_EQ(r.ended_at_nul, c.ended_at_nul);
            EXPECT_EQ(r.after, c.after);
        }
    }
}

TEST(text_source, reads_the_first_bytes_ahead)
{
    std::string input = std::string(7000, '\xB3') + "\x1B[";
    std::FILE* file = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), file);
    std::rewind(file);
    static text_source source;
    start_source(source, file, false, false, false);
    EXPECT_EQ(source.ahead_length, read_ahead);
    EXPECT_FALSE(source.ahead_reached_end);
    EXPECT_EQ(std::string(source.ahead, 3), "\xB3\xB3\xB3");
    std::fclose(file);
}

// Under --ansi the whole input decides two things: the width of a SAUCE
// record at its end, and (no ESC in it at all) whether Ctrl-A and Ctrl-C
// are codes. A file is looked at first; a pipe is judged by its first
// bytes, as many as the ring holds, and a long pipe's SAUCE width comes
// too late for its drawing.
TEST(text_source, ansi_judges_the_whole_input_before_drawing)
{
    const std::string codes =
        "\x01h\xDB\x03"
        "1\xDC\r\n";
    const std::string far = std::string(sauce_most_trailer + 100, '\n');
    const std::string dump =
        "\xBA\x01"
        "2K \x01 \x01\x01\xBA\r\n";
    const std::string dump_text =
        "\xBA\x01"
        "2K \x01 \x01\x01\xBA\n";
    struct whole_case {
        const char* name;
        std::string input;
        bool in_pieces;
        std::string starts_with;
        int width;
        bool late;
    } cases[] = {
        {"BBS text: the codes take no cell", codes, false, "\xDB\xDC\n", 80, false},
        {"an ESC anywhere in a file: the glyphs", codes + far + "\x1B[0m", true,
         "\x01h\xDB\x03"
         "1\xDC\n",
         80, false},
        {"an ESC far into a pipe comes too late: the codes", codes + far + "\x1B[0m", false, "\xDB\xDC\n", 80, false},
        {"an ESC within a pipe's first bytes: the glyphs", codes + "\x1B[0m" + far, false,
         "\x01h\xDB\x03"
         "1\xDC\n",
         80, false},
        // A hex dump holds Ctrl-A beside digits and blanks only: no sign of
        // BBS text, so a frame around it keeps its columns.
        {"Ctrl-A beside digits alone, a file: the glyphs", dump, true, dump_text, 80, false},
        {"Ctrl-A beside digits alone, a pipe: the glyphs", dump, false, dump_text, 80, false},
        {"a letter code far into a file makes it BBS text", dump + far + "\x01n", true, "\xBAK \x01 \x01\x01\xBA\n", 80,
         false},
        {"a wide file", "\xDB\r\n" + far + sauce_record(160), true, "\xDB\n", 160, false},
        {"a short wide pipe", "\xDB\r\n" + sauce_record(132), false, "\xDB\n", 132, false},
        {"a long wide pipe: drawn 80 wide, and said so", "\xDB\r\n" + far + sauce_record(160), false, "\xDB\n", 80,
         true},
        {"wider than any screen drawn", "\xDB\r\n" + sauce_record(5000), true, "\xDB\n", ansi_widest, false},
    };
    for (const whole_case& c : cases) {
        SCOPED_TRACE(c.name);
        source_result r = text_of(c.input, false, true, c.in_pieces);
        EXPECT_EQ(r.text.substr(0, c.starts_with.size()), c.starts_with);
        EXPECT_EQ(source.screen.width, c.width);
        EXPECT_EQ(source.sauce_late, c.late);
    }
}
