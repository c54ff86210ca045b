// The band's bit image for the head and the quality of the print.
#include "printer/band.h"

#include "printer/paper.h"
#include "printer/port.h"
#include "base/check.h"
#include "base/options.h"

namespace {

enum class band_kind { draft, high, dots_24 };

band_kind kind = band_kind::draft;
int columns_due = 0;            // page columns the band announced
int columns_sent = 0;           // page columns that came
int16_t previous_run = 0;       // high: the last column sent, when it closes runs
int16_t previous_edge = 0;      // high: the last column sent, when its strokes widen to the right
uint32_t dots[most_band_dots];  // 24 pins: the band's dot columns until its end
int dot_count = 0;
int band_feed = 1;  // 24 pins: the feed the header is to begin with

// The 24-pin band on the 8-inch line: a band that fits goes at 180 dpi; a
// wider one (640 page columns, 10.7 inches) at 120 dpi, every two dot
// columns merged into one, 8 inches wide, as the 9-pin head squeezes it
// into an 80-dpi image.
void send_dots_24()
{
    const pin_geometry& head = twenty_four_pin_head;
    int mode = head.band_image_mode;
    int count = dot_count;
    if (extension.narrow_carriage && columns_due > narrow_line_columns) {
        mode = head.narrow_image_mode;
        for (int i = 0; i < count / 2; i++)
            dots[i] = dots[2 * i] | dots[2 * i + 1];
        count /= 2;
    }
    paper_before_band();  // the blank bands' line feeds, at the spacing they were counted in
    printer_out(27);      // ESC 3 20: line spacing 20/180 inch, one band of 8/72
    printer_out(head.band_spacing_letter);
    printer_out(head.band_spacing);
    send_band_feed(band_feed);  // LF: a new band line; CR: the same line again
    printer_out(27);            // ESC * m n1 n2: bit image of n columns, 3 bytes each
    printer_out('*');
    printer_out(mode);
    printer_out(count % 256);
    printer_out(count / 256);
    static int16_t bytes[most_band_dots * 3];
    const int unused_pins = head.pins - head.band_rows;
    const int per_column = head.bytes_per_dot_column;
    int16_t* out = bytes;
    for (int i = 0; i < count; i++) {
        const uint32_t column = dots[i] << unused_pins;  // the band on the top pins
        for (int b = per_column - 1; b >= 0; b--)
            *out++ = static_cast<int16_t>((column >> (8 * b)) & 0xFF);  // the top pins first
    }
    send_columns(bytes, per_column * count);
}

}  // namespace

const pin_geometry& print_head()
{
    return on_24_pins() ? twenty_four_pin_head : nine_pin_head;
}

bool on_24_pins()
{
    return extension.pins == 24;
}

void band_begin(int feed, int n)
{
    columns_due = n;
    columns_sent = 0;
    previous_run = 0;
    previous_edge = 0;
    dot_count = 0;
    band_feed = feed;
    if (on_24_pins()) {
        CHECK(n * twenty_four_pin_head.dots_per_page_column <= most_band_dots);
        kind = band_kind::dots_24;
    } else if (extension.high_quality && (!extension.narrow_carriage || n <= narrow_line_columns)) {
        // A band squeezed onto the 8-inch line is an 80-dpi image already;
        // the head has no image mode of twice that.
        kind = band_kind::high;
        send_band_header(2, feed, 2 * n);
    } else {
        kind = band_kind::draft;
        send_fitted_band_header(1, feed, n);
    }
}

void band_blank(int n)
{
    switch (kind) {
    case band_kind::draft:
        send_zeros(n);
        columns_sent += n;
        break;
    case band_kind::high:
        // The column before the blank ones widens the strokes that end
        // there; nothing between the blank ones.
        if (n > 0) {
            if (columns_sent > 0)
                send_columns(&previous_edge, 1);
            send_zeros(2 * n - 1);
            columns_sent += n;
            previous_run = 0;
            previous_edge = 0;
        }
        break;
    case band_kind::dots_24:
        for (int i = 0; i < n * twenty_four_pin_head.dots_per_page_column; i++)
            dots[dot_count++] = 0;
        columns_sent += n;
        break;
    }
}

void band_columns(const int16_t* cols, int n, high_fill fill)
{
    CHECK(kind != band_kind::dots_24);
    if (kind == band_kind::draft) {
        send_columns(cols, n);
        columns_sent += n;
        return;
    }
    // Each column after the one between it and the last one sent.
    static int16_t doubled[2 * 640];
    int m = 0;
    for (int i = 0; i < n; i++, columns_sent++) {
        if (columns_sent > 0) {
            const int16_t run = fill == high_fill::runs ? static_cast<int16_t>(previous_run & cols[i]) : 0;
            doubled[m++] = static_cast<int16_t>(run | (previous_edge & ~cols[i]));
        }
        doubled[m++] = cols[i];
        previous_run = fill == high_fill::runs ? cols[i] : 0;
        previous_edge = fill == high_fill::right_edges ? cols[i] : 0;
        if (m + 2 > 2 * 640) {
            send_columns(doubled, m);
            m = 0;
        }
    }
    send_columns(doubled, m);
}

void band_dots(const uint32_t* from, int count)
{
    CHECK(kind == band_kind::dots_24);
    CHECK(dot_count + count <= most_band_dots);
    for (int i = 0; i < count; i++)
        dots[dot_count++] = from[i];
    columns_sent = dot_count / twenty_four_pin_head.dots_per_page_column;
}

int band_dot_column()
{
    return dot_count;
}

void band_end()
{
    CHECK(columns_sent == columns_due);
    if (kind == band_kind::high) {
        // Past the band's last column nothing joins it; a stroke there widens.
        send_columns(&previous_edge, 1);
    }
    if (kind == band_kind::dots_24) {
        CHECK(dot_count == columns_due * twenty_four_pin_head.dots_per_page_column);
        send_dots_24();
    }
}
