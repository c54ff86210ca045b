// The picture of a printout: continuous fanfold paper with round ink dots,
// as one PNG image with the perforations drawn on it, or as a PDF of a page
// a form.
//
// The paper is as wide as the carriage, with a quarter inch on either side,
// so the picture shows what fits on the printer's line and not what the
// stream asked for; it is as long as the printout says (paper_end). Each
// strike leaves a round dot 1/72 inch across, the width of a pin of a 9-pin
// head (pins 1/72 inch apart, so the dots of neighbouring pins touch); the
// columns of a 60-dpi image are 1/60 inch apart, so their dots stand a
// little apart, as on paper. A strike covers 75% of the paper under it, and
// strikes on strikes cover the rest again, so a dot struck twice is darker
// than a dot struck once, and overlaps darker than either.
//
// Every dot is placed exactly: its centre in pixels is the position times
// dpi / 720 across and dpi / 216 down, and each fraction of a pixel that
// occurs gets its own drawing of the dot, so no position is rounded at any
// resolution. The default, 240 dpi, shows every dot to the eye in any
// picture viewer: a dot is 3 1/3 pixels across and the columns of a 60-dpi
// image 4 pixels apart, and the columns of ESC K, L, Y and Z and of 80 dpi
// land on whole pixels; a page of 13.6-inch paper is 3384 x 2640 pixels.
// At 720 dpi every column of every density and every pin row (1/72 inch)
// lands on a whole pixel, and only feeds of 1/216 inch that are no
// multiple of three land on thirds.
//
// The picture is made in strips as the model settles its lines: a line's
// dots are drawn into a ring of pixel rows as deep as one dot, and every
// row that no later dot can reach goes out at once to zlib, which
// compresses it on several threads (zlib_blocks.h) into the PNG's one image
// or the PDF's page, each page an image of its own. PNG and PDF are written
// here around the image data: a few fixed chunks and objects. So the memory
// is the ring and the compressor's, whatever the paper's length and the
// resolution.
//
// Measured on the largest upright page (bench/encoders.cpp): libpng and
// libspng at their fastest level take 0.22 s to compress the page at 720
// dpi on one thread, and cairo's PNG and PDF 1.5 and 1.9 s, where the page
// must take at most 0.25 s with its drawing; on several threads zlib takes
// 0.07 s with the drawing, and no PNG library writes a zlib stream that way.
//
// Bounds: a picture of more than 2^28 pixels (a PNG, or all PDF pages
// together) is refused before anything is written, which bounds the work
// and the file by the paper that the model can produce: 250 inches of the
// 13.6-inch paper are 203 million pixels at the default resolution.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "preview/printer_model.h"

constexpr int default_dpi = 240;
constexpr int minimum_dpi = 30;
constexpr int maximum_dpi = 1440;
constexpr double default_page_inches = 11.0;
constexpr int32_t paper_margin = 180;  // 1/4 inch beside the carriage, in units across
constexpr int64_t picture_pixel_limit = int64_t{1} << 28;
constexpr unsigned char perforation_shade = 200;  // the dashes between forms on a PNG, on bare paper (255)

struct paper_size {
    int32_t width;   // units across (1/720 inch)
    int32_t length;  // units down (1/216 inch)
};

paper_size measure_paper(const printout& paper);

int32_t pixels_across(const paper_size& size, int dpi);
int64_t pixels_down(int32_t units_down, int dpi);

// Draws the ink of the paper's rows first_row to first_row + rows - 1 at
// dpi into `ink`, as a picture draws them: one byte a pixel, 0 bare paper,
// 255 full ink, rows of `stride` bytes, the paper's pixels_across used. The
// rows are cleared first.
void draw_ink(const printout& paper, int dpi, int64_t first_row, int rows, unsigned char* ink, int stride);

enum class write_status { written, too_large, cannot_write };

struct write_result {
    write_status status;
    std::string why;  // for a failure, a sentence for the user
    int pages = 0;    // PDF pages written
};

enum class picture_kind { png, pdf };

// The PDF's pages are the paper's forms (form_edges), each as long as its
// form; page k holds the pixel rows from its form's top edge (rounded to
// the nearest row) up to the next page's first row, so every row of the
// paper is on one page only. A printout without forms is one page.
struct page_span {
    int64_t first_row;
    int64_t rows;
    double points_high;  // the form's length
};
std::vector<page_span> layout_pages(const printout& paper, int dpi);
int pages_for(const printout& paper, int dpi);

// The most pixels a PNG has at the default resolution: image programs warn
// about a larger one or refuse it (Pillow, for one, at 89,478,485 pixels,
// as a defence against decompression bombs), and a PNG is one image. A
// longer paper (more than about 110 inches on the 13.6-inch carriage) is
// drawn at a lower resolution of those that keep 60-dpi columns on whole
// pixels, with a warning; a resolution asked for is kept, and a PDF is an
// image a page.
constexpr int64_t viewer_pixel_limit = 89478485;
constexpr int lower_dpis[] = {180, 120, 60, 30};

// The pixels of the picture of the measured paper at `dpi`.
int64_t picture_pixels(const printout& measured, picture_kind kind, int dpi);

// The resolution for a PNG of the measured paper when none was asked for:
// the default while the picture stays within viewer_pixel_limit, else the
// highest of lower_dpis within it.
int png_default_dpi(const printout& measured);

// Whether the picture of the measured paper can be made: written, or
// too_large with the reason and the resolution that would fit.
write_result check_picture_size(const printout& measured, picture_kind kind, int dpi);

// A picture being written: the paper's lines go in as the model settles
// them, top to bottom, and the rows go out as they are done.
struct picture;
struct picture_closer {
    void operator()(picture* p) const;
};
using picture_handle = std::unique_ptr<picture, picture_closer>;

// Starts the picture of the paper that `measured` describes (its carriage,
// its length, its forms) on `file`, which stays the caller's. A PNG is one
// 8-bit grey image, the perforations between its forms drawn on it; a PDF
// has a page a form (layout_pages).
picture_handle start_picture(picture_kind kind, const printout& measured, int dpi, std::FILE* file);

// Draws the dots of one settled line (all of one y, x ascending; lines come
// in rising y) and writes out the rows above their reach.
void add_line(picture& p, const dot* line, std::size_t count);

// Writes the rest of the paper and ends the file (without closing it).
write_result finish_picture(picture& p);

// The whole paper of an interpreted stream (its dots) at once, into `path`.
write_result write_picture(const printout& paper, picture_kind kind, int dpi, const char* path);
