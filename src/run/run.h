// One run of the program, from the command line to the exit code.
//
// A run can be made many times in one process: everything it keeps (the
// options records, the text being read, the page block's contents, the
// report of the print) begins afresh with each call, and it ends by
// returning its exit code, never by ending the process; only a failed
// internal check does that (3). An embedder links the tessaro_core library
// with its own implementation of the port (printer/port.h: where the bytes
// go, the keys, the destinations; port_start() is called first in every run
// and is where the port begins its own counts, the Escape seen among them,
// afresh) and calls run() with the command line that a user would type, the
// program's name first.
#pragma once

#include <cstdio>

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

// Where a run writes what the user reads. `screen` takes the screen texts
// (the banner, the usage and help texts, the printing notice, the version);
// `messages` takes the "tessaro: " messages, the progress line and the
// closing line. Neither is closed by the run; both are flushed at its end.
// With --output=- the stream owns standard output, so screen texts meant
// for stdout go to `messages` then.
struct run_streams {
    std::FILE* screen = stdout;
    std::FILE* messages = stderr;
};

// Runs the program on its command line (argv[0] the program's name) and
// returns the exit code.
int run(int argc, char** argv, run_streams streams = {});

// Writes the message of a failed allocation; gives 99, the code that ends
// the run.
int out_of_memory();
