// A print through CUPS: the stream as one raw job on a queue, by way of
// libcups. The program does not link libcups; it is loaded by name when the
// first job is opened, so that a print to a device or a file starts without
// it and the program runs where CUPS is not installed.
//
// Every function but cups_job_open is called only after it succeeded.
#pragma once

#include <cstddef>

// Loads libcups, creates a job on `queue` (null: CUPS's default destination,
// found as lp finds it) titled `title`, and starts the job's one document in
// the raw format, so that the queue passes the bytes to the printer
// unchanged. Returns 0, or -1 with the reason in cups_job_reason().
int cups_job_open(const char* queue, const char* title);

// The queue's name: as given, or the default destination's once it is
// known; "" before that.
const char* cups_job_queue();

// The job's number on the queue, as lp gives it in "request id is
// QUEUE-NUMBER"; 0 before a job was created.
int cups_job_number();

// Sends `n` bytes of the document in one call. Returns 0, or -1 with the
// reason in cups_job_reason().
int cups_job_write(const unsigned char* bytes, std::size_t n);

// Ends the document, and with it the job: the queue prints what was sent.
// Returns 0, or -1 with the reason in cups_job_reason().
int cups_job_finish();

// Cancels the job, so that a print that failed leaves no job open on the
// queue. Keeps the reason of the failure.
void cups_job_cancel();

// Why the last call failed, in CUPS's own words where CUPS gave them
// (without a closing full stop, to stand inside a message).
const char* cups_job_reason();
