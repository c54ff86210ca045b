#include "printer_app/job_gate.h"

#include "printer_app/job_start.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

namespace {

// Never destroyed: a second thread waits on them for good, also while the
// process ends.
std::mutex& lock = *new std::mutex;
std::condition_variable& never = *new std::condition_variable;
std::set<std::pair<int, int>>& printing = *new std::set<std::pair<int, int>>;  // (printer, job) being printed
std::set<std::pair<int, int>>& printed = *new std::set<std::pair<int, int>>;   // (printer, job) done, the latest few
// A second thread comes within moments of the first: the latest jobs are
// enough to know.
constexpr size_t printed_kept = 1024;

}  // namespace

job_claim::job_claim(pappl_job_t* job) : printer_(papplPrinterGetID(papplJobGetPrinter(job))), job_(papplJobGetID(job))
{
    std::unique_lock<std::mutex> held(lock);
    std::pair<int, int> key{printer_, job_};
    if (printed.count(key) != 0)
        return;  // the job is over: let PAPPL finish this thread's part
    if (printing.count(key) != 0) {
        papplLogJob(job, PAPPL_LOGLEVEL_WARN, "A second thread for this job waits; the first prints it.");
        never.wait(held, [] { return false; });
    }
    printing.insert(key);
    first_ = true;
    held.unlock();
    job_thread_begins(papplJobGetPrinter(job));
}

job_claim::~job_claim()
{
    if (!first_)
        return;
    std::lock_guard<std::mutex> held(lock);
    printing.erase({printer_, job_});
    printed.insert({printer_, job_});
    if (printed.size() > printed_kept)
        printed.erase(printed.begin());
}
