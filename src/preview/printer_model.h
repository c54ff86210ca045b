// The printer model: what an Epson-compatible 9-pin printer puts on
// continuous paper for a byte stream, as strikes of the print head's pins at
// exact positions. It knows no font and no graphics library; the renderer
// turns its dots into a picture.
//
// Units (those of a 9-pin printer, whose pins are 1/72 inch apart):
//   across: 1/720 inch, so that the columns of every bit-image density (60,
//           72, 80, 90, 120, 144 and 240 dots per inch) and every head
//           movement fall on whole units; x = 0 is the head's leftmost
//           position, a 60-dpi column is 12 units wide.
//   down:   1/216 inch, the finest paper step (ESC 3, ESC J); y = 0 is the
//           top edge of the first sheet, a pin is 3 units below the one
//           above it, and the head starts at the top of form, one power-on
//           line (1/6 inch) below that edge.
//
// Sequences understood (everything else is reported):
//   CR LF FF VT HT BS, NUL BEL SO SI DC1 DC2 DC3 DC4 CAN DEL (no effect on dots)
//   ESC @            reset to the power-on settings: the form length of the
//                    switches (model_limits), no skip over the perforation,
//                    and the current line becomes top of form
//   ESC 0 / 1 / 2    line spacing 1/8, 7/72, 1/6 inch
//   ESC 3 n, ESC A n line spacing n/216, n/72 inch
//   ESC J n, ESC j n feed n/216 inch forward, backward, once
//   ESC C n, ESC C 0 n  form length in 1-127 lines of the current spacing or in
//                    1-22 inches (else ignored and reported); the current line
//                    becomes top of form, and the skip over the perforation ends
//   ESC N n, ESC O   skip over the perforation n lines (1-127, less than the
//                    form), cancel it
//   ESC l n, ESC Q n left, right margin in 1/10-inch columns
//   ESC $ n1 n2      absolute head position (n1 + 256 n2)/60 inch from the left margin
//   ESC \ n1 n2      relative head position, signed, in 1/120 inch
//   ESC D .. NUL, ESC B .. NUL   tab stops across (32 at most), down (16 at most)
//   ESC f m n        skip n columns (m = 0) or n lines (m = 1)
//   ESC K / L / Y / Z n1 n2 data       bit image, modes 0 / 1 / 2 / 3 unless ESC ? reassigned
//   ESC * m n1 n2 data                 bit image, mode m: 0=60, 1=120, 2=120, 3=240,
//                                      4=80, 5=72, 6=90, 7=144 dots per inch
//   ESC ^ m n1 n2 data                 nine-pin image, two bytes a column, m = 0 (60) or 1 (120)
//   ESC ? c m        bit-image mode for ESC K/L/Y/Z
//   Text settings skipped by their lengths: ESC P M g x U t R E F G H 4 5 - W S T p ! k
//   I SP a s i w q r m / % 8 9 6 7 # = > < SO SI EM e, ESC b (tab channel list),
//   ESC : 0 n 0 and ESC & 0 n m with (m - n + 1) characters of 12 bytes.
//   ESC ( c nL nH data, a command of later printers, is skipped by its length and reported.
// Every bit-image column byte has bit 7 for the top pin. Modes 2 and 3 cannot
// fire a pin in two neighbouring columns: the second dot is left out and
// reported; mode 7 fires them as modes 1 and 5 do.
//
// The carriage is 13.6 inches unless the limits say otherwise: a pin that
// would strike right of the right margin is left out, as the printer leaves
// it out, and counted (dots_past_margin), not reported.
//
// Forms: the paper is cut into forms at their perforations, each form's top
// edge a power-on line (1/6 inch) above its top of form, where the paper
// was loaded. FF, VT past the last stop, a skip over the perforation and
// any feed past a form's end go on to the next form of the same length. A
// top of form set by ESC C or ESC @ where the head is at the top of form
// already changes only the length; set anywhere else, it begins a new form
// there, as the printer counts its forms from there on, and the form
// before ends at the new one's top edge, shorter than its length: so the
// forms always follow one another and every line lies on one form. A form
// so begun that nothing is struck on and that the paper is not fed
// through, as after a closing ESC @, is none of the paper. The printout
// lists the forms' edges (form_edges), the last form repeated down to the
// paper's end.
//
// Printable characters (32-126, 128-255) draw nothing: the head moves one
// 1/10-inch cell, past the right margin it starts a new line first, and the
// character is counted.
//
// The paper goes by in lines of 1/216 inch. The head never comes back more
// than an inch above the lowest line it has reached (ESC j stops there, with
// a report: fanfold paper in a tractor goes back no further), so a line more
// than an inch above it is settled: no later byte can strike it. Settled
// lines are handed over as they come (take_line) and forgotten, so the model
// holds only the lines of the last inch and a head's depth.
//
// Bounds, so that no stream can crash the model, make it loop or grow it:
// the work per byte is bounded (9 strikes at the most, and a form begun
// for each form that a feed passes); past 250 inches of paper (the head's
// lowest pin included) or past 64 MiB of stream, more than the densest
// images of a 9-pin printer need for that paper (240 dpi on every 1/216
// inch of the 13.6-inch line: about 44 MB), the model reports and stops,
// and takes no more bytes. Reports keep 16 bytes of the stream each, 100
// reports at most (the rest are counted). Strike counts stop at 255 (past
// 8 strikes a dot shows no paper anyway). The lines held are 256 of the
// carriage's width, a byte a position: at most 2.5 MB for the 13.6-inch
// carriage, of which only the part in use is touched. The forms' edges are
// 4 bytes a form, forms at least 1/216 inch long: less than half a
// megabyte for the 250 inches and the longest feed past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t units_across_per_inch = 720;
constexpr int32_t units_down_per_inch = 216;
constexpr int32_t pin_pitch = 3;                             // units down from one pin to the next
constexpr int32_t head_depth = 8 * pin_pitch;                // from the top pin to the ninth
constexpr int32_t top_of_form_depth = 36;                    // paper edge to the first print line
constexpr int32_t wide_carriage = 9792;                      // 13.6 inches across
constexpr int32_t reverse_feed_limit = units_down_per_inch;  // how far above its lowest line the head comes back
constexpr int32_t paper_length_limit = 250 * units_down_per_inch;
constexpr std::uint64_t stream_length_limit = std::uint64_t{64} << 20;
constexpr std::size_t report_limit = 100;
constexpr int most_strikes = 255;
constexpr std::size_t excerpt_length = 16;

// One position that the head struck, and how often.
struct dot {
    int32_t y;
    int16_t x;
    uint16_t strikes;
};

// A part of the stream that the model could not take as a printer would.
struct stream_report {
    std::size_t offset;  // of the first byte of the command concerned
    std::string what;
    std::string excerpt;  // hex of up to 16 bytes from the offset
};

struct printout {
    std::vector<dot> dots;  // every struck position once, by y, then x (interpret_stream only)
    std::vector<stream_report> reports;
    std::size_t reports_left_out = 0;  // past report_limit
    std::uint64_t characters_skipped = 0;
    std::uint64_t dots_past_margin = 0;  // pins left out right of the right margin
    int32_t carriage = wide_carriage;    // units across: the paper is this wide, and a margin
    int32_t paper_end = 0;               // units down: where the paper is torn off
    // Units down: the top edge of every form on the paper, rising from 0,
    // then the bottom edge of the last form (at or past paper_end); form k
    // runs from form_edges[k] to form_edges[k + 1]. Empty for a printout
    // that no model made.
    std::vector<int32_t> form_edges;
    std::uint64_t bytes_taken = 0;  // of the stream, up to where the model stopped
    bool stopped = false;           // a bound was reached; the rest was not taken
};

struct model_limits {
    int32_t carriage = wide_carriage;  // units across
    int32_t paper_length = paper_length_limit;
    int32_t form_length = 11 * units_down_per_inch;  // set by the printer's switches; ESC @ restores it
    std::uint64_t stream_length = stream_length_limit;
    bool keep_dots = true;  // false: only measure the paper and gather the reports
};

// The model takes the stream in pieces of any size, so that a stream of any
// length is read in bounded memory.
struct printer_model;
struct model_closer {
    void operator()(printer_model* model) const;
};
using model_handle = std::unique_ptr<printer_model, model_closer>;

model_handle start_model(const model_limits& limits = {});

// Takes bytes from the piece until it is used up, the model stops, or
// settled lines wait to be taken with take_line (they must be taken before
// more bytes come); returns how many it took.
std::size_t feed_model(printer_model& model, const unsigned char* bytes, std::size_t count);

// True once a bound is reached: the model takes no more bytes.
bool model_stopped(const printer_model& model);

// A line of paper that no later byte can strike: how often each position
// from first_x to first_x + count - 1 was struck (0: not at all).
struct settled_line {
    int32_t y;
    int32_t first_x;
    int32_t count;
    const uint8_t* strikes;
};

// Hands over the next settled line, which the model forgets; its counts
// stay as they are until the model is fed or asked again. False when no
// settled line waits. After finish_model every line is settled.
bool take_line(printer_model& model, settled_line* line);

// The struck positions of a line, x ascending, added to `dots`.
void line_dots(const settled_line& line, std::vector<dot>& dots);

// Ends the stream: reports a command that it cuts off, settles every line
// and hands over the printout (without its dots, which take_line gives).
// The model takes no more bytes after it.
printout finish_model(printer_model& model);

// Feeds the whole piece (up to where the model stops) and hands every line
// that settles on the way to `take`, as the model wants them taken; returns
// how many bytes it took.
template <class Take>
std::size_t feed_and_take(printer_model& model, const unsigned char* bytes, std::size_t count, Take&& take)
{
    std::size_t took = 0;
    settled_line line;
    while (took < count && !model_stopped(model)) {
        took += feed_model(model, bytes + took, count - took);
        while (take_line(model, &line))
            take(line);
    }
    return took;
}

// finish_model, and every line it settles handed to `take`.
template <class Take>
printout finish_and_take(printer_model& model, Take&& take)
{
    printout paper = finish_model(model);
    settled_line line;
    while (take_line(model, &line))
        take(line);
    return paper;
}

// The whole stream at once, every dot in the printout.
printout interpret_stream(const unsigned char* bytes, std::size_t count, const model_limits& limits = {});
printout interpret_stream(const std::string& bytes, const model_limits& limits = {});

// How often the position was struck; 0 for none.
int strikes_at(const printout& paper, int32_t x, int32_t y);

// One past the rightmost struck position (0 without dots).
int32_t widest_column(const printout& paper);
