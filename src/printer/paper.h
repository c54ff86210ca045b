// Where the paper stands during a print on continuous forms: the position
// of the print head below the top of the print's first form, followed
// through every feed the senders make, so that each page begins at a top of
// form, no band row is printed across a perforation and every page ends at
// the top of the next form. Without a form length nothing changes: the
// senders' bytes are those of a print on unbroken paper.
#pragma once

#include "escp/pin_geometry.h"

struct paper_state {
    long form = 0;         // form length in feed units; 0: no form, the paper runs on
    long y = 0;            // the print head's line, feed units below the print's first top of form
    int spacing = 0;       // the line spacing now in force, in feed units
    int band = 0;          // the line spacing of a band header, in feed units
    long page_top = 0;     // the top of form the page began on
    long ink_bottom = -1;  // just below the lowest dot row printed on the page; -1: none yet
    // Moves of blank bands not made yet: the next band makes them first, a
    // page end drops them.
    long held_top = -1;  // the top of form the paper is to go on to first; -1: none
    int held_feeds = 0;  // then this many line feeds at the spacing in force
};

// A print begins at the top of a form (where the paper was loaded), on a
// form of `form_sixths` sixths of an inch (0: none) for `head`.
void paper_start(int form_sixths, const pin_geometry& head);

// True when the print is on forms.
bool paper_on_forms();

// The state, kept aside and put back around a dry run of a page.
paper_state paper_now();
void paper_restore(const paper_state& state);

// A page begins: with a form, the printer is told its length here, at the
// top of form where the paper stands, as every page end resets it.
void paper_begin_page();

// LF, followed. On forms the moves of blank bands (their line feeds, and
// the move of a blank row to the next form) are held until a band comes
// after them, and a page end drops them: blank lines at the end of a page
// never carry it over a perforation onto a form of its own.
void send_line_feed();

// Makes the held moves: called before a band's header, whose ESC A must
// not change the spacing they were counted in.
void paper_before_band();

// The feed of a band header (ESC A having set the band's spacing, after
// paper_before_band): LF for feed 1, else CR.
void send_band_feed(int feed);

// Before the first band of a band row, the bands that draw one row of whole
// characters: `bands` bands from the feed `feed` of its first one. When
// they would lie across a perforation, the paper goes on to the next top of
// form (FF) and the row's first band takes CR in place of LF: gives the
// feed that band is to be sent with.
int paper_band_row(int feed, int bands);

// The page end, send_page_end (port.h), follows the paper too: with a
// form it goes on to the next top of form (FF, nothing when the paper is
// there already) before ESC @.
