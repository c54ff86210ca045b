// The single-dash options as the parser reads them, and this tool's own
// --name=value options.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/options.h"

namespace {

struct parsed {
    int file;
    int selection, mirror, double_strike, cut_columns;
    bool operator==(const parsed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const parsed& p)
{
    return out << "{file " << p.file << ", size " << p.selection << ", mirror " << p.mirror << ", double "
               << p.double_strike << ", cut " << p.cut_columns << "}";
}

// Runs the parser on a fresh record, as on the first call of a run.
parsed parse(std::vector<std::string> words)
{
    std::vector<char*> argv;
    std::string program = "tessaro";
    argv.push_back(program.data());
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    global = options{3, 0, 0, 0};
    int file = parse_options(static_cast<int>(words.size() + 1), argv.data());
    return {file, global.selection, global.mirror, global.double_strike, global.cut_columns};
}

struct option_case {
    std::vector<std::string> words;
    parsed want;
};

// The command line as it was typed, for the trace of a failed case.
std::string typed(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& w : words)
        line += w + " ";
    return line;
}

// Runs the pass over the --name options on the words, after the program's name.
int parse_extensions(std::vector<std::string>& words)
{
    std::vector<char*> argv{nullptr};
    for (std::string& w : words)
        argv.push_back(w.data());
    return parse_extension_options(static_cast<int>(argv.size()), argv.data());
}

void expect_parsed(const std::vector<option_case>& cases)
{
    for (const option_case& c : cases) {
        SCOPED_TRACE(typed(c.words));
        EXPECT_EQ(parse(c.words), c.want);
    }
}

}  // namespace

TEST(parse_options, command_lines)
{
    expect_parsed({
        {{"x.txt"}, {1, 3, 0, 0, 0}},
        {{"-3"}, {1, 3, 0, 0, 0}},  // one argument is always the file name
        {{"-5"}, {1, 3, 0, 0, 0}},
        {{"x.txt", "-d"}, {1, 3, 0, 1, 0}},
        {{"-d", "x.txt"}, {2, 3, 0, 1, 0}},
        {{"-5", "-d", "x.txt"}, {3, 5, 0, 1, 0}},
        {{"a.txt", "b.txt", "-2"}, {2, 2, 0, 0, 0}},  // the last name wins
        {{"-D", "-C7", "-M", "x"}, {4, 3, 1, 1, 7}},
        {{"/d", "/4", "x"}, {3, 4, 0, 1, 0}},
        {{"5", "x"}, {2, 5, 0, 0, 0}},  // a bare digit is an option
        {{"7", "0", "x"}, {3, 3, 0, 0, 0}},
        {{"12", "-1"}, {1, 1, 0, 0, 0}},  // two digits make a file name
        {{"m", "-2"}, {1, 2, 0, 0, 0}},
        {{"-1", "-3", "x"}, {3, 3, 0, 0, 0}},  // later options override
        {{"-c5", "-c7", "x"}, {3, 3, 0, 0, 7}},
        {{"-c", "5"}, {1, 5, 0, 0, 0}},  // all options: argv[1] names the file
        {{"-c99", "x"}, {2, 3, 0, 0, 38}},
        {{"-c-4", "x"}, {2, 3, 0, 0, 0}},
        {{"-cx", "x"}, {2, 3, 0, 0, 0}},
        {{"-c40000", "x"}, {2, 3, 0, 0, 38}},
        {{"-c 12", "x"}, {2, 3, 0, 0, 12}},
        {{"-c+9", "x"}, {2, 3, 0, 0, 9}},
        {{"-x", "/", "/0", "x"}, {4, 3, 0, 0, 0}},
        {{"--output=a", "x"}, {2, 3, 0, 0, 0}},  // a --name option is passed over
        {{"-55", "-dx", "x"}, {3, 5, 0, 1, 0}},  // only the letter counts
    });
}

// On Linux every absolute path begins with '/': only a lone '/', '/' and
// one character, and /c or /C with digits are options.
TEST(parse_options, slash_begins_an_option_only_in_its_dos_forms)
{
    expect_parsed({
        {{"/home/u/art.txt", "-2"}, {1, 2, 0, 0, 0}},
        {{"-2", "/home/u/art.txt"}, {2, 2, 0, 0, 0}},
        {{"/d", "/tmp/x", "/m"}, {2, 3, 1, 1, 0}},
        {{"/c12", "/5", "/x.txt"}, {3, 5, 0, 0, 12}},
        {{"/C7", "/tmp/a", "/tmp/b"}, {3, 3, 0, 0, 7}},  // the last name wins
        {{"/c", "x"}, {2, 3, 0, 0, 0}},                  // /c alone: no columns
        {{"/", "x"}, {2, 3, 0, 0, 0}},                   // a lone '/' is passed over
        {{"/0", "/x", "x"}, {3, 3, 0, 0, 0}},            // two characters: an option, though unknown
        {{"/c12x", "-2"}, {1, 2, 0, 0, 0}},              // more than digits after /c: a name
        {{"/c-4", "-2"}, {1, 2, 0, 0, 0}},
        {{"/dx", "-2"}, {1, 2, 0, 0, 0}},
        {{"/55", "-1"}, {1, 1, 0, 0, 0}},
        {{"/usr", "/1"}, {1, 1, 0, 0, 0}},
        {{"/tmp/x"}, {1, 3, 0, 0, 0}},
        {{"/3"}, {1, 3, 0, 0, 0}},  // one argument is the file name
    });
}

// A lone '-' is a file name: the text on standard input.
TEST(parse_options, lone_dash_names_standard_input)
{
    expect_parsed({
        {{"-"}, {1, 3, 0, 0, 0}},
        {{"-", "-2"}, {1, 2, 0, 0, 0}},
        {{"-d", "-", "-5"}, {2, 5, 0, 1, 0}},
        {{"x.txt", "-"}, {2, 3, 0, 0, 0}},  // the last name wins
        {{"-", "x.txt"}, {2, 3, 0, 0, 0}},
        {{"--", "-2"}, {1, 2, 0, 0, 0}},  // "--" stays an option
    });
}

TEST(parse_options, cut_count_of_any_length_saturates)
{
    EXPECT_EQ(read_cut_count(std::string(10000, '9').c_str()), 38);
    EXPECT_EQ(read_cut_count(("-" + std::string(10000, '9')).c_str()), 0);
    EXPECT_EQ(read_cut_count(("000" + std::string(20, '0') + "12").c_str()), 12);
    EXPECT_EQ(read_cut_count(" \t\n\v\f\r38"), 38);
    EXPECT_EQ(read_cut_count("39"), 38);
    EXPECT_EQ(read_cut_count(""), 0);
}

TEST(parse_options, defaults_are_set_on_the_first_call_only)
{
    // The record is filled once per run; a later call keeps what it holds.
    std::string program = "tessaro", file = "x";
    char* argv[] = {program.data(), file.data(), nullptr};
    parse_options(2, argv);
    global = options{1, 1, 1, 1};
    parse_options(2, argv);
    EXPECT_EQ(global.selection, 1);
    EXPECT_EQ(global.cut_columns, 1);
}

TEST(parse_extension_options, names_and_values)
{
    struct extension_case {
        std::vector<std::string> words;
        int result;
        const char* output;
        bool help, version;
    } cases[] = {
        {{"x", "--output=out.prn"}, 0, "out.prn", false, false},
        {{"--output=-", "x"}, 0, "-", false, false},
        {{"--help"}, 0, nullptr, true, false},
        {{"--version"}, 0, nullptr, false, true},
        {{"x", "--ouput=out.prn"}, 64, nullptr, false, false},
        {{"x", "--output", "out.prn"}, 64, nullptr, false, false},
        {{"x", "--output="}, 64, nullptr, false, false},
        {{"x", "--help=yes"}, 64, nullptr, false, false},
        {{"x", "--", "-2"}, 0, nullptr, false, false},  // "--" alone is a single-dash option
        {{"x", "--pages"}, 64, nullptr, false, false},
        {{"x", "--ansi=yes"}, 64, nullptr, false, false},
        {{"x", "--text=yes"}, 64, nullptr, false, false},
        {{"x", "--strict"}, 64, nullptr, false, false},  // it judges UTF-8 input only
        {{"x", "--strict", "--utf8"}, 0, nullptr, false, false},
    };
    for (extension_case& c : cases) {
        SCOPED_TRACE(c.words.back());
        EXPECT_EQ(parse_extensions(c.words), c.result);
        if (c.result != 0) {
            EXPECT_NE(extension.bad, nullptr);
            continue;
        }
        EXPECT_STREQ(extension.output, c.output);
        EXPECT_EQ(extension.help, c.help);
        EXPECT_EQ(extension.version, c.version);
    }
}

TEST(parse_extension_options, printer_and_its_queue)
{
    struct printer_case {
        std::vector<std::string> words;
        int result;
        bool printer;
        const char* queue;  // null: CUPS's default destination
        const char* bad;    // the argument that the message names
    } cases[] = {
        {{"x", "--printer"}, 0, true, nullptr, nullptr},
        {{"--printer=lab", "x"}, 0, true, "lab", nullptr},
        {{"x", "--printer=lab", "--printer"}, 0, true, nullptr, nullptr},  // the last one counts
        {{"x", "--printer", "--printer=lab"}, 0, true, "lab", nullptr},
        {{"x", "-2"}, 0, false, nullptr, nullptr},
        {{"x", "--printer="}, 64, false, nullptr, "--printer="},
        {{"x", "--printer=lab", "--output=out.prn"}, 64, false, nullptr, "--printer=lab"},
        {{"x", "--output=-", "--printer"}, 64, false, nullptr, "--printer"},
        {{"x", "--printers"}, 64, false, nullptr, "--printers"},
    };
    for (printer_case& c : cases) {
        SCOPED_TRACE(typed(c.words));
        ASSERT_EQ(parse_extensions(c.words), c.result);
        if (c.result != 0) {
            EXPECT_STREQ(extension.bad, c.bad);
            continue;
        }
        EXPECT_EQ(extension.printer, c.printer);
        EXPECT_STREQ(extension.queue, c.queue);
    }
}

TEST(parse_extension_options, pages_and_ansi)
{
    struct pages_case {
        std::vector<std::string> words;
        int result;
        const char* pages;  // the list kept; null: none
        bool ansi;
    } cases[] = {
        {{"x", "--pages=all"}, 0, "all", false},
        {{"--pages=1,3-4", "x", "--ansi"}, 0, "1,3-4", true},
        {{"x", "--pages=2", "--pages=5-"}, 0, "5-", false},  // the last one counts
        {{"x", "--ansi"}, 0, nullptr, true},
        {{"x", "--pages="}, 64, nullptr, false},
        {{"x", "--pages=0"}, 64, nullptr, false},
        {{"x", "--pages=4-2"}, 64, nullptr, false},
        {{"x", "--pages=1,,2"}, 64, nullptr, false},
    };
    for (pages_case& c : cases) {
        SCOPED_TRACE(typed(c.words));
        ASSERT_EQ(parse_extensions(c.words), c.result);
        if (c.result != 0) {
            EXPECT_NE(std::string(extension.bad).find("--pages"), std::string::npos);
            continue;
        }
        EXPECT_STREQ(extension.pages, c.pages);
        EXPECT_EQ(extension.ansi, c.ansi);
    }
}

TEST(parse_extension_options, text)
{
    std::vector<std::string> without = {"x", "-2"};
    ASSERT_EQ(parse_extensions(without), 0);
    EXPECT_FALSE(extension.text);
    std::vector<std::string> with = {"--text", "x", "-5", "-d"};
    ASSERT_EQ(parse_extensions(with), 0);
    EXPECT_TRUE(extension.text);
}

TEST(parse_extension_options, carriage_and_preview_resolution)
{
    struct carriage_case {
        std::vector<std::string> words;
        int result;
        bool narrow;
        int preview_dpi;
        const char* bad;  // the argument that the message names
    } cases[] = {
        {{"x"}, 0, false, 0, nullptr},
        {{"x", "--carriage=8"}, 0, true, 0, nullptr},
        {{"x", "--carriage=13.6"}, 0, false, 0, nullptr},
        {{"x", "--carriage=8.0", "--carriage=13.60"}, 0, false, 0, nullptr},  // the last one counts
        {{"x", "--carriage=08.00"}, 0, true, 0, nullptr},
        {{"x", "--carriage=10"}, 64, false, 0, "--carriage=10"},
        {{"x", "--carriage=13.65"}, 64, false, 0, "--carriage=13.65"},
        {{"x", "--carriage=8in"}, 64, false, 0, "--carriage=8in"},
        {{"x", "--carriage="}, 64, false, 0, "--carriage="},
        {{"x", "--carriage=.8"}, 64, false, 0, "--carriage=.8"},
        {{"x", "--carriage=0x8"}, 64, false, 0, "--carriage=0x8"},
        {{"x", "--carriage"}, 64, false, 0, "--carriage"},
        {{"x", "--preview=a.png", "--preview-dpi=150"}, 0, false, 150, nullptr},
        {{"x", "--preview-dpi=30", "--preview=a.pdf"}, 0, false, 30, nullptr},
        {{"x", "--preview=a.png", "--preview-dpi=1440"}, 0, false, 1440, nullptr},
        {{"x", "--preview=a.png", "--preview-dpi=29"}, 64, false, 0, "--preview-dpi=29"},
        {{"x", "--preview=a.png", "--preview-dpi=1441"}, 64, false, 0, "--preview-dpi=1441"},
        {{"x", "--preview=a.png", "--preview-dpi=99999999999"}, 64, false, 0, "--preview-dpi=99999999999"},
        {{"x", "--preview=a.png", "--preview-dpi=+150"}, 64, false, 0, "--preview-dpi=+150"},
        {{"x", "--preview-dpi=150"}, 64, false, 0, "--preview-dpi=150"},  // no picture to make
    };
    for (carriage_case& c : cases) {
        SCOPED_TRACE(typed(c.words));
        ASSERT_EQ(parse_extensions(c.words), c.result);
        if (c.result != 0) {
            EXPECT_STREQ(extension.bad, c.bad);
            continue;
        }
        EXPECT_EQ(extension.narrow_carriage, c.narrow);
        EXPECT_EQ(extension.preview_dpi, c.preview_dpi);
    }
}

TEST(parse_extension_options, print_head_and_quality)
{
    struct head_case {
        std::vector<std::string> words;
        int result;
        int pins;  // 0: none named, the 9-pin head
        bool high;
        const char* bad;
    } cases[] = {
        {{"x"}, 0, 0, false, nullptr},
        {{"x", "--pins=9"}, 0, 9, false, nullptr},
        {{"x", "--pins=24"}, 0, 24, false, nullptr},
        {{"x", "--pins=24", "--pins=9"}, 0, 9, false, nullptr},  // the last one counts
        {{"x", "--quality=high"}, 0, 0, true, nullptr},
        {{"x", "--quality=high", "--quality=draft"}, 0, 0, false, nullptr},
        {{"x", "--pins=24", "--quality=high"}, 0, 24, true, nullptr},
        {{"x", "--pins=8"}, 64, 0, false, "--pins=8"},
        {{"x", "--pins=024"}, 64, 0, false, "--pins=024"},
        {{"x", "--pins=24x"}, 64, 0, false, "--pins=24x"},
        {{"x", "--pins="}, 64, 0, false, "--pins="},
        {{"x", "--pins"}, 64, 0, false, "--pins"},
        {{"x", "--quality=HIGH"}, 64, 0, false, "--quality=HIGH"},
        {{"x", "--quality=letter"}, 64, 0, false, "--quality=letter"},
        {{"x", "--quality"}, 64, 0, false, "--quality"},
    };
    for (head_case& c : cases) {
        SCOPED_TRACE(typed(c.words));
        ASSERT_EQ(parse_extensions(c.words), c.result);
        if (c.result != 0) {
            EXPECT_STREQ(extension.bad, c.bad);
            continue;
        }
        EXPECT_EQ(extension.pins, c.pins);
        EXPECT_EQ(extension.high_quality, c.high);
    }
}
