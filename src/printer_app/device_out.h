// The job's way to its device: every byte a job prints goes through
// device_send, which bounds what the device may make it wait and tells the
// printer's state what the device does.
#pragma once

#include <pappl/pappl.h>

#include <cstddef>

enum send_result {
    send_done,     // the device took every byte
    send_stopped,  // the job was cancelled or the server is stopping, and
                   // the device took nothing for a while: the job ends now
    send_failed,   // the device failed: the job's reasons and message say
                   // why, and the printer is stopped until it is fine
};

// Sends `n` bytes of `job` to `device` and flushes them. A device that
// takes nothing waits as long as the device timeout, or a few seconds once
// the job should stop. What a device still owed from a job that it stopped
// taking mid-band goes first.
send_result device_send(pappl_job_t* job, pappl_device_t* device, const unsigned char* bytes, size_t n);

// A job that was stopped mid-band: what the device did not take of the
// last send and the page end are owed to the printer, for the next job's
// first send.
void device_owes_page_end(pappl_job_t* job);

// True when the job should stop: it was cancelled, or the server is
// stopping.
bool job_should_stop(pappl_job_t* job);

// How long a device may make a job that should stop wait, in seconds.
constexpr double stop_grace_seconds = 3;

// How long a server that was asked to stop waits for its prints to end.
constexpr int stop_bound_seconds = 10;

// Once a second from the system's start: device faults shown and tried
// again (printer_state.h); a server that was asked to stop saves its state
// and ends once no job prints.
void watch_printers(pappl_system_t* system, const char* state_file);
