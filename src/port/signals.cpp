// What a signal does during a print. Ctrl-C, SIGTERM, SIGHUP and SIGQUIT
// restore the terminal and end the run by the same signal; during a print
// to a CUPS queue the first one lets the job be cancelled before the run
// ends, and a second one ends it at once. Ctrl-Z restores the terminal
// while the program is stopped and switches it back on resume. A signal
// that the caller ignores (nohup, a shell's background job) stays ignored.
#include "port/signals.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "port/destination.h"
#include "port/keys.h"

namespace {

volatile std::sig_atomic_t stop_signal = 0;  // ends a print to a queue once its job is cancelled
volatile std::sig_atomic_t queue_open = 0;   // a CUPS job is open

void on_fatal_signal(int signal_number)
{
    keys_restore_terminal();
    std::signal(signal_number, SIG_DFL);
    if (queue_open && stop_signal == 0) {
        // A job on a queue is cancelled first, not left open on the server:
        // the print stops after the band, and the end of the port ends the
        // run by this signal. A second one ends it at once.
        stop_signal = signal_number;
        return;
    }
    std::raise(signal_number);
}

void on_stop_signal(int)
{
    int saved_errno = errno;
    keys_restore_terminal();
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
    keys_switch_terminal();
    errno = saved_errno;
}

void catch_fatal_signals()
{
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        if (std::signal(s, on_fatal_signal) == SIG_IGN)
            std::signal(s, SIG_IGN);  // one that the caller ignores stays ignored
}

}  // namespace

void signals_for_queue()
{
    queue_open = 1;
    catch_fatal_signals();
}

void signals_queue_done()
{
    queue_open = 0;
}

void signals_for_terminal()
{
    catch_fatal_signals();
    if (std::signal(SIGTSTP, on_stop_signal) == SIG_IGN)
        std::signal(SIGTSTP, SIG_IGN);
}

int signals_pending_stop()
{
    return stop_signal;
}

void signals_end_run()
{
    if (stop_signal != 0)
        std::raise(stop_signal);
}
