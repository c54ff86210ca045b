// Faults and hostile input, end to end: files that cannot be read or never
// end, names that look like options, destinations that stop taking bytes in
// the middle of a print, signals and odd settings on a terminal, and command
// lines that no person types. Whatever comes, the program ends, says what
// happened with the documented exit code, never calls a broken print a
// finished one, and leaves the terminal as it found it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "paper_reader.h"
#include "stream_helpers.h"

namespace {

// ┼ in every cell: the largest upright print, far more than a pipe holds.
const std::string full_page(6000, '\xC5');

// The warning for a file of `pages` pages of which only the first prints.
std::string left_out(const std::string& name, long pages)
{
    return "tessaro: warning: '" + name + "' has " + std::to_string(pages) +
           " pages of 75 rows; only its first 6000 characters are printed; --pages=all prints them all\n";
}

// A double-line box and a single-line one beside it, away from the left
// edge, over a line across the middle columns: upside down, mirrored or cut
// at the sides by any count it prints differently.
const std::string small_box =
    "     \xC9\xCD\xCD\xCD\xCD\xBB\r\n"
    "     \xBA    \xBA   \xDA\xC4\xBF\r\n"
    "     \xC8\xCD\xCD\xCD\xCD\xBC   \xC0\xC4\xD9\r\n" +
    std::string(30, ' ') + std::string(20, '\xC4') + "\r\n";

// Most of these tests hold a print against the print of another command
// line, made the ordinary way.
class hostile : public e2e {
protected:
    // Prints in.txt holding `text` at size 2 into out.prn with `options`: a
    // whole print (exit code 7) with the messages `err` and the stream `want`.
    void expect_print_of_text(const std::string& text, const std::vector<std::string>& options, const std::string& err,
                              const bytes& want)
    {
        put("in.txt", text);
        std::vector<std::string> args{"in.txt", "-2", "--output=out.prn"};
        args.insert(args.end(), options.begin(), options.end());
        result r = run(args);
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        EXPECT_EQ(r.err, err);
        EXPECT_STREAM(want, contents("out.prn"));
    }
};

using hostile_terminal = e2e_terminal;

// --- Input --------------------------------------------------------------------

TEST_F(hostile, files_the_user_may_not_use_are_refused)
{
    // Root opens any file, so these runs need a user without privileges.
    result probe = run({"--version"}, unprivileged());
    if (!probe.not_started.empty())
        GTEST_SKIP() << "the program cannot be run without privileges here: " << probe.not_started;
    ASSERT_EQ(probe.exit_code(), 0) << shown(probe);

    put("page.txt", "\xC4\r\n");
    put("locked.txt", "\xC4\r\n");
    put("locked.prn", "an earlier print");
    ASSERT_EQ(chmod(path("page.txt").c_str(), 0644), 0);
    ASSERT_EQ(chmod(path("locked.txt").c_str(), 0), 0);
    ASSERT_EQ(chmod(path("locked.prn").c_str(), 0444), 0);
    struct {
        const char* name;
        std::vector<std::string> args;
        int exit_code;
        std::string out;
        std::string err;
    } cases[] = {
        {"input without read permission",
         {"locked.txt", "-2", "--output=out.prn"},
         13,
         file_not_found,
         std::string("tessaro: cannot open 'locked.txt': ") + std::strerror(EACCES) + "\n"},
        {"a read-only destination",
         {"page.txt", "-2", "--output=locked.prn"},
         74,
         "",
         std::string("tessaro: cannot open 'locked.prn': ") + std::strerror(EACCES) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        result r = run(c.args, unprivileged());
        ASSERT_EQ(r.not_started, "");
        EXPECT_EQ(r.exit_code(), c.exit_code) << shown(r);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(exists("out.prn"));
    EXPECT_EQ(contents("locked.prn"), "an earlier print");
}

TEST_F(hostile, input_of_any_size_prints_at_most_one_page)
{
    const std::size_t ten_mb = 10u << 20;
    bytes page = print_of_text(full_page, {"-2"});
    EXPECT_EQ(page.size(), 75u * 538 + 3) << "not 75 bands of 530 columns and the page end";
    // Bytes that are not UTF-8 print as blank space, as letters do.
    bytes blank_page = print_of_text(std::string(6000, '?'), {"-2"});
    std::string not_utf8 =
        "tessaro: warning: 'in.txt' is not valid UTF-8 at line 1, column 1 (byte 0x80); such bytes print as blank space\n";
    struct {
        const char* name;
        std::string text;
        std::vector<std::string> options;
        std::string err;
        bytes want;
    } cases[] = {
        // The one row holds the end-of-file byte, which has no dots.
        {"empty", "", {}, "", empty_band(13, 530) + page_end()},
        {"1 byte", "\xC4", {}, "", ruled_band(13) + page_end()},
        {"6000 bytes", full_page, {}, "", page},
        // The pages of 6000 characters, the end-of-file byte among them.
        {"6001 bytes", full_page + "\xC5", {}, left_out("in.txt", 2), page},
        {"10 MB", std::string(ten_mb, '\xC5'), {}, left_out("in.txt", 1748), page},
        {"10 MB of UTF-8 with --utf8", repeat("\xE2\x94\xBC", ten_mb / 3), {"--utf8"}, left_out("in.txt", 583), page},
        // What is left out prints as blank space: nothing to be seen is lost.
        {"10 MB that are not UTF-8, with --utf8", std::string(ten_mb, '\x80'), {"--utf8"}, not_utf8, blank_page},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_print_of_text(c.text, c.options, c.err, c.want);
    }
}

TEST_F(hostile, text_after_a_nul_byte_is_left_out_with_a_warning)
{
    // The page text ends at a NUL byte, as a string does.
    const std::string before = std::string("\xC4\r\n") + '\0';
    bytes want = print_of_text(before, {"-2"});
    EXPECT_EQ(want, ruled_band(13) + page_end());
    std::string warning =
        "tessaro: warning: 'in.txt' holds a NUL byte, which ends the text; what follows it is not printed\n";
    struct {
        const char* name;
        std::string text;
        std::vector<std::string> options;
        std::string err;
    } cases[] = {
        {"line ends and blanks after it", before + "\r\n  \t\r\n", {}, ""},
        {"text after it", before + "\xC4\r\n", {}, warning},
        {"text after it, with --utf8", std::string("\xE2\x94\x80\r\n") + '\0' + "\xE2\x94\x80\n", {"--utf8"}, warning},
        {"text after it in a file longer than the page", before + full_page, {}, warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_print_of_text(c.text, c.options, c.err, want);
    }
}

// Keeps writing into a FIFO for as long as it lives: an input that never
// comes to its end. Its descriptor is open for reading too, so the FIFO
// always has a writer and a write never fails for want of a reader.
class endless_writer {
public:
    endless_writer(int fd, std::string chunk) : thread_([this, fd, chunk] { keep_writing(fd, chunk); }) {}

    // Stops it and gives the number of bytes it wrote.
    std::size_t stop()
    {
        stopping_ = true;
        thread_.join();
        return written_;
    }

private:
    void keep_writing(int fd, const std::string& chunk)
    {
        std::size_t at = 0;
        while (!stopping_ && chunk.empty())
            usleep(1000);  // writes nothing: a writer that keeps the input open
        while (!stopping_) {
            ssize_t n = write(fd, chunk.data() + at, chunk.size() - at);
            if (n > 0) {
                written_ += static_cast<std::size_t>(n);
                at = (at + static_cast<std::size_t>(n)) % chunk.size();
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p = {fd, POLLOUT, 0};
                poll(&p, 1, 10);
            } else {
                return;
            }
        }
    }

    std::atomic<bool> stopping_{false};
    std::size_t written_ = 0;
    std::thread thread_;
};

TEST_F(hostile, fifo_that_never_ends_is_read_as_far_as_the_page_holds)
{
    bytes page = print_of_text(full_page, {"-2"});
    // A FIFO cannot be read twice: the bytes read tell what is left out.
    const std::string goes_on =
        "tessaro: warning: 'endless' goes on past the 6000 characters that are printed; "
        "--pages=all prints every page\n";
    struct {
        const char* name;
        std::string chunk;  // written over and over
        std::vector<std::string> options;
        std::size_t page_bytes;  // the input bytes that fill the page and one more character
        std::string err;
    } cases[] = {
        {"code page 437", std::string(4096, '\xC5'), {}, 6001, goes_on},
        {"UTF-8 with --utf8", repeat("\xE2\x94\xBC", 1365), {"--utf8"}, 6001 * 3, goes_on},
        // Reading stops once no later page is selected: the first 6001 bytes
        // are read ahead, then what fills the page.
        {"the first page of a whole document", std::string(4096, '\xC5'), {"--pages=1", "--form=none"}, 6001, ""},
        {"UTF-8, the first page of a whole document",
         repeat("\xE2\x94\xBC", 1365),
         {"--utf8", "--pages=-1", "--form=none"},
         6000 * 3,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mkfifo(path("endless").c_str(), 0600), 0) << std::strerror(errno);
        int fd = open(path("endless").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        endless_writer writer(fd, c.chunk);
        std::vector<std::string> args{"endless", "-2", "--output=out.prn"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        result r = run(args);
        std::size_t written = writer.stop();
        int left = 0;
        EXPECT_EQ(ioctl(fd, FIONREAD, &left), 0);
        close(fd);
        unlink(path("endless").c_str());

        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        EXPECT_EQ(r.err, c.err);
        EXPECT_STREAM(page, contents("out.prn"));
        // What the program took: the page's bytes and no more than the C
        // library's read-ahead of one buffer.
        std::size_t taken = written - static_cast<std::size_t>(left);
        EXPECT_GE(taken, c.page_bytes);
        EXPECT_LE(taken, c.page_bytes + 8192);
    }
}

TEST_F(hostile, a_signal_ends_a_run_at_once_while_the_text_makes_no_band)
{
    // An endless pipe of CRs after `before`, or nothing more: the page after
    // it never fills.
    std::string first_page;
    for (int r = 0; r < 75; r++)
        first_page += "\xDB\r\n";
    bytes page_1 = print_of_text(first_page, {"-2", "--pages=1"});
    const std::string after_page_1 = "tessaro: stopped by SIGTERM after band 75 of 75 of page 1; 75 bands (" +
                                     std::to_string(page_1.size()) + " bytes) went to 'out.prn'";
    struct {
        const char* name;
        std::string before;
        bool silent;    // nothing comes after `before`: the read waits
        bytes printed;  // what reached out.prn; none: the file is never made
        std::string closing;
    } cases[] = {
        {"before the first page", "", false, "", ""},
        {"after the first page", first_page, false, page_1, after_page_1},
        // Enough for the read-ahead of a page's worth of bytes, which then waits.
        {"after the first page, waiting for more", first_page + std::string(6000, '\r'), true, page_1, after_page_1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mkfifo(path("endless").c_str(), 0600), 0) << std::strerror(errno);
        int fd = open(path("endless").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        write_all(fd, c.before);
        endless_writer writer(fd, c.silent ? "" : std::string(4096, '\r'));
        launch how;
        std::string problem;
        pid_t pid = spawn({"endless", "-2", "--pages=all", "--output=out.prn"}, how, problem);
        ASSERT_GT(pid, 0) << problem;
        // The bands of the first page out (its page end waits in the
        // collector), or a moment of reading CRs.
        for (int waited = 0; waited < deadline_ms / 2; waited += 10) {
            if (c.printed.empty() ? waited >= 300
                                  : exists("out.prn") && contents("out.prn").size() + 3 >= c.printed.size())
                break;
            usleep(10000);
        }
        kill(pid, SIGTERM);
        result r = collect(pid, how);
        writer.stop();
        close(fd);
        unlink(path("endless").c_str());

        EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGTERM) << shown(r);
        EXPECT_EQ(r.closing, c.closing);
        if (c.printed.empty()) {
            EXPECT_FALSE(exists("out.prn"));
        } else {
            EXPECT_STREAM(c.printed, contents("out.prn"));
        }
        std::remove(path("out.prn").c_str());
    }
}

TEST_F(hostile, one_signal_ends_endless_blank_ansi_pages_at_a_top_of_form)
{
    // Blank input drawn on the ANSI screen makes blank pages of a few bytes
    // each, which send no band to stop after: the first signal still ends
    // the run, with the closing line, the last page's form fed out.
    struct {
        const char* name;
        std::string chunk;  // endless lines of this, or /dev/zero when empty
        int signal;
        const char* form;
        long form_units;  // 0: the paper runs on
    } cases[] = {
        {"NUL bytes, SIGTERM, 11-inch forms", "", SIGTERM, "--form=11", 11 * inch},
        {"NUL bytes, SIGINT, 3.5-inch forms", "", SIGINT, "--form=3.5", 21 * 36},
        {"NUL bytes, SIGHUP, running on", "", SIGHUP, "--form=none", 0},
        {"lines of spaces, SIGTERM, 12-inch forms", std::string(40, ' ') + "\r\n", SIGTERM, "--form=12", 12 * inch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launch how;
        int fd = -1;
        std::unique_ptr<endless_writer> writer;
        if (c.chunk.empty()) {
            fd = open("/dev/zero", O_RDONLY | O_CLOEXEC);
        } else {
            ASSERT_EQ(mkfifo(path("endless").c_str(), 0600), 0) << std::strerror(errno);
            fd = open(path("endless").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            std::string lines;
            for (int i = 0; i < 100; i++)
                lines += c.chunk;
            writer = std::make_unique<endless_writer>(fd, lines);
        }
        ASSERT_GE(fd, 0) << std::strerror(errno);
        if (c.chunk.empty())
            how.in_fd = fd;
        std::string problem;
        pid_t pid = spawn({c.chunk.empty() ? "-" : "endless", "--ansi", "--pages=all", c.form, "--output=out.prn"}, how,
                          problem);
        ASSERT_GT(pid, 0) << problem;
        for (int waited = 0; waited < deadline_ms / 2 && !(exists("out.prn") && contents("out.prn").size() > 0);
             waited += 10)
            usleep(10000);
        usleep(100000);
        kill(pid, c.signal);
        result r = collect(pid, how);
        if (writer)
            writer->stop();
        close(fd);
        unlink(path("endless").c_str());

        EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == c.signal) << shown(r);
        EXPECT_EQ(r.closing.rfind("tessaro: stopped by SIG", 0), 0u) << r.closing;
        bytes stream = contents("out.prn");
        EXPECT_GT(stream.size(), 0u);
        if (c.form_units == 0) {
            EXPECT_EQ(stream.substr(stream.size() - 3), page_end());
        } else {
            for (const printer_switches& printer : printers)
                EXPECT_EQ(on_forms(stream, c.form_units, printer), "");
        }
        std::remove(path("out.prn").c_str());
    }
}

TEST_F(hostile, a_signal_in_the_middle_of_a_page_ends_it_at_a_top_of_form)
{
    // Pages of size 3, double struck: far more than the pipe the stream
    // goes to holds, so the print is under way, a band at a time, when the
    // signal comes.
    std::string text;
    for (int r = 0; r < 225; r++)
        text += std::string(static_cast<size_t>(r % 80), '\xC5') + "\r\n";
    put("doc.txt", text);
    for (const char* form : {"--form=11", "--form=8.5"}) {
        SCOPED_TRACE(form);
        int stream_pipe[2];
        ASSERT_EQ(pipe2(stream_pipe, O_CLOEXEC), 0);
        launch how;
        how.out_fd = stream_pipe[1];
        std::string problem;
        pid_t pid = spawn({"doc.txt", "-3", "-d", "--pages=all", form, "--output=-"}, how, problem);
        close(stream_pipe[1]);
        ASSERT_GT(pid, 0) << problem;
        bytes got = read_slowly(stream_pipe[0], 50000);
        kill(pid, SIGTERM);
        got += read_to_end(stream_pipe[0]);
        close(stream_pipe[0]);
        result r = collect(pid, how);
        EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGTERM) << shown(r);
        paper_reading paper = read_paper(got, printers[0]);
        EXPECT_EQ(paper.form_sets.size(), 1u) << "stopped on the first page";
        long length = std::string(form) == "--form=11" ? 11 * inch : 51 * 36;
        for (const printer_switches& printer : printers)
            EXPECT_EQ(on_forms(got, length, printer), "");
    }
}

TEST_F(hostile, ansi_art_that_never_scrolls_is_read_up_to_its_bound)
{
    // A ─ in the screen's first row, then CRs for ever: no row ever scrolls
    // off the screen, so the drawing makes no text until the bound.
    ASSERT_EQ(mkfifo(path("endless").c_str(), 0600), 0) << std::strerror(errno);
    int fd = open(path("endless").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    write_all(fd, "\xC4");
    endless_writer writer(fd, std::string(4096, '\r'));
    result r = run({"endless", "-2", "--ansi", "--output=out.prn"});
    std::size_t written = writer.stop() + 1;
    int left = 0;
    EXPECT_EQ(ioctl(fd, FIONREAD, &left), 0);
    close(fd);

    EXPECT_EQ(r.exit_code(), 7) << shown(r);
    EXPECT_EQ(r.err,
              "tessaro: warning: 'endless' drew less than a page in its first 16 MiB under --ansi (its rows "
              "never scroll off the screen): the screen is printed as it stands there, and the rest is not "
              "read; --pages reads on\n");
    EXPECT_STREAM(ruled_band(13) + page_end(), contents("out.prn"));
    std::size_t taken = written - static_cast<std::size_t>(left);
    EXPECT_GE(taken, std::size_t{16} << 20);
    EXPECT_LE(taken, (std::size_t{16} << 20) + 65536);
}

TEST_F(hostile, names_with_blanks_dashes_and_other_bytes_are_file_names)
{
    const std::string box = "\xC9\xCD\xBB\r\n\xC8\xCD\xBC\r\n";
    const std::string dos_name = "\xC9\xCD\xBB box.txt";  // code page 437 bytes, not UTF-8
    for (const std::string& name : {std::string("with space.txt"), std::string("-x.txt"), dos_name})
        put(name, box);
    bytes want = print_of_text(box, {"-2"});
    struct {
        const char* name;
        std::vector<std::string> args;
        const char* output;  // where the print goes, or null when nothing prints
        std::string err;
    } cases[] = {
        {"blanks in the name", {"with space.txt", "-2", "--output=out.prn"}, "out.prn", ""},
        {"blanks, the name last", {"-2", "--output=out.prn", "with space.txt"}, "out.prn", ""},
        {"a leading '-' among options, written ./", {"-2", "./-x.txt", "--output=out.prn"}, "out.prn", ""},
        // Among options it is an option; the first argument names the file then.
        {"a leading '-' among options is an option", {"-2", "-x.txt", "--output=out.prn"}, nullptr, ""},
        {"bytes that are not UTF-8 in the name", {dos_name, "-2", "--output=out.prn"}, "out.prn", ""},
        {"bytes that are not UTF-8 in the destination's name",
         {dos_name, "-2", "--output=\xFF\xFE.prn"},
         "\xFF\xFE.prn",
         ""},
        // The warning names the file with its own bytes.
        {"a name and content not UTF-8, with --utf8",
         {dos_name, "-2", "--utf8", "--output=out.prn"},
         "out.prn",
         "tessaro: warning: '" + dos_name +
             "' is not valid UTF-8 at line 1, column 1 (byte 0xC9); such bytes print as blank space\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        result r = run(c.args);
        if (c.output == nullptr) {
            EXPECT_EQ(r.exit_code(), 13) << shown(r);
            EXPECT_EQ(r.out, file_not_found);
            EXPECT_FALSE(exists("out.prn"));
            continue;
        }
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        EXPECT_EQ(r.err, c.err);
        if (c.err.empty()) {
            EXPECT_STREAM(want, contents(c.output));
        } else {
            EXPECT_EQ(stream_form(contents(c.output)), "");
        }
        std::remove(path(c.output).c_str());
    }
}

TEST_F(hostile, single_argument_with_a_leading_dash_is_the_file_name)
{
    struct stat s;
    if (stat("/dev/lp0", &s) == 0 || stat("/dev/usb/lp0", &s) == 0)
        GTEST_SKIP() << "this machine has a printer device; the test would print on it";
    put("-x.txt", "\xC4\r\n");
    // The file is read, so the run gets as far as the missing printer.
    result r = run({"-x.txt"});
    EXPECT_EQ(r.exit_code(), 74) << shown(r);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(has(r.err, "no printer found")) << r.err;
}

TEST_F(hostile, content_of_any_bytes_prints_well_formed_bands)
{
    // Every byte value, the printer's own control codes among them; NUL last,
    // since it ends the page text.
    std::string every_byte;
    for (int b = 1; b <= 256; b++)
        every_byte += static_cast<char>(b & 0xFF);
    put("every.txt", every_byte);
    for (const char* size : {"-1", "-2", "-3", "-4", "-5"}) {
        for (bool utf8 : {false, true}) {
            SCOPED_TRACE(std::string(size) + (utf8 ? " --utf8" : ""));
            std::vector<std::string> args{"every.txt", size, "--output=out.prn"};
            if (utf8)
                args.push_back("--utf8");
            result r = run(args);
            EXPECT_EQ(r.exit_code(), 7) << shown(r);
            EXPECT_EQ(stream_form(contents("out.prn")), "");
        }
    }

    // Under --utf8 each broken sequence is one blank character per maximal
    // part that could have begun a character, so what follows stays in its
    // column.
    struct {
        const char* name;
        std::string bad;
        std::string twin;  // as code page 437
        int first_byte;
    } cases[] = {
        {"a stray continuation byte", "\x80", "?", 0x80},
        {"an overlong form", "\xC0\xAF", "??", 0xC0},
        {"a surrogate", "\xED\xA0\x80", "???", 0xED},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "????", 0xF4},
        {"FE and FF", "\xFE\xFF", "??", 0xFE},
        {"a sequence broken off by the next", "\xE2\x94\xE2\x94\x80", "?\xC4", 0xE2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("bad.txt", "\xE2\x95\x94" + c.bad + "\xE2\x94\x80\n" + c.bad);  // ╔, broken, ─; broken at the end
        result r = run({"bad.txt", "-2", "--utf8", "--output=out.prn"});
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        char warning[160];
        std::snprintf(warning, sizeof warning,
                      "tessaro: warning: 'bad.txt' is not valid UTF-8 at line 1, column 2 (byte 0x%02X); "
                      "such bytes print as blank space\n",
                      static_cast<unsigned>(c.first_byte));
        EXPECT_EQ(r.err, warning);
        EXPECT_STREAM(print_of_text("\xC9" + c.twin + "\xC4\n" + c.twin, {"-2"}), contents("out.prn"));
    }
}

// --- Output -------------------------------------------------------------------

TEST_F(hostile, destination_that_stops_taking_bytes_is_never_a_finished_print)
{
    put("page.txt", full_page);
    bytes whole = print_of({"page.txt", "-3", "-d"});
    ASSERT_GT(whole.size(), 150000u);
    struct {
        const char* name;
        bool fifo;          // the destination is a named pipe (a device), else standard output
        std::size_t taken;  // what the reader takes before it goes away
        bool slowly;        // taken as a slow printer takes it
    } cases[] = {
        {"standard output into '| head -c 10'", false, 10, false},
        {"standard output into a slow printer that goes away", false, 65536, true},
        {"a device that goes away in the middle", true, 10, false},
        {"a slow device that goes away", true, 65536, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int reader = -1;
        launch how;
        std::string destination = "standard output";
        std::vector<std::string> args{"page.txt", "-3", "-d"};
        if (c.fifo) {
            destination = "printer.fifo";
            ASSERT_EQ(mkfifo(path(destination).c_str(), 0600), 0) << std::strerror(errno);
            // Open for writing too, so that the program's open does not wait
            // and the read never meets an end before the program writes.
            reader = open(path(destination).c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(reader, 0) << std::strerror(errno);
            args.push_back("--output=" + destination);
        } else {
            int stream[2];
            ASSERT_EQ(pipe2(stream, O_CLOEXEC), 0);
            reader = stream[0];
            how.out_fd = stream[1];
            args.push_back("--output=-");
        }
        std::string problem;
        pid_t pid = spawn(args, how, problem);
        if (how.out_fd >= 0)
            close(how.out_fd);
        ASSERT_GT(pid, 0) << problem;
        bytes got;
        if (c.slowly) {
            got = read_slowly(reader, c.taken);
        } else if (readable_within(reader, deadline_ms)) {
            char first[16];
            ssize_t n = read(reader, first, c.taken);
            got.assign(first, static_cast<std::size_t>(n > 0 ? n : 0));
        }
        close(reader);  // the printer is gone
        result r = collect(pid, how);
        if (c.fifo)
            unlink(path(destination).c_str());

        EXPECT_FALSE(WIFSIGNALED(r.status)) << "ended by signal " << WTERMSIG(r.status);
        EXPECT_EQ(r.exit_code(), 74) << shown(r);
        EXPECT_TRUE(has(r.err, "tessaro: cannot write to '" + destination + "': " + std::strerror(EPIPE) +
                                   "; the printout is incomplete\n"))
            << r.err;
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got, whole.substr(0, got.size())) << "the bytes that reached the printer are not the print's";
    }
}

// --- On a terminal ------------------------------------------------------------

// The settings that a new pseudo-terminal has, as the base of odd ones.
termios fresh_terminal_settings()
{
    termios settings{};
    int master;
    int slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty: " << std::strerror(errno);
        return settings;
    }
    EXPECT_EQ(tcgetattr(slave, &settings), 0);
    close(slave);
    close(master);
    return settings;
}

TEST_F(hostile_terminal, terminal_is_left_as_it_was_however_the_print_ends)
{
    put("page.txt", full_page);
    result plain = run({"page.txt", "-3", "-d", "--output=whole.prn"});
    ASSERT_EQ(plain.exit_code(), 7) << shown(plain);
    bytes whole = contents("whole.prn");
    // A user's terminal with an interrupt key of its own (Ctrl-G) and no
    // echo, as a script in the middle of a password prompt has it.
    termios own_interrupt = fresh_terminal_settings();
    own_interrupt.c_cc[VINTR] = 0x07;
    own_interrupt.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // One that another program left in single-key input, waiting for a key.
    termios single_key = fresh_terminal_settings();
    single_key.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    single_key.c_cc[VMIN] = 1;
    single_key.c_cc[VTIME] = 5;

    enum ending { by_signal, by_interrupt_key, by_escape, by_hang_up };
    struct {
        const char* name;
        const termios* settings;  // null: the pty's own
        std::string typed;        // before the print starts
        ending how;
        int signal_number;  // the signal that ends it; 0: it exits with 7
    } cases[] = {
        {"SIGINT", nullptr, "", by_signal, SIGINT},
        {"SIGTERM", nullptr, "", by_signal, SIGTERM},
        {"SIGHUP", nullptr, "", by_signal, SIGHUP},
        {"SIGQUIT", nullptr, "", by_signal, SIGQUIT},
        {"the terminal's own interrupt key", &own_interrupt, "", by_interrupt_key, SIGINT},
        // Ctrl-C typed ahead is a key like any other where the interrupt key is another one.
        {"Ctrl-C typed ahead on it, then Escape", &own_interrupt, "\x03", by_escape, 0},
        {"SIGTERM on a terminal in single-key input", &single_key, "", by_signal, SIGTERM},
        {"Escape on a terminal in single-key input", &single_key, "", by_escape, 0},
        {"the terminal hangs up", nullptr, "", by_hang_up, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terminal_launch how;
        how.typed = c.typed;
        how.settings = c.settings;
        how.stream_pipe_size = 4096;  // a slow printer: the program waits on it most of the time
        terminal_run t = start({"page.txt", "-3", "-d", "--output=-"}, how);
        ASSERT_GT(t.pid, 0);
        finished_at_scope_end guard{[&t] { finish(t); }};
        // Stream bytes mean the print is under way, the keyboard switched.
        bytes got = read_slowly(t.stream, 16384);
        ASSERT_EQ(got.size(), 16384u);
        switch (c.how) {
        case by_signal:
            kill(t.program, c.signal_number);
            break;
        case by_interrupt_key:
            write_all(t.terminal, std::string(1, static_cast<char>(t.before.c_cc[VINTR])));
            break;
        case by_escape:
            write_all(t.terminal, "\033");
            break;
        case by_hang_up:
            close(t.terminal);
            t.terminal = -1;
            break;
        }
        got += read_to_end(t.stream);
        int status = wait_program(t);
        if (c.signal_number != 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << "status " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
        }
        // Stopped at the end of a band: what was sent, then the page end,
        // so that the printer expects no more bit-image bytes. SIGQUIT alone
        // ends the run at once.
        if (c.signal_number != SIGQUIT) {
            EXPECT_EQ(stream_form(got), "");
            ASSERT_LT(got.size(), whole.size()) << "the print was not stopped";
            EXPECT_EQ(got.substr(0, got.size() - 3), whole.substr(0, got.size() - 3));
        }
        if (c.signal_number != 0 && c.signal_number != SIGQUIT && c.how != by_hang_up) {
            std::string said = terminal_output(t);
            EXPECT_TRUE(has(said, std::string("tessaro: stopped by SIG") + sigabbrev_np(c.signal_number)) &&
                        has(said, " after band "))
                << said;
        }
        if (t.terminal >= 0) {
            termios after{};
            ASSERT_EQ(tcgetattr(t.terminal, &after), 0) << std::strerror(errno);
            EXPECT_EQ(settings_difference(t.before, after), "");
        }
    }
}

TEST_F(hostile_terminal, ctrl_z_stops_the_print_with_the_terminal_restored_and_it_resumes)
{
    put("page.txt", full_page);
    // The whole print, from a run without a terminal.
    result plain = run({"page.txt", "-3", "--output=whole.prn"});
    ASSERT_EQ(plain.exit_code(), 7) << shown(plain);
    bytes whole = contents("whole.prn");

    for (bool with_fg : {true, false}) {
        SCOPED_TRACE(with_fg ? "then fg" : "then bg");
        terminal_launch how;
        // Started by a shell, as a job: the kernel discards a stop signal's
        // default action in a process group that has no parent in its session.
        how.as_job = true;
        how.stream_pipe_size = 4096;
        terminal_run t = start({"page.txt", "-3", "--output=-"}, how);
        finished_at_scope_end guard{[&t] { finish(t); }};
        ASSERT_GT(t.program, 0);
        ASSERT_TRUE(wait_until_switched(t));
        bytes got = read_slowly(t.stream, 16384);
        write_all(t.terminal, std::string(1, static_cast<char>(t.before.c_cc[VSUSP])));

        bool stopped = false;
        for (int waited = 0; waited < deadline_ms && !stopped; waited += 5) {
            stopped = process_state(t.program) == 'T';
            if (!stopped)
                usleep(5000);
        }
        ASSERT_TRUE(stopped) << "Ctrl-Z did not stop the program (state " << process_state(t.program) << ")";
        termios during{};
        ASSERT_EQ(tcgetattr(t.terminal, &during), 0);
        EXPECT_EQ(settings_difference(t.before, during), "") << "the terminal is not restored while stopped";

        if (with_fg) {
            // Back in the foreground: single-key input again.
            bring_to_foreground(t);
            ASSERT_TRUE(wait_until_switched(t));
        } else {
            // In the background it prints on, and never stops itself to
            // touch the terminal.
            continue_in_background(t);
            got += read_slowly(t.stream, 16384);
            EXPECT_NE(process_state(t.program), 'T') << "the program stopped itself in the background";
            ASSERT_EQ(got.size(), 32768u);
        }
        got += read_to_end(t.stream);
        int status = wait_program(t);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
        EXPECT_STREAM(whole, got);
        termios after{};
        ASSERT_EQ(tcgetattr(t.terminal, &after), 0);
        EXPECT_EQ(settings_difference(t.before, after), "");
    }
}

// --- Command lines ------------------------------------------------------------

TEST_F(hostile, command_lines_no_person_types_give_the_documented_result)
{
    put("box.txt", small_box);
    const std::string long_text(100 * 1024, 'x');
    const std::string ten_thousand_ones(10000, '1');
    std::vector<std::string> many_d(5000, "-d");
    many_d.insert(many_d.end(), {"box.txt", "-2", "--output=out.prn"});
    std::vector<std::string> many_names(5000, "not-this.txt");
    many_names.insert(many_names.end(), {"box.txt", "-2", "--output=out.prn"});
    std::vector<std::string> many_letters{"box.txt", "-2", "--output=out.prn"};
    many_letters.insert(many_letters.end(), 5000, "-x");
    struct {
        const char* name;
        std::vector<std::string> args;
        int exit_code;
        std::vector<std::string> same_as;  // the print must be this command's; {}: nothing prints
        std::string err_holds;             // "": no message at all
    } cases[] = {
        {"5000 times -d", many_d, 7, {"box.txt", "-2", "-d"}, ""},
        {"5000 names before the file's", many_names, 7, {"box.txt", "-2"}, ""},
        {"5000 unknown letters",
         many_letters,
         7,
         {"box.txt", "-2"},
         "'-x' is no option and was passed over (and 4999 more"},
        {"a 100 KB option beginning -2", {"box.txt", "-2" + long_text, "--output=out.prn"}, 7, {"box.txt", "-2"}, ""},
        {"a 100 KB file name",
         {long_text, "-2", "--output=out.prn"},
         13,
         {},
         "tessaro: cannot open '" + long_text + "': " + std::strerror(ENAMETOOLONG) + "\n"},
        {"a 100 KB destination",
         {"box.txt", "-2", "--output=" + long_text},
         74,
         {},
         "tessaro: cannot open '" + long_text + "': " + std::strerror(ENAMETOOLONG) + "\n"},
        {"a 100 KB unknown option", {"box.txt", "--" + long_text}, 64, {}, "'--" + long_text + "'"},
        {"-c with 10,000 digits",
         {"box.txt", "-5", "-c" + ten_thousand_ones, "--output=out.prn"},
         7,
         {"box.txt", "-5", "-c38"},
         ""},
        {"-c with 9,999 zeros and a 7",
         {"box.txt", "-5", "-c" + std::string(9999, '0') + "7", "--output=out.prn"},
         7,
         {"box.txt", "-5", "-c7"},
         ""},
        {"an empty argument before the file's name",
         {"", "box.txt", "-2", "--output=out.prn"},
         7,
         {"box.txt", "-2"},
         ""},
        // The last argument that is no option names the file: here the empty one.
        {"an empty argument last",
         {"box.txt", "-2", "--output=out.prn", ""},
         13,
         {},
         std::string("tessaro: cannot open '': ") + std::strerror(ENOENT) + "\n"},
        {"only an empty argument", {""}, 13, {}, std::string("tessaro: cannot open '': ") + std::strerror(ENOENT)},
        {"--OUTPUT: the names are lower case", {"box.txt", "--OUTPUT=out.prn"}, 64, {}, "'--OUTPUT=out.prn'"},
        {"--output2=", {"box.txt", "--output2=out.prn"}, 64, {}, "'--output2=out.prn'"},
        {"--utf8 with a value", {"box.txt", "--utf8=yes", "--output=out.prn"}, 64, {}, "'--utf8=yes'"},
        {"--help with a value", {"box.txt", "--help=me"}, 64, {}, "'--help=me'"},
        {"three dashes", {"box.txt", "---output=out.prn"}, 64, {}, "'---output=out.prn'"},
        {"a name that is no UTF-8", {"box.txt", "--\xFF\xFE"}, 64, {}, "'--\xFF\xFE'"},
    };
    std::map<std::string, bytes> prints;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        result r = run(c.args);
        EXPECT_EQ(r.exit_code(), c.exit_code) << shown(r);
        if (c.err_holds.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_TRUE(has(r.err, c.err_holds)) << r.err.substr(0, 300);
        }
        if (c.exit_code == 13) {
            EXPECT_EQ(r.out, file_not_found);
        }
        if (c.exit_code == 64) {
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(has(r.err, "--help")) << "no hint at the help text";
        }
        if (c.same_as.empty()) {
            EXPECT_FALSE(exists("out.prn"));
            continue;
        }
        std::string key = joined(c.same_as);
        if (prints.count(key) == 0)
            prints[key] = print_of(c.same_as);
        EXPECT_STREAM(prints[key], contents("out.prn"));
        std::remove(path("out.prn").c_str());
    }
    // The cut counts above are seen in the print.
    EXPECT_NE(prints["tessaro box.txt -5 -c38"], print_of({"box.txt", "-5", "-c37"}));
    EXPECT_NE(prints["tessaro box.txt -5 -c7"], print_of({"box.txt", "-5", "-c6"}));
}

TEST_F(hostile, every_single_dash_letter_and_digit_has_its_documented_effect)
{
    put("box.txt", small_box);
    // The sweep stands after -5 -c3, a sideways print, where -m and -c show.
    // Each expected print is written another documented way.
    bytes base = print_of({"box.txt", "5", "/c3"});
    std::map<char, bytes> acting = {
        {'d', print_of({"box.txt", "5", "/c3", "/d"})},
        {'m', print_of({"box.txt", "5", "/c3", "/m"})},
        {'c', print_of({"box.txt", "5"})},  // a -c without a count removes no columns
    };
    for (char size = '1'; size <= '5'; size++)
        acting[size] = print_of({"box.txt", std::string("/") + size, "/c3"});
    for (char a : {'d', 'm', 'c', '1', '2', '3'})
        EXPECT_NE(acting[a], base) << "-" << a << " would not show in this sweep";

    std::string letters;
    for (char c = '0'; c <= '9'; c++)
        letters += c;
    for (char c = 'a'; c <= 'z'; c++)
        letters += {c, static_cast<char>(c - 'a' + 'A')};
    for (char letter : letters) {
        SCOPED_TRACE(std::string("-") + letter);
        result r = run({"box.txt", "-5", "-c3", std::string("-") + letter, "--output=out.prn"});
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        char lower = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
        auto it = acting.find(lower);
        // A letter that sets nothing is named in a warning.
        EXPECT_EQ(r.err, it != acting.end() ? ""
                                            : std::string("tessaro: warning: '-") + letter +
                                                  "' is no option and was passed over; the sizes are -1 to -5, see "
                                                  "'tessaro --help'\n");
        EXPECT_STREAM(it != acting.end() ? it->second : base, contents("out.prn"));
    }
}

}  // namespace
