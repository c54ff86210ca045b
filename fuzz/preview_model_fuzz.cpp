// Fuzz target over the preview's printer model: any bytes as a print
// stream, fed in pieces of varying size as a pipe delivers them, its lines
// taken as they settle. The model must end, keep within its bounds and hand
// over every dot once, in order, as it does for the whole stream at once.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "preview/printer_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Small bounds, so that the fuzzer reaches them within its input sizes;
    // the first byte also picks the carriage.
    model_limits limits;
    limits.paper_length = 30 * units_down_per_inch;
    limits.stream_length = 12000;
    limits.carriage = size > 0 && data[0] % 2 == 1 ? 8 * units_across_per_inch : wide_carriage;
    model_handle model = start_model(limits);
    // The first byte picks the piece size, so that commands are cut at
    // every place between two pieces; settled lines are taken as they come.
    size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    std::vector<dot> dots;
    auto take = [&](const settled_line& line) {
        if (line.count <= 0 || line.first_x < 0 || line.first_x + line.count > limits.carriage)
            std::abort();
        std::size_t before = dots.size();
        line_dots(line, dots);
        if (dots.size() == before)
            std::abort();  // a line is handed over only when struck
    };
    for (size_t at = 0; at < size && !model_stopped(*model);)
        at += feed_and_take(*model, data + at, at + piece < size ? piece : size - at, take);
    printout paper = finish_and_take(*model, take);

    if (paper.reports.size() > report_limit || paper.bytes_taken > limits.stream_length)
        std::abort();
    if (paper.paper_end > limits.paper_length + top_of_form_depth)
        std::abort();
    for (size_t i = 0; i < dots.size(); i++) {
        const dot& d = dots[i];
        if (d.strikes == 0 || d.x < 0 || d.x >= limits.carriage || d.y < 0 || d.y > limits.paper_length)
            std::abort();
        if (i > 0) {
            const dot& before = dots[i - 1];
            if (before.y > d.y || (before.y == d.y && before.x >= d.x))
                std::abort();  // every struck position once, by y, then x
        }
    }
    // The forms follow one another from the paper's top edge, each at least
    // a unit long, the last one ending at or past the paper's end.
    const std::vector<int32_t>& edges = paper.form_edges;
    if (edges.size() < 2 || edges[0] != 0 || edges.back() < paper.paper_end ||
        edges[edges.size() - 2] >= std::max(paper.paper_end, 1))
        std::abort();
    for (size_t k = 1; k < edges.size(); k++)
        if (edges[k] <= edges[k - 1])
            std::abort();
    for (const stream_report& r : paper.reports)
        if (r.offset > size || r.excerpt.size() > 3 * excerpt_length)
            std::abort();
    // The same bytes at once give the same paper.
    printout whole = interpret_stream(data, size, limits);
    if (whole.dots.size() != dots.size() || whole.reports.size() != paper.reports.size() ||
        whole.paper_end != paper.paper_end || whole.dots_past_margin != paper.dots_past_margin ||
        whole.form_edges != paper.form_edges)
        std::abort();
    for (size_t i = 0; i < dots.size(); i++)
        if (whole.dots[i].x != dots[i].x || whole.dots[i].y != dots[i].y || whole.dots[i].strikes != dots[i].strikes)
            std::abort();
    return 0;
}
