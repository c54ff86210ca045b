// The spine of every run: options, input, page grid, destination, banner
// and notice, the print, and the exit code that tells how it went.
#include "run/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "printer/port.h"
#include "run/destinations.h"
#include "run/document.h"
#include "run/input.h"
#include "run/options.h"
#include "run/print_at_size.h"
#include "run/report.h"
#include "run/screen.h"

void out_of_memory()
{
    write_screen_text("\n\nInsufficient memory available to run.\n");
    std::exit(exit_no_memory);
}

// Names the first option that sets nothing: a mistyped size such as -9
// would otherwise print at size 3 in silence. One argument alone is the
// file's name, whatever it looks like.
static void warn_of_passed_over_options(int argc, char** argv)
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
    check_destinations(input_name);
    if (names_standard_input(input_name) && isatty(STDIN_FILENO)) {
        message("the text comes from standard input with -, but standard input is the terminal; "
                "pipe the text in (cat FILE | tessaro - ...) or name the file");
        std::exit(exit_bad_command);
    }
}

// Prints one page grid at the chosen size, its page end included, with the
// progress of its bands on a terminal. Every page of a run is printed
// through here.
static void print_page(char* page, long number, long pages)
{
    begin_page_report(page, number, pages);
    print_at_size(page, global.selection, global.double_strike, global.cut_columns);
    end_page_report();
}

// Prints the pages that --pages selects, one after another, until Escape.
// Ends the run when the input fails or --strict refuses a page.
static void print_pages()
{
    bool printed_any = false;
    long number = 0;
    for (char* page; !escape_was_pressed() && (page = next_page(number)) != nullptr; printed_any = true)
        print_page(page, number, document_pages());
    int code = escape_was_pressed() ? 0 : pages_end_code();
    if (code != 0) {
        // The pages before the failure went out: say so before the run ends.
        finish_destinations();
        if (port_bands_sent() > 0)
            show_closing_line();
        std::exit(code);
    }
    if (!escape_was_pressed())
        finish_pages(printed_any);
}

void run(int argc, char** argv)
{
    port_start();
    if (argc < 2) {
        show_usage();
        show_where_next();
        std::exit(exit_usage);
    }
    int i = parse_options(argc, argv);
    const char* name = argv[i];
    check_extension_options(argc, argv, name);
    warn_of_passed_over_options(argc, argv);

    char* page = nullptr;
    if (extension.pages != nullptr)
        open_pages(name);
    else
        page = read_page(name);
    bool from_stdin = names_standard_input(name);
    open_destinations(from_stdin ? "standard input" : name);

    show_banner();
    show_printing_notice();
    std::fflush(screen);
    port_begin_keys(from_stdin);
    if (page != nullptr)
        print_page(page, 1, 1);
    else
        print_pages();
    finish_destinations();
    show_closing_line();
    port_end_by_signal();
    std::fclose(input_file);
    std::exit(exit_printed);
}
