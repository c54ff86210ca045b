// Every input a user brings, end to end: files named by absolute paths,
// text on standard input, whole documents printed page by page with
// --pages, the warnings for what a print leaves out, ANSI art drawn with
// --ansi, and the hints at the options a file seems to want.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "sauce_fixture.h"
#include "stream_helpers.h"

namespace {

// Rows that differ from each other, so that every page prints differently:
// row r holds r % 60 + 1 double lines and a single vertical, then CR LF.
std::string numbered_rows(int rows)
{
    std::string text;
    for (int r = 0; r < rows; r++)
        text += std::string(static_cast<size_t>(r % 60 + 1), '\xCD') + "\xB3\r\n";
    return text;
}

const std::string small_box = "\xC9\xCD\xCD\xBB\r\n\xBA  \xBA\r\n\xC8\xCD\xCD\xBC\r\n";

class documents : public e2e {
protected:
    // The streams of --pages=1, --pages=2, ... joined, up to the first page
    // that the document does not have.
    bytes single_pages_joined(const std::vector<std::string>& args, int& pages)
    {
        bytes joined;
        for (pages = 0;; pages++) {
            std::vector<std::string> one = args;
            one.push_back("--pages=" + std::to_string(pages + 1));
            one.push_back("--output=page.prn");
            // Past the last page nothing is printed: 64, and no file.
            std::remove(path("page.prn").c_str());
            result r = run(one);
            if (r.exit_code() == 64 && !exists("page.prn"))
                return joined;
            EXPECT_EQ(r.exit_code(), 7) << shown(r);
            if (r.exit_code() != 7)
                return joined;
            joined += contents("page.prn");
        }
    }
};

using documents_terminal = e2e_terminal;

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace

// --- Absolute paths ------------------------------------------------------------

TEST_F(documents, absolute_paths_name_the_file_before_and_after_options)
{
    put("box.txt", small_box);
    const std::string absolute = path("box.txt");
    ASSERT_EQ(absolute[0], '/');
    bytes want = print_of({"box.txt", "-5", "-d", "-c3"});
    for (const std::vector<std::string>& args : {std::vector<std::string>{absolute, "-5", "-d", "-c3"},
                                                 {"-5", "-d", "-c3", absolute},
                                                 {"/5", absolute, "/d", "/c3"},
                                                 {"/d", "/c3", "5", absolute}}) {
        SCOPED_TRACE(joined(args));
        EXPECT_STREAM(want, print_of(args));
    }
    result r = run({"-2", path("missing.txt"), "--output=out.prn"});
    EXPECT_EQ(r.exit_code(), 13) << shown(r);
    EXPECT_EQ(r.out, file_not_found);
}

// --- Standard input --------------------------------------------------------------

TEST_F(documents, text_on_standard_input_prints_as_from_a_file)
{
    const std::string text = numbered_rows(100) + small_box;
    put("doc.txt", text);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-2"}, {"-5", "-d", "-m"}, {"-3", "--pages=all"}, {"-4", "--pages=2-"}}) {
        SCOPED_TRACE(joined(options));
        std::string file_err, pipe_err;
        bytes from_file = print_of(with({"doc.txt"}, options), {}, &file_err);
        EXPECT_STREAM(from_file, print_of(with({"-"}, options), with_input(text), &pipe_err));
        // A file seen through standard input is a file: counted and read twice alike.
        int fd = open(path("doc.txt").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        launch from_stdin_file;
        from_stdin_file.in_fd = fd;
        std::string redirected_err;
        EXPECT_STREAM(from_file, print_of(with({"-"}, options), from_stdin_file, &redirected_err));
        close(fd);
        EXPECT_EQ(redirected_err.empty(), file_err.empty()) << redirected_err;
    }

    // A file on standard input that the caller has read partly is read on
    // from where it stands, also when it is read twice.
    int fd = open(path("doc.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, 9 * 64, SEEK_SET), 9 * 64);
    launch part;
    part.in_fd = fd;
    EXPECT_STREAM(print_of_text(text.substr(9 * 64), {"-2", "--pages=all"}),
                  print_of({"-", "-2", "--pages=all"}, part));
    close(fd);
}

TEST_F(documents, standard_input_that_is_the_output_file_is_refused)
{
    put("page.txt", small_box);
    int fd = open(path("page.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    launch how;
    how.in_fd = fd;
    result r = run({"-", "-2", "--output=page.txt"}, how);
    close(fd);
    EXPECT_EQ(r.exit_code(), 64) << shown(r);
    EXPECT_EQ(contents("page.txt"), small_box);
}

TEST_F(documents, text_on_a_pipe_without_a_terminal_is_never_taken_for_keys)
{
    // Escape bytes in the text itself: as keys they would stop the print
    // after its first band.
    const std::string text = "\x1B\x1B" + numbered_rows(3) + "\x1B";
    bytes want = print_of_text(text, {"-2"});
    EXPECT_STREAM(want, print_of({"-", "-2"}, with_input(text)));
    EXPECT_STREAM(print_of_text(text, {"-2", "--pages=all"}), print_of({"-", "--pages=all", "-2"}, with_input(text)));
}

TEST_F(documents, lone_dash_alone_reads_standard_input)
{
    struct stat s;
    if (stat("/dev/lp0", &s) == 0 || stat("/dev/usb/lp0", &s) == 0)
        GTEST_SKIP() << "this machine has a printer device; the test would print on it";
    // One argument is the file name: the text is read, and the run gets as
    // far as the missing printer.
    result r = run({"-"}, with_input(small_box));
    EXPECT_EQ(r.exit_code(), 74) << shown(r);
    EXPECT_NE(r.err.find("no printer found"), std::string::npos) << r.err;
}

TEST_F(documents_terminal, standard_input_on_the_terminal_is_refused)
{
    terminal_run t = start({"-", "-2", "--output=out.prn"}, "");
    ASSERT_GT(t.pid, 0);
    int status = wait_program(t);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 64) << "status " << status;
    EXPECT_FALSE(exists("out.prn"));
    finish(t);
}

TEST_F(documents_terminal, text_on_a_pipe_takes_escape_from_the_terminal)
{
    // Three full pages of ┼ at size 3, double struck: far more than a pipe
    // holds, so the print is under way when Escape comes.
    const std::string text(18000, '\xC5');
    put("doc.txt", text);
    result whole = run({"doc.txt", "-3", "-d", "--pages=all", "--output=whole.prn"});
    ASSERT_EQ(whole.exit_code(), 7) << shown(whole);
    bytes all = contents("whole.prn");

    terminal_launch how;
    how.input_on_pipe = true;
    how.input = text;
    how.stream_pipe_size = 4096;
    terminal_run t = start({"-", "-3", "-d", "--pages=all", "--output=-"}, how);
    ASSERT_GT(t.pid, 0);
    bytes got = read_slowly(t.stream, 16384);
    ASSERT_EQ(got.size(), 16384u);
    write_all(t.terminal, "\033");
    got += read_to_end(t.stream);
    int status = wait_program(t);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
    // Stopped within the first page: its bands so far and its page end,
    // which on the paper's forms (letter's 11 inches) goes on to the next
    // top of form, and no later page.
    ASSERT_LT(got.size(), all.size() / 3);
    EXPECT_EQ(got.substr(0, got.size() - 3), all.substr(0, got.size() - 3));
    EXPECT_EQ(got.substr(got.size() - 3), bytes("\f\x1B@"));
    termios after{};
    ASSERT_EQ(tcgetattr(t.terminal, &after), 0);
    EXPECT_EQ(settings_difference(t.before, after), "");
    finish(t);
}

// --- Whole documents ---------------------------------------------------------------

TEST_F(documents, pages_joined_are_the_whole_document_at_every_size)
{
    struct {
        const char* name;
        std::string text;
    } fixtures[] = {
        {"170 rows with CR LF", numbered_rows(170)},
        {"a line of 16000 characters", std::string(16000, '\xB1')},
        {"blank rows, TABs and a box", std::string(90, '\n') + "\t\xDB\t\xDB\n" + std::string(40, '\n') + small_box},
    };
    const std::vector<std::vector<std::string>> option_sets = {
        {"-1"}, {"-2", "-d"}, {"-3"}, {"-4"}, {"-4", "-d", "-c3"}, {"-5", "-m"}, {"-5", "-c7", "-d"}};
    for (const auto& f : fixtures) {
        put("doc.txt", f.text);
        for (const std::vector<std::string>& options : option_sets) {
            SCOPED_TRACE(std::string(f.name) + ": " + joined(options));
            std::vector<std::string> args = with({"doc.txt"}, options);
            bytes all = print_of(with(args, {"--pages=all"}));
            int pages = 0;
            EXPECT_STREAM(all, single_pages_joined(args, pages));
            EXPECT_GT(pages, 1);
            EXPECT_STREAM(print_of(with(args, {"--pages=1"})) + print_of(with(args, {"--pages=2-"})),
                          print_of(with(args, {"--pages=2-,1,1-1"})));
        }
    }
}

TEST_F(documents, a_short_file_prints_with_pages_as_without)
{
    if (examples.empty())
        GTEST_SKIP() << "no --examples=PATH given";
    for (const char* name : {"box.txt", "table.txt", "shades.txt"}) {
        std::string text = read_file(examples + "/" + name);
        ASSERT_FALSE(text.empty()) << name;
        put(name, text);
        for (const char* size : {"-1", "-2", "-3", "-4", "-5"}) {
            SCOPED_TRACE(std::string(name) + " " + size);
            bytes plain = print_of({name, size, "-d"});
            EXPECT_STREAM(plain, print_of({name, size, "-d", "--pages=all", "--form=none"}));
            EXPECT_STREAM(plain, print_of({name, size, "-d", "--pages=1", "--form=none"}));
        }
    }
}

TEST_F(documents, a_file_of_only_line_feeds_prints_every_blank_page)
{
    // A megabyte of LF is 1,048,576 blank rows: 13,981 full pages of 75
    // rows, each only a page end, then a page of one blank row and the
    // end-of-file byte.
    put("feeds.txt", std::string(1u << 20, '\n'));
    std::string err;
    bytes stream = print_of({"feeds.txt", "-2", "--pages=all", "--form=none"}, {}, &err);
    EXPECT_EQ(err, "");
    EXPECT_STREAM(repeat(page_end(), 13981) + empty_band(13, 530) + empty_band(10, 530) + page_end(), stream);
}

TEST_F(documents, pages_the_document_does_not_have_are_left_out_with_a_warning)
{
    put("doc.txt", numbered_rows(170));  // three pages of 75 rows, the third of 20 and the end-of-file byte
    bytes second = print_of({"doc.txt", "-2", "--pages=2"});
    struct {
        std::vector<std::string> args;
        bytes want;
        std::string err;
    } cases[] = {
        {{"doc.txt", "-2", "--pages=2,5-7"},
         second,
         "tessaro: warning: 'doc.txt' has 3 pages of 75 rows; pages 5-7, which --pages asks for, are not in it\n"},
        {{"doc.txt", "-2", "--pages=2,4-"},
         second,
         "tessaro: warning: 'doc.txt' has 3 pages of 75 rows; pages 4-, which --pages asks for, are not in it\n"},
        {{"doc.txt", "-5", "--pages=8-9", "--form=none"},
         "",
         "tessaro: warning: 'doc.txt' has 8 pages of 24 rows; page 9, which --pages asks for, is not in it\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        std::string err;
        bytes got = print_of(c.args, {}, &err);
        if (c.args[1] == "-2") {
            EXPECT_STREAM(c.want, got);
        } else {
            EXPECT_EQ(stream_form(got), "");
        }
        EXPECT_EQ(err, c.err);
    }
    // The same said at the end of a pipe, which cannot be read twice.
    std::string err;
    EXPECT_STREAM(second, print_of({"-", "-2", "--pages=2,5-7"}, with_input(numbered_rows(170)), &err));
    EXPECT_EQ(err,
              "tessaro: warning: standard input has 3 pages of 75 rows; pages 5-7, which --pages asks for, "
              "are not in it\n");
}

TEST_F(documents, a_run_that_prints_nothing_opens_nothing_and_shows_no_notice)
{
    const std::string doc = numbered_rows(170);  // three pages of 75 rows
    const std::string bad_first_page = "\xE2\x95\x90\xC4\n\xE2\x95\x90\n";
    const std::string past =
        "has 3 pages of 75 rows; page 9, which --pages asks for, is not in it; nothing is printed\n";
    put("doc.txt", doc);
    struct {
        const char* name;
        std::vector<std::string> args;
        launch how;
        int code;
        std::string err;
    } cases[] = {
        {"no page of a file", {"doc.txt", "--pages=9"}, {}, 64, "tessaro: 'doc.txt' " + past},
        {"no page of a pipe", {"-", "--pages=9"}, with_input(doc), 64, "tessaro: standard input " + past},
        {"the first page of a pipe refused",
         {"-", "--utf8", "--strict", "--pages=all"},
         with_input(bad_first_page),
         65,
         "tessaro: standard input is not valid UTF-8 at line 1, column 2 (byte 0xC4); the printout stops before "
         "page 1\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("out.prn", "an earlier print");
        c.args.push_back("--output=out.prn");
        result r = run(c.args, c.how);
        EXPECT_EQ(r.exit_code(), c.code) << shown(r);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.closing, "");
        EXPECT_EQ(r.out, "") << "no banner and no printing notice";
        EXPECT_EQ(contents("out.prn"), "an earlier print");
    }
}

TEST_F(documents, page_lists_that_are_not_well_formed_are_refused_before_the_input_opens)
{
    for (const char* list : {"--pages=", "--pages=0", "--pages=3-1", "--pages=1,", "--pages=one", "--pages",
                             "--pages=99999999999999999999"}) {
        SCOPED_TRACE(list);
        result r = run({"missing.txt", "-2", list, "--output=out.prn"});
        EXPECT_EQ(r.exit_code(), 64) << shown(r);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(list), std::string::npos) << r.err;
        EXPECT_FALSE(exists("out.prn"));
    }
}

TEST_F(documents, escape_stops_the_page_and_no_later_page_is_printed)
{
    put("doc.txt", numbered_rows(170));
    bytes first = print_of({"doc.txt", "-2", "--pages=1", "--form=none"});
    const std::size_t band = 8 + 530;
    struct {
        const char* keys;
        std::size_t bands;  // of page 1 before the stop
    } cases[] = {{"\033", 1}, {"a\033", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bands);
        bytes got = print_of({"doc.txt", "-2", "--pages=all", "--form=none"}, with_keys(c.keys));
        EXPECT_STREAM(first.substr(0, c.bands * band) + page_end(), got);
    }
}

TEST_F(documents, strict_judges_the_pages_that_are_printed)
{
    // Three pages of UTF-8 double lines with one byte that is not UTF-8 on
    // the third page.
    std::string text;
    for (int r = 0; r < 160; r++)
        text += (r == 155 ? std::string("\xE2\x95\x90\xC4") : std::string("\xE2\x95\x90\xE2\x95\x90")) + "\n";
    put("doc.txt", text);
    bytes first_two = print_of({"doc.txt", "-2", "--utf8", "--strict", "--pages=1-2"});
    const std::string bad = "'doc.txt' is not valid UTF-8 at line 156, column 2 (byte 0xC4)";

    result refused = run({"doc.txt", "-2", "--utf8", "--strict", "--pages=all", "--output=out.prn"});
    EXPECT_EQ(refused.exit_code(), 65) << shown(refused);
    EXPECT_EQ(refused.err, "tessaro: " + bad + "\n");
    EXPECT_EQ(refused.out, "") << "a file is judged before anything is printed";
    EXPECT_FALSE(exists("out.prn"));

    std::string warned;
    print_of({"doc.txt", "-2", "--utf8", "--pages=3"}, {}, &warned);
    EXPECT_EQ(warned, "tessaro: warning: " + bad + "; such bytes print as blank space\n");

    // A pipe is judged as it is printed: the pages before the bad one are out.
    result piped = run({"-", "-2", "--utf8", "--strict", "--pages=all", "--output=out.prn"}, with_input(text));
    EXPECT_EQ(piped.exit_code(), 65) << shown(piped);
    EXPECT_EQ(piped.err,
              "tessaro: standard input is not valid UTF-8 at line 156, column 2 (byte 0xC4); the "
              "printout stops before page 3\n");
    EXPECT_STREAM(first_two, contents("out.prn"));
}

// --- What a print of the first page leaves out --------------------------------------

TEST_F(documents, the_warning_for_text_left_out_names_the_pages_and_characters)
{
    const std::string rule_row = "\xC4\r\n";
    const std::string row_79 = std::string(79, '\xC4') + "\r\n";  // 81 bytes
    const std::string letters = std::string(75 * 80, '\xC4') + "abc def\r\nxyz\r\n";
    struct {
        const char* name;
        std::string text;  // in page.txt; empty: the file named in args
        std::vector<std::string> args;
        launch how;
        std::string err;
    } cases[] = {
        {"76 rows",
         repeat(rule_row, 76),
         {"page.txt", "-2"},
         {},
         "tessaro: warning: 'page.txt' has 2 pages of 75 rows; only its first 6000 characters are printed; "
         "--pages=all prints them all\n"},
        // 6000 bytes reach 74 rows and 6 characters of the 75th.
        {"CR LF rows of 79: fewer characters than the page holds",
         repeat(row_79, 80),
         {"page.txt", "-2"},
         {},
         "tessaro: warning: 'page.txt' has 2 pages of 75 rows; only its first 5926 characters are printed; "
         "--pages=all prints them all\n"},
        {"75 rows that 6000 bytes do not reach",
         repeat(row_79, 75),
         {"page.txt", "-2"},
         {},
         "tessaro: warning: 'page.txt' has 2 pages of 75 rows; only its first 5926 characters are printed; "
         "--pages=all prints them all\n"},
        {"6000 box characters and one LF lose nothing", std::string(6000, '\xC4') + "\n", {"page.txt", "-2"}, {}, ""},
        {"only letters after the page lose nothing to be seen", letters, {"page.txt", "-2"}, {}, ""},
        {"NUL bytes only lose no text", "", {"/dev/zero", "-2"}, {}, ""},
        {"sideways, 30 rows",
         repeat(rule_row, 30),
         {"page.txt", "-5"},
         {},
         "tessaro: warning: 'page.txt' has 2 pages of 24 rows; only its first 1920 characters are printed; "
         "--pages=all prints them all\n"},
        {"a pipe: what was read shows more",
         "",
         {"-", "-2"},
         with_input(repeat(rule_row, 76)),
         "tessaro: warning: standard input goes on past the 6000 characters that are printed; --pages=all "
         "prints every page\n"},
        {"a pipe: only blanks were read past the page",
         "",
         {"-", "-2"},
         with_input(std::string(6000, '\xC4') + std::string(50, '\n') + "\xC4"),
         "tessaro: warning: standard input may go on past the 6000 characters that are printed (only the first "
         "6000 bytes of its text are laid out); --pages=all prints every page\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.text.empty())
            put("page.txt", c.text);
        std::string err;
        print_of(c.args, c.how, &err);
        EXPECT_EQ(err, c.err);
    }
}

// --- ANSI art ------------------------------------------------------------------------

TEST_F(documents, ansi_art_prints_as_the_screen_shows_it)
{
    const std::string e = "\x1B";
    struct {
        const char* name;
        std::string art;
        std::string screen;  // the same drawing as plain text
    } cases[] = {
        {"colours", e + "[0;1;33;44m\xC9\xCD\xBB" + e + "[0m\r\n" + e + "[31m\xC8\xCD\xBC\r\n",
         "\xC9\xCD\xBB\r\n\xC8\xCD\xBC\r\n"},
        {"moves forward, up, down and back",
         "\xDB" + e + "[5C\xDB\r\n\r\n" + e + "[2A" + e + "[3C\xB1" + e + "[B" + e + "[2D\xB2\r\n",
         "\xDB  \xB1  \xDB\r\n  \xB2\r\n"},
        {"positions, save and restore", e + "[2J" + e + "[3;4H\xDB" + e + "[s" + e + "[1;1f\xDC" + e + "[u\xDF",
         "\xDC\r\n\r\n   \xDB\xDF"},
        {"erase to the end of the row, skipped sequences, a lone ESC",
         "\xC4\xC4\xC4\xC4" + e + "[2D" + e + "[K" + e + "[?25l" + e + "\xB3\r\n", "\xC4\xC4\xB3\r\n"},
        {"the end at SUB, the SAUCE record after it", small_box + "\x1A" + "SAUCE00\xDB\xDB\xDB", small_box},
        {"rows past the screen scroll and stay", numbered_rows(40), numbered_rows(40)},
        {"NUL is a blank cell (DB 00 DC)", std::string("\xDB\0\xDC", 3), "\xDB \xDC"},
        {"a row of NUL alone (DB 0D 0A 00 0D 0A DB 0D 0A)", std::string("\xDB\r\n\0\r\n\xDB\r\n", 9),
         "\xDB\r\n\r\n\xDB\r\n"},
        {"LF line ends begin every row at column 0", "\xC9\xCD\xBB\n\xC8\xCD\xBC\n",
         "\xC9\xCD\xBB\r\n\xC8\xCD\xBC\r\n"},
        {"SAUCE and its comments with no SUB before them", small_box + sauce_comments(1) + sauce_record(80, 1),
         small_box},
        {"a BBS menu's colour codes and a hyperlink",
         "|09\xBA|15 |#3\xDB@X1F\xDB@0E@\xBA|00\r\n" + e + "]8;;http://x.example/" + e + "\\\xDB" + e + "]8;;\x07\r\n",
         "\xBA \xDB\xDB\xBA\r\n\xDB\r\n"},
    };
    const std::vector<std::vector<std::string>> option_sets = {{"-2"}, {"-5", "-c5"}, {"-4", "--pages=all"}};
    for (const auto& c : cases) {
        put("art.ans", c.art);
        for (const std::vector<std::string>& options : option_sets) {
            SCOPED_TRACE(std::string(c.name) + ": " + joined(options));
            std::string art_err, screen_err;
            bytes drawn = print_of(with({"art.ans", "--ansi"}, options), {}, &art_err);
            put("screen.txt", c.screen);
            EXPECT_STREAM(print_of(with({"screen.txt"}, options), {}, &screen_err), drawn);
            // The same warnings: a sideways print of the 40 rows leaves some out.
            std::size_t name = screen_err.find("'screen.txt'");
            if (name != std::string::npos)
                screen_err.replace(name, 12, "'art.ans'");
            EXPECT_EQ(art_err, screen_err);
        }
    }
    // ANSI art written as UTF-8.
    put("art-utf8.ans", e + "[1;36m\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97" + e + "[0m\r\n");
    EXPECT_STREAM(print_of_text("\xC9\xCD\xBB\r\n", {"-3"}), print_of({"art-utf8.ans", "--ansi", "--utf8", "-3"}));
    // Under --text the screen's symbols in UTF-8 are characters of the
    // drawing: a ← is no ESC, a → no SUB, a ☺ no Synchronet code, and a
    // code that one breaks off is text.
    put("arrows-utf8.txt", "A \xE2\x86\x90[2J \xE2\x86\x92 \xE2\x98\xBAh |0\xE2\x86\x92\n\xE2\x95\x94\xE2\x95\x97\n");
    EXPECT_STREAM(print_of_text("A \x1B[2J \x1A \x01h |0\x1A\r\n\xC9\xBB\r\n", {"-2", "--text"}),
                  print_of({"arrows-utf8.txt", "--ansi", "--utf8", "--text", "-2"}));
}

// DOS's end-of-file mark, a SUB as a file's last byte, prints under --text
// as the blank cell of the end-of-file byte, from a file and a pipe, with
// --pages or not; a SUB before other text is the arrow the screen shows.
TEST_F(documents, the_dos_end_of_file_mark_prints_blank_under_text)
{
    const std::string text = "\xC4 End.\r\n";
    const std::vector<std::vector<std::string>> option_sets = {
        {"-2", "--text"}, {"-2", "--text", "--pages=all"}, {"-5", "--text", "--pages=all"}};
    for (const std::vector<std::string>& options : option_sets) {
        SCOPED_TRACE(joined(options));
        bytes blank = print_of_text(text + "\xFF", options);
        EXPECT_STREAM(print_of_text(text + "\x1A", options), blank);
        EXPECT_STREAM(print_of_text(text + "\x1A\x1A", options), print_of_text(text + "\x1A\xFF", options));
        EXPECT_STREAM(print_of(with({"-"}, options), with_input(text + "\x1A")), blank);
        EXPECT_FALSE(print_of_text(text + "\x1A.", options) == print_of_text(text + "\xFF.", options));
    }
}

TEST_F(documents, files_get_hints_at_the_options_they_seem_to_want)
{
    const std::string ansi_hint =
        "tessaro: warning: 'f.txt' holds ANSI escape sequences (ESC [); --ansi draws it as a DOS screen shows it\n";
    const std::string utf8_hint =
        "tessaro: warning: 'f.txt' looks like UTF-8 with box drawing; --utf8 prints its lines and blocks\n";
    const std::string wide_art =
        "tessaro: warning: 'f.txt' is 160 columns wide (its SAUCE record says so); it is drawn on a screen 160 "
        "columns wide and only its first 80 columns are printed: columns 81 to 160 are left out (3 characters)\n";
    const std::string wide_row = "\xC4" + std::string(99, ' ') + "\xB3\xB3\xB3\r\n";
    struct {
        const char* name;
        std::string text;
        std::vector<std::string> options;
        std::string err;
    } cases[] = {
        {"escape sequences", "\x1B[1;33m\xC4\x1B[0m\r\n", {}, ansi_hint},
        {"escape sequences, with --pages", "\x1B[1;33m\xC4\x1B[0m\r\n", {"--pages=all"}, ansi_hint},
        {"escape sequences with --ansi", "\x1B[1;33m\xC4\x1B[0m\r\n", {"--ansi"}, ""},
        {"an ESC alone", "\x1B\xC4\r\n", {}, ""},
        {"UTF-8 escape sequences with --utf8", "\x1B[1;33m\xE2\x94\x80\n", {"--utf8"}, ansi_hint},
        {"a UTF-8 \xE2\x86\x90 and [ with --utf8 --text", "\xE2\x86\x90[ back\n", {"--utf8", "--text"}, ""},
        {"UTF-8 box drawing", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n", {}, utf8_hint},
        {"UTF-8 box drawing with --utf8", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n", {"--utf8"}, ""},
        {"code page 437 box drawing", "\xDA\xC4\xBF\r\n", {}, ""},
        {"UTF-8 without box drawing", "caf\xC3\xA9\n", {}, ""},
        {"LF alone under --ansi: no warning", "\xC4\xC4\n\xC4\xC4\n", {"--ansi"}, ""},
        {"SAUCE of 80 columns", "\xC4\r\n" + sauce_record(80), {"--ansi"}, ""},
        {"SAUCE of 160 columns", wide_row + sauce_record(160), {"--ansi"}, wide_art},
        {"SAUCE of 160 columns, with --pages", wide_row + sauce_record(160), {"--ansi", "--pages=all"}, wide_art},
        {"SAUCE of 160 columns, nothing past column 80", "\xC4\r\n" + sauce_record(160), {"--ansi"}, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("f.txt", c.text);
        std::string err;
        print_of(with({"f.txt", "-2"}, c.options), {}, &err);
        EXPECT_EQ(err, c.err);
    }
}
