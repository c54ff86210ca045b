// PAPPL 1.3.1 loads a job that was processing when the server stopped as
// processing, and nothing ever ends it; or, when it saved its state before
// the job started, as pending, to print it again after the part already
// printed. Each job therefore leaves a mark while it prints: a file
// "printing-PRINTER" in the app's state folder that holds its id. On a start
// the marked job is set pending, so that it is started first (jobs start in
// the order of their ids), and its start ends it after the reset.
#include "printer_app/restart.h"

#include "printer_app/text_job.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <unistd.h>
#include <utility>

// PAPPL's own setter of a job's state: the public functions only cancel.
extern "C" void _papplJobSetState(pappl_job_t* job, ipp_jstate_t state);

namespace {

std::mutex lock;
std::set<std::pair<int, int>> interrupted;  // (printer, job) to end
std::set<int> reset_owed;                   // printers
std::string marks;                          // the folder of the marks

std::string mark_of(int printer)
{
    return marks + "/printing-" + std::to_string(printer);
}

void find_in_printer(pappl_printer_t* printer, void*)
{
    int id = papplPrinterGetID(printer);
    std::ifstream mark(mark_of(id));
    int job_id = 0;
    if (!(mark >> job_id))
        return;
    reset_owed.insert(id);
    pappl_job_t* job = papplPrinterFindJob(printer, job_id);
    if (job == nullptr)
        return;
    ipp_jstate_t state = papplJobGetState(job);
    if (state != IPP_JSTATE_PROCESSING && state != IPP_JSTATE_PENDING)
        return;
    interrupted.insert({id, job_id});
    _papplJobSetState(job, IPP_JSTATE_PENDING);
}

}  // namespace

void find_interrupted_jobs(pappl_system_t* system, const std::string& folder)
{
    std::lock_guard<std::mutex> held(lock);
    marks = folder;
    papplSystemIteratePrinters(system, find_in_printer, nullptr);
}

void job_ended(pappl_job_t* job)
{
    unlink(mark_of(papplPrinterGetID(papplJobGetPrinter(job))).c_str());
}

bool ends_interrupted_job(pappl_job_t* job, pappl_device_t* device)
{
    int printer = papplPrinterGetID(papplJobGetPrinter(job));
    bool owed = false;
    bool ends = false;
    {
        std::lock_guard<std::mutex> held(lock);
        owed = reset_owed.erase(printer) != 0;
        ends = interrupted.erase({printer, papplJobGetID(job)}) != 0;
    }
    // The mark outlives the reset until this job has written its own.
    if (FILE* mark = std::fopen(mark_of(printer).c_str(), "w")) {
        std::fprintf(mark, "%d\n", papplJobGetID(job));
        std::fclose(mark);
    }
    if (owed) {
        // The page end of every printout: the line the head was on is fed
        // out, and ESC @ ends whatever command the cut printout left open.
        static constexpr unsigned char page_end[] = {10, 27, '@'};
        papplDeviceWrite(device, page_end, sizeof page_end);
        papplDeviceFlush(device);
    }
    if (ends) {
        papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
        papplJobSetMessage(job,
                           "The server stopped while this job was printing; the job was not finished, and "
                           "the printer was reset.");
    }
    return ends;
}

bool filter_after_restart(pappl_job_t* job, pappl_device_t* device, void* data)
{
    bool printed = !ends_interrupted_job(job, device) &&
                   (*static_cast<const pappl_mime_filter_cb_t*>(data))(job, device, nullptr);
    job_ended(job);
    return printed;
}

bool print_file_after_restart(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device)
{
    bool printed = !ends_interrupted_job(job, device) && print_printer_stream(job, options, device);
    job_ended(job);
    return printed;
}
