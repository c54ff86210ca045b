// Checks a printer stream against the form every printout has: bands of
// ESC A 8, LF or CR, ESC K n1 n2 (ESC * 4 n1 n2 for bands squeezed onto the
// 8-inch line, ESC L at --quality=high; ESC 3 20, LF or CR, ESC * 39 or 33
// on 24 pins) and exactly n columns, bare line
// feeds for skipped bands, one page end, and nothing after it but the two
// line feeds that size 4 sends. On continuous forms the page begins with
// its form length (ESC 2, ESC C NUL n or ESC C n), may move a band row to
// the next form with FF, and ends with ESC @ after the feeds to the next
// top of form (LF, FF, or none), with nothing after it.
#pragma once

#include <string>

struct stream_shape {
    int columns;             // n of every band: 500, 530 or 640; 480 or 640 on the 8-inch line
                             // (twice that at --quality=high, three times on 24 pins, 960 squeezed)
    bool squeezed;           // every band is an 80-dpi image, ESC * 4 (on 24 pins ESC * 33, 120 dpi)
    std::string band_start;  // ESC A 8, or ESC 3 20 on 24 pins
    std::string image;       // ESC K, ESC L, ESC * 4, ESC * 39 or ESC * 33
    int bytes_per_column;    // 1, or 3 on 24 pins
    bool double_strike;      // every band is followed by its second strike
    bool size_4_feeds;       // LF LF before the print and, unless stopped, after it
    int polls;               // keyboard polls made during the print
    bool stopped;            // a poll returned Escape
    int form_sixths;         // the form length on continuous forms; 0: none
};

// "" when the stream has the shape; else what is wrong and where.
std::string check_stream(const std::string& stream, const stream_shape& shape);

// The shape of a page printed with the run's options (`global`,
// `extension`); polls and stopped are the caller's.
stream_shape shape_of_run();
