// Fuzz target over the preview's printer model: any bytes as a print
// stream, fed in pieces of varying size as a pipe delivers them. The model
// must end, keep within its bounds and hand over dots in order.
#include <cstdint>
#include <cstdlib>

#include "preview/printer_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Small bounds, so that the fuzzer reaches them within its input sizes.
    model_limits limits;
    limits.dot_positions = 4096;
    limits.paper_length = 30 * units_down_per_inch;
    model_handle model = start_model(limits);
    // The first byte picks the piece size, so that commands are cut at
    // every place between two pieces.
    size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    for (size_t at = 0; at < size; at += piece)
        feed_model(*model, data + at, at + piece < size ? piece : size - at);
    printout paper = finish_model(*model);

    if (paper.dots.size() > limits.dot_positions)
        std::abort();
    if (paper.reports.size() > report_limit)
        std::abort();
    for (size_t i = 0; i < paper.dots.size(); i++) {
        const dot& d = paper.dots[i];
        if (d.strikes == 0 || d.x < 0 || d.x >= carriage_width || d.y < 0 || d.y > limits.paper_length)
            std::abort();
        if (i > 0) {
            const dot& before = paper.dots[i - 1];
            if (before.y > d.y || (before.y == d.y && before.x >= d.x))
                std::abort();  // every struck position once, by y, then x
        }
    }
    for (const stream_report& r : paper.reports)
        if (r.offset > size || r.excerpt.size() > 3 * excerpt_length)
            std::abort();
    // The same bytes at once give the same paper.
    printout whole = interpret_stream(data, size, limits);
    if (whole.dots.size() != paper.dots.size() || whole.reports.size() != paper.reports.size())
        std::abort();
    return 0;
}
