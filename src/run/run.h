// One run of the program, from the command line to the exit code.
//
// A run can be made many times in one process: everything it keeps (the
// options records, the text being read, the page block's contents, the
// report of the print) begins afresh with each call, and it ends by
// returning its exit code, never by ending the process; only a failed
// internal check does that (3, its report on stderr).
//
// An embedder links the tessaro_core library with its own port and calls
// run() with the command line that a user would type, the program's name
// first. The port is every function of printer/port.h but those that the
// core itself defines (send_band_header, send_fitted_band_header,
// send_page_end, density_letter) and read_key, which only a port calls;
// tests/port_capture.cpp is a whole one that keeps the stream in memory.
// What the run relies on:
// - port_start() is called first in every run: the port begins its counts
//   (bands, bytes, the Escape seen, the dry run) afresh there.
// - printer_out, send_columns and send_zeros take the stream in order;
//   poll_escape() is called after every band and gives escape_key to stop
//   the print after it (a cancelled job, say); escape_was_pressed() stays
//   true after that. port_begin_count()/port_end_count() make a dry run in
//   which nothing is sent and every poll is counted as a band.
// - port_open, port_open_queue and port_open_preview open what the
//   command line names (an embedder may take its own device whatever it
//   names); port_finish() and port_finish_preview() end them with an error
//   or 0. port_stop_signal() and port_end_by_signal() may do nothing (0).
#pragma once

#include <cstdio>

// Exit codes of a run.
enum exit_code {
    exit_usage = 0,            // no argument, --help, --version: a text was shown
    exit_check_failed = 3,     // an internal check failed
    exit_printed = 7,          // the print is over, complete or stopped with Escape
    exit_no_input = 13,        // the input file did not open or could not be read
    exit_bad_command = 64,     // an unknown or malformed --name option, a refused destination
    exit_bad_input = 65,       // --strict: the UTF-8 input has bad bytes or characters without a form
    exit_printer_failed = 74,  // the printer could not be opened or stopped taking bytes
    exit_no_memory = 99,       // the page grid block cannot be allocated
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
