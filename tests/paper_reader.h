// The tests' own reader of a stream's way down the paper, for the prints on
// continuous forms: where the form length is set, where every band lies,
// where the paper stands at the end, on a printer whose switches say 11 or
// 12 inches and whose ESC @ makes the paper's position its top of form or
// leaves the top where it was.
#pragma once

#include <string>
#include <vector>

#include "stream_helpers.h"

constexpr long inch = 216;  // the 9-pin printer's feed unit: ESC 3 n is n/216 inch
constexpr long band_height = 24;

struct printer_switches {
    long form;             // the form length its switches set, which ESC @ gives back
    bool reset_makes_top;  // ESC @ makes the paper's position the top of form
};

constexpr printer_switches printers[] = {{11 * inch, true}, {12 * inch, true}, {11 * inch, false}, {12 * inch, false}};

struct paper_reading {
    std::vector<long> form_sets;  // where the form length was set (a page begins)
    std::vector<long> lengths;    // the length set there
    std::vector<long> bands;      // every band's top line
    std::vector<long> page_ink;   // per form set: just below the lowest band of the page, or -1
    long end = 0;                 // the paper's position when the stream is over
    std::string problem;          // a byte the reader does not know, or ""
};

// Follows every feed of the stream as the printer makes it.
paper_reading read_paper(const bytes& s, printer_switches printer);

// "" when the stream keeps every page on forms of `form`: each page begins
// at a top of form, the first one where the paper stood, each next page on
// the first form below the last dots of the one before (a blank page
// takes one form); no band lies across a perforation; the print ends at
// the top of the form after the last page. Else what is wrong.
std::string on_forms(const bytes& stream, long form, printer_switches printer);
