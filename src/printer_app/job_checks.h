// What a job may ask for and what its documents may claim: the checks made
// when a job is sent (vendor attributes, page-ranges) and when its pages
// arrive (a raster page's header), and the run's messages put in the terms
// of the job's client. No server here, so that the tests and the fuzz target
// run them in memory; the server calls them from request_checks.cpp,
// raster_guard.cpp and the job formats.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A vendor attribute's values as the request sent them.
enum class value_kind { integer, boolean, text, other };
struct vendor_value {
    value_kind kind = value_kind::other;  // the value tag: integer, boolean, a text (name, keyword, text) or other
    int count = 0;                        // how many values were sent
    int first = 0;                        // the first value (a boolean as 0 or 1)
    std::string text;                     // the first value, when text
};

// Why the printer does not take `value` for the vendor attribute `name`
// (one integer in its range, or one boolean; either also as the text of
// one, "2" or "true", which is how a client that does not know the
// attribute sends it), in the client's terms; empty for a value it takes,
// and for a name that is not one of its own.
std::string vendor_value_problem(const std::string& name, const vendor_value& value);

// The same for a printer default of a vendor attribute, as PAPPL hands it
// over from Set-Printer-Attributes or the web page: as text ("3", "true";
// the web page's check box sends "on").
std::string vendor_default_problem(const std::string& name, const std::string& text);

// The highest page a page range may name: the page lists of the printing
// core stop there, and no document that the printer takes has that many.
constexpr int highest_page = 1000000000;

// Why the printer does not take these page-ranges (pairs of first and last
// page; a last page of `highest_page` or more is an open end); empty when
// every range names pages that a document may have.
std::string page_ranges_problem(const std::vector<std::pair<int, int>>& ranges);

// The message of a run that did not print, for the job's client: the spool
// file is "the document" and the command line's options are the job's
// attributes (--pages is page-ranges); the pointer to --help is left out.
std::string client_message(const std::string& message, const std::string& file);

// What a raster page's header claims, the fields the checks read.
struct raster_claim {
    unsigned width = 0;           // dots in a row
    unsigned height = 0;          // rows
    unsigned bits_per_color = 0;  // 1 or 8
    unsigned bits_per_pixel = 0;  // 1 or 8 (no colour: a 9-pin printer prints black)
    unsigned bytes_per_line = 0;  // must be what the width and the bits make
    unsigned color_order = 0;     // 0: chunked, the one order the server reads
};

// The largest raster page that a job may send, in dots: what a page costs
// the server to read (two rows of at most 8 KiB each, and the band of 24
// rows) stays small whatever the header claims. The widest page printed is
// 13.6 inches at 240 dots per inch (3264 dots), the longest 17 inches at 216
// rows per inch (3672 rows); a page past the medium in these bounds is
// clipped to it.
constexpr unsigned largest_raster_width = 8192;
constexpr unsigned largest_raster_height = 16384;
// The most pages one raster job may send.
constexpr int most_raster_pages = 1000;

// Why a raster page with this header is not read, in the client's terms;
// empty for a page that prints (clipped to the medium where it is larger).
std::string raster_page_problem(const raster_claim& claim);
