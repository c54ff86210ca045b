// The program on a terminal as a job-control shell runs it: started in the
// background and brought back with fg, with signals that the caller
// ignores, and the progress line that it shows on the terminal while it
// prints. (Ctrl-Z, then fg or bg: hostile_test.cpp.)
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "stream_helpers.h"

namespace {

// ┼ in every cell: a print far longer than a small pipe holds.
const std::string full_page(6000, '\xC5');

class terminal : public e2e_terminal {
protected:
    bytes whole;  // the stream of the print of full_page at size 3, made without a terminal

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(e2e_terminal::SetUp());
        put("page.txt", full_page);
        result plain = run({"page.txt", "-3", "--output=whole.prn"});
        ASSERT_EQ(plain.exit_code(), 7) << shown(plain);
        whole = contents("whole.prn");
    }

    static termios now(terminal_run& t)
    {
        termios settings{};
        EXPECT_EQ(tcgetattr(t.terminal, &settings), 0) << std::strerror(errno);
        return settings;
    }
};

TEST_F(terminal, print_started_in_the_background_goes_on_without_keys_until_fg)
{
    terminal_launch how;
    how.as_job = true;
    how.in_background = true;  // tessaro page.txt -3 --output=- &
    how.stream_pipe_size = 4096;
    terminal_run t = start({"page.txt", "-3", "--output=-"}, how);
    finished_at_scope_end guard{[&t] { finish(t); }};
    ASSERT_GT(t.program, 0);
    bytes got = read_slowly(t.stream, 16384, t.program);
    ASSERT_EQ(got.size(), 16384u);
    EXPECT_EQ(settings_difference(t.before, now(t)), "") << "the terminal was changed from the background";
    // Typed for the shell, in line input: the print in the background does
    // not take it.
    write_all(t.terminal, "\033");
    got += read_slowly(t.stream, 16384, t.program);
    ASSERT_EQ(got.size(), 32768u) << "the print did not go on in the background";

    // fg: the print takes the keys again, the Escape typed before among them.
    bring_to_foreground(t);
    ASSERT_TRUE(wait_until_switched(t));
    got += read_to_end(t.stream);
    int status = wait_program(t);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
    EXPECT_EQ(stream_form(got), "");
    ASSERT_LT(got.size(), whole.size()) << "Escape did not stop the print after fg";
    EXPECT_EQ(got.substr(0, got.size() - 3), whole.substr(0, got.size() - 3));
    EXPECT_EQ(settings_difference(t.before, now(t)), "");
}

TEST_F(terminal, keys_come_from_a_terminal_that_is_not_the_controlling_one)
{
    // tessaro page.txt -3 --output=- < /dev/pts/N, started under setsid: no
    // job control applies to that terminal, and its Escape stops the print.
    terminal_launch how;
    how.not_controlling = true;
    how.stream_pipe_size = 4096;
    terminal_run t = start({"page.txt", "-3", "--output=-"}, how);
    finished_at_scope_end guard{[&t] { finish(t); }};
    ASSERT_GT(t.program, 0);
    ASSERT_TRUE(wait_until_switched(t));
    write_all(t.terminal, "\033");
    bytes got = read_to_end(t.stream);
    int status = wait_program(t);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
    EXPECT_EQ(stream_form(got), "");
    EXPECT_LT(got.size(), whole.size()) << "Escape did not stop the print";
    EXPECT_EQ(settings_difference(t.before, now(t)), "");
}

TEST_F(terminal, printer_out_of_paper_is_named_while_it_waits_and_the_print_goes_on)
{
    if (printer_shim.empty())
        GTEST_SKIP() << "no --printer-shim=PATH given";
    // /dev/null as a USB printer that takes nothing for 1.5 seconds, out of
    // paper, and then all.
    terminal_launch how;
    const char* asan = std::getenv("ASAN_OPTIONS");
    how.environment = {"LD_PRELOAD=" + printer_shim, "TESSARO_TEST_STALL_MS=1500",
                       std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
    terminal_run t = start({"page.txt", "-3", "--output=/dev/null"}, how);
    finished_at_scope_end guard{[&t] { finish(t); }};
    ASSERT_GT(t.program, 0);
    int status = wait_program(t);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
    std::string shown = terminal_output(t);
    EXPECT_TRUE(has(shown, "page 1 of 1, band 1 of ")) << shown;
    EXPECT_TRUE(has(shown, "; waiting: the printer reports paper out")) << shown;
    EXPECT_TRUE(std::regex_search(shown, std::regex("tessaro: printed [0-9]+ bands \\([0-9]+ bytes\\) to '/dev/null' "
                                                    "\\(EPSON LX-300\\+\\); the printer reported paper out on the "
                                                    "way, and went on")))
        << shown;
}

TEST_F(terminal, signals_the_caller_ignores_are_never_taken_over)
{
    if (signal_watch.empty())
        GTEST_SKIP() << "no --signal-watch=PATH given";
    const std::vector<int> ignored = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
    std::string log = path("signals.log");
    terminal_launch how;
    how.ignored = ignored;
    // The sanitizers' runtime must otherwise come first among the libraries.
    const char* asan = std::getenv("ASAN_OPTIONS");
    how.environment = {"LD_PRELOAD=" + signal_watch, "TESSARO_SIGNAL_LOG=" + log,
                       std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
    put("ruled.txt", "\xC4\r\n");
    terminal_run t = start({"ruled.txt", "-2", "--output=out.prn"}, how);
    ASSERT_GT(t.pid, 0);
    int status = wait_program(t);
    finish(t);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;

    // Every disposition the program set, as "signal was becomes".
    std::istringstream lines(read_file(log));
    int noted = 0;
    for (std::string line; std::getline(lines, line); noted++) {
        int signal_number = 0;
        char was[16] = "";
        char becomes[16] = "";
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %15s %15s", &signal_number, was, becomes), 3) << line;
        bool was_ignored = std::find(ignored.begin(), ignored.end(), signal_number) != ignored.end();
        if (was_ignored) {
            EXPECT_STREQ(becomes, "ignored") << strsignal(signal_number) << " was taken over";
        }
    }
    EXPECT_GT(noted, 0) << "the library saw no disposition set; the test would see nothing";
}

TEST_F(terminal, progress_line_is_rewritten_in_place_and_cleared)
{
    terminal_launch how;
    how.stream_pipe_size = 4096;  // a slow printer: the print takes long enough to show progress
    terminal_run t = start({"page.txt", "-3", "--output=-"}, how);
    finished_at_scope_end guard{[&t] { finish(t); }};
    ASSERT_GT(t.pid, 0);
    bytes got = read_slowly(t.stream, whole.size());
    int status = wait_program(t);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
    EXPECT_STREAM(whole, got);
    std::string shown_text = terminal_output(t);

    // After the notice: progress lines, each written over the one before,
    // then the cleared line and the closing line.
    int bands = band_count(whole);
    std::size_t at = shown_text.find("\rpage 1 of 1, band 1 of " + std::to_string(bands));
    ASSERT_NE(at, std::string::npos) << shown_text;
    std::regex update("\\rpage 1 of 1, band ([0-9]+) of " + std::to_string(bands));
    int last = 0;
    int updates = 0;
    std::size_t end = at;
    std::string rest = shown_text.substr(at);
    for (std::sregex_iterator it(rest.begin(), rest.end(), update); it != std::sregex_iterator(); ++it) {
        int band = std::stoi((*it)[1].str());
        EXPECT_GT(band, last) << "the bands do not go forward";
        EXPECT_LE(band, bands);
        last = band;
        updates++;
        end = at + static_cast<std::size_t>(it->position() + it->length());
    }
    EXPECT_GT(updates, 1) << "the line was not updated";
    std::string line_length(std::string("page 1 of 1, band ") + std::to_string(last) + " of " + std::to_string(bands));
    std::string cleared = "\r" + std::string(line_length.size(), ' ') + "\r";
    std::string closing = "tessaro: printed " + std::to_string(bands) + " bands (" + std::to_string(whole.size()) +
                          " bytes) to standard output\r\n";
    EXPECT_EQ(shown_text.substr(end), cleared + closing) << hex_excerpt(shown_text, end, 64);
}

TEST_F(terminal, no_progress_line_from_the_background)
{
    terminal_launch how;
    how.as_job = true;
    how.in_background = true;
    how.stream_pipe_size = 4096;
    terminal_run t = start({"page.txt", "-3", "--output=-"}, how);
    finished_at_scope_end guard{[&t] { finish(t); }};
    ASSERT_GT(t.program, 0);
    bytes got = read_slowly(t.stream, whole.size(), t.program);
    int status = wait_program(t);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
    EXPECT_STREAM(whole, got);
    std::string shown_text = terminal_output(t);
    EXPECT_EQ(shown_text.find("band"), shown_text.rfind("band")) << "more than the closing line: " << shown_text;
    EXPECT_NE(shown_text.find("tessaro: printed "), std::string::npos) << shown_text;
}

}  // namespace
