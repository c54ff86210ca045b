// Device faults as the printers' state. Rules:
// - A fault is met where the device is used (its open, a write), often
//   while PAPPL holds the printer locked; it is only noted there, and the
//   system's thread shows it on the printers at its next watch.
// - A fault that is over clears the reason it set and nothing else, and
//   resumes only a printer that the fault itself stopped.
#include "printer_app/printer_state.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace {

struct fault_record {
    device_fault fault;
    std::string text;
    bool stop;
    bool over = false;
    bool stop_again = false;               // met again, to stop its printers
    std::map<int, device_fault> shown_on;  // printers that show it, and as which fault
    std::set<int> stopped_by;              // printers that it stopped
};

std::mutex lock;
std::map<std::string, fault_record> faults;  // by device URI
std::map<std::string, std::string> debts;    // by device URI

constexpr pappl_preason_t our_reasons = static_cast<pappl_preason_t>(
    PAPPL_PREASON_OFFLINE | PAPPL_PREASON_OTHER | PAPPL_PREASON_SPOOL_AREA_FULL | PAPPL_PREASON_MEDIA_EMPTY);

pappl_preason_t reason_of(device_fault fault)
{
    switch (fault) {
    case fault_paper_out:
        return PAPPL_PREASON_MEDIA_EMPTY;
    case fault_read_only:
    case fault_printer_error:
        return PAPPL_PREASON_OTHER;
    case fault_full:
        return PAPPL_PREASON_SPOOL_AREA_FULL;
    case fault_gone:
    case fault_stalled:
        break;
    }
    return PAPPL_PREASON_OFFLINE;
}

std::atomic<bool> stop_asked{false};
struct sigaction pappl_stop_handler {};

void on_stop_signal(int signal)
{
    stop_asked = true;
    if (pappl_stop_handler.sa_handler != SIG_DFL && pappl_stop_handler.sa_handler != SIG_IGN &&
        pappl_stop_handler.sa_handler != nullptr)
        pappl_stop_handler.sa_handler(signal);
}

// The job that the printer is printing, or null.
pappl_job_t* processing_job(pappl_printer_t* printer)
{
    pappl_job_t* found = nullptr;
    int count = papplPrinterGetNumberOfActiveJobs(printer);
    if (count > 0)
        papplPrinterIterateActiveJobs(
            printer,
            [](pappl_job_t* job, void* data) {
                if (papplJobGetState(job) == IPP_JSTATE_PROCESSING)
                    *static_cast<pappl_job_t**>(data) = job;
            },
            &found, 1, count);
    return found;
}

struct watch_round {
    device_probe probe;  // null: the fault is shown, the device not tried
};

void show_on(pappl_printer_t* printer, void* data)
{
    device_probe probe = static_cast<watch_round*>(data)->probe;
    const char* uri_text = papplPrinterGetDeviceURI(printer);
    if (uri_text == nullptr)
        return;
    std::string uri = uri_text;
    int id = papplPrinterGetID(printer);
    bool printing = papplPrinterGetState(printer) == IPP_PSTATE_PROCESSING;

    std::unique_lock<std::mutex> held(lock);
    auto found = faults.find(uri);
    if (found == faults.end())
        return;
    fault_record& record = found->second;
    if (!record.over && !printing && probe != nullptr) {
        // Tried without the lock: the probe opens the device.
        held.unlock();
        device_fault fault{};
        std::string text;
        bool fine = probe(uri.c_str(), fault, text);
        held.lock();
        found = faults.find(uri);
        if (found == faults.end())
            return;
        if (fine)
            found->second.over = true;
    }
    fault_record& now = found->second;
    if (now.over) {
        bool stopped = now.stopped_by.erase(id) != 0;
        bool shown = now.shown_on.erase(id) != 0;
        if (now.shown_on.empty() && now.stopped_by.empty())
            faults.erase(found);
        held.unlock();
        if (shown)
            papplPrinterSetReasons(printer, PAPPL_PREASON_NONE, our_reasons);
        if (stopped)
            papplPrinterResume(printer);
        return;
    }
    auto shown = now.shown_on.find(id);
    bool show = shown == now.shown_on.end() || shown->second != now.fault;
    now.shown_on[id] = now.fault;
    bool stop = now.stop && (now.stopped_by.insert(id).second || now.stop_again);
    now.stop_again = false;
    bool ended_job = now.stop;
    std::string text = now.text;
    pappl_preason_t reason = reason_of(now.fault);
    held.unlock();
    if (show)
        papplPrinterSetReasons(printer, reason, static_cast<pappl_preason_t>(our_reasons & ~reason));
    if (stop)
        papplPrinterPause(printer);
    // A job that waits for the device says why; one that the fault ended
    // says so itself.
    if (pappl_job_t* job = ended_job ? nullptr : processing_job(printer))
        papplJobSetMessage(job, "Waiting: %s.", text.c_str());
}

}  // namespace

device_fault fault_of_error(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return fault_read_only;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return fault_full;
    case ETIMEDOUT:
    case EAGAIN:
        return fault_stalled;
    default:
        return fault_gone;
    }
}

std::string fault_text(device_fault fault, const char* path)
{
    std::string where = std::string("the printer's device ") + path;
    switch (fault) {
    case fault_gone:
        return where + " is not there";
    case fault_read_only:
        return where + " cannot be written (read-only)";
    case fault_full:
        return where + " is full";
    case fault_paper_out:
        return "the printer reports paper out";
    case fault_printer_error:
        return "the printer reports an error";
    case fault_stalled:
        break;
    }
    return where + " takes no data";
}

void device_fault_met(const char* uri, device_fault fault, const std::string& text, bool stop)
{
    std::lock_guard<std::mutex> held(lock);
    auto found = faults.find(uri);
    if (found == faults.end()) {
        faults.emplace(uri, fault_record{fault, text, stop, false, false, {}, {}});
        return;
    }
    fault_record& record = found->second;
    if (!record.over && record.fault == fault && record.text == text && (record.stop || !stop))
        return;
    // Another fault, or the same again: shown afresh (the printers that show
    // the last one are known, so that its end clears theirs), and a fault
    // that stops its printers stops them again.
    record.fault = fault;
    record.text = text;
    record.stop = record.stop || stop;
    record.stop_again = stop;
    record.over = false;
}

void device_fault_over(const char* uri)
{
    std::lock_guard<std::mutex> held(lock);
    auto found = faults.find(uri);
    if (found != faults.end())
        found->second.over = true;
}

void device_owes(const char* uri, const unsigned char* bytes, size_t n)
{
    std::lock_guard<std::mutex> held(lock);
    debts[uri].append(reinterpret_cast<const char*>(bytes), n);
}

std::string device_debt(const char* uri)
{
    std::lock_guard<std::mutex> held(lock);
    auto found = debts.find(uri);
    return found == debts.end() ? std::string() : found->second;
}

void device_debt_paid(const char* uri)
{
    std::lock_guard<std::mutex> held(lock);
    debts.erase(uri);
}

void job_device_failed(pappl_job_t* job, device_fault fault, const std::string& text)
{
    static constexpr const char* words[] = {"offline", "other", "spool-area-full", "offline", "media-empty", "other"};
    papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "The printer stopped taking data (%s): %s.", words[fault], text.c_str());
}

void show_device_faults(pappl_system_t* system, device_probe probe)
{
    if (papplSystemIsShutdown(system))
        stop_asked = true;
    watch_round round{probe};
    papplSystemIteratePrinters(system, show_on, &round);
}

void show_device_fault(pappl_printer_t* printer)
{
    watch_round round{nullptr};
    show_on(printer, &round);
}

bool server_stopping()
{
    return stop_asked;
}

void server_asked_to_stop()
{
    stop_asked = true;
}

void catch_stop_signal()
{
    struct sigaction ours {};
    ours.sa_handler = on_stop_signal;
    ours.sa_flags = SA_RESTART;
    sigemptyset(&ours.sa_mask);
    sigaddset(&ours.sa_mask, SIGTERM);
    struct sigaction before {};
    if (sigaction(SIGTERM, nullptr, &before) != 0 || before.sa_handler == on_stop_signal)
        return;
    pappl_stop_handler = before;
    sigaction(SIGTERM, &ours, nullptr);
}
