// One print of the core for one job: the run of the command line, called
// with an argument vector, its bytes going to the job's device.
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <vector>

struct print_outcome {
    int code = 0;                // the run's exit code (7: printed, complete or stopped)
    bool device_failed = false;  // the device took nothing more mid-print
    bool cancelled = false;      // the job was cancelled and the print stopped after a band
    std::string message;         // the run's last message line, for job-state-message
};

// Runs the core with `args` on `device` for `job`. One print at a time in the
// process: the run keeps its state in globals.
print_outcome run_print(pappl_job_t* job, pappl_device_t* device, const std::vector<std::string>& args);
