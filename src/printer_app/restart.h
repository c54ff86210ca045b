// After the server was killed (or crashed) mid-job: the job that was
// printing is ended with its reason when the server starts again, and its
// printer, which took part of a printout, is reset (any open bit image
// closed, then the page end on forms) before the next job's first byte.
#pragma once

#include <pappl/pappl.h>

#include <string>

// Finds the jobs that were printing when the server stopped, by the marks
// that each job leaves in `folder` while it prints (call it after PAPPL has
// loaded its state): each such job is started again to be ended, and its
// printer owes the reset.
void find_interrupted_jobs(pappl_system_t* system, const std::string& folder);

// At the start of every job: sends the reset when the job's printer owes
// it, and marks the job as printing; true (the job's message set) when the
// job is one that was interrupted, which must then end as aborted.
bool ends_interrupted_job(pappl_job_t* job, pappl_device_t* device);

// At the end of every job: its mark goes.
void job_ended(pappl_job_t* job);

// A document filter of the app's, run after the check above: the filter
// to run is `data`, a `const pappl_mime_filter_cb_t*`.
bool filter_after_restart(pappl_job_t* job, pappl_device_t* device, void* data);

// The driver's print-file callback (the printer's own stream), run after
// the check above.
bool print_file_after_restart(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
