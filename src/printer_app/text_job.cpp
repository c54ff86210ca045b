// Text jobs: the job's attributes become the command line's options, and the
// core prints the file once for every copy.
#include "printer_app/text_job.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "printer_app/device_out.h"
#include "printer_app/driver.h"
#include "printer_app/job_checks.h"
#include "printer_app/job_gate.h"
#include "printer_app/job_rules.h"
#include "printer_app/job_run.h"
#include "run/run.h"
#include "text/utf8_input.h"

namespace {

// The largest documents: text of more than some 2700 pages, or a printer
// stream larger than any printout, is a mistake or an attack, not a job.
constexpr long long largest_text = 16LL << 20;
constexpr long long largest_stream = 256LL << 20;

// False, with the job's message, for a document that is empty, unreadable or
// larger than `largest`.
bool document_fits(pappl_job_t* job, long long largest)
{
    const char* file = papplJobGetFilename(job);
    struct stat st {};
    const char* problem = nullptr;
    if (file == nullptr || stat(file, &st) != 0)
        problem = "The document cannot be read.";
    else if (st.st_size == 0)
        problem = "The document is empty: nothing to print.";
    else if (st.st_size > largest)
        problem = "The document is too large to print.";
    if (problem == nullptr)
        return true;
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "%s", problem);
    return false;
}

// The job's vendor attributes as text: the job's own value, else the
// printer's default (which the web interface sets; PAPPL gives the job
// only what the job itself sent).
struct vendor_values {
    pappl_job_t* job;
    ipp_t* defaults;  // the printer's driver attributes, a copy
    std::string text;

    const char* operator()(const char* name)
    {
        ipp_attribute_t* attr = papplJobGetAttribute(job, name);
        if (attr == nullptr && defaults != nullptr)
            attr = ippFindAttribute(defaults, (std::string(name) + "-default").c_str(), IPP_TAG_ZERO);
        if (attr == nullptr)
            return nullptr;
        char value[256];
        ippAttributeString(attr, value, sizeof value);
        text = value;
        return text.c_str();
    }
};

bool is_true(const char* value)
{
    return value != nullptr && (std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0);
}

// An integer attribute's value when it lies in `low` to `high`, else `otherwise`.
int integer_in(const char* value, int low, int high, int otherwise)
{
    int n = value != nullptr ? std::atoi(value) : otherwise;
    return n >= low && n <= high ? n : otherwise;
}

// The job's print-quality, else the printer's default.
int quality_of(pappl_job_t* job)
{
    if (ipp_attribute_t* attr = papplJobGetAttribute(job, "print-quality"))
        return ippGetInteger(attr, 0);
    auto data = std::make_unique<pappl_pr_driver_data_t>();
    papplPrinterGetDriverData(papplJobGetPrinter(job), data.get());
    return data->quality_default;
}

// The settings of the job: its own attributes, else the printer's defaults.
job_settings settings_of(pappl_job_t* job, bool utf8)
{
    vendor_values vendor_value{job, papplPrinterGetDriverAttributes(papplJobGetPrinter(job)), {}};
    job_settings s;
    s.size = integer_in(vendor_value("tessaro-size"), 1, 5, 3);
    s.darker = is_true(vendor_value("tessaro-darker"));
    s.mirror = is_true(vendor_value("tessaro-mirror"));
    s.cut_columns = integer_in(vendor_value("tessaro-cut-columns"), 0, 38, 0);
    s.ansi = is_true(vendor_value("tessaro-ansi"));
    s.text = is_true(vendor_value("tessaro-text"));
    s.utf8 = utf8;
    s.narrow = driver_is_narrow(papplJobGetPrinter(job));
    s.form_sixths = loaded_form(papplJobGetPrinter(job));
    s.pins = driver_pins(papplJobGetPrinter(job));
    s.high_quality = quality_of(job) == IPP_QUALITY_HIGH;
    std::vector<std::pair<int, int>> ranges;
    if (ipp_attribute_t* attr = papplJobGetAttribute(job, "page-ranges")) {
        for (int i = 0; i < ippGetCount(attr); i++) {
            int last = 0;
            int first = ippGetRange(attr, i, &last);
            ranges.emplace_back(first, last);
        }
    }
    s.pages = pages_of_ranges(ranges);
    ippDelete(vendor_value.defaults);
    return s;
}

int copies_of(pappl_job_t* job)
{
    ipp_attribute_t* attr = papplJobGetAttribute(job, "copies");
    int copies = attr != nullptr ? ippGetInteger(attr, 0) : 1;
    return copies < 1 ? 1 : copies;
}

// A print stopped after its band: a cancelled job ends cancelled; one that
// the server's stop ended is over too (aborted, with why), so that it does
// not print again at the next start.
bool stopped_as_asked(pappl_job_t* job)
{
    if (papplJobIsCanceled(job))
        return true;
    papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "The server stopped during the print: it ended after a band, with the page end.");
    return false;
}

// Prints the job's file as text, once for every copy.
bool print_text(pappl_job_t* job, pappl_device_t* device, bool utf8)
{
    if (!document_fits(job, largest_text))
        return false;
    const char* file = papplJobGetFilename(job);
    job_settings settings = settings_of(job, utf8);
    int copies = copies_of(job);

    std::vector<std::string> args = run_arguments(file, settings);
    papplJobSetImpressions(job, copies);
    for (int copy = 0; copy < copies && !papplJobIsCanceled(job); copy++) {
        print_outcome outcome = run_print(job, device, args);
        if (outcome.device_failed)
            return false;
        if (outcome.stopped)
            return stopped_as_asked(job);
        if (outcome.code < 0) {
            papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
            papplJobSetMessage(job, "The print failed: %s.", outcome.message.c_str());
            return false;
        }
        if (outcome.code != exit_printed) {
            papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
            papplJobSetMessage(job, "The document does not print: %s",
                               outcome.message.empty() ? "the print failed"
                                                       : client_message(outcome.message, file).c_str());
            return false;
        }
        papplJobSetImpressionsCompleted(job, 1);
    }
    return true;
}

// Reads up to `n` bytes from the start of `file`; -1 when it cannot be read.
ssize_t read_start(const char* file, unsigned char* bytes, size_t n, bool& complete)
{
    int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t got = 0;
    // Until the buffer is full or the file ends, or a failure other than EINTR.
    while (got < n) {
        ssize_t r = read(fd, bytes + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            complete = r == 0;
            close(fd);
            return r < 0 ? -1 : static_cast<ssize_t>(got);
        }
        got += static_cast<size_t>(r);
    }
    unsigned char more;
    complete = read(fd, &more, 1) == 0;
    close(fd);
    return static_cast<ssize_t>(got);
}

// Sends the file unchanged, once for every copy; a job that should stop
// ends after the piece being sent with the page end, as the core's prints do.
bool send_unchanged(pappl_job_t* job, pappl_device_t* device, int copies)
{
    static constexpr unsigned char page_end[] = {10, 27, '@'};  // LF, ESC @
    papplJobSetImpressions(job, copies);
    for (int copy = 0; copy < copies; copy++) {
        int fd = open(papplJobGetFilename(job), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            papplJobSetMessage(job, "The document cannot be read: %s", std::strerror(errno));
            return false;
        }
        unsigned char buffer[8192];
        ssize_t n;
        // Until the file ends, or fails for a reason other than EINTR.
        while ((n = read(fd, buffer, sizeof buffer)) != 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            // The stop is looked at before a piece, not after it, so that a
            // file sent whole gets no page end after its own end.
            send_result sent = send_done;
            if (job_should_stop(job))
                sent = device_send(job, device, page_end, sizeof page_end) == send_done ? send_stopped : send_failed;
            else if ((sent = device_send(job, device, buffer, static_cast<size_t>(n))) == send_stopped)
                device_owes_page_end(job);
            if (sent != send_done) {
                close(fd);
                return sent == send_stopped && stopped_as_asked(job);
            }
        }
        close(fd);
        papplJobSetImpressionsCompleted(job, 1);
    }
    return true;
}

}  // namespace

bool print_utf8_text(pappl_job_t* job, pappl_device_t* device, void*)
{
    job_claim claim(job);
    if (!claim.first())
        return true;
    // A client that sends a code page 437 file as text/plain would get its
    // drawing as blank space: such a file prints as code page 437.
    unsigned char start[6000];
    bool complete = false;
    ssize_t n = read_start(papplJobGetFilename(job), start, sizeof start, complete);
    bool cp437 = n > 0 && is_code_page_437_text(reinterpret_cast<const char*>(start), static_cast<int>(n), complete);
    if (cp437)
        papplLogJob(job, PAPPL_LOGLEVEL_INFO, "The text/plain document is no UTF-8: it prints as code page 437.");
    return print_text(job, device, !cp437);
}

bool print_cp437_text(pappl_job_t* job, pappl_device_t* device, void*)
{
    job_claim claim(job);
    return !claim.first() || print_text(job, device, false);
}

bool print_untyped(pappl_job_t* job, pappl_device_t* device, void*)
{
    job_claim claim(job);
    if (!claim.first())
        return true;
    // Enough of the start for the UTF-8 rule: the command line's first page.
    unsigned char start[6000];
    bool complete = false;
    ssize_t n = read_start(papplJobGetFilename(job), start, sizeof start, complete);
    if (n <= 0) {
        papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
        papplJobSetMessage(job, n == 0 ? "The document is empty: nothing to print." : "The document cannot be read.");
        return false;
    }
    switch (kind_of_document(start, static_cast<size_t>(n), complete)) {
    case document_printer_stream:
        return document_fits(job, largest_stream) && send_unchanged(job, device, copies_of(job));
    case document_utf8_text:
        return print_text(job, device, true);
    case document_cp437_text:
        break;
    }
    return print_text(job, device, false);
}

bool print_printer_stream(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device)
{
    job_claim claim(job);
    return !claim.first() || (document_fits(job, largest_stream) &&
                              send_unchanged(job, device, options->copies < 1 ? 1 : options->copies));
}
