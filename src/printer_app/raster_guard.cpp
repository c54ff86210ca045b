// PAPPL 1.3.1 reads a raster document straight from the client's request
// with libcups' raster stream, and trusts its page headers: a page 2^30 dots
// wide makes it allocate rows of that size, and a page that claims more rows
// than are sent makes it read on, one failed read a row, for as many rows as
// it claims (2^31 - 1: minutes of a processor, with the server's threads
// waiting). Its reads of the stream are libcups' functions, which this
// program defines in their place (the library calls them through its symbol
// table) and passes on to libcups:
// - the stream's reads are counted, and stop at largest_raster_document;
// - a header is checked (raster_page_problem); a page that is not read is
//   handed to PAPPL as an empty header, which ends the job (as "bad raster
//   data") before it allocates anything, and the problem is kept for the
//   job's message;
// - after a row that did not come, every further read fails at once, and so
//   does the next header: the job aborts, never ends "completed".
// One raster stream at a time in a thread (PAPPL reads it in the client's
// thread, which calls the raster callbacks too).
#include "printer_app/raster_guard.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dlfcn.h>
#include <string>

#include <cups/raster.h>

namespace {

struct raster_stream {
    cups_raster_t* raster = nullptr;
    cups_raster_iocb_t read = nullptr;  // the stream's own reads (PAPPL's httpRead)
    void* context = nullptr;
    unsigned long long bytes = 0;  // read so far
    bool no_sync = false;          // not raster at all: a sync word is made up, then the end
    int pages = 0;                 // headers that were read and passed
    unsigned announced = 0;        // the pages the first header announces (0: not told)
    raster_claim page;             // the page being read
    unsigned rows = 0;             // of its rows read
    bool cut = false;              // a read came short: nothing more is read
    std::string problem;
};

thread_local raster_stream* stream = nullptr;

template <typename function>
function next(const char* name)
{
    return reinterpret_cast<function>(dlsym(RTLD_NEXT, name));
}

ssize_t counted_read(void* context, unsigned char* buffer, size_t length)
{
    auto* s = static_cast<raster_stream*>(context);
    if (s->no_sync) {
        static constexpr unsigned char sync[] = {'R', 'a', 'S', '2'};
        size_t n = s->bytes < sizeof sync ? std::min(length, sizeof sync - static_cast<size_t>(s->bytes)) : 0;
        std::memcpy(buffer, sync + s->bytes, n);
        s->bytes += n;
        return static_cast<ssize_t>(n);
    }
    if (s->bytes + length > largest_raster_document) {
        if (s->problem.empty())
            s->problem = "The raster document is larger than the " + std::to_string(largest_raster_document >> 20) +
                         " MiB that this printer reads.";
        return -1;
    }
    ssize_t n = s->read(s->context, buffer, length);
    if (n > 0)
        s->bytes += static_cast<unsigned long long>(n);
    return n;
}

// Hands PAPPL a header that it refuses before it allocates anything.
unsigned refuse(cups_page_header2_t* header, const std::string& problem)
{
    if (stream->problem.empty())
        stream->problem = problem;
    stream->cut = true;
    std::memset(header, 0, sizeof *header);
    return 1;
}

}  // namespace

extern "C" cups_raster_t* cupsRasterOpenIO(cups_raster_iocb_t iocb, void* ctx, cups_mode_t mode)
{
    static auto open = next<cups_raster_t* (*)(cups_raster_iocb_t, void*, cups_mode_t)>("cupsRasterOpenIO");
    if (open == nullptr)
        return nullptr;
    if (mode != CUPS_RASTER_READ)
        return open(iocb, ctx, mode);
    auto* s = new raster_stream;
    s->read = iocb;
    s->context = ctx;
    cups_raster_t* raster = open(counted_read, s, mode);
    if (raster == nullptr) {
        // A document that does not begin as raster: a stream of no page
        // stands in for it, so that the job's callbacks run and tell why.
        s->no_sync = true;
        s->bytes = 0;
        s->problem = "The document is not PWG or Apple raster: it does not begin as one.";
        raster = open(counted_read, s, mode);
    }
    if (raster == nullptr) {
        delete s;
        return nullptr;
    }
    s->raster = raster;
    delete stream;  // one left open in this thread is not read any more
    stream = s;
    return raster;
}

extern "C" unsigned cupsRasterReadHeader2(cups_raster_t* r, cups_page_header2_t* h)
{
    static auto read_header = next<unsigned (*)(cups_raster_t*, cups_page_header2_t*)>("cupsRasterReadHeader2");
    if (read_header == nullptr)
        return 0;
    if (stream == nullptr || stream->raster != r)
        return read_header(r, h);
    std::string page = "page " + std::to_string(stream->pages + 1);
    if (stream->cut)
        return refuse(h, "The raster document ends on page " + std::to_string(stream->pages) + " after " +
                             std::to_string(stream->rows) + " of its " + std::to_string(stream->page.height) +
                             " rows.");
    unsigned long long before = stream->bytes;
    if (read_header(r, h) == 0) {
        if (stream->pages == 0)
            return refuse(h, "The raster document holds no page that can be read: it is damaged.");
        // libcups reads ahead: a header cut short shows in the bytes read
        // only when it was not yet in its buffer, and otherwise in the pages
        // that the first header announced.
        if (stream->bytes != before || static_cast<unsigned>(stream->pages) < stream->announced)
            return refuse(h, "The raster document ends after page " + std::to_string(stream->pages) +
                                 (stream->announced != 0
                                      ? " of the " + std::to_string(stream->announced) + " that it announces."
                                      : ", inside the next page's header."));
        return 0;  // the document's end
    }
    if (stream->pages == most_raster_pages)
        return refuse(h, "The raster document has more than the " + std::to_string(most_raster_pages) +
                             " pages that this printer prints in one job.");
    raster_claim claim;
    claim.width = h->cupsWidth;
    claim.height = h->cupsHeight;
    claim.bits_per_color = h->cupsBitsPerColor;
    claim.bits_per_pixel = h->cupsBitsPerPixel;
    claim.bytes_per_line = h->cupsBytesPerLine;
    claim.color_order = static_cast<unsigned>(h->cupsColorOrder);
    std::string problem = raster_page_problem(claim);
    if (!problem.empty()) {
        problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
        return refuse(h, problem + " (" + page + ").");
    }
    if (stream->pages == 0)
        stream->announced = h->cupsInteger[CUPS_RASTER_PWG_TotalPageCount];
    stream->pages++;
    stream->page = claim;
    stream->rows = 0;
    return 1;
}

extern "C" unsigned cupsRasterReadPixels(cups_raster_t* r, unsigned char* p, unsigned len)
{
    static auto read_pixels = next<unsigned (*)(cups_raster_t*, unsigned char*, unsigned)>("cupsRasterReadPixels");
    if (read_pixels == nullptr)
        return 0;
    if (stream == nullptr || stream->raster != r)
        return read_pixels(r, p, len);
    if (stream->cut)
        return 0;
    unsigned got = read_pixels(r, p, len);
    if (got < len)
        stream->cut = true;
    else
        stream->rows++;
    return got;
}

extern "C" void cupsRasterClose(cups_raster_t* r)
{
    static auto close = next<void (*)(cups_raster_t*)>("cupsRasterClose");
    if (stream != nullptr && stream->raster == r) {
        delete stream;
        stream = nullptr;
    }
    if (close != nullptr)
        close(r);
}

const char* raster_stream_problem()
{
    return stream != nullptr && !stream->problem.empty() ? stream->problem.c_str() : nullptr;
}

bool raster_stream_page(raster_claim& page)
{
    if (stream == nullptr || stream->pages == 0)
        return false;
    page = stream->page;
    return true;
}
