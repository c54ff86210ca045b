// The spine of every run: options, input, page grid, destination, banner
// and notice, the print, and the exit code that tells how it went. Every
// step gives 0 to go on or the exit code that ends the run, and the run
// returns it to its caller.
#include "run/run.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "escp/pin_geometry.h"
#include "printer/paper.h"
#include "printer/port.h"
#include "run/destinations.h"
#include "run/document.h"
#include "run/input.h"
#include "run/options.h"
#include "run/print_at_size.h"
#include "run/report.h"
#include "run/screen.h"

int out_of_memory()
{
    write_screen_text("\n\nInsufficient memory available to run.\n");
    return exit_no_memory;
}

namespace {

// Names the first option that sets nothing: a mistyped size such as -9
// would otherwise print at size 3 in silence. One argument alone is the
// file's name, whatever it looks like.
void warn_of_passed_over_options(int argc, char** argv)
{
    const char* first = nullptr;
    long others = 0;
    for (int i = 1; argc >= 3 && i < argc; i++) {
        if (!is_passed_over_option(argv[i]))
            continue;
        if (first == nullptr)
            first = argv[i];
        else
            others++;
    }
    if (first == nullptr)
        return;
    char more[64] = "";
    if (others > 0)
        std::snprintf(more, sizeof more, " (and %ld more such option%s)", others, plural(others));
    message("warning: '%s' is no option and was passed over%s; the sizes are -1 to -5, see 'tessaro --help'", first,
            more);
}

// Checks the extension options before the input file is opened. Gives
// exit_usage after --help or --version (a text was shown, the run ends).
int check_extension_options(int argc, char** argv, const char* input_name, bool& text_shown)
{
    if (parse_extension_options(argc, argv) != 0) {
        message("'%s' %s; see 'tessaro --help'", extension.bad, extension.bad_reason);
        return exit_bad_command;
    }
    text_shown = extension.help || extension.version;
    if (extension.help) {
        show_help();
        return exit_usage;
    }
    if (extension.version) {
        std::fprintf(screen, "tessaro %s\n", TESSARO_VERSION);
        return exit_usage;
    }
    if (extension.output != nullptr && std::strcmp(extension.output, "-") == 0 && screen == stdout)
        screen = message_stream;  // the stream owns standard output
    if (int code = check_destinations(input_name); code != 0)
        return code;
    if (names_standard_input(input_name) && isatty(STDIN_FILENO)) {
        message(
            "the text comes from standard input with -, but standard input is the terminal; "
            "pipe the text in (cat FILE | tessaro - ...) or name the file");
        return exit_bad_command;
    }
    return 0;
}

// Prints one page grid at the chosen size, its page end included, with the
// progress of its bands on a terminal. Every page of a run is printed
// through here.
void print_page(char* page, long number, long pages)
{
    begin_page_report(page, number, pages);
    print_at_size(page, global.selection, global.double_strike, global.cut_columns);
    end_page_report();
}

// Prints the pages that --pages selects, from the first one, `page`
// (number `number`), one after another until Escape or a signal. Gives
// the exit code of a run that the input's failure or a --strict refusal
// stopped, else 0.
int print_pages(char* page, long number)
{
    for (; page != nullptr; page = escape_was_pressed() ? nullptr : next_page(number))
        print_page(page, number, document_pages());
    int code = escape_was_pressed() || pages_stopped_by_signal() ? 0 : pages_end_code();
    if (code != 0) {
        // The pages before the failure went out: say so before the run ends.
        if (int finished = finish_destinations(); finished != 0)
            return finished;
        if (port_bands_sent() > 0)
            show_closing_line();
        return code;
    }
    if (!escape_was_pressed() && !pages_stopped_by_signal())
        finish_pages(true);
    return 0;
}

// --pages found no page to print: the input failed or was refused before
// the first one (its code), or the document has none of the pages asked
// for, which the command line got wrong (64). Nothing was opened.
int nothing_to_print()
{
    if (int code = pages_end_code(); code != 0)
        return code;
    finish_pages(false);
    return exit_bad_command;
}

// The run's steps, up to the code it ends with.
int run_steps(int argc, char** argv)
{
    port_start();
    if (argc < 2) {
        show_usage();
        show_where_next();
        return exit_usage;
    }
    int i = parse_options(argc, argv);
    const char* name = argv[i];
    bool text_shown = false;
    if (int code = check_extension_options(argc, argv, name, text_shown); code != 0 || text_shown)
        return code;
    warn_of_passed_over_options(argc, argv);

    char* page = nullptr;
    long number = 1;
    int code = extension.pages != nullptr ? open_pages(name) : read_page(name, page);
    if (code != 0)
        return code;
    // The destinations are opened (a file truncated), the notice shown and
    // the signals caught only once the first page is ready: a run that
    // prints nothing leaves no file, and a signal before then ends it at once.
    if (extension.pages != nullptr && (page = next_page(number)) == nullptr)
        return nothing_to_print();
    bool from_stdin = names_standard_input(name);
    if (int opened = open_destinations(from_stdin ? "standard input" : name); opened != 0)
        return opened;

    show_banner();
    show_printing_notice();
    std::fflush(screen);
    port_begin_keys(from_stdin);
    // The paper was loaded at a top of form, or the print before ended on one.
    paper_start(extension.form_sixths, extension.pins == 24 ? twenty_four_pin_head : nine_pin_head);
    if (extension.pages == nullptr)
        print_page(page, 1, 1);
    else if (int stopped = print_pages(page, number); stopped != 0)
        return stopped;
    if (int finished = finish_destinations(); finished != 0)
        return finished;
    show_closing_line();
    port_end_by_signal();
    return exit_printed;
}

}  // namespace

int run(int argc, char** argv, run_streams streams)
{
    screen = streams.screen;
    message_stream = streams.messages;
    start_options();
    start_report();
    int code = run_steps(argc, argv);
    close_input();
    std::fflush(screen);
    std::fflush(message_stream);
    return code;
}
