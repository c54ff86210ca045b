// Where the printer stream goes: a file (created or truncated), a printer
// device (never created), standard output, or a raw job on a CUPS queue.
// Writes loop over short writes and retry a call that a signal
// interrupted; any other failure is kept, ends the print and is reported
// when the destination is finished.
#include "port/destination.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cups/cups_job.h"
#include "port/collector.h"
#include "port/keys.h"
#include "port/signals.h"
#include "printer/port.h"

namespace {

int out_fd = -1;
const char* out_path = "";
bool out_is_stdout = false;
bool out_is_queue = false;  // the stream is a CUPS job's document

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
        else
            return written < 0 ? errno : EIO;
    }
    return 0;
}

int destination_take(const unsigned char* bytes, std::size_t n)
{
    if (out_fd >= 0) {
        int error = write_all(out_fd, bytes, n);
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

bool destination_is_stdout()
{
    return out_is_stdout;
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

const char* port_path()
{
    return out_path;
}

int port_finish()
{
    int write_error = collector_flush();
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
    keys_restore_terminal();
    return write_error;
}

int port_stop_signal()
{
    return signals_pending_stop();
}

void port_end_by_signal()
{
    signals_end_run();
}
