// What the user sees of a print on standard error while it runs and once it
// is over: the progress line and the closing line.
#pragma once

// A run begins: no page has been reported yet.
void start_report();

// The print of `page`, page `number` of `pages` (0 when the number of pages
// is not known), begins. The progress line follows it while standard error
// is a terminal in whose foreground the program runs.
void begin_page_report(const char* page, long number, long pages);

// The page is over: its progress line is cleared.
void end_page_report();

// One line after the print: how many bands and bytes went where, or after
// which band of how many Escape or a signal stopped it; for a CUPS queue
// with the job's request id.
void show_closing_line();
