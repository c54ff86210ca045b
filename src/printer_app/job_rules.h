// What a job is and how it prints, decided from its attributes and its first
// bytes alone: no server, no device, so that the tests check it in memory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "escp/pin_geometry.h"

// A job's print settings, as its IPP attributes (or the printer's defaults)
// give them.
struct job_settings {
    int size = 3;               // tessaro-size, 1 to 5
    bool darker = false;        // tessaro-darker: every band struck twice
    bool mirror = false;        // tessaro-mirror: sideways lines keep page-row order
    int cut_columns = 0;        // tessaro-cut-columns, 0 to 38
    bool ansi = false;          // tessaro-ansi: the text is ANSI art
    bool text = false;          // tessaro-text: the words print too (--text)
    bool utf8 = true;           // the document is UTF-8 (else code page 437)
    bool narrow = false;        // the driver's 8-inch line
    std::string pages = "all";  // --pages list from page-ranges; "all" for the whole document
    int form_sixths = 66;       // --form: the loaded medium's form length in sixths of an inch
    int pins = 9;               // the driver's head: 9, or 24 (--pins=24)
    bool high_quality = false;  // print-quality high: --quality=high
};

// The argument vector of the run that prints `file` with `settings`, as the
// command line would be typed: tessaro FILE -N [-d] [-m] [-cN] [--utf8]
// [--ansi] [--text] --pages=LIST --form=LENGTH [--carriage=8] [--pins=24]
// [--quality=high]. No destination is named: the app's port sends every
// run's bytes to the job's device.
std::vector<std::string> run_arguments(const char* file, const job_settings& settings);

// The form length of a medium, in sixths of an inch: US fanfold (its PWG
// name says 11 x 14 7/8, but its 14 7/8 inches run across the tractor) is
// 11 inches between perforations; any other medium is as long as its
// length, to the nearest sixth a printer takes (A4 is 11 2/3 inches).
int form_of_medium(const char* size_name, int length_hundredths_mm);

// The bytes that begin a raster page at the top of its form (the form
// length told there), and those that end it at the top of the next form
// after its bands fed the paper `fed` of the head's feed units (1/216 inch
// on the 9-pin head, 1/180 on the 24-pin one; none when they ended on a top
// of form).
std::string raster_page_start(int form_sixths);
std::string raster_page_end(long fed, int form_sixths, const pin_geometry& head = nine_pin_head);

// The --pages list of IPP page-ranges (pairs of first and last page, last
// INT_MAX or larger than any page for an open end): "1-3,5"; "all" for none.
std::string pages_of_ranges(const std::vector<std::pair<int, int>>& ranges);

// True when `bytes` begin as the printer's stream does (ESC A 8, a CR or LF,
// then a bit-image command), or with ESC @: such a document passes to the
// printer unchanged.
bool is_printer_stream(const unsigned char* bytes, size_t n);

// How an untyped document is printed, by its first bytes.
enum document_kind {
    document_printer_stream,  // passes through unchanged
    document_utf8_text,       // UTF-8 text with box drawing: printed as with --utf8
    document_cp437_text,      // anything else: code page 437 text
};

// The rule for an untyped document: the printer's stream passes through;
// text is UTF-8 when its first bytes are valid UTF-8 that holds box drawing,
// blocks or shades (the rule of the command line's --utf8 hint), and code
// page 437 otherwise. `complete` says that `bytes` are the whole document.
document_kind kind_of_document(const unsigned char* bytes, size_t n, bool complete);

// True when an IEEE 1284 device ID lists ESC/P in its command set (CMD: or
// COMMAND SET:, as ESC/P, ESCP, ESCP9, ESC/P 2 ...).
bool device_id_says_escp(const char* device_id);
