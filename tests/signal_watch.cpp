// Loaded into the program with LD_PRELOAD: writes a line into the file that
// TESSARO_SIGNAL_LOG names for every call of sigaction or signal that sets
// a disposition, saying what the signal's disposition was and what it
// becomes, so that a test sees whether an ignored signal was ever taken
// over, even for a moment.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using sigaction_function = int (*)(int, const struct sigaction*, struct sigaction*);
using signal_function = sighandler_t (*)(int, sighandler_t);

const char* disposition(sighandler_t handler)
{
    return handler == SIG_IGN ? "ignored" : handler == SIG_DFL ? "default" : "caught";
}

// Only calls that are safe in a signal handler, which may install one.
void note(int signal_number, sighandler_t was, sighandler_t becomes)
{
    const char* log = std::getenv("TESSARO_SIGNAL_LOG");
    if (log == nullptr)
        return;
    int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[96];
    int n = std::snprintf(line, sizeof line, "%d %s %s\n", signal_number, disposition(was), disposition(becomes));
    ssize_t ignored = write(fd, line, static_cast<std::size_t>(n));
    static_cast<void>(ignored);
    close(fd);
}

sigaction_function real_sigaction()
{
    static sigaction_function real = reinterpret_cast<sigaction_function>(dlsym(RTLD_NEXT, "sigaction"));
    return real;
}

sighandler_t current(int signal_number)
{
    struct sigaction now {};
    real_sigaction()(signal_number, nullptr, &now);
    return now.sa_handler;
}

}  // namespace

extern "C" int sigaction(int signal_number, const struct sigaction* act, struct sigaction* old)
{
    if (act != nullptr)
        note(signal_number, current(signal_number), act->sa_handler);
    return real_sigaction()(signal_number, act, old);
}

extern "C" sighandler_t signal(int signal_number, sighandler_t handler)
{
    static signal_function real = reinterpret_cast<signal_function>(dlsym(RTLD_NEXT, "signal"));
    note(signal_number, current(signal_number), handler);
    return real(signal_number, handler);
}
