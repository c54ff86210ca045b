// Continuous paper: the form length as the user writes it, and whole runs
// on forms, read back by the tests' own reader of feeds and form commands
// (paper_reader.h) as printers switched either way would feed them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "escp/form_length.h"
#include "paper_reader.h"
#include "port_capture.h"
#include "run/run.h"
#include "stream_helpers.h"

namespace {

// --- Whole runs in this process --------------------------------------------

struct text_file {
    std::string path;
    explicit text_file(const std::string& content)
    {
        char name[] = "/tmp/tessaro-paper-XXXXXX";
        int fd = mkstemp(name);
        path = name;
        std::FILE* f = fdopen(fd, "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    ~text_file() { std::remove(path.c_str()); }
};

struct run_result {
    int code;
    bytes stream;
    std::string messages;
};

run_result run_with(std::vector<std::string> words)
{
    words.insert(words.begin(), "tessaro");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::FILE* screen = std::tmpfile();
    std::FILE* messages = std::tmpfile();
    int code = run(static_cast<int>(words.size()), argv.data(), {screen, messages});
    std::rewind(messages);
    std::string said;
    for (int c; (c = std::fgetc(messages)) != EOF;)
        said.push_back(static_cast<char>(c));
    std::fclose(screen);
    std::fclose(messages);
    return {code, captured(), said};
}

// Rows of double lines of many lengths, with blank rows and a page's worth
// of blank rows among them, rows that begin blank, and words far to the
// right, which print as blank space but make sideways lines that are sent
// as line feeds: pages of every kind.
std::string document_fixture()
{
    std::string text;
    for (int r = 0; r < 300; r++) {
        if (r >= 100 && r < 180)
            text += "\r\n";  // a blank page at sizes 1-3 and several sideways
        else if (r >= 250 && r < 280)
            text += std::string(70, ' ') + "words\r\n";  // sideways: a page of blank lines
        else if (r % 11 == 5)
            text += "\xCD\xCD" + std::string(70, ' ') + "words\r\n";
        else if (r % 7 == 3)
            text += "\r\n";
        else
            text += std::string(static_cast<size_t>(r % 5), ' ') +
                    std::string(static_cast<size_t>(r % 70 + 1), '\xCD') + "\xBA\r\n";
    }
    return text;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& w : words)
        line += w + " ";
    return line;
}

}  // namespace

TEST(form_length, what_the_user_writes_and_what_the_printer_takes)
{
    struct {
        const char* text;
        int sixths;  // 0: refused
    } cases[] = {
        {"11", 66},
        {"12", 72},
        {"8.5", 51},
        {"3.5", 21},
        {"6", 36},
        {"1", 6},
        {"22", 132},
        {"11.67", 70},
        {"11.6667", 70},
        {"3.33", 20},
        {".5", 3},
        {"0.1667", 1},
        {"66lines", 66},
        {"1lines", 1},
        {"127lines", 127},
        {"21.1667", 127},
        {"11.0000", 66},
        {"0", 0},
        {"23", 0},
        {"21.5", 0},
        {"128lines", 0},
        {"0lines", 0},
        {"lines", 0},
        {"11.7", 0},
        {"8.25", 0},
        {"-11", 0},
        {"11in", 0},
        {"", 0},
        {".", 0},
        {"1e1", 0},
        {"99999999999", 0},
        {"11.666666666", 70},
        {"11.66666666669", 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_form_length(c.text), c.sixths);
    }
}

TEST(form_length, commands_tell_whole_inches_in_inches_and_the_rest_in_lines)
{
    struct {
        int sixths;
        bytes want;
    } cases[] = {
        {66, bytes("\x1B\x32\x1B\x43\x00\x0B", 6)},   // ESC 2, ESC C NUL 11
        {132, bytes("\x1B\x32\x1B\x43\x00\x16", 6)},  // ESC 2, ESC C NUL 22
        {51, bytes("\x1B\x32\x1B\x43\x33", 5)},       // ESC 2, ESC C 51: 8 1/2 inches of 1/6
        {127, bytes("\x1B\x32\x1B\x43\x7F", 5)},     {1, bytes("\x1B\x32\x1B\x43\x01", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sixths);
        unsigned char out[6];
        int n = form_commands(c.sixths, out);
        EXPECT_STREAM(c.want, bytes(reinterpret_cast<char*>(out), static_cast<std::size_t>(n)));
    }
    EXPECT_EQ(form_units(66, nine_pin_head), 11 * inch);
    EXPECT_EQ(form_units(66, twenty_four_pin_head), 11 * 180);
    EXPECT_EQ(band_units(nine_pin_head), 24);
    EXPECT_EQ(band_units(twenty_four_pin_head), 20);  // ESC 3 20: 8/72 inch
}

TEST(form_length, perforations_and_tops_of_form)
{
    struct {
        long top, height, form;
        bool crosses;
    } cases[] = {
        {0, 24, 216, false},  {192, 24, 216, false},  // ends on the perforation
        {193, 24, 216, true}, {216, 24, 216, false},  // begins on it
        {215, 1, 216, false}, {215, 2, 216, true},     {0, 240, 216, true},
        {0, 24, 0, false},    {2376, 48, 2376, false}, {2352, 48, 2376, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + " + " + std::to_string(c.height));
        EXPECT_EQ(crosses_perforation(c.top, c.height, c.form), c.crosses);
    }
    EXPECT_EQ(top_of_form_at_or_below(0, 216), 0);
    EXPECT_EQ(top_of_form_at_or_below(1, 216), 216);
    EXPECT_EQ(top_of_form_at_or_below(216, 216), 216);
    EXPECT_EQ(form_for_paper_name("letter"), 66);
    EXPECT_EQ(form_for_paper_name("Legal"), 66);
    EXPECT_EQ(form_for_paper_name("a4"), 72);
    EXPECT_EQ(form_for_paper_name("b5"), 72);
    EXPECT_EQ(form_for_paper_name(""), 0);
}

TEST(paper, every_page_on_forms_at_every_size)
{
    text_file doc(document_fixture());
    for (const char* form : {"11", "12", "8.5", "3.5"}) {
        long length = read_form_length(form) * 36;
        for (const char* size : {"-1", "-2", "-3", "-4", "-5"}) {
            for (bool dark : {false, true}) {
                std::vector<std::string> args{doc.path, size, "--pages=all", std::string("--form=") + form};
                if (dark)
                    args.push_back("-d");
                SCOPED_TRACE(joined(args));
                reset_port();
                run_result r = run_with(args);
                ASSERT_EQ(r.code, exit_printed) << r.messages;
                for (const printer_switches& printer : printers)
                    EXPECT_EQ(on_forms(r.stream, length, printer), "");
                // An upright page that prints at all begins with a band at
                // the top of its form, k forms below the first.
                paper_reading paper = read_paper(r.stream, printers[0]);
                EXPECT_GE(paper.form_sets.size(), 2u);
                for (std::size_t i = 0; size[1] <= '3' && i < paper.form_sets.size(); i++) {
                    if (paper.page_ink[i] < 0)
                        continue;  // a blank page
                    long top = paper.form_sets[i];
                    auto first = std::lower_bound(paper.bands.begin(), paper.bands.end(), top);
                    ASSERT_NE(first, paper.bands.end());
                    EXPECT_EQ(*first, top) << "page " << i + 1;
                    EXPECT_EQ(top % length, 0);
                }
            }
        }
    }
}

TEST(paper, a_row_that_would_cross_a_perforation_goes_to_the_next_form)
{
    // One-inch forms (216 units): at size 2 a band row is one band, so a
    // form holds 9; at size 3 a row is two bands, so 4 rows, and the fifth
    // goes on at the next form; sideways a group of four lines (five bands,
    // 120 units) is one row, and one fits on a form.
    std::string rows;
    for (int r = 0; r < 75; r++)
        rows += std::string(80, '\xDB') + "\r\n";
    text_file doc(rows);
    struct {
        const char* size;
        std::vector<long> first_bands;  // the top lines of the first bands, CR strikes left out
    } cases[] = {
        {"-2", {0, 24, 48, 72, 96, 120, 144, 168, 192, 216, 240}},
        {"-3", {0, 24, 48, 72, 96, 120, 144, 168, 216, 240, 264, 288}},
        {"-5", {0, 24, 48, 72, 96, 216, 240, 264, 288, 312, 432}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        reset_port();
        run_result r = run_with({doc.path, c.size, "-d", "--form=1"});
        ASSERT_EQ(r.code, exit_printed) << r.messages;
        paper_reading paper = read_paper(r.stream, printers[0]);
        std::vector<long> tops;
        for (long y : paper.bands)
            if (tops.empty() || tops.back() != y)
                tops.push_back(y);
        tops.resize(std::min(tops.size(), c.first_bands.size()));
        EXPECT_EQ(tops, c.first_bands);
        EXPECT_EQ(on_forms(r.stream, inch, printers[0]), "");
    }
}

TEST(paper, a_print_stopped_by_escape_ends_at_the_top_of_the_next_form)
{
    text_file doc(document_fixture());
    for (const char* size : {"-2", "-3", "-5"}) {
        for (int bands : {1, 3, 20}) {
            SCOPED_TRACE(std::string(size) + ", Escape after band " + std::to_string(bands));
            reset_port();
            std::vector<int> keys(static_cast<std::size_t>(bands - 1), 'a');
            keys.push_back(27);
            for (int k : keys)
                queue_keys({k});
            run_result r = run_with({doc.path, size, "--pages=all", "--form=3.5"});
            ASSERT_EQ(r.code, exit_printed);
            paper_reading paper = read_paper(r.stream, printers[1]);
            EXPECT_EQ(paper.bands.size(), static_cast<std::size_t>(bands));
            EXPECT_EQ(paper.form_sets.size(), 1u);  // no later page
            for (const printer_switches& printer : printers)
                EXPECT_EQ(on_forms(r.stream, 21 * 36, printer), "");
        }
    }
}

TEST(paper, one_page_without_form_runs_on_and_with_one_is_framed)
{
    // Indented past the three columns that size 4 takes off.
    text_file box("    \xC9\xCD\xBB\r\n    \xC8\xCD\xBC\r\n");
    for (const char* size : {"-1", "-2", "-3", "-4", "-5"}) {
        SCOPED_TRACE(size);
        reset_port();
        bytes plain = run_with({box.path, size}).stream;
        reset_port();
        bytes framed = run_with({box.path, size, "--form=11"}).stream;
        bytes plain_end = page_end() + (size[1] == '4' ? "\n\n" : "");
        ASSERT_GE(plain.size(), plain_end.size());
        EXPECT_EQ(plain.substr(plain.size() - plain_end.size()), plain_end);
        // The same bands between the form length and the form feed; size 4
        // leaves out the two line feeds after its page end, the form feed
        // having gone on to the next top of form.
        bytes bands = plain.substr(0, plain.size() - (size[1] == '4' ? 5 : 3));
        EXPECT_STREAM(bytes("\x1B\x32\x1B\x43\x00\x0B", 6) + bands + "\f\x1B@", framed);
    }
}

TEST(paper, the_pages_of_a_document_take_the_paper_size_forms)
{
    text_file doc(document_fixture());
    text_file papersize("# the machine's paper\na4\n");
    // The test's own settings, put back at the end.
    struct kept_variable {
        const char* name;
        bool set;
        std::string value;
        explicit kept_variable(const char* n)
            : name(n), set(std::getenv(n) != nullptr), value(set ? std::getenv(n) : "")
        {
        }
        ~kept_variable()
        {
            if (set)
                setenv(name, value.c_str(), 1);
            else
                unsetenv(name);
        }
    } kept_size("PAPERSIZE"), kept_conf("PAPERCONF");
    struct {
        const char* papersize;  // PAPERSIZE, or null
        const char* paperconf;  // PAPERCONF, or null
        std::vector<std::string> options;
        long form;  // 0: runs on
    } cases[] = {
        {"letter", nullptr, {"--pages=all"}, 11 * inch},
        {"a4", nullptr, {"--pages=all"}, 12 * inch},
        {nullptr, papersize.path.c_str(), {"--pages=all"}, 12 * inch},
        {nullptr, "/nonexistent/papersize", {"--pages=all"}, 11 * inch},
        {"a4", nullptr, {"--pages=all", "--form=8.5"}, 51 * 36},
        {"a4", nullptr, {"--pages=all", "--form=none"}, 0},
        {"a4", nullptr, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.papersize ? c.papersize : "-") + " " + (c.paperconf ? c.paperconf : "-") + " " +
                     joined(c.options));
        if (c.papersize)
            setenv("PAPERSIZE", c.papersize, 1);
        else
            unsetenv("PAPERSIZE");
        if (c.paperconf)
            setenv("PAPERCONF", c.paperconf, 1);
        else
            unsetenv("PAPERCONF");
        std::vector<std::string> args{doc.path, "-2"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        reset_port();
        run_result r = run_with(args);
        ASSERT_EQ(r.code, exit_printed) << r.messages;
        if (c.form == 0) {
            EXPECT_EQ(r.stream.find('\f'), bytes::npos);
            EXPECT_EQ(r.stream.find("\x1B\x43"), bytes::npos);
        } else {
            EXPECT_EQ(on_forms(r.stream, c.form, printers[2]), "");
        }
    }
}

TEST(paper, a_form_the_printer_cannot_take_is_refused_before_printing)
{
    text_file box("\xC9\xCD\xBB\r\n\xC8\xCD\xBC\r\n");
    const std::string range =
        "names no form length a printer can be set to: whole inches from 1 to 22, or sixths of an inch from 1/6 "
        "to 21 1/6 (8.5, 3.5, 11.67), or 1lines to 127lines of 1/6 inch; or none; see 'tessaro --help'\n";
    struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--form=23"}, "tessaro: '--form=23' " + range},
        {{"--form=0"}, "tessaro: '--form=0' " + range},
        {{"--form=11.7", "--pages=all"}, "tessaro: '--form=11.7' " + range},
        {{"--form=128lines"}, "tessaro: '--form=128lines' " + range},
        {{"--form"}, ""},
        {{"-3", "--form=1lines"},
         "tessaro: '--form=1lines' is shorter than a row of size-3 characters (2/9 inch): a form at size 3 is "
         "2lines (1/3 inch) to 22 inches; see 'tessaro --help'\n"},
        {{"-4", "--form=0.5"},
         "tessaro: '--form=0.5' is shorter than a row of sideways characters (5/9 inch): a form at sizes 4 and 5 "
         "is 4lines (2/3 inch) to 22 inches; see 'tessaro --help'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        std::vector<std::string> args{box.path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        reset_port();
        run_result r = run_with(args);
        EXPECT_EQ(r.code, exit_bad_command);
        EXPECT_EQ(r.stream, "");
        if (!c.message.empty()) {
            EXPECT_EQ(r.messages, c.message);
        }
    }
    // On the limits: the shortest forms that hold a row print.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-3", "--form=2lines"},
                                                 {"-5", "--form=4lines"},
                                                 {"-2", "--form=1lines"},
                                                 {"--form=22"}}) {
        SCOPED_TRACE(joined(args));
        std::vector<std::string> words{box.path};
        words.insert(words.end(), args.begin(), args.end());
        reset_port();
        EXPECT_EQ(run_with(words).code, exit_printed);
    }
}
