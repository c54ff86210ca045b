// The text of a run: the input file read with its end-of-file byte (as
// UTF-8 with --utf8), laid out as the page grid in the one page block, with
// a warning for text that the page leaves out.
#include "run/document.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/options.h"
#include "page/page_grid.h"
#include "run/input.h"
#include "run/run.h"
#include "run/screen.h"
#include "text/utf8_input.h"

// The page block. Every way out of a run ends in exit() with the block still
// in use, and it is held here rather than in a local so that it stays
// reachable until then, whatever the optimizer does with the local's place.
static char* page = nullptr;

// True when the input that the layout did not reach holds more than line
// ends, blanks and the end-of-file byte: text that the page cannot hold.
static bool text_was_dropped(const char* input, int laid_out, int bytes_read)
{
    // A file of exactly 6000 bytes fills the buffer too, its last byte
    // being the end-of-file byte; only one whose end was not met is longer.
    if (bytes_read >= input_limit && !std::feof(input_file))
        return true;  // the file is longer than the page can ever hold
    for (const char* p = input + laid_out; *p != 0; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0xFF)
            return true;
    }
    return false;
}

// True when the layout stopped at a NUL byte, which ends the page text,
// and text follows it in the input: that text is not printed either.
static bool text_after_nul(const char* input, int laid_out, int bytes_read)
{
    if (laid_out >= bytes_read || input[laid_out] != 0)
        return false;
    for (int n = laid_out + 1; n < bytes_read; n++) {
        unsigned char c = static_cast<unsigned char>(input[n]);
        if (c != 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0xFF)
            return true;
    }
    return false;
}

// Says what the UTF-8 decoding met; under --strict that ends the run.
static void check_decoding(const char* name, const utf8_report& r)
{
    if (r.bad_count > 0) {
        message("%s'%s' is not valid UTF-8 at line %ld, column %ld (byte 0x%02X)%s", extension.strict ? "" : "warning: ",
                name, r.bad_line, r.bad_column, static_cast<unsigned>(r.bad_byte),
                extension.strict ? "" : "; such bytes print as blank space");
    }
    if (extension.strict && r.unmappable_count > 0) {
        message("'%s' line %ld, column %ld: U+%04X has no code page 437 form (%ld such characters)", name,
                r.unmappable_line, r.unmappable_column, static_cast<unsigned>(r.unmappable_code), r.unmappable_count);
    }
    if (extension.strict && (r.bad_count > 0 || r.unmappable_count > 0))
        std::exit(exit_bad_input);
}

char* read_page(const char* name)
{
    open_input(name);
    utf8_report decoding{};
    int bytes_read = extension.utf8 && input_file != nullptr
                         ? read_utf8_input(input_file, input_text, input_limit, decoding)
                         : read_input(input_text, input_limit);
    if (bytes_read < 0) {
        message("cannot read '%s': %s", name, std::strerror(errno));
        std::exit(exit_no_input);
    }
    if (extension.utf8)
        check_decoding(name, decoding);

    page = static_cast<char*>(std::malloc(page_block_size));
    if (page == nullptr)
        out_of_memory();
    std::memset(page, ' ', page_limit);
    int laid_out = lay_out_page(input_text, page);
    page[page_limit] = 0;
    if (text_after_nul(input_text, laid_out, bytes_read))
        message("warning: '%s' holds a NUL byte, which ends the text; what follows it is not printed", name);
    else if (text_was_dropped(input_text, laid_out, bytes_read))
        message("warning: the page holds 6000 characters (75 rows of 80); only the first 6000 are printed");
    return page;
}
