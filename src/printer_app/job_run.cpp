// The run for a job. Rules:
// - The run keeps its state in globals, so each print is a process of its
//   own: the server's own program started again (never through a shell or
//   a search of PATH) with the run's arguments, which are the job's file and
//   the command line's options, nothing of the client's own.
// - The process writes every band as a frame (its length, then its bytes),
//   so that the server sends the device whole bands and knows where a band
//   ends when a job stops.
// - A job that should stop (cancelled, the server stopping) stops after
//   the band that the device is taking, with the page end, as Escape does
//   on the command line: the bands that the process has made ahead of the
//   device are dropped, the process is ended, and the server sends the page
//   end (on to the next top of form, ESC @). A device that does not take
//   them is given up by device_out, which owes them to the printer.
#include "printer_app/job_run.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "printer_app/app_port.h"
#include "printer_app/device_out.h"
#include "run/run.h"

extern char** environ;

namespace {

using frame_length = std::uint32_t;
// No band comes near: a frame that claims more is no frame of the run's.
constexpr frame_length largest_frame = 1 << 20;
// What is kept of the run's messages: its last lines.
constexpr size_t messages_kept = 8192;

// The last non-empty line of the run's messages, without the program's name.
std::string last_line(const std::string& all)
{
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

// --- The run's process --------------------------------------------------

volatile std::sig_atomic_t stop_asked = 0;

void on_stop(int)
{
    stop_asked = 1;
}

bool write_all(int fd, const unsigned char* bytes, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, bytes, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        bytes += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// A band and its length in one write: the server wakes once for it.
bool write_frame(const unsigned char* bytes, size_t n, void*)
{
    static unsigned char frame[sizeof(frame_length) + 65536];
    frame_length length = static_cast<frame_length>(n);
    if (n > sizeof frame - sizeof length)
        return write_all(STDOUT_FILENO, reinterpret_cast<const unsigned char*>(&length), sizeof length) &&
               write_all(STDOUT_FILENO, bytes, n);
    std::memcpy(frame, &length, sizeof length);
    std::memcpy(frame + sizeof length, bytes, n);
    return write_all(STDOUT_FILENO, frame, sizeof length + n);
}

bool stop_now(void*)
{
    return stop_asked != 0;
}

// --- The server's side ----------------------------------------------------

// Reads what `fd` has into `into`; false at its end or a failure.
bool read_some(int fd, std::string& into)
{
    char buffer[16384];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0)
        return false;
    into.append(buffer, static_cast<size_t>(n));
    return true;
}

pid_t start_run(const std::vector<std::string>& args, int bands_end, int messages_end)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, bands_end, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, messages_end, STDERR_FILENO);
    // The server's sockets, devices and spool files stay the server's.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    static char server_name[] = "tessaro-printer-app";
    static char command[] = "run-job";
    argv.push_back(server_name);
    argv.push_back(command);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The server's own program, whatever its path: the run is the one the
    // server was built with.
    if (posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// The page end of a print that stops: a text job prints on forms.
constexpr unsigned char page_end[] = {12, 27, '@'};  // FF, ESC @: on to the next top of form

// True when a frame leaves the printer at a top of form: the print's last
// frame is the page end, and a stop that comes after it (before the print's
// process has ended) owes the printer nothing more.
bool ends_with_page_end(const char* frame, size_t length)
{
    return length >= sizeof page_end && std::memcmp(frame + length - sizeof page_end, page_end, sizeof page_end) == 0;
}

}  // namespace

print_outcome run_print(pappl_job_t* job, pappl_device_t* device, const std::vector<std::string>& args)
{
    print_outcome outcome;
    int bands[2];
    int messages[2];
    if (pipe2(bands, O_CLOEXEC) != 0)
        return outcome.code = exit_no_memory, outcome;
    if (pipe2(messages, O_CLOEXEC) != 0) {
        close(bands[0]);
        close(bands[1]);
        return outcome.code = exit_no_memory, outcome;
    }
    pid_t pid = start_run(args, bands[1], messages[1]);
    close(bands[1]);
    close(messages[1]);
    if (pid < 0) {
        close(bands[0]);
        close(messages[0]);
        outcome.code = -1;
        outcome.message = "the print could not be started";
        return outcome;
    }

    std::string frames;
    std::string said;
    send_result sent = send_done;
    bool told_to_stop = false;
    bool killed = false;
    // Where the printer is: at a top of form until a band of this job is
    // sent (the job before ended there), and again after the page end. A
    // job stopped there gets no page end, which would feed a blank form.
    bool at_top_of_form = true;
    pollfd fds[2] = {{bands[0], POLLIN, 0}, {messages[0], POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (!told_to_stop && job_should_stop(job)) {
            told_to_stop = true;
            killed = true;
            kill(pid, SIGKILL);
            frames.clear();
            if (sent == send_done && !at_top_of_form)
                sent = device_send(job, device, page_end, sizeof page_end);
        }
        if (poll(fds, 2, 200) < 0 && errno != EINTR)
            break;
        for (pollfd& p : fds) {
            if (p.fd < 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            std::string& into = p.fd == bands[0] ? frames : said;
            if (!read_some(p.fd, into)) {
                close(p.fd);
                p.fd = -1;
            }
        }
        if (said.size() > messages_kept)
            said.erase(0, said.size() - messages_kept);
        // Every whole frame to the device; once it failed or gave up,
        // nothing more, and once the job should stop, what is left of the
        // ended process's bands is dropped unread.
        if (told_to_stop)
            frames.clear();
        size_t at = 0;
        while (frames.size() - at >= sizeof(frame_length)) {
            frame_length length;
            std::memcpy(&length, frames.data() + at, sizeof length);
            if (length > largest_frame) {
                sent = sent == send_done ? send_failed : sent;
                outcome.message = "the print sent no bands";
                frames.clear();
                at = 0;
                if (!killed)
                    kill(pid, SIGKILL);
                killed = true;
                break;
            }
            if (frames.size() - at - sizeof length < length)
                break;
            if (sent == send_done && !told_to_stop) {
                const char* frame = frames.data() + at + sizeof length;
                sent = device_send(job, device, reinterpret_cast<const unsigned char*>(frame), length);
                at_top_of_form = ends_with_page_end(frame, length);
            }
            at += sizeof length + length;
            if (sent != send_done && !killed) {
                killed = true;
                kill(pid, SIGKILL);
            }
        }
        frames.erase(0, at);
    }
    if (fds[0].fd >= 0)
        close(fds[0].fd);
    if (fds[1].fd >= 0)
        close(fds[1].fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (outcome.message.empty())
        outcome.message = last_line(said);
    // A print that died (not by the kill of a job that should stop) ends
    // its own job only; the printer gets the page end after the last whole
    // band it took.
    if (WIFSIGNALED(status) && !killed && !told_to_stop) {
        outcome.message = std::string("the print ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                          strsignal(WTERMSIG(status)) + ")";
        if (sent == send_done && !at_top_of_form)
            sent = device_send(job, device, page_end, sizeof page_end);
    }
    outcome.device_failed = sent == send_failed;
    outcome.stopped = sent == send_stopped || (told_to_stop && sent == send_done);
    if (sent != send_done)
        device_owes_page_end(job);
    return outcome;
}

int run_job_process(int argc, char* argv[])
{
    if (argc < 3) {
        std::fputs("tessaro-printer-app run-job: the print of a job, started by the server\n", stderr);
        return exit_bad_command;
    }
    // The server's end ends the print too, after its band.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = on_stop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    app_port_begin(app_sink{write_frame, stop_now, nullptr});
    // The banner and the notice are for a terminal: here they go nowhere.
    std::FILE* screen = std::fopen("/dev/null", "w");
    if (screen == nullptr)
        return exit_no_memory;
    int code = run(argc - 2, argv + 2, run_streams{screen, stderr});
    std::fclose(screen);
    std::fflush(stderr);
    return code;
}
