// What the user sees of a print on standard error. While standard error is
// a terminal in whose foreground the program runs, one line tells the page
// and the band being printed, rewritten in place (at most ten times a
// second, so that a fast destination does not flood the terminal) and
// cleared when the page is over; elsewhere there is none. After the print a
// closing line tells how it ended. While a printer device takes no bytes,
// the line says what the printer reports ("waiting: the printer reports
// paper out"), and the closing line tells it too. The screen texts on
// standard output are left as they are.
#include "run/report.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "base/options.h"
#include "page/page_grid.h"
#include "printer/port.h"
#include "run/destinations.h"
#include "run/document.h"
#include "run/print_at_size.h"
#include "run/screen.h"

namespace {

using steady = std::chrono::steady_clock;

struct page_report {
    long number = 0;
    long pages = 0;
    int band_total = -1;    // -1 until it is needed
    long bands_before = 0;  // bands that earlier pages sent
};

page_report current;
char page_copy[page_block_size];  // the page as it was before its print, which may change it
int shown_length = 0;             // characters of the progress line now on the terminal
steady::time_point shown_at;
long shown_band = 0;                 // the band that the progress line names
bool in_page = false;                // between begin_page_report and end_page_report
const char* last_problem = nullptr;  // what the printer reported last during the print, or null

constexpr std::chrono::milliseconds progress_interval{100};

// "page 2 of 3" (or "page 2" when the number of pages is not known).
void page_text(char* text, std::size_t size, const page_report& page)
{
    if (page.pages > 0)
        std::snprintf(text, size, "page %ld of %ld", page.number, page.pages);
    else
        std::snprintf(text, size, "page %ld", page.number);
}

// Writes `text` over the progress line, blanking what is left of a longer one.
void overwrite_line(const char* text)
{
    int length = static_cast<int>(std::strlen(text));
    std::fprintf(message_stream, "\r%s%*s", text, shown_length > length ? shown_length - length : 0, "");
    if (shown_length > length)
        std::fprintf(message_stream, "\r%s", text);
    std::fflush(message_stream);
    shown_length = length;
}

// The page's band total, from a dry run of its print on the copy, made only
// when a line shows it: a print to a file from a script does without.
// Called from the poll after a band too, where the collector holds nothing
// and the dry run sends nothing.
int band_total()
{
    if (current.band_total < 0)
        current.band_total = bands_at_size(page_copy, global.selection, global.double_strike, global.cut_columns);
    return current.band_total;
}

// The progress line: the page, the band, and what the printer reports
// while it takes no bytes.
void show_progress_line()
{
    if (!port_can_show_progress())
        return;
    char page[48];
    page_text(page, sizeof page, current);
    char line[160];
    int length = std::snprintf(line, sizeof line, "%s, band %ld of %d", page, shown_band, band_total());
    const char* problem = port_printer_problem();
    if (problem != nullptr && length > 0 && static_cast<std::size_t>(length) < sizeof line)
        std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length),
                      "; waiting: the printer reports %s", problem);
    overwrite_line(line);
}

// After every band sent: the progress line, when it is due and may be shown.
void show_progress(long bands_sent)
{
    long band = bands_sent - current.bands_before;
    steady::time_point now = steady::now();
    shown_band = band;
    if (band != 1 && now - shown_at < progress_interval)
        return;
    shown_at = now;
    show_progress_line();
}

// While the printer takes no bytes, whenever what it reports changes.
void show_printer_problem(const char* problem)
{
    if (problem != nullptr)
        last_problem = problem;
    if (in_page)
        show_progress_line();
}

// The signals that stop a print after its band, as the user sends them.
const char* signal_name(int signal_number)
{
    switch (signal_number) {
    case SIGINT:
        return "SIGINT (Ctrl-C)";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return strsignal(signal_number);
    }
}

// Where the bands went: the device, file or queue, and the picture.
void destination_text(char* text, std::size_t size)
{
    char printer[512] = "";
    if (extension.printer)
        std::snprintf(printer, sizeof printer, "the CUPS queue '%s' (request id is %s-%d)", port_path(), port_path(),
                      port_queue_job());
    else if (extension.output != nullptr && std::strcmp(extension.output, "-") == 0)
        std::snprintf(printer, sizeof printer, "standard output");
    else if (*port_printer_name() != 0)
        std::snprintf(printer, sizeof printer, "'%s' (%s)", port_path(), port_printer_name());
    else if (!only_a_picture())
        std::snprintf(printer, sizeof printer, "'%s'", port_path());
    if (extension.preview == nullptr)
        std::snprintf(text, size, "%s", printer);
    else if (*printer == 0)
        std::snprintf(text, size, "the preview '%s'", extension.preview);
    else
        std::snprintf(text, size, "%s and the preview '%s'", printer, extension.preview);
}

}  // namespace

void start_report()
{
    current = page_report{};
    shown_length = 0;
    shown_at = steady::time_point{};
}

void begin_page_report(const char* page, long number, long pages)
{
    std::memcpy(page_copy, page, page_block_size);
    current.number = number;
    current.pages = pages;
    current.band_total = -1;
    current.bands_before = port_bands_sent();
    shown_band = 1;
    in_page = true;
    port_after_band(show_progress);
    port_on_printer_problem(show_printer_problem);
}

void end_page_report()
{
    port_after_band(nullptr);
    in_page = false;
    if (shown_length > 0 && port_can_show_progress())
        overwrite_line("");
    shown_length = 0;
}

// The closing line names the signal, not Escape, when a signal stopped the
// print; the run then ends by that signal.
void show_closing_line()
{
    char where[1024];
    destination_text(where, sizeof where);
    // What the printer reported: still, or on the way.
    std::size_t used = std::strlen(where);
    if (port_printer_problem() != nullptr)
        std::snprintf(where + used, sizeof where - used, "; waiting: the printer reports %s", port_printer_problem());
    else if (last_problem != nullptr)
        std::snprintf(where + used, sizeof where - used, "; the printer reported %s on the way, and went on",
                      last_problem);
    long bands = port_bands_sent();
    long long bytes = port_bytes_sent();
    int stop_signal = port_stop_signal();
    // A picture alone that stopped at its bound stopped the print as Escape
    // does, but the print went as far as the picture goes.
    // A signal that came while the text of a later page was read stopped
    // the print after the last page.
    bool stopped = (escape_was_pressed() && !(only_a_picture() && picture_cut_short() && stop_signal == 0)) ||
                   pages_stopped_by_signal();
    if (!stopped && !(extension.printer && stop_signal != 0)) {
        message("printed %ld band%s (%lld bytes) to %s", bands, plural(bands), bytes, where);
        return;
    }
    char page[64] = "";
    if (current.pages != 1) {
        std::strcpy(page, " of ");
        page_text(page + 4, sizeof page - 4, current);
    }
    long band = bands - current.bands_before;
    char cause[64];
    if (stop_signal != 0)
        std::snprintf(cause, sizeof cause, "by %s", signal_name(stop_signal));
    else
        std::snprintf(cause, sizeof cause, "with Escape");
    if (extension.printer && stop_signal != 0) {
        message("stopped %s after band %ld of %d%s; the job on the CUPS queue '%s' is cancelled", cause, band,
                band_total(), page, port_path());
    } else if (extension.printer) {
        message(
            "stopped %s after band %ld of %d%s; %ld band%s (%lld bytes) went to %s; Escape cannot take back "
            "what the queue has spooled: use 'cancel %s-%d' for that",
            cause, band, band_total(), page, bands, plural(bands), bytes, where, port_path(), port_queue_job());
    } else {
        message("stopped %s after band %ld of %d%s; %ld band%s (%lld bytes) went to %s", cause, band, band_total(),
                page, bands, plural(bands), bytes, where);
    }
}
