// The spine of every run: options, input, page grid, destination, banner
// and notice, the print, and the exit code that tells how it went.
#include "run/run.h"

#include <cstdlib>
#include <cstring>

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
}

// Prints one page grid at the chosen size, its page end included, with the
// progress of its bands on a terminal. Every page of a run is printed
// through here.
static void print_page(char* page, int number, int pages)
{
    begin_page_report(page, number, pages);
    print_at_size(page, global.selection, global.double_strike, global.cut_columns);
    end_page_report();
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

    char* page = read_page(argv[i]);
    open_destinations(argv[i]);

    show_banner();
    show_printing_notice();
    std::fflush(screen);
    port_begin_keys(false);
    print_page(page, 1, 1);
    finish_destinations();
    show_closing_line();
    port_end_by_signal();
    std::fclose(input_file);
    std::exit(exit_printed);
}
