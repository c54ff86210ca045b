// Where a run's printout goes: the checks made before the input is opened,
// the opening of the printer (device, file, standard output or CUPS queue)
// and of the picture maker, and their end. A failure gives the run the
// exit code that says so.
#include "run/destinations.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "base/options.h"
#include "preview/render.h"
#include "printer/port.h"
#include "run/options.h"
#include "run/run.h"
#include "run/screen.h"

namespace {
bool cut_short = false;  // the picture shows the stream only up to the picture maker's bound
}

bool only_a_picture()
{
    return extension.preview != nullptr && extension.output == nullptr && !extension.printer;
}

namespace {

// The finest resolution at which tessaro-view makes a PDF of the carriage's
// paper: the PDF holds whole pages of 11 inches, and one of them, the least
// it makes, must stay within its pixel bound (on the 13.6-inch carriage
// 1440 dots per inch does not: 1315 is the finest). A PNG is as long as the
// printout, and every resolution of the range fits a short one.
int finest_pdf_dpi()
{
    const int64_t carriage = extension.narrow_carriage ? 8 * units_across_per_inch : wide_carriage;
    const int64_t paper_width = paper_margin + carriage + paper_margin;
    int dpi = preview_dpi_highest;
    while (dpi > preview_dpi_lowest && (paper_width * dpi + units_across_per_inch - 1) / units_across_per_inch *
                                               std::llround(default_page_inches * dpi) >
                                           picture_pixel_limit)
        dpi--;
    return dpi;
}

bool is_pdf(const char* name)
{
    std::size_t length = std::strlen(name);
    return length >= 4 && strcasecmp(name + length - 4, ".pdf") == 0;
}

}  // namespace

int check_destinations(const char* input_name)
{
    if (extension.preview != nullptr && is_pdf(extension.preview) && extension.preview_dpi > finest_pdf_dpi()) {
        message(
            "'--preview-dpi=%d' is finer than a PDF page of the %s-inch carriage can be drawn: a .pdf preview "
            "takes %d to %d dots per inch here (a .png up to %d); see 'tessaro --help'",
            extension.preview_dpi, extension.narrow_carriage ? "8" : "13.6", preview_dpi_lowest, finest_pdf_dpi(),
            preview_dpi_highest);
        return exit_bad_command;
    }
    if (extension.preview != nullptr && port_check_destination(extension.preview, input_name) == destination_is_input) {
        message("refusing to write the picture over the input file '%s'", input_name);
        return exit_bad_command;
    }
    if (extension.printer)
        return 0;  // a CUPS queue: no device or file to check
    if (only_a_picture())
        return 0;  // no printer is opened
    if (extension.preview != nullptr && port_same_file(extension.output, extension.preview)) {
        message("refusing to write the printout and the picture into the same file '%s'", extension.preview);
        return exit_bad_command;
    }
    switch (port_check_destination(extension.output, input_name)) {
    case destination_is_input:
        message("refusing to write the printout over the input file '%s'", input_name);
        return exit_bad_command;
    case destination_is_terminal:
        message("refusing to send printer data to the terminal; redirect standard output or use --output=PATH");
        return exit_bad_command;
    case destination_fine:
        break;
    }
    return 0;
}

// Opens the job on the CUPS queue; the input file's name is its title.
static int open_queue(const char* input_name)
{
    if (port_open_queue(extension.queue, input_name) == 0)
        return 0;
    port_cancel_preview();
    if (*port_path() != 0)
        message("cannot print on the CUPS queue '%s': %s", port_path(), port_queue_reason());
    else
        message(
            "cannot print on CUPS's default destination: %s; name a queue with --printer=QUEUE ('lpstat -p' "
            "lists them) or make one the default with 'lpoptions -d QUEUE'",
            port_queue_reason());
    return exit_printer_failed;
}

// Says why the printer (a device, a file or standard output) did not open;
// returns the run's exit code.
static int printer_not_opened(int error)
{
    const char* cups_hint =
        "name the printer device with --output=PATH, or print through CUPS with --printer or "
        "--printer=QUEUE";
    port_cancel_preview();
    if (error == refused_terminal) {
        message("refusing to send printer data to the terminal '%s'; redirect standard output or use --output=PATH",
                port_path());
        return exit_bad_command;
    }
    if (error == refused_not_a_device)
        message(
            "'%s' is %s, not a printer device (a print made while no printer was connected may have left it "
            "there): remove it with 'sudo rm %s', or %s",
            port_path(), port_path_kind(), port_path(), cups_hint);
    else if (extension.output == nullptr && error == ENOENT)
        message("no printer found: neither /dev/lp0 nor /dev/usb/lp0 exists (%s); %s", std::strerror(error), cups_hint);
    else if (extension.output == nullptr)
        message("cannot open the printer '%s': %s%s; %s", port_path(), std::strerror(error),
                error == EBUSY ? " (CUPS may own the printer)" : "", cups_hint);
    else if (error == EBADF && std::strcmp(extension.output, "-") == 0)
        message("cannot write to standard output: it was closed when the program started");
    else if (error == ENODEV)
        message("cannot open '%s': %s (nothing is created under /dev)", port_path(), std::strerror(error));
    else
        message("cannot open '%s': %s", port_path(), std::strerror(error));
    if (extension.output == nullptr)
        show_where_next();
    return exit_printer_failed;
}

// Opens where the stream goes: the picture maker first, so that a print
// that cannot make its picture truncates no file, then the printer (a
// device, a file, standard output or a CUPS queue); a failure ends the run
// before the banner.
int open_destinations(const char* input_name)
{
    cut_short = false;
    int error = extension.preview != nullptr ? port_open_preview(extension.preview) : 0;
    if (error != 0) {
        message("cannot start tessaro-view for the preview '%s': %s", extension.preview, std::strerror(error));
        return exit_printer_failed;
    }
    // A CUPS queue, or a device, a file or standard output; none when only
    // the picture is made.
    if (extension.printer)
        return open_queue(input_name);
    if (!only_a_picture())
        error = port_open(extension.output);
    return error != 0 ? printer_not_opened(error) : 0;
}

bool picture_cut_short()
{
    return cut_short;
}

// Ends the printer's stream and the picture; a part that did not arrive
// gives 74. A picture that stops at tessaro-view's bound (it stops taking
// the stream past 250 inches of paper, or 64 MiB of stream) is no failure:
// the picture shows the printout up to there, and the printer got it all.
int finish_destinations()
{
    int error = port_finish();
    int preview = port_finish_preview();
    // Alone, the picture was the print: a pipe that it no longer reads
    // stopped the print there.
    cut_short = preview == preview_cut_short && (error == 0 || (only_a_picture() && error == EPIPE));
    if (cut_short) {
        message(
            "warning: the preview '%s' shows the printout only up to where tessaro-view stops taking a "
            "stream (past 250 inches of paper or 64 MiB of stream; it names the place above)%s",
            extension.preview, only_a_picture() ? ", and the print stopped there" : "; the printer got all of it");
        return 0;
    }
    if (error != 0) {
        if (extension.printer)
            message("the CUPS queue '%s' did not take the whole printout: %s; the job is cancelled", port_path(),
                    port_queue_reason());
        else if (only_a_picture())
            message("the preview '%s' was not made: tessaro-view stopped reading the stream (%s)", extension.preview,
                    std::strerror(error));
        else
            message("cannot write to '%s': %s; the printout is incomplete", port_path(), std::strerror(error));
        port_end_by_signal();
        return exit_printer_failed;
    }
    if (preview != 0) {
        if (preview < 0)
            message("the preview '%s' was not made: tessaro-view stopped reading the stream", extension.preview);
        else
            message("the preview '%s' was not made (tessaro-view ended with %d)%s", extension.preview, preview,
                    extension.preview_dpi != 0 ? "; where tessaro-view names a --dpi=N that fits, give --preview-dpi=N"
                                               : "");
        port_end_by_signal();
        return exit_printer_failed;
    }
    return 0;
}
