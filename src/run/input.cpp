// The input buffer and the reader. The read that finds the end of the file
// stores its end-of-file value's low 8 bits, 0xFF, like a byte of the file:
// the page grid relies on that last character.
#include "run/input.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "run/screen.h"

char input_text[input_limit + 1];
std::FILE* input_file = nullptr;
static off_t input_start = 0;  // where the input began: standard input may be a file read partly before

bool names_standard_input(const char* name)
{
    return name[0] == '-' && name[1] == 0;
}

void open_input(const char* name)
{
    if (names_standard_input(name)) {
        input_file = stdin;
        input_start = ftello(stdin);
        return;
    }
    input_start = 0;
    // Close-on-exec: the picture maker started beside the print inherits no
    // descriptor of the input.
    input_file = std::fopen(name, "rbe");
    if (input_file == nullptr) {
        int reason = errno;
        write_screen_text("\nInput file not found");
        std::fputc('\n', screen);
        // A name that looks like an option is the file's name only as the
        // single argument or among options alone: -h, say, meant as help.
        bool like_option = name[0] == '-' && name[1] != 0;
        message("cannot open '%s': %s%s", name, std::strerror(reason),
                like_option ? " (taken as the file's name; see 'tessaro --help')" : "");
    }
}

int read_input(char* buffer, int limit)
{
    if (input_file == nullptr) {
        buffer[0] = 0;
        errno = EBADF;
        return -1;
    }
    int n = 0;
    while (!std::feof(input_file) && n < limit) {
        int c = std::getc(input_file);
        if (c == EOF && std::ferror(input_file)) {
            // A file that opens but cannot be read (a folder, an I/O error)
            // must not turn into a page of end-of-file bytes.
            buffer[n] = 0;
            return -1;
        }
        buffer[n++] = static_cast<char>(c & 0xFF);
    }
    buffer[n] = 0;
    return n;
}

bool input_is_regular()
{
    struct stat status;
    return input_file != nullptr && fstat(fileno(input_file), &status) == 0 && S_ISREG(status.st_mode) &&
           input_start >= 0;
}

bool rewind_input()
{
    std::clearerr(input_file);
    return fseeko(input_file, input_start, SEEK_SET) == 0;
}

void close_input()
{
    if (input_file != nullptr && input_file != stdin)
        std::fclose(input_file);
    input_file = nullptr;
    input_start = 0;
}
