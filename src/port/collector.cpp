// The byte collector: every printer byte is gathered here, so that each
// band leaves in one write to every destination at once (the device, file
// or CUPS job, and the picture maker's pipe). The keys are asked for only
// after a band is out. Once a destination fails, nothing more is collected
// and the poll reports Escape, so that the printout stops at once.
#include "printer/port.h"

#include <cstring>

#include "port/collector.h"
#include "port/destination.h"
#include "port/keys.h"
#include "port/preview_pipe.h"
#include "port/signals.h"

namespace {

unsigned char out_buffer[16384];
size_t out_used = 0;
int write_error = 0;  // the first failed write's error number; 0 while all is well
bool escaped = false;  // a poll has reported Escape

// Any failure but an interruption is kept and ends the print.
void flush_output()
{
    if (write_error == 0)
        write_error = destination_take(out_buffer, out_used);
    if (preview_is_open()) {
        int error = preview_take(out_buffer, out_used);
        if (error != 0 && !destination_is_open() && write_error == 0)
            write_error = error;  // the picture was the only destination
    }
    out_used = 0;
}

}  // namespace

void printer_out(int byte)
{
    if (write_error != 0)
        return;
    out_buffer[out_used++] = static_cast<unsigned char>(byte & 0xFF);
    if (out_used == sizeof out_buffer)
        flush_output();
}

// Column runs go into the buffer a run at a time; they leave in call order
// like single bytes.
void send_columns(const int16_t* cols, int n)
{
    while (n > 0 && write_error == 0) {
        if (out_used == sizeof out_buffer)
            flush_output();
        size_t room = sizeof out_buffer - out_used;
        size_t run = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
        unsigned char* out = out_buffer + out_used;
        for (size_t i = 0; i < run; i++)
            out[i] = static_cast<unsigned char>(cols[i] & 0xFF);
        out_used += run;
        cols += run;
        n -= static_cast<int>(run);
    }
}

void send_zeros(int n)
{
    while (n > 0 && write_error == 0) {
        size_t room = sizeof out_buffer - out_used;
        size_t run = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
        std::memset(out_buffer + out_used, 0, run);
        out_used += run;
        n -= static_cast<int>(run);
        if (out_used == sizeof out_buffer)
            flush_output();
    }
}

int poll_escape()
{
    if (out_used > 0)
        flush_output();
    // The printer takes no more, or the run is ending: stop at once.
    int key = write_error != 0 || signals_pending_stop() != 0 ? escape_key : keys_poll();
    if (key == escape_key)
        escaped = true;
    return key;
}

bool escape_was_pressed()
{
    return escaped;
}

int collector_flush()
{
    if (out_used > 0)
        flush_output();
    return write_error;
}
