// The run for a job: the command line's run, called in the server's process
// with the job's argument vector. It keeps its state in globals, so one
// print runs at a time; its bytes go to the job's device a band at a time,
// and a cancelled job is Escape to it after the band being sent.
#include "printer_app/job_run.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "printer_app/app_port.h"
#include "run/run.h"

namespace {

std::mutex one_print_at_a_time;

struct job_sink {
    pappl_job_t* job;
    pappl_device_t* device;
};

bool device_write(const unsigned char* bytes, size_t n, void* data)
{
    auto* s = static_cast<job_sink*>(data);
    return papplDeviceWrite(s->device, bytes, n) >= 0;
}

bool job_cancelled(void* data)
{
    return papplJobIsCanceled(static_cast<job_sink*>(data)->job);
}

// The last non-empty line of the run's messages, without the program's name.
std::string last_line(const char* text, size_t size)
{
    std::string all(text, size);
    size_t end = all.find_last_not_of("\r\n ");
    if (end == std::string::npos)
        return "";
    size_t start = all.find_last_of('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    std::string line = all.substr(start, end + 1 - start);
    if (line.rfind("tessaro: ", 0) == 0)
        line.erase(0, 9);
    return line;
}

}  // namespace

print_outcome run_print(pappl_job_t* job, pappl_device_t* device, const std::vector<std::string>& args)
{
    std::lock_guard<std::mutex> lock(one_print_at_a_time);
    job_sink sink{job, device};
    app_port_begin(app_sink{device_write, job_cancelled, &sink});

    // The banner and the notice are for a terminal: here they go nowhere;
    // the messages are kept for the job's state message.
    char* said = nullptr;
    size_t said_size = 0;
    std::FILE* messages = open_memstream(&said, &said_size);
    std::FILE* screen = std::fopen("/dev/null", "w");
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    print_outcome outcome;
    if (messages == nullptr || screen == nullptr) {
        outcome.code = exit_no_memory;
    } else {
        outcome.code = run(static_cast<int>(args.size()), argv.data(), run_streams{screen, messages});
        std::fflush(messages);
        outcome.message = last_line(said, said_size);
    }
    if (messages != nullptr)
        std::fclose(messages);
    if (screen != nullptr)
        std::fclose(screen);
    std::free(said);
    papplDeviceFlush(device);
    outcome.device_failed = app_port_failed();
    outcome.cancelled = app_port_cancelled();
    return outcome;
}
