// The reader's end-of-file byte, the internal-check report and the exit
// codes of a run that ends before printing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/check.h"
#include "port_capture.h"
#include "run/input.h"
#include "run/run.h"

namespace {

// Reads `content` through a temporary file as the run reads its input.
std::string read_through_file(const std::string& content, int& stored)
{
    // read_input takes no file argument: it reads the global input_file, which must be set before
    // the call.
    input_file = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), input_file);
    // Writing left the position at the end; without going back to the start the read would find
    // nothing.
    std::rewind(input_file);
    stored = read_input(input_text, input_limit);
    std::fclose(input_file);
    // The closed file must not stay reachable through the global in later tests.
    input_file = nullptr;
    // Built from the count, not as a C string, since the content may hold NUL bytes.
    return std::string(input_text, static_cast<size_t>(stored));
}

}  // namespace

TEST(read_input, stores_the_end_of_file_byte)
{
    // The limit counts the 0xFF byte: 6000 bytes of content leave room for it and give 6001
    // stored, while 6001 bytes fill the limit and get none.
    struct read_case {
        const char* name;
        std::string content;
        std::string stored;
    } cases[] = {
        {"empty file", "", "\xFF"},
        {"AB", "AB", "AB\xFF"},
        {"NUL and CR arrive as they are", std::string("a\0\r\x1A", 4), std::string("a\0\r\x1A\xFF", 5)},
        {"6000 bytes", std::string(6000, 'x'), std::string(6000, 'x') + "\xFF"},
        {"6001 bytes: no end-of-file byte", std::string(6001, 'x'), std::string(6001, 'x')},
        {"longer files are cut at 6001", std::string(7000, 'x'), std::string(6001, 'x')},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        int stored = 0;
        EXPECT_EQ(read_through_file(c.content, stored), c.stored);
        // A zero follows the stored bytes and is not counted, so at the full 6001 it lands in
        // input_text[6001] and the buffer needs that extra place.
        EXPECT_EQ(input_text[stored], 0);
    }
}

TEST(read_input, a_file_that_did_not_open_reads_nothing)
{
    input_file = nullptr;
    // -1 sets a failed open apart from an empty file, which gives 1 for its 0xFF byte alone. The
    // text is emptied as well.
    EXPECT_EQ(read_input(input_text, input_limit), -1);
    EXPECT_EQ(input_text[0], 0);
}

TEST(check_death, reports_the_expression_file_and_line)
{
    // CHECK_AS must stay on the very next line, or the expected line number no longer matches.
    int line = __LINE__ + 1;
    // The condition fails on purpose; the report carries the text given as second argument, not "1
    // == 2".
    auto fail = [] { CHECK_AS(1 == 2, "yes_double_strike == 1  || yes_double_strike == 0"); };
    // EXPECT_EXIT matches this as a regular expression against stderr, so the bars are escaped to
    // be taken literally.
    std::string report =
        "Assertion failed: yes_double_strike == 1  \\|\\| yes_double_strike == 0, file run_test.cpp, line " +
        std::to_string(line) + "\nAbnormal program termination\n";
    EXPECT_EXIT(fail(), ::testing::ExitedWithCode(3), report);
}

TEST(run, out_of_memory_gives_99)
{
    EXPECT_EQ(out_of_memory(), 99);
}

// --- Whole runs in one process ----------------------------------------------

namespace {

// A file of the test's own, removed when it goes.
struct temporary_file {
    std::string path;
    explicit temporary_file(const std::string& content)
    {
        // A writable array, because mkstemp replaces the X's in place; path is copied only after
        // that.
        char name[] = "/tmp/tessaro-run-XXXXXX";
        int fd = mkstemp(name);
        path = name;
        // The stream takes over the descriptor, so fclose closes both.
        std::FILE* f = fdopen(fd, "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    ~temporary_file() { std::remove(path.c_str()); }
};

// What one run in this process gave: its code, the stream and both screens.
struct run_result {
    int code;
    std::string stream, screen, messages;
};

std::string whole(std::FILE* f)
{
    std::rewind(f);
    std::string text;
    // c is an int so that a 0xFF byte is not taken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;)
        text.push_back(static_cast<char>(c));
    std::fclose(f);
    return text;
}

run_result run_here(std::vector<std::string> words)
{
    // The program name goes in before any pointers are taken, since the insert moves the strings
    // that argv points into.
    words.insert(words.begin(), "tessaro");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    run_streams streams{std::tmpfile(), std::tmpfile()};
    // The count leaves out the closing null pointer of argv.
    int code = run(static_cast<int>(words.size()), argv.data(), streams);
    std::string stream = captured();
    return {code, stream, whole(streams.screen), whole(streams.messages)};
}

}  // namespace

TEST(run, returns_its_code_and_runs_again_from_a_fresh_start)
{
    reset_port();
    temporary_file box("\xDA\xC4\xBF\r\n\xC0\xC4\xD9\r\n");
    // 200 full blocks and 12,300 line feeds, so there is text left to print when a later run
    // starts at page 2.
    temporary_file long_text(std::string(200, '\xDB') + std::string(150 * 82, '\n'));
    run_result first = run_here({box.path, "-2"});
    EXPECT_EQ(first.code, exit_printed);
    EXPECT_NE(first.screen.find("Now printing"), std::string::npos);
    EXPECT_NE(first.messages.find("tessaro: printed "), std::string::npos) << first.messages;
    // The stream closes with a line feed and the ESC @ reset.
    EXPECT_EQ(first.stream.substr(first.stream.size() - 3), "\n\x1B@");

    // Options, Escape, failures and the pages of one run leave nothing behind.
    queue_keys({27});
    // The queued key 27 is Escape; this run still returns exit_printed.
    EXPECT_EQ(run_here({box.path, "-5", "-d", "-m", "-c3", "--carriage=8"}).code, exit_printed);
    EXPECT_EQ(run_here({long_text.path, "--pages=2-"}).code, exit_printed);
    EXPECT_EQ(run_here({box.path, "--no-such-option"}).code, exit_bad_command);
    run_result missing = run_here({box.path + ".missing"});
    EXPECT_EQ(missing.code, exit_no_input);
    EXPECT_NE(missing.screen.find("Input file not found"), std::string::npos);
    EXPECT_EQ(run_here({"--version"}).screen, "tessaro " TESSARO_VERSION "\n");
    EXPECT_EQ(run_here({}).code, exit_usage);

    // Same file and same words as the first run, so any setting, key or page choice left over from
    // the runs between would show up as a difference in the stream, screen or messages.
    run_result again = run_here({box.path, "-2"});
    EXPECT_EQ(again.code, exit_printed);
    EXPECT_EQ(again.stream, first.stream);
    EXPECT_EQ(again.screen, first.screen);
    EXPECT_EQ(again.messages, first.messages);
}
