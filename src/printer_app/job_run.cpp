// The run for a job. The run ends the process when it is done, so each print
// runs in a child of the server: the child runs the core with the app's port,
// whose bytes come back on a pipe, band by band, to be written to the
// device here; a cancelled job is told to the child on a second pipe, and
// the child's port reports it as Escape after the band.
#include "printer_app/job_run.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "printer_app/app_port.h"
#include "run/run.h"

namespace {

std::mutex one_print_at_a_time;

struct child_pipes {
    int bytes;   // the child writes the stream here
    int cancel;  // the child reads a byte here once the job is cancelled
};

// Writes all of `n` bytes, until done or failed for a reason other than EINTR.
bool write_all(int fd, const unsigned char* bytes, size_t n)
{
    while (n > 0) {
        ssize_t done = write(fd, bytes, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

bool child_write(const unsigned char* bytes, size_t n, void* data)
{
    return write_all(static_cast<child_pipes*>(data)->bytes, bytes, n);
}

bool child_cancelled(void* data)
{
    pollfd p{static_cast<child_pipes*>(data)->cancel, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

[[noreturn]] void run_in_child(const std::vector<std::string>& args, child_pipes pipes, int messages)
{
    std::signal(SIGPIPE, SIG_IGN);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(messages, STDOUT_FILENO);
    dup2(messages, STDERR_FILENO);
    static child_pipes kept;
    kept = pipes;
    app_port_begin(app_sink{child_write, child_cancelled, &kept});
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    run(static_cast<int>(args.size()), argv.data());
}

// The last non-empty line of the run's messages.
std::string last_line(const std::string& text)
{
    size_t end = text.find_last_not_of("\r\n ");
    if (end == std::string::npos)
        return "";
    size_t start = text.find_last_of('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

}  // namespace

print_outcome run_print(pappl_job_t* job, pappl_device_t* device, const std::vector<std::string>& args)
{
    std::lock_guard<std::mutex> lock(one_print_at_a_time);
    print_outcome outcome;
    int bytes[2], cancel[2], messages[2];
    if (pipe2(bytes, O_CLOEXEC) != 0 || pipe2(cancel, O_CLOEXEC) != 0 || pipe2(messages, O_CLOEXEC) != 0) {
        outcome.code = exit_printer_failed;
        outcome.message = "cannot start the print: no pipes";
        return outcome;
    }
    pid_t child = fork();
    if (child == 0)
        run_in_child(args, child_pipes{bytes[1], cancel[0]}, messages[1]);
    close(bytes[1]);
    close(cancel[0]);
    close(messages[1]);

    bool told_cancel = false;
    std::string said;
    unsigned char buffer[16384];
    pollfd fds[2] = {{bytes[0], POLLIN, 0}, {messages[0], POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (!told_cancel && papplJobIsCanceled(job)) {
            write_all(cancel[1], reinterpret_cast<const unsigned char*>("\033"), 1);
            told_cancel = true;
        }
        // Wakes every tenth of a second to look at the job's cancellation.
        if (poll(fds, 2, 100) < 0 && errno != EINTR)
            break;
        for (pollfd& p : fds) {
            if (p.fd < 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            ssize_t n = read(p.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                close(p.fd);
                p.fd = -1;
            } else if (&p == &fds[1]) {
                said.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
            } else if (!outcome.device_failed) {
                if (papplDeviceWrite(device, buffer, static_cast<size_t>(n)) < 0) {
                    // The device is gone: the child's next band fails, and it stops.
                    outcome.device_failed = true;
                    close(p.fd);
                    p.fd = -1;
                }
            }
        }
    }
    close(cancel[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    papplDeviceFlush(device);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.cancelled = told_cancel;
    outcome.message = last_line(said);
    return outcome;
}
