// The printer port and the abort key on Linux: the stream goes to a file,
// a printer device, standard output or a job on a CUPS queue, collected so
// that every band leaves in one write call; the keys come from standard
// input, a terminal being switched to single-key input for the print and
// restored on every way out.
#include "printer/port.h"

#include "cups/cups_job.h"

#include <cerrno>
#include <initializer_list>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <climits>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

int out_fd = -1;
const char* out_path = "";
bool out_is_stdout = false;
bool out_is_queue = false;  // the stream is a CUPS job's document
volatile std::sig_atomic_t stop_signal = 0;  // ends a print to a queue once its job is cancelled
int write_error = 0;  // the first failed write's error number; 0 while all is well

unsigned char out_buffer[16384];
size_t out_used = 0;

int preview_fd = -1;      // the pipe to the picture maker, or -1
pid_t preview_pid = -1;
int preview_error = 0;    // the pipe's first failed write

bool keys_at_end = false;  // end of standard input: no key will come any more
bool keys_are_terminal = false;
bool terminal_switched = false;
termios saved_terminal;

// Writes the collected bytes to `fd`, looping over short writes and
// retrying a call that a signal interrupted. Gives 0 or the error number.
int write_all(int fd)
{
    size_t done = 0;
    while (done < out_used) {
        ssize_t n = write(fd, out_buffer + done, out_used - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 ? errno : EIO;
    }
    return 0;
}

// Any failure but an interruption is kept and ends the print.
void flush_output()
{
    if (out_fd >= 0 && write_error == 0)
        write_error = write_all(out_fd);
    if (out_is_queue && write_error == 0 && cups_job_write(out_buffer, out_used) != 0)
        write_error = EIO;  // the queue's own reason is in cups_job_reason()
    if (preview_fd >= 0 && preview_error == 0) {
        preview_error = write_all(preview_fd);
        if (preview_error != 0 && out_fd < 0 && !out_is_queue)
            write_error = preview_error;  // the picture was the only destination
    }
    out_used = 0;
}

// tessaro-view beside this program, as installed or built; else from PATH.
const char* find_picture_maker(char* path, size_t size)
{
    ssize_t n = readlink("/proc/self/exe", path, size - 1);
    if (n > 0) {
        path[n] = 0;
        char* slash = std::strrchr(path, '/');
        const char name[] = "tessaro-view";
        if (slash != nullptr && static_cast<size_t>(slash + 1 - path) + sizeof name <= size) {
            std::memcpy(slash + 1, name, sizeof name);
            if (access(path, X_OK) == 0)
                return path;
        }
    }
    return "tessaro-view";
}

void restore_terminal()
{
    if (terminal_switched)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
}

void switch_terminal()
{
    termios single_key = saved_terminal;
    // No line editing and no echo; ISIG stays, so Ctrl-C still works.
    single_key.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    single_key.c_cc[VMIN] = 0;
    single_key.c_cc[VTIME] = 0;
    // Marked first, so that a signal between the switch and the mark still
    // restores the terminal (restoring settings that never changed is harmless).
    terminal_switched = true;
    // TCSANOW, not TCSAFLUSH: keys typed before the print are kept.
    tcsetattr(STDIN_FILENO, TCSANOW, &single_key);
}

void on_fatal_signal(int signal_number)
{
    restore_terminal();
    std::signal(signal_number, SIG_DFL);
    if (out_is_queue && stop_signal == 0) {
        // A job on a queue is cancelled first, not left open on the server:
        // the print stops after the band, and port_finish ends the run by
        // this signal. A second one ends it at once.
        stop_signal = signal_number;
        return;
    }
    std::raise(signal_number);
}

void on_stop_signal(int)
{
    int saved_errno = errno;
    restore_terminal();
    std::signal(SIGTSTP, SIG_DFL);
    // SIGTSTP is blocked while its handler runs: raised so, it would wait
    // until the handler returns and meet the handler again, for ever. Let it
    // through, so that the program stops right here.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);
    // Running again after a resume: back to single-key input.
    std::signal(SIGTSTP, on_stop_signal);
    switch_terminal();
    errno = saved_errno;
}

// Waits up to `milliseconds` for a byte on standard input; -1 when none.
int next_byte_within(int milliseconds)
{
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0 || (p.revents & POLLIN) == 0)
        return -1;
    unsigned char c;
    return read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
}

// A terminal sends cursor and function keys as ESC [ ... or ESC O x, all at
// once. Takes the rest of such a sequence; true when ESC was not alone.
bool take_escape_sequence()
{
    int c = next_byte_within(15);
    if (c < 0)
        return false;
    if (c == 'O') {
        next_byte_within(15);
    } else if (c == '[') {
        // Parameter and intermediate bytes, then one final byte 0x40..0x7E.
        for (int i = 0; i < 32; i++) {
            c = next_byte_within(15);
            if (c < 0 || (c >= 0x40 && c <= 0x7E))
                break;
        }
    }
    return true;
}

}  // namespace

void printer_out(int byte)
{
    if (write_error != 0)
        return;
    out_buffer[out_used++] = static_cast<unsigned char>(byte & 0xFF);
    if (out_used == sizeof out_buffer)
        flush_output();
}

// Column runs go into the buffer a run at a time; they leave in call order
// like single bytes.
void send_columns(const int16_t* cols, int n)
{
    while (n > 0 && write_error == 0) {
        if (out_used == sizeof out_buffer)
            flush_output();
        size_t room = sizeof out_buffer - out_used;
        size_t run = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
        unsigned char* out = out_buffer + out_used;
        for (size_t i = 0; i < run; i++)
            out[i] = static_cast<unsigned char>(cols[i] & 0xFF);
        out_used += run;
        cols += run;
        n -= static_cast<int>(run);
    }
}

void send_zeros(int n)
{
    while (n > 0 && write_error == 0) {
        size_t room = sizeof out_buffer - out_used;
        size_t run = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
        std::memset(out_buffer + out_used, 0, run);
        out_used += run;
        n -= static_cast<int>(run);
        if (out_used == sizeof out_buffer)
            flush_output();
    }
}

int read_key()
{
    unsigned char c;
    ssize_t n;
    do
        n = read(STDIN_FILENO, &c, 1);
    while (n < 0 && errno == EINTR);
    if (n != 1) {
        // A terminal in single-key mode reads nothing when no key waits;
        // anything else reading nothing has come to its end.
        if (!keys_are_terminal || n < 0)
            keys_at_end = true;
        return 0;
    }
    if (c == escape_key && keys_are_terminal && take_escape_sequence())
        return 0;
    return c;
}

int poll_escape()
{
    if (out_used > 0)
        flush_output();
    if (write_error != 0 || stop_signal != 0)
        return escape_key;  // the printer takes no more, or the run is ending: stop at once
    if (keys_at_end)
        return 0;
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    int ready = poll(&p, 1, 0);
    if (ready <= 0)
        return 0;
    if ((p.revents & (POLLIN | POLLHUP)) == 0) {
        keys_at_end = true;  // closed or broken: no keys from it
        return 0;
    }
    return read_key();
}

void port_start()
{
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) < 0)
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

int port_open(const char* path)
{
    // A closed pipe must show as a failed write, not end the run silently.
    std::signal(SIGPIPE, SIG_IGN);
    // A file grown past the size limit must show as a failed write too.
    std::signal(SIGXFSZ, SIG_IGN);
    if (path == nullptr) {
        // The first printer port; a USB printer where there is no parallel
        // one, or where the parallel port's device has no port behind it.
        // A missing device is never created.
        out_path = "/dev/lp0";
        out_fd = open(out_path, O_WRONLY | O_CLOEXEC);
        if (out_fd < 0 && (errno == ENOENT || errno == ENXIO || errno == ENODEV) &&
            access("/dev/usb/lp0", F_OK) == 0) {
            out_path = "/dev/usb/lp0";
            out_fd = open(out_path, O_WRONLY | O_CLOEXEC);
        } else if (out_fd < 0 && errno == ENOENT) {
            out_path = "/dev/usb/lp0";
            errno = ENOENT;
        }
    } else if (path[0] == '-' && path[1] == 0) {
        out_path = "standard output";
        out_is_stdout = true;
        out_fd = STDOUT_FILENO;
    } else {
        out_path = path;
        out_fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    return out_fd < 0 ? errno : 0;
}

destination_problem port_check_destination(const char* path, const char* input_name)
{
    bool to_stdout = path != nullptr && path[0] == '-' && path[1] == 0;
    if (to_stdout && isatty(STDOUT_FILENO))
        return destination_is_terminal;
    struct stat input_status;
    struct stat output_status;
    if (stat(input_name, &input_status) != 0)
        return destination_fine;  // no input file: nothing to overwrite
    int found = to_stdout ? fstat(STDOUT_FILENO, &output_status)
                          : stat(path != nullptr ? path : "/dev/lp0", &output_status);
    if (found == 0 && input_status.st_dev == output_status.st_dev && input_status.st_ino == output_status.st_ino)
        return destination_is_input;
    return destination_fine;
}

int port_open_queue(const char* queue, const char* title)
{
    std::signal(SIGPIPE, SIG_IGN);  // a server gone away is a failed write
    out_is_queue = true;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        if (std::signal(s, on_fatal_signal) == SIG_IGN)
            std::signal(s, SIG_IGN);  // one that the caller ignores stays ignored
    int result = cups_job_open(queue, title);
    out_path = cups_job_queue();
    out_is_queue = result == 0;
    if (result != 0 && stop_signal != 0)
        std::raise(stop_signal);  // no job is open: the signal ends the run now
    return result;
}

const char* port_queue_reason()
{
    return cups_job_reason();
}

const char* port_path()
{
    return out_path;
}

void port_begin_keys()
{
    keys_are_terminal = isatty(STDIN_FILENO) != 0;
    if (!keys_are_terminal || tcgetattr(STDIN_FILENO, &saved_terminal) != 0)
        return;
    std::atexit(restore_terminal);
    // A signal that the caller ignores (nohup, a shell's background job)
    // stays ignored.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        if (std::signal(s, on_fatal_signal) == SIG_IGN)
            std::signal(s, SIG_IGN);
    if (std::signal(SIGTSTP, on_stop_signal) == SIG_IGN)
        std::signal(SIGTSTP, SIG_IGN);
    switch_terminal();
}

int port_open_preview(const char* picture_path)
{
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return errno;
    char found[PATH_MAX];
    const char* maker = find_picture_maker(found, sizeof found);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // While the stream owns standard output the picture maker speaks on stderr.
    if (out_is_stdout)
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    char stdin_name[] = "-";
    // "--" first, so that a picture name beginning with '-' is still a name.
    char* arguments[] = {const_cast<char*>("tessaro-view"), const_cast<char*>("--"), stdin_name,
                         const_cast<char*>(picture_path), nullptr};
    extern char** environ;
    int error = posix_spawnp(&preview_pid, maker, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (error != 0) {
        close(ends[1]);
        preview_pid = -1;
        return error;
    }
    preview_fd = ends[1];
    return 0;
}

int port_finish_preview()
{
    if (preview_pid < 0)
        return 0;
    if (preview_fd >= 0) {
        close(preview_fd);
        preview_fd = -1;
    }
    int status = 0;
    while (waitpid(preview_pid, &status, 0) < 0 && errno == EINTR) {
    }
    preview_pid = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return WEXITSTATUS(status);
    if (!WIFEXITED(status))
        return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return preview_error != 0 ? -1 : 0;
}

int port_finish()
{
    if (out_used > 0)
        flush_output();
    if (out_fd >= 0 && !out_is_stdout) {
        if (close(out_fd) != 0 && write_error == 0 && errno != EINTR)
            write_error = errno;
        out_fd = -1;
    }
    if (out_is_queue) {
        // The job is finished with what was sent (after Escape too: the page
        // end was the last band); one that failed or was interrupted is
        // cancelled, never left open.
        if (write_error == 0 && stop_signal == 0 && cups_job_finish() != 0)
            write_error = EIO;
        if (write_error != 0 || stop_signal != 0)
            cups_job_cancel();
        out_is_queue = false;
    }
    restore_terminal();
    if (stop_signal != 0)
        std::raise(stop_signal);  // its handler is the default again
    return write_error;
}
