// Where the printer stream goes: a file (created or truncated), a printer
// device, standard output, or a raw job on a CUPS queue. Rules:
// - Nothing is ever created under /dev (but in /dev/shm): a missing path
//   there is no device (ENODEV), and the default printer must be a
//   character device.
// - A destination that turns out to be a terminal once opened is refused.
// - Every file is opened close-on-exec, so the picture maker inherits none.
// - A printer device and a CUPS job get every band in a write of its own;
//   a regular file and a pipe get the stream gathered (see the collector),
//   and a pipe says how much room its reader has left in it.
// - Writes loop over short writes, retry a call that a signal interrupted
//   and wait for a destination that was opened non-blocking to take bytes;
//   any other failure is kept, ends the print and is reported when the
//   destination is finished.
#include "port/destination.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cups/cups_job.h"
#include "port/printer_device.h"
#include "port/signals.h"
#include "printer/port.h"

namespace {

int out_fd = -1;
const char* out_path = "";
const char* out_kind = "";  // what a refused default printer is
bool out_is_stdout = false;
bool out_is_queue = false;   // the stream is a CUPS job's document
bool out_gathers = false;    // a regular file or a pipe: no write per band
int out_pipe_size = 0;       // a pipe's capacity; 0 for any other destination
bool out_is_device = false;  // a character device that the port opened: a printer
bool stdout_was_closed = false;

constexpr int write_flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
const char parallel_printer[] = "/dev/lp0";
const char usb_printer[] = "/dev/usb/lp0";

// Waits until `fd`, opened non-blocking by whoever handed it over, takes
// bytes again.
void wait_until_writable(int fd)
{
    pollfd p = {fd, POLLOUT, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

// What a file that is no character device is, for the message that refuses it.
const char* kind_of(mode_t mode)
{
    if (S_ISREG(mode))
        return "a regular file";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISBLK(mode))
        return "a block device";
    return "no character device";
}

// True when `path`, which does not exist, would be made in /dev or in a
// folder below it, where a missing name is a device that is not there; not
// in /dev/shm, which holds files. The nearest of its folders that exists is
// judged by its real path, however the path is spelled.
bool would_be_under_dev(const char* path)
{
    char folder[PATH_MAX];
    if (std::strlen(path) >= sizeof folder)
        return false;
    std::strcpy(folder, path);
    char real[PATH_MAX];
    for (;;) {
        char* slash = std::strrchr(folder, '/');
        if (slash == nullptr)
            std::strcpy(folder, ".");
        else if (slash == folder)
            folder[1] = 0;
        else
            *slash = 0;
        if (realpath(folder, real) != nullptr)
            break;
        if ((errno != ENOENT && errno != ENOTDIR) || std::strcmp(folder, ".") == 0 || std::strcmp(folder, "/") == 0)
            return false;
    }
    bool in_dev = std::strcmp(real, "/dev") == 0 || std::strncmp(real, "/dev/", 5) == 0;
    bool in_shm = std::strcmp(real, "/dev/shm") == 0 || std::strncmp(real, "/dev/shm/", 9) == 0;
    return in_dev && !in_shm;
}

// A file or device named by the user: an existing one is truncated, a
// missing one created, except under /dev. A new file is made exclusively,
// so that a dangling symbolic link never creates its target unseen.
int open_named(const char* path)
{
    out_fd = open(path, write_flags | O_TRUNC);
    if (out_fd >= 0 || errno != ENOENT)
        return out_fd >= 0 ? 0 : errno;
    if (would_be_under_dev(path))
        return ENODEV;
    out_fd = open(path, write_flags | O_CREAT | O_EXCL, 0666);
    if (out_fd < 0 && errno == EEXIST)
        out_fd = open(path, write_flags | O_TRUNC);  // made in the meantime, or a dangling link
    return out_fd >= 0 ? 0 : errno;
}

// The first printer port; a USB printer where there is no parallel one, or
// where the parallel port's device has no port behind it. Neither is ever
// created, and either must be a character device.
int open_default_printer()
{
    out_path = parallel_printer;
    out_fd = open(parallel_printer, write_flags);
    int reason = out_fd < 0 ? errno : 0;
    if (out_fd < 0 && (reason == ENOENT || reason == ENXIO || reason == ENODEV)) {
        int usb_fd = open(usb_printer, write_flags);
        int usb_reason = usb_fd < 0 ? errno : 0;
        // Without a USB printer the parallel port's own reason stays.
        if (usb_reason != ENOENT || reason == ENOENT) {
            out_path = usb_printer;
            out_fd = usb_fd;
            reason = usb_reason;
        }
    }
    if (out_fd < 0)
        return reason;
    struct stat status;
    if (fstat(out_fd, &status) == 0 && !S_ISCHR(status.st_mode)) {
        out_kind = kind_of(status.st_mode);
        close(out_fd);
        out_fd = -1;
        return refused_not_a_device;
    }
    return 0;
}

// What `path` names: a file's device and inode ("-" is standard output),
// or, for a file that does not exist yet, the real path of its folder and
// its own name.
struct file_identity {
    bool exists;
    dev_t device;
    ino_t inode;
    char folder[PATH_MAX];
    const char* name;
};

// Fills `id` for `path`; false when not even its folder can be found.
bool identify(const char* path, file_identity& id)
{
    struct stat status;
    bool is_stdout = path[0] == '-' && path[1] == 0;
    id.exists = (is_stdout ? fstat(STDOUT_FILENO, &status) : stat(path, &status)) == 0;
    if (id.exists) {
        id.device = status.st_dev;
        id.inode = status.st_ino;
        return true;
    }
    const char* slash = std::strrchr(path, '/');
    id.name = slash != nullptr ? slash + 1 : path;
    char folder[PATH_MAX];
    std::size_t length = slash == nullptr ? 1 : slash == path ? 1 : static_cast<std::size_t>(slash - path);
    if (length >= sizeof folder)
        return false;
    std::memcpy(folder, slash == nullptr ? "." : path, length);
    folder[length] = 0;
    return realpath(folder, id.folder) != nullptr;
}

}  // namespace

int write_all(int fd, const unsigned char* bytes, std::size_t n)
{
    size_t done = 0;
    while (done < n) {
        ssize_t written = write(fd, bytes + done, n - done);
        if (written > 0)
            done += static_cast<size_t>(written);
        else if (written < 0 && errno == EINTR)
            continue;
        else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            wait_until_writable(fd);
        else
            return written < 0 ? errno : EIO;
    }
    return 0;
}

int destination_take(const unsigned char* bytes, std::size_t n)
{
    if (out_fd >= 0) {
        int error = out_is_device ? printer_device_write(out_fd, bytes, n) : write_all(out_fd, bytes, n);
        if (error != 0)
            return error;
    }
    if (out_is_queue && cups_job_write(bytes, n) != 0)
        return EIO;  // the queue's own reason is in cups_job_reason()
    return 0;
}

bool destination_is_open()
{
    return out_fd >= 0 || out_is_queue;
}

std::size_t destination_room()
{
    int unread = 0;
    if (out_fd < 0 || out_pipe_size <= 0 || ioctl(out_fd, FIONREAD, &unread) != 0)
        return static_cast<std::size_t>(-1);
    return unread < out_pipe_size ? static_cast<std::size_t>(out_pipe_size - unread) : 0;
}

bool destination_takes_bands()
{
    return out_is_queue || (out_fd >= 0 && !out_gathers);
}

void destination_start()
{
    out_fd = -1;
    out_path = "";
    out_kind = "";
    out_is_stdout = false;
    out_is_queue = false;
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) >= 0)
            continue;
        if (fd == STDOUT_FILENO)
            stdout_was_closed = true;
        open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
}

int port_open(const char* path)
{
    // A closed pipe must show as a failed write, not end the run silently.
    signals_ignore(SIGPIPE);
    // A file grown past the size limit must show as a failed write too.
    signals_ignore(SIGXFSZ);
    int result = 0;
    if (path == nullptr) {
        result = open_default_printer();
    } else if (path[0] == '-' && path[1] == 0) {
        out_path = "standard output";
        if (stdout_was_closed)
            return EBADF;  // what it writes would go nowhere
        out_is_stdout = true;
        out_fd = STDOUT_FILENO;
    } else {
        out_path = path;
        result = open_named(path);
    }
    if (result == 0 && isatty(out_fd)) {
        if (!out_is_stdout)
            close(out_fd);
        out_fd = -1;
        out_is_stdout = false;
        return refused_terminal;
    }
    struct stat status;
    bool known = result == 0 && fstat(out_fd, &status) == 0;
    out_gathers = known && (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode));
    out_pipe_size = known && S_ISFIFO(status.st_mode) ? fcntl(out_fd, F_GETPIPE_SZ) : 0;
    out_is_device = known && S_ISCHR(status.st_mode) && !out_is_stdout;
    if (out_is_device)
        printer_device_opened(out_fd);
    return result;
}

destination_problem port_check_destination(const char* path, const char* input_name)
{
    bool to_stdout = path != nullptr && path[0] == '-' && path[1] == 0;
    if (to_stdout && isatty(STDOUT_FILENO))
        return destination_is_terminal;
    struct stat input_status;
    struct stat output_status;
    // Text on standard input ("-") can be overwritten only when it is a file.
    bool from_stdin = input_name[0] == '-' && input_name[1] == 0;
    if (from_stdin ? fstat(STDIN_FILENO, &input_status) != 0 || !S_ISREG(input_status.st_mode)
                   : stat(input_name, &input_status) != 0)
        return destination_fine;  // no input file: nothing to overwrite
    int found = to_stdout ? fstat(STDOUT_FILENO, &output_status)
                          : stat(path != nullptr ? path : parallel_printer, &output_status);
    if (found == 0 && input_status.st_dev == output_status.st_dev && input_status.st_ino == output_status.st_ino)
        return destination_is_input;
    return destination_fine;
}

bool port_same_file(const char* path, const char* other)
{
    file_identity a;
    file_identity b;
    if (!identify(path, a) || !identify(other, b) || a.exists != b.exists)
        return false;
    if (a.exists)
        return a.device == b.device && a.inode == b.inode;
    return std::strcmp(a.folder, b.folder) == 0 && std::strcmp(a.name, b.name) == 0;
}

const char* port_path_kind()
{
    return out_kind;
}

int port_open_queue(const char* queue, const char* title)
{
    signals_ignore(SIGPIPE);  // a server gone away is a failed write
    // Caught from the start, so that a signal cancels the job, never
    // leaving it open on the server.
    signals_for_print(false);
    int result = cups_job_open(queue, title);
    out_path = cups_job_queue();
    out_is_queue = result == 0;
    if (result != 0)
        signals_end_run();  // no job is open: a signal that came ends the run now
    return result;
}

const char* port_queue_reason()
{
    return cups_job_reason();
}

int port_queue_job()
{
    return cups_job_number();
}

const char* port_path()
{
    return out_path;
}

const char* port_printer_problem()
{
    return printer_device_problem();
}

const char* port_printer_name()
{
    return printer_device_name();
}

void port_on_printer_problem(void (*show)(const char* problem))
{
    printer_device_on_problem(show);
}

int destination_finish(int write_error)
{
    if (out_fd >= 0 && !out_is_stdout) {
        if (close(out_fd) != 0 && write_error == 0 && errno != EINTR)
            write_error = errno;
        out_fd = -1;
    }
    if (out_is_queue) {
        // The job is finished with what was sent (after Escape too: the page
        // end was the last band); one that failed or was interrupted is
        // cancelled, never left open.
        if (write_error == 0 && signals_pending_stop() == 0 && cups_job_finish() != 0)
            write_error = EIO;
        if (write_error != 0 || signals_pending_stop() != 0)
            cups_job_cancel();
        out_is_queue = false;
    }
    return write_error;
}
