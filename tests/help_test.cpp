// The --help text and the man pages name the same options.
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "option_lists.h"
#include "glyphs/glyph_table.h"
#include "run/screen.h"

namespace {

// Points the shared `screen` stream at a temporary file while show_help() writes to it, then reads
// that file back, so both tests get the text as a string.
std::string help_text()
{
    std::FILE* saved = screen;
    screen = std::tmpfile();
    show_help();
    // Going back to the start is also what allows a stream just written to be read.
    std::rewind(screen);
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, screen)) > 0)
        text.append(chunk, n);
    // Closed before the old stream is put back, since `screen` holds the only handle to the
    // temporary file.
    std::fclose(screen);
    screen = saved;
    return text;
}

}  // namespace

TEST(help_text, names_the_options_of_the_man_page)
{
    std::set<std::string> in_help = help_options(help_text());
    std::set<std::string> in_man = man_page_options(man_options("tessaro.1"));
    EXPECT_EQ(in_help, in_man);
    // Two empty sets would compare equal above, so these options are also looked for by name.
    for (const char* option : {"--output", "--preview", "--utf8", "--strict", "--help", "--version", "-d", "-m", "-c"})
        EXPECT_TRUE(in_help.count(option)) << option;
}

// The help text, the man page and the README say exactly which codes print:
// those the glyph table draws, and no other.
TEST(help_text, man_page_and_readme_name_the_codes_that_print)
{
    std::string drawn;
    for (int code = 0; code < 256; code++) {
        int16_t columns[5];
        glyph_columns(code, columns);
        // A code counts as drawn as soon as one of its five columns is not zero.
        bool blank = true;
        for (int16_t c : columns)
            blank = blank && c == 0;
        if (!blank)
            drawn += std::to_string(code) + " ";
    }
    // Built in ascending order with a space after each code, as `drawn` is: 95, then 176 to 223,
    // then 232.
    std::string said = "95 ";  // 0x5F
    for (int code = 0xB0; code <= 0xDF; code++)
        said += std::to_string(code) + " ";
    said += "232 ";  // 0xE8
    ASSERT_EQ(drawn, said) << "the documents below no longer tell the glyph table";

    std::ifstream man(std::string(TESSARO_MAN_DIR) + "/tessaro.1");
    std::ifstream readme(std::string(TESSARO_MAN_DIR) + "/../README.md");
    std::stringstream man_text;
    std::stringstream readme_text;
    // A file that did not open leaves its text empty, so the searches below fail.
    man_text << man.rdbuf();
    readme_text << readme.rdbuf();
    for (const std::string& text : {help_text(), man_text.str(), readme_text.str()}) {
        for (const char* part : {"0xB0 to 0xDF", "0x5F", "0xE8", "blank space"})
            EXPECT_NE(text.find(part), std::string::npos) << part << " is not said in:\n" << text.substr(0, 400);
    }
    EXPECT_NE(readme_text.str().find("`\xE2\x96\xA0` 0xFE"), std::string::npos)
        << "the README does not say that \xE2\x96\xA0 prints blank";
}
