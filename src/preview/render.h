// The picture of a printout: continuous fanfold paper with round ink dots,
// as one PNG image or as a PDF of pages cut at the perforations.
//
// The paper is as wide as the widest dot needs, with a quarter inch on
// either side, and never narrower than 8.5 inches; it is as long as the
// printout says (paper_end). Each strike leaves a round dot 1/60 inch
// across (a pin of 1/72 inch plus the ribbon's spread): pins 1/72 inch apart
// overlap, and 60-dpi columns just touch, as on paper. A strike covers 75%
// of the paper under it, and strikes on strikes cover the rest again, so a
// dot struck twice is darker than a dot struck once, and overlaps darker
// than either.
//
// Every dot is placed exactly: its centre in pixels is the position times
// dpi / 240 across and dpi / 216 down, and each fraction of a pixel that
// occurs gets its own drawing of the dot, so no position is rounded at any
// resolution. The default, 720 dpi, is the least common multiple of 240
// and 72: every column of every bit-image density (1/60 to 1/240 inch) and
// every pin row (1/72 inch) lands on a whole pixel, and only feeds of
// 1/216 inch that are no multiple of three land on thirds. A full page of
// the largest upright print stays under 2 MB as PNG or PDF. Only 2160 dpi
// would put every 1/216-inch step on a whole pixel, at nine times the
// pixels.
//
// A PNG is one picture, which cairo limits to 32767 pixels a side: at the
// default resolution about 45 inches of paper; a longer paper asks for a
// lower --dpi or a PDF, whose pages are pictures of their own.
//
// The steps are separate: the model makes dots, draw_ink makes picture
// bytes (one byte of ink per pixel), and write_png / write_pdf make the file.
#pragma once

#include <cstdint>
#include <string>

#include "preview/printer_model.h"

constexpr int default_dpi = 720;
constexpr int minimum_dpi = 30;
constexpr int maximum_dpi = 1440;
constexpr double default_page_inches = 11.0;
constexpr int32_t paper_margin = 60;          // 1/4 inch beside the printed width
constexpr int32_t minimum_paper_width = 2040;  // 8.5 inches, in units across
// A PNG is one image: cairo draws images up to 32767 pixels a side, and the
// renderer allots at most this many bytes to one.
constexpr int64_t picture_byte_limit = int64_t{1} << 28;

struct paper_size {
    int32_t width;   // units across (1/240 inch)
    int32_t length;  // units down (1/216 inch)
};

paper_size measure_paper(const printout& paper);

int32_t pixels_across(const paper_size& size, int dpi);
int64_t pixels_down(int32_t units_down, int dpi);

// Draws the ink of the paper's rows first_row to first_row + rows - 1 at
// dpi into `ink`: one byte a pixel, 0 bare paper, 255 full ink, rows of
// `stride` bytes, `width` pixels used. The rows are cleared first.
void draw_ink(const printout& paper, int dpi, int64_t first_row, int rows, int width, unsigned char* ink,
              int stride);

enum class write_status { written, too_large, cannot_write };

struct write_result {
    write_status status;
    std::string why;  // for a failure, a sentence for the user
    int pages = 0;    // PDF pages written
};

// The whole paper as one 8-bit grey PNG.
write_result write_png(const printout& paper, int dpi, const char* path);

// The paper cut into pages of `page_inches`, each page its own image at dpi;
// page k holds the pixel rows from k * page_inches * dpi (rounded) up to the
// next page's first row, so every row of the paper is on one page only.
write_result write_pdf(const printout& paper, int dpi, double page_inches, const char* path);

// How many pages write_pdf makes of the paper.
int pages_for(const printout& paper, double page_inches);
