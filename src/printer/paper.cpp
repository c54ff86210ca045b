// The paper's position through a print on forms, and the feeds that keep
// the pages on their forms. The printer is told the form length at every
// page's top of form, because the ESC @ that ends each page gives some
// printers back the length of their switches and makes the paper's
// position their top of form: a page end that has reached a top of form
// leaves both right, however the printer's switches are set.
#include "printer/paper.h"

#include <algorithm>

#include "base/check.h"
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

void line_feed()
{
    printer_out(10);  // LF
    paper.y += paper.spacing;
}

// FF, never sent at a top of form, where some printers feed a whole blank
// form and others nothing.
void form_feed()
{
    printer_out(12);  // FF: on to the next top of form
    paper.y = top_of_form_at_or_below(paper.y + 1, paper.form);
}

// Where the paper would stand after the held moves.
long held_position()
{
    long from = paper.held_top >= 0 ? paper.held_top : paper.y;
    return from + static_cast<long>(paper.held_feeds) * paper.spacing;
}

void drop_held_moves()
{
    paper.held_top = -1;
    paper.held_feeds = 0;
}

// On to the top of form `top`, below the paper: line feeds into the form
// above it, then FF, or line feeds alone when they reach it.
void go_to_top(long top)
{
    while (paper.y <= top - paper.form)
        line_feed();
    if (paper.y < top)
        form_feed();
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
    drop_held_moves();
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
    if (paper.form != 0)
        paper.held_feeds++;
    else
        line_feed();
}

void paper_before_band()
{
    if (paper.held_top >= 0)
        go_to_top(paper.held_top);
    for (; paper.held_feeds > 0; paper.held_feeds--)
        line_feed();  // LF of a blank band
    drop_held_moves();
}

void send_band_feed(int feed)
{
    CHECK(paper.held_top < 0 && paper.held_feeds == 0);  // made before the header's ESC A
    paper.spacing = paper.band;
    if (feed)
        line_feed();  // LF: a new band line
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
    // on its form either way. One that does not begins at the next top of
    // form, with CR.
    long height = static_cast<long>(bands) * paper.band;
    long y = held_position();
    if (!crosses_perforation(y + paper.band, height, paper.form) &&
        !crosses_perforation(y + paper.spacing, height, paper.form))
        return feed;
    paper.held_top = top_of_form_at_or_below(y, paper.form);
    paper.held_feeds = 0;
    return 0;
}

void send_page_end()
{
    if (paper.form == 0) {
        printer_out(10);  // LF
    } else {
        // A page takes at least its own form: a blank one is moved off its
        // top first, as some printers take FF at a top of form for nothing.
        drop_held_moves();
        if (paper.y == paper.page_top && paper.ink_bottom < 0)
            line_feed();
        long lowest = std::max(paper.y, paper.ink_bottom);
        if (!at_top_of_form(paper.y) || paper.y < lowest)
            form_feed();
    }
    printer_out(27);  // ESC @: initialize
    printer_out('@');
    paper.spacing = sixth;  // ESC @ gives the 1/6-inch spacing back
}
