// The printer's state as IPP names it, for what its device does: a device
// that is not there, refuses to be written, is full or takes no bytes
// shows as a state reason of every printer on it, and once the device is
// fine again the reason goes (and a printer that the fault stopped goes on).
#pragma once

#include <pappl/pappl.h>

#include <string>

// What a device can be found doing wrong, and the printer-state-reasons
// keyword that tells it: gone (a missing folder or device, a FIFO without
// a reader) and stalled are "offline", read-only is "other", full is
// "spool-area-full" (the file system that the printouts go to); a stalled
// printer that reports paper out is "media-empty", one that reports an
// error "other".
enum device_fault {
    fault_gone,
    fault_read_only,
    fault_full,
    fault_stalled,
    fault_paper_out,
    fault_printer_error,
};

// The fault that an error number of an open or a write is.
device_fault fault_of_error(int error);

// What the user reads for a fault: "the printer's device /x is not there".
std::string fault_text(device_fault fault, const char* path);

// The device `uri` met `fault`, told by `text`. Safe from any thread, also
// while PAPPL holds the printer locked (the device's open): the printers on
// the device show it at the next watch. `stop`: the printer is stopped
// until the device is fine again (a fault met mid-job, where the next job
// would meet it too).
void device_fault_met(const char* uri, device_fault fault, const std::string& text, bool stop);

// The device `uri` took bytes or opened: a fault it had is over.
void device_fault_over(const char* uri);

// The bytes a device still owes the printer after a job that it stopped
// taking mid-band (the rest of the band and the page end): the next job's
// first write sends them first, so that the printer is back at the start
// of a line with its settings reset before that job's first band.
void device_owes(const char* uri, const unsigned char* bytes, size_t n);
std::string device_debt(const char* uri);
void device_debt_paid(const char* uri);

// The job ended because its device failed: the job's reasons, and its
// message with the printer's reason ("offline") and `text`.
void job_device_failed(pappl_job_t* job, device_fault fault, const std::string& text);

// Tells whether the device `uri` is fine now, and if not, what it does.
using device_probe = bool (*)(const char* uri, device_fault& fault, std::string& text);

// The faults met are shown on their printers (and the jobs that wait for
// them); the device of each printer with a fault that is not printing is
// tried with `probe`, and a fault that is over is cleared from its printers.
// From the system's own thread.
void show_device_faults(pappl_system_t* system, device_probe probe);

// Shows the fault of the printer's device now: from a job's thread, whose
// job the device failed.
void show_device_fault(pappl_printer_t* printer);

// True once the server has been asked to stop (SIGTERM, Shutdown-System):
// a print stops after its band, with the page end, and no job starts.
bool server_stopping();

// Takes SIGTERM after PAPPL has: the server stops as server_stopping()
// says, and PAPPL's own handler is called too. Once PAPPL's loop runs.
void catch_stop_signal();

// The server is asked to stop by PAPPL's own Shutdown-System.
void server_asked_to_stop();
