// The 9-pin printer model: a byte-at-a-time interpreter of the stream, the
// head and paper movements, and the lines of the last inch of paper, which
// are handed over as they settle.
#include "preview/printer_model.h"

#include "preview/big_buffer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t cell_width = 72;        // one 1/10-inch character cell
constexpr int32_t power_on_spacing = 36;  // 1/6 inch
constexpr int32_t default_tab_step = 8 * cell_width;
// Lines held: every line from an inch above the lowest head line to the
// head's ninth pin below it, in a ring.
constexpr int32_t held_lines = 256;
static_assert(held_lines > reverse_feed_limit + head_depth);
constexpr int max_tabs = 32;
constexpr int max_vertical_tabs = 16;
constexpr std::size_t header_capacity = 8;
constexpr int most_form_lines = 127;  // ESC C n and ESC N n
constexpr int most_form_inches = 22;  // ESC C NUL n

enum class kind : uint8_t {
    unknown,
    settings,  // known text setting: parameters skipped
    reset,
    spacing_eighth,
    spacing_seven,
    spacing_sixth,
    spacing_n216,
    spacing_n72,
    feed,
    reverse_feed,
    image_letter,  // ESC K L Y Z
    image_mode,    // ESC *
    image_nine,    // ESC ^
    reassign,      // ESC ?
    form_length,   // ESC C, one or two parameters
    skip_perforation,
    cancel_skip,
    left_margin,
    right_margin,
    absolute,
    relative,
    skip_move,          // ESC f
    tab_list,           // ESC D
    vertical_tab_list,  // ESC B
    channel_list,       // ESC b c ... NUL
    user_characters,    // ESC & 0 n m, then characters
    extended,           // ESC ( c nL nH, then data
};

struct command_info {
    kind what = kind::unknown;
    uint8_t parameters = 0;
};

constexpr std::array<command_info, 128> make_command_table()
{
    std::array<command_info, 128> t{};
    auto set = [&t](char letter, kind what, int parameters) {
        t[static_cast<unsigned char>(letter)] = {what, static_cast<uint8_t>(parameters)};
    };
    set('@', kind::reset, 0);
    set('0', kind::spacing_eighth, 0);
    set('1', kind::spacing_seven, 0);
    set('2', kind::spacing_sixth, 0);
    set('3', kind::spacing_n216, 1);
    set('A', kind::spacing_n72, 1);
    set('J', kind::feed, 1);
    set('j', kind::reverse_feed, 1);
    set('K', kind::image_letter, 2);
    set('L', kind::image_letter, 2);
    set('Y', kind::image_letter, 2);
    set('Z', kind::image_letter, 2);
    set('*', kind::image_mode, 3);
    set('^', kind::image_nine, 3);
    set('?', kind::reassign, 2);
    set('C', kind::form_length, 1);
    set('N', kind::skip_perforation, 1);
    set('O', kind::cancel_skip, 0);
    set('l', kind::left_margin, 1);
    set('Q', kind::right_margin, 1);
    set('$', kind::absolute, 2);
    set('\\', kind::relative, 2);
    set('f', kind::skip_move, 2);
    set('D', kind::tab_list, 0);
    set('B', kind::vertical_tab_list, 0);
    set('b', kind::channel_list, 1);
    set('&', kind::user_characters, 3);
    set('(', kind::extended, 3);
    // Text settings: they change how characters look, never where dots go.
    for (char c : {'P', 'M', 'g', 'E', 'F', 'G', 'H', '4', '5', 'T', '8', '9', '6', '7', '#', '=', '>', '<'})
        set(c, kind::settings, 0);
    set('\x0E', kind::settings, 0);  // ESC SO
    set('\x0F', kind::settings, 0);  // ESC SI
    for (char c :
         {'x', 'U', 't', 'R', '-', 'W', 'S', 'p', '!', 'k', 'I', ' ', 'a', 's', 'i', 'w', 'q', 'r', 'm', '/', '%'})
        set(c, kind::settings, 1);
    set('\x19', kind::settings, 1);  // ESC EM: cut-sheet feeder
    set('e', kind::settings, 2);
    set(':', kind::settings, 3);
    return t;
}

constexpr std::array<command_info, 128> command_table = make_command_table();

// Column step of each ESC * mode in units, 720 / its dots per inch: 60,
// 120, 120, 240, 80, 72, 90 and 144 dpi.
constexpr int mode_count = 8;
constexpr int32_t mode_step[mode_count] = {12, 6, 6, 3, 9, 10, 8, 5};
constexpr bool mode_allows_adjacent[mode_count] = {true, true, false, false, true, true, true, true};

enum class phase : uint8_t {
    text,
    command,    // collecting the letter and parameters after ESC
    image,      // column bytes of a bit image
    skip_data,  // data of a command that draws nothing
    list,       // values of a NUL-terminated list
    list_full,  // a list reached its size: only its NUL may follow
};

}  // namespace

// A line of paper that the head has struck, in the ring: which line, and
// the span of x that its strikes lie in.
struct held_line {
    int32_t y = -1;  // -1: the slot is free
    int32_t first_x = 0;
    int32_t last_x = -1;
};

struct printer_model {
    model_limits limits;
    printout out;
    std::vector<std::size_t> open_reports;  // reports whose excerpt is not full yet

    // The lines held: strike counts of slot y % held_lines at x are at
    // (y % held_lines) * carriage + x.
    big_buffer<uint8_t> strikes;
    held_line lines[held_lines];
    bool slot_cleared[held_lines] = {};  // its counts are zero: it was cleared once
    int lines_in_use = 0;
    held_line handed;                     // the line last handed over, cleared before the next
    int32_t deepest = top_of_form_depth;  // the lowest line the head has stood on
    int32_t next_line = 0;                // no line above it waits to be taken
    bool finished = false;                // every line is settled

    // Head, paper and settings.
    int32_t x = 0;
    int32_t y = top_of_form_depth;
    int32_t line_spacing = power_on_spacing;
    int32_t page_top = top_of_form_depth;
    int32_t form = 0;                    // units down, the limits' form length at the start
    std::vector<int32_t> form_edges{0};  // the top edge of every form begun, rising
    bool form_untouched = false;         // the last form was begun by a command and holds nothing yet
    int32_t form_before = 0;             // the length of the form that the untouched one cut short
    int32_t skip_bottom = 0;             // units above the next top of form that a line feed skips
    int32_t left = 0;
    int32_t right = wide_carriage;
    int32_t tabs[max_tabs] = {};
    int tab_count = -1;  // -1: the power-on stops, every 8 cells
    int32_t vertical_tabs[max_vertical_tabs] = {};
    int vertical_tab_count = 0;
    uint8_t letter_mode[4] = {0, 1, 2, 3};  // ESC K L Y Z
    int32_t lowest = -1;                    // lowest struck row so far
    bool ended_by_form_feed = false;

    // The command being read.
    std::size_t offset = 0;  // of the byte being taken
    unsigned char current = 0;
    bool at_end = false;
    phase now = phase::text;
    std::size_t command_start = 0;
    unsigned char header[header_capacity] = {};
    std::size_t header_length = 0;
    std::size_t header_needed = 0;

    // A bit image in progress.
    uint32_t columns_left = 0;
    uint32_t column = 0;
    int32_t image_x = 0;
    int32_t image_step = 12;   // units from one column to the next
    int32_t image_last_x = 0;  // of its last column on the carriage
    uint32_t image_lines = 0;  // pins (bit 0 the top one) whose lines it has struck
    int bytes_per_column = 1;
    int byte_in_column = 0;
    unsigned char first_byte = 0;
    bool image_adjacent = true;
    uint16_t fired_before = 0;  // pins fired in the previous column
    uint32_t adjacent_left_out = 0;

    // Data skipped, and a list being read.
    std::size_t skip_left = 0;
    kind list_kind = kind::unknown;
    int list_count = 0;
    int list_limit = 0;
    int32_t list_values[max_tabs] = {};
};

void model_closer::operator()(printer_model* model) const
{
    delete model;
}

namespace {

std::string hex_of(const unsigned char* bytes, std::size_t count)
{
    std::string s;
    for (std::size_t i = 0; i < count; i++) {
        char two[4];
        std::snprintf(two, sizeof two, i == 0 ? "%02X" : " %02X", bytes[i]);
        s += two;
    }
    return s;
}

// `seen` holds the bytes from `offset` up to the current one; unless the
// excerpt is to end there, the following bytes join it as they arrive.
void report(printer_model& m, std::size_t offset, std::string what, const unsigned char* seen, std::size_t seen_count,
            bool more_follow = true)
{
    if (m.out.reports.size() >= report_limit) {
        m.out.reports_left_out++;
        return;
    }
    seen_count = std::min(seen_count, excerpt_length);
    m.out.reports.push_back({offset, std::move(what), hex_of(seen, seen_count)});
    if (seen_count < excerpt_length && more_follow)
        m.open_reports.push_back(m.out.reports.size() - 1);
}

// A report on the command being read, with its bytes so far. After a bit
// image the bytes that follow are no longer the command's: the excerpt is
// then its header alone.
void report_command(printer_model& m, std::string what, bool more_follow = true)
{
    report(m, m.command_start, std::move(what), m.header, m.header_length, more_follow);
}

std::size_t excerpt_bytes(const std::string& excerpt)
{
    return excerpt.empty() ? 0 : (excerpt.size() + 1) / 3;
}

void extend_open_reports(printer_model& m, unsigned char byte)
{
    if (m.open_reports.empty())
        return;
    std::size_t kept = 0;
    for (std::size_t index : m.open_reports) {
        std::string& excerpt = m.out.reports[index].excerpt;
        excerpt += excerpt.empty() ? hex_of(&byte, 1) : " " + hex_of(&byte, 1);
        if (excerpt_bytes(excerpt) < excerpt_length)
            m.open_reports[kept++] = index;
    }
    m.open_reports.resize(kept);
}

// Reports at the byte being taken (or at the end of the stream) and takes
// no more bytes.
void stop(printer_model& m, std::string what)
{
    report(m, m.offset, std::move(what), &m.current, m.at_end ? 0 : 1);
    m.out.stopped = true;
}

// Lines above this one are settled: the head cannot come back to them.
int32_t settled_above(const printer_model& m)
{
    return m.finished ? INT32_MAX : m.deepest - reverse_feed_limit;
}

std::size_t slot_of(int32_t y)
{
    return static_cast<uint32_t>(y) % held_lines;  // y is never negative
}

// Holds line y for the image being printed, from x to the image's end.
void hold_line(printer_model& m, int32_t y, int32_t x)
{
    held_line& line = m.lines[slot_of(y)];
    if (line.y != y) {
        // Lines are struck within an inch and a head's depth of each other,
        // and a settled line is taken before the head strikes again, so a
        // slot is free whenever a new line comes to it. Its counts are
        // cleared when it is first used (and after each line by
        // clear_handed): written at once, so that no page is first read from
        // the system's shared page of zeros and copied at its first write,
        // which makes the system interrupt every processor the program runs on.
        if (!m.strikes)  // made at the first strike: many streams strike nothing
            m.strikes = allocate_big<uint8_t>(static_cast<std::size_t>(held_lines) * m.limits.carriage);
        if (!m.slot_cleared[slot_of(y)]) {
            std::memset(&m.strikes[slot_of(y) * m.limits.carriage], 0, static_cast<std::size_t>(m.limits.carriage));
            m.slot_cleared[slot_of(y)] = true;
        }
        line.y = y;
        line.first_x = x;
        line.last_x = m.image_last_x;
        m.lines_in_use++;
        return;
    }
    line.first_x = std::min(line.first_x, x);
    line.last_x = std::max(line.last_x, m.image_last_x);
}

// Strikes the pins of `pins` (bit 15 the top pin) in the column at x. A
// pin's line is held once an image, at its first strike, up to the image's
// end, so that a strike itself is a count and nothing more.
void strike(printer_model& m, int32_t x, uint32_t pins)
{
    m.lowest = std::max(m.lowest, m.y + pin_pitch * (15 - __builtin_ctz(pins)));
    m.ended_by_form_feed = false;
    m.form_untouched = false;
    if (!m.limits.keep_dots)
        return;
    while (pins != 0) {
        int pin = __builtin_clz(pins) - 16;
        pins &= ~(0x8000u >> pin);
        int32_t y = m.y + pin * pin_pitch;
        if ((m.image_lines & (1u << pin)) == 0) {
            hold_line(m, y, x);
            m.image_lines |= 1u << pin;
        }
        uint8_t& count = m.strikes[slot_of(y) * m.limits.carriage + x];
        count += count < most_strikes;
    }
}

// ---- Forms ----------------------------------------------------------------
//
// A form's top edge (its perforation) lies top_of_form_depth above its top
// of form, as the paper was loaded. The forms follow one another down the
// paper: each ends where the next begins, so every line of paper lies on
// exactly one form.

// The head's line becomes the top of form of a new form, which begins
// where its top edge lies.
void begin_form(printer_model& m, int32_t top)
{
    m.page_top = top;
    m.form_edges.push_back(top - top_of_form_depth);
    m.form_untouched = false;  // the form before was fed through
}

// ESC C, ESC C NUL and ESC @: a form of `length` whose top of form is the
// head's line. At the top of form that already holds the head only the
// length changes (a print sets its form where it starts). Elsewhere the
// form in progress is cut short where the new one's top edge lies, since
// the printer counts its forms from there on; a new form that nothing is
// printed on or fed through, such as the one that a closing ESC @ begins,
// is dropped at the end.
void set_top_of_form(printer_model& m, int32_t length)
{
    if (m.y != m.page_top) {
        m.form_before = m.form;
        begin_form(m, m.y);
        m.form_untouched = true;
    }
    m.form = length;
    m.skip_bottom = 0;  // a new form length cancels the skip over the perforation
}

// Keeps page_top the top of form of the form that holds the head, each
// form passed on the way begun in turn.
void follow_pages(printer_model& m)
{
    while (m.y >= m.page_top + m.form)
        begin_form(m, m.page_top + m.form);
    m.deepest = std::max(m.deepest, m.y);
    // The head's ninth pin must still be on the paper.
    if (m.y + head_depth > m.limits.paper_length && !m.out.stopped)
        stop(m, "the paper would be longer than " + std::to_string(m.limits.paper_length / units_down_per_inch) +
                    " inches; the rest of the stream is not rendered");
}

void feed_paper(printer_model& m, int32_t units)
{
    m.y += units;
    m.ended_by_form_feed = false;
    follow_pages(m);
    // Skip over the perforation: a feed into the bottom margin goes on to
    // the next top of form.
    if (m.skip_bottom > 0 && m.y - m.page_top >= m.form - m.skip_bottom) {
        m.y = m.page_top + m.form;
        follow_pages(m);
    }
}

void line_feed(printer_model& m)
{
    feed_paper(m, m.line_spacing);
    m.x = m.left;
}

void form_feed(printer_model& m)
{
    m.y = m.page_top + m.form;
    m.x = m.left;
    follow_pages(m);
    m.ended_by_form_feed = true;
}

void vertical_tab(printer_model& m)
{
    if (m.vertical_tab_count == 0) {
        line_feed(m);
        return;
    }
    for (int i = 0; i < m.vertical_tab_count; i++) {
        if (m.page_top + m.vertical_tabs[i] > m.y) {
            m.y = m.page_top + m.vertical_tabs[i];
            m.x = m.left;
            m.ended_by_form_feed = false;
            follow_pages(m);
            return;
        }
    }
    form_feed(m);
}

void horizontal_tab(printer_model& m)
{
    if (m.tab_count < 0) {
        int32_t next = m.left + ((m.x - m.left) / default_tab_step + 1) * default_tab_step;
        if (next <= m.right)
            m.x = next;
        return;
    }
    for (int i = 0; i < m.tab_count; i++) {
        int32_t stop_at = m.left + m.tabs[i];
        if (stop_at > m.x) {
            if (stop_at <= m.right)
                m.x = stop_at;
            return;
        }
    }
}

void reset(printer_model& m)
{
    m.x = 0;
    m.line_spacing = power_on_spacing;
    // The form length of the printer's switches, from the head's line.
    set_top_of_form(m, m.limits.form_length);
    m.left = 0;
    m.right = m.limits.carriage;
    m.tab_count = -1;
    m.vertical_tab_count = 0;
    for (int i = 0; i < 4; i++)
        m.letter_mode[i] = static_cast<uint8_t>(i);
}

void printable(printer_model& m)
{
    if (m.x + cell_width > m.right) {
        m.x = m.left;
        feed_paper(m, m.line_spacing);
    }
    m.x += cell_width;
    m.out.characters_skipped++;
}

// ---- Bit images -----------------------------------------------------------

void start_image(printer_model& m, int32_t step, bool adjacent, int bytes_per_column, uint32_t columns)
{
    m.image_x = m.x;
    m.image_step = step;
    m.image_adjacent = adjacent;
    m.bytes_per_column = bytes_per_column;
    m.byte_in_column = 0;
    m.column = 0;
    m.columns_left = columns;
    m.fired_before = 0;
    m.adjacent_left_out = 0;
    m.image_lines = 0;
    m.image_last_x = std::min(m.image_x + static_cast<int32_t>(columns > 0 ? columns - 1 : 0) * step,
                              m.limits.carriage - 1);
    m.now = columns > 0 ? phase::image : phase::text;
}

// Where a column of the image lies: every density's step is a whole number
// of units. Past the carriage it is the carriage's end.
int32_t column_x(const printer_model& m, uint32_t column)
{
    // At most 65535 columns of 12 units: no overflow.
    return std::min(m.image_x + static_cast<int32_t>(column) * m.image_step, m.limits.carriage);
}

void end_image(printer_model& m)
{
    // The head cannot travel past the end of the carriage.
    m.x = column_x(m, m.column);
    if (m.adjacent_left_out > 0)
        report_command(m,
                       std::to_string(m.adjacent_left_out) +
                           " dots follow a dot of the same pin in the column before; this mode cannot print "
                           "them, so they are left out",
                       false);
    m.now = phase::text;
}

// Fires the pins of one column: bits 15..7 are pins 1 to 9 (bit 15 the top).
void fire_column(printer_model& m, uint16_t pins)
{
    if (!m.image_adjacent) {
        uint16_t blocked = pins & m.fired_before;
        if (blocked != 0)
            m.adjacent_left_out += static_cast<uint32_t>(__builtin_popcount(blocked));
        pins = static_cast<uint16_t>(pins & ~blocked);
    }
    m.fired_before = pins;
    if (pins != 0) {
        int32_t cx = column_x(m, m.column);
        if (cx >= m.right)
            m.out.dots_past_margin += static_cast<uint32_t>(__builtin_popcount(pins));
        else
            strike(m, cx, pins);
    }
    m.column++;
    m.columns_left--;
    if (m.columns_left == 0)
        end_image(m);
}

void image_byte(printer_model& m, unsigned char byte)
{
    if (m.bytes_per_column == 1) {
        fire_column(m, static_cast<uint16_t>(byte << 8));
        return;
    }
    if (m.byte_in_column == 0) {
        m.first_byte = byte;
        m.byte_in_column = 1;
        return;
    }
    m.byte_in_column = 0;
    fire_column(m, static_cast<uint16_t>((m.first_byte << 8) | (byte & 0x80)));
}

// ---- Commands -------------------------------------------------------------

void begin_skip(printer_model& m, std::size_t count)
{
    m.skip_left = count;
    m.now = count > 0 ? phase::skip_data : phase::text;
}

void begin_list(printer_model& m, kind what, int limit)
{
    m.list_kind = what;
    m.list_count = 0;
    m.list_limit = limit;
    m.now = phase::list;
}

void end_list(printer_model& m)
{
    if (m.list_kind == kind::tab_list) {
        m.tab_count = m.list_count;
        for (int i = 0; i < m.list_count; i++)
            m.tabs[i] = m.list_values[i] * cell_width;
    } else if (m.list_kind == kind::vertical_tab_list) {
        m.vertical_tab_count = m.list_count;
        for (int i = 0; i < m.list_count; i++)
            m.vertical_tabs[i] = m.list_values[i] * m.line_spacing;
    }
    m.now = phase::text;
}

void list_byte(printer_model& m, unsigned char byte)
{
    if (byte == 0) {
        end_list(m);
        return;
    }
    // Stops must rise; a value that does not ends the list.
    if (m.list_count > 0 && byte <= m.list_values[m.list_count - 1]) {
        end_list(m);
        return;
    }
    m.list_values[m.list_count++] = byte;
    if (m.list_count == m.list_limit) {
        end_list(m);
        m.now = phase::list_full;
    }
}

// ESC C n (lines of the current spacing) and ESC C NUL n (inches): a
// length out of the printer's range leaves the form as it is.
void form_length_command(printer_model& m, int n, bool inches)
{
    if (inches ? n < 1 || n > most_form_inches : n < 1 || n > most_form_lines || m.line_spacing == 0) {
        report_command(m, inches ? "ESC C NUL asks for a form length outside 1 to 22 inches; the printer ignores it"
                                 : "ESC C asks for a form length outside 1 to 127 lines, or the line spacing is 0; "
                                   "the printer ignores it");
        return;
    }
    set_top_of_form(m, inches ? n * units_down_per_inch : n * m.line_spacing);
}

void run_command(printer_model& m)
{
    const unsigned char* p = m.header + 2;  // the parameters
    const unsigned char letter = m.header[1];
    const command_info info = command_table[letter];
    m.now = phase::text;
    switch (info.what) {
    case kind::unknown:
        break;  // reported when the letter came
    case kind::settings:
        break;
    case kind::reset:
        reset(m);
        break;
    case kind::spacing_eighth:
        m.line_spacing = 27;
        break;
    case kind::spacing_seven:
        m.line_spacing = 21;
        break;
    case kind::spacing_sixth:
        m.line_spacing = 36;
        break;
    case kind::spacing_n216:
        m.line_spacing = p[0];
        break;
    case kind::spacing_n72:
        m.line_spacing = p[0] * 3;
        break;
    case kind::feed:
        feed_paper(m, p[0]);
        break;
    case kind::reverse_feed:
        if (m.y - p[0] < settled_above(m))
            report_command(m,
                           "ESC j feeds the paper back more than an inch above the lowest line printed; "
                           "fanfold paper goes back no further, so it stops there");
        m.y = std::max({m.page_top, settled_above(m), m.y - p[0]});
        break;
    case kind::image_letter: {
        int slot = letter == 'K' ? 0 : letter == 'L' ? 1 : letter == 'Y' ? 2 : 3;
        int mode = m.letter_mode[slot];
        start_image(m, mode_step[mode], mode_allows_adjacent[mode], 1, p[0] + 256u * p[1]);
        break;
    }
    case kind::image_mode: {
        uint32_t columns = p[1] + 256u * p[2];
        if (p[0] < mode_count) {
            start_image(m, mode_step[p[0]], mode_allows_adjacent[p[0]], 1, columns);
            break;
        }
        // Modes of 24- and 48-pin printers carry 3 or 6 bytes a column.
        std::size_t per_column = (p[0] >= 32 && p[0] <= 40) ? 3 : (p[0] >= 71 && p[0] <= 73) ? 6 : 1;
        report_command(m, "bit-image mode " + std::to_string(p[0]) +
                              " is not one of a 9-pin printer; its data is skipped");
        begin_skip(m, columns * per_column);
        break;
    }
    case kind::image_nine: {
        uint32_t columns = p[1] + 256u * p[2];
        if (p[0] <= 1) {
            start_image(m, p[0] == 0 ? 12 : 6, true, 2, columns);
            break;
        }
        report_command(m, "nine-pin image mode " + std::to_string(p[0]) + " is unknown; its data is skipped");
        begin_skip(m, 2u * columns);
        break;
    }
    case kind::reassign: {
        const char* letters = "KLYZ";
        int slot = -1;
        for (int i = 0; i < 4; i++)
            if (p[0] == static_cast<unsigned char>(letters[i]))
                slot = i;
        if (slot >= 0 && p[1] < mode_count)
            m.letter_mode[slot] = p[1];
        else
            report_command(m, "ESC ? names no bit-image letter and mode of a 9-pin printer");
        break;
    }
    case kind::form_length:
        if (m.header_length == 3 && p[0] == 0) {
            m.header_needed = 4;  // ESC C 0 n: in inches
            m.now = phase::command;
            break;
        }
        form_length_command(m, m.header_length == 4 ? p[1] : p[0], m.header_length == 4);
        break;
    case kind::skip_perforation:
        // Out of its range the printer ignores it; encoders send ESC N 0
        // for no skip at all.
        if (p[0] > 0 && p[0] <= most_form_lines && p[0] * m.line_spacing < m.form)
            m.skip_bottom = p[0] * m.line_spacing;
        break;
    case kind::cancel_skip:
        m.skip_bottom = 0;
        break;
    case kind::left_margin:
        if (p[0] * cell_width < m.right) {
            m.left = p[0] * cell_width;
            m.x = std::max(m.x, m.left);
        }
        break;
    case kind::right_margin:
        if (p[0] * cell_width > m.left && p[0] * cell_width <= m.limits.carriage)
            m.right = p[0] * cell_width;
        break;
    case kind::absolute: {
        int32_t to = m.left + (p[0] + 256 * p[1]) * 12;  // 1/60 inch
        if (to <= m.right)
            m.x = to;
        break;
    }
    case kind::relative: {
        int32_t to = m.x + static_cast<int16_t>(p[0] | (p[1] << 8)) * 6;  // 1/120 inch
        if (to >= m.left && to <= m.right)
            m.x = to;
        break;
    }
    case kind::skip_move:
        if (p[0] == 0 || p[0] == '0') {
            m.x = std::min(m.x + p[1] * cell_width, m.right);
        } else {
            for (int i = 0; i < p[1] && !m.out.stopped; i++)
                line_feed(m);
        }
        break;
    case kind::tab_list:
        begin_list(m, kind::tab_list, max_tabs);
        break;
    case kind::vertical_tab_list:
        begin_list(m, kind::vertical_tab_list, max_vertical_tabs);
        break;
    case kind::channel_list:
        begin_list(m, kind::channel_list, max_vertical_tabs);
        break;
    case kind::user_characters:
        // 9-pin characters: an attribute byte and 11 columns each.
        begin_skip(m, p[2] >= p[1] ? (p[2] - p[1] + 1u) * 12u : 0u);
        break;
    case kind::extended: {
        std::size_t length = p[1] + 256u * p[2];
        report_command(m, "ESC ( is a command of later printers, not of a 9-pin one; skipped by its length");
        begin_skip(m, length);
        break;
    }
    }
}

void command_byte(printer_model& m, unsigned char byte)
{
    m.header[m.header_length++] = byte;  // no command is longer than the header
    if (m.header_length == 2) {
        if (byte == 27) {
            // ESC ESC: the first one stood alone; start over with the second.
            report(m, m.command_start, "ESC followed by ESC", m.header, 2);
            m.command_start = m.offset;
            m.header_length = 1;
            return;
        }
        command_info info = byte < 128 ? command_table[byte] : command_info{};
        if (info.what == kind::unknown) {
            char name[32];
            if (byte > 32 && byte < 127)
                std::snprintf(name, sizeof name, "ESC %c", byte);
            else
                std::snprintf(name, sizeof name, "ESC 0x%02X", byte);
            report(m, m.command_start,
                   std::string("unknown command ") + name +
                       "; its parameters, if any, are "
                       "read as text",
                   m.header, 2);
            m.now = phase::text;
            return;
        }
        m.header_needed = 2 + info.parameters;
    }
    if (m.header_length >= m.header_needed)
        run_command(m);
}

// One byte of text: a control code or a printable character.
void text_byte(printer_model& m, unsigned char byte)
{
    switch (byte) {
    case 27:
        m.now = phase::command;
        m.command_start = m.offset;
        m.header[0] = byte;
        m.header_length = 1;
        m.header_needed = 2;
        return;
    case 13:
        m.x = m.left;
        return;
    case 10:
        line_feed(m);
        return;
    case 12:
        form_feed(m);
        return;
    case 11:
        vertical_tab(m);
        return;
    case 9:
        horizontal_tab(m);
        return;
    case 8:
        if (m.x - cell_width >= m.left)
            m.x -= cell_width;
        return;
    case 0:    // NUL
    case 7:    // bell
    case 14:   // double width for the line
    case 15:   // condensed
    case 17:   // select printer
    case 18:   // cancel condensed
    case 19:   // deselect printer
    case 20:   // cancel double width
    case 24:   // cancel the line buffer of text
    case 127:  // delete a character of text
        return;
    default:
        break;
    }
    if (byte < 32) {
        char what[48];
        std::snprintf(what, sizeof what, "unknown control code 0x%02X", byte);
        report(m, m.offset, what, &byte, 1);
        return;
    }
    printable(m);
}

void take_byte(printer_model& m, unsigned char byte)
{
    switch (m.now) {
    case phase::text:
        text_byte(m, byte);
        break;
    case phase::command:
        command_byte(m, byte);
        break;
    case phase::image:
        image_byte(m, byte);
        break;
    case phase::skip_data:
        if (--m.skip_left == 0)
            m.now = phase::text;
        break;
    case phase::list:
        list_byte(m, byte);
        break;
    case phase::list_full:
        m.now = phase::text;
        if (byte != 0)
            text_byte(m, byte);
        break;
    }
}

void report_cut_off(printer_model& m)
{
    std::string what;
    switch (m.now) {
    case phase::text:
    case phase::list_full:
        return;
    case phase::command:
        what = "the stream ends inside a command, " + std::to_string(m.header_needed - m.header_length) +
               " of its bytes missing";
        break;
    case phase::image:
        what = "the stream ends inside a bit image: it announces " + std::to_string(m.column + m.columns_left) +
               " columns, " + std::to_string(m.columns_left) + " of them missing";
        break;
    case phase::skip_data:
        what = "the stream ends inside the data of a command, " + std::to_string(m.skip_left) + " bytes missing";
        break;
    case phase::list:
        what = "the stream ends inside a list without its closing NUL";
        break;
    }
    report_command(m, what);
}

// The top edges of the forms that the paper holds, and the bottom edge of
// the last: every form begun up to the paper's end (a form that a closing
// form feed brings up begins where the paper is torn off, and holds none
// of it), but one that a command began at the end with nothing on it (a
// closing ESC @ begins such a form at the head's line); past the last one
// begun, forms of its length until the paper ends.
std::vector<int32_t> form_edges_to_the_end(printer_model& m)
{
    std::vector<int32_t> edges = std::move(m.form_edges);
    int32_t length = m.form;
    if (m.form_untouched) {
        edges.pop_back();
        length = m.form_before;
    }
    for (std::size_t k = 1; k < edges.size(); k++)
        if (edges[k] >= m.out.paper_end) {
            edges.resize(k + 1);
            return edges;
        }
    do
        edges.push_back(edges.back() + length);
    while (edges.back() < m.out.paper_end);
    return edges;
}

// Forgets the counts of the line last handed over.
void clear_handed(printer_model& m)
{
    held_line& h = m.handed;
    if (h.y < 0)
        return;
    std::memset(&m.strikes[slot_of(h.y) * m.limits.carriage + h.first_x], 0,
                static_cast<std::size_t>(h.last_x - h.first_x + 1));
    h = held_line{};
}

}  // namespace

model_handle start_model(const model_limits& limits)
{
    model_handle m(new printer_model);
    m->limits = limits;
    m->limits.carriage = std::clamp<int32_t>(limits.carriage, 1, INT16_MAX);  // dot x is 16 bits
    m->right = m->limits.carriage;
    m->out.carriage = m->limits.carriage;
    m->limits.form_length = std::clamp<int32_t>(limits.form_length, 1, paper_length_limit);
    m->form = m->limits.form_length;
    return m;
}

std::size_t feed_model(printer_model& m, const unsigned char* bytes, std::size_t count)
{
    clear_handed(m);
    std::size_t i = 0;
    while (i < count && !m.out.stopped) {
        if (m.offset >= m.limits.stream_length) {
            stop(m, "the stream is longer than " + std::to_string(m.limits.stream_length >> 20) +
                        " MiB, more than any print on the paper needs; the rest is not read");
            break;
        }
        if (m.now == phase::image && m.bytes_per_column == 1 && m.open_reports.empty()) {
            // The columns of an image, as many as there are at once: they
            // neither move the paper nor open a report.
            std::size_t run = std::min<uint64_t>({count - i, m.columns_left, m.limits.stream_length - m.offset});
            for (std::size_t k = 0; k < run; k++)
                fire_column(m, static_cast<uint16_t>(bytes[i + k] << 8));
            m.current = bytes[i + run - 1];
            m.offset += run;
            i += run;
            continue;
        }
        int32_t settled = settled_above(m);
        m.current = bytes[i];
        extend_open_reports(m, bytes[i]);
        take_byte(m, bytes[i]);
        m.offset++;
        i++;
        // Lines that settled must be taken before the head strikes again.
        if (m.lines_in_use > 0 && settled_above(m) != settled)
            break;
    }
    return i;
}

bool model_stopped(const printer_model& m)
{
    return m.out.stopped;
}

bool take_line(printer_model& m, settled_line* line)
{
    clear_handed(m);
    int32_t settled = settled_above(m);
    // Every line held lies within held_lines of the first one that waits.
    while (m.lines_in_use > 0 && m.next_line < settled) {
        int32_t y = m.next_line++;
        held_line& held = m.lines[slot_of(y)];
        if (held.y != y)
            continue;
        *line = {y, held.first_x, held.last_x - held.first_x + 1,
                 &m.strikes[slot_of(y) * m.limits.carriage + held.first_x]};
        m.handed = held;
        held = held_line{};
        m.lines_in_use--;
        return true;
    }
    if (m.lines_in_use == 0 && settled != INT32_MAX)
        m.next_line = std::max(m.next_line, settled);
    return false;
}

void line_dots(const settled_line& line, std::vector<dot>& dots)
{
    // Eight positions at a time: the high bit of every byte of `struck` is
    // set where a position holds a strike, so only those are visited (a
    // 60-dpi image strikes one position in twelve).
    constexpr uint64_t low_seven = 0x7F7F7F7F7F7F7F7FULL;
    int32_t i = 0;
    // The byte of a word that comes first in memory is its lowest only on a
    // little-endian machine; elsewhere every position is looked at.
    for (; std::endian::native == std::endian::little && i + 8 <= line.count; i += 8) {
        uint64_t word;
        std::memcpy(&word, line.strikes + i, sizeof word);
        uint64_t struck = (((word & low_seven) + low_seven) | word) & ~low_seven;
        while (struck != 0) {
            int32_t at = i + std::countr_zero(struck) / 8;
            dots.push_back({line.y, static_cast<int16_t>(line.first_x + at), line.strikes[at]});
            struck &= struck - 1;
        }
    }
    for (; i < line.count; i++)
        if (line.strikes[i] != 0)
            dots.push_back({line.y, static_cast<int16_t>(line.first_x + i), line.strikes[i]});
}

printout finish_model(printer_model& m)
{
    if (!m.out.stopped)
        report_cut_off(m);
    m.at_end = true;
    m.finished = true;
    m.open_reports.clear();
    // The paper is torn off one line below the last line used, or at the
    // perforation that a closing form feed brought up.
    int32_t lowest_dot = m.lowest >= 0 ? m.lowest + pin_pitch : 0;
    if (m.ended_by_form_feed)
        m.out.paper_end = std::max(lowest_dot + top_of_form_depth, m.page_top - top_of_form_depth);
    else
        m.out.paper_end = std::max(lowest_dot, m.y) + top_of_form_depth;
    m.out.paper_end = std::min(m.out.paper_end, m.limits.paper_length + top_of_form_depth);
    m.out.form_edges = form_edges_to_the_end(m);
    m.out.bytes_taken = m.offset;
    printout result = std::move(m.out);
    m.out = printout{};
    m.out.stopped = true;
    return result;
}

printout interpret_stream(const unsigned char* bytes, std::size_t count, const model_limits& limits)
{
    model_handle m = start_model(limits);
    std::vector<dot> dots;
    auto keep = [&dots](const settled_line& line) { line_dots(line, dots); };
    feed_and_take(*m, bytes, count, keep);
    printout paper = finish_and_take(*m, keep);
    paper.dots = std::move(dots);
    return paper;
}

printout interpret_stream(const std::string& bytes, const model_limits& limits)
{
    return interpret_stream(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), limits);
}

int strikes_at(const printout& paper, int32_t x, int32_t y)
{
    auto it = std::lower_bound(paper.dots.begin(), paper.dots.end(), std::pair<int32_t, int32_t>{y, x},
                               [](const dot& d, std::pair<int32_t, int32_t> key) {
                                   return d.y != key.first ? d.y < key.first : d.x < key.second;
                               });
    if (it == paper.dots.end() || it->y != y || it->x != x)
        return 0;
    return it->strikes;
}

int32_t widest_column(const printout& paper)
{
    int32_t widest = 0;
    for (const dot& d : paper.dots)
        widest = std::max(widest, static_cast<int32_t>(d.x + 1));
    return widest;
}
