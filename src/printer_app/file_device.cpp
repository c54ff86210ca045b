// The file: device. Rules:
// - The path is the URI's, set by whoever adds the printer; a job never
//   names one.
// - A FIFO is opened without waiting for a reader: with none there is no
//   printer (the open fails and PAPPL tries again later, the printer
//   stopped); then every write waits for the reader, as for a printer.
// - A write that fails for any reason but EINTR is the printer gone.
#include "printer_app/file_device.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pappl/pappl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct file_data {
    int fd;
};

bool list_none(pappl_device_cb_t, void*, pappl_deverror_cb_t, void*)
{
    return false;  // files are not found, only named
}

// The job's own file in a folder: the job name's letters and digits, and a
// number that makes it new.
int open_in_folder(pappl_device_t* device, const char* folder, const char* name)
{
    char base[64];
    size_t n = 0;
    for (const char* p = name != nullptr ? name : "job"; *p != 0 && n < sizeof base - 1; p++)
        base[n++] = std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    base[n] = 0;
    for (int i = 1; i < 10000; i++) {
        char path[1200];  // the folder's 1024 bytes, the name's 64 and the number
        std::snprintf(path, sizeof path, "%s/%s-%d.prn", folder, base, i);
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    papplDeviceError(device, "No free file name in '%s'.", folder);
    return -1;
}

bool file_open(pappl_device_t* device, const char* device_uri, const char* name)
{
    char scheme[32], userpass[32], host[256], path[1024];
    int port;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, device_uri, scheme, sizeof scheme, userpass, sizeof userpass, host,
                        sizeof host, &port, path, sizeof path) < HTTP_URI_STATUS_OK) {
        papplDeviceError(device, "Bad file: URI '%s'.", device_uri);
        return false;
    }
    if (char* query = std::strchr(path, '?'))
        *query = 0;
    struct stat st {};
    int fd;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
        fd = open_in_folder(device, path, name);
    } else if (stat(path, &st) == 0 && S_ISFIFO(st.st_mode)) {
        fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // writes wait for the reader
    } else if (stat(path, &st) == 0 && S_ISCHR(st.st_mode)) {
        fd = open(path, O_WRONLY | O_CLOEXEC);
    } else {
        fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd < 0) {
        papplDeviceError(device, "Unable to open '%s': %s", path, std::strerror(errno));
        return false;
    }
    auto* data = new file_data{fd};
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

ssize_t file_write(pappl_device_t* device, const void* buffer, size_t bytes)
{
    auto* data = static_cast<file_data*>(papplDeviceGetData(device));
    const char* p = static_cast<const char*>(buffer);
    size_t left = bytes;
    // Until all is written, or a failure other than EINTR: the printer is gone.
    while (left > 0) {
        ssize_t n = write(data->fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            papplDeviceError(device, "Unable to write: %s", std::strerror(errno));
            return -1;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(bytes);
}

}  // namespace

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
