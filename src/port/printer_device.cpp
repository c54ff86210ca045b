// A printer device that the port opened. Rules:
// - The device is written non-blocking: a printer that takes no bytes
//   (paper out, off line) leaves the program waiting in poll, which asks
//   the printer why once a second and says so, instead of in a write that
//   tells nothing. The parallel port's driver has no poll: a device that
//   reads as ready but refuses bytes is asked again after a short sleep.
// - Neither the status nor the device ID changes a byte of the stream.
#include "port/printer_device.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "ieee1284/printer_status.h"

namespace {

using steady = std::chrono::steady_clock;

// The USB printer driver's request for the IEEE 1284 device ID, which no
// header of the system names: the ID comes after two bytes of its length
// (big-endian, the two bytes counted).
constexpr unsigned long get_device_id_request(unsigned size)
{
    return _IOC(_IOC_READ, 'P', 1, size);
}

constexpr std::chrono::milliseconds wait_before_asking{1000};
constexpr std::chrono::milliseconds asking_interval{1000};
constexpr int poll_ms = 100;

void (*show_problem)(const char*) = nullptr;
const char* standing = nullptr;  // what the printer reported last, while it takes no bytes
char name[128] = "";

int status_by_ioctl(int fd)
{
    int status = 0;
    return ioctl(fd, LPGETSTATUS, &status) == 0 ? status & 0xFF : -1;
}

void set_problem(const char* problem)
{
    if (problem == standing)
        return;
    standing = problem;
    if (show_problem != nullptr)
        show_problem(problem);
}

void sleep_ms(int milliseconds)
{
    timespec pause = {0, milliseconds * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace

int (*printer_status_of)(int fd) = status_by_ioctl;

void printer_device_opened(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char id[1024] = "";
    if (ioctl(fd, get_device_id_request(sizeof id), id) != 0)
        return;
    std::size_t length = (static_cast<unsigned char>(id[0]) << 8) | static_cast<unsigned char>(id[1]);
    if (length < 2)
        return;
    length = length > sizeof id ? sizeof id - 2 : length - 2;
    printer_name_from_id(id + 2, length, name, sizeof name);
}

int printer_device_write(int fd, const unsigned char* bytes, std::size_t n)
{
    std::size_t done = 0;
    bool waiting = false;
    bool ready_but_refused = false;  // poll said ready, and the write still took nothing
    steady::time_point waiting_since;
    steady::time_point asked_at;
    while (done < n) {
        ssize_t written = write(fd, bytes + done, n - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            waiting = false;
            ready_but_refused = false;
            set_problem(nullptr);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return written < 0 ? errno : EIO;
        steady::time_point now = steady::now();
        if (!waiting) {
            waiting = true;
            waiting_since = now;
            asked_at = now - asking_interval;
        }
        if (now - waiting_since >= wait_before_asking && now - asked_at >= asking_interval) {
            asked_at = now;
            int status = printer_status_of(fd);
            set_problem(status < 0 ? nullptr : printer_problem(status));
        }
        if (ready_but_refused) {
            sleep_ms(poll_ms);
            ready_but_refused = false;
            continue;
        }
        pollfd p = {fd, POLLOUT, 0};
        ready_but_refused = poll(&p, 1, poll_ms) > 0;
    }
    return 0;
}

void printer_device_on_problem(void (*show)(const char* problem))
{
    show_problem = show;
}

const char* printer_device_problem()
{
    return standing;
}

const char* printer_device_name()
{
    return name;
}
