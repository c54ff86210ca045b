// Starting jobs one at a time. PAPPL 1.3.1 checks for a pending job to
// start both in the thread that finishes a job and in every client thread
// that has just spooled one, and two faults follow when jobs arrive
// together:
// - it marks the job it starts as processing only in the new job's own
//   thread, so a second check in the meantime starts the same job again;
// - a job's thread gives up the printer before it closes the device, so a
//   check from a client thread in between starts the next job on the device
//   that is about to be closed under it.
// The check is PAPPL's _papplPrinterCheckJobs, which the library calls
// through its symbol table: this definition takes its place. Checks run one
// at a time; after a check, the next waits (at most two seconds) until a job
// is processing or none is pending, so that no job is started twice; and while a job's thread has not
// finished its job, a check of that printer from any other thread does
// nothing, for the finishing thread checks itself (or, when PAPPL does not,
// its end does); the other printers' checks go on, so that their jobs print
// beside it.
// Jobs print in the order they were accepted (their job ids). PAPPL makes a
// job pending, once its document is in, without any lock and before it
// checks (_papplJobSubmitFile, also defined here), so a job could turn
// pending between a check's last look at the jobs and PAPPL's start, and
// PAPPL, which starts the latest pending job, started it before the earlier
// ones: a document now comes in under the same mutex as the checks.
#include "printer_app/job_start.h"

#include "printer_app/printer_state.h"

#include <chrono>
#include <ctime>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using check_function = void (*)(pappl_printer_t*);
using submit_function = void (*)(pappl_job_t*, const char*);

std::mutex one_check_at_a_time;
std::map<pappl_printer_t*, int> printing_threads;  // job threads that have not finished their job; under the mutex

check_function pappl_check()
{
    static auto check = reinterpret_cast<check_function>(dlsym(RTLD_NEXT, "_papplPrinterCheckJobs"));
    return check;
}

struct job_scan {
    pappl_job_t* pending = nullptr;   // the pending job accepted first (lowest job id)
    std::vector<pappl_job_t*> later;  // the other pending jobs
    bool processing = false;          // a job is being processed
};

void scan_job(pappl_job_t* job, void* data)
{
    auto* scan = static_cast<job_scan*>(data);
    ipp_jstate_t state = papplJobGetState(job);
    if (state == IPP_JSTATE_PROCESSING) {
        scan->processing = true;
    } else if (state == IPP_JSTATE_PENDING) {
        if (scan->pending != nullptr && papplJobGetID(scan->pending) < papplJobGetID(job)) {
            scan->later.push_back(job);
        } else {
            if (scan->pending != nullptr)
                scan->later.push_back(scan->pending);
            scan->pending = job;
        }
    }
}

thread_local bool checking_here = false;    // our check runs PAPPL's in this thread
thread_local bool submitting_here = false;  // PAPPL takes a job's document in this thread, under the mutex

job_scan scan_jobs(pappl_printer_t* printer)
{
    job_scan scan;
    int count = papplPrinterGetNumberOfActiveJobs(printer);
    if (count > 0)
        papplPrinterIterateActiveJobs(printer, scan_job, &scan, 1, count);
    return scan;
}

// PAPPL's check, under the mutex; then waits until the job it started has
// been taken by its thread.
void check_now(pappl_printer_t* printer)
{
    check_function check = pappl_check();
    if (check == nullptr || server_stopping())
        return;  // a stopping server starts nothing: the jobs that wait print at the next start
    job_scan before = scan_jobs(printer);
    if (papplPrinterGetState(printer) == IPP_PSTATE_STOPPED) {
        check(printer);  // a stopped printer starts nothing: no wait
        return;
    }
    // PAPPL starts the pending job it lists first, the latest: the later
    // ones are held for the moment, so that it starts the earliest. A job
    // released meanwhile (no document comes in under the mutex) is pending
    // too: held as well, until a scan finds none but the earliest.
    checking_here = true;
    std::vector<pappl_job_t*> held;
    for (job_scan now = before; !now.later.empty(); now = scan_jobs(printer)) {
        for (pappl_job_t* job : now.later)
            papplJobHold(job, nullptr, "indefinite", 0);
        held.insert(held.end(), now.later.begin(), now.later.end());
    }
    check(printer);
    for (pappl_job_t* job : held)
        papplJobRelease(job, nullptr);
    checking_here = false;
    // Until a job is processing (the one started, or one that kept PAPPL
    // from starting any), none is pending, or two seconds have passed.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        job_scan after = scan_jobs(printer);
        if (after.processing || after.pending == nullptr || papplPrinterGetState(printer) == IPP_PSTATE_STOPPED)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The job this thread prints, until it is finished.
struct printing_here {
    pappl_printer_t* printer = nullptr;

    // Finished: true when this thread had a job. Under the mutex.
    bool finish()
    {
        if (printer == nullptr)
            return false;
        if (--printing_threads[printer] == 0)
            printing_threads.erase(printer);
        printer = nullptr;
        return true;
    }

    // The thread ends without PAPPL's check for the next job: check here.
    ~printing_here()
    {
        std::lock_guard<std::mutex> held(one_check_at_a_time);
        pappl_printer_t* p = printer;
        if (finish())
            check_now(p);
    }
};

thread_local printing_here this_thread_job;

}  // namespace

void job_thread_begins(pappl_printer_t* printer)
{
    std::lock_guard<std::mutex> held(one_check_at_a_time);
    if (this_thread_job.printer != printer) {
        this_thread_job.finish();
        printing_threads[printer]++;
    }
    this_thread_job.printer = printer;
}

extern "C" void _papplPrinterCheckJobs(pappl_printer_t* printer)
{
    if (checking_here)
        return;  // a release within our own check: it has checked
    if (submitting_here)
        return;  // the mutex is held: the submission checks once it is let go
    std::lock_guard<std::mutex> held(one_check_at_a_time);
    if (!this_thread_job.finish() && printing_threads.count(printer) != 0)
        return;  // a job's thread is finishing: it checks when it is done
    check_now(printer);
}

// PAPPL's submission of a job's document, which makes the job pending, under
// the mutex: no job turns pending while a check picks the one to start.
extern "C" void _papplJobSubmitFile(pappl_job_t* job, const char* filename)
{
    static auto submit = reinterpret_cast<submit_function>(dlsym(RTLD_NEXT, "_papplJobSubmitFile"));
    if (submit == nullptr)
        return;
    pappl_printer_t* printer = papplJobGetPrinter(job);
    {
        std::lock_guard<std::mutex> held(one_check_at_a_time);
        submitting_here = true;
        submit(job, filename);
        submitting_here = false;
    }
    _papplPrinterCheckJobs(printer);
}

namespace {

void check_printer(pappl_printer_t* printer, void*)
{
    _papplPrinterCheckJobs(printer);
}

bool check_printers(pappl_system_t* system, void*)
{
    papplSystemIteratePrinters(system, check_printer, nullptr);
    return true;  // again at the next interval
}

}  // namespace

void check_printers_regularly(pappl_system_t* system)
{
    papplSystemAddTimerCallback(system, time(nullptr), 5, check_printers, nullptr);
}
