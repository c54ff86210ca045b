// The file: device. Rules:
// - The path is the URI's, set by whoever adds the printer; a job never
//   names one. A path that ends in '/' is a folder, also when it is gone
//   (then there is no printer, rather than a new file of its name).
// - A FIFO is opened without waiting for a reader: with none there is no
//   printer (the open fails and PAPPL tries again later, the printer
//   stopped). A FIFO and a character device stay non-blocking, so that a
//   write that waits for its reader is bounded: by the device timeout, and
//   by the job's own end (the write bound that the job's thread sets).
// - A failed open or write is a device fault of the printer, noted for the
//   printer's state; an open that works or a write that goes on again ends
//   it.
#include "printer_app/file_device.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/lp.h>
#include <pappl/pappl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "ieee1284/printer_status.h"

namespace {

struct file_data {
    int fd;
    std::string uri;
    std::string path;
    bool is_printer;  // a character device: it is asked why it stalls
};

// Why a device takes no data: a printer says what its status byte tells
// (paper out, an error, off line), any other device only that it waits.
device_fault stall_of(const file_data& data)
{
    int status = 0;
    const char* problem = data.is_printer && ioctl(data.fd, LPGETSTATUS, &status) == 0 ? printer_problem(status & 0xFF)
                                                                                       : nullptr;
    if (problem != nullptr && std::strcmp(problem, "paper out") == 0)
        return fault_paper_out;
    if (problem != nullptr && std::strcmp(problem, "an error") == 0)
        return fault_printer_error;
    return fault_stalled;
}

int timeout_seconds = 120;
thread_local write_bound* this_thread_bound = nullptr;

// Below this much room a file system is full for a printout.
constexpr unsigned long long least_room = 64 * 1024;

bool list_none(pappl_device_cb_t, void*, pappl_deverror_cb_t, void*)
{
    return false;  // files are not found, only named
}

// The path of a file: URI, without its query; false for a bad URI.
bool path_of(const char* device_uri, char* path, size_t size)
{
    char scheme[32], userpass[32], host[256];
    int port;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, device_uri, scheme, sizeof scheme, userpass, sizeof userpass, host,
                        sizeof host, &port, path, static_cast<int>(size)) < HTTP_URI_STATUS_OK)
        return false;
    if (char* query = std::strchr(path, '?'))
        *query = 0;
    return true;
}

bool names_folder(const char* path)
{
    size_t n = std::strlen(path);
    return n > 0 && path[n - 1] == '/';
}

// The job's own file in a folder: the job name's letters and digits, and a
// number that makes it new.
int open_in_folder(const char* folder, const char* name)
{
    char base[64];
    size_t n = 0;
    for (const char* p = name != nullptr ? name : "job"; *p != 0 && n < sizeof base - 1; p++)
        base[n++] = std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    base[n] = 0;
    const char* slash = names_folder(folder) ? "" : "/";
    for (int i = 1; i < 10000; i++) {
        char path[1200];  // the folder's 1024 bytes, the name's 64 and the number
        std::snprintf(path, sizeof path, "%s%s%s-%d.prn", folder, slash, base, i);
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = ENOSPC;  // every name is taken: the folder is full
    return -1;
}

bool file_open(pappl_device_t* device, const char* device_uri, const char* name)
{
    char path[1024];
    if (!path_of(device_uri, path, sizeof path)) {
        papplDeviceError(device, "Bad file: URI '%s'.", device_uri);
        return false;
    }
    struct stat st {};
    bool found = stat(path, &st) == 0;
    int fd;
    device_fault fault = fault_gone;
    std::string text;
    if (found && S_ISDIR(st.st_mode)) {
        fd = open_in_folder(path, name);
    } else if (names_folder(path)) {
        fd = -1;
        errno = found ? ENOTDIR : ENOENT;
    } else if (found && S_ISFIFO(st.st_mode)) {
        fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENXIO)
            text = std::string("the printer's device ") + path + " has no reader";
    } else if (found && S_ISCHR(st.st_mode)) {
        fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    } else {
        fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd < 0) {
        int error = errno;
        if (text.empty()) {
            fault = fault_of_error(error);
            text = fault_text(fault, path);
        }
        device_fault_met(device_uri, fault, text, false);
        papplDeviceError(device, "Unable to open '%s': %s", path, std::strerror(error));
        return false;
    }
    device_fault_over(device_uri);
    auto* data = new file_data{fd, device_uri, path, found && S_ISCHR(st.st_mode)};
    papplDeviceSetData(device, data);
    return true;
}

void file_close(pappl_device_t* device)
{
    auto* data = static_cast<file_data*>(papplDeviceGetData(device));
    if (data == nullptr)
        return;
    close(data->fd);
    delete data;
    papplDeviceSetData(device, nullptr);
}

ssize_t file_read(pappl_device_t*, void*, size_t)
{
    return 0;  // a file has nothing to say back
}

using wait_clock = std::chrono::steady_clock;

// Until all is written, or a failure other than EINTR, or a wait that
// is over its bound.
ssize_t file_write(pappl_device_t* device, const void* buffer, size_t bytes)
{
    auto* data = static_cast<file_data*>(papplDeviceGetData(device));
    write_bound* bound = this_thread_bound;
    const char* p = static_cast<const char*>(buffer);
    size_t left = bytes;
    int error = 0;
    bool waiting = false;  // the device has taken nothing for a while: told
    device_fault told = fault_stalled;
    wait_clock::time_point since = wait_clock::now();
    while (left > 0) {
        ssize_t n = write(data->fd, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
            since = wait_clock::now();
            if (waiting)
                device_fault_over(data->uri.c_str());
            waiting = false;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd ready = {data->fd, POLLOUT, 0};
            poll(&ready, 1, 250);
            double waited = std::chrono::duration<double>(wait_clock::now() - since).count();
            // Told after a second, and again whenever what the printer
            // reports changes.
            if (waited >= 1) {
                device_fault stall = stall_of(*data);
                if (!waiting || stall != told) {
                    device_fault_met(data->uri.c_str(), stall, fault_text(stall, data->path.c_str()), false);
                    told = stall;
                }
                waiting = true;
            }
            if (bound != nullptr && bound->give_up(bound->data, waited)) {
                error = ECANCELED;
                break;
            }
            if (waited >= timeout_seconds) {
                error = ETIMEDOUT;
                break;
            }
            continue;
        }
        error = n < 0 ? errno : EIO;
        break;
    }
    if (bound != nullptr) {
        bound->taken = bytes - left;
        bound->error = error;
    }
    if (error != 0) {
        if (error != ECANCELED && error != ETIMEDOUT)
            device_fault_met(data->uri.c_str(), fault_of_error(error),
                             fault_text(fault_of_error(error), data->path.c_str()), true);
        papplDeviceError(device, "Unable to write: %s", std::strerror(error));
        return -1;
    }
    return static_cast<ssize_t>(bytes);
}

// Room enough in the file system of `path` for a printout.
bool has_room(const char* path)
{
    struct statvfs fs {};
    return statvfs(path, &fs) != 0 || static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= least_room;
}

// The folder that holds `path`.
std::string folder_of(const char* path)
{
    std::string folder = path;
    size_t slash = folder.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
}

}  // namespace

void set_device_timeout(int seconds)
{
    timeout_seconds = seconds;
}

int device_timeout()
{
    return timeout_seconds;
}

void bound_writes(write_bound* bound)
{
    this_thread_bound = bound;
}

bool file_device_fine(const char* uri, device_fault& fault, std::string& text)
{
    char path[1024];
    if (!path_of(uri, path, sizeof path))
        return true;  // nothing to try: the open says it
    struct stat st {};
    bool found = stat(path, &st) == 0;
    std::string folder;
    if (found && S_ISFIFO(st.st_mode)) {
        int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            fault = errno == ENXIO ? fault_gone : fault_of_error(errno);
            text = fault_text(fault, path);
            return false;
        }
        pollfd ready = {fd, POLLOUT, 0};
        bool takes = poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT) != 0;
        close(fd);
        fault = fault_stalled;
        text = fault_text(fault, path);
        return takes;
    }
    if (found && S_ISCHR(st.st_mode)) {
        int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            close(fd);
        fault = fault_of_error(errno);
        text = fault_text(fault, path);
        return fd >= 0;
    }
    if (found && S_ISDIR(st.st_mode))
        folder = path;
    else if (names_folder(path))
        folder = "";
    else
        folder = folder_of(path);
    struct stat fst {};
    if (folder.empty() || stat(folder.c_str(), &fst) != 0 || !S_ISDIR(fst.st_mode)) {
        fault = fault_gone;
    } else if (access(folder.c_str(), W_OK) != 0 || (found && !S_ISDIR(st.st_mode) && access(path, W_OK) != 0)) {
        fault = fault_read_only;
    } else if (!has_room(folder.c_str())) {
        fault = fault_full;
    } else {
        return true;
    }
    text = fault_text(fault, path);
    return false;
}

// PAPPL 1.3.1 registers its own devices only while none is registered, and
// keeps the first of two schemes of one name: its network (socket:, dnssd:,
// snmp:) and USB devices are registered here, after our file:, through the
// functions that its own registration calls.
extern "C" void _papplDeviceAddNetworkSchemes(void);
extern "C" void _papplDeviceAddUSBScheme(void);

void register_file_device()
{
    papplDeviceAddScheme("file", PAPPL_DEVTYPE_FILE, list_none, file_open, file_close, file_read, file_write, nullptr,
                         nullptr);
    _papplDeviceAddNetworkSchemes();
    _papplDeviceAddUSBScheme();
}
