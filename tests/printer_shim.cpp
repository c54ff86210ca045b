// Loaded into the program with LD_PRELOAD: /dev/null, a character device
// that takes every byte, stands in for a USB printer. Its device ID names
// an EPSON LX-300+; while TESSARO_TEST_STALL_MS milliseconds have not
// passed since the first write to it, a non-blocking write takes nothing
// and the status byte (LPGETSTATUS) reports paper out, then ready.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using write_function = ssize_t (*)(int, const void*, size_t);
using ioctl_function = int (*)(int, unsigned long, ...);

const char device_id[] = "MFG:EPSON;CMD:ESCPL2,BDC;MDL:LX-300+;CLS:PRINTER;";
constexpr int status_ready = 0xD8;
constexpr int status_paper_out = 0x20;
long long first_write_ms = -1;

bool is_the_printer(int fd)
{
    struct stat s;
    return fstat(fd, &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == makedev(1, 3);
}

long long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

bool stalled()
{
    const char* stall = std::getenv("TESSARO_TEST_STALL_MS");
    long long stall_ms = stall != nullptr ? std::atoll(stall) : 0;
    if (first_write_ms < 0)
        first_write_ms = now_ms();
    return now_ms() - first_write_ms < stall_ms;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t n)
{
    static write_function real = reinterpret_cast<write_function>(dlsym(RTLD_NEXT, "write"));
    if (is_the_printer(fd) && (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0 && stalled()) {
        errno = EAGAIN;
        return -1;
    }
    return real(fd, bytes, n);
}

extern "C" int ioctl(int fd, unsigned long request, ...)
{
    static ioctl_function real = reinterpret_cast<ioctl_function>(dlsym(RTLD_NEXT, "ioctl"));
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (!is_the_printer(fd))
        return real(fd, request, argument);
    if (request == LPGETSTATUS) {
        *static_cast<int*>(argument) = first_write_ms >= 0 && stalled() ? status_paper_out : status_ready;
        return 0;
    }
    if (_IOC_TYPE(request) == 'P' && _IOC_NR(request) == 1 && _IOC_DIR(request) == _IOC_READ) {
        // LPIOC_GET_DEVICE_ID: two bytes of length (big-endian, counting themselves), then the ID.
        size_t room = _IOC_SIZE(request);
        size_t length = sizeof device_id - 1 + 2;
        if (room < length)
            return real(fd, request, argument);
        unsigned char* out = static_cast<unsigned char*>(argument);
        out[0] = static_cast<unsigned char>(length >> 8);
        out[1] = static_cast<unsigned char>(length & 0xFF);
        std::memcpy(out + 2, device_id, sizeof device_id - 1);
        return 0;
    }
    return real(fd, request, argument);
}
