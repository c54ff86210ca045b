#include "printer_app/raster_bands.h"

#include <algorithm>

namespace {

bool dot(const raster_band& band, int row, int x)
{
    if (row >= band.rows_held)
        return false;
    const uint8_t* r = band.rows.data() + static_cast<size_t>(row) * static_cast<size_t>(band.bytes_per_line);
    return (r[x / 8] & (0x80 >> (x % 8))) != 0;
}

// One pass of the 8 pins over the rows first, first + step, ...: the
// columns after the bit-image command of the band's density. Trailing blank
// columns are left out; a blank pass sends nothing.
void send_pass(const raster_band& band, int first, int step, std::string& out)
{
    std::vector<uint8_t> cols(static_cast<size_t>(band.width), 0);
    int used = 0;
    for (int x = 0; x < band.width; x++) {
        uint8_t c = 0;
        for (int pin = 0; pin < 8; pin++)
            if (dot(band, first + pin * step, x))
                c |= static_cast<uint8_t>(0x80 >> pin);
        cols[static_cast<size_t>(x)] = c;
        if (c != 0)
            used = x + 1;
    }
    if (used == 0)
        return;
    char letter = band.x_dpi == 60 ? 'K' : band.x_dpi == 120 ? 'L' : 'Z';
    out += '\r';
    out += '\033';
    out += letter;
    out += static_cast<char>(used & 0xFF);
    out += static_cast<char>(used >> 8);
    out.append(reinterpret_cast<const char*>(cols.data()), static_cast<size_t>(used));
}

void feed(std::string& out, int n216)
{
    out += '\033';
    out += 'J';
    out += static_cast<char>(n216);
}

}  // namespace

int band_rows(const raster_band& band)
{
    return band.y_dpi == 216 ? 24 : 8;
}

void start_bands(raster_band& band, int x_dpi, int y_dpi, int width, int max_width, int bytes_per_line)
{
    band.x_dpi = x_dpi;
    band.y_dpi = y_dpi;
    // The rows PAPPL hands over hold `bytes_per_line` bytes: no dot is read
    // past them, whatever width the page claims.
    band.bytes_per_line = std::max(bytes_per_line, 0);
    long long dots = std::min({static_cast<long long>(width), static_cast<long long>(max_width),
                               static_cast<long long>(band.bytes_per_line) * 8});
    band.width = static_cast<int>(std::max(dots, 0LL));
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
        feed(out, 24);  // 8/72 inch
    }
    band.rows_held = 0;
}
