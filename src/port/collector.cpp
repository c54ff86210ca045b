// The byte collector: every printer byte is gathered here, so that it
// leaves in one write to every destination at once (the device, file or
// CUPS job, and the picture maker's pipe). Rules:
// - A printer device and a CUPS job get the band at its end, in one write:
//   a printer takes a band whole or stalls between bands, never inside
//   one. A regular file or a pipe gets the stream in writes of a full
//   buffer instead, as a copy would make them; the keys are still polled
//   after every band. A pipe gets what is gathered as soon as one more band
//   might not fit in it, so that no write waits for more than about a band
//   to be read.
// - A full buffer is written out before the next byte goes in, so no
//   writer can go past its end.
// - The keys are asked for only after a band is out. Once a destination
//   fails, or a signal is ending the run, nothing more is collected and the
//   poll reports Escape, so that the printout stops after the band.
// - In counting mode (a dry run) nothing is collected or sent, no key is
//   read, and the polls are counted as the bands.
#include "printer/port.h"

#include <cstring>

#include "port/collector.h"
#include "port/destination.h"
#include "port/keys.h"
#include "port/preview_pipe.h"
#include "port/signals.h"
#include "base/options.h"

namespace {

unsigned char out_buffer[collector_size];
size_t out_used = 0;
int write_error = 0;  // the first failed write's error number; 0 while all is well

bool counting = false;  // a dry run: nothing is sent
int counted_bands = 0;

long bands_sent = 0;
long long bytes_sent = 0;
bool escaped = false;  // a poll has reported Escape
void (*after_band)(long) = nullptr;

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
    if (write_error == 0)
        bytes_sent += static_cast<long long>(out_used);
    out_used = 0;
}

// Room for at least one more byte: a full buffer is written out first.
size_t room()
{
    if (out_used == sizeof out_buffer)
        flush_output();
    return sizeof out_buffer - out_used;
}

// The largest band the print's head and quality make.
size_t band_bound()
{
    if (extension.pins == 24)
        return largest_24_pin_band;
    return extension.high_quality ? largest_high_quality_band : largest_band;
}

// True when nothing is to be collected: a dry run, or a failed destination.
bool dropping()
{
    return counting || write_error != 0;
}

}  // namespace

void printer_out(int byte)
{
    if (dropping())
        return;
    room();
    out_buffer[out_used++] = static_cast<unsigned char>(byte & 0xFF);
}

// Column runs go into the buffer a run at a time; they leave in call order
// like single bytes.
void send_columns(const int16_t* cols, int n)
{
    while (n > 0 && !dropping()) {
        size_t space = room();
        size_t run = static_cast<size_t>(n) < space ? static_cast<size_t>(n) : space;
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
    while (n > 0 && !dropping()) {
        size_t space = room();
        size_t run = static_cast<size_t>(n) < space ? static_cast<size_t>(n) : space;
        std::memset(out_buffer + out_used, 0, run);
        out_used += run;
        n -= static_cast<int>(run);
    }
}

int poll_escape()
{
    if (counting) {
        counted_bands++;
        return 0;
    }
    // A pipe that cannot take the next band beside what is gathered gets it
    // now: its reader is behind (a printer at the end of the pipe), and a
    // write of the whole buffer would hold Escape and the progress line
    // until that reader had taken it all.
    if (out_used > 0 && (destination_takes_bands() || out_used + band_bound() > destination_room()))
        flush_output();
    if (write_error == 0) {
        bands_sent++;
        if (after_band != nullptr)
            after_band(bands_sent);
    }
    // The printer takes no more, or the run is ending: stop after this band.
    int key = write_error != 0 || signals_pending_stop() != 0 ? escape_key : keys_poll();
    if (key == escape_key)
        escaped = true;
    return key;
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

// The run hands its progress over when a page's print begins and takes it
// back when the page is over: in between the text of the next page is read.
void port_after_band(void (*show)(long bands_sent))
{
    after_band = show;
    signals_between_pages(show == nullptr);
}

int collector_flush()
{
    if (out_used > 0)
        flush_output();
    return write_error;
}

void collector_start()
{
    out_used = 0;
    write_error = 0;
    counting = false;
    counted_bands = 0;
    bands_sent = 0;
    bytes_sent = 0;
    escaped = false;
    after_band = nullptr;
}
