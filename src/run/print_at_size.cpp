// Hands the page to the printer for its size. Size 4 narrows the page by
// three columns and feeds the paper twice before and after the print.
#include "run/print_at_size.h"

#include <cstring>

#include "page/page_grid.h"
#include "printer/paper.h"
#include "printer/port.h"
#include "printer/sideways.h"
#include "printer/upright.h"

void print_at_size(char* page, int size, int double_strike, int cut_columns)
{
    paper_begin_page();
    if (size >= 1 && size <= 3) {
        static const int width_by_size[4] = {0, 4, 5, 8};
        print_upright(page, 1, width_by_size[size], double_strike);
        return;
    }
    if (cut_columns > 0 && size == 4)
        size = 5;
    if (cut_columns > 0)
        remove_left_columns(page, sideways_area, cut_columns);
    if (size == 4) {
        remove_left_columns(page, sideways_area, 3);
        send_line_feed();
        send_line_feed();
    }
    int result = print_sideways(page, 10, double_strike);
    // On forms the page end has gone on to the next top of form already.
    if (result != 1 && size == 4 && !paper_on_forms()) {
        send_line_feed();
        send_line_feed();
    }
}

int bands_at_size(const char* page, int size, int double_strike, int cut_columns)
{
    // A sideways print changes the page in place, so the dry run prints a
    // copy, from where the paper stands, which it leaves where it was.
    static char copy[page_block_size];
    std::memcpy(copy, page, page_block_size);
    paper_state paper = paper_now();
    port_begin_count();
    print_at_size(copy, size, double_strike, cut_columns);
    int bands = port_end_count();
    paper_restore(paper);
    return bands;
}
