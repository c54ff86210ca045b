// End-to-end tests: the built program run as a process, the way a user or
// a script runs it, judged by its exit code, its screen texts and the
// printer stream it leaves in a file or a pipe. The terminal tests run it
// on a pseudo-terminal and type keys and Ctrl-C at it.
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "stream_helpers.h"

namespace {

// --- What the program shows, as code page 437 bytes ----------------------

const std::string usage_text =
    "\n"
    "TESSARO prints out text files consisting of higher-order line-drawing or\n"
    "block characters on any epson-compatible printer (even if your printer\n"
    "does not support line-drawing characters).  It does not print other text.\n"
    "\n"
    "USAGE:   tessaro yourfile.txt -3\n"
    "\n"
    "Where -3 selects the size of the print out:  1 is very small, 2, 3, 4 and 5\n"
    "create larger printouts.  Sizes 4 and 5 create a large print, sideways.\n"
    "Size 4 narrows the print slightly to get it on one page.  Size 5 prints all 80\n"
    "columns wide sideways, but the printout is just slightly longer than one page.\n"
    "\n"
    "-d  as an argument creates a darker, doublestrike, print.\n"
    "\n"
    "Press Escape at any time to abort the printout within a second or two.\n";

const std::string no_memory = "\n\nInsufficient memory available to run.\n";

// --- Printer streams ------------------------------------------------------

// Three rows of ─, for the tests that stop the print after a band or two.
const std::string three_rules = "\xC4\r\n\xC4\r\n\xC4\r\n";

// The bands of its print at size 2: the first, each later one (fed with LF
// instead of CR) and the whole print, whose last band holds the end-of-file
// byte alone.
struct three_rule_bands {
    bytes first;
    bytes later;
    bytes all;
};

three_rule_bands bands_of_three_rules()
{
    bytes first = ruled_band(13);
    bytes later = ruled_band(10);
    return {first, later, first + later + later + empty_band(10, 530) + page_end()};
}

// --- Exit code 0: a text was shown ----------------------------------------

TEST_F(e2e, no_argument_shows_banner_and_usage)
{
    result r = run({});
    EXPECT_EQ(r.exit_code(), 0) << shown(r);
    ASSERT_TRUE(strip_banner(r.out));
    EXPECT_EQ(r.out, usage_text);
    // Where to go next, on standard error.
    for (const char* next : {"'tessaro --help'", "--preview=", "--output=", "'man tessaro'"})
        EXPECT_TRUE(has(r.err, next)) << next << " is not named in: " << r.err;
}

TEST_F(e2e, options_that_set_nothing_are_passed_over_with_a_warning)
{
    put("ruled.txt", "\xC4\r\n");
    bytes size_3 = print_of({"ruled.txt", "-3"});
    struct {
        std::vector<std::string> options;
        std::string warning;  // "": none
    } cases[] = {
        {{"-9"},
         "tessaro: warning: '-9' is no option and was passed over; the sizes are -1 to -5, see "
         "'tessaro --help'\n"},
        {{"/0", "-x", "7"},
         "tessaro: warning: '/0' is no option and was passed over (and 2 more such options); the "
         "sizes are -1 to -5, see 'tessaro --help'\n"},
        {{"-3", "/d", "-c4", "-M", "3"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.options));
        std::vector<std::string> args{"ruled.txt", "--output=out.prn"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        result r = run(args);
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        EXPECT_EQ(r.err, c.warning);
        if (c.warning.empty())
            continue;
        EXPECT_STREAM(size_3, contents("out.prn"));  // still at size 3
    }
}

TEST_F(e2e, help_and_version_end_the_run_before_the_file_is_opened)
{
    std::string usage = run({}).out;
    struct {
        std::vector<std::string> args;
        bool help;
    } cases[] = {
        {{"--help"}, true},
        {{"missing.txt", "-2", "--help"}, true},
        {{"--version"}, false},
        {{"-2", "--version", "missing.txt"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        result r = run(c.args);
        EXPECT_EQ(r.exit_code(), 0) << shown(r);
        EXPECT_EQ(r.err, "");
        if (!c.help) {
            EXPECT_EQ(r.out, std::string("tessaro ") + TESSARO_VERSION + "\n");
            continue;
        }
        // The usage text, then what it leaves out and this tool's options.
        ASSERT_EQ(r.out.substr(0, usage.size()), usage);
        std::string more = r.out.substr(usage.size());
        for (const char* option : {"-m", "-cN", "/N", "--output=PATH", "--printer=QUEUE", "--help", "--version"})
            EXPECT_NE(more.find(option), std::string::npos) << option << " is not explained in:\n" << more;
    }
}

// --- Exit code 7: the stream, byte for byte --------------------------------

TEST_F(e2e, print_to_file_writes_the_whole_stream)
{
    put("ruled.txt", "\xC4\r\n");
    // Row 1 holds ─; row 2 holds only the end-of-file byte, printed blank.
    bytes upper_8 = empty_band(13, 640);
    // The lower half of the row: the line's dot (bit 3) doubled into the top two pins.
    bytes lower_8 = band_header(10, 640) + repeat(bytes(1, '\xC0'), 8) + zeros(632);
    struct {
        const char* name;
        std::vector<std::string> options;
        bytes want;
    } cases[] = {
        {"size 2", {"-2"}, ruled_band(13) + empty_band(10, 530) + page_end()},
        {"size 2 double strike",
         {"-2", "-d"},
         ruled_band(13) + ruled_band(13) + empty_band(10, 530) + empty_band(13, 530) + page_end()},
        {"size 1",
         {"/1"},
         band_header(13, 500) + zeros(158) + cols({8, 8, 8, 8}) + zeros(338) + empty_band(10, 500) + page_end()},
        {"size 3", {"3"}, upper_8 + lower_8 + empty_band(10, 640) + empty_band(10, 640) + page_end()},
        {"size 2 on the 8-inch line",
         {"-2", "--carriage=8"},
         band_header(13, 480) + zeros(80) + cols({8, 8, 8, 8, 8}) + zeros(395) + empty_band(10, 480) + page_end()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"ruled.txt", "--output=out.prn"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        result r = run(args);
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        EXPECT_STREAM(c.want, contents("out.prn"));
        EXPECT_TRUE(strip_banner(r.out));
        EXPECT_EQ(r.out, printing_notice);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(e2e, print_to_standard_output_moves_the_screen_texts_to_stderr)
{
    put("ruled.txt", "\xC4\r\n");
    result to_file = run({"ruled.txt", "-2", "--output=out.prn"});
    result to_stdout = run({"ruled.txt", "-2", "--output=-"});
    EXPECT_EQ(to_stdout.exit_code(), 7) << shown(to_stdout);
    EXPECT_STREAM(contents("out.prn"), to_stdout.out);
    EXPECT_EQ(to_stdout.err, to_file.out);
    EXPECT_EQ(to_file.err, "");
}

TEST_F(e2e, escape_on_standard_input_stops_after_the_band)
{
    put("three.txt", three_rules);
    auto [b1, b2, all] = bands_of_three_rules();
    struct {
        const char* name;
        std::string keys;
        bytes want;
    } cases[] = {
        {"no key", "", all},
        {"Escape", "\033", b1 + page_end()},
        {"another key first", "a\033", b1 + b2 + page_end()},
        {"keys that are not Escape", "xyz", all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        result r = run({"three.txt", "-2", "--output=out.prn"}, with_keys(c.keys));
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        EXPECT_STREAM(c.want, contents("out.prn"));
    }
}

TEST_F(e2e, text_past_the_page_is_dropped_with_a_warning)
{
    const std::string row = "\xC4\r\n";
    struct {
        const char* name;
        std::string text;
        bool warned;
    } cases[] = {
        {"6000 characters: a full page", std::string(6000, '\xC4'), false},
        {"6001 characters", std::string(6001, '\xC4'), true},
        {"75 rows", repeat(row, 75), false},
        {"75 rows and a blank one", repeat(row, 75) + "    \r\n", false},
        {"76 rows", repeat(row, 76), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("page.txt", c.text);
        result r = run({"page.txt", "-1", "--output=out.prn"});
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        if (c.warned) {
            EXPECT_EQ(r.err.rfind("tessaro: ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find("6000"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
}

// --- Screen texts in the user's character set ------------------------------

// Makes the locale SOURCE.CHARMAP in `folder` (for LOCPATH), where no
// privileges are needed; false when it cannot be made.
bool make_locale(const std::string& folder, const std::string& source, const std::string& charmap)
{
    std::string command = "localedef -i " + source + " -f " + charmap + " '" + folder + "/" + source + "." + charmap +
                          "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A run under the code page 437 locale made in `folder`: the screen texts'
// own bytes.
launch in_code_page_437(const std::string& folder)
{
    launch how = with_locale("en_US.IBM437");
    how.environment = {"LOCPATH=" + folder};
    return how;
}

TEST_F(e2e, c_locale_draws_the_banner_in_ascii_and_code_page_437_keeps_its_bytes)
{
    if (!make_locale(dir, "en_US", "IBM437"))
        GTEST_SKIP() << "cannot make the locale en_US.IBM437 (localedef, Debian package locales)";
    result raw = run({}, in_code_page_437(dir));
    ASSERT_EQ(raw.exit_code(), 0) << shown(raw);
    EXPECT_TRUE(has(raw.out, "\xDA\xC2\xC4")) << raw.out;
    std::string want;
    for (unsigned char b : raw.out)
        want += b == 0xB3 ? '|' : b == 0xC4 ? '-' : b >= 0x80 ? '+' : static_cast<char>(b);
    // A locale that is not installed is the C locale too.
    for (const char* locale : {"C", "POSIX", "xx_YY.UTF-8"}) {
        SCOPED_TRACE(locale);
        result plain = run({}, with_locale(locale));
        EXPECT_EQ(plain.exit_code(), 0) << shown(plain);
        EXPECT_EQ(plain.out, want);
        std::string banner = plain.out;
        EXPECT_TRUE(strip_banner(banner));
    }
}

TEST_F(e2e, utf8_locale_gets_the_box_characters_as_utf8)
{
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 == static_cast<locale_t>(0))
        GTEST_SKIP() << "no C.UTF-8 locale on this machine (locale -a)";
    freelocale(utf8);
    if (!make_locale(dir, "en_US", "IBM437"))
        GTEST_SKIP() << "cannot make the locale en_US.IBM437 (localedef, Debian package locales)";
    put("ruled.txt", "\xC4\r\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"ruled.txt", "-2", "--output=out.prn"},
          std::vector<std::string>{"missing.txt"}}) {
        SCOPED_TRACE(joined(args));
        result plain = run(args, in_code_page_437(dir));
        launch how = with_locale("C.UTF-8");
        how.environment = {"LOCPATH=" + dir};
        result translated = run(args, how);
        EXPECT_EQ(translated.exit_code(), plain.exit_code());
        EXPECT_EQ(translated.out, as_utf8(plain.out));
        EXPECT_EQ(translated.err, plain.err);
    }
}

TEST_F(e2e, other_locales_get_the_box_characters_in_their_own_set)
{
    // The plain characters that draw a box where the set has no box lines.
    const std::map<unsigned char, std::string> plain_forms = {
        {0xB3, "|"}, {0xBF, "+"}, {0xC0, "+"}, {0xC1, "+"}, {0xC2, "+"},
        {0xC3, "+"}, {0xC4, "-"}, {0xD9, "+"}, {0xDA, "+"},
    };
    // KOI8-R has the single box lines: 0x80 is ─, 0x81 │, 0x82 ┌ and so on.
    const std::map<unsigned char, std::string> koi8_forms = {
        {0xB3, "\x81"}, {0xBF, "\x83"}, {0xC0, "\x84"}, {0xC1, "\x89"}, {0xC2, "\x88"},
        {0xC3, "\x86"}, {0xC4, "\x80"}, {0xD9, "\x85"}, {0xDA, "\x82"},
    };
    struct {
        const char* source;   // the C library's locale source
        const char* charmap;  // its character set
        const std::map<unsigned char, std::string>& forms;
    } cases[] = {
        {"en_US", "ISO-8859-1", plain_forms},
        {"ru_RU", "KOI8-R", koi8_forms},
    };
    put("ruled.txt", "\xC4\r\n");
    if (!make_locale(dir, "en_US", "IBM437"))
        GTEST_SKIP() << "cannot make the locale en_US.IBM437 (localedef, Debian package locales)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charmap);
        std::string name = std::string(c.source) + "." + c.charmap;
        if (!make_locale(dir, c.source, c.charmap))
            GTEST_SKIP() << "cannot make the locale " << name << " (localedef, Debian package locales)";
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{}, std::vector<std::string>{"ruled.txt", "-2", "--output=out.prn"},
              std::vector<std::string>{"missing.txt"}}) {
            SCOPED_TRACE(joined(args));
            result plain = run(args, in_code_page_437(dir));
            launch how = with_locale(name.c_str());
            how.environment = {"LOCPATH=" + dir};
            result converted = run(args, how);
            std::string want;
            for (unsigned char b : plain.out)
                want += c.forms.count(b) != 0 ? c.forms.at(b) : std::string(1, static_cast<char>(b));
            EXPECT_EQ(converted.exit_code(), plain.exit_code());
            EXPECT_EQ(converted.out, want);
            EXPECT_EQ(converted.err, plain.err);
        }
    }
}

// --- Sideways sizes ----------------------------------------------------------

// The bands of a sideways stream, each 648 bytes: its header, then the
// bare line feeds, the page end and what follows it. "" when well formed.
std::string sideways_shape(const bytes& stream, bool size_4_feeds, std::size_t& bands)
{
    std::size_t p = 0;
    bands = 0;
    if (size_4_feeds) {
        if (stream.compare(0, 2, "\n\n") != 0)
            return "no LF LF before a size-4 print";
        p = 2;
    }
    const bytes header_tail = {27, 'K', static_cast<char>(128), 2};
    while (p < stream.size()) {
        if (stream.compare(p, 3, page_end()) == 0)
            break;
        if (stream[p] == 10) {
            p++;
            continue;
        }
        if (stream.compare(p, 3, bytes{27, 'A', 8}) != 0 || (stream[p + 3] != 10 && stream[p + 3] != 13) ||
            stream.compare(p + 4, 4, header_tail) != 0)
            return "no band header at offset " + std::to_string(p);
        p += 648;
        bands++;
    }
    if (p >= stream.size())
        return "no page end";
    if (stream.substr(p + 3) != (size_4_feeds ? "\n\n" : ""))
        return "bytes after the page end";
    return "";
}

TEST_F(e2e, sideways_sizes_print_the_two_row_box)
{
    // Two full rows and a NUL, so that the page text is exactly the 160
    // characters of ╔═╗ over ╚═╝: five bands of a group and the page end.
    std::string rows = "\xC9\xCD\xBB" + std::string(77, ' ') + "\xC8\xCD\xBC" + std::string(77, ' ');
    put("box2.txt", rows + std::string(1, '\0'));
    bytes first = band_header(13, 640) + zeros(293);
    struct {
        std::vector<std::string> options;
        std::size_t size;
    } cases[] = {{{"-5"}, 5 * 648 + 3}, {{"-5", "-d"}, 10 * 648 + 3}, {{"-5", "-m"}, 5 * 648 + 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.options));
        std::vector<std::string> args{"box2.txt", "--output=out.prn"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        result r = run(args);
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        bytes stream = contents("out.prn");
        EXPECT_EQ(stream.size(), c.size);
        EXPECT_EQ(stream.substr(0, first.size()), first);
        EXPECT_TRUE(strip_banner(r.out));
        EXPECT_EQ(r.out, printing_notice);
    }
}

TEST_F(e2e, sideways_sizes_print_the_examples)
{
    if (examples.empty())
        GTEST_SKIP() << "no --examples=PATH given";
    for (const char* name : {"box.txt", "table.txt", "shades.txt"}) {
        std::filesystem::copy_file(examples + "/" + name, path(name),
                                   std::filesystem::copy_options::overwrite_existing);
        std::vector<std::vector<std::string>> option_sets = {
            {"-4"}, {"-5"}, {"-4", "-d"}, {"-5", "-d", "-m"}, {"-5", "-c3"}, {"-4", "-c3"}, {"-5", "-m", "-c10"}};
        std::map<std::string, bytes> streams;
        for (const std::vector<std::string>& options : option_sets) {
            SCOPED_TRACE(std::string(name) + " " + joined(options));
            std::vector<std::string> args{name, "--output=out.prn"};
            args.insert(args.end(), options.begin(), options.end());
            result r = run(args);
            EXPECT_EQ(r.exit_code(), 7) << shown(r);
            EXPECT_EQ(r.err, "");
            bytes stream = contents("out.prn");
            std::size_t bands = 0;
            bool size_4_feeds = options[0] == "-4" && joined(options).find("-c") == std::string::npos;
            EXPECT_EQ(sideways_shape(stream, size_4_feeds, bands), "");
            EXPECT_GT(bands, 4u);
            streams[joined(options)] = stream;
        }
        // Size 4 with -cN prints exactly as size 5 with -cN.
        EXPECT_EQ(streams["tessaro -4 -c3"], streams["tessaro -5 -c3"]);
        EXPECT_NE(streams["tessaro -4"], streams["tessaro -5"]);
    }
}

// --- UTF-8 input -------------------------------------------------------------

TEST_F(e2e, utf8_file_prints_as_its_code_page_437_twin)
{
    if (examples.empty())
        GTEST_SKIP() << "no --examples=PATH given";
    for (const char* name : {"box.txt", "box-utf8.txt"})
        std::filesystem::copy_file(examples + "/" + name, path(name));
    for (const char* size : {"-2", "-3", "-4", "-5"}) {
        SCOPED_TRACE(size);
        result plain = run({"box.txt", size, "--output=plain.prn"});
        result decoded = run({"box-utf8.txt", size, "--utf8", "--strict", "--output=decoded.prn"});
        EXPECT_EQ(decoded.exit_code(), 7) << shown(decoded);
        EXPECT_EQ(decoded.err, "");
        EXPECT_STREAM(contents("plain.prn"), contents("decoded.prn"));
    }
}

TEST_F(e2e, utf8_bad_bytes_are_named_and_refused_under_strict)
{
    // Heavy and rounded lines print as double and single ones; the code page
    // 437 byte in the second line is no UTF-8.
    put("mixed.txt",
        "\xE2\x94\x8F\xE2\x94\x81\n\xE2\x95\xB0"
        "ab\xC4\n");
    put("twin.txt",
        "\xC9\xCD\n\xC0"
        "ab?\n");
    put("arrow.txt", "\xE2\x94\x80\xE2\x86\x92\n");
    put("arrows.txt", "\xE2\x94\x80\xE2\x86\x92\xE2\x86\x90\n");
    result plain = run({"twin.txt", "-2", "--output=twin.prn"});
    result warned = run({"mixed.txt", "-2", "--utf8", "--output=mixed.prn"});
    EXPECT_EQ(warned.exit_code(), 7) << shown(warned);
    EXPECT_EQ(warned.err,
              "tessaro: warning: 'mixed.txt' is not valid UTF-8 at line 2, column 4 (byte 0xC4); "
              "such bytes print as blank space\n");
    EXPECT_STREAM(contents("twin.prn"), contents("mixed.prn"));

    struct {
        const char* file;
        const char* message;
    } refused[] = {
        {"mixed.txt", "tessaro: 'mixed.txt' is not valid UTF-8 at line 2, column 4 (byte 0xC4)\n"},
        {"arrow.txt", "tessaro: 'arrow.txt' line 1, column 2: U+2192 has no code page 437 form (1 such character)\n"},
        {"arrows.txt",
         "tessaro: 'arrows.txt' line 1, column 2: U+2192 has no code page 437 form (2 such characters)\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        result r = run({c.file, "-2", "--utf8", "--strict", "--output=strict.prn"});
        EXPECT_EQ(r.exit_code(), 65) << shown(r);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(exists("strict.prn"));
    }
}

// --- Exit code 13: no input --------------------------------------------------

TEST_F(e2e, input_that_does_not_open_or_read_prints_nothing)
{
    std::filesystem::create_directory(path("folder"));
    // On the screen the one text for any input that does not open, and on
    // stderr the file and the reason.
    const std::string missing = std::string("tessaro: cannot open 'missing.txt': ") + std::strerror(ENOENT) + "\n";
    auto taken_as_name = [](const char* name) {
        return std::string("tessaro: cannot open '") + name + "': " + std::strerror(ENOENT) +
               " (taken as the file's name; see 'tessaro --help')\n";
    };
    struct {
        const char* name;
        std::vector<std::string> args;
        std::string want_out;
        std::string want_err;                // exactly, when err_holds is empty
        std::vector<std::string> err_holds;  // else a message of the tool's own holding these
    } cases[] = {
        {"missing file", {"missing.txt", "-2", "--output=out.prn"}, file_not_found, missing, {}},
        {"one argument is the file name", {"-3"}, file_not_found, taken_as_name("-3"), {}},
        {"-h alone", {"-h"}, file_not_found, taken_as_name("-h"), {}},
        {"only options: the first is the file name",
         {"-2", "-d", "--output=out.prn"},
         file_not_found,
         taken_as_name("-2"),
         {}},
        {"texts on stderr beside --output=-", {"missing.txt", "--output=-"}, "", file_not_found + missing, {}},
        {"a folder", {"folder", "-2", "--output=out.prn"}, "", "", {"folder", std::strerror(EISDIR)}},
        {"a folder, its pages",
         {"folder", "-2", "--pages=all", "--output=out.prn"},
         "",
         "",
         {"folder", std::strerror(EISDIR)}},
        {"a folder, drawn as ANSI art",
         {"folder", "-2", "--ansi", "--output=out.prn"},
         "",
         "",
         {"folder", std::strerror(EISDIR)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        result r = run(c.args);
        EXPECT_EQ(r.exit_code(), 13) << shown(r);
        EXPECT_EQ(r.out, c.want_out);
        if (c.err_holds.empty()) {
            EXPECT_EQ(r.err, c.want_err);
        } else {
            EXPECT_EQ(r.err.rfind("tessaro: ", 0), 0u) << r.err;
            for (const std::string& part : c.err_holds)
                EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
        }
        EXPECT_FALSE(exists("out.prn")) << "the destination was opened";
    }
}

// --- Exit code 64: a command refused before anything is written -------------

TEST_F(e2e, bad_extension_options_are_refused_before_the_input_is_read)
{
    put("ruled.txt", "\xC4\r\n");
    struct {
        std::vector<std::string> args;
        const char* named;  // what the message must name
    } cases[] = {
        {{"ruled.txt", "-2", "--ouput=x.prn"}, "--ouput=x.prn"},
        {{"missing.txt", "--ouput=x.prn"}, "--ouput=x.prn"},  // 64, not 13
        {{"ruled.txt", "--output", "x.prn"}, "--output"},
        {{"ruled.txt", "--output="}, "--output="},
        {{"ruled.txt", "--printer="}, "--printer="},
        {{"ruled.txt", "--printer=lab", "--output=x.prn"}, "--printer=lab"},  // one destination only
        {{"ruled.txt", "--carriage=10", "--output=x.prn"}, "--carriage=10"},
        {{"ruled.txt", "--preview-dpi=100"}, "--preview-dpi=100"},  // no picture: not the default printer either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        result r = run(c.args);
        EXPECT_EQ(r.exit_code(), 64) << shown(r);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("tessaro: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_FALSE(exists("x.prn"));
    }
}

TEST_F(e2e, output_onto_the_input_file_is_refused_however_it_is_spelled)
{
    const std::string page = "\xC9\xCD\xBB\r\n\xC8\xCD\xBC\r\n";
    put("page.txt", page);
    std::filesystem::create_directory(path("sub"));
    std::filesystem::create_symlink("page.txt", path("link.txt"));
    std::filesystem::create_hard_link(path("page.txt"), path("hard.txt"));
    for (const char* spelling : {"page.txt", "./sub/../page.txt", "link.txt", "hard.txt"}) {
        SCOPED_TRACE(spelling);
        result r = run({"page.txt", "-2", std::string("--output=") + spelling});
        EXPECT_EQ(r.exit_code(), 64) << shown(r);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("tessaro: ", 0), 0u) << r.err;
        EXPECT_EQ(contents("page.txt"), page);
    }
}

TEST_F(e2e, stream_to_a_terminal_is_refused)
{
    put("ruled.txt", "\xC4\r\n");
    int terminal;
    int program_side;
    ASSERT_EQ(openpty(&terminal, &program_side, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
    result r = run({"ruled.txt", "-2", "--output=-"}, with_output(program_side));
    EXPECT_EQ(r.exit_code(), 64) << shown(r);
    EXPECT_EQ(r.err.rfind("tessaro: ", 0), 0u) << r.err;
    // Nothing reached the terminal: no printer data, no banner. (What the
    // program writes shows on this side a moment later, hence the wait.)
    pollfd p = {terminal, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 50), 0);
    close(program_side);
    close(terminal);
}

// --- Exit code 74: the printer could not be opened or written ---------------

TEST_F(e2e, destination_that_fails_ends_the_run_with_its_reason)
{
    put("ruled.txt", "\xC4\r\n");
    std::filesystem::create_directory(path("folder"));
    struct {
        const char* destination;
        int reason;
        bool opened;  // the banner and the notice come only after the open
    } cases[] = {
        {"/dev/full", ENOSPC, true},
        {"missing/out.prn", ENOENT, false},
        {"folder", EISDIR, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        result r = run({"ruled.txt", "-2", std::string("--output=") + c.destination});
        EXPECT_EQ(r.exit_code(), 74) << shown(r);
        std::size_t message = r.err.rfind("tessaro: ");
        ASSERT_NE(message, std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.destination, message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::strerror(c.reason), message), std::string::npos) << r.err;
        if (c.opened) {
            EXPECT_TRUE(strip_banner(r.out));
            EXPECT_EQ(r.out, printing_notice);
        } else {
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_FALSE(exists("missing"));
}

TEST_F(e2e, closed_pipe_ends_the_run_with_a_message)
{
    put("ruled.txt", "\xC4\r\n");
    int stream[2];
    ASSERT_EQ(pipe2(stream, O_CLOEXEC), 0);
    close(stream[0]);  // the reader is gone before the first band
    result r = run({"ruled.txt", "-2", "--output=-"}, with_output(stream[1]));
    close(stream[1]);
    EXPECT_FALSE(WIFSIGNALED(r.status)) << "ended by signal " << WTERMSIG(r.status);
    EXPECT_EQ(r.exit_code(), 74) << shown(r);
    std::size_t message = r.err.rfind("tessaro: ");
    ASSERT_NE(message, std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::strerror(EPIPE), message), std::string::npos) << r.err;
}

TEST_F(e2e, missing_printer_device_is_not_created)
{
    struct stat s;
    if (stat("/dev/lp0", &s) == 0 || stat("/dev/usb/lp0", &s) == 0)
        GTEST_SKIP() << "this machine has a printer device; the test would print on it";
    put("ruled.txt", "\xC4\r\n");
    result r = run({"ruled.txt", "-2"});
    EXPECT_EQ(r.exit_code(), 74) << shown(r);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("tessaro: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("/dev/usb/lp0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::strerror(ENOENT)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--printer"), std::string::npos) << "no hint at CUPS: " << r.err;
    EXPECT_TRUE(has(r.err, "--preview=OUT.png")) << "no hint at a print without a printer: " << r.err;
    for (const char* device : {"/dev/lp0", "/dev/usb/lp0"}) {
        if (lstat(device, &s) == 0) {
            ADD_FAILURE() << device << " was created";
            // Taken away again, or every later run would print into it.
            if (S_ISREG(s.st_mode))
                unlink(device);
        }
    }
}

// --- Exit code 99: no memory for the page -----------------------------------

TEST_F(e2e, page_block_that_cannot_be_allocated_ends_the_run)
{
#ifdef TESSARO_E2E_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator cannot be replaced with LD_PRELOAD";
#endif
    if (alloc_shim.empty())
        GTEST_SKIP() << "no --alloc-shim=PATH given";
    put("ruled.txt", "\xC4\r\n");
    result r = run({"ruled.txt", "-2", "--output=out.prn"}, with_preload(alloc_shim));
    EXPECT_EQ(r.exit_code(), 99) << shown(r);
    EXPECT_EQ(r.out, no_memory);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(exists("out.prn"));
}

// --- On a terminal ----------------------------------------------------------

TEST_F(e2e_terminal, signal_waits_for_a_stalled_band_and_a_second_one_ends_at_once)
{
    // The largest upright print, about 194 KB: far more than a pipe holds,
    // so with nobody reading the stream the print stalls in the middle of
    // a band, as on a printer that is out of paper.
    put("page.txt", std::string(6000, '\xC5'));
    struct {
        const char* name;
        int signal_number;
        bool typed;  // Ctrl-C typed on the terminal, else sent with kill
    } cases[] = {
        {"Ctrl-C", SIGINT, true},
        {"SIGTERM", SIGTERM, false},
        {"SIGHUP", SIGHUP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terminal_run t = start({"page.txt", "-3", "-d", "--output=-"}, "");
        ASSERT_GT(t.pid, 0);
        ASSERT_TRUE(wait_until_switched(t));
        termios during{};
        ASSERT_EQ(tcgetattr(t.terminal, &during), 0) << std::strerror(errno);
        EXPECT_EQ(during.c_lflag & ECHO, 0u) << "keys would echo during the print";
        EXPECT_NE(during.c_lflag & ISIG, 0u) << "Ctrl-C would not work during the print";

        // The pipe as full as bands fill it, and no more coming: the program
        // waits in the middle of a band.
        int capacity = fcntl(t.stream, F_GETPIPE_SZ);
        int waiting = 0;
        int before = -1;
        for (int waited = 0; waited < deadline_ms && (waiting < capacity - 4096 || waiting != before); waited += 50) {
            before = waiting;
            usleep(50000);
            ASSERT_EQ(ioctl(t.stream, FIONREAD, &waiting), 0) << std::strerror(errno);
        }
        ASSERT_EQ(waiting, before) << "the stream never filled its pipe";

        auto send_signal = [&] {
            if (c.typed)
                write_all(t.terminal, "\x03");
            else
                kill(t.pid, c.signal_number);
        };
        // The first one lets the band being written finish: the program
        // waits for the printer to take it.
        send_signal();
        usleep(200000);
        int status = -1;
        EXPECT_EQ(waitpid(t.pid, &status, WNOHANG), 0) << "the first signal ended the run in the middle of a band";
        send_signal();
        status = wait_program(t);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << "status " << status;

        termios after{};
        ASSERT_EQ(tcgetattr(t.terminal, &after), 0) << std::strerror(errno);
        EXPECT_EQ(settings_difference(t.before, after), "");
        finish(t);
    }
}

TEST_F(e2e_terminal, only_a_lone_escape_stops_the_print)
{
    put("three.txt", three_rules);
    auto [b1, b2, all] = bands_of_three_rules();
    struct {
        const char* name;
        std::string typed;  // waiting on the terminal before the print starts
        bytes want;
    } cases[] = {
        {"cursor up", "\033[A", all},
        {"F1", "\033OP", all},
        {"F5 with a parameter", "\033[15~", all},
        {"lone Escape", "\033", b1 + page_end()},
        {"cursor up, then Escape", "\033[A\033", b1 + b2 + page_end()},
        // Typed while a band waits for the printer, the keys come at once.
        {"Escape twice", "\033\033", b1 + page_end()},
        {"Escape, then Enter", "\033\r", b1 + page_end()},
        {"Escape, then a letter", "\033x", b1 + page_end()},
        {"a letter, then Escape", "x\033", b1 + b2 + page_end()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terminal_run t = start({"three.txt", "-2", "--output=-"}, c.typed);
        ASSERT_GT(t.pid, 0);
        bytes stream = read_to_end(t.stream);
        int status = wait_program(t);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
        EXPECT_STREAM(c.want, stream);
        termios after{};
        EXPECT_EQ(tcgetattr(t.terminal, &after), 0);
        EXPECT_EQ(after.c_lflag, t.before.c_lflag) << "the terminal was not restored";
        finish(t);
    }
}

}  // namespace
