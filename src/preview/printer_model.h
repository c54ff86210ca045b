// The printer model: what an Epson-compatible 9-pin printer puts on
// continuous paper for a byte stream, as strikes of the print head's pins at
// exact positions. It knows no font and no graphics library; the renderer
// turns its dots into a picture.
//
// Units (those of a 9-pin printer, whose pins are 1/72 inch apart):
//   across: 1/240 inch, the finest column step (ESC Z); x = 0 is the head's
//           leftmost position, a 60-dpi column is 4 units wide.
//   down:   1/216 inch, the finest paper step (ESC 3, ESC J); y = 0 is the
//           top edge of the first sheet, a pin is 3 units below the one
//           above it, and the head starts at the top of form, one power-on
//           line (1/6 inch) below that edge.
//
// Sequences understood (everything else is reported):
//   CR LF FF VT HT BS, NUL BEL SO SI DC1 DC2 DC3 DC4 CAN DEL (no effect on dots)
//   ESC @            reset to the power-on settings; the current line becomes top of form
//   ESC 0 / 1 / 2    line spacing 1/8, 7/72, 1/6 inch
//   ESC 3 n, ESC A n line spacing n/216, n/72 inch
//   ESC J n, ESC j n feed n/216 inch forward, backward, once
//   ESC C n, ESC C 0 n  form length in lines or inches; the current line becomes top of form
//   ESC N n, ESC O   skip over the perforation n lines, cancel it
//   ESC l n, ESC Q n left, right margin in 1/10-inch columns
//   ESC $ n1 n2      absolute head position (n1 + 256 n2)/60 inch from the left margin
//   ESC \ n1 n2      relative head position, signed, in 1/120 inch
//   ESC D .. NUL, ESC B .. NUL   tab stops across (32 at most), down (16 at most)
//   ESC f m n        skip n columns (m = 0) or n lines (m = 1)
//   ESC K / L / Y / Z n1 n2 data       bit image, modes 0 / 1 / 2 / 3 unless ESC ? reassigned
//   ESC * m n1 n2 data                 bit image, mode m: 0=60, 1=120, 2=120, 3=240,
//                                      4=80, 5=72, 6=90 dots per inch
//   ESC ^ m n1 n2 data                 nine-pin image, two bytes a column, m = 0 (60) or 1 (120)
//   ESC ? c m        bit-image mode for ESC K/L/Y/Z
//   Text settings skipped by their lengths: ESC P M g x U t R E F G H 4 5 - W S T p ! k
//   I SP a s i w q r m / % 8 9 6 7 # = > < SO SI EM e, ESC b (tab channel list),
//   ESC : 0 n 0 and ESC & 0 n m with (m - n + 1) characters of 12 bytes.
//   ESC ( c nL nH data, a command of later printers, is skipped by its length and reported.
// Every bit-image column byte has bit 7 for the top pin. Modes 2 and 3 cannot
// fire a pin in two neighbouring columns: the second dot is left out and
// reported. Modes 5 and 6 step by 10/3 and 8/3 units; their columns are
// placed at the nearest unit.
//
// Printable characters (32-126, 128-255) draw nothing: the head moves one
// 1/10-inch cell, past the right margin it starts a new line first, and the
// character is counted.
//
// Bounds, so that no stream can crash the model, make it loop or grow it
// without limit: the work per byte is bounded; the carriage is 13.6 inches
// (dots right of the right margin are left out); past 250 inches of paper or
// past 4,194,304 distinct dot positions (8 bytes each) the model reports and
// stops; strikes wait in a batch of 262,144 (8 bytes each) before they are
// merged, and a merge copies only the part of the list from the batch's
// first line on. Reports keep 16 bytes of the stream each, 100 reports at
// most (the rest are counted). Strike counts stop at 65,535. So the model
// holds at most 32 MiB of dots, 2 MiB of batch and, while merging, a copy of
// at most the list: under 70 MiB however long or strange the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t units_across_per_inch = 240;
constexpr int32_t units_down_per_inch = 216;
constexpr int32_t pin_pitch = 3;             // units down from one pin to the next
constexpr int32_t top_of_form_depth = 36;    // paper edge to the first print line
constexpr int32_t carriage_width = 3264;     // 13.6 inches across
constexpr int32_t paper_length_limit = 250 * units_down_per_inch;
constexpr std::size_t dot_position_limit = std::size_t{1} << 22;
constexpr std::size_t report_limit = 100;
constexpr std::size_t excerpt_length = 16;

// One position that the head struck, and how often.
struct dot {
    int32_t y;
    int16_t x;
    uint16_t strikes;
};

// A part of the stream that the model could not take as a printer would.
struct stream_report {
    std::size_t offset;   // of the first byte of the command concerned
    std::string what;
    std::string excerpt;  // hex of up to 16 bytes from the offset
};

struct printout {
    std::vector<dot> dots;  // every struck position once, by y, then x
    std::vector<stream_report> reports;
    std::size_t reports_left_out = 0;   // past report_limit
    std::uint64_t characters_skipped = 0;
    int32_t paper_end = 0;   // units down: where the paper is torn off
    bool stopped = false;    // a bound was reached; the rest was not taken
};

struct model_limits {
    std::size_t dot_positions = dot_position_limit;
    int32_t paper_length = paper_length_limit;
};

// The model takes the stream in pieces of any size, so that a stream of any
// length is read in bounded memory.
struct printer_model;
struct model_closer {
    void operator()(printer_model* model) const;
};
using model_handle = std::unique_ptr<printer_model, model_closer>;

model_handle start_model(const model_limits& limits = {});
void feed_model(printer_model& model, const unsigned char* bytes, std::size_t count);
// Ends the stream: reports a command that it cuts off and hands over the
// printout. The model takes no more bytes after it.
printout finish_model(printer_model& model);

// The whole stream at once.
printout interpret_stream(const unsigned char* bytes, std::size_t count, const model_limits& limits = {});
printout interpret_stream(const std::string& bytes, const model_limits& limits = {});

// How often the position was struck; 0 for none.
int strikes_at(const printout& paper, int32_t x, int32_t y);

// One past the rightmost struck position (0 without dots).
int32_t widest_column(const printout& paper);
