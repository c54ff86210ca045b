// Continuous paper: the length of one form (the paper between two
// perforations) in sixths of an inch, the commands that tell it to the
// printer, and where the perforations lie in the units of a head's feeds.
// Pure: the printer layer keeps the paper's position and sends the bytes.
#pragma once

#include "escp/pin_geometry.h"

// What the printers take: ESC C NUL n sets whole inches from 1 to 22;
// ESC C n sets n lines of the current spacing, 1 to 127, which at the
// 1/6-inch spacing of ESC 2 is every sixth of an inch up to 21 1/6.
constexpr int form_inches_most = 22;
constexpr int form_lines_most = 127;

// The length named by `text`, in sixths of an inch: inches ("11", "8.5",
// "11.67" for 11 2/3, a value within 1/300 inch of a sixth) or lines of
// 1/6 inch ("66lines"). 0 when it names no length a printer can be set to.
int read_form_length(const char* text);

// True when a printer takes the length: whole inches from 1 to 22, any
// other sixth up to 127 lines.
bool form_length_settable(int sixths);

// The commands that make the paper's position the top of a form of
// `sixths`: ESC 2 (1/6-inch spacing, which the lines are counted in and
// which the page's first line feeds use), then ESC C NUL n for whole
// inches or ESC C n in lines. Writes them to `out` and gives their count.
int form_commands(int sixths, unsigned char out[6]);

// Feed units (ESC J n: n/feed_unit inch) of the head.
long form_units(int sixths, const pin_geometry& head);
int sixth_units(const pin_geometry& head);  // ESC 2's line spacing
int band_units(const pin_geometry& head);   // one band, 8/72 inch

// The form of a paper name as paperconf gives it (/etc/papersize, or
// PAPERSIZE): the US sizes are on 11-inch fanfold, the ISO ones (a4 and
// the rest) on the 12-inch European fanfold. 0 for an empty name.
int form_for_paper_name(const char* name);

// Positions are feed units below the top of the print's first form.
// True when a strip of `height` units from `top` has a perforation inside
// it (one at its very top or bottom edge is outside).
bool crosses_perforation(long top, long height, long form);

// The first top of form at or below `y`.
long top_of_form_at_or_below(long y, long form);
