// One run of the program, from the command line to the exit code.
#pragma once

// Exit codes of a run.
enum exit_code {
    exit_usage = 0,          // no argument, --help, --version: a text was shown
    exit_check_failed = 3,   // an internal check failed
    exit_printed = 7,        // the print is over, complete or stopped with Escape
    exit_no_input = 13,      // the input file did not open or could not be read
    exit_bad_command = 64,   // an unknown or malformed --name option, a refused destination
    exit_bad_input = 65,     // --strict: the UTF-8 input has bad bytes or characters without a form
    exit_printer_failed = 74,  // the printer could not be opened or stopped taking bytes
    exit_no_memory = 99,     // the page grid block cannot be allocated
};

[[noreturn]] void run(int argc, char** argv);

// Writes the message of a failed allocation and ends the run with 99.
[[noreturn]] void out_of_memory();
