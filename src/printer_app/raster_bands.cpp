#include "printer_app/raster_bands.h"

#include <algorithm>

namespace {

bool twenty_four_pins(const raster_band& band)
{
    return band.y_dpi == 180;
}

bool dot(const raster_band& band, int row, int x)
{
    if (row >= band.rows_held)
        return false;
    const uint8_t* r = band.rows.data() + static_cast<size_t>(row) * static_cast<size_t>(band.bytes_per_line);
    int at = band.first_column + x;
    return (r[at / 8] & (0x80 >> (at % 8))) != 0;
}

// The columns of one pass of the pins over the rows first, first + step,
// ...: each a mask, bit 0 the top pin.
std::vector<uint32_t> pass_columns(const raster_band& band, int first, int step)
{
    int pins = twenty_four_pins(band) ? 24 : 8;
    std::vector<uint32_t> cols(static_cast<size_t>(band.width), 0);
    for (int x = 0; x < band.width; x++)
        for (int pin = 0; pin < pins; pin++)
            if (dot(band, first + pin * step, x))
                cols[static_cast<size_t>(x)] |= uint32_t{1} << pin;
    return cols;
}

// The bit-image command of the band's density and its columns, from the
// left end of the line (CR). Trailing blank columns are left out; a blank
// pass sends nothing.
void send_columns(const raster_band& band, const std::vector<uint32_t>& cols, std::string& out)
{
    int used = static_cast<int>(cols.size());
    while (used > 0 && cols[static_cast<size_t>(used - 1)] == 0)
        used--;
    if (used == 0)
        return;
    out += '\r';
    out += '\033';
    int bytes_a_column = 1;
    if (twenty_four_pins(band)) {
        out += '*';
        out += static_cast<char>(band.x_dpi == 120 ? 33 : band.x_dpi == 180 ? 39 : 40);
        bytes_a_column = 3;
    } else {
        out += band.x_dpi == 60 ? 'K' : band.x_dpi == 120 ? 'L' : 'Z';
    }
    out += static_cast<char>(used & 0xFF);
    out += static_cast<char>(used >> 8);
    for (int x = 0; x < used; x++) {
        uint32_t c = cols[static_cast<size_t>(x)];
        // The top pin is the top bit of a column's first byte.
        for (int byte = 0; byte < bytes_a_column; byte++) {
            uint8_t b = 0;
            for (int bit = 0; bit < 8; bit++)
                if ((c >> (byte * 8 + bit)) & 1)
                    b |= static_cast<uint8_t>(0x80 >> bit);
            out += static_cast<char>(b);
        }
    }
}

void send_pass(const raster_band& band, int first, int step, std::string& out)
{
    std::vector<uint32_t> cols = pass_columns(band, first, step);
    if (!strikes_every_other_column(band)) {
        send_columns(band, cols, out);
        return;
    }
    std::vector<uint32_t> second = split_neighbours(cols);
    send_columns(band, cols, out);
    send_columns(band, second, out);
}

void feed(std::string& out, int n)
{
    out += '\033';
    out += 'J';
    out += static_cast<char>(n);
}

}  // namespace

int band_rows(const raster_band& band)
{
    return band.y_dpi == 216 || twenty_four_pins(band) ? 24 : 8;
}

const pin_geometry& band_head(const raster_band& band)
{
    return twenty_four_pins(band) ? twenty_four_pin_head : nine_pin_head;
}

bool strikes_every_other_column(const raster_band& band)
{
    return band.x_dpi == (twenty_four_pins(band) ? 360 : 240);
}

raster_layout layout_of(int pins, bool narrow, int x_dpi, int y_dpi, int left_margin)
{
    raster_layout l{};
    if (pins == 24) {
        l.x_dpi = x_dpi == 120 || x_dpi == 360 ? x_dpi : 180;
        l.y_dpi = 180;
    } else {
        l.x_dpi = x_dpi == 60 || x_dpi == 240 ? x_dpi : 120;
        l.y_dpi = y_dpi == 216 ? 216 : 72;
    }
    l.first_column = std::max(0, left_margin) * l.x_dpi / 2540;
    l.line = narrow ? 8 * l.x_dpi : 136 * l.x_dpi / 10;
    return l;
}

std::vector<uint32_t> split_neighbours(std::vector<uint32_t>& columns)
{
    // A dot goes to the first pass unless that pass strikes its pin in the
    // column before; then the second pass takes it, whose column before
    // cannot hold the pin (that dot went to the first). A run of dots on a
    // pin alternates between the passes; a lone dot stays in the first.
    std::vector<uint32_t> second(columns.size(), 0);
    uint32_t before = 0;
    for (uint32_t& c : columns) {
        uint32_t clash = c & before;
        second[static_cast<size_t>(&c - columns.data())] = clash;
        c &= ~clash;
        before = c;
    }
    return second;
}

void start_bands(raster_band& band, int x_dpi, int y_dpi, int width, int max_width, int bytes_per_line,
                 int first_column)
{
    band.x_dpi = x_dpi;
    band.y_dpi = y_dpi;
    band.first_column = std::max(0, first_column);
    // The rows PAPPL hands over hold `bytes_per_line` bytes: no dot is read
    // past them, whatever width the page claims.
    band.bytes_per_line = std::max(bytes_per_line, 0);
    long long dots = std::min(static_cast<long long>(width), static_cast<long long>(band.bytes_per_line) * 8);
    band.width = static_cast<int>(
        std::clamp(dots - band.first_column, 0LL, static_cast<long long>(std::max(0, max_width))));
    band.rows.assign(static_cast<size_t>(band_rows(band)) * static_cast<size_t>(band.bytes_per_line), 0);
    band.rows_held = 0;
}

void add_row(raster_band& band, const uint8_t* row, std::string& out)
{
    std::copy(row, row + band.bytes_per_line,
              band.rows.begin() + static_cast<long>(band.rows_held) * band.bytes_per_line);
    if (++band.rows_held == band_rows(band))
        flush_band(band, out);
}

void flush_band(raster_band& band, std::string& out)
{
    if (band.rows_held == 0)
        return;
    if (band.y_dpi == 216) {
        // Three passes, each 1/216 inch below the last, then on by the rest
        // of the band's 24/216 inch.
        send_pass(band, 0, 3, out);
        feed(out, 1);
        send_pass(band, 1, 3, out);
        feed(out, 1);
        send_pass(band, 2, 3, out);
        feed(out, 22);
    } else {
        send_pass(band, 0, 1, out);
        feed(out, 24);  // 8/72 inch on the 9-pin head, 24/180 on the 24-pin one
    }
    band.rows_held = 0;
}
