// The bands' way out of a run, the same for every port: the run's bytes are
// gathered in the port's buffer and leave through the port's `take`; the
// bands are counted, a dry run counts without sending, and once the port
// says stop (a failed write, Escape, a cancelled job) the print stops after
// the band. Each port hands over only what differs: where the bytes go, when
// a band must leave at once, and what stops a print.
#pragma once

#include <cstddef>

struct band_port {
    // Takes gathered bytes; 0, or the error number of a failure, after
    // which nothing more is gathered and the next poll reports Escape.
    int (*take)(const unsigned char* bytes, std::size_t n);
    // At a band's end, with `gathered` bytes waiting: true when they must
    // leave now (a printer takes a band whole); else they wait until the
    // buffer is full.
    bool (*band_leaves_now)(std::size_t gathered);
    // At a band's end, once the band is out: the key that the print gets
    // (escape_key stops it), or 0.
    int (*key_after_band)();
    // The run hands its progress over (true) when a page begins and takes
    // it back (false) when the page is over; null when that means nothing
    // to the port.
    void (*progress_handed)(bool handed);
};

// The port's own buffer, and what the port does with the bands, from now on.
void use_band_port(const band_port& port, unsigned char* buffer, std::size_t size);

// A run begins: nothing gathered, nothing sent, no Escape seen, no error.
void band_out_start();

// Writes out what is gathered. Gives the first take's error of the print
// (0: none).
int band_out_flush();
