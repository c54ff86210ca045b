// Where the printer stream goes, inside the port: the device, file,
// standard output or CUPS job that the run opened.
#pragma once

#include <cstddef>

// Writes `n` bytes to `fd`, looping over short writes, retrying a call
// that a signal interrupted and waiting for a non-blocking `fd` to take
// bytes. Gives 0 or the error number.
int write_all(int fd, const unsigned char* bytes, std::size_t n);

// Hands collected bytes to the open destination (device, file, standard
// output or CUPS job). Gives 0, or the error number of the failure (EIO
// for a queue, whose own reason is in cups_job_reason()).
int destination_take(const unsigned char* bytes, std::size_t n);

// True when the stream goes to a device, file, standard output or queue,
// that is, when the picture is not the only destination.
bool destination_is_open();

// True when the destination must get every band in one write of its own, at
// the band's end: a printer device (or any character device, a socket) and
// a CUPS job. A regular file or a pipe, and the picture alone, take the
// stream in writes as large as the collector holds.
bool destination_takes_bands();

// How many bytes the destination takes now without making the writer wait:
// for a pipe, the room its reader has left in it; for any other, no bound.
std::size_t destination_room();

// A run begins: no destination open; standard input, output and error are
// made sure of (port_start).
void destination_start();

// Closes the destination after the collector's last write, whose error is
// `write_error` (0: none): a queue's job is finished, or cancelled when a
// part of it failed or a signal stopped the print. Gives the first error.
int destination_finish(int write_error);
