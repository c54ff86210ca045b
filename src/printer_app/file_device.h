// The file: device: a regular file (appended to), a folder (one file per
// job), a character device, or a FIFO, where a slow reader is a slow
// printer and a reader that goes away is a printer that went away.
#pragma once

#include <cstddef>
#include <string>

#include "printer_app/printer_state.h"

// Registers the scheme in place of PAPPL's own file: device, with PAPPL's
// usb:, socket:, dnssd: and snmp: devices beside it. Called first of all.
void register_file_device();

// How long a write may wait for a device that takes no bytes before it
// fails (ETIMEDOUT), in seconds.
void set_device_timeout(int seconds);
int device_timeout();

// The writes of this thread: each that waits asks `give_up` (with the
// seconds it has waited) whether to stop waiting (it fails with
// ECANCELED then); what the last write took of its bytes and its error
// number are kept here. Null: the device timeout alone bounds a wait.
struct write_bound {
    bool (*give_up)(void* data, double waited);
    void* data;
    size_t taken = 0;  // bytes of the last write that the device took
    int error = 0;     // its error number, 0 when it took them all
};
void bound_writes(write_bound* bound);

// Tells whether the file: device `uri` could take a job now; if not, what
// it does (a device_probe).
bool file_device_fine(const char* uri, device_fault& fault, std::string& text);
