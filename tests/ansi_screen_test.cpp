// ANSI art drawn on the 80 x 25 screen, judged by the text that the screen
// gives out for the page grid: each sequence the screen acts on, what it
// skips, the BBS colour codes, the scrolling, wide screens, and input that
// would make a screen grow; and the SAUCE record found at the end.
#include <string>

#include <gtest/gtest.h>

#include "ansi/ansi_screen.h"
#include "ansi/sauce.h"
#include "sauce_fixture.h"

namespace {

// What the screen gives out for `bytes`, the rows that scrolled off first.
std::string drawn(const std::string& bytes, ansi_screen* kept = nullptr, int width = ansi_columns,
                  bool control_codes = false)
{
    static ansi_screen screen;
    start_screen(screen, width, control_codes);
    std::string text;
    char out[ansi_screen_text];
    for (unsigned char c : bytes) {
        int n = draw_byte(screen, c, out);
        EXPECT_LE(n, ansi_byte_text);
        text.append(out, static_cast<size_t>(n));
    }
    int n = finish_screen(screen, out);
    EXPECT_LE(n, ansi_screen_text);
    text.append(out, static_cast<size_t>(n));
    if (kept != nullptr)
        *kept = screen;
    return text;
}

const std::string esc = "\x1B";

}  // namespace

TEST(ansi_screen, each_sequence_as_a_dos_driver_draws_it)
{
    const std::string box = "\xC9\xCD\xBB";
    struct draw_case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain text with CR LF stays as it is", box + "\r\n" + box + "\r\n", box + "\n" + box + "\n"},
        {"no line end: the text ends after the last character", box, box},
        {"attributes are dropped, their characters kept", esc + "[1;33;44m" + box + esc + "[0m" + esc + "[m\r\n",
         box + "\n"},
        {"forward: blanks in between", "\xDB" + esc + "[3C\xDB", "\xDB   \xDB"},
        {"forward without a count is one", "\xDB" + esc + "[C\xDB", "\xDB \xDB"},
        {"forward stops at the last column", esc + "[200C\xDB", std::string(79, ' ') + "\xDB"},
        {"back overdraws", "\xC4\xC4\xC4" + esc + "[2D\xC5", "\xC4\xC5\xC4"},
        {"back stops at column 0", "\xC4" + esc + "[9D\xB3", "\xB3"},
        {"up, then the characters below stay", "\r\n\r\n\xB3" + esc + "[2A\xC4", " \xC4\n\n\xB3"},
        {"up stops at the top row", esc + "[9A\xDB", "\xDB"},
        {"down keeps the column", "\xDB" + esc + "[2B\xDB", "\xDB\n\n \xDB"},
        {"position: row and column from 1", esc + "[3;5H\xDB", "\n\n    \xDB"},
        {"position with f, defaults 1", "\xB0\xB0" + esc + "[f\xB1" + esc + "[;2f\xB2", "\xB1\xB2"},
        {"position past the screen stops at its edge", esc + "[99;99H\xDB",
         std::string(24, '\n') + std::string(79, ' ') + "\xDB"},
        {"save and restore", esc + "[s" + esc + "[2;3H\xDB" + esc + "[u\xDC", "\xDC\n  \xDB"},
        {"2J clears the screen and the cursor goes home", box + "\r\n" + box + esc + "[2J\xC4", "\xC4"},
        {"K erases to the end of the row", "\xDB\xDB\xDB\xDB" + esc + "[3D" + esc + "[K", "\xDB"},
        {"0K is K; 1K and 2K are passed over", "\xDB\xDB" + esc + "[D" + esc + "[1K" + esc + "[2K" + esc + "[0K",
         "\xDB"},
        {"other sequences are skipped whole", esc + "[?7h" + esc + "[6n" + esc + "[1;2;3x" + esc + "[=3h" + "\xDB",
         "\xDB"},
        {"a lone ESC is dropped, the next byte drawn", esc + "\xDB" + esc + esc + "[2C\xDB", "\xDB  \xDB"},
        {"a sequence broken by a control byte is dropped", esc + "[3\r\xDB", "\xDB"},
        {"CR returns to column 0", "\xC4\xC4\xC4\r\xB3", "\xB3\xC4\xC4"},
        {"LF alone starts the next row at column 0", "\xC4\xC4\n\xC4\xC4", "\xC4\xC4\n\xC4\xC4"},
        {"LF after a full row leaves a blank row, as CR LF does", std::string(80, '\xC4') + "\n\xB3",
         std::string(80, '\xC4') + "\n\xB3"},
        {"NUL is a blank cell (DB 00 DC)", std::string("\xDB\0\xDC", 3), "\xDB \xDC"},
        {"NUL alone on a row (DB 0D 0A 00 0D 0A DB 0D 0A)", std::string("\xDB\r\n\0\r\n\xDB\r\n", 9), "\xDB\n\n\xDB\n"},
        {"OSC up to BEL is dropped whole", "\xDB" + esc + "]8;;http://x.example/\x07\xDC" + esc + "]8;;\x07",
         "\xDB\xDC"},
        {"OSC up to ESC \\ is dropped whole", "\xDB" + esc + "]0;title \xDB\r\n" + esc + "\\\xDC", "\xDB\xDC"},
        {"DCS, APC and PM strings", esc + "Pq#0;2\xDB" + esc + "\\" + esc + "_app" + esc + "\\" + esc + "^pm\x07\xDB",
         "\xDB"},
        {"an ESC inside a string ends it and begins a sequence", esc + "]title" + esc + "[2C\xDB", "  \xDB"},
        {"the 80th column wraps at once", std::string(80, '\xC4') + "\xB3", std::string(80, '\xC4') + "\xB3"},
        {"CR LF after a full row leaves a blank row", std::string(80, '\xC4') + "\r\n\xB3",
         std::string(80, '\xC4') + "\n\xB3"},
        {"TAB writes blanks to the next multiple of 8", "\xC4\t\xB3", "\xC4       \xB3"},
        {"BS moves back; BEL draws nothing", "\xC4\xC4\b\x07\xB3", "\xC4\xB3"},
        {"SUB inside a string ends the text too", esc + "]title\x1A\xDB", ""},
        {"SUB ends the text; the SAUCE record after it is not drawn",
         box + "\r\n\x1A" + "SAUCE00 title          \xDB\xDB", box + "\n"},
        {"the cursor after the drawing stands where the text ends", box + "\r\n" + esc + "[4C", box + "\n    "},
        {"an empty file draws nothing", "", ""},
    };
    for (const draw_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawn(c.bytes), c.text);
    }
}

TEST(ansi_screen, rows_scroll_off_the_top_and_up_reaches_only_the_screen)
{
    std::string lines;
    for (int r = 0; r < 30; r++)
        lines += std::string(static_cast<size_t>(r % 9 + 1), '\xC4') + "\r\n";
    std::string want;
    for (int r = 0; r < 30; r++)
        want += std::string(static_cast<size_t>(r % 9 + 1), '\xC4') + "\n";
    EXPECT_EQ(drawn(lines), want);

    // Thirty rows down, the first six have scrolled off: up 99 reaches the
    // top of the screen, the seventh row of the text.
    std::string scrolled_off;
    for (int r = 0; r < 6; r++)
        scrolled_off += std::string(static_cast<size_t>(r % 9 + 1), '\xC4') + "\n";
    std::string after = drawn(lines + esc + "[99A\xB3");
    EXPECT_EQ(after.substr(0, scrolled_off.size()), scrolled_off);
    EXPECT_EQ(after.substr(scrolled_off.size(), 8), "\xB3\xC4\xC4\xC4\xC4\xC4\xC4\n");
}

TEST(ansi_screen, input_that_would_grow_a_screen_is_held_to_one)
{
    // Counts of any length, parameters without end, and a cursor sent far
    // down: the screen stays 25 rows and gives out bounded text per byte.
    ansi_screen kept;
    std::string huge = esc + "[" + std::string(5000, '9') + "B\xDB";
    EXPECT_EQ(drawn(huge), std::string(24, '\n') + "\xDB");
    std::string many = esc + "[";
    for (int i = 0; i < 5000; i++)
        many += "1;";
    EXPECT_EQ(drawn(many + "H\xDB"), "\xDB");
    std::string endless_rows;
    for (int i = 0; i < 3000; i++)
        endless_rows += "\xDB\r\n";
    std::string text = drawn(endless_rows, &kept);
    EXPECT_EQ(text.size(), 3000u * 2);
    EXPECT_EQ(kept.row, ansi_rows - 1);
}

// Every code format, and bytes that begin none: those are drawn as they
// are. Ctrl-A and Ctrl-C are codes only in BBS text, which holds no ESC.
TEST(ansi_screen, bbs_colour_codes_take_no_cell)
{
    struct code_case {
        const char* name;
        std::string bytes;
        bool control_codes;
        std::string text;
    } cases[] = {
        {"pipe codes |00-|15 and |16-|23", "|00\xDB|07|15\xDC|16|23\xDB", false, "\xDB\xDC\xDB"},
        {"|24 and up, and a | with one digit, are text", "|24|9x|", false, "|24|9x|"},
        {"WWIV 5 |#0-|#9", "|#3\xBA|#1 Menu|#0", false, "\xBA Menu"},
        {"|# without a digit, and |SS place markers, are text", "|#x|SS|", false, "|#x|SS|"},
        {"PCBoard @X and two hex digits", "@X1F\xDB@X0e\xDC@X07", false, "\xDB\xDC"},
        {"@X and one hex digit is text", "@X1 mail@host", false, "@X1 mail@host"},
        {"Wildcat @0F@", "@1F@\xDB@0e@\xDC", false, "\xDB\xDC"},
        {"@ and hex digits without the closing @ is text", "@0F \xDB @AB", false, "@0F \xDB @AB"},
        {"a code after bytes that begin none", "@@X0F||07\xDB", false, "@|\xDB"},
        {"a code broken by a line end", "|0\r\n@X\n\xDB", false, "|0\n@X\n\xDB"},
        {"a code broken by an escape sequence", "|1" + esc + "[2C\xDB", false, "|1  \xDB"},
        {"a code cut off by the end of the text", "\xDB@X0", false, "\xDB@X0"},
        {"Synchronet Ctrl-A codes in BBS text",
         "\x01h\x01Y\xDB\x01n\x01"
         "4\x01-\xDC",
         true, "\xDB\xDC"},
        {"Ctrl-A before a byte that is no attribute is a glyph", "\x01L\x01\x01\x01 ", true, "\x01L\x01\x01\x01 "},
        {"WWIV heart codes in BBS text",
         "\x03"
         "3\xBA\x03"
         "0x\x03",
         true, "\xBAx\x03"},
        {"in ANSI art Ctrl-A and Ctrl-C are the glyphs",
         "\x01h\x03"
         "3",
         false,
         "\x01h\x03"
         "3"},
    };
    for (const code_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawn(c.bytes, nullptr, ansi_columns, c.control_codes), c.text);
    }
}

// A screen as wide as the art's SAUCE record says: its rows wrap and move
// at that width, and the rows given out hold its first 80 columns.
TEST(ansi_screen, wide_art_is_drawn_wide_and_given_out_80_wide)
{
    ansi_screen kept;
    std::string row = std::string(80, '\xC4') + std::string(80, '\xB3');
    EXPECT_EQ(drawn(row + row, &kept, 160), std::string(80, '\xC4') + std::string(80, '\xC4'));
    EXPECT_EQ(kept.cut_characters, 160);
    EXPECT_EQ(drawn(esc + "[150C\xDB\r\xDC", &kept, 160), "\xDC");
    EXPECT_EQ(kept.cut_characters, 1);
    // Held to the screens drawn: 80 up to ansi_widest columns.
    start_screen(kept, 40, false);
    EXPECT_EQ(kept.width, ansi_columns);
    start_screen(kept, 65535, false);
    EXPECT_EQ(kept.width, ansi_widest);
}

// The screen's symbol for a control byte that came as a character (a UTF-8
// ← or ☺) is drawn as that character wherever it stands.
TEST(ansi_screen, a_glyph_is_never_a_control)
{
    struct glyph_case {
        const char* name;
        std::string before, after;  // drawn as bytes, around the glyph 0x1B
        bool control_codes;
        std::string text;
    } cases[] = {
        {"in the text", "A", "[2JB", false, "A\x1B[2JB"},
        {"after a lone ESC, which is dropped", "A" + esc, "B", false, "A\033B"},
        {"breaking off a sequence, which is dropped", esc + "[1;3", "B", false, "\033B"},
        {"inside a string, dropped with it", esc + "]8;;x", "\aB", false, "B"},
        {"after a code's first bytes, which are text", "|0", "@X1F\xDB", false, "|0\x1B\xDB"},
        {"after a Ctrl-A in BBS text", "\x01", "h", true, "\x01\x1Bh"},
        {"after SUB, nothing", "A\x1A", "B", false, "A"},
    };
    for (const glyph_case& c : cases) {
        SCOPED_TRACE(c.name);
        ansi_screen screen;
        start_screen(screen, ansi_columns, c.control_codes);
        std::string text;
        char out[ansi_screen_text];
        auto draw = [&](const std::string& bytes) {
            for (unsigned char b : bytes)
                text.append(out, static_cast<size_t>(draw_byte(screen, b, out)));
        };
        draw(c.before);
        int n = draw_glyph(screen, 0x1B, out);
        EXPECT_LE(n, ansi_byte_text);
        text.append(out, static_cast<size_t>(n));
        draw(c.after);
        text.append(out, static_cast<size_t>(finish_screen(screen, out)));
        EXPECT_EQ(text, c.text);
    }
}

TEST(sauce, found_by_its_signature_with_its_comments)
{
    std::string art = "\xDB\xDB\r\n";
    struct sauce_case {
        const char* name;
        std::string bytes;
        int length, width;
    } cases[] = {
        {"no record", art, 0, 0},
        {"a record after SUB", art + "\x1A" + sauce_record(80), 128, 80},
        {"a record with no SUB before it", art + sauce_record(160), 128, 160},
        {"a record and two comment lines", art + sauce_comments(2) + sauce_record(132, 2), 128 + 5 + 128, 132},
        {"a comment count with no COMNT block: the record alone", art + sauce_record(132, 3), 128, 132},
        {"a record that is not character art gives no width", art + sauce_record(160, 0, 5), 128, 0},
        {"the signature not at the start of the last 128 bytes", art + sauce_record(80) + "x", 0, 0},
        {"a record alone", sauce_record(80), 128, 80},
        {"shorter than a record", "SAUCE00", 0, 0},
    };
    for (const sauce_case& c : cases) {
        SCOPED_TRACE(c.name);
        sauce_trailer t = find_sauce(c.bytes.data(), static_cast<long>(c.bytes.size()));
        EXPECT_EQ(t.length, c.length);
        EXPECT_EQ(t.width, c.width);
    }
}
