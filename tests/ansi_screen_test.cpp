// ANSI art drawn on the 80 x 25 screen, judged by the text that the screen
// gives out for the page grid: each sequence the screen acts on, what it
// skips, the scrolling, and input that would make a screen grow.
#include <string>

#include <gtest/gtest.h>

#include "ansi/ansi_screen.h"

namespace {

// What the screen gives out for `bytes`, the rows that scrolled off first.
std::string drawn(const std::string& bytes, ansi_screen* kept = nullptr)
{
    static ansi_screen screen;
    start_screen(screen);
    std::string text;
    char out[ansi_screen_text];
    for (unsigned char c : bytes) {
        int n = draw_byte(screen, c, out);
        EXPECT_LE(n, ansi_row_text);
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
        {"position past the screen stops at its edge", esc + "[99;99H\xDB", std::string(24, '\n') + std::string(79, ' ') + "\xDB"},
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
        {"LF alone keeps the column", "\xC4\xC4\n\xC4\xC4", "\xC4\xC4\n  \xC4\xC4"},
        {"the 80th column wraps at once", std::string(80, '\xC4') + "\xB3", std::string(80, '\xC4') + "\xB3"},
        {"CR LF after a full row leaves a blank row", std::string(80, '\xC4') + "\r\n\xB3",
         std::string(80, '\xC4') + "\n\xB3"},
        {"TAB writes blanks to the next multiple of 8", "\xC4\t\xB3", "\xC4       \xB3"},
        {"BS moves back; BEL draws nothing", "\xC4\xC4\b\x07\xB3", "\xC4\xB3"},
        {"SUB ends the text; the SAUCE record after it is not drawn",
         box + "\r\n\x1A" + "SAUCE00 title          \xDB\xDB", box + "\n"},
        {"the cursor after the drawing stands where the text ends", box + "\r\n" + esc + "[4C",
         box + "\n    "},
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
    std::string many = esc + "[" ;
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

// Line feeds without a CR before them, away from column 0, are counted:
// the run warns that they print askew.
TEST(ansi_screen, counts_line_feeds_that_keep_a_column)
{
    ansi_screen kept;
    drawn("\xC4\r\n\n\xC4\n\xC4\r\n", &kept);
    EXPECT_EQ(kept.bare_line_feeds, 1);
}
