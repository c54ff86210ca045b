// Text documents: text/plain (UTF-8), code page 437 text under the vendor
// type, and untyped documents (application/octet-stream), which are either
// the printer's own stream or text by the rule in job_rules.h.
#pragma once

#include <pappl/pappl.h>

// The document types of this file.
constexpr const char* cp437_text_type = "application/vnd.tessaro-cp437";
constexpr const char* printer_stream_type = "application/vnd.tessaro-escp";

// The filters that PAPPL calls for a job of each type: each prints the job's
// copies on the device, and returns false (the job aborted, with a
// job-state-message) for a document that does not print.
bool print_utf8_text(pappl_job_t* job, pappl_device_t* device, void* data);
bool print_cp437_text(pappl_job_t* job, pappl_device_t* device, void* data);
bool print_untyped(pappl_job_t* job, pappl_device_t* device, void* data);

// The printer's own stream, sent unchanged (the driver's print-file
// callback).
bool print_printer_stream(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
