// The tessaro-view command: exit codes, messages, standard input, and that
// every stream this tool's own printers send is taken whole by the model.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page/page_cutter.h"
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

// Runs tessaro-view with `arguments` (after the shell commands `before`,
// such as a ulimit), `input` on standard input.
view_run run_view(const std::string& arguments, const std::string& folder, const std::string& input = "",
                  const std::string& before = "")
{
    std::string errors = folder + "/stderr.txt";
    std::string command = before + std::string(TESSARO_VIEW_PATH) + " " + arguments + " 2>" + errors + " >" + folder +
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
    const char* message;  // a part of stderr, or "" for nothing on stderr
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
        {"--carriage=8 {good} {dir}/f.png", 0, ""},
        {"--pins=24 {good} {dir}/g.png", 0, ""},
        {"--pins=9 --pins=24 {good} {dir}/g.pdf", 0, ""},
        {"--pins=12 {good} {dir}/a.png", 64, "'--pins=12': the printer's head has 9 pins or 24"},
        {"--pins= {good} {dir}/a.png", 64, "the printer's head has 9 pins or 24"},
        {"--carriage=13.7 {good} {dir}/a.png", 64,
         "'--carriage=13.7': the carriage is a number of inches from 1 to 13.6"},
        {"--carriage=0.5 {good} {dir}/a.png", 64, "the carriage is a number of inches"},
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
        for (auto [key, value] :
             {std::pair<std::string, std::string>{"{good}", good}, {"{bad}", bad}, {"{dir}", folder}})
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

// Standard input as a file and as a pipe, which is kept for the second
// reading, give the picture of the file.
TEST_F(view, reads_the_stream_from_standard_input)
{
    ASSERT_EQ(run_view(good + " " + folder + "/h.png", folder).exit_code, 0);
    view_run r = run_view("- " + folder + "/g.png", folder, read_file(good));
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(read_file(folder + "/g.png"), read_file(folder + "/h.png"));
    ASSERT_EQ(run_command("cat " + good + " | " + TESSARO_VIEW_PATH + " - " + folder + "/p.png"), 0);
    EXPECT_EQ(read_file(folder + "/p.png"), read_file(folder + "/h.png"));
}

// The picture never takes the place of its stream, however the two names
// are spelled: the same name, another path, a hard link, a symbolic link,
// and standard input read from it.
TEST_F(view, a_picture_over_its_own_stream_is_refused)
{
    const std::string stream = folder + "/job.pdf";  // a stream that has a picture's name
    const std::string content = read_file(good);
    write_file(stream, content);
    std::filesystem::create_hard_link(stream, folder + "/hard.pdf");
    std::filesystem::create_symlink(stream, folder + "/soft.png");
    std::filesystem::create_directory(folder + "/sub");
    for (const char* output : {"job.pdf", "./job.pdf", "sub/../job.pdf", "hard.pdf", "soft.png"}) {
        SCOPED_TRACE(output);
        view_run r = run_view(stream + " " + folder + "/" + output, folder);
        EXPECT_EQ(r.exit_code, 64) << r.errors;
        EXPECT_NE(r.errors.find("refusing to write the picture over the stream"), std::string::npos) << r.errors;
    }
    view_run from_stdin = run_view("- " + stream, folder, content);
    EXPECT_EQ(from_stdin.exit_code, 0) << "standard input is a copy here, not the file";
    write_file(stream, content);
    EXPECT_EQ(run_command(std::string(TESSARO_VIEW_PATH) + " - " + stream + " <" + stream + " 2>/dev/null"), 64);
    EXPECT_EQ(read_file(stream), content);
}

// A stream without end stops at the model's bound on the stream's length,
// and the picture of what came before it is made.
TEST_F(view, an_endless_stream_is_read_up_to_its_bound)
{
    view_run r = run_view("/dev/zero " + folder + "/zero.png", folder);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_NE(r.errors.find("the stream is longer than 64 MiB"), std::string::npos) << r.errors;
    EXPECT_EQ(read_file(folder + "/zero.png").substr(0, 4), "\x89PNG");
}

// A picture that cannot be written whole (here the file size limit of the
// run) fails with a message and 74, leaving the picture that was there and
// no part of the new one.
TEST_F(view, a_picture_that_cannot_be_written_whole_leaves_nothing_behind)
{
    // Bands of changing dots, whose picture at 720 dpi is some hundreds of KB.
    const std::string busy = folder + "/busy.prn";
    std::string bands;
    for (int band = 0; band < 20; band++) {
        bands += esc({27, 'K', 816 % 256, 816 / 256});
        for (int column = 0; column < 816; column++)
            bands.push_back(static_cast<char>((column * 37 + band * 11) & 0xFF));
        bands += "\n";
    }
    write_file(busy, bands);
    for (const char* kind : {"png", "pdf"}) {
        SCOPED_TRACE(kind);
        const std::string name = folder + "/limited." + kind;
        write_file(name, "the picture before");
        // 20 blocks of 512 bytes (the shell's unit) at most in any file.
        view_run r = run_view("--dpi=720 " + busy + " " + name, folder, "", "ulimit -f 20; ");
        EXPECT_EQ(r.exit_code, 74) << r.errors;
        EXPECT_NE(r.errors.find("tessaro-view: cannot write '" + name + "': File too large"), std::string::npos)
            << r.errors;
        EXPECT_EQ(read_file(name), "the picture before");
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("limited.png."), std::string::npos) << "left behind: " << name;
        EXPECT_EQ(name.find("limited.pdf."), std::string::npos) << "left behind: " << name;
    }
}

// An 8-inch carriage: the paper is 8.5 inches wide, the 160 columns of a
// 640-column 60-dpi band past its margin are left out, and one warning says
// how many dots were.
TEST_F(view, dots_past_the_carriage_are_left_out_with_one_warning)
{
    const std::string wide = folder + "/wide.prn";
    write_file(wide, esc({27, 'K', 128, 2}) + std::string(640, '\x81') + esc({10, 27, 'K', 128, 2}) +
                         std::string(640, '\x80'));
    view_run r = run_view("--carriage=8 --dpi=100 " + wide + " " + folder + "/narrow.png", folder);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(r.errors,
              "tessaro-view: 480 dots lie right of the right margin (the carriage is 8 inches) and are "
              "left out, as the printer leaves them out\n");
    std::string png = read_file(folder + "/narrow.png");
    ASSERT_GE(png.size(), 24u);
    auto number_at = [&png](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(number_at(16), 850u) << "8.5 inches at 100 dpi";
    view_run whole = run_view("--dpi=100 " + wide + " " + folder + "/whole.png", folder);
    EXPECT_EQ(whole.errors, "");
}

// A PNG stays within what image programs take: a paper longer than about
// 110 inches is drawn at a lower resolution, with a warning, unless one is
// asked for.
TEST_F(view, long_png_is_drawn_at_a_lower_resolution_unless_one_is_asked_for)
{
    // A band, 1000 line feeds of 8/72 inch (111 inches), a band.
    std::string band = esc({27, 'K', 816 % 256, 816 / 256}) + std::string(816, '\xFF');
    std::string stream = folder + "/long.prn";
    write_file(stream, esc({27, 'A', 8}) + band + std::string(1000, '\n') + band + esc({10, 27, '@'}));
    write_file(good, esc({27, 'A', 8}) + band + esc({10, 27, '@'}));
    // The PNG's width and height, from its IHDR chunk.
    auto size_of = [](const std::string& png) {
        auto number = [&](std::size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        return png.size() < 24 ? std::pair<long, long>{0, 0} : std::pair<long, long>{number(16), number(20)};
    };
    struct {
        std::string arguments;
        std::pair<long, long> size;
        const char* warning;  // "": none
    } cases[] = {
        {stream, {2538, 20080}, "3384 x 26774 pixels at 240 dpi, more than the 89478485"},
        {"--dpi=240 " + stream, {3384, 26774}, ""},
        {good, {3384, 107}, ""},  // a short paper keeps the default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        view_run r = run_view(c.arguments + " " + folder + "/out.png", folder);
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        std::pair<long, long> size = size_of(read_file(folder + "/out.png"));
        EXPECT_EQ(size, c.size);
        if (*c.warning == 0) {
            EXPECT_EQ(r.errors, "");
        } else {
            EXPECT_NE(r.errors.find(c.warning), std::string::npos) << r.errors;
            EXPECT_NE(r.errors.find("drawn at 180 dpi (2538 x 20080)"), std::string::npos) << r.errors;
        }
    }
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

// A PDF has a page a form: a three-page stream on 12-inch forms, set by the
// stream or by the switches (--page-length) for a stream that sets none,
// and this tool's own print of three pages with --form=12, makes exactly
// three 12-inch pages, each page's first band at its top of form, 1/6 inch
// below the page's edge, however far down the page the stream went before
// its form feed.
TEST_F(view, pdf_pages_are_the_forms_of_the_stream)
{
    std::string pdfinfo = find_program("pdfinfo");
    std::string pdftoppm = find_program("pdftoppm");
    if (pdfinfo.empty() || pdftoppm.empty())
        GTEST_SKIP() << "pdfinfo or pdftoppm not found: install the Debian package poppler-utils to run this check";
    const bytes band = esc({27, 'K', 4, 0, 0xFF, 0x81, 0x81, 0xFF});
    bytes pages;
    for (int page = 0; page < 3; page++)
        pages += band + esc({13, 10}) + bytes(static_cast<std::size_t>(20 + 15 * page), '\n') + band + esc({13, 12});
    // Three pages of 75 rows, each with a frame's top in its first row and a
    // line further down on each page (the last row without its line end,
    // which would begin a fourth page).
    std::string text;
    for (int row = 0; row < 3 * 75; row++) {
        if (row > 0)
            text += "\r\n";
        if (row % 75 == 0)
            text += "\xDA\xC4\xC4\xBF";
        else if (row % 75 == 10 + 20 * (row / 75))
            text += "\xC4\xC4\xC4\xC4";
    }
    write_file(folder + "/three.txt", text);
    const struct {
        const char* name;
        bytes stream;
        const char* options;
        const char* tessaro;  // the stream printed by this tool with these options instead
        int first_ink;        // rows below the page's edge at 144 dpi
    } cases[] = {
        // The top pin's dot reaches half a dot (a pixel) above its line.
        {"forms_set_by_the_stream", esc({27, '@', 27, 'C', 0, 12, 27, 'A', 8}) + pages + esc({27, '@'}), "", nullptr,
         144 / 6 - 1},
        {"forms_of_the_switches", esc({27, '@', 27, 'A', 8}) + pages + esc({27, '@'}), "--page-length=12 ", nullptr,
         144 / 6 - 1},
        // The frame's top line is the fifth pin of its band (column byte 0x08).
        {"a_print_on_forms", "", "", "-2 --pages=all --form=12", 144 / 6 - 1 + 144 * 4 / 72},
    };
    const int dpi = 144;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string stream = folder + "/" + c.name + ".prn";
        std::string pdf = folder + "/" + c.name + ".pdf";
        if (c.tessaro == nullptr) {
            write_file(stream, c.stream);
        } else {
            std::string print = std::string(TESSARO_PATH) + " " + folder + "/three.txt " + c.tessaro +
                                " --output=" + stream + " >/dev/null 2>" + folder + "/print.txt </dev/null";
            ASSERT_EQ(run_command(print), 7) << read_file(folder + "/print.txt");
        }
        view_run r = run_view(c.options + stream + " " + pdf, folder);
        ASSERT_EQ(r.exit_code, 0) << r.errors;
        ASSERT_EQ(run_command(pdfinfo + " " + pdf + " >" + folder + "/info.txt 2>&1"), 0);
        std::string info = read_file(folder + "/info.txt");
        EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Page size:       1015.2 x 864 pts"), std::string::npos) << info;
        std::string pictures = folder + "/" + c.name;
        ASSERT_EQ(run_command(pdftoppm + " -gray -r " + std::to_string(dpi) + " " + pdf + " " + pictures), 0);
        for (int page = 1; page <= 3; page++) {
            // A binary grey PGM: its header, then a byte a pixel.
            std::string pgm = read_file(pictures + "-" + std::to_string(page) + ".pgm");
            int width = 0;
            int height = 0;
            int used = 0;
            ASSERT_EQ(std::sscanf(pgm.c_str(), "P5 %d %d 255%n", &width, &height, &used), 2) << "page " << page;
            std::size_t start = static_cast<std::size_t>(used) + 1;
            ASSERT_EQ(pgm.size(), start + static_cast<std::size_t>(width) * height);
            int first_ink = -1;
            for (int y = 0; y < height && first_ink < 0; y++)
                for (int x = 0; x < width; x++)
                    if (static_cast<unsigned char>(pgm[start + static_cast<std::size_t>(y) * width + x]) < 224) {
                        first_ink = y;
                        break;
                    }
            EXPECT_EQ(first_ink, c.first_ink) << "page " << page;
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

namespace {

// Runs tessaro-view on `arguments` in a child whose address space is
// limited to `limit` bytes; gives its exit code (-1: no exit).
int run_view_limited(const std::vector<std::string>& arguments, rlim_t limit)
{
    pid_t child = fork();
    if (child == 0) {
        rlimit address_space{limit, limit};
        setrlimit(RLIMIT_AS, &address_space);
        std::vector<char*> argv{const_cast<char*>(TESSARO_VIEW_PATH)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        execv(TESSARO_VIEW_PATH, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `inches` of paper under 60-dpi bands across the whole 13.6-inch carriage,
// every pin struck.
std::string black_paper(int inches)
{
    std::string s = esc({27, 'A', 8});
    for (int band = 0; band < inches * 9; band++)
        s += esc({27, 'K', 816 % 256, 816 / 256}) + std::string(816, '\xFF') + "\n";
    return s;
}

// The same for a 24-pin printer: 180-dpi bands of 24 pins, 24/180 inch
// apart, every pin struck.
std::string black_paper_24(int inches)
{
    std::string s = esc({27, '3', 24});
    for (int band = 0; band < inches * 180 / 24; band++)
        s += esc({27, '*', 39, 2448 % 256, 2448 / 256}) + std::string(3 * 2448, '\xFF') + "\n";
    return s;
}

}  // namespace

// The picture is made in strips whatever the paper's length and the
// resolution: 240 inches of black paper at the default resolution, and a
// page at 1440 dpi, each in an address space of 32 MiB (program, libraries,
// stacks and heap together), for a 9-pin and a 24-pin printer. The sanitizers' runtime alone takes more
// address space than that, so under them this test is skipped.
TEST(view_bounds, long_papers_and_fine_resolutions_take_at_most_32_mib)
{
#ifdef TESSARO_PREVIEW_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space; run this test in a build without them";
#endif
    std::string folder = temporary_folder("bounds");
    write_file(folder + "/long.prn", black_paper(240));
    write_file(folder + "/page.prn", black_paper(4));
    write_file(folder + "/long24.prn", black_paper_24(240));
    write_file(folder + "/page24.prn", black_paper_24(4));
    struct bound_case {
        std::vector<std::string> arguments;
        const char* picture;
    } cases[] = {
        {{"--dpi=240", folder + "/long.prn", folder + "/long.png"}, "long.png"},
        {{folder + "/long.prn", folder + "/long.pdf"}, "long.pdf"},
        {{"--dpi=1440", folder + "/page.prn", folder + "/page.png"}, "page.png"},
        {{"--dpi=1440", "--page-length=5", folder + "/page.prn", folder + "/page.pdf"}, "page.pdf"},
        {{"--pins=24", "--dpi=240", folder + "/long24.prn", folder + "/long24.png"}, "long24.png"},
        {{"--pins=24", folder + "/long24.prn", folder + "/long24.pdf"}, "long24.pdf"},
        {{"--pins=24", "--dpi=1440", folder + "/page24.prn", folder + "/page24.png"}, "page24.png"},
    };
    for (const bound_case& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(run_view_limited(c.arguments, rlim_t{32} << 20), 0);
        std::string made = read_file(folder + "/" + c.picture);
        EXPECT_EQ(made.substr(0, 4), std::string(c.picture).ends_with(".png") ? "\x89PNG" : "%PDF");
    }
    // The same run without room fails with its message, not a crash.
    EXPECT_EQ(run_view_limited({folder + "/long.prn", folder + "/small.png"}, rlim_t{16} << 20), 74);
    EXPECT_FALSE(std::filesystem::exists(folder + "/small.png"));
}
