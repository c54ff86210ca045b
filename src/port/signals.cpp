// What a signal does during a print. Rules:
// - A handler is installed with sigaction, and only for a signal that the
//   caller does not ignore (nohup, a shell's background job): the current
//   disposition is asked for first, so an ignored signal is never taken
//   over, not even for a moment.
// - Ctrl-C, SIGTERM and SIGHUP stop the print after the band being written:
//   the printer gets its page end (a CUPS job is cancelled instead), the
//   terminal is restored, and the run ends by the same signal. A second
//   one, and SIGQUIT at any time, ends the run at once, the terminal
//   restored.
// - Ctrl-Z restores the terminal while the program is stopped; SIGCONT
//   switches it back when the program is in the terminal's foreground
//   again (fg), and a print resumed in the background (bg) leaves it alone.
// - Every handler keeps errno, and what a handler reads or writes besides
//   the terminal's saved settings is volatile sig_atomic_t.
#include "port/signals.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "port/keys.h"
#include "printer/port.h"

namespace {

volatile std::sig_atomic_t stop_signal = 0;  // the first ending signal of the print

// Takes the signal's default action now: the run ends by it (or, for
// SIGTSTP, stops until it is continued).
void end_by(int signal_number)
{
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signal_number, &defaults, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
}

// Ctrl-C, SIGTERM, SIGHUP, SIGQUIT: the first of the three stops the print
// after its band; any other ends the run now.
void on_ending_signal(int signal_number)
{
    int saved_errno = errno;
    if (stop_signal == 0 && signal_number != SIGQUIT) {
        stop_signal = signal_number;  // the poll after this band stops the print
        errno = saved_errno;
        return;
    }
    keys_restore_terminal();
    end_by(signal_number);
    errno = saved_errno;
}

// Installs `handler` for the signal, unless the caller ignores it; an
// interrupted call goes on unless `interrupting`.
void catch_unless_ignored(int signal_number, void (*handler)(int), bool interrupting = false)
{
    struct sigaction now {};
    if (sigaction(signal_number, nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
        return;
    struct sigaction caught {};
    caught.sa_handler = handler;
    sigemptyset(&caught.sa_mask);
    caught.sa_flags = interrupting ? 0 : SA_RESTART;  // a write waiting for the printer goes on with the band
    sigaction(signal_number, &caught, nullptr);
}

// Ctrl-Z: the terminal restored, then stopped as by default.
void on_stop_signal(int)
{
    int saved_errno = errno;
    keys_restore_terminal();
    // Stopped by the default action: the handler is blocked while it runs,
    // so the raised signal is let through at once and the program stops
    // right here.
    end_by(SIGTSTP);
    // Running again after a resume, in the foreground or not: SIGCONT's
    // handler has taken the terminal again if it may.
    catch_unless_ignored(SIGTSTP, on_stop_signal);
    errno = saved_errno;
}

// fg or bg: single-key input again, if the program has the terminal.
void on_continue_signal(int)
{
    int saved_errno = errno;
    keys_resume();
    errno = saved_errno;
}

}  // namespace

void signals_for_print(bool keys_on_terminal)
{
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        catch_unless_ignored(s, on_ending_signal);
    if (keys_on_terminal) {
        catch_unless_ignored(SIGTSTP, on_stop_signal);
        catch_unless_ignored(SIGCONT, on_continue_signal);
    }
}

void signals_between_pages(bool between)
{
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (sigaction(s, nullptr, &now) == 0 && now.sa_handler == on_ending_signal)
            catch_unless_ignored(s, on_ending_signal, between);
    }
}

int signals_pending_stop()
{
    return stop_signal;
}

void signals_end_run()
{
    if (stop_signal != 0)
        end_by(stop_signal);
}

void signals_ignore(int signal_number)
{
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    sigaction(signal_number, &ignored, nullptr);
}

int port_stop_signal()
{
    return signals_pending_stop();
}

void port_end_by_signal()
{
    signals_end_run();
}
