// The command sequences that both printers build their bands from: the band
// header and the page end, sent through printer_out. Column runs are the
// port's own, which can take a run at once.
#include "printer/port.h"

#include "base/options.h"
#include "printer/paper.h"

// Bit-image command letter by density number.
static const int density_table[5] = {
    0,    // 0: no command
    'K',  // 1: bit image, 60 dots per inch
    'L',  // 2: bit image, 120 dots per inch
    0,    // 3: no command
    'Z',  // 4: bit image, 240 dots per inch
};

int density_letter(int density)
{
    return (density >= 0 && density < 5) ? density_table[density] : 0;
}

// ESC A 8 and the feed that every band begins with.
static void send_band_line(int feed)
{
    paper_before_band();  // the blank bands' line feeds, at the spacing they were counted in
    printer_out(27);      // ESC A 8: line spacing 8/72 inch, one band
    printer_out('A');
    printer_out(8);
    send_band_feed(feed);  // LF: a new band line; CR: the same line again
}

void send_band_header(int density, int feed, int n)
{
    send_band_line(feed);
    printer_out(27);  // ESC K n1 n2: bit image of n columns
    printer_out(density_letter(density));
    printer_out(n % 256);
    printer_out(n / 256);
}

void send_fitted_band_header(int density, int feed, int n)
{
    if (!extension.narrow_carriage || n <= narrow_line_columns) {
        send_band_header(density, feed, n);
        return;
    }
    send_band_line(feed);
    printer_out(27);  // ESC * 4 n1 n2: bit image of n columns at 80 dots per inch
    printer_out('*');
    printer_out(4);
    printer_out(n % 256);
    printer_out(n / 256);
}
