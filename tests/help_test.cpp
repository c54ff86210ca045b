// The --help text and the man pages name the same options.
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "option_lists.h"
#include "run/screen.h"

namespace {

std::string help_text()
{
    std::FILE* saved = screen;
    screen = std::tmpfile();
    show_help();
    std::rewind(screen);
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, screen)) > 0)
        text.append(chunk, n);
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
    for (const char* option : {"--output", "--preview", "--utf8", "--strict", "--help", "--version", "-d", "-m", "-c"})
        EXPECT_TRUE(in_help.count(option)) << option;
}
