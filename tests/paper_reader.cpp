// The tests' own reader of a stream's way down the paper: every feed and
// form command as a 9-pin printer makes it, written from the printers'
// manuals, not from the program's code.
#include "paper_reader.h"

#include <algorithm>

paper_reading read_paper(const bytes& s, printer_switches printer)
{
    paper_reading r;
    long y = 0, spacing = 36, form = printer.form, top = 0;
    auto u = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    for (std::size_t p = 0; p < s.size();) {
        unsigned char b = u(p);
        if (b == 10) {
            y += spacing;
            p++;
        } else if (b == 13) {
            p++;
        } else if (b == 12) {
            y = top + ((y - top) / form + 1) * form;  // the next top of form, a whole form on from one
            p++;
        } else if (b == 27 && p + 1 < s.size()) {
            unsigned char c = u(p + 1);
            if (c == 'A') {
                spacing = 3 * u(p + 2);
                p += 3;
            } else if (c == '2') {
                spacing = 36;
                p += 2;
            } else if (c == 'C' && u(p + 2) == 0) {
                form = inch * u(p + 3), top = y;
                r.form_sets.push_back(y), r.lengths.push_back(form), r.page_ink.push_back(-1);
                p += 4;
            } else if (c == 'C') {
                form = spacing * u(p + 2), top = y;
                r.form_sets.push_back(y), r.lengths.push_back(form), r.page_ink.push_back(-1);
                p += 3;
            } else if (c == 'K') {
                r.bands.push_back(y);
                if (!r.page_ink.empty())
                    r.page_ink.back() = std::max(r.page_ink.back(), y + band_height);
                p += 4 + u(p + 2) + 256u * u(p + 3);
            } else if (c == '*') {
                r.bands.push_back(y);  // the 80-dpi band of an 8-inch line
                if (!r.page_ink.empty())
                    r.page_ink.back() = std::max(r.page_ink.back(), y + band_height);
                p += 5 + u(p + 3) + 256u * u(p + 4);
            } else if (c == '@') {
                spacing = 36, form = printer.form;
                if (printer.reset_makes_top)
                    top = y;
                p += 2;
            } else {
                r.problem = "ESC " + std::to_string(c) + " at offset " + std::to_string(p);
                return r;
            }
        } else {
            r.problem = "byte " + std::to_string(b) + " at offset " + std::to_string(p);
            return r;
        }
    }
    r.end = y;
    return r;
}

namespace {

// The first top of form at or below `y` that lies below the page's top.
long form_after(long page_top, long y, long form)
{
    long k = (std::max(y, page_top + 1) + form - 1) / form;
    return k * form;
}

}  // namespace

std::string on_forms(const bytes& stream, long form, printer_switches printer)
{
    paper_reading r = read_paper(stream, printer);
    if (!r.problem.empty())
        return "unknown command: " + r.problem;
    if (r.form_sets.empty() || r.form_sets[0] != 0)
        return "the form length is not set where the paper stands";
    for (std::size_t i = 0; i < r.form_sets.size(); i++) {
        if (r.lengths[i] != form)
            return "page " + std::to_string(i + 1) + " sets a form of " + std::to_string(r.lengths[i]);
        long next = i + 1 < r.form_sets.size() ? r.form_sets[i + 1] : r.end;
        long want = form_after(r.form_sets[i], r.page_ink[i], form);
        if (next != want)
            return "after page " + std::to_string(i + 1) + " (top " + std::to_string(r.form_sets[i]) +
                   ") the paper stands at " + std::to_string(next) + ", not at the top of form " + std::to_string(want);
    }
    for (long y : r.bands)
        if (y / form != (y + band_height - 1) / form)
            return "the band at " + std::to_string(y) + " lies across the perforation at " +
                   std::to_string((y / form + 1) * form);
    return "";
}
