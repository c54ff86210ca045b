// The 24-pin head and --quality=high from the command line: every size and
// the options around the print (-d, -m, -cN, --pages, --ansi, --utf8,
// --text, --carriage=8, --output=-) make a well-formed stream of the head's
// bands, as many bands as the 9-pin print of the same page, and the closing
// line counts them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// "" when `stream` is the head's bands (24 pins: ESC 3 20, LF or CR, ESC *
// 39 or 33 and three bytes a column; high quality: ESC A 8, LF or CR, ESC L
// or the 8-inch line's ESC * 4), bare line feeds and page ends (LF ESC @),
// the last page end followed by line feeds alone; on forms also the form
// length (ESC 2, ESC C) and FF; `bands` counts the bands.
std::string band_form(const bytes& s, bool twenty_four, int& bands)
{
    std::size_t i = 0;
    std::size_t last_page_end = bytes::npos;
    auto at = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : -1; };
    while (i < s.size()) {
        if (at(i) == 10 || at(i) == 12) {
            i++;  // LF, or FF on to the next form
            continue;
        }
        if (at(i) == 27 && at(i + 1) == '2') {
            i += 2;  // ESC 2: 1/6-inch lines, then the form length in them
            if (at(i) == 27 && at(i + 1) == 'C')
                i += at(i + 2) == 0 ? 4 : 3;
            continue;
        }
        if (at(i) == 27 && at(i + 1) == '@' && i > 0 && (at(i - 1) == 10 || at(i - 1) == 12)) {
            last_page_end = i;
            i += 2;
            continue;
        }
        bool header_24 = at(i) == 27 && at(i + 1) == '3' && at(i + 2) == 20 && (at(i + 3) == 10 || at(i + 3) == 13) &&
                         at(i + 4) == 27 && at(i + 5) == '*' && (at(i + 6) == 39 || at(i + 6) == 33);
        bool header_high = at(i) == 27 && at(i + 1) == 'A' && at(i + 2) == 8 && (at(i + 3) == 10 || at(i + 3) == 13) &&
                           at(i + 4) == 27 && (at(i + 5) == 'L' || (at(i + 5) == '*' && at(i + 6) == 4));
        if (twenty_four ? !header_24 : !header_high)
            return "no band header at offset " + std::to_string(i);
        std::size_t counts = i + (at(i + 5) == '*' ? 7 : 6);
        std::size_t n = static_cast<std::size_t>(at(counts) + 256 * at(counts + 1));
        i = counts + 2 + n * (twenty_four ? 3 : 1);
        if (i > s.size())
            return "band cut short";
        bands++;
    }
    if (last_page_end == bytes::npos || s.find_first_not_of("\n\f", last_page_end + 2) != bytes::npos)
        return "no page end at the end";
    return "";
}

}  // namespace

TEST_F(e2e, twenty_four_pins_and_high_quality_print_every_size_and_option)
{
    if (examples.empty())
        GTEST_SKIP() << "no --examples=PATH given";
    for (const char* name : {"table.txt", "logo.ans", "box-utf8.txt", "manual.txt"})
        put(name, read_file(examples + "/" + name));
    const std::vector<std::vector<std::string>> option_sets = {
        {"table.txt", "-1"},
        {"table.txt", "-2", "-d"},
        {"table.txt", "-3", "--text"},
        {"table.txt", "-4"},
        {"table.txt", "-5", "-m", "-c3"},
        {"table.txt", "-3", "--carriage=8"},
        {"table.txt", "-5", "--carriage=8", "-d"},
        {"logo.ans", "-2", "--ansi", "--text"},
        {"box-utf8.txt", "-4", "--utf8"},
        {"manual.txt", "-1", "--pages=all", "--text"},
    };
    for (const char* head : {"--pins=24", "--quality=high"}) {
        for (const std::vector<std::string>& options : option_sets) {
            SCOPED_TRACE(std::string(head) + " " + joined(options));
            std::vector<std::string> args = options;
            args.push_back("--output=-");
            result nine = run(args);
            ASSERT_EQ(nine.exit_code(), 7) << shown(nine);
            args.push_back(head);
            result r = run(args);
            ASSERT_EQ(r.exit_code(), 7) << shown(r);
            int bands = 0;
            int nine_bands = 0;
            std::string problem = band_form(r.out, std::string(head) == "--pins=24", bands);
            EXPECT_EQ(problem, "");
            for (std::size_t at = 0; (at = nine.out.find("\x1B"
                                                         "A\x08",
                                                         at)) != bytes::npos;
                 at += 3)
                nine_bands++;
            EXPECT_EQ(bands, nine_bands) << "the bands of the 9-pin print, one for one";
            EXPECT_TRUE(has(r.closing, "printed " + std::to_string(bands) + " bands")) << r.closing;
        }
    }
}
