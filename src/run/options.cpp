// The single-dash option parser and the pass over this
// tool's own --name=value options.
#include "run/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "document/page_list.h"
#include "escp/form_length.h"

static bool is_single_digit(const char* argument)
{
    return argument[0] >= '0' && argument[0] <= '9' && argument[1] == 0;
}

// On Linux '/' begins every absolute path, so only the forms that a DOS
// user wrote make an option: a lone '/', '/' and one character, or /c and
// a count.
static bool is_slash_option(const char* argument)
{
    if (argument[0] != '/')
        return false;
    if (argument[1] == 0 || argument[2] == 0)
        return true;
    if (argument[1] != 'c' && argument[1] != 'C')
        return false;
    const char* p = argument + 2;
    while (*p >= '0' && *p <= '9')
        p++;
    return *p == 0;
}

// A lone '-' names standard input; any other argument beginning with '-' is
// an option.
static bool is_dash_option(const char* argument)
{
    return argument[0] == '-' && argument[1] != 0;
}

static char lower_case(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int16_t read_cut_count(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    // Saturate instead of overflowing: anything past 38 is 38 anyway.
    int value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        if (value > 38)
            value = 39;
    }
    if (negative || value == 0)
        return 0;
    return static_cast<int16_t>(value > 38 ? 38 : value);
}

// Calls of parse_options in this run: the first one sets the defaults.
static int parse_calls = 0;

void start_options()
{
    parse_calls = 0;
    extension = extension_options{};
}

int parse_options(int argc, char** argv)
{
    if (parse_calls++ == 0) {
        global.selection = 3;
        global.mirror = 0;
        global.double_strike = 0;
        global.cut_columns = 0;
    }
    if (argc < 3)
        return 1;  // a single argument is the file name, whatever it looks like

    int result = 1;
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        bool is_option = is_slash_option(argument) || is_dash_option(argument) || is_single_digit(argument);
        if (!is_option) {
            result = i;  // the last argument that is no option names the file
            continue;
        }
        char letter = lower_case(argument[1]);
        for (char digit = '1'; digit <= '5'; digit++)
            if (letter == digit || (argument[0] == digit && argument[1] == 0))
                global.selection = static_cast<int16_t>(digit - '0');
        if (letter == 'd')
            global.double_strike = 1;
        if (letter == 'c')
            global.cut_columns = read_cut_count(argument + 2);
        if (letter == 'm')
            global.mirror = 1;
        // Anything else (-x, a lone /, /0, a bare 7, --name) is passed over.
    }
    return result;
}

bool is_passed_over_option(const char* argument)
{
    if (!is_slash_option(argument) && !is_dash_option(argument) && !is_single_digit(argument))
        return false;
    if (is_extension_option(argument))
        return false;
    // The letter that counts: the one after the dash or slash, or a bare digit itself.
    char letter = argument[1] != 0 ? lower_case(argument[1]) : argument[0];
    return !((letter >= '1' && letter <= '5') || letter == 'd' || letter == 'c' || letter == 'm');
}

bool is_extension_option(const char* argument)
{
    return argument[0] == '-' && argument[1] == '-' && argument[2] != 0;
}

// The value of "--name=value" when the argument has that name, else null.
static const char* value_of(const char* argument, const char* name)
{
    size_t length = std::strlen(name);
    if (std::strncmp(argument + 2, name, length) != 0 || argument[2 + length] != '=')
        return nullptr;
    return argument + 2 + length + 1;
}

// The picture's kind comes from its name: .png or .pdf, in any case.
static bool has_picture_suffix(const char* name)
{
    size_t length = std::strlen(name);
    if (length < 5)
        return false;
    const char* suffix = name + length - 4;
    return strcasecmp(suffix, ".png") == 0 || strcasecmp(suffix, ".pdf") == 0;
}

// Reads a decimal number of inches, "8" or "13.6" and the like, as tenths
// of an inch; false for anything but digits with at most one point, or for
// a finer fraction than tenths.
static bool read_tenths(const char* text, int* tenths)
{
    int whole = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; p++)
        if ((whole = whole * 10 + (*p - '0')) > 1000)
            return false;
    if (p == text)
        return false;
    int fraction = 0;
    if (*p == '.') {
        p++;
        if (*p >= '0' && *p <= '9')
            fraction = *p++ - '0';
        while (*p == '0')
            p++;
    }
    if (*p != 0)
        return false;
    *tenths = whole * 10 + fraction;
    return true;
}

// Reads the picture's resolution: decimal digits only, within the range
// that tessaro-view takes.
static bool read_preview_dpi(const char* text, int* dpi)
{
    int value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; p++)
        if ((value = value * 10 + (*p - '0')) > preview_dpi_highest)
            return false;
    if (p == text || *p != 0 || value < preview_dpi_lowest)
        return false;
    *dpi = value;
    return true;
}

// Refuses `argument` for `reason`: the parse ends with 64.
static int refuse(const char* argument, const char* reason)
{
    extension.bad = argument;
    extension.bad_reason = reason;
    return 64;
}

// The paper name that paperconf gives: $PAPERSIZE, else the first word of
// the file $PAPERCONF or /etc/papersize ('#' begins a comment line).
static bool read_paper_name(char* name, std::size_t size, const char*& from)
{
    const char* variable = std::getenv("PAPERSIZE");
    if (variable != nullptr && *variable != 0) {
        std::snprintf(name, size, "%s", variable);
        from = "PAPERSIZE";
        return true;
    }
    const char* file = std::getenv("PAPERCONF");
    if (file == nullptr || *file == 0)
        file = "/etc/papersize";
    std::FILE* f = std::fopen(file, "r");
    if (f == nullptr)
        return false;
    char line[128];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f) != nullptr) {
        char word[64];
        found = line[0] != '#' && std::sscanf(line, "%63s", word) == 1;
        if (found)
            std::snprintf(name, size, "%s", word);
    }
    std::fclose(f);
    from = file;
    return found;
}

// The forms a whole document prints on when no --form is given: those of
// the machine's paper size, which the user sees with paperconf and
// changes in /etc/papersize or with PAPERSIZE; 11 inches (letter) when
// neither names one.
static void take_paper_size_form()
{
    char name[64];
    const char* from = nullptr;
    extension.form_sixths = read_paper_name(name, sizeof name, from) ? form_for_paper_name(name) : 0;
    extension.form_from = from;
    if (extension.form_sixths == 0) {
        extension.form_sixths = 11 * 6;
        extension.form_from = "letter";
    }
}

// Rows of whole characters, in bands: a band row must fit on one form.
static int bands_per_row(int size)
{
    return size >= 4 ? 5 : size == 3 ? 2 : 1;
}

int parse_extension_options(int argc, char** argv)
{
    extension = extension_options{};
    const char* printer_argument = nullptr;  // the last --printer, for the message
    const char* form_argument = nullptr;
    const char* preview_dpi_argument = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        if (!is_extension_option(argument))
            continue;
        const char* value = nullptr;
        if (std::strcmp(argument, "--help") == 0) {
            extension.help = true;
        } else if (std::strcmp(argument, "--version") == 0) {
            extension.version = true;
        } else if (std::strcmp(argument, "--utf8") == 0) {
            extension.utf8 = true;
        } else if (std::strcmp(argument, "--strict") == 0) {
            extension.strict = true;
        } else if (std::strcmp(argument, "--ansi") == 0) {
            extension.ansi = true;
        } else if (std::strcmp(argument, "--text") == 0) {
            extension.text = true;
        } else if ((value = value_of(argument, "pages")) != nullptr) {
            const char* problem = page_list_problem(value);
            if (problem != nullptr)
                return refuse(argument, problem);
            extension.pages = value;
        } else if ((value = value_of(argument, "form")) != nullptr) {
            form_argument = argument;
            extension.form_sixths = std::strcmp(value, "none") == 0 ? 0 : read_form_length(value);
            if (extension.form_sixths == 0 && std::strcmp(value, "none") != 0)
                return refuse(argument,
                              "names no form length a printer can be set to: whole inches from 1 to 22, or "
                              "sixths of an inch from 1/6 to 21 1/6 (8.5, 3.5, 11.67), or 1lines to 127lines "
                              "of 1/6 inch; or none");
            extension.form_from = "--form";
        } else if ((value = value_of(argument, "output")) != nullptr) {
            if (*value == 0)
                return refuse(argument, "needs a path or - after the = sign");
            extension.output = value;
        } else if ((value = value_of(argument, "preview")) != nullptr) {
            if (!has_picture_suffix(value))
                return refuse(argument, "needs a file name ending in .png or .pdf");
            extension.preview = value;
        } else if ((value = value_of(argument, "preview-dpi")) != nullptr) {
            if (!read_preview_dpi(value, &extension.preview_dpi))
                return refuse(argument, "needs a whole number of dots per inch from 30 to 1440");
            preview_dpi_argument = argument;
        } else if ((value = value_of(argument, "carriage")) != nullptr) {
            int tenths = 0;
            if (!read_tenths(value, &tenths) || (tenths != 80 && tenths != 136))
                return refuse(argument,
                              "names no carriage this program prints for: 8 (an 80-column printer) "
                              "or 13.6 (a 136-column one, the default)");
            extension.narrow_carriage = tenths == 80;
        } else if ((value = value_of(argument, "pins")) != nullptr) {
            if (std::strcmp(value, "9") != 0 && std::strcmp(value, "24") != 0)
                return refuse(argument,
                              "names no print head this program prints for: 9 (a 9-pin printer, the default) "
                              "or 24 (a 24-pin printer)");
            extension.pins = value[0] == '2' ? 24 : 9;
        } else if ((value = value_of(argument, "quality")) != nullptr) {
            if (std::strcmp(value, "draft") != 0 && std::strcmp(value, "high") != 0)
                return refuse(argument, "names no quality this program prints: draft (the default) or high");
            extension.high_quality = value[0] == 'h';
        } else if (std::strcmp(argument, "--printer") == 0) {
            extension.printer = true;
            extension.queue = nullptr;
            printer_argument = argument;
        } else if ((value = value_of(argument, "printer")) != nullptr) {
            if (*value == 0)
                return refuse(
                    argument,
                    "needs a queue name after the = sign; --printer alone prints on CUPS's default destination");
            extension.printer = true;
            extension.queue = value;
            printer_argument = argument;
        } else if (std::strcmp(argument, "--output") == 0 || std::strcmp(argument, "--preview") == 0 ||
                   std::strcmp(argument, "--pages") == 0 || std::strcmp(argument, "--carriage") == 0 ||
                   std::strcmp(argument, "--preview-dpi") == 0 || std::strcmp(argument, "--form") == 0 ||
                   std::strcmp(argument, "--pins") == 0 || std::strcmp(argument, "--quality") == 0) {
            return refuse(
                argument,
                "takes its value after an = sign, as in --output=/dev/usb/lp0, --preview=page.png or --pages=all");
        } else {
            return refuse(argument, "is not an option of this program");
        }
    }
    // --strict judges the decoding of --utf8; alone it would be passed over
    // and a bad file printed after all.
    if (extension.strict && !extension.utf8)
        return refuse("--strict",
                      "needs --utf8: it refuses a UTF-8 file that has bad bytes or characters without a form");
    // A print has one destination: a device or a file, or a CUPS queue.
    if (extension.printer && extension.output != nullptr)
        return refuse(printer_argument,
                      "cannot be used together with --output: a print goes to a device or file, or through CUPS");
    // A resolution without a picture is a mistyped command, which must not
    // print on the default printer instead.
    if (preview_dpi_argument != nullptr && extension.preview == nullptr)
        return refuse(preview_dpi_argument, "needs --preview=OUT.png or --preview=OUT.pdf beside it");
    if (form_argument == nullptr && extension.pages != nullptr)
        take_paper_size_form();
    // A row of whole characters is never cut by a perforation, so a form
    // must hold one.
    const pin_geometry& head = extension.pins == 24 ? twenty_four_pin_head : nine_pin_head;
    if (form_argument != nullptr && extension.form_sixths > 0 &&
        form_units(extension.form_sixths, head) < bands_per_row(global.selection) * band_units(head))
        return refuse(form_argument, global.selection >= 4
                                         ? "is shorter than a row of sideways characters (5/9 inch): a form "
                                           "at sizes 4 and 5 is 4lines (2/3 inch) to 22 inches"
                                         : "is shorter than a row of size-3 characters (2/9 inch): a form at "
                                           "size 3 is 2lines (1/3 inch) to 22 inches");
    return 0;
}
