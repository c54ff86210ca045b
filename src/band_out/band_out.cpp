// The bands' way out of a run. Rules:
// - A full buffer is taken before the next byte goes in, so no writer can
//   go past its end.
// - The port is asked for a key only after a band is out. Once a take has
//   failed, nothing more is gathered and every poll reports Escape, so that
//   the printout stops after the band and the run still sends the page end.
// - In counting mode (a dry run) nothing is gathered or sent, no key is
//   asked for, and the polls are counted as the bands.
#include "band_out/band_out.h"

#include <cstring>

#include "printer/port.h"

namespace {

band_port port{};
unsigned char* buffer = nullptr;
std::size_t buffer_size = 0;
std::size_t used = 0;
int error = 0;  // the first failed take's error number; 0 while all is well

bool counting = false;  // a dry run: nothing is sent
int counted_bands = 0;

long bands_sent = 0;
long long bytes_sent = 0;
bool escaped = false;  // a poll has reported Escape
void (*after_band)(long) = nullptr;

void take_gathered()
{
    if (used > 0 && error == 0) {
        error = port.take(buffer, used);
        if (error == 0)
            bytes_sent += static_cast<long long>(used);
    }
    used = 0;
}

// Room for at least one more byte: a full buffer is taken first.
std::size_t room()
{
    if (used == buffer_size)
        take_gathered();
    return buffer_size - used;
}

// True when nothing is to be gathered: a dry run, or a failed take.
bool dropping()
{
    return counting || error != 0;
}

}  // namespace

void use_band_port(const band_port& new_port, unsigned char* new_buffer, std::size_t size)
{
    port = new_port;
    buffer = new_buffer;
    buffer_size = size;
    used = 0;
}

void band_out_start()
{
    used = 0;
    error = 0;
    counting = false;
    counted_bands = 0;
    bands_sent = 0;
    bytes_sent = 0;
    escaped = false;
    after_band = nullptr;
}

int band_out_flush()
{
    take_gathered();
    return error;
}

void printer_out(int byte)
{
    if (dropping())
        return;
    room();
    buffer[used++] = static_cast<unsigned char>(byte & 0xFF);
}

// Column runs go into the buffer a run at a time; they leave in call order
// like single bytes.
void send_columns(const int16_t* cols, int n)
{
    while (n > 0 && !dropping()) {
        std::size_t space = room();
        std::size_t run = static_cast<std::size_t>(n) < space ? static_cast<std::size_t>(n) : space;
        unsigned char* out = buffer + used;
        for (std::size_t i = 0; i < run; i++)
            out[i] = static_cast<unsigned char>(cols[i] & 0xFF);
        used += run;
        cols += run;
        n -= static_cast<int>(run);
    }
}

void send_zeros(int n)
{
    while (n > 0 && !dropping()) {
        std::size_t space = room();
        std::size_t run = static_cast<std::size_t>(n) < space ? static_cast<std::size_t>(n) : space;
        std::memset(buffer + used, 0, run);
        used += run;
        n -= static_cast<int>(run);
    }
}

int poll_escape()
{
    if (counting) {
        counted_bands++;
        return 0;
    }
    if (used > 0 && port.band_leaves_now(used))
        take_gathered();
    if (error == 0) {
        bands_sent++;
        if (after_band != nullptr)
            after_band(bands_sent);
    }
    int key = error != 0 ? escape_key : port.key_after_band();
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

void port_after_band(void (*show)(long bands_sent))
{
    after_band = show;
    if (port.progress_handed != nullptr)
        port.progress_handed(show != nullptr);
}
