// Fuzz target over whole runs in memory: the bytes become a command line,
// the keys and the input's contents, given to the run as a file or as a
// pipe; run() is called as the program's main calls it, once per input in
// one process, with the stream captured by the test port. Each page's
// stream is checked as a printer would take it, the pages must make up the
// whole stream, and the run must end with one of its exit codes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "base/options.h"
#include "fuzz_words.h"
#include "port_capture.h"
#include "run/run.h"
#include "stream_check.h"

namespace {

// The file name is always the input's, given last: no word here names a
// file that the run would read.
const char* const vocabulary[] = {
    "-1",
    "-2",
    "-3",
    "-4",
    "-5",
    "/3",
    "4",
    "-d",
    "-m",
    "-c5",
    "-C38",
    "-x",
    "--",
    "--output=out.prn",
    "--output=-",
    "--help",
    "--version",
    "--preview=a.png",
    "--preview=a.pdf",
    "--preview=a.txt",
    "--preview-dpi=100",
    "--utf8",
    "--strict",
    "--ansi",
    "--pages=all",
    "--pages=2",
    "--pages=1,3-",
    "--pages=-2",
    "--pages=0",
    "--carriage=8",
    "--pins=24",
    "--quality=high",
    "--carriage=13.6",
    "--printer",
    "--printer=q",
    "--printer=",
    "--text",
    "--form=11",
    "--form=3.5",
    "--form=1lines",
    "--form=none",
    "--form=23",
};

// A pipe holds this much without a reader; the rest of a longer input is
// left out.
constexpr size_t pipe_bytes = 60000;

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "whole-run check failed: %s\n", why.c_str());
    std::abort();
}

// The input as the run opens it: a file in memory or the read end of a
// pipe holding the bytes, named by its descriptor; -1 when neither can be made.
int input_descriptor(const std::vector<uint8_t>& file, bool as_pipe)
{
    if (as_pipe) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return -1;
        size_t n = file.size() < pipe_bytes ? file.size() : pipe_bytes;
        fcntl(ends[1], F_SETPIPE_SZ, 65536);
        bool written = n == 0 || write(ends[1], file.data(), n) == static_cast<ssize_t>(n);
        close(ends[1]);
        if (!written) {
            close(ends[0]);
            return -1;
        }
        return ends[0];
    }
    int fd = memfd_create("whole-run-input", MFD_CLOEXEC);
    if (fd >= 0 && !file.empty() && write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

// Every page's stream has the form of a printout at the run's size, and
// the pages, in order, are the whole stream.
void check_pages(int code)
{
    const std::string& stream = captured();
    const std::vector<page_mark>& pages = page_marks();
    if (code != exit_printed && code != exit_no_input && code != exit_bad_input && !stream.empty())
        fail("exit code " + std::to_string(code) + " after " + std::to_string(stream.size()) + " bytes were sent");
    if (code == exit_printed && extension.pages == nullptr && pages.size() != 1)
        fail("a print of the first page made " + std::to_string(pages.size()) + " pages");
    stream_shape shape = shape_of_run();
    size_t at = 0;
    for (size_t i = 0; i < pages.size(); i++) {
        const page_mark& page = pages[i];
        if (page.begin != at)
            fail("bytes outside the pages before page " + std::to_string(i + 1));
        shape.polls = page.polls;
        shape.stopped = page.stopped;
        std::string problem = check_stream(stream.substr(page.begin, page.end - page.begin), shape);
        if (!problem.empty())
            fail("page " + std::to_string(i + 1) + ": " + problem);
        if (page.stopped && i + 1 < pages.size())
            fail("a page was printed after Escape");
        at = page.end;
    }
    if (at != stream.size())
        fail("bytes after the last page");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    // A lone - before the file's name is a word like any other.
    std::vector<std::string> words = fuzz_words(provider, vocabulary, "-");
    bool as_pipe = provider.ConsumeBool();
    std::string keys = provider.ConsumeRandomLengthString(8);
    std::vector<uint8_t> file = provider.ConsumeRemainingBytes<uint8_t>();

    int fd = input_descriptor(file, as_pipe);
    if (fd < 0)
        return 0;
    words.push_back("/proc/self/fd/" + std::to_string(fd));
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    // What the user would read goes nowhere: only the stream is judged.
    static std::FILE* nowhere = std::fopen("/dev/null", "w");
    reset_port();
    for (char k : keys)
        queue_keys({static_cast<unsigned char>(k)});
    int code = run(static_cast<int>(words.size()), argv.data(), run_streams{nowhere, nowhere});
    close(fd);
    switch (code) {
    case exit_usage:
    case exit_printed:
    case exit_no_input:
    case exit_bad_command:
    case exit_bad_input:
    case exit_printer_failed:
    case exit_no_memory:
        break;
    default:
        fail("exit code " + std::to_string(code));
    }
    check_pages(code);
    return 0;
}
