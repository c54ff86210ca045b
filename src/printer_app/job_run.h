// One print of the core for one job: the command line's run, called with an
// argument vector, in a process of its own, its bytes going to the job's
// device through the server.
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <vector>

struct print_outcome {
    int code = 0;                // the run's exit code (7: printed, complete or stopped); -1: it did not end by itself
    bool device_failed = false;  // the device failed mid-print: the job's message says why
    bool stopped = false;        // the job should stop (cancelled, the server stopping) and the print stopped
    std::string message;         // the run's last message line, for job-state-message
};

// Runs the core with `args` (args[0] the program's name) for `job`, on
// `device`. The run is a process of its own (run_job_process), so prints of
// two printers go side by side and a fault of one run ends that run only;
// its bands come through a pipe and go to the device one at a time. A job
// that should stop gets its run stopped after the band being sent, with the
// page end.
print_outcome run_print(pappl_job_t* job, pappl_device_t* device, const std::vector<std::string>& args);

// The sub-command that names the run's process.
constexpr const char* run_job_command = "run-job";

// The run's process: `argv` is the server's argv[0], run_job_command, and
// the run's arguments. Its bands go to standard output, each as a frame of
// its length and its bytes; its messages to standard error. SIGTERM stops the
// print after the band, with the page end. Returns the run's exit code.
int run_job_process(int argc, char* argv[]);
