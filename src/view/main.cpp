// tessaro-view: renders a captured 8/9-pin print job as the picture the
// printer would put on paper, PNG or PDF by the output's name.
//
// The stream is read twice: once to measure the paper and gather what the
// model has to say (so that --strict and a picture too large are settled
// before any file is made, and a PNG knows its height), and once to draw it
// line by line; a PNG too long for image programs at the default resolution
// is drawn at a lower one, said in a warning. A stream that is no regular
// file is kept in a temporary file for the second reading. The picture is
// written to a temporary file beside its name and renamed onto it only when
// it is whole, so a failed or stopped run leaves no part of a picture
// behind.
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "preview/printer_model.h"
#include "preview/render.h"
#include "view/line_pipe.h"

namespace {

enum view_exit {
    exit_ok = 0,
    exit_usage = 64,
    exit_bad_stream = 65,  // a report under --strict, or input that cannot be read
    exit_no_input = 66,
    exit_cannot_write = 74,
};

constexpr const char* usage_text =
    "usage: tessaro-view [options] STREAM OUT.png|OUT.pdf\n"
    "Renders a captured print job for an Epson-compatible 8/9-pin printer as the\n"
    "picture the printer would make on continuous paper. STREAM - reads standard input.\n"
    "\n"
    "  --dpi=N               picture resolution, 30 to 1440 (default 240)\n"
    "  --carriage=INCHES     the printer's line, 1 to 13.6 inches (default 13.6);\n"
    "                        the paper is that wide, and dots past it are left out\n"
    "  --page-length=INCHES  the form length the printer's switches set, 1 to 100\n"
    "                        inches (default 11), for a stream that sets none;\n"
    "                        a PDF has a page a form\n"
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

// The wide carriage of the model, in the inches that --carriage takes.
constexpr double widest_carriage_inches = static_cast<double>(wide_carriage) / units_across_per_inch;

struct view_options {
    int dpi = default_dpi;
    bool dpi_given = false;  // --dpi: the resolution is kept, however large the picture
    double page_inches = default_page_inches;
    double carriage_inches = widest_carriage_inches;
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

bool read_inches(const char* text, double low, double high, double* out)
{
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text, &end);
    if (*text == 0 || *end != 0 || errno != 0 || !(value >= low && value <= high))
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
            o->dpi_given = true;
        } else if ((value = value_of(a, "--page-length")) != nullptr) {
            if (!read_inches(value, 1.0, 100.0, &o->page_inches)) {
                say("'%s': the page length is a number of inches from 1 to 100", a);
                return false;
            }
        } else if ((value = value_of(a, "--carriage")) != nullptr) {
            if (!read_inches(value, 1.0, widest_carriage_inches, &o->carriage_inches)) {
                say("'%s': the carriage is a number of inches from 1 to 13.6 (8 for an 80-column printer)", a);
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

// The temporary picture, removed when a signal ends the run before it is
// renamed; the handler only unlinks, which is safe in a signal handler.
char temporary_picture[PATH_MAX + 16];

void remove_temporary_and_end(int signal_number)
{
    if (temporary_picture[0] != 0)
        unlink(temporary_picture);
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// Memory that cannot be had ends the run with a message and 74, from
// whichever thread asked for it; the picture is not made and nothing of it
// is left behind.
[[noreturn]] void out_of_memory()
{
    static const char text[] = "tessaro-view: not enough memory to make the picture\n";
    ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    (void)written;
    if (temporary_picture[0] != 0)
        unlink(temporary_picture);
    _exit(exit_cannot_write);
}

// A signal that ends the run takes the temporary picture with it; a file
// size limit makes the write fail (EFBIG) instead of ending the run
// without a word.
void guard_the_picture()
{
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        if (std::signal(s, remove_temporary_and_end) == SIG_IGN)
            std::signal(s, SIG_IGN);  // an ignored signal stays ignored
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

// The stream, read once to measure and once to draw.
struct stream_source {
    file_handle in;
    const char* name;   // for messages
    file_handle spool;  // the first reading's bytes, when the stream cannot be read again
    bool from_stdin;
};

// Reads the next piece of the stream; 0 at its end. A failure is said and
// ends the run with 65.
std::size_t read_piece(std::FILE* f, unsigned char* buffer, std::size_t size, const char* name)
{
    std::size_t got = std::fread(buffer, 1, size, f);
    if (got == 0 && std::ferror(f)) {
        say("cannot read '%s': %s", name, std::strerror(errno));
        std::exit(exit_bad_stream);
    }
    return got;
}

unsigned char piece[1 << 16];

// The first reading: the paper measured, the reports gathered, and the
// bytes kept when the stream cannot be read again.
printout measure(stream_source& s, const model_limits& limits)
{
    model_limits measuring = limits;
    measuring.keep_dots = false;
    model_handle model = start_model(measuring);
    while (!model_stopped(*model)) {
        std::size_t got = read_piece(s.in.get(), piece, sizeof piece, s.name);
        if (got == 0)
            break;
        // Measuring keeps no dots, so no line is ever handed over.
        std::size_t took = feed_and_take(*model, piece, got, [](const settled_line&) {});
        if (s.spool && std::fwrite(piece, 1, took, s.spool.get()) != took) {
            say("cannot keep '%s' for the picture: %s", s.name, std::strerror(errno));
            std::exit(exit_cannot_write);
        }
    }
    return finish_model(*model);
}

// The second reading: the same bytes drawn line by line into the picture.
// Gives 0, or the error number of a failed read.
int draw(stream_source& s, const model_limits& limits, uint64_t bytes, picture& out)
{
    std::FILE* again = s.spool ? s.spool.get() : s.in.get();
    return std::fseek(again, 0, SEEK_SET) != 0 ? errno : draw_stream(again, bytes, limits, out);
}

// What the model had to say about the stream, on standard error.
void tell(const printout& paper, double carriage_inches)
{
    if (paper.characters_skipped > 0)
        say("%llu printable characters skipped: the model has no printer font",
            static_cast<unsigned long long>(paper.characters_skipped));
    if (paper.dots_past_margin > 0)
        say("%llu dots lie right of the right margin (the carriage is %g inches) and are left out, as the printer "
            "leaves them out",
            static_cast<unsigned long long>(paper.dots_past_margin), carriage_inches);
    for (const stream_report& r : paper.reports)
        say("offset %zu: %s [%s]", r.offset, r.what.c_str(), r.excerpt.c_str());
    if (paper.reports_left_out > 0)
        say("%zu more reports left out", paper.reports_left_out);
}

// Where the picture is written first: beside it, so that the rename stays
// on one file system; a picture path that is a link is followed, so that the
// link stays. Gives false (with `direct`) for a path that is no regular
// file, such as a FIFO, which is written in place.
bool temporary_beside(const char* output, std::string* final_path, bool* direct)
{
    struct stat status;
    *final_path = output;
    *direct = false;
    if (stat(output, &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            *direct = true;
            return true;
        }
        char resolved[PATH_MAX];
        if (realpath(output, resolved) != nullptr)
            *final_path = resolved;
    }
    if (final_path->size() + 8 >= sizeof temporary_picture)
        return false;
    std::snprintf(temporary_picture, sizeof temporary_picture, "%s.XXXXXX", final_path->c_str());
    return true;
}

// The same file, however the two names are spelled (links included).
bool same_file(const stream_source& s, const char* output)
{
    struct stat in_status;
    struct stat out_status;
    if (fstat(fileno(s.in.get()), &in_status) != 0 || stat(output, &out_status) != 0)
        return false;
    return in_status.st_dev == out_status.st_dev && in_status.st_ino == out_status.st_ino;
}

// A PNG of a long paper at the default resolution would be larger than
// image programs take: it is drawn at a lower one, and the user is told.
void lower_the_resolution_of_a_long_png(const printout& measured, view_options& o)
{
    int lower = png_default_dpi(measured);
    if (lower == o.dpi)
        return;
    paper_size paper = measure_paper(measured);
    auto rows = [&](int dpi) { return static_cast<long long>(pixels_down(paper.length, dpi)); };
    say("warning: the picture would be %d x %lld pixels at %d dpi, more than the %lld at which image programs warn "
        "or refuse; it is drawn at %d dpi (%d x %lld): ask for a resolution (--dpi; --preview-dpi with tessaro) to "
        "keep one, or make a PDF, an image a page",
        pixels_across(paper, o.dpi), rows(o.dpi), o.dpi, static_cast<long long>(viewer_pixel_limit), lower,
        pixels_across(paper, lower), rows(lower));
    o.dpi = lower;
}

// Draws the measured stream into its picture: a temporary file beside the
// picture's name, renamed onto it when whole. Gives the exit code.
int make_picture(stream_source& s, const view_options& o, picture_kind kind, const model_limits& limits,
                 const printout& measured)
{
    guard_the_picture();
    std::string final_path;
    bool direct = false;
    if (!temporary_beside(o.output, &final_path, &direct)) {
        say("cannot write '%s': the name is too long", o.output);
        return exit_cannot_write;
    }
    int fd = direct ? -1 : mkstemp(temporary_picture);
    std::FILE* file = direct ? std::fopen(o.output, "wb") : (fd >= 0 ? fdopen(fd, "wb") : nullptr);
    if (file == nullptr) {
        say("cannot write '%s': %s", o.output, std::strerror(errno));
        if (fd >= 0) {
            close(fd);
            unlink(temporary_picture);
        }
        return exit_cannot_write;
    }
    if (!direct) {
        // mkstemp makes the file for its owner alone; a picture is as
        // readable as any file the user makes.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }

    write_result result;
    int read_error = 0;
    {
        picture_handle out = start_picture(kind, measured, o.dpi, file);
        read_error = draw(s, limits, measured.bytes_taken, *out);
        result = finish_picture(*out);
    }
    if (std::fclose(file) != 0 && result.status == write_status::written)
        result = {write_status::cannot_write, std::strerror(errno)};
    if (read_error == 0 && result.status == write_status::written && !direct &&
        rename(temporary_picture, final_path.c_str()) != 0)
        result = {write_status::cannot_write, std::strerror(errno)};
    if (read_error != 0 || result.status != write_status::written) {
        if (!direct)
            unlink(temporary_picture);
        if (read_error != 0) {
            say("cannot read '%s' again: %s", s.name, std::strerror(read_error));
            return exit_bad_stream;
        }
        say("cannot write '%s': %s", o.output, result.why.c_str());
        return exit_cannot_write;
    }
    temporary_picture[0] = 0;
    return exit_ok;
}

}  // namespace

int main(int argc, char** argv)
{
    std::set_new_handler(out_of_memory);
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
    const picture_kind kind = ends_with(o.output, ".pdf") ? picture_kind::pdf : picture_kind::png;
    if (kind == picture_kind::png && !ends_with(o.output, ".png")) {
        say("'%s': the picture's name ends in .png or .pdf", o.output);
        return exit_usage;
    }

    stream_source s;
    s.from_stdin = std::strcmp(o.input, "-") == 0;
    s.name = s.from_stdin ? "standard input" : o.input;
    s.in.reset(s.from_stdin ? stdin : std::fopen(o.input, "rb"));
    if (!s.in) {
        say("cannot open '%s': %s", o.input, std::strerror(errno));
        return exit_no_input;
    }
    if (same_file(s, o.output)) {
        say("refusing to write the picture over the stream '%s'", s.name);
        return exit_usage;
    }
    struct stat in_status;
    if (fstat(fileno(s.in.get()), &in_status) != 0 || !S_ISREG(in_status.st_mode)) {
        s.spool.reset(std::tmpfile());
        if (!s.spool) {
            say("cannot keep the stream for the picture: %s", std::strerror(errno));
            return exit_cannot_write;
        }
    }

    model_limits limits;
    limits.carriage = static_cast<int32_t>(std::lround(o.carriage_inches * units_across_per_inch));
    limits.form_length = static_cast<int32_t>(std::lround(o.page_inches * units_down_per_inch));
    printout measured = measure(s, limits);
    tell(measured, o.carriage_inches);
    if (o.strict && (!measured.reports.empty() || measured.reports_left_out > 0)) {
        say("--strict: the stream is not one the printer model takes whole; no picture made");
        return exit_bad_stream;
    }
    if (kind == picture_kind::png && !o.dpi_given)
        lower_the_resolution_of_a_long_png(measured, o);
    write_result size = check_picture_size(measured, kind, o.dpi);
    if (size.status != write_status::written) {
        say("cannot write '%s': %s", o.output, size.why.c_str());
        return exit_cannot_write;
    }
    return make_picture(s, o, kind, limits, measured);
}
