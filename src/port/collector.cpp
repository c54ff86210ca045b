// The byte collector: every printer byte is gathered here, so that it
// leaves in one write to every destination at once (the device, file or
// CUPS job, and the picture maker's pipe). The gathering, counting and
// Escape after a band are band_out's; this file says what differs for the
// command line. Rules:
// - A printer device and a CUPS job get the band at its end, in one write:
//   a printer takes a band whole or stalls between bands, never inside
//   one. A regular file or a pipe gets the stream in writes of a full
//   buffer instead, as a copy would make them; the keys are still polled
//   after every band. A pipe gets what is gathered as soon as one more band
//   might not fit in it, so that no write waits for more than about a band
//   to be read.
// - The keys are asked for only after a band is out. Once a destination
//   fails, or a signal is ending the run, the poll reports Escape, so that
//   the printout stops after the band.
#include "port/collector.h"

#include "band_out/band_out.h"
#include "base/options.h"
#include "port/destination.h"
#include "port/keys.h"
#include "port/preview_pipe.h"
#include "port/signals.h"
#include "printer/port.h"

namespace {

unsigned char out_buffer[collector_size];

// Any failure but an interruption is kept and ends the print; the picture
// fails the print only when it is the only destination.
int take(const unsigned char* bytes, std::size_t n)
{
    int error = destination_take(bytes, n);
    if (preview_is_open()) {
        int preview_error = preview_take(bytes, n);
        if (preview_error != 0 && !destination_is_open() && error == 0)
            error = preview_error;
    }
    return error;
}

// The largest band the print's head and quality make.
std::size_t band_bound()
{
    if (extension.pins == 24)
        return largest_24_pin_band;
    return extension.high_quality ? largest_high_quality_band : largest_band;
}

// A pipe that cannot take the next band beside what is gathered gets it
// now: its reader is behind (a printer at the end of the pipe), and a write
// of the whole buffer would hold Escape and the progress line until that
// reader had taken it all.
bool band_leaves_now(std::size_t gathered)
{
    return destination_takes_bands() || gathered + band_bound() > destination_room();
}

// The printer takes no more, or the run is ending: stop after this band.
int key_after_band()
{
    return signals_pending_stop() != 0 ? escape_key : keys_poll();
}

// The text of the next page is read between pages: a signal then ends the
// run at once.
void progress_handed(bool handed)
{
    signals_between_pages(!handed);
}

}  // namespace

int collector_flush()
{
    return band_out_flush();
}

void collector_start()
{
    use_band_port(band_port{take, band_leaves_now, key_after_band, progress_handed}, out_buffer, sizeof out_buffer);
    band_out_start();
}
