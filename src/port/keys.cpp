// The keys: from standard input, a terminal being switched to single-key
// input (no line editing, no echo) for the print and restored on every way
// out: at exit, on a signal and while the program is stopped. A file or a
// pipe on standard input gives its bytes as the keys, one per poll. When
// the text itself comes from standard input, the keys come from the
// controlling terminal, or there are none: a byte of the text is never a key.
#include "port/keys.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "port/signals.h"
#include "printer/port.h"

namespace {

int key_fd = STDIN_FILENO;  // where the keys come from
bool keys_at_end = false;  // end of the keys' input: no key will come any more
bool keys_are_terminal = false;
volatile bool terminal_switched = false;
termios saved_terminal;

// Waits up to `milliseconds` for a byte on standard input; -1 when none.
int next_byte_within(int milliseconds)
{
    pollfd p = {key_fd, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0 || (p.revents & POLLIN) == 0)
        return -1;
    unsigned char c;
    return read(key_fd, &c, 1) == 1 ? c : -1;
}

// A terminal sends cursor and function keys as ESC [ ... or ESC O x, all at
// once. Takes the rest of such a sequence; true when ESC was not alone.
bool take_escape_sequence()
{
    int c = next_byte_within(15);
    if (c < 0)
        return false;
    if (c == 'O') {
        next_byte_within(15);
    } else if (c == '[') {
        // Parameter and intermediate bytes, then one final byte 0x40..0x7E.
        for (int i = 0; i < 32; i++) {
            c = next_byte_within(15);
            if (c < 0 || (c >= 0x40 && c <= 0x7E))
                break;
        }
    }
    return true;
}

void restore_at_exit()
{
    keys_restore_terminal();
}

}  // namespace

void keys_restore_terminal()
{
    if (terminal_switched)
        tcsetattr(key_fd, TCSANOW, &saved_terminal);
}

void keys_switch_terminal()
{
    termios single_key = saved_terminal;
    // No line editing and no echo; ISIG stays, so Ctrl-C still works.
    single_key.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    single_key.c_cc[VMIN] = 0;
    single_key.c_cc[VTIME] = 0;
    // Marked first, so that a signal between the switch and the mark still
    // restores the terminal (restoring settings that never changed is harmless).
    terminal_switched = true;
    // TCSANOW, not TCSAFLUSH: keys typed before the print are kept.
    tcsetattr(key_fd, TCSANOW, &single_key);
}

int read_key()
{
    unsigned char c;
    ssize_t n;
    do
        n = read(key_fd, &c, 1);
    while (n < 0 && errno == EINTR);
    if (n != 1) {
        // A terminal in single-key mode reads nothing when no key waits;
        // anything else reading nothing has come to its end.
        if (!keys_are_terminal || n < 0)
            keys_at_end = true;
        return 0;
    }
    if (c == escape_key && keys_are_terminal && take_escape_sequence())
        return 0;
    return c;
}

int keys_poll()
{
    if (keys_at_end)
        return 0;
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

void port_begin_keys(bool text_on_stdin)
{
    if (text_on_stdin) {
        key_fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (key_fd < 0) {
            keys_at_end = true;  // no terminal: no keys
            return;
        }
    }
    keys_are_terminal = isatty(key_fd) != 0;
    if (!keys_are_terminal || tcgetattr(key_fd, &saved_terminal) != 0)
        return;
    std::atexit(restore_at_exit);
    signals_for_terminal();
    keys_switch_terminal();
}
