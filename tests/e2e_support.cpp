// Running the built program as a process for the end-to-end tests, and the
// test binaries' entry, which takes the program's path from its arguments.
#include "e2e_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

// Starts the built program with fork and execve and turns what it leaves behind into values that a
// test can compare. On the plain path run() calls spawn(), which queues the keys in a pipe and
// points the output at capture files in the test's folder, and then collect(), which waits, reads
// those files and removes them. On the terminal path start() puts the program on a
// pseudo-terminal, holds it back until the settings and typed keys are in place, and returns a
// terminal_run that the later calls share until finish() closes it. The helpers ahead of these
// take the banner off a screen and check printer streams band by band. The global paths must be
// filled in by main() before a test runs.
extern char** environ;

// Empty until main() finds the matching argument; SetUp() fails a test while it is still empty.
std::string tessaro;
std::string alloc_shim;
std::string examples;
std::string no_libcups;
std::string signal_watch;
std::string printer_shim;

// --- What the program shows, as code page 437 bytes ----------------------

const std::string printing_notice =
    "\n\nNow printing - press escape at any time to abort the printout within one\n"
    "or two seconds.\n\n";

const std::string file_not_found = "\nInput file not found\n";

// Doubles as a marker: spawn() puts it at the start of its problem text for this stage, and run()
// compares that start to tell a mount namespace that cannot be had from a real failure.
const char* const no_private_dev = "cannot bind a folder over /dev";

namespace {

// The single-line box characters that the banner is drawn with, and their
// UTF-8 forms for a terminal of today.
struct box_char {
    unsigned char code;
    const char* utf8;
};
constexpr box_char banner_chars[] = {
    {0xB3, "\u2502"}, {0xBF, "\u2510"}, {0xC0, "\u2514"}, {0xC1, "\u2534"}, {0xC2, "\u252C"},
    {0xC3, "\u251C"}, {0xC4, "\u2500"}, {0xD9, "\u2518"}, {0xDA, "\u250C"},
};

}  // namespace

::testing::AssertionResult strip_banner(std::string& screen)
{
    std::string allowed = " +-|";  // the box lines' plain forms in an ASCII locale
    for (const box_char& b : banner_chars)
        allowed += static_cast<char>(b.code);
    // A screen shorter than two characters also compares unequal here, so it ends in this failure
    // and not in an exception.
    if (screen.compare(0, 2, "\n\n") != 0)
        return ::testing::AssertionFailure() << "no two empty lines before the banner in:\n" << screen;
    std::size_t at = 2;
    for (int row = 1; row <= 3; row++) {
        std::size_t end = screen.find('\n', at);
        if (end == std::string::npos)
            return ::testing::AssertionFailure() << "banner row " << row << " has no line end";
        std::string text = screen.substr(at, end - at);
        // A row must begin with a blank, hold nothing but the allowed bytes, and have at least one
        // byte that is not a blank, so an empty or all-blank line does not pass for a part of the
        // box.
        if (text.empty() || text[0] != ' ' || text.find_first_not_of(allowed) != std::string::npos ||
            text.find_first_not_of(' ') == std::string::npos)
            return ::testing::AssertionFailure() << "banner row " << row << " is not a row of box characters "
                                                 << "after a blank: " << hex_excerpt(text, 0, 80);
        at = end + 1;
    }
    // Reached only when all three rows have passed, so a failed check leaves the screen whole.
    // `at` is just past the third line end, and the text after the banner becomes the start of the
    // string.
    screen.erase(0, at);
    return ::testing::AssertionSuccess();
}

std::string as_utf8(const std::string& cp437)
{
    std::string out;
    // The loop variable must be unsigned: as a signed char, 0xC4 would be negative, pass the test
    // for plain ASCII and never equal a code in the table. Bytes from 0x80 up that the table lacks
    // come out as a question mark.
    for (unsigned char c : cp437) {
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const char* utf8 = "?";
        for (const box_char& b : banner_chars)
            if (b.code == c)
                utf8 = b.utf8;
        out += utf8;
    }
    return out;
}

// --- Printer streams ------------------------------------------------------

bytes ruled_band(int feed_byte)
{
    // The parts after the header must add up to the count it announces: 118 + 5 + 407 = 530.
    // stream_form() and band_count() step by that count, so changing one number alone would put
    // them out of step.
    return band_header(feed_byte, 530) + zeros(118) + cols({8, 8, 8, 8, 8}) + zeros(407);
}

bytes empty_band(int feed_byte, int n)
{
    return band_header(feed_byte, n) + zeros(n);
}

// Returns an empty string for a well-formed stream, or else a description of the first thing that
// is out of place. It steps from header to header by the announced lengths, so column data that
// happens to look like a page end or a header is passed over.
std::string stream_form(const bytes& s)
{
    std::size_t p = 0;
    for (;;) {
        if (p >= s.size())
            return "no page end";
        if (s.compare(p, 3, page_end()) == 0)
            break;
        if (s[p] == '\n') {
            p++;  // a bare line feed between the bands of a sideways print
            continue;
        }
        // The length test comes first because the tests after it read up to s[p + 5], and the
        // count below is in s[p + 6] and s[p + 7].
        if (s.size() - p < 8 || s.compare(p, 3, bytes{27, 'A', 8}) != 0 || (s[p + 3] != '\n' && s[p + 3] != '\r') ||
            s[p + 4] != 27 || s[p + 5] != 'K')
            return "no band header at offset " + std::to_string(p) + ": " + hex_excerpt(s, p);
        // The count has its low byte first: bytes 18 and 2 give 18 + 256 * 2 = 530. Without the
        // casts, a byte from 0x80 up would count as negative where char is signed.
        std::size_t n = static_cast<unsigned char>(s[p + 6]) + 256u * static_cast<unsigned char>(s[p + 7]);
        // The subtraction cannot wrap below zero, since at least 8 bytes are known to remain. A
        // 500-byte stream with a 530-column band at offset 0 has 492 bytes left for it and is
        // reported.
        if (s.size() - p - 8 < n)
            return "the band at offset " + std::to_string(p) + " announces " + std::to_string(n) +
                   " columns; the stream ends first";
        p += 8 + n;
    }
    p += 3;
    if (s.find_first_not_of('\n', p) != std::string::npos)
        return "bytes after the page end at offset " + std::to_string(p) + ": " + hex_excerpt(s, p);
    return "";
}

// Meant for a stream that stream_form() accepts, since it takes each header's count without
// checking the bytes before it. A 530-column band moves p on by 538; line feeds between bands are
// not counted, and a remainder under 8 bytes ends the count.
int band_count(const bytes& stream)
{
    int bands = 0;
    std::size_t p = 0;
    while (p + 8 <= stream.size() && stream.compare(p, 3, page_end()) != 0) {
        if (stream[p] == '\n') {
            p++;
            continue;
        }
        p += 8 + static_cast<unsigned char>(stream[p + 6]) + 256u * static_cast<unsigned char>(stream[p + 7]);
        bands++;
    }
    return bands;
}

// --- Running the program --------------------------------------------------

int result::exit_code() const
{
    // A program ended by a signal gives -1, which no real exit code can equal, as those lie
    // between 0 and 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Cuts the closing line and its line end out of `err` and returns it without the line end, so that
// the rest of stderr can be compared by itself. Without such a line, `err` stays as it is and the
// result is empty.
std::string take_closing_line(std::string& err)
{
    // The last such line: the loader's reports under LD_DEBUG may follow it.
    for (const char* start : {"tessaro: printed ", "tessaro: stopped "}) {
        std::size_t at = err.rfind(std::string("\n") + start);
        // The text counts only at the start of a line. The search above finds it after a line
        // feed, hence at + 1; this also covers offset 0, where no line feed precedes it. In
        // "x\ntessaro: stopped y\n" the line feed is at 1, so `at` becomes 2.
        at = at == std::string::npos ? (err.rfind(start, 0) == 0 ? 0 : at) : at + 1;
        std::size_t end = at == std::string::npos ? at : err.find('\n', at);
        // Covers both a text that was not found and a line that has no line end yet.
        if (end == std::string::npos)
            continue;
        std::string closing = err.substr(at, end - at);
        err.erase(at, end + 1 - at);
        return closing;
    }
    return "";
}

launch with_keys(const std::string& keys)
{
    launch how;
    how.keys = keys;
    return how;
}

launch with_locale(const char* locale)
{
    launch how;
    how.locale = locale;
    return how;
}

launch with_preload(const std::string& library)
{
    launch how;
    how.preload = library;
    return how;
}

// The descriptor remains the caller's to close and to read from: spawn() only duplicates it in the
// child, and collect() then leaves the result's `out` unfilled.
launch with_output(int fd)
{
    launch how;
    how.out_fd = fd;
    return how;
}

// Unlike with_keys(), this also has the child call setsid(), which leaves it without a controlling
// terminal, so the text on standard input is its only source of input.
launch with_input(const std::string& text)
{
    launch how;
    how.keys = text;
    how.new_session = true;
    return how;
}

launch unprivileged()
{
    launch how;
    how.unprivileged = true;
    return how;
}

std::vector<std::string> child_environment(const launch& how)
{
    // The paper size decides the forms of --pages: every run gets letter's
    // (11 inches), whatever the machine's, unless the test sets its own.
    std::vector<std::string> dropped{"LANG=", "LANGUAGE=", "LC_", "LD_PRELOAD=", "PAPERSIZE=", "PAPERCONF="};
    dropped.insert(dropped.end(), how.without.begin(), how.without.end());
    for (const std::string& setting : how.environment) {
        std::size_t equals = setting.find('=');
        if (equals != std::string::npos)
            dropped.push_back(setting.substr(0, equals + 1));
    }
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; e++) {
        std::string_view v(*e);
        bool drop = false;
        for (const std::string& start : dropped)
            drop = drop || v.starts_with(start);
        if (!drop)
            env.emplace_back(v);
    }
    env.push_back(std::string("LC_ALL=") + how.locale);
    if (!how.preload.empty())
        env.push_back("LD_PRELOAD=" + how.preload);
    bool paper_set = false;
    for (const std::string& setting : how.environment)
        paper_set = paper_set || setting.starts_with("PAPERSIZE=") || setting.starts_with("PAPERCONF=");
    if (!paper_set)
        env.emplace_back("PAPERSIZE=letter");
    env.insert(env.end(), how.environment.begin(), how.environment.end());
    return env;
}

// Makes the null-terminated array that execve expects. The pointers lead into the strings' own
// buffers, so the vector passed in must outlive the result and must not change while it is in use.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Goes on after short writes and interrupted calls until everything is written. The assertion
// leaves only this function, so the caller still continues after a failure. On a pipe that nobody
// reads yet, the data must fit or the call blocks.
void write_all(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ASSERT_GT(n, 0) << std::strerror(errno);
        done += static_cast<std::size_t>(n);
    }
}

// Also true at a hang-up or an error on the descriptor, so that the caller's next read gets to see
// the end of the stream. After an interrupting signal the wait starts again with its full time.
bool readable_within(int fd, int within_ms)
{
    for (;;) {
        pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, within_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

// The deadline holds for each wait and not for the whole, so a long output passes as long as it
// keeps coming. After a timeout the test is marked as failed and what came so far is returned.
std::string read_to_end(int fd)
{
    std::string data;
    for (;;) {
        if (!readable_within(fd, deadline_ms)) {
            ADD_FAILURE() << "no end of the program's output within " << deadline_ms << " ms";
            return data;
        }
        char chunk[65536];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return data;
        data.append(chunk, static_cast<std::size_t>(n));
    }
}

// Takes at most 512 bytes at a time with a pause of a millisecond after each, so a fast writer
// finds its pipe full. Fewer than `count` bytes come back when the stream ends, stalls or the
// watched process stops. A `must_not_stop` of 0 turns the watch off.
std::string read_slowly(int fd, std::size_t count, pid_t must_not_stop)
{
    // A watched process is looked at every 50 ms while the bytes are awaited.
    const int slice_ms = must_not_stop > 0 ? 50 : deadline_ms;
    std::string data;
    while (data.size() < count) {
        bool readable = false;
        // The time counted here starts anew for each chunk. Without a watched process one slice is
        // the whole deadline, so the loop body runs once.
        for (int waited = 0; !readable && waited < deadline_ms; waited += slice_ms) {
            // A stopped process would write nothing more, so this reports the real cause at once
            // instead of a stall after the full deadline.
            if (must_not_stop > 0 && process_state(must_not_stop) == 'T') {
                ADD_FAILURE() << "the program stopped itself after " << data.size() << " bytes";
                return data;
            }
            readable = readable_within(fd, slice_ms);
        }
        if (!readable) {
            ADD_FAILURE() << "the stream stalled for " << deadline_ms << " ms";
            return data;
        }
        char chunk[512];
        // Asks for no more than is still missing, so whatever follows the first `count` bytes
        // stays in the pipe for the next reader.
        std::size_t want = count - data.size() < sizeof chunk ? count - data.size() : sizeof chunk;
        ssize_t n = read(fd, chunk, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return data;
        data.append(chunk, static_cast<std::size_t>(n));
        usleep(1000);
    }
    return data;
}

// Polls every 5 ms because waitpid has no time limit of its own. The result is the raw wait
// status, to be taken apart with WIFEXITED and the like, or -1 if waitpid fails. The pid must be a
// child that nobody has waited for yet.
int wait_for(pid_t pid, int within_ms)
{
    int status = -1;
    for (int waited = 0;; waited += 5) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR) {
            ADD_FAILURE() << "waitpid: " << std::strerror(errno);
            return -1;
        }
        if (waited >= within_ms) {
            // An overdue program is killed and then waited for, so it leaves no zombie behind; the
            // status returned is the one from that end.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the program did not end within " << within_ms << " ms";
            return status;
        }
        usleep(5000);
    }
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& name, const std::string& content)
{
    // The stream is a temporary that ends with this statement, so the content is flushed and the
    // file closed before a program is started on it.
    std::ofstream(name, std::ios::binary) << content;
}

// For failure messages: an argument of more than 60 bytes is cut to its first 40 and its size, so
// one of 100 bytes ends in "...(100 bytes)".
std::string joined(const std::vector<std::string>& args)
{
    std::string line = "tessaro";
    for (const std::string& a : args)
        line += " " + (a.size() > 60 ? a.substr(0, 40) + "...(" + std::to_string(a.size()) + " bytes)" : a);
    return line;
}

std::string shown(const result& r)
{
    return "exit status " + std::to_string(r.status) + ", stderr:\n" + r.err.substr(0, 2000);
}

void e2e::SetUp()
{
    ASSERT_FALSE(tessaro.empty()) << "give the program to test with --tessaro=PATH";
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/tessaro-e2e-XXXXXX";
    // mkdtemp replaces the six X characters inside `name` itself. `dir` is set only after it
    // succeeded, and TearDown() relies on that.
    ASSERT_NE(mkdtemp(name.data()), nullptr) << std::strerror(errno);
    dir = name;
}

void e2e::TearDown()
{
    std::error_code ignored;
    // GoogleTest calls TearDown() even after a fatal failure in SetUp(), when no folder was made;
    // `dir` is then empty and there is nothing to remove. The error_code form keeps a failed
    // removal from throwing.
    if (!dir.empty())
        std::filesystem::remove_all(dir, ignored);
}

void e2e::put(const std::string& name, const std::string& content) const
{
    write_file(path(name), content);
}

bool e2e::exists(const std::string& name) const
{
    // lstat looks at the name itself, so a symbolic link counts as existing even when its target
    // does not.
    struct stat s;
    return lstat(path(name).c_str(), &s) == 0;
}

namespace {

// The user and group that a run without privileges has.
constexpr uid_t nobody = 65534;

// How far a child came on its way to becoming the program, when it did not
// get there. It is sent on a pipe that closes by itself at a successful
// execve, so that the parent learns of every failure before the program runs.
enum start_stage { capture_files, become_nobody, enter_folder, private_dev, exec_program };
// Indexed by start_stage, so the texts must stay in the order of the enumerators.
const char* const stage_text[] = {
    "cannot open the capture files", "cannot switch to the user nobody (uid 65534)",
    "cannot enter the test folder",  no_private_dev,
    "cannot start the program",
};

// Travels through a pipe as raw bytes between two processes of the same binary. It is small enough
// for a pipe to take in one piece, and spawn() counts a start as failed only when the full size
// arrives.
struct start_failure {
    int stage;
    int error;
};

[[noreturn]] void fail_start(int report, start_stage stage)
{
    // errno is saved before write can change it. The _exit below, unlike exit, leaves the exit
    // handlers and buffered output copied from the test process alone.
    start_failure f{stage, errno};
    ssize_t ignored = write(report, &f, sizeof f);
    static_cast<void>(ignored);
    _exit(127);
}

// The signals that the program must meet as a shell would start it,
// whatever the test runner ignores or blocks (SIGPIPE above all).
constexpr int defaulted_signals[] = {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU};

// Only calls that are safe after fork() in a process with threads.
void reset_signals()
{
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int s : defaulted_signals)
        sigaction(s, &defaults, nullptr);
    // An execve resets caught signals by itself but keeps ignored ones and the mask of blocked
    // ones, so both must be put right here.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Writes `text` into a file of /proc; only calls that are safe after fork().
bool write_proc(const char* name, const char* text)
{
    int fd = open(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The text must go out in a single write, because the kernel takes a user or group map in one
    // piece.
    bool written = write(fd, text, std::strlen(text)) == static_cast<ssize_t>(std::strlen(text));
    close(fd);
    return written;
}

// Enters a mount namespace of its own (as root, or else inside a user
// namespace of its own where the system allows one) and binds `folder`
// over /dev, after binding each source into it. The user and group maps
// for a user namespace are made before the fork.
bool enter_private_dev(const launch& how, const std::string& uid_map, const std::string& gid_map)
{
    // Unsharing the mounts alone needs privileges. Without them, a new user namespace gives the
    // child the right to mount inside it. setgroups has to be denied before the group map, or the
    // kernel refuses that map to an ordinary user.
    if (unshare(CLONE_NEWNS) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !write_proc("/proc/self/setgroups", "deny") ||
            !write_proc("/proc/self/uid_map", uid_map.c_str()) || !write_proc("/proc/self/gid_map", gid_map.c_str()))
            return false;
    }
    // Without this, the binds below could spread to the mount namespace that the tests run in and
    // cover its real /dev.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    // The sources are bound while the real /dev can still be seen; once the folder covers it, a
    // source under /dev could no longer be reached. Each target must already exist in the folder.
    for (const auto& [source, inside] : how.dev_binds) {
        std::string target = how.private_dev + "/" + inside;
        if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
    }
    // MS_REC carries the binds made inside the folder along; a plain bind would show only the
    // files underneath them.
    return mount(how.private_dev.c_str(), "/dev", nullptr, MS_BIND | MS_REC, nullptr) == 0;
}

}  // namespace

// Returns the child's pid once the program itself is running, or -1 with the reason in `problem`
// and no child left over. After a success the caller has to wait for the pid, as collect() does.
pid_t e2e::spawn(const std::vector<std::string>& args, const launch& how, std::string& problem)
{
    // The build folder may be closed to other users: an unprivileged run
    // starts a copy of the program in the test's own folder.
    bool drop = how.unprivileged && geteuid() == 0;
    std::string program = how.program.empty() ? tessaro : how.program;
    if (drop) {
        program = path(".tessaro");
        std::error_code error;
        if (!exists(".tessaro"))
            std::filesystem::copy_file(tessaro, program, error);
        // mkdtemp makes the folder for its owner alone. Mode 0711 lets the user nobody pass
        // through it by name without listing it.
        if (error || chmod(program.c_str(), 0755) != 0 || chmod(dir.c_str(), 0711) != 0) {
            problem = "cannot copy the program for the user nobody: " + error.message();
            return -1;
        }
    }
    // Argument and environment arrays are built before the fork, because allocating memory in the
    // child of a process with threads can deadlock.
    std::vector<std::string> arg_strings{program};
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    std::vector<std::string> env_strings = child_environment(how);
    std::vector<char*> argv = pointers(arg_strings);
    std::vector<char*> envp = pointers(env_strings);
    std::string out_name = path(".stdout");
    std::string err_name = path(".stderr");
    // The user keeps its ids inside a user namespace of its own.
    std::string uid_map = "0 " + std::to_string(geteuid()) + " 1";
    std::string gid_map = "0 " + std::to_string(getegid()) + " 1";

    int keys[2];
    int report[2];
    // Close-on-exec keeps the pipes out of the program, and it is also what closes the child's end
    // of `report` at a successful execve.
    if (pipe2(keys, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) {
        problem = std::string("pipe: ") + std::strerror(errno);
        return -1;
    }
    // All of them wait in the pipe before the program starts.
    if (how.keys.size() > 4096)
        fcntl(keys[1], F_SETPIPE_SZ, static_cast<int>(how.keys.size()));
    write_all(keys[1], how.keys);
    // With this gone before the fork, no writer is left, and the program meets end of file after
    // the last key.
    close(keys[1]);

    pid_t pid = fork();
    if (pid == 0) {
        // A descriptor made by dup2 does not inherit close-on-exec, so the three standard ones
        // survive the execve while their originals close.
        dup2(how.in_fd >= 0 ? how.in_fd : keys[0], STDIN_FILENO);
        // Opened before the switch of user, so the program can write to the file through the
        // descriptor although its mode and folder would keep the user nobody out.
        int out = how.out_fd >= 0 ? how.out_fd : open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int err = open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
            fail_start(report[1], capture_files);
        if (how.close_stdout)
            close(STDOUT_FILENO);
        reset_signals();
        if (how.new_session)
            setsid();
        if (!how.private_dev.empty() && !enter_private_dev(how, uid_map, gid_map))
            fail_start(report[1], private_dev);
        // The groups go first: after setuid the process has no right left to change them. The
        // private /dev comes before all three, since mounting needs the privileges too.
        if (drop && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            fail_start(report[1], become_nobody);
        if (chdir(dir.c_str()) != 0)
            fail_start(report[1], enter_folder);
        execve(program.c_str(), argv.data(), envp.data());
        fail_start(report[1], exec_program);
    }
    close(keys[0]);
    // While the parent held this end open, the read below would never see end of file after a
    // successful start.
    close(report[1]);
    if (pid < 0) {
        problem = std::string("fork: ") + std::strerror(errno);
        close(report[0]);
        return -1;
    }
    start_failure f{};
    ssize_t n;
    // Waits until the child has either become the program, which gives 0 bytes, or sent its
    // start_failure.
    while ((n = read(report[0], &f, sizeof f)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof f)) {
        problem = std::string(stage_text[f.stage]) + ": " + std::strerror(f.error);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

result e2e::collect(pid_t pid, const launch& how)
{
    result r;
    std::string out_name = path(".stdout");
    std::string err_name = path(".stderr");
    r.status = wait_for(pid);
    if (how.out_fd < 0)
        r.out = read_file(out_name);
    r.err = read_file(err_name);
    // From here on `err` lacks the closing line, which tests find in `closing` instead.
    r.closing = take_closing_line(r.err);
    // Every print, complete or stopped with Escape, says how it ended.
    if (r.exit_code() == 7) {
        EXPECT_NE(r.closing, "") << "a print without a closing line; stderr:\n" << r.err;
    }
    std::remove(out_name.c_str());
    std::remove(err_name.c_str());
    return r;
}

result e2e::run(const std::vector<std::string>& args, const launch& how)
{
    std::string problem;
    pid_t pid = spawn(args, how, problem);
    if (pid < 0) {
        result r;
        // Tests tell a run that could not be started from one that ended badly by this text. It is
        // recorded in every case, while the failure below is left out for the cases that a test
        // may skip.
        r.not_started = problem;
        // A run without privileges, or without a mount namespace, that
        // cannot be had is the test's to skip.
        if (!how.unprivileged && problem.rfind(no_private_dev, 0) != 0)
            ADD_FAILURE() << problem;
        return r;
    }
    return collect(pid, how);
}

bytes e2e::print_of(std::vector<std::string> args, const launch& how, std::string* err)
{
    args.push_back("--output=reference.prn");
    result r = run(args, how);
    // An EXPECT and not an ASSERT, because the ASSERT forms can be used only in functions that
    // return nothing.
    EXPECT_EQ(r.exit_code(), 7) << joined(args) << ": " << shown(r);
    if (err != nullptr)
        *err = r.err;
    bytes stream = contents("reference.prn");
    // Removed so that a later print which writes no file cannot be mistaken for this one.
    std::remove(path("reference.prn").c_str());
    return stream;
}

bytes e2e::print_of_text(const std::string& text, std::vector<std::string> options)
{
    put("reference.txt", text);
    options.insert(options.begin(), "reference.txt");
    return print_of(options);
}

// --- On a terminal ----------------------------------------------------------

std::string settings_difference(const termios& want, const termios& got)
{
    // Stays empty when all the settings agree. Otherwise the differences are strung together, as
    // in "c_lflag was 0x8a3b, is 0x8a31; input speed was ...".
    std::string diff;
    auto field = [&diff](const char* name, unsigned long w, unsigned long g) {
        if (w == g)
            return;
        char text[96];
        std::snprintf(text, sizeof text, "%s%s was 0x%lx, is 0x%lx", diff.empty() ? "" : "; ", name, w, g);
        diff += text;
    };
    field("c_iflag", want.c_iflag, got.c_iflag);
    field("c_oflag", want.c_oflag, got.c_oflag);
    field("c_cflag", want.c_cflag, got.c_cflag);
    field("c_lflag", want.c_lflag, got.c_lflag);
    field("c_line", want.c_line, got.c_line);
    for (std::size_t i = 0; i < NCCS; i++) {
        std::string name = "c_cc[" + std::to_string(i) + "]";
        field(name.c_str(), want.c_cc[i], got.c_cc[i]);
    }
    field("input speed", cfgetispeed(&want), cfgetispeed(&got));
    field("output speed", cfgetospeed(&want), cfgetospeed(&got));
    return diff;
}

char process_state(pid_t pid)
{
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat_file, line);
    // The command name stands in parentheses and may itself hold blanks and parentheses, so the
    // last one is sought: in "12 (a) b) S 1" the state S is two characters after it. A process
    // that is gone gives a question mark.
    std::size_t close_paren = line.rfind(')');
    return close_paren == std::string::npos || close_paren + 2 >= line.size() ? '?' : line[close_paren + 2];
}

namespace {

// The job-control shell of an as_job run: puts the program into a process
// group of its own, gives it the terminal unless it runs in the background,
// says so with the program's process id, does what the test asks on
// `commands` ('f' as fg does, 'b' as bg does), and reports the program's
// status when it ends. Stops do not end it.
[[noreturn]] void be_shell(pid_t program, int report, int commands, bool in_background)
{
    // As every job-control shell: it hands the terminal on from the background.
    signal(SIGTTOU, SIG_IGN);
    // The program makes the same call for itself, so its group exists whichever of the two gets to
    // run first.
    setpgid(program, program);
    if (!in_background)
        tcsetpgrp(STDIN_FILENO, program);
    // Sent only now, after the terminal has changed hands; start() waits for this pid before it
    // types the keys.
    ssize_t ignored = write(report, &program, sizeof program);
    int status = -1;
    for (;;) {
        pid_t done = waitpid(program, &status, WNOHANG);
        if (done == program || (done < 0 && errno != EINTR))
            break;
        pollfd p = {commands, POLLIN, 0};
        char command = 0;
        if (commands < 0 || poll(&p, 1, 5) <= 0)
            continue;
        if (read(commands, &command, 1) != 1) {
            commands = -1;  // the test has no more to say
            continue;
        }
        // The terminal is handed over before the program continues, or a program brought to the
        // foreground could touch it too early and be stopped again. For 'b' the shell's own group
        // takes it. The negative pid below signals the whole group.
        tcsetpgrp(STDIN_FILENO, command == 'f' ? program : getpgrp());
        kill(-program, SIGCONT);
    }
    ignored = write(report, &status, sizeof status);
    static_cast<void>(ignored);
    _exit(0);
}

// Reads one value of the shell's report, within the deadline.
template <typename T>
bool read_report(int fd, T& value)
{
    // Values must be read in the order and with the types that be_shell() writes: first the pid,
    // then the wait status. A shell that died without reporting gives end of file and so false.
    if (!readable_within(fd, deadline_ms))
        return false;
    ssize_t n;
    while ((n = read(fd, &value, sizeof value)) < 0 && errno == EINTR) {
    }
    return n == static_cast<ssize_t>(sizeof value);
}

}  // namespace

terminal_run e2e_terminal::start(const std::vector<std::string>& args, const std::string& typed)
{
    terminal_launch how;
    how.typed = typed;
    return start(args, how);
}

// The pseudo-terminal's first process is normally the program, so `pid` and `program` agree. With
// as_job it is the shell, and the program is the shell's child, whose pid comes over the `job`
// pipe. Either way the program waits on `go` until its terminal is ready.
terminal_run e2e_terminal::start(const std::vector<std::string>& args, const terminal_launch& how)
{
    terminal_run t;
    std::vector<std::string> arg_strings{tessaro};
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    launch environment;
    environment.environment = how.environment;
    std::vector<std::string> env_strings = child_environment(environment);
    std::vector<char*> argv = pointers(arg_strings);
    std::vector<char*> envp = pointers(env_strings);
    int stream[2];
    int go[2];
    int job[2] = {-1, -1};
    int input[2] = {-1, -1};
    int control[2] = {-1, -1};
    if (pipe2(stream, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0 ||
        (how.as_job && (pipe2(job, O_CLOEXEC) != 0 || pipe2(control, O_CLOEXEC) != 0)) ||
        (how.input_on_pipe && pipe2(input, O_CLOEXEC) != 0)) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return t;
    }
    if (how.input_on_pipe) {
        // All of it waits in the pipe before the program starts.
        EXPECT_GE(fcntl(input[1], F_SETPIPE_SZ, static_cast<int>(how.input.size()) + 4096),
                  static_cast<int>(how.input.size()));
        write_all(input[1], how.input);
        close(input[1]);
    }
    if (how.stream_pipe_size > 0) {
        // The kernel may round the size up and returns what it really set, hence at least and not
        // equal.
        EXPECT_GE(fcntl(stream[1], F_SETPIPE_SZ, how.stream_pipe_size), how.stream_pipe_size) << std::strerror(errno);
    }
    // The child gets a new session with the pseudo-terminal as its controlling terminal and as all
    // three standard descriptors; the parent gets the other side in t.terminal.
    t.pid = forkpty(&t.terminal, nullptr, nullptr, nullptr);
    if (t.pid == 0) {
        if (how.as_job) {
            pid_t program = fork();
            if (program > 0) {
                // Only the program keeps the stream open: its end is the stream's end.
                close(stream[0]);
                close(stream[1]);
                close(go[0]);
                close(go[1]);
                close(control[1]);
                be_shell(program, job[1], control[0], how.in_background);
            }
            if (program < 0)
                _exit(126);
            setpgid(0, 0);
        }
        // Wait until the keys are typed, then become the program.
        char c;
        while (read(go[0], &c, 1) < 0 && errno == EINTR) {
        }
        // Only the printer stream goes to the pipe; stderr stays on the terminal, where
        // terminal_output() finds it.
        dup2(stream[1], STDOUT_FILENO);
        if (how.input_on_pipe)
            dup2(input[0], STDIN_FILENO);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        reset_signals();
        // Must follow reset_signals(), which would set these back to their defaults. Ignored
        // signals stay ignored across the execve.
        for (int s : how.ignored)
            signal(s, SIG_IGN);
        // A test that ends the program with SIGQUIT wants no core file.
        rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (how.not_controlling) {
            // The session leader stays behind and ends as the program did.
            pid_t program = fork();
            if (program > 0) {
                int status = 0;
                while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
                }
                // A signal is passed on the way shells do it: an end by SIGTERM, which is 15,
                // becomes exit code 143.
                _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            }
            if (program < 0 || setsid() < 0)
                _exit(126);
        }
        execve(tessaro.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent's copies of the child's ends have to go, or reading t.stream would never reach
    // the end of the stream.
    close(stream[1]);
    close(go[0]);
    if (how.input_on_pipe)
        close(input[0]);
    if (how.as_job) {
        close(job[1]);
        close(control[0]);
    }
    if (t.pid < 0) {
        ADD_FAILURE() << "forkpty: " << std::strerror(errno);
        close(stream[0]);
        close(go[1]);
        if (how.as_job) {
            close(job[0]);
            close(control[1]);
        }
        return t;
    }
    t.stream = stream[0];
    t.program = t.pid;
    if (how.as_job) {
        t.job_report = job[0];
        t.job_control = control[1];
        // The shell names the program once it has the terminal.
        if (!read_report(t.job_report, t.program)) {
            ADD_FAILURE() << "the job-control shell did not start the program";
            t.program = -1;
        }
    }
    if (how.settings != nullptr) {
        EXPECT_EQ(tcsetattr(t.terminal, TCSANOW, how.settings), 0) << std::strerror(errno);
    }
    // Taken after the test's own settings are applied and before the program runs, so `before`
    // holds what the program should find and can be compared with later.
    EXPECT_EQ(tcgetattr(t.terminal, &t.before), 0) << std::strerror(errno);
    write_all(t.terminal, how.typed);
    // One byte lets the waiting child go on to the execve; the keys are in the terminal's queue by
    // then.
    write_all(go[1], "g");
    close(go[1]);
    return t;
}

::testing::AssertionResult e2e_terminal::wait_until_switched(terminal_run& t)
{
    for (int waited = 0; waited < deadline_ms; waited += 5) {
        termios now{};
        if (tcgetattr(t.terminal, &now) != 0)
            return ::testing::AssertionFailure() << "tcgetattr: " << std::strerror(errno);
        // Leaving line input is the sign that the program has begun to read single keys.
        if ((now.c_lflag & ICANON) == 0)
            return ::testing::AssertionSuccess();
        bool ended = false;
        int status = -1;
        if (t.job_report >= 0) {
            // Only looks whether a status has arrived and leaves it in the pipe for
            // wait_program(). In the other branch waitpid uses the status up, so t.ended must
            // record that the pid is no longer valid.
            ended = readable_within(t.job_report, 0);
        } else if (waitpid(t.pid, &status, WNOHANG) == t.pid) {
            ended = true;
            t.ended = true;
        }
        if (ended)
            return ::testing::AssertionFailure() << "the program ended before the print began, status " << status;
        usleep(5000);
    }
    return ::testing::AssertionFailure() << "the terminal never left line input";
}

// Returns the program's raw wait status. For a job that status comes from the shell's report,
// since the program is not a child of the test and cannot be waited for here.
int e2e_terminal::wait_program(terminal_run& t)
{
    if (t.job_report < 0) {
        t.ended = true;
        return wait_for(t.pid);
    }
    int status = -1;
    if (!read_report(t.job_report, status)) {
        ADD_FAILURE() << "the program did not end within " << deadline_ms << " ms";
        kill(t.program, SIGKILL);
        kill(t.program, SIGCONT);
        // The shell still reports the program's end after the kill, so the status is read once
        // more before the shell itself is waited for.
        read_report(t.job_report, status);
    }
    wait_for(t.pid);
    t.ended = true;
    return status;
}

namespace {

// Has the shell do `command` and waits until the program runs again.
void tell_shell(terminal_run& t, const char* command)
{
    // Needs an as_job run, as job_control is -1 otherwise. The state is polled because the shell
    // sends no answer to a command; the wait ends after the deadline even if the program stays
    // stopped.
    write_all(t.job_control, command);
    for (int waited = 0; waited < deadline_ms && process_state(t.program) == 'T'; waited += 5)
        usleep(5000);
}

}  // namespace

void e2e_terminal::bring_to_foreground(terminal_run& t)
{
    tell_shell(t, "f");
}

void e2e_terminal::continue_in_background(terminal_run& t)
{
    tell_shell(t, "b");
}

std::string e2e_terminal::terminal_output(terminal_run& t)
{
    // Once every program on it has ended, the terminal gives what is left
    // and then an error.
    std::string data;
    // A silence of 200 ms ends the reading too, so the call also returns while a program still
    // holds the terminal open.
    while (readable_within(t.terminal, 200)) {
        char chunk[4096];
        ssize_t n = read(t.terminal, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(chunk, static_cast<std::size_t>(n));
    }
    return data;
}

void e2e_terminal::finish(terminal_run& t)
{
    // A pid that has been waited for may already belong to another process, so nothing is
    // signalled once `ended` is set. For a job the program is killed as well as the shell, whose
    // end alone need not stop it.
    if (!t.ended && t.pid > 0) {
        if (t.program > 0)
            kill(t.program, SIGKILL);
        kill(t.pid, SIGKILL);
        waitpid(t.pid, nullptr, 0);
        t.ended = true;
    }
    // Each descriptor is set to -1 after closing, so a second call closes nothing twice.
    for (int* fd : {&t.stream, &t.terminal, &t.job_report, &t.job_control}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own options out of the arguments. Each number given to
    // substr is the length of the prefix tested just before it, such as 10 for "--tessaro=", and
    // must change with it; arguments that match none are passed over.
    for (int i = 1; i < argc; i++) {
        std::string_view a(argv[i]);
        // Absolute, since every run starts in a folder of its own.
        if (a.starts_with("--tessaro="))
            tessaro = std::filesystem::absolute(a.substr(10)).string();
        else if (a.starts_with("--alloc-shim="))
            alloc_shim = std::filesystem::absolute(a.substr(13)).string();
        else if (a.starts_with("--examples="))
            examples = std::filesystem::absolute(a.substr(11)).string();
        else if (a.starts_with("--no-libcups="))
            no_libcups = std::filesystem::absolute(a.substr(13)).string();
        else if (a.starts_with("--signal-watch="))
            signal_watch = std::filesystem::absolute(a.substr(15)).string();
        else if (a.starts_with("--printer-shim="))
            printer_shim = std::filesystem::absolute(a.substr(15)).string();
    }
    return RUN_ALL_TESTS();
}
