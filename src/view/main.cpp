// tessaro-view: renders a captured 8/9-pin print job as the picture the
// printer would put on paper, PNG or PDF by the output's name.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "preview/printer_model.h"
#include "preview/render.h"

namespace {

enum view_exit {
    exit_ok = 0,
    exit_usage = 64,
    exit_bad_stream = 65,   // a report under --strict, or input that cannot be read
    exit_no_input = 66,
    exit_cannot_write = 74,
};

constexpr const char* usage_text =
    "usage: tessaro-view [options] STREAM OUT.png|OUT.pdf\n"
    "Renders a captured print job for an Epson-compatible 8/9-pin printer as the\n"
    "picture the printer would make on continuous paper. STREAM - reads standard input.\n"
    "\n"
    "  --dpi=N               picture resolution, 30 to 1440 (default 720)\n"
    "  --page-length=INCHES  PDF page length, 1 to 100 inches (default 11)\n"
    "  --strict              any part of the stream the printer model cannot take\n"
    "                        is an error (exit 65), and no picture is made\n"
    "  --help, --version\n"
    "  --                    the names after it may begin with -\n"
    "\n"
    "Exit codes: 0 done, 64 bad command line, 65 stream rejected or unreadable,\n"
    "66 input cannot be opened, 74 picture cannot be written.\n";

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...)
{
    std::fputs("tessaro-view: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

struct view_options {
    int dpi = default_dpi;
    double page_inches = default_page_inches;
    bool strict = false;
    bool help = false;
    bool version = false;
    const char* input = nullptr;
    const char* output = nullptr;
};

// The value after "--name=", or null when the argument is not that option.
const char* value_of(const char* argument, const char* name)
{
    std::size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0 || argument[length] != '=')
        return nullptr;
    return argument + length + 1;
}

bool read_whole_number(const char* text, long low, long high, long* out)
{
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (*text == 0 || *end != 0 || errno != 0 || value < low || value > high)
        return false;
    *out = value;
    return true;
}

bool read_inches(const char* text, double* out)
{
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text, &end);
    if (*text == 0 || *end != 0 || errno != 0 || !(value >= 1.0 && value <= 100.0))
        return false;
    *out = value;
    return true;
}

// Reads the command line; returns false after saying what is wrong.
bool parse_command_line(int argc, char** argv, view_options* o)
{
    int names = 0;
    bool only_names = false;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        const char* value = nullptr;
        if (only_names || a[0] != '-' || a[1] == 0) {
            if (names == 0)
                o->input = a;
            else if (names == 1)
                o->output = a;
            names++;
        } else if (std::strcmp(a, "--") == 0) {
            only_names = true;
        } else if (std::strcmp(a, "--help") == 0) {
            o->help = true;
        } else if (std::strcmp(a, "--version") == 0) {
            o->version = true;
        } else if (std::strcmp(a, "--strict") == 0) {
            o->strict = true;
        } else if ((value = value_of(a, "--dpi")) != nullptr) {
            long dpi = 0;
            if (!read_whole_number(value, minimum_dpi, maximum_dpi, &dpi)) {
                say("'%s': the resolution is a whole number from %d to %d", a, minimum_dpi, maximum_dpi);
                return false;
            }
            o->dpi = static_cast<int>(dpi);
        } else if ((value = value_of(a, "--page-length")) != nullptr) {
            if (!read_inches(value, &o->page_inches)) {
                say("'%s': the page length is a number of inches from 1 to 100", a);
                return false;
            }
        } else {
            say("'%s' is not an option of this program; see 'tessaro-view --help'", a);
            return false;
        }
    }
    if (o->help || o->version)
        return true;
    if (names != 2) {
        say(names < 2 ? "name the stream and the picture: tessaro-view STREAM OUT.png|OUT.pdf"
                      : "too many names: tessaro-view takes one stream and one picture");
        return false;
    }
    return true;
}

bool ends_with(const char* text, const char* tail)
{
    std::size_t n = std::strlen(text);
    std::size_t t = std::strlen(tail);
    if (n < t)
        return false;
    for (std::size_t i = 0; i < t; i++) {
        char c = text[n - t + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i])
            return false;
    }
    return true;
}

struct file_closer {
    void operator()(std::FILE* f) const
    {
        if (f != stdin)
            std::fclose(f);
    }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

}  // namespace

int main(int argc, char** argv)
{
    view_options o;
    if (!parse_command_line(argc, argv, &o))
        return exit_usage;
    if (o.help) {
        std::fputs(usage_text, stdout);
        return exit_ok;
    }
    if (o.version) {
        std::printf("tessaro-view %s\n", TESSARO_VERSION);
        return exit_ok;
    }
    bool pdf = ends_with(o.output, ".pdf");
    if (!pdf && !ends_with(o.output, ".png")) {
        say("'%s': the picture's name ends in .png or .pdf", o.output);
        return exit_usage;
    }

    const bool from_stdin = std::strcmp(o.input, "-") == 0;
    file_handle in(from_stdin ? stdin : std::fopen(o.input, "rb"));
    if (!in) {
        say("cannot open '%s': %s", o.input, std::strerror(errno));
        return exit_no_input;
    }
    model_handle model = start_model();
    static unsigned char chunk[1 << 16];
    for (;;) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, in.get());
        feed_model(*model, chunk, got);
        if (got < sizeof chunk)
            break;
    }
    if (std::ferror(in.get())) {
        say("cannot read '%s': %s", from_stdin ? "standard input" : o.input, std::strerror(errno));
        return exit_bad_stream;
    }
    printout paper = finish_model(*model);

    if (paper.characters_skipped > 0)
        say("%llu printable characters skipped: the model has no printer font",
            static_cast<unsigned long long>(paper.characters_skipped));
    for (const stream_report& r : paper.reports)
        say("offset %zu: %s [%s]", r.offset, r.what.c_str(), r.excerpt.c_str());
    if (paper.reports_left_out > 0)
        say("%zu more reports left out", paper.reports_left_out);
    if (o.strict && (!paper.reports.empty() || paper.reports_left_out > 0)) {
        say("--strict: the stream is not one the printer model takes whole; no picture made");
        return exit_bad_stream;
    }

    write_result result = pdf ? write_pdf(paper, o.dpi, o.page_inches, o.output) : write_png(paper, o.dpi, o.output);
    if (result.status != write_status::written) {
        say("cannot write '%s': %s", o.output, result.why.c_str());
        return exit_cannot_write;
    }
    return exit_ok;
}
