// The job's way to its device. Rules:
// - Every send is flushed at once: a band leaves in one write, as the
//   command line's collector sends it to a printer, and what the device
//   did not take of it is known.
// - A job that should stop waits for a device that takes nothing only a
//   few seconds; then it ends, and the rest of the band it was sending and
//   the page end are owed to the printer: the next job sends them first.
// - A device that fails stops its printer with a reason (printer_state.h),
//   and a stalled one stops it too once the device timeout is over.
#include "printer_app/device_out.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "printer_app/file_device.h"
#include "printer_app/printer_state.h"

namespace {

constexpr unsigned char page_end[] = {12, 27, '@'};  // FF, ESC @: on to the next top of form

thread_local std::string unsent;  // what the device did not take of this thread's last send

bool give_up(void* data, double waited)
{
    return waited >= stop_grace_seconds && job_should_stop(static_cast<pappl_job_t*>(data));
}

std::string uri_of(pappl_job_t* job)
{
    const char* uri = papplPrinterGetDeviceURI(papplJobGetPrinter(job));
    return uri != nullptr ? uri : "";
}

bool is_file_uri(const char* uri)
{
    return std::strncmp(uri, "file:", 5) == 0;
}

// The path of a file: URI, for messages.
std::string path_in(const std::string& uri)
{
    size_t at = uri.compare(0, 7, "file://") == 0 ? uri.find('/', 7) : 5;
    return at == std::string::npos ? uri : uri.substr(at);
}

send_result send_now(pappl_job_t* job, pappl_device_t* device, const unsigned char* bytes, size_t n)
{
    write_bound bound{give_up, job};
    bound.taken = n;  // a device of PAPPL's own keeps its bytes until a later write fails
    bound_writes(&bound);
    ssize_t wrote = papplDeviceWrite(device, bytes, n);
    papplDeviceFlush(device);
    bound_writes(nullptr);
    if (wrote >= 0 && bound.error == 0) {
        unsent.clear();
        return send_done;
    }
    unsent.assign(reinterpret_cast<const char*>(bytes) + bound.taken, n - bound.taken);
    if (bound.error == ECANCELED)
        return send_stopped;
    std::string uri = uri_of(job);
    device_fault fault = bound.error != 0 ? fault_of_error(bound.error) : fault_gone;
    std::string text;
    if (bound.error == ETIMEDOUT) {
        text = "the printer's device took no data for " + std::to_string(device_timeout()) + " seconds";
        device_fault_met(uri.c_str(), fault_stalled, text, true);
    } else if (!is_file_uri(uri.c_str())) {
        text = "the printer's device " + uri + " failed";
        device_fault_met(uri.c_str(), fault, text, true);
    } else {
        text = fault_text(fault, path_in(uri).c_str());
    }
    job_device_failed(job, fault, text);
    show_device_fault(papplJobGetPrinter(job));
    return send_failed;
}

// A probe for the watch: file: devices are tried; any other device is
// PAPPL's own, tried again by the next job.
bool probe(const char* uri, device_fault& fault, std::string& text)
{
    return !is_file_uri(uri) || file_device_fine(uri, fault, text);
}

struct job_search {
    bool printing = false;
    bool waiting = false;
};

void search_printer(pappl_printer_t* printer, void* data)
{
    auto* found = static_cast<job_search*>(data);
    int count = papplPrinterGetNumberOfActiveJobs(printer);
    if (count == 0)
        return;
    papplPrinterIterateActiveJobs(
        printer,
        [](pappl_job_t* job, void* data) {
            auto* found = static_cast<job_search*>(data);
            if (papplJobGetState(job) == IPP_JSTATE_PROCESSING)
                found->printing = true;
            else
                found->waiting = true;
        },
        found, 1, count);
}

struct watch_data {
    std::string state_file;
};

bool watch(pappl_system_t* system, void* data)
{
    catch_stop_signal();
    show_device_faults(system, probe);
    if (!server_stopping())
        return true;
    static auto asked_at = std::chrono::steady_clock::now();
    bool overstayed = std::chrono::steady_clock::now() - asked_at > std::chrono::seconds(stop_bound_seconds);
    job_search found;
    papplSystemIteratePrinters(system, search_printer, &found);
    // PAPPL's own end waits for every job, also those that wait in the
    // spool: with a print over and jobs that wait, the state is saved and
    // the server ends here; they print at the next start. A job that has
    // not ended within the bound (one that waits for its device to open,
    // which PAPPL tries every five seconds) is not waited for.
    if ((!found.printing && found.waiting) || (found.printing && overstayed)) {
        papplLog(system, PAPPL_LOGLEVEL_INFO, "Stopping with jobs in the spool: they print at the next start.");
        papplSystemSaveState(system, static_cast<watch_data*>(data)->state_file.c_str());
        _exit(0);
    }
    return true;
}

}  // namespace

send_result device_send(pappl_job_t* job, pappl_device_t* device, const unsigned char* bytes, size_t n)
{
    std::string uri = uri_of(job);
    std::string debt = device_debt(uri.c_str());
    if (!debt.empty()) {
        send_result paid = send_now(job, device, reinterpret_cast<const unsigned char*>(debt.data()), debt.size());
        if (paid != send_done)
            return paid;
        device_debt_paid(uri.c_str());
    }
    return send_now(job, device, bytes, n);
}

void device_owes_page_end(pappl_job_t* job)
{
    std::string owed = unsent;
    unsent.clear();
    // A folder gets a file of its own for every job: nothing is owed.
    std::string uri = uri_of(job);
    struct stat st {};
    std::string path = path_in(uri);
    if (is_file_uri(uri.c_str()) && (path.back() == '/' || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))))
        return;
    if (owed.size() < sizeof page_end || owed.compare(owed.size() - sizeof page_end, sizeof page_end,
                                                      reinterpret_cast<const char*>(page_end), sizeof page_end) != 0)
        owed.append(reinterpret_cast<const char*>(page_end), sizeof page_end);
    device_owes(uri.c_str(), reinterpret_cast<const unsigned char*>(owed.data()), owed.size());
}

bool job_should_stop(pappl_job_t* job)
{
    return papplJobIsCanceled(job) || server_stopping();
}

void watch_printers(pappl_system_t* system, const char* state_file)
{
    static watch_data data;
    data.state_file = state_file;
    // From the loop's first round: SIGTERM is ours as soon as can be.
    papplSystemAddTimerCallback(system, time(nullptr), 1, watch, &data);
}
