// PAPPL 1.3.1 saves its jobs with its settings, when a setting changes or a
// job ends, so that a job killed mid-print is in the saved state as
// processing (and nothing ever ends it), as pending (to print again after
// the part already printed), or not at all (it is gone, its document left
// in the spool). Each job therefore leaves a mark while it prints: a file
// "printing-PRINTER" in the app's state folder with its id, user, format,
// name and document. On a start the marked job, when PAPPL has it, is set
// pending, so that it is started first (jobs start in the order of their
// ids), and its start ends it after the reset; when PAPPL has lost it, it is
// made again from the mark, as aborted with its reason, and its document
// goes.
#include "printer_app/restart.h"

#include "printer_app/text_job.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>

// PAPPL's own setter of a job's state (the public functions only cancel),
// and its maker of a job of a given id, as it makes them from its state.
extern "C" void _papplJobSetState(pappl_job_t* job, ipp_jstate_t state);
extern "C" pappl_job_t* _papplJobCreate(pappl_printer_t* printer, int job_id, const char* username, const char* format,
                                        const char* job_name, ipp_t* attrs);

namespace {

std::mutex lock;
std::set<std::pair<int, int>> interrupted;  // (printer, job) to end
std::set<int> reset_owed;                   // printers
std::string marks;                          // the folder of the marks

// The most data bytes of one bit image that a driver sends: a line of 13.6
// inches at 240 dots per inch, three bytes a column (24 pins).
constexpr size_t longest_bit_image = 3 * 3264;

constexpr const char* interrupted_message =
    "The server stopped while this job was printing: the job was not finished, and the printer is reset to a top "
    "of form before the next job.";

std::string mark_of(int printer)
{
    return marks + "/printing-" + std::to_string(printer);
}

// One line of the mark: no line breaks in it.
std::string line_of(const char* text)
{
    std::string line = text != nullptr ? text : "";
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

// The job that PAPPL lost, made again as aborted from its mark.
void make_lost_job(pappl_printer_t* printer, int job_id, std::ifstream& mark)
{
    std::string user, format, name, file;
    std::getline(mark, user);  // the rest of the id's line
    if (!std::getline(mark, user) || !std::getline(mark, format) || !std::getline(mark, name) ||
        !std::getline(mark, file))
        return;
    if (papplPrinterGetNextJobID(printer) <= job_id)
        papplPrinterSetNextJobID(printer, job_id + 1);
    pappl_job_t* job = _papplJobCreate(printer, job_id, user.c_str(), format.c_str(), name.c_str(), nullptr);
    if (job == nullptr)
        return;
    papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "%s", interrupted_message);
    _papplJobSetState(job, IPP_JSTATE_ABORTED);
    // Only a document of this job's in the server's spool.
    std::string spool = file.substr(0, file.rfind('/') + 1);
    char own[64];
    std::snprintf(own, sizeof own, "p%05dj%09d-", papplPrinterGetID(printer), job_id);
    if (!file.empty() && file.compare(spool.size(), std::strlen(own), own) == 0)
        unlink(file.c_str());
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
    if (job == nullptr) {
        make_lost_job(printer, job_id, mark);
        return;
    }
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
        std::fprintf(mark, "%d\n%s\n%s\n%s\n%s\n", papplJobGetID(job), line_of(papplJobGetUsername(job)).c_str(),
                     line_of(papplJobGetFormat(job)).c_str(), line_of(papplJobGetName(job)).c_str(),
                     line_of(papplJobGetFilename(job)).c_str());
        std::fclose(mark);
    }
    if (owed) {
        // The cut printout may have left a bit image open, which would take
        // what follows as its dots: zeros close it (blank columns; alone
        // they are ignored), then the page end on forms, FF and ESC @, brings
        // the paper to a top of form and the printer to its own settings.
        std::string reset(longest_bit_image, '\0');
        reset += "\r\f\033@";
        papplDeviceWrite(device, reset.data(), reset.size());
        papplDeviceFlush(device);
    }
    if (ends) {
        papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
        papplJobSetMessage(job, "%s", interrupted_message);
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
