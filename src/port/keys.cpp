// The keys, and the terminal switched to single-key input (no line editing,
// no echo) for the print. Rules:
// - The terminal is touched (switched, restored, read) only while the
//   program is in its foreground process group, with SIGTTOU and SIGTTIN
//   held back meanwhile, so a print in the background never stops itself:
//   it prints without keys and takes them again once it is brought to the
//   foreground (on SIGCONT, or at the next poll).
// - The settings put back are those the terminal had just before it was
//   switched; they are put back at exit, on a signal that ends the run and
//   while the program is stopped.
// - Escape followed by '[' or 'O' begins a cursor or function key sequence,
//   which is taken whole and reads as no key; Escape followed by any other
//   byte is Escape, and that byte is the next key.
// - A file or a pipe on standard input gives its bytes as the keys, one per
//   poll. When the text itself comes from standard input, the keys come from
//   the controlling terminal, or there are none: a byte of the text is never
//   a key.
#include "port/keys.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "port/signals.h"
#include "printer/port.h"

namespace {

// Set before any handler is installed, and read by the handlers.
volatile std::sig_atomic_t key_fd = STDIN_FILENO;  // where the keys come from
volatile std::sig_atomic_t keys_are_terminal = 0;

bool keys_at_end = false;  // end of the keys' input: no key will come any more
volatile std::sig_atomic_t terminal_switched = 0;
termios saved_terminal;  // written only while terminal_switched is 0
int next_key = -1;       // the byte that came after a lone Escape, still to be read

// How long the rest of a cursor or function key sequence may take to come.
constexpr int sequence_wait_ms = 15;

// Holds back, for as long as it lives, the signals that would stop a
// process touching the terminal from the background, and those whose
// handlers switch or restore the terminal, so that a switch is never cut in
// two. Safe in a signal handler.
class terminal_signals_held {
public:
    terminal_signals_held()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int s : {SIGTTOU, SIGTTIN, SIGTSTP, SIGCONT})
            sigaddset(&held, s);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~terminal_signals_held() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    terminal_signals_held(const terminal_signals_held&) = delete;
    terminal_signals_held& operator=(const terminal_signals_held&) = delete;

private:
    sigset_t before_;
};

// True when the program is in the foreground process group of `fd`'s
// terminal. Safe in a signal handler.
bool in_foreground(int fd)
{
    pid_t group = tcgetpgrp(fd);
    return group >= 0 && group == getpgrp();
}

// Applies `settings` to the keys' terminal, again after an interruption.
// Safe in a signal handler.
void set_terminal(const termios& settings)
{
    while (tcsetattr(key_fd, TCSANOW, &settings) != 0 && errno == EINTR) {
    }
}

// Switches to single-key input, keeping the settings of this moment.
void switch_terminal()
{
    termios now;
    if (tcgetattr(key_fd, &now) != 0)
        return;
    saved_terminal = now;
    termios single_key = now;
    // No line editing and no echo; ISIG stays, so Ctrl-C still works.
    single_key.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    single_key.c_cc[VMIN] = 0;
    single_key.c_cc[VTIME] = 0;
    // Marked first, so that a signal between the switch and the mark still
    // restores the terminal (restoring settings that never changed is harmless).
    terminal_switched = 1;
    // TCSANOW, not TCSAFLUSH: keys typed before the print are kept.
    set_terminal(single_key);
}

// Waits up to `milliseconds` for a byte of the keys; -1 when none came.
int next_byte_within(int milliseconds)
{
    pollfd p = {key_fd, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0 || (p.revents & POLLIN) == 0)
        return -1;
    unsigned char c;
    return read(key_fd, &c, 1) == 1 ? c : -1;
}

// After ESC [ or ESC O: parameter bytes (0x30-0x3F) and intermediate bytes
// (0x20-0x2F) up to one final byte (0x40-0x7E). Any other byte ends the
// sequence and is the next key.
void take_rest_of_sequence()
{
    for (int i = 0; i < 32; i++) {
        int c = next_byte_within(sequence_wait_ms);
        if (c < 0 || (c >= 0x40 && c <= 0x7E))
            return;
        if (c < 0x20 || c > 0x3F) {
            next_key = c;
            return;
        }
    }
}

void restore_at_exit()
{
    keys_restore_terminal();
}

}  // namespace

void keys_resume()
{
    terminal_signals_held held;
    if (keys_are_terminal != 0 && terminal_switched == 0 && in_foreground(key_fd))
        switch_terminal();
}

void keys_restore_terminal()
{
    if (terminal_switched == 0)
        return;
    terminal_signals_held held;
    // From the background the terminal is left alone: the shell that took it
    // back has put its own settings in place, and gives the switched ones
    // back with fg.
    if (!in_foreground(key_fd))
        return;
    set_terminal(saved_terminal);
    terminal_switched = 0;
}

int read_key()
{
    if (next_key >= 0) {
        int key = next_key;
        next_key = -1;
        return key;
    }
    unsigned char c;
    ssize_t n;
    do
        n = read(key_fd, &c, 1);
    while (n < 0 && errno == EINTR);
    if (n != 1) {
        // A terminal in single-key mode reads nothing when no key waits, and
        // fails with EIO when the program has just been put in the
        // background; anything else reading nothing has come to its end.
        if (!keys_are_terminal || (n < 0 && (errno != EIO || in_foreground(key_fd))))
            keys_at_end = true;
        return 0;
    }
    if (c != escape_key || !keys_are_terminal)
        return c;
    int after = next_byte_within(sequence_wait_ms);
    if (after == '[' || after == 'O') {
        take_rest_of_sequence();
        return 0;  // a cursor or function key
    }
    next_key = after;
    return escape_key;
}

int keys_poll()
{
    if (keys_at_end)
        return 0;
    if (next_key >= 0)
        return read_key();
    terminal_signals_held held;
    if (keys_are_terminal) {
        if (!in_foreground(key_fd))
            return 0;  // in the background: no keys, and the terminal is not touched
        if (terminal_switched == 0)
            switch_terminal();  // in the foreground again
    }
    pollfd p = {key_fd, POLLIN, 0};
    int ready = poll(&p, 1, 0);
    if (ready <= 0)
        return 0;
    if ((p.revents & (POLLIN | POLLHUP)) == 0) {
        keys_at_end = true;  // closed or broken: no keys from it
        return 0;
    }
    return read_key();
}

bool port_can_show_progress()
{
    return isatty(STDERR_FILENO) != 0 && in_foreground(STDERR_FILENO);
}

void port_begin_keys(bool text_on_stdin)
{
    if (text_on_stdin) {
        key_fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (key_fd < 0)
            keys_at_end = true;  // no terminal: no keys
    }
    termios probe;
    keys_are_terminal = !keys_at_end && isatty(key_fd) != 0 && tcgetattr(key_fd, &probe) == 0;
    signals_for_print(keys_are_terminal);
    if (!keys_are_terminal)
        return;
    static bool restore_registered = false;
    if (!restore_registered)
        std::atexit(restore_at_exit);
    restore_registered = true;
    terminal_signals_held held;
    if (in_foreground(key_fd))
        switch_terminal();
}

void keys_start()
{
    if (key_fd >= 0 && key_fd != STDIN_FILENO)
        close(key_fd);
    key_fd = STDIN_FILENO;
    keys_are_terminal = 0;
    keys_at_end = false;
    next_key = -1;
}
