// The screen texts, kept as code page 437 bytes as the program's users know
// them, and converted to the locale's character set where it is another
// one than code page 437 itself.
#include "run/screen.h"

#include <clocale>
#include <cstdarg>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

std::FILE* screen = stdout;
std::FILE* message_stream = stderr;

namespace {

// TESSARO in single-line box characters, upright strokes drawn double.
const char banner_text[] =
    "\n\n"
    " \xC4\xC2\xC2\xC4 \xDA\xC2\xC4\xC4\xC4 \xDA\xC2\xC4\xC4\xC4\xC4 \xDA\xC2\xC4\xC4\xC4\xC4"
    " \xDA\xC2\xC4\xC4\xC2\xBF \xDA\xC2\xC4\xC4\xC2\xBF \xDA\xC2\xC4\xC4\xC2\xBF\n"
    "  \xB3\xB3  \xB3\xC3\xC4\xC4  \xC0\xC1\xC4\xC4\xC2\xBF \xC0\xC1\xC4\xC4\xC2\xBF"
    " \xB3\xC3\xC4\xC4\xD9\xB3 \xB3\xC3\xC4\xC4\xC1\xD9 \xB3\xB3  \xB3\xB3\n"
    "  \xC1\xC1  \xC0\xC1\xC4\xC4\xC4 \xC4\xC4\xC4\xC4\xC1\xD9 \xC4\xC4\xC4\xC4\xC1\xD9"
    " \xC1\xC1  \xC1\xC1 \xC1\xC1  \xC1\xC1 \xC0\xC1\xC4\xC4\xC1\xD9";

const char usage_text[] =
    "\n"
    "TESSARO prints out text files consisting of higher-order line-drawing or\n"
    "block characters on any epson-compatible printer (even if your printer\n"
    "does not support line-drawing characters).  It does not print other text.\n"
    "\n"
    "USAGE:   tessaro yourfile.txt -3\n"
    "\n"
    "Where -3 selects the size of the print out:  1 is very small, 2, 3, 4 and 5\n"
    "create larger printouts.  Sizes 4 and 5 create a large print, sideways.\n"
    "Size 4 narrows the print slightly to get it on one page.  Size 5 prints all 80\n"
    "columns wide sideways, but the printout is just slightly longer than one page.\n"
    "\n"
    "-d  as an argument creates a darker, doublestrike, print.\n"
    "\n"
    "Press Escape at any time to abort the printout within a second or two.";

const char printing_notice[] =
    "\n\nNow printing - press escape at any time to abort the printout within one\nor two seconds.\n";

const char help_text[] =
    "\n"
    "More options:\n"
    "  -m            sideways sizes: keep page-row order (row 0 at the left)\n"
    "  -cN           sideways sizes: remove N columns (0 to 38) at the left and\n"
    "                N at the right first; with -4 it prints as -5 -cN\n"
    "  /N, N         a size may also be given as /1 to /5 or a bare digit 1 to 5;\n"
    "                options may stand before or after the file name, and\n"
    "                unknown single-dash options are passed over with a warning.\n"
    "                An argument that begins with / is an option only as a lone /,\n"
    "                / and one character (/3, /d), or /c and digits (/c12):\n"
    "                /home/me/art.txt is a file name\n"
    "  -             as the file name: the text comes from standard input (a pipe\n"
    "                or a file); Escape is then read from the terminal\n"
    "\n"
    "What prints: the codes 0xB0 to 0xDF (shades, box lines, blocks), 0x5F (_, a\n"
    "line at the foot) and 0xE8 (a line at the left edge); every other byte,\n"
    "letters, digits and other punctuation among them, prints as blank space,\n"
    "unless --text prints them too.\n"
    "\n"
    "Options of this tool (always written --name=value, in one argument):\n"
    "  --output=PATH  send the printout to PATH: a file (created or truncated,\n"
    "                 never under /dev) or a printer device such as /dev/usb/lp0;\n"
    "                 - for standard output (for a pipe, e.g. into\n"
    "                 'lp -d QUEUE -o raw').\n"
    "                 Default: /dev/lp0, or /dev/usb/lp0 where there is no /dev/lp0\n"
    "  --printer=QUEUE, --printer\n"
    "                 print through CUPS: one raw job on the queue QUEUE (lpstat -p\n"
    "                 lists them) or, alone, on CUPS's default destination; not\n"
    "                 together with --output\n"
    "  --preview=OUT.png, --preview=OUT.pdf\n"
    "                 draw the printout as a picture (by tessaro-view); without\n"
    "                 --output or --printer nothing is sent to a printer\n"
    "  --preview-dpi=N\n"
    "                 with --preview: the picture's resolution, 30 to 1440 dots per\n"
    "                 inch (default 240); a PDF on the 13.6-inch carriage takes at\n"
    "                 most 1315, and a long print may need less\n"
    "  --preview-pins=9|24\n"
    "                 with --preview: draw what a printer of that head prints of\n"
    "                 the stream (default: the head it is made for, --pins); a\n"
    "                 9-pin print on a 24-pin printer is 1.2 times as tall\n"
    "  --carriage=INCHES\n"
    "                 the printer's line: 13.6 (a 136-column printer, the default)\n"
    "                 or 8 (an 80-column printer: every band is made to fit its\n"
    "                 8-inch line; see the README for what changes per size)\n"
    "  --pins=N       the printer's head: 9 pins (the default) or 24 pins\n"
    "                 (every size drawn at 180 dots per inch, the same size on\n"
    "                 paper as on a 9-pin printer)\n"
    "  --quality=Q    draft (the default) or high: with 9 pins every band at 120\n"
    "                 dots per inch, so that lines print solid and letters\n"
    "                 darker from size 3 (sizes 1 and 2 keep their dots), at\n"
    "                 about half the speed; a 24-pin print is the same\n"
    "  --utf8         the file is UTF-8: its box drawing, blocks and shades are\n"
    "                 printed as their code page 437 shapes (heavy lines double,\n"
    "                 rounded corners square, dashed lines solid)\n"
    "  --strict       with --utf8: refuse a file with bytes that are not UTF-8 or\n"
    "                 characters that code page 437 cannot show (exit code 65);\n"
    "                 with --pages, the pages that are printed are judged\n"
    "  --pages=LIST   print the whole document, not only its first 6000\n"
    "                 characters: LIST is all, a page N, a range N-M, N- or -M,\n"
    "                 or several joined by commas (1,3-4). A page is 75 rows,\n"
    "                 24 at sizes 4 and 5; each prints with its own page end, on\n"
    "                 the forms of the paper size (PAPERSIZE, /etc/papersize)\n"
    "  --form=LENGTH  continuous paper of forms LENGTH long: inches (11, 12, 8.5,\n"
    "                 3.5: whole inches 1 to 22, sixths up to 21 1/6) or lines of\n"
    "                 1/6 inch (66lines); every page begins at a top of form, no\n"
    "                 row is printed across a perforation, the print ends at the\n"
    "                 top of the next form. --form=none: the paper runs on\n"
    "  --ansi         the file is ANSI art (.ans, .asc, .msg): draw it on an\n"
    "                 80 x 25 screen as a DOS ANSI driver does, colours dropped\n"
    "                 and BBS colour codes (|07, @X1F, Ctrl-A) taking no cell,\n"
    "                 a lone LF starting a row at column 0; print the rows drawn\n"
    "  --text         print the words too: every character that code page 437\n"
    "                 shows on screen (letters, digits, punctuation, accented\n"
    "                 letters, Greek and mathematical signs, the symbols of the\n"
    "                 control bytes) prints in its cell beside the drawing, at\n"
    "                 every size, upright and sideways\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit codes: 0 usage or help shown, 7 printed (also when stopped with Escape),\n"
    "13 input file not found or unreadable, 64 bad command line (also a --pages list\n"
    "that selects no page of the document), 65 input refused by\n"
    "--strict, 74 printer could not be opened or written, 99 out of memory,\n"
    "3 internal check failed.\n";

// The code page 437 characters that the screen texts use, in UTF-8 and as
// the plain characters that draw them where the locale's set lacks them.
struct screen_char {
    unsigned char code;
    const char* utf8;
    char plain;
};

constexpr screen_char box_characters[] = {
    {0xB3, "\u2502", '|'},  // │
    {0xBF, "\u2510", '+'},  // ┐
    {0xC0, "\u2514", '+'},  // └
    {0xC1, "\u2534", '+'},  // ┴
    {0xC2, "\u252C", '+'},  // ┬
    {0xC3, "\u251C", '+'},  // ├
    {0xC4, "\u2500", '-'},  // ─
    {0xD9, "\u2518", '+'},  // ┘
    {0xDA, "\u250C", '+'},  // ┌
};
constexpr int box_count = sizeof box_characters / sizeof box_characters[0];

// Each box character as the terminal gets it; null while the screen takes
// code page 437 bytes as they are.
const char* box_forms[box_count];
char converted[box_count][8];

// Fills box_forms from the locale's character set (LC_CTYPE): UTF-8 as it
// is; code page 437 itself keeps the bytes, as the program's users know
// them; any other gets iconv's conversion, and a character that the set
// lacks is drawn with +, - or |. The C and POSIX locales (LANG unset, or a
// locale that is not installed) have plain ASCII, which draws them all so:
// their terminal is most often a UTF-8 one, which shows a raw code page 437
// byte as a replacement mark.
void choose_box_forms()
{
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr)
        codeset = "ANSI_X3.4-1968";
    if (std::strcmp(codeset, "IBM437") == 0 || std::strcmp(codeset, "CP437") == 0)
        return;
    bool utf8 = std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0;
    iconv_t to_locale = utf8 ? reinterpret_cast<iconv_t>(-1) : iconv_open(codeset, "UTF-8");
    for (int i = 0; i < box_count; i++) {
        box_forms[i] = box_characters[i].utf8;
        if (utf8)
            continue;
        box_forms[i] = converted[i];
        char* in = const_cast<char*>(box_characters[i].utf8);
        std::size_t in_left = std::strlen(in);
        char* out = converted[i];
        std::size_t out_left = sizeof converted[i] - 1;
        bool done = to_locale != reinterpret_cast<iconv_t>(-1) &&
                    iconv(to_locale, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1) &&
                    iconv(to_locale, nullptr, nullptr, &out, &out_left) != static_cast<std::size_t>(-1);
        if (done) {
            *out = 0;
        } else {
            converted[i][0] = box_characters[i].plain;
            converted[i][1] = 0;
            if (to_locale != reinterpret_cast<iconv_t>(-1))
                iconv(to_locale, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        }
    }
    if (to_locale != reinterpret_cast<iconv_t>(-1))
        iconv_close(to_locale);
}

}  // namespace

void write_screen_text(const char* text)
{
    choose_box_forms();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; p++) {
        const char* form = nullptr;
        for (int i = 0; i < box_count; i++)
            if (box_characters[i].code == *p)
                form = box_forms[i];
        if (form != nullptr)
            std::fputs(form, screen);
        else
            std::fputc(*p, screen);
    }
}

void show_banner()
{
    write_screen_text(banner_text);
    std::fputc('\n', screen);
}

void show_usage()
{
    show_banner();
    write_screen_text(usage_text);
    std::fputc('\n', screen);
}

void show_printing_notice()
{
    write_screen_text(printing_notice);
    std::fputc('\n', screen);
}

void show_help()
{
    show_usage();
    write_screen_text(help_text);
}

void show_where_next()
{
    std::fflush(screen);  // after the screen texts, also where both go to one pipe
    message(
        "to see a print without a printer, add --preview=OUT.png (a picture) or --output=FILE (the printer's "
        "bytes); all options: 'tessaro --help', 'man tessaro'");
}

void message(const char* format, ...)
{
    std::fputs("tessaro: ", message_stream);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(message_stream, format, arguments);
    va_end(arguments);
    std::fputc('\n', message_stream);
}
