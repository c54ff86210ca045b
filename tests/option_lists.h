// The option lists of --help texts and man pages, for tests that keep them
// in step.
#pragma once

#include <set>
#include <string>

// The OPTIONS section of a man page in the project's man folder, its
// escaped dashes made plain.
std::string man_options(const std::string& page);

// The options that a help text's option lines name: every --name, and every
// single-dash option letter (the sizes are digits and left aside).
std::set<std::string> help_options(const std::string& help);

// The same for the tagged lines (after .TP) of a man page's OPTIONS section.
std::set<std::string> man_page_options(const std::string& options_section);
