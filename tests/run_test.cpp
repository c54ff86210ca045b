// The reader's end-of-file byte, the internal-check report and the exit
// codes of a run that ends before printing.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "base/check.h"
#include "run/input.h"
#include "run/run.h"

namespace {

// Reads `content` through a temporary file as the run reads its input.
std::string read_through_file(const std::string& content, int& stored)
{
    input_file = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), input_file);
    std::rewind(input_file);
    stored = read_input(input_text, input_limit);
    std::fclose(input_file);
    input_file = nullptr;
    return std::string(input_text, static_cast<size_t>(stored));
}

}  // namespace

TEST(read_input, stores_the_end_of_file_byte)
{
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
        EXPECT_EQ(input_text[stored], 0);
    }
}

TEST(read_input_death, a_file_that_did_not_open_ends_with_13)
{
    input_file = nullptr;
    EXPECT_EXIT(read_input(input_text, input_limit), ::testing::ExitedWithCode(13), "");
}

TEST(check_death, reports_the_expression_file_and_line)
{
    int line = __LINE__ + 1;
    auto fail = [] { CHECK_AS(1 == 2, "yes_double_strike == 1  || yes_double_strike == 0"); };
    std::string report = "Assertion failed: yes_double_strike == 1  \\|\\| yes_double_strike == 0, file run_test.cpp, line " +
                         std::to_string(line) + "\nAbnormal program termination\n";
    EXPECT_EXIT(fail(), ::testing::ExitedWithCode(3), report);
}

TEST(run_death, out_of_memory_ends_with_99)
{
    EXPECT_EXIT(out_of_memory(), ::testing::ExitedWithCode(99), "");
}
