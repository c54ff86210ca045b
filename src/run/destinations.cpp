// Where a run's printout goes: the checks made before the input is opened,
// the opening of the printer (device, file, standard output or CUPS queue)
// and of the picture maker, and their end. A failure ends the run with the
// exit code that says so.
#include "run/destinations.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/options.h"
#include "printer/port.h"
#include "run/run.h"
#include "run/screen.h"

void check_destinations(const char* input_name)
{
    if (extension.preview != nullptr && port_check_destination(extension.preview, input_name) == destination_is_input) {
        message("refusing to write the picture over the input file '%s'", input_name);
        std::exit(exit_bad_command);
    }
    if (extension.printer)
        return;  // a CUPS queue: no device or file to check
    if (extension.preview != nullptr && extension.output == nullptr)
        return;  // only a picture: no printer is opened
    switch (port_check_destination(extension.output, input_name)) {
    case destination_is_input:
        message("refusing to write the printout over the input file '%s'", input_name);
        std::exit(exit_bad_command);
    case destination_is_terminal:
        message("refusing to send printer data to the terminal; redirect standard output or use --output=PATH");
        std::exit(exit_bad_command);
    case destination_fine:
        break;
    }
}


// Opens the job on the CUPS queue; the input file's name is its title.
static void open_queue(const char* input_name)
{
    if (port_open_queue(extension.queue, input_name) == 0)
        return;
    if (*port_path() != 0)
        message("cannot print on the CUPS queue '%s': %s", port_path(), port_queue_reason());
    else
        message("cannot print on CUPS's default destination: %s", port_queue_reason());
    std::exit(exit_printer_failed);
}

// Opens where the stream goes: the printer (a device, a file, standard
// output or a CUPS queue) and the picture maker; a failure ends the run
// before the banner.
void open_destinations(const char* input_name)
{
    // With only --preview no printer is opened: the stream goes to the picture.
    bool to_printer = !extension.printer && (extension.output != nullptr || extension.preview == nullptr);
    if (extension.printer)
        open_queue(input_name);
    int error = to_printer ? port_open(extension.output) : 0;
    if (error != 0) {
        if (extension.output == nullptr && error == ENOENT)
            message("no printer found: neither /dev/lp0 nor /dev/usb/lp0 exists (%s); name the printer "
                    "device with --output=PATH, or print through CUPS with --printer or --printer=QUEUE",
                    std::strerror(error));
        else if (extension.output == nullptr)
            message("cannot open the printer '%s': %s%s; name the printer device with --output=PATH, "
                    "or print through CUPS with --printer or --printer=QUEUE",
                    port_path(), std::strerror(error), error == EBUSY ? " (CUPS may own the printer)" : "");
        else
            message("cannot open '%s': %s", port_path(), std::strerror(error));
        std::exit(exit_printer_failed);
    }
    if (extension.preview != nullptr && (error = port_open_preview(extension.preview)) != 0) {
        message("cannot start tessaro-view for the preview: %s", std::strerror(error));
        std::exit(exit_printer_failed);
    }
}

// Ends the printer's stream and the picture; a part that did not arrive
// ends the run with 74.
void finish_destinations()
{
    int error = port_finish();
    if (error != 0) {
        if (extension.printer)
            message("the CUPS queue '%s' did not take the whole printout: %s; the job is cancelled", port_path(),
                    port_queue_reason());
        else
            message("cannot write to '%s': %s; the printout is incomplete", port_path(), std::strerror(error));
        port_finish_preview();
        port_end_by_signal();
        std::exit(exit_printer_failed);
    }
    int preview = port_finish_preview();
    if (preview != 0) {
        if (preview < 0)
            message("the preview '%s' was not made: tessaro-view stopped reading the stream", extension.preview);
        else
            message("the preview '%s' was not made (tessaro-view ended with %d)", extension.preview, preview);
        port_end_by_signal();
        std::exit(exit_printer_failed);
    }
}

