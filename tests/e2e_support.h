// Running the built program as a process for the end-to-end tests: a folder
// of its own for every test, a run with files or pipes around it (also as an
// unprivileged user), a run on a pseudo-terminal, and what the program shows
// on the screen, as code page 437 bytes.
//
// The test binaries are run as: tessaro_e2e --tessaro=PATH [--alloc-shim=PATH] [--signal-watch=PATH]
// [--printer-shim=PATH] [--examples=PATH] [gtest options]
// and as: tessaro_cups --tessaro=PATH [--no-libcups=PATH] [--examples=PATH] [gtest options]
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stream_helpers.h"

extern std::string tessaro;       // the program under test (--tessaro=PATH)
extern std::string alloc_shim;    // the library whose malloc refuses the page block (--alloc-shim=PATH)
extern std::string examples;      // the folder of the example files (--examples=PATH)
extern std::string no_libcups;    // the library that hides libcups from the program (--no-libcups=PATH)
extern std::string signal_watch;  // the library that notes the signal dispositions set (--signal-watch=PATH)
extern std::string printer_shim;  // the library that makes /dev/null a USB printer (--printer-shim=PATH)

// How long a run may take before it counts as hung and is killed.
constexpr int deadline_ms = 30000;

// --- What the program shows, as code page 437 bytes ----------------------

extern const std::string printing_notice;
extern const std::string file_not_found;

// Takes the banner (two empty lines, then three rows of box characters or
// their plain forms + - |, each beginning with a blank) off the front of
// `screen`.
::testing::AssertionResult strip_banner(std::string& screen);

// The text as a UTF-8 terminal should get it; a code the banner does not
// use becomes '?', which no expected text holds.
std::string as_utf8(const std::string& cp437);

// --- Printer streams ------------------------------------------------------

// A band of a row holding one ─ (glyph columns 8 8 8 8 8) at size 2.
bytes ruled_band(int feed_byte);

// A band of n columns without a dot: the row that holds only the
// end-of-file byte.
bytes empty_band(int feed_byte, int n);

// "" when `stream` has the form of every printout: bands (ESC A 8, LF or
// CR, ESC K n1 n2 and exactly n column bytes) and bare line feeds, then the
// page end (LF ESC @), after which come line feeds alone. Else what is wrong
// and where.
std::string stream_form(const bytes& stream);

// The number of bands (band headers) of a well-formed stream.
int band_count(const bytes& stream);

// --- Running the program --------------------------------------------------

struct result {
    int status = -1;          // as waitpid gives it
    std::string out;          // standard output, unless it went elsewhere
    std::string err;          // standard error, without the closing line
    std::string closing;      // the closing line of a print ("tessaro: printed ..." or "tessaro: stopped ..."), or ""
    std::string not_started;  // why the program could not be started; "" when it ran
    int exit_code() const;    // -1 unless it exited
};

// Takes the closing line of a print off `err` and gives it without its
// line end; "" when there is none.
std::string take_closing_line(std::string& err);

struct launch {
    std::string keys;           // standard input: these bytes on a pipe, then its end
    const char* locale = "C";   // LC_ALL
    std::string preload;        // LD_PRELOAD
    int out_fd = -1;            // standard output: this descriptor instead of a capture file
    int in_fd = -1;             // standard input: this descriptor instead of the pipe of `keys`
    bool unprivileged = false;  // when the tests run as root: as the user nobody
    bool new_session = false;   // in a session of its own, without a controlling terminal
    // More of the environment: NAME=value settings, each in place of the
    // test's own NAME, and the test's variables that the run goes without,
    // by how they begin ("LPDEST=" for one, "CUPS_" for a family).
    std::vector<std::string> environment;
    std::vector<std::string> without;
    bool close_stdout = false;  // standard output closed, as with >&-
    std::string program;        // this copy of the program instead of the one under test
    // A folder bound over /dev for the run, in a mount namespace of its own,
    // after the files named by `dev_binds` (a source, and a path in the
    // folder that exists) have been bound into it. The run does not start
    // where no private mount namespace can be had: not_started then begins
    // with no_private_dev.
    std::string private_dev;
    std::vector<std::pair<std::string, std::string>> dev_binds;
};

extern const char* const no_private_dev;

launch with_keys(const std::string& keys);
launch with_locale(const char* locale);
launch with_preload(const std::string& library);
launch with_output(int fd);
// Standard input from the pipe of `text`, in a session without a
// controlling terminal: text for "-" and no terminal to take keys from.
launch with_input(const std::string& text);
// Where root may open anything, a run that must meet the permission checks
// runs as nobody (uid and gid 65534), in a folder made traversable for it.
launch unprivileged();

// The test's own environment without its locale and preload settings and
// what `how` leaves out, and with the locale, preload and settings of `how`.
std::vector<std::string> child_environment(const launch& how);

// A null-terminated array of pointers into `strings`, for execve.
std::vector<char*> pointers(std::vector<std::string>& strings);

void write_all(int fd, const std::string& data);

// Reads `fd` to its end; a program that keeps it open too long is a failure.
std::string read_to_end(int fd);

// Reads `count` bytes from `fd` a little at a time with pauses between, as
// a slow printer takes them; fewer when the stream ends first. When
// `must_not_stop` is given, that process stopping itself (state T) while
// the bytes are awaited is a failure, and the reading ends there.
std::string read_slowly(int fd, std::size_t count, pid_t must_not_stop = -1);

// Waits for the program to end and gives its status; one that overstays
// is killed, since a run that hangs is itself a failure.
int wait_for(pid_t pid, int within_ms = deadline_ms);

// True once `fd` has something to read (or its end), within `within_ms`.
bool readable_within(int fd, int within_ms);

std::string read_file(const std::string& name);
void write_file(const std::string& name, const std::string& content);

// The arguments as a command line, for the trace of a failed case.
std::string joined(const std::vector<std::string>& args);

// What a run shows with its exit code, for messages of a failed test.
std::string shown(const result& r);

// True when `part` stands somewhere in `text`.
inline bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class e2e : public ::testing::Test {
protected:
    std::string dir;  // the run's own folder and working directory

    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return dir + "/" + name; }
    void put(const std::string& name, const std::string& content) const;
    std::string contents(const std::string& name) const { return read_file(path(name)); }
    bool exists(const std::string& name) const;

    // Runs the program in the folder with `args` and waits for its end;
    // stdout and stderr are captured in files, so that no pipe can fill up
    // and stall it.
    result run(const std::vector<std::string>& args, const launch& how = {});

    // The stream of `args` printed into a file of the folder; the run must
    // end with 7. Its messages go to `err` when that is given.
    bytes print_of(std::vector<std::string> args, const launch& how = {}, std::string* err = nullptr);

    // The stream of a file holding `text`, printed with `options`.
    bytes print_of_text(const std::string& text, std::vector<std::string> options);

    // The two halves of run(), for a test that works a pipe while the
    // program runs: spawn() gives the process id, or -1 with the reason in
    // `problem`; collect() waits for it and gathers what it wrote.
    pid_t spawn(const std::vector<std::string>& args, const launch& how, std::string& problem);
    result collect(pid_t pid, const launch& how);
};

// --- On a terminal ----------------------------------------------------------

// A run whose standard input and error are a pseudo-terminal and whose
// standard output is a pipe.
struct terminal_run {
    pid_t pid = -1;        // the process started on the terminal
    pid_t program = -1;    // the program: pid itself, or the job that it started
    int terminal = -1;     // the side that a user types into
    int stream = -1;       // read end of the pipe on the program's standard output
    int job_report = -1;   // as_job: the program's status comes on this pipe
    int job_control = -1;  // as_job: what the shell is to do (fg, bg), on this pipe
    bool ended = false;    // the program's status was collected
    termios before{};      // the terminal's settings before the program ran
};

struct terminal_launch {
    std::string typed;                  // waiting on the terminal before the program starts
    const termios* settings = nullptr;  // the terminal's settings before the run, else the pty's own
    int stream_pipe_size = 0;           // what the stream pipe holds, in bytes; 0: the system's default
    // Started as a job-control shell starts it: a session leader on the
    // terminal forks the program into a process group of its own and gives
    // it the foreground, so that Ctrl-Z (SIGTSTP) really stops it.
    bool as_job = false;
    // Standard input: these bytes on a pipe, then its end, while the
    // terminal stays the controlling one; else the terminal itself.
    bool input_on_pipe = false;
    std::string input;
    bool in_background = false;            // as_job, but started with '&': the shell keeps the foreground
    std::vector<int> ignored;              // signals that the program starts with ignored, as nohup does
    std::vector<std::string> environment;  // as in launch
    // In a session of its own (as under setsid): the terminal stays on
    // standard input and error, but is not the program's controlling one.
    bool not_controlling = false;
};

// Runs its function when the scope ends, an assertion's early return too:
// a program left on a terminal would otherwise wait there for ever.
struct finished_at_scope_end {
    std::function<void()> f;
    ~finished_at_scope_end() { f(); }
};

// Where the two settings differ, by field; "" when they are the same.
std::string settings_difference(const termios& want, const termios& got);

// The state letter of a process in /proc: R, S, T (stopped) and so on.
char process_state(pid_t pid);

class e2e_terminal : public e2e {
protected:
    // Starts the program on a new terminal once `typed` waits on it.
    terminal_run start(const std::vector<std::string>& args, const std::string& typed);
    terminal_run start(const std::vector<std::string>& args, const terminal_launch& how);

    // True once the program has switched the terminal to single-key input,
    // that is, once the print has begun; false at the deadline or when the
    // program ended first.
    static ::testing::AssertionResult wait_until_switched(terminal_run& t);

    // Waits for the program's end (killing it at the deadline) and gives its
    // status as waitpid does.
    static int wait_program(terminal_run& t);

    // What the shell of an as_job run does with `fg`: gives the program the
    // terminal and continues it; and with `bg`: takes the terminal back and
    // continues it in the background.
    static void bring_to_foreground(terminal_run& t);
    static void continue_in_background(terminal_run& t);

    // What the program wrote on the terminal and is still to be read there,
    // once it has ended.
    static std::string terminal_output(terminal_run& t);

    // Closes the test's ends; a program still there (a failed test) is
    // killed. Once is enough; a second call does nothing.
    static void finish(terminal_run& t);
};
