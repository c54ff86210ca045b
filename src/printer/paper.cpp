// The paper's position through a print on forms, and the feeds that keep
// the pages on their forms. The printer is told the form length at every
// page's top of form, because the ESC @ that ends each page gives some
// printers back the length of their switches and makes the paper's
// position their top of form: a page end that has reached a top of form
// leaves both right, however the printer's switches are set.
#include "printer/paper.h"

#include <algorithm>

#include "escp/form_length.h"
#include "printer/port.h"

namespace {

paper_state paper;
int form_sixths = 0;
int sixth = 0;

bool at_top_of_form(long y)
{
    return top_of_form_at_or_below(y, paper.form) == y;
}

void form_feed()
{
    printer_out(12);  // FF: on to the next top of form
    paper.y = top_of_form_at_or_below(paper.y + 1, paper.form);
}

}  // namespace

void paper_start(int sixths, const pin_geometry& head)
{
    form_sixths = sixths;
    sixth = sixth_units(head);
    paper = paper_state{};
    paper.form = form_units(sixths, head);
    paper.band = band_units(head);
    paper.spacing = sixth;
}

bool paper_on_forms()
{
    return paper.form != 0;
}

paper_state paper_now()
{
    return paper;
}

void paper_restore(const paper_state& state)
{
    paper = state;
}

void paper_begin_page()
{
    paper.page_top = paper.y;
    paper.ink_bottom = -1;
    if (paper.form == 0)
        return;
    unsigned char commands[6];
    int n = form_commands(form_sixths, commands);
    for (int i = 0; i < n; i++)
        printer_out(commands[i]);
    paper.spacing = sixth;
}

void send_line_feed()
{
    printer_out(10);  // LF
    paper.y += paper.spacing;
}

void send_band_feed(int feed)
{
    paper.spacing = paper.band;
    if (feed)
        send_line_feed();  // LF: a new band line
    else
        printer_out(13);  // CR: the same line again
    paper.ink_bottom = std::max(paper.ink_bottom, paper.y + paper.band);
}

int paper_band_row(int feed, int bands)
{
    if (paper.form == 0 || feed == 0)
        return feed;
    // The row's first feed is a band header's (the band spacing) or, for a
    // blank first band, a bare LF at the spacing in force: the row must fit
    // on its form either way.
    long height = static_cast<long>(bands) * paper.band;
    if (!crosses_perforation(paper.y + paper.band, height, paper.form) &&
        !crosses_perforation(paper.y + paper.spacing, height, paper.form))
        return feed;
    form_feed();
    return 0;
}

void send_page_end()
{
    if (paper.form == 0) {
        printer_out(10);  // LF
    } else {
        // A page takes at least its own form: a blank one is moved off its
        // top first, as some printers take FF at a top of form for nothing.
        if (paper.y == paper.page_top && paper.ink_bottom < 0)
            send_line_feed();
        long lowest = std::max(paper.y, paper.ink_bottom);
        if (!at_top_of_form(paper.y) || paper.y < lowest)
            form_feed();
    }
    printer_out(27);  // ESC @: initialize
    printer_out('@');
    paper.spacing = sixth;  // ESC @ gives the 1/6-inch spacing back
}
