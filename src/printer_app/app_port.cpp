// The printer port over a job's sink. Rules:
// - Bytes are gathered and leave a band at a time (or a full buffer), as
//   the command line's collector sends them.
// - After every band the job is asked whether it was cancelled: a cancelled
//   job, or a printer that takes nothing more, is Escape to the run, so the
//   printout stops after the band and the run still sends the page end.
// - There are no keys, no signals, no queues and no picture here: the
//   server owns those.
#include "printer_app/app_port.h"

#include <cerrno>
#include <cstring>

#include "printer/port.h"

namespace {

app_sink sink{};
unsigned char out_buffer[16384];
size_t out_used = 0;
bool failed = false;     // the sink refused bytes
bool cancelled = false;  // the job was cancelled mid-print
bool escaped = false;
bool counting = false;  // a dry run: nothing is sent
int counted_bands = 0;
long bands_sent = 0;
long long bytes_sent = 0;
void (*after_band)(long) = nullptr;

void flush_output()
{
    if (!failed && out_used > 0) {
        if (sink.write != nullptr && sink.write(out_buffer, out_used, sink.data))
            bytes_sent += static_cast<long long>(out_used);
        else
            failed = true;
    }
    out_used = 0;
}

bool dropping()
{
    return counting || failed;
}

}  // namespace

void app_port_begin(const app_sink& new_sink)
{
    sink = new_sink;
}

// Every run begins here: its counts and its Escape afresh, the sink kept.
void port_start()
{
    out_used = 0;
    failed = cancelled = escaped = counting = false;
    counted_bands = 0;
    bands_sent = 0;
    bytes_sent = 0;
    after_band = nullptr;
}

bool app_port_failed()
{
    return failed;
}

bool app_port_cancelled()
{
    return cancelled;
}

void printer_out(int byte)
{
    if (dropping())
        return;
    if (out_used == sizeof out_buffer)
        flush_output();
    out_buffer[out_used++] = static_cast<unsigned char>(byte & 0xFF);
}

void send_columns(const int16_t* cols, int n)
{
    for (int i = 0; i < n; i++)
        printer_out(cols[i]);
}

void send_zeros(int n)
{
    for (int i = 0; i < n; i++)
        printer_out(0);
}

int poll_escape()
{
    if (counting) {
        counted_bands++;
        return 0;
    }
    flush_output();
    if (!failed) {
        bands_sent++;
        if (after_band != nullptr)
            after_band(bands_sent);
    }
    if (!failed && sink.cancelled != nullptr && sink.cancelled(sink.data))
        cancelled = true;
    if (failed || cancelled)
        escaped = true;
    return escaped ? escape_key : 0;
}

bool escape_was_pressed()
{
    return escaped;
}

void port_begin_count()
{
    counting = true;
    counted_bands = 0;
}

int port_end_count()
{
    counting = false;
    return counted_bands;
}

long port_bands_sent()
{
    return bands_sent;
}
long long port_bytes_sent()
{
    return bytes_sent;
}
void port_after_band(void (*show)(long))
{
    after_band = show;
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
    flush_output();
    return failed ? EIO : 0;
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
