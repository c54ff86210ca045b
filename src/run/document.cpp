// The text of a run: read from a file or standard input (as UTF-8 with
// --utf8, drawn on an ANSI screen with --ansi), laid out as the page grid in
// the one page block, either as its first page only or, with --pages, page
// by page as the text arrives; with the warnings for text that the print
// leaves out and the hints at options that the file seems to want.
#include "run/document.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/options.h"
#include "document/page_list.h"
#include "document/text_source.h"
#include "glyphs/glyph_table.h"
#include "page/page_cutter.h"
#include "page/page_grid.h"
#include "printer/port.h"
#include "run/input.h"
#include "run/run.h"
#include "run/screen.h"
#include "text/utf8_input.h"

namespace {

// The page block, made by the first run that needs it and kept for the
// runs after it in the same process: its size never changes.
char* page = nullptr;

// The input as messages name it: 'NAME' in quotes, or standard input.
char label[4096 + 8];

// The text read a byte at a time: for --pages, for --ansi, and for counting
// the pages of the whole document.
text_source source;
page_cutter cutter;

// How far the pages of a --pages run have come.
struct page_run {
    bool text_done;       // the text has ended: no page after the last one made
    long page_count;      // the document's pages, once the text has ended; else 0
    bool judging;         // the first pass over a file, which prints nothing
    bool checked_before;  // a first pass over the file has said all there is to say
    bool refused;         // --strict refuses the page that came next
    bool read_failed;
    bool decoding_named;  // the first bad byte of a printed page has been named
    bool signalled;       // a signal that ends the run came while the text was read
};
page_run pages_state{};
long known_page_count = 0;  // the document's pages as the first pass over a file found them; 0: not known

constexpr long look_past_nul = 6000;  // how far past a NUL the warning looks for text

// The most input that the first page of ANSI art may read (without
// --pages, which reads on for as long as the text lasts). A drawing makes
// text only as rows scroll off the screen, so a pipe that never scrolls
// one (line ends alone, cursor moves) would be read forever, and a file of
// that kind all through. The largest pieces of ANSI art, animations that
// redraw one screen many times over among them, are a few megabytes; 16 MiB
// is more than any, and is read and drawn in about a quarter of a second.
// Past it the screen is printed as it stands, with a warning.
constexpr long long ansi_first_page_bound = 16LL << 20;

// How many bytes of text are read between two looks for a signal that ends
// the run: often enough to end it at once, seldom enough to cost nothing.
constexpr int signal_look_interval = 4096;

// Names the input for the messages of the run.
void set_label(const char* name)
{
    if (names_standard_input(name))
        std::snprintf(label, sizeof label, "standard input");
    else
        std::snprintf(label, sizeof label, "'%s'", name);
}

// Rows of a page at the run's size: sideways prints hold 24.
int rows_per_page()
{
    return global.selection >= 4 ? sideways_page_rows : upright_page_rows;
}

// The one page block, ready for the layout; without memory the run ends (99).
int allocate_page_block()
{
    if (page == nullptr)
        page = static_cast<char*>(std::malloc(page_block_size));
    if (page == nullptr)
        return out_of_memory();
    next_page_block(page);
    return 0;
}

// An input that opened but cannot be read ends the run (13).
int read_failure(int error)
{
    message("cannot read %s: %s", label, std::strerror(error));
    return exit_no_input;
}

// A run begins: nothing of an earlier run's text is left.
void start_document(const char* name)
{
    set_label(name);
    source = text_source{};
    cutter = page_cutter{};
    pages_state = page_run{};
    known_page_count = 0;
}

// A character that puts dots on the paper. Letters and the end-of-file
// byte print as blank space, so leaving them out loses nothing to be seen.
bool is_visible(unsigned char c)
{
    static bool known = false;
    static bool has_dots[256];
    if (!known) {
        for (int code = 0; code < 256; code++) {
            int16_t columns[5];
            glyph_columns(code, columns);
            has_dots[code] = (columns[0] | columns[1] | columns[2] | columns[3] | columns[4]) != 0;
        }
        known = true;
    }
    return has_dots[c];
}

// True when a character from `from` up to `to` puts dots on the paper.
bool visible_from(const char* text, long from, long to)
{
    for (long i = from; i < to; i++)
        if (is_visible(static_cast<unsigned char>(text[i])))
            return true;
    return false;
}

// Says what the UTF-8 decoding met, `where` adding to the message; under
// --strict that is a refusal.
void name_decoding(const utf8_report& r, const char* where)
{
    if (r.bad_count > 0) {
        message("%s%s is not valid UTF-8 at line %ld, column %ld (byte 0x%02X)%s%s",
                extension.strict ? "" : "warning: ", label, r.bad_line, r.bad_column, static_cast<unsigned>(r.bad_byte),
                extension.strict ? "" : "; such bytes print as blank space", where);
    }
    if (extension.strict && r.unmappable_count > 0) {
        message("%s line %ld, column %ld: U+%04X has no code page 437 form (%ld such character%s)%s", label,
                r.unmappable_line, r.unmappable_column, static_cast<unsigned>(r.unmappable_code), r.unmappable_count,
                r.unmappable_count == 1 ? "" : "s", where);
    }
}

// True when --strict refuses what the decoding met.
bool decoding_refused(const utf8_report& r)
{
    return extension.strict && (r.bad_count > 0 || r.unmappable_count > 0);
}

bool holds_escape_sequence(const char* bytes, int n)
{
    return memmem(bytes, static_cast<size_t>(n), "\x1B[", 2) != nullptr;
}

// The hints at options that the input's first bytes suggest: escape
// sequences want --ansi, UTF-8 box drawing wants --utf8.
void give_hints(const char* bytes, int n, bool complete, bool escapes)
{
    if (!extension.ansi && escapes)
        message("warning: %s holds ANSI escape sequences (ESC [); --ansi draws it as a DOS screen shows it", label);
    if (!extension.utf8 && is_utf8_box_drawing(bytes, n, complete))
        message("warning: %s looks like UTF-8 with box drawing; --utf8 prints its lines and blocks", label);
}

// The warning for art wider than the print: SAUCE gave its width. Drawn
// that wide, its first 80 columns are printed; a pipe whose record came
// after the drawing began was drawn 80 wide instead.
void warn_of_wide_art()
{
    if (!extension.ansi)
        return;
    if (source.sauce_late) {
        message(
            "warning: %s is %d columns wide (its SAUCE record says so), but the record came after the "
            "drawing began: it is drawn on an 80-column screen, its longer rows running on into the next",
            label, source.sauce.width);
    } else if (source.drawing && source.screen.width > ansi_columns) {
        // Once the whole drawing is known, art that leaves nothing out past
        // column 80 needs no warning, and what it leaves out is counted.
        long cut = source.screen.cut_characters;
        if (source.text_ended && cut == 0)
            return;
        char counted[64] = "";
        if (source.text_ended)
            std::snprintf(counted, sizeof counted, " (%ld character%s)", cut, plural(cut));
        int width = source.file_known ? source.file_width : source.sauce.width;
        message(
            "warning: %s is %d columns wide (its SAUCE record says so); it is drawn on a screen %d columns "
            "wide and only its first %d columns are printed: columns %d to %d are left out%s",
            label, width, source.screen.width, ansi_columns, ansi_columns + 1, width, counted);
    }
}

// Under --text a SUB at the very end of a code page 437 file is DOS's
// end-of-file mark, which no screen showed: it prints as blank space, as
// without --text, not as the arrow that a SUB inside the text is.
bool blanks_end_mark()
{
    return extension.text && !extension.utf8 && !extension.ansi;
}

int held_byte = -2;  // a byte read past a SUB to see whether the file ends there; -2: none

// The next byte of the text for the pages (see blanks_end_mark).
int next_text_byte()
{
    int c = held_byte;
    held_byte = -2;
    if (c == -2)
        c = source_next(source);
    if (c != 0x1A || !blanks_end_mark())
        return c;
    held_byte = source_next(source);
    return held_byte == 0xFF && source.text_ended ? 0xFF : c;
}

// Starts reading the text, from the input's start again when `rewind`.
int start_text(bool rewind)
{
    held_byte = -2;
    if (rewind && !rewind_input())
        return read_failure(errno);
    start_source(source, input_file, extension.utf8, extension.ansi, input_is_regular());
    start_cutting(cutter, rows_per_page());
    return 0;
}

// Lays out the next page of the text in the block. False when the text
// has no more pages. The decoding is judged page by page.
bool make_page()
{
    if (pages_state.text_done)
        return false;
    // A signal is looked for before every page too: text that makes pages
    // of few bytes each (blank rows drawn on an ANSI screen) would otherwise
    // never reach a look, and its blank pages send no band to stop after.
    if (port_stop_signal() != 0) {
        pages_state.signalled = true;
        return false;
    }
    next_page_block(page);
    source.decoder.report = utf8_report{};
    for (int until_look = signal_look_interval;;) {
        // Text that makes no band (line ends alone, an endless pipe of CRs)
        // must not keep a signal waiting: no page is begun while it is read.
        if (--until_look == 0) {
            until_look = signal_look_interval;
            if (port_stop_signal() != 0) {
                pages_state.signalled = true;
                return false;
            }
        }
        int c = next_text_byte();
        if (c >= 0 && cut_byte(cutter, c, page))
            return true;
        // A read that waited for the text, broken off by such a signal.
        if (c < 0 && source.error == EINTR && port_stop_signal() != 0) {
            pages_state.signalled = true;
            return false;
        }
        if (c < 0 || cutter.text_ended) {
            pages_state.read_failed = source.error != 0;
            bool made = finish_cutting(cutter, page);
            pages_state.text_done = true;
            pages_state.page_count = cutter.made;
            return made && !pages_state.read_failed;
        }
    }
}

// The whole document laid out with the run's rows per page, read again
// from its start: how many pages it has (`pages`), and whether it holds a
// visible character after the first `printed` characters.
int count_pages(long printed, bool& visible_after, long& pages)
{
    if (int code = start_text(true); code != 0)
        return code;
    pages_state = page_run{};
    static char scratch[page_block_size];
    char* kept = page;
    page = scratch;
    visible_after = false;
    while (make_page()) {
        long from = cutter.made == 1 ? printed : 0;
        if (!visible_after)
            visible_after = visible_from(page, from, static_cast<long>(std::strlen(page)));
    }
    page = kept;
    if (pages_state.read_failed)
        return read_failure(source.error);
    pages = pages_state.page_count;
    return 0;
}

// The warning for text that the first page, printed alone, leaves out.
// For a regular file the pages are counted; other inputs are judged by the
// bytes read.
int warn_of_text_left_out(const char* input, int laid_out, int bytes_read, bool input_at_end)
{
    long length = static_cast<long>(std::strlen(page));
    long printed = length < rows_per_page() * page_columns ? length : rows_per_page() * page_columns;
    bool visible = visible_from(page, printed, length);
    bool ended = input_at_end;
    for (int n = laid_out; n < bytes_read && !visible; n++) {
        if (input[n] == 0) {
            ended = true;  // the text ends at a NUL: what follows is the NUL warning's
            break;
        }
        visible = is_visible(static_cast<unsigned char>(input[n]));
    }
    if (!visible && ended)
        return 0;
    if (input_is_regular()) {
        long pages = 0;
        if (int code = count_pages(printed, visible, pages); code != 0)
            return code;
        if (visible)
            message(
                "warning: %s has %ld page%s of %d rows; only its first %ld characters are printed; "
                "--pages=all prints %s",
                label, pages, plural(pages), rows_per_page(), printed, pages == 1 ? "it whole" : "them all");
    } else if (visible) {
        message("warning: %s goes on past the %ld characters that are printed; --pages=all prints every page", label,
                printed);
    } else {
        message(
            "warning: %s may go on past the %ld characters that are printed (only the first %d bytes of "
            "its text are laid out); --pages=all prints every page",
            label, printed, page_limit);
    }
    return 0;
}

// True when the layout stopped at a NUL byte, which ends the page text,
// and text follows it in the input: that text is not printed either.
bool text_after_nul(const char* input, int laid_out, int bytes_read)
{
    if (laid_out >= bytes_read || input[laid_out] != 0)
        return false;
    for (int n = laid_out + 1; n < bytes_read; n++)
        if (!is_blank_byte(static_cast<unsigned char>(input[n])))
            return true;
    return false;
}

// The warning for text after a NUL byte, which ends the text.
void warn_of_nul()
{
    message("warning: %s holds a NUL byte, which ends the text; what follows it is not printed", label);
}

// Reads the drawn text of an ANSI file as the reader reads a file: at most
// `limit` bytes, the end-of-file byte among them when the text ends within
// them; `n` is how many.
int read_drawn_text(char* buffer, int limit, int& n)
{
    n = 0;
    if (int code = start_text(false); code != 0)
        return code;
    source.input_bound = ansi_first_page_bound;
    for (int c; n < limit && (c = source_next(source)) >= 0;)
        buffer[n++] = static_cast<char>(c);
    buffer[n] = 0;
    if (source.error != 0)
        return read_failure(source.error);
    if (source.cut)
        message(
            "warning: %s drew less than a page in its first %lld MiB under --ansi (its rows never scroll off "
            "the screen): the screen is printed as it stands there, and the rest is not read; --pages reads on",
            label, ansi_first_page_bound >> 20);
    return 0;
}

}  // namespace

int read_page(const char* name, char*& page_out)
{
    start_document(name);
    open_input(name);
    if (input_file == nullptr)
        return exit_no_input;
    utf8_report decoding{};
    int bytes_read;
    bool at_end;
    if (extension.ansi) {
        if (int code = read_drawn_text(input_text, input_limit, bytes_read); code != 0)
            return code;
        decoding = source.decoder.report;
        at_end = source.text_ended && source.made_taken == source.made_length;
        give_hints(source.ahead, source.ahead_length, source.ahead_reached_end,
                   holds_escape_sequence(source.ahead, source.ahead_length));
    } else {
        bytes_read = extension.utf8 ? read_utf8_input(input_file, input_text, input_limit, decoding)
                                    : read_input(input_text, input_limit);
        if (bytes_read < 0)
            return read_failure(errno);
        at_end = std::feof(input_file) != 0;
        // The end-of-file byte is the reader's, not the file's.
        int raw = at_end && !extension.utf8 && bytes_read > 0 ? bytes_read - 1 : bytes_read;
        // Decoded UTF-8 tells an escape sequence by its characters: under
        // --text a ← comes to the ESC byte.
        give_hints(input_text, raw, at_end,
                   extension.utf8 ? decoding.escape_sequence : holds_escape_sequence(input_text, raw));
        if (blanks_end_mark() && at_end && raw > 0 && raw < bytes_read && input_text[raw - 1] == '\x1A')
            input_text[raw - 1] = '\xFF';
    }
    if (extension.utf8) {
        name_decoding(decoding, "");
        if (decoding_refused(decoding))
            return exit_bad_input;
    }
    warn_of_wide_art();

    if (int code = allocate_page_block(); code != 0)
        return code;
    int laid_out = lay_out_page(input_text, page);
    page[page_limit] = 0;
    if (extension.ansi ? source.ended_at_nul && at_end && input_goes_on(source, look_past_nul)
                       : text_after_nul(input_text, laid_out, bytes_read))
        warn_of_nul();
    page_out = page;
    return warn_of_text_left_out(input_text, laid_out, bytes_read, at_end);
}

// Reading stops once no later page is selected. The first bad byte of the
// printed pages is named once.
char* next_page(long& number)
{
    long last = last_selected_page(extension.pages);
    while (!pages_state.refused && !pages_state.signalled && (last == 0 || cutter.made < last) && make_page()) {
        if (!page_is_selected(extension.pages, cutter.made))
            continue;
        const utf8_report& r = source.decoder.report;
        if (decoding_refused(r)) {
            // A first pass refuses before anything is printed; a pipe is
            // judged as it is printed, so the pages before this one are out.
            pages_state.refused = true;
            char where[80];
            std::snprintf(where, sizeof where, "; the printout stops before page %ld", cutter.made);
            name_decoding(r, pages_state.judging ? "" : where);
            return nullptr;
        }
        if (r.bad_count > 0 && !pages_state.decoding_named) {
            pages_state.decoding_named = true;
            if (!pages_state.checked_before)
                name_decoding(r, "");
        }
        number = cutter.made;
        return page;
    }
    return nullptr;
}

namespace {

// What the end of the pages has to say: pages asked for that the document
// does not have, a NUL byte that ended the text early, art wider than the
// print.
void say_what_the_pages_left_out(bool printed_any)
{
    if (pages_state.text_done && source.ended_at_nul && input_goes_on(source, look_past_nul))
        warn_of_nul();
    char past[200];
    if (pages_state.text_done && pages_past(extension.pages, pages_state.page_count, past, sizeof past)) {
        bool one = std::strpbrk(past, ",-.") == nullptr;
        message("%s%s has %ld page%s of %d rows; %s %s, which --pages asks for, %s not in it%s",
                printed_any ? "warning: " : "", label, pages_state.page_count, plural(pages_state.page_count),
                rows_per_page(), one ? "page" : "pages", past, one ? "is" : "are",
                printed_any ? "" : "; nothing is printed");
    }
    warn_of_wide_art();
}

}  // namespace

int open_pages(const char* name)
{
    start_document(name);
    open_input(name);
    if (input_file == nullptr)
        return exit_no_input;
    if (int code = allocate_page_block(); code != 0)
        return code;
    if (int code = start_text(false); code != 0)
        return code;
    if (source.error != 0)
        return read_failure(source.error);  // before anything is printed, as for a plain print
    give_hints(source.ahead, source.ahead_length, source.ahead_reached_end,
               holds_escape_sequence(source.ahead, source.ahead_length));
    if (!input_is_regular())
        return 0;  // a pipe or a device is read once, page by page as the text arrives
    // A file is read twice: first to judge the pages and say what is left
    // out before anything is printed, then to print them.
    pages_state = page_run{};
    pages_state.judging = true;
    long number = 0;
    bool any = false;
    while (next_page(number) != nullptr)
        any = true;
    if (pages_state.read_failed)
        return read_failure(source.error);
    if (pages_state.refused)
        return exit_bad_input;
    say_what_the_pages_left_out(any);
    known_page_count = pages_state.page_count;
    int code = start_text(true);
    pages_state = page_run{};
    pages_state.checked_before = true;
    return code;
}

int pages_end_code()
{
    if (pages_state.read_failed) {
        message("cannot read %s: %s; the printout stops there", label, std::strerror(source.error));
        return exit_no_input;
    }
    return pages_state.refused ? exit_bad_input : 0;
}

void finish_pages(bool printed_any)
{
    if (!pages_state.checked_before)
        say_what_the_pages_left_out(printed_any);
}

bool pages_stopped_by_signal()
{
    return pages_state.signalled;
}

long document_pages()
{
    return known_page_count != 0 ? known_page_count : pages_state.page_count;
}
