// The spine of every run: options, input, page grid, destination, banner
// and notice, the print, and the exit code that tells how it went.
#include "run/run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "page/page_grid.h"
#include "printer/port.h"
#include "run/input.h"
#include "run/options.h"
#include "run/print_at_size.h"
#include "run/screen.h"
#include "text/utf8_input.h"

// The page block. Every way out of a run ends in exit() with the block still
// in use, and it is held here rather than in a local so that it stays
// reachable until then, whatever the optimizer does with the local's place.
static char* page = nullptr;

void out_of_memory()
{
    write_screen_text("\n\nInsufficient memory available to run.\n");
    std::exit(exit_no_memory);
}

// True when the input that the layout did not reach holds more than line
// ends, blanks and the end-of-file byte: text that the page cannot hold.
static bool text_was_dropped(const char* input, int laid_out, int bytes_read)
{
    // A file of exactly 6000 bytes fills the buffer too, its last byte
    // being the end-of-file byte; only one whose end was not met is longer.
    if (bytes_read >= input_limit && !std::feof(input_file))
        return true;  // the file is longer than the page can ever hold
    for (const char* p = input + laid_out; *p != 0; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0xFF)
            return true;
    }
    return false;
}

// True when the layout stopped at a NUL byte, which ends the page text,
// and text follows it in the input: that text is not printed either.
static bool text_after_nul(const char* input, int laid_out, int bytes_read)
{
    if (laid_out >= bytes_read || input[laid_out] != 0)
        return false;
    for (int n = laid_out + 1; n < bytes_read; n++) {
        unsigned char c = static_cast<unsigned char>(input[n]);
        if (c != 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0xFF)
            return true;
    }
    return false;
}

// Says what the UTF-8 decoding met; under --strict that ends the run.
static void check_decoding(const char* name, const utf8_report& r)
{
    if (r.bad_count > 0) {
        message("%s'%s' is not valid UTF-8 at line %ld, column %ld (byte 0x%02X)%s", extension.strict ? "" : "warning: ",
                name, r.bad_line, r.bad_column, static_cast<unsigned>(r.bad_byte),
                extension.strict ? "" : "; such bytes print as blank space");
    }
    if (extension.strict && r.unmappable_count > 0) {
        message("'%s' line %ld, column %ld: U+%04X has no code page 437 form (%ld such characters)", name,
                r.unmappable_line, r.unmappable_column, static_cast<unsigned>(r.unmappable_code), r.unmappable_count);
    }
    if (extension.strict && (r.bad_count > 0 || r.unmappable_count > 0))
        std::exit(exit_bad_input);
}

// Checks the extension options before the input file is opened.
static void check_extension_options(int argc, char** argv, const char* input_name)
{
    if (parse_extension_options(argc, argv) != 0) {
        message("'%s' %s; see 'tessaro --help'", extension.bad, extension.bad_reason);
        std::exit(exit_bad_command);
    }
    if (extension.help) {
        show_help();
        std::exit(exit_usage);
    }
    if (extension.version) {
        std::printf("tessaro %s\n", TESSARO_VERSION);
        std::exit(exit_usage);
    }
    if (extension.output != nullptr && std::strcmp(extension.output, "-") == 0)
        screen = stderr;  // the stream owns standard output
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
static void open_destinations(const char* input_name)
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
static void finish_destinations()
{
    int error = port_finish();
    if (error != 0) {
        if (extension.printer)
            message("the CUPS queue '%s' did not take the whole printout: %s; the job is cancelled", port_path(),
                    port_queue_reason());
        else
            message("cannot write to '%s': %s; the printout is incomplete", port_path(), std::strerror(error));
        port_finish_preview();
        std::exit(exit_printer_failed);
    }
    int preview = port_finish_preview();
    if (preview != 0) {
        if (preview < 0)
            message("the preview '%s' was not made: tessaro-view stopped reading the stream", extension.preview);
        else
            message("the preview '%s' was not made (tessaro-view ended with %d)", extension.preview, preview);
        std::exit(exit_printer_failed);
    }
}

// Prints one page grid at the chosen size, its page end included. Every
// page of a run is printed through here.
static void print_page(char* page, int number, int pages)
{
    (void)number;
    (void)pages;
    print_at_size(page, global.selection, global.double_strike, global.cut_columns);
}

void run(int argc, char** argv)
{
    port_start();
    if (argc < 2) {
        show_usage();
        std::exit(exit_usage);
    }
    int i = parse_options(argc, argv);
    check_extension_options(argc, argv, argv[i]);

    open_input(argv[i]);
    utf8_report decoding{};
    int bytes_read = extension.utf8 && input_file != nullptr
                         ? read_utf8_input(input_file, input_text, input_limit, decoding)
                         : read_input(input_text, input_limit);
    if (bytes_read < 0) {
        message("cannot read '%s': %s", argv[i], std::strerror(errno));
        std::exit(exit_no_input);
    }
    if (extension.utf8)
        check_decoding(argv[i], decoding);

    page = static_cast<char*>(std::malloc(page_block_size));
    if (page == nullptr)
        out_of_memory();
    std::memset(page, ' ', page_limit);
    int laid_out = lay_out_page(input_text, page);
    page[page_limit] = 0;
    if (text_after_nul(input_text, laid_out, bytes_read))
        message("warning: '%s' holds a NUL byte, which ends the text; what follows it is not printed", argv[i]);
    else if (text_was_dropped(input_text, laid_out, bytes_read))
        message("warning: the page holds 6000 characters (75 rows of 80); only the first 6000 are printed");

    open_destinations(argv[i]);

    show_banner();
    show_printing_notice();
    std::fflush(screen);
    port_begin_keys(false);
    print_page(page, 1, 1);
    finish_destinations();
    std::fclose(input_file);
    std::exit(exit_printed);
}
