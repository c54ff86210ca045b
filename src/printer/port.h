// The printer port and the abort key: the program's only way to the
// printer and to the keyboard. The printers send every byte through
// printer_out and poll the keyboard with poll_escape after every band.
// On Linux it is src/port/: the byte collector, the destinations, the keys,
// the signals and the preview pipe, each in a file of its own; the tests
// link tests/port_capture.cpp in its place.
//
// ESC/P sequences this tool sends, and nothing else:
//   Sequence           Bytes              Effect
//   ESC A n            27 65 n            line spacing n/72 inch (always 8: one band of 8 pins)
//   CR                 13                 carriage to the left edge, paper stays
//   LF                 10                 paper on by the line spacing, carriage to the left edge
//   ESC K n1 n2 data   27 75 n1 n2 ...    bit image at 60 dots per inch, n1 + 256 * n2 column
//                                         bytes follow, bit 7 the top pin
//   ESC * 4 n1 n2 data 27 42 4 n1 n2 ...  bit image at 80 dots per inch, otherwise as ESC K: on
//                                         the 8-inch line of an 80-column printer it carries
//                                         the bands of 640 columns, 8 inches wide
//   ESC @              27 64              initialize: settings back to power-on values
// With a form length (--form, and --pages on the paper's forms), printer/paper:
//   ESC 2              27 50              line spacing 1/6 inch, the unit ESC C n counts in
//   ESC C NUL n        27 67 0 n          form length n inches (1 to 22); this line is its top
//   ESC C n            27 67 n            form length n lines (1 to 127); this line is its top
//   FF                 12                 paper on to the next top of form
//
// Band header: ESC A 8, then LF (feed 1) or CR (feed 0), then ESC K n1 n2
// (ESC * 4 n1 n2 for a band squeezed onto the 8-inch line).
// Page end: LF, ESC @; on forms, FF (unless the paper is at a top of form)
// and ESC @. A page on forms begins with ESC 2 and ESC C at its top of form.
#pragma once

#include <cstdint>

constexpr int escape_key = 27;

// Sends the low 8 bits of `byte` to the printer. Bytes leave in call order.
void printer_out(int byte);

// Sends cols[0] to cols[n - 1] in index order.
void send_columns(const int16_t* cols, int n);

// Sends `n` zero columns.
void send_zeros(int n);

// ESC A 8, LF or CR, then the bit-image command for `density` announcing n columns.
void send_band_header(int density, int feed, int n);

// The 8-inch line of an 80-column printer, in 60-dpi columns.
constexpr int narrow_line_columns = 480;

// The band header for the carriage the print is for: a band wider than
// the 8-inch line, on that line, is announced as ESC * 4 (80 dots per inch),
// so that its n columns fit; every other band as send_band_header.
void send_fitted_band_header(int density, int feed, int n);

// Closes every printout: LF, ESC @; on forms (printer/paper.h) the paper
// goes on to the next top of form before ESC @.
void send_page_end();

// Reads one key; called only when one is waiting.
int read_key();

// Never waits: the code of a waiting key (consumed), or 0 when none waits.
// Once the printer can no longer take bytes, or a signal is ending the run,
// it reports Escape, so that the printout stops after the band.
int poll_escape();

// True once a poll has reported Escape, for whatever reason: no later page
// is printed then.
bool escape_was_pressed();

// The bit-image command letter of a density number; 0 for none.
int density_letter(int density);

// --- What the run learns of the print -----------------------------------

// A dry run: from port_begin_count() on nothing is sent and the poll reads
// no key, and port_end_count() gives the number of bands that were sent in
// the meantime (one band for every poll).
void port_begin_count();
int port_end_count();

// Bands and bytes that reached the destinations since the print began.
long port_bands_sent();
long long port_bytes_sent();

// The run's function that shows the progress, called after every band that
// is sent with the number of bands sent so far; null for none. The run
// hands it over when a page's print begins and takes it back (null) when
// the page is over, so a port can tell a print from the reading between
// pages.
void port_after_band(void (*show)(long bands_sent));

// True while standard error is a terminal in whose foreground the program
// runs: only then may a progress line be written on it.
bool port_can_show_progress();

// --- Where the stream goes and where the keys come from ------------------

// Makes sure that standard input, output and error are open, so that no
// file the program opens takes one of their places; one that was closed is
// opened on /dev/null and remembered as closed. Called first of all.
void port_start();

// Why port_open refused a destination that it could open: not errno values.
enum open_refusal {
    refused_not_a_device = -1,  // the default printer's path is no character device
    refused_terminal = -2,      // the destination is a terminal
};

// Opens the destination: a path (created or truncated; never created
// under /dev but in /dev/shm, as a missing path there is no device:
// ENODEV), "-" for standard output (EBADF when it was closed), or null for
// the machine's first printer device, which is never created. Returns 0,
// the system's error number, or an open_refusal.
int port_open(const char* path);

enum destination_problem {
    destination_fine = 0,
    destination_is_input = 1,     // the same file as the input, however spelled
    destination_is_terminal = 2,  // standard output on a terminal
};

// Tells whether a destination must be refused before anything is written.
destination_problem port_check_destination(const char* path, const char* input_name);

// True when the two destinations name the same file, however spelled, also
// when it does not exist yet; "-" is standard output.
bool port_same_file(const char* path, const char* other);

// What the path that port_open refused is ("a regular file" and so on).
const char* port_path_kind();

// Opens a raw job on the CUPS queue `queue`, or on CUPS's default
// destination when it is null, titled `title`; the job then takes the stream
// in place of a device, each band in one write, and port_finish ends it.
// Returns 0, or -1 with CUPS's reason in port_queue_reason().
int port_open_queue(const char* queue, const char* title);

// Why the queue refused the job or a part of it, in CUPS's own words.
const char* port_queue_reason();

// The job's number on the queue (its request id is QUEUE-NUMBER); 0 when
// no job was opened.
int port_queue_job();

// The path that port_open opened or tried, or the queue's name, for
// messages ("" while the default destination is not known).
const char* port_path();

// What the printer device reports while it takes no bytes ("paper out",
// "off line", "an error"), or null: nothing, or it has taken bytes since.
const char* port_printer_problem();

// The printer device's maker and model from its IEEE 1284 device ID ("EPSON
// LX-300+"); "" when it gave none (every destination but a USB printer).
const char* port_printer_name();

// The run's function that shows what the printer reports, called while a
// printer device takes no bytes whenever that changes, and with null once
// it takes bytes again.
void port_on_printer_problem(void (*show)(const char* problem));

// Switches the keyboard to single-key input for the print, until the end
// of the run or a signal, and lets a signal that would end the run wait for
// the end of the band. The keys come from standard input, or, when the
// text comes from there (`text_on_stdin`), from the controlling terminal
// if there is one, and else there are none.
void port_begin_keys(bool text_on_stdin);

// Writes out what is collected, closes the destination and gives the first
// write error (0: none). A queue's job is finished, or cancelled when a part
// of it failed (the error is then EIO, the reason in port_queue_reason()) or
// a signal stopped the print. The terminal is restored.
int port_finish();

// The signal that stopped the print (its band finished, the page end sent),
// or 0.
int port_stop_signal();

// Ends the run by the signal that stopped the print, if one did.
void port_end_by_signal();

// --- The preview beside the print ----------------------------------------

// Starts the picture maker, tessaro-view, with the stream on a pipe, so that
// the picture shows exactly the bytes the print sends. Returns 0, or the
// system's error number when it cannot be found or started. Started before
// any other destination is opened, so that nothing is truncated for a
// print that cannot go on.
int port_open_preview(const char* picture_path);

// Ends the picture maker before it has read anything, so that it makes no
// picture: for a run that fails before the print.
void port_cancel_preview();

// What port_finish_preview gives for a picture that was made but shows the
// stream only up to where the picture maker stopped taking it: at its
// bound of paper length or stream size, which it names itself.
constexpr int preview_cut_short = -2;

// Closes the pipe and waits for the picture. 0 when it was made; else the
// picture maker's exit code, -1 when the stream could not reach it, or
// preview_cut_short.
int port_finish_preview();
