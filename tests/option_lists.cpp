// Option lists of --help texts and man pages.
#include "option_lists.h"

#include <fstream>
#include <regex>
#include <sstream>

std::string man_options(const std::string& page)
{
    std::ifstream in(std::string(TESSARO_MAN_DIR) + "/" + page);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    size_t from = text.find(".SH OPTIONS");
    size_t to = text.find(".SH", from + 1);
    std::string options = text.substr(from, to - from);
    return std::regex_replace(options, std::regex(R"(\\-)"), "-");
}

// The options that the lines explaining options name.
static std::set<std::string> option_names(const std::string& text, const std::regex& explaining_line)
{
    std::set<std::string> names;
    std::regex name(R"((--[a-z0-9][a-z0-9-]*)|(^|[^a-zA-Z-])-([a-zA-Z]))");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_search(line, explaining_line))
            continue;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), name); it != std::sregex_iterator(); ++it)
            names.insert((*it)[1].matched ? (*it)[1].str() : "-" + (*it)[3].str());
    }
    return names;
}

// In the help, an option's line begins with it.
std::set<std::string> help_options(const std::string& help)
{
    return option_names(help, std::regex(R"(^ {0,2}[-/])"));
}

// In a man page, it follows .TP.
std::set<std::string> man_page_options(const std::string& options_section)
{
    std::string tagged;
    std::istringstream lines(options_section);
    bool after_tp = false;
    for (std::string line; std::getline(lines, line);) {
        if (after_tp)
            tagged += ">" + line + "\n";
        after_tp = line == ".TP";
    }
    return option_names(tagged, std::regex("^>"));
}
