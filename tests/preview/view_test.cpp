// The tessaro-view command: exit codes, messages, standard input, and that
// every stream this tool's own printers send is taken whole by the model.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "page/page_grid.h"
#include "port_capture.h"
#include "preview/printer_model.h"
#include "option_lists.h"
#include "preview_helpers.h"
#include "run/options.h"
#include "run/print_at_size.h"

namespace {

struct view_run {
    int exit_code;
    std::string errors;
};

view_run run_view(const std::string& arguments, const std::string& folder, const std::string& input = "")
{
    std::string errors = folder + "/stderr.txt";
    std::string command = std::string(TESSARO_VIEW_PATH) + " " + arguments + " 2>" + errors + " >" + folder +
                          "/stdout.txt";
    if (!input.empty()) {
        write_file(folder + "/stdin.bin", input);
        command += " <" + folder + "/stdin.bin";
    } else {
        command += " </dev/null";
    }
    view_run r{run_command(command), read_file(errors)};
    return r;
}

class view : public ::testing::Test {
protected:
    std::string folder = temporary_folder("view");
    std::string good = folder + "/good.prn";
    std::string bad = folder + "/bad.prn";

    void SetUp() override
    {
        write_file(good, esc({27, 'A', 8, 13, 27, 'K', 2, 0, 0xFF, 0x81, 10, 27, '@'}));
        write_file(bad, esc({13, 13, 13, 27, '~', 27, 'K', 1, 0, 0x80}) + "Hi");
    }
};

struct exit_case {
    const char* arguments;  // {good} {bad} {dir} stand for paths
    int exit_code;
    const char* message;    // a part of stderr, or "" for nothing on stderr
};

TEST_F(view, exit_codes_and_messages)
{
    const exit_case cases[] = {
        {"{good} {dir}/a.png", 0, ""},
        {"{good} {dir}/a.PDF", 0, ""},
        {"--dpi=30 --page-length=2.5 {good} {dir}/b.pdf", 0, ""},
        {"--strict {good} {dir}/c.png", 0, ""},
        {"--help", 0, ""},
        {"", 64, "tessaro-view: name the stream and the picture"},
        {"{good}", 64, "name the stream and the picture"},
        {"{good} {dir}/a.png {dir}/b.png", 64, "too many names"},
        {"--dpi=29 {good} {dir}/a.png", 64, "'--dpi=29': the resolution is a whole number"},
        {"--dpi=72x {good} {dir}/a.png", 64, "the resolution is a whole number"},
        {"--page-length=0.5 {good} {dir}/a.pdf", 64, "the page length is a number of inches"},
        {"--colour {good} {dir}/a.png", 64, "'--colour' is not an option"},
        {"{good} {dir}/a.jpg", 64, "ends in .png or .pdf"},
        {"{dir}/missing.prn {dir}/a.png", 66, "tessaro-view: cannot open '"},
        {"{dir} {dir}/a.png", 65, "tessaro-view: cannot read '"},
        {"{good} {dir}/no/such/folder/a.png", 74, "tessaro-view: cannot write '"},
        {"{good} {dir}/no/such/folder/a.pdf", 74, "tessaro-view: cannot write '"},
        {"{bad} {dir}/d.png", 0, "tessaro-view: offset 3: unknown command ESC ~"},
        {"--strict {bad} {dir}/e.png", 65, "--strict"},
    };
    for (const exit_case& c : cases) {
        std::string arguments = c.arguments;
        for (auto [key, value] : {std::pair<std::string, std::string>{"{good}", good}, {"{bad}", bad}, {"{dir}", folder}})
            for (std::size_t at; (at = arguments.find(key)) != std::string::npos;)
                arguments.replace(at, key.size(), value);
        view_run r = run_view(arguments, folder);
        EXPECT_EQ(r.exit_code, c.exit_code) << arguments << "\n" << r.errors;
        if (*c.message == 0) {
            EXPECT_EQ(r.errors, "") << arguments;
        } else {
            EXPECT_NE(r.errors.find(c.message), std::string::npos) << arguments << "\n" << r.errors;
        }
        // Every line on stderr names the program.
        for (std::size_t at = 0; at < r.errors.size();) {
            EXPECT_EQ(r.errors.compare(at, 14, "tessaro-view: "), 0) << r.errors;
            std::size_t end = r.errors.find('\n', at);
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "/a.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/d.png")) << "a report alone still makes the picture";
    EXPECT_FALSE(std::filesystem::exists(folder + "/e.png")) << "--strict makes no picture of a rejected stream";
}

TEST_F(view, reports_come_with_offset_and_bytes_and_the_skipped_characters)
{
    view_run r = run_view(bad + " " + folder + "/f.png", folder);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.errors.find("tessaro-view: 2 printable characters skipped"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("offset 3: unknown command ESC ~; its parameters, if any, are read as text "
                            "[1B 7E 1B 4B 01 00 80 48 69]"),
              std::string::npos)
        << r.errors;
}

TEST_F(view, reads_the_stream_from_standard_input)
{
    view_run r = run_view("- " + folder + "/g.png", folder, read_file(good));
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(read_file(folder + "/g.png"), [&] {
        run_view(good + " " + folder + "/h.png", folder);
        return read_file(folder + "/h.png");
    }());
}

TEST_F(view, version_names_the_program)
{
    view_run r = run_view("--version", folder);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(folder + "/stdout.txt"), std::string("tessaro-view ") + TESSARO_VERSION + "\n");
}

// Whatever this tool's printers send, at every size, with and without
// double strike, is a stream that the model takes whole: a full page of
// every box, shade and block character, and a sparse one with blank rows
// and columns between.
TEST(view_streams, every_print_of_this_tool_renders_without_a_report)
{
    std::string full;
    for (int i = 0; i < page_limit; i++)
        full.push_back(static_cast<char>(176 + (i * 7 + i / 80) % 48));
    std::string sparse = "\r\n\r\n   \xC9\xCD\xCD\xBB\r\n   \xBA  \xBA      \xDB\xB0\r\n   \xC8\xCD\xCD\xBC\r\n";
    for (const std::string* text : {&full, &sparse}) {
        for (int size = 1; size <= 5; size++)
            for (int double_strike = 0; double_strike <= 1; double_strike++) {
                std::string page(page_block_size, ' ');
                lay_out_page(text->c_str(), page.data());
                page[page_limit] = 0;
                global.selection = static_cast<int16_t>(size);
                global.double_strike = static_cast<int16_t>(double_strike);
                reset_port();
                print_at_size(page.data(), size, double_strike, 0);
                printout paper = interpret_stream(captured());
                std::string which = std::string(text == &full ? "full page" : "sparse page") + " size " +
                                    std::to_string(size) + (double_strike ? " -d" : "");
                EXPECT_TRUE(paper.reports.empty()) << which << ": " << paper.reports[0].what;
                EXPECT_EQ(paper.characters_skipped, 0u) << which;
                EXPECT_FALSE(paper.stopped) << which;
                EXPECT_FALSE(paper.dots.empty()) << which;
                for (const dot& d : paper.dots)
                    ASSERT_EQ(d.strikes, double_strike + 1) << which;
            }
    }
}

}  // namespace

TEST_F(view, help_names_the_options_of_the_man_page)
{
    view_run r = run_view("--help", folder);
    ASSERT_EQ(r.exit_code, 0);
    std::set<std::string> in_help = help_options(read_file(folder + "/stdout.txt"));
    EXPECT_EQ(in_help, man_page_options(man_options("tessaro-view.1")));
    EXPECT_TRUE(in_help.count("--dpi") && in_help.count("--page-length") && in_help.count("--strict"));
}
