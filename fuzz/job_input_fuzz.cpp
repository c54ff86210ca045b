// What a printer-app job brings in, in memory: a raster page's header and
// rows (checked as the server checks them, then made into bands whenever
// the check passes, so that the sanitizers see every read of a row), and
// the job's attribute values (the vendor values, page-ranges and the
// run's message in the client's terms). Every band must be well formed:
// each bit image no wider than the line and the page.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "printer_app/job_checks.h"
#include "printer_app/job_rules.h"
#include "printer_app/raster_bands.h"

namespace {

// Every bit-image command in `out` holds at most `width` columns.
void check_bands(const std::string& out, int width)
{
    for (size_t at = 0; at + 4 < out.size(); at++) {
        if (out[at] != '\r' || out[at + 1] != '\033')
            continue;
        int columns = static_cast<uint8_t>(out[at + 3]) | static_cast<uint8_t>(out[at + 4]) << 8;
        if (columns > width)
            std::abort();
        at += 4 + static_cast<size_t>(columns);
    }
}

void raster_page(FuzzedDataProvider& data)
{
    static constexpr int x_dpis[] = {60, 120, 240};
    raster_claim claim;
    claim.width = data.ConsumeIntegral<unsigned>() % (largest_raster_width * 2);
    claim.height = data.ConsumeIntegral<unsigned>() % 64;
    claim.bits_per_pixel = claim.bits_per_color = data.ConsumeBool() ? 1 : 8;
    claim.bytes_per_line = data.ConsumeBool() ? (claim.width * claim.bits_per_pixel + 7) / 8
                                              : data.ConsumeIntegral<unsigned>() % 4096;
    if (!raster_page_problem(claim).empty())
        return;
    // The rows PAPPL hands over: 1 bit a dot, at least as long as the
    // medium's header says, as raster_job.cpp makes them.
    int x_dpi = x_dpis[data.ConsumeIntegralInRange(0, 2)];
    int y_dpi = data.ConsumeBool() ? 216 : 72;
    int medium = data.ConsumeIntegralInRange(1, 3264);
    int bytes = std::max((medium + 7) / 8, static_cast<int>((claim.width + 7) / 8));
    raster_band band;
    start_bands(band, x_dpi, y_dpi, medium, data.ConsumeIntegralInRange(0, 3264), bytes);
    std::string out;
    std::vector<uint8_t> row(static_cast<size_t>(bytes));
    for (unsigned y = 0; y < claim.height; y++) {
        std::vector<uint8_t> given = data.ConsumeBytes<uint8_t>(row.size());
        std::copy(given.begin(), given.end(), row.begin());
        add_row(band, row.data(), out);
    }
    flush_band(band, out);
    check_bands(out, band.width);
}

void attribute_values(FuzzedDataProvider& data)
{
    static constexpr const char* names[] = {"tessaro-size",        "tessaro-darker", "tessaro-mirror",
                                            "tessaro-cut-columns", "tessaro-ansi",   "tessaro-text"};
    vendor_value value;
    value.kind = static_cast<value_kind>(data.ConsumeIntegralInRange(0, 3));
    value.count = data.ConsumeIntegral<int>();
    value.first = data.ConsumeIntegral<int>();
    value.text = data.ConsumeRandomLengthString(16);
    std::string name = data.ConsumeBool() ? names[data.ConsumeIntegralInRange(0, 5)]
                                          : data.ConsumeRandomLengthString(24);
    vendor_value_problem(name, value);
    vendor_default_problem(name, value.text);
    std::vector<std::pair<int, int>> ranges;
    int count = data.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; i++)
        ranges.emplace_back(data.ConsumeIntegral<int>(), data.ConsumeIntegral<int>());
    if (page_ranges_problem(ranges).empty() && pages_of_ranges(ranges).empty())
        std::abort();  // every list of ranges that passes makes a page list
    std::string file = data.ConsumeRandomLengthString(32);
    client_message(data.ConsumeRandomLengthString(200), file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    if (data.ConsumeBool())
        raster_page(data);
    else
        attribute_values(data);
    return 0;
}
