// The printer port over a job's sink. The gathering, counting and Escape
// after a band are band_out's, as for the command line; this file says
// what differs here. Rules:
// - Every band leaves at its end in one write to the sink, as the command
//   line's collector sends it to a printer.
// - After every band the job is asked whether it was cancelled: a cancelled
//   job, or a printer that takes nothing more, is Escape to the run, so the
//   printout stops after the band and the run still sends the page end.
// - There are no keys, no signals, no queues and no picture here: the
//   server owns those.
#include "printer_app/app_port.h"

#include <cerrno>

#include "band_out/band_out.h"
#include "printer/port.h"

namespace {

app_sink sink{};
unsigned char out_buffer[16384];
bool cancelled = false;  // the job was cancelled mid-print

int take(const unsigned char* bytes, size_t n)
{
    return sink.write != nullptr && sink.write(bytes, n, sink.data) ? 0 : EIO;
}

bool every_band(size_t)
{
    return true;
}

int key_after_band()
{
    if (sink.cancelled != nullptr && sink.cancelled(sink.data))
        cancelled = true;
    return cancelled ? escape_key : 0;
}

}  // namespace

void app_port_begin(const app_sink& new_sink)
{
    sink = new_sink;
}

// Every run begins here: its counts and its Escape afresh, the sink kept.
void port_start()
{
    cancelled = false;
    use_band_port(band_port{take, every_band, key_after_band, nullptr}, out_buffer, sizeof out_buffer);
    band_out_start();
}

bool app_port_failed()
{
    return band_out_flush() != 0;
}

bool app_port_cancelled()
{
    return cancelled;
}

bool port_can_show_progress()
{
    return false;
}
// The server tells the printer's state through IPP (printer_state), not
// through the run's progress and closing lines.
const char* port_printer_problem()
{
    return nullptr;
}
const char* port_printer_name()
{
    return "";
}
void port_on_printer_problem(void (*)(const char*)) {}
int read_key()
{
    return 0;
}

// The job's printer is the only destination: whatever the arguments name,
// nothing is opened or created on the server.
int port_open(const char*)
{
    return 0;
}
destination_problem port_check_destination(const char*, const char*)
{
    return destination_fine;
}
bool port_same_file(const char*, const char*)
{
    return false;
}
const char* port_path_kind()
{
    return "no destination";
}
int port_open_queue(const char*, const char*)
{
    return -1;
}
const char* port_queue_reason()
{
    return "the printer application prints on its own printer only";
}
int port_queue_job()
{
    return 0;
}
const char* port_path()
{
    return "the printer";
}
void port_begin_keys(bool) {}

int port_finish()
{
    return band_out_flush();
}

int port_stop_signal()
{
    return 0;
}
void port_end_by_signal() {}
int port_open_preview(const char*)
{
    return ENOTSUP;
}
void port_cancel_preview() {}
int port_finish_preview()
{
    return 0;
}
