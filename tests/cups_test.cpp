// Printing through CUPS, end to end: the built program sends its job to a
// CUPS server of the test's own, cupsd with its configuration in a temporary
// folder, reached on a socket of its own or on a port of 127.0.0.1 and named
// to the program with CUPS_SERVER. The server's raw queue hands each job to
// CUPS's AppSocket backend, and the printer at the other end is the test: a
// listener on 127.0.0.1 that keeps every byte it is sent. (A raw queue whose
// device is a file: URI writes nothing at all, CUPS starting no process for
// a raw job there, so the printer is played on a socket.)
//
// Every test starts its own server and stops it by its process id; a test
// process that dies takes its server with it. Without cupsd the tests that
// need one skip.
//
// Run as: tessaro_cups --tessaro=PATH [--examples=PATH] [--no-libcups=PATH] [gtest options]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "stream_helpers.h"

extern char** environ;

namespace {

using steady = std::chrono::steady_clock;

int ms_left(steady::time_point start, int limit_ms)
{
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - start).count();
    return spent >= limit_ms ? 0 : limit_ms - static_cast<int>(spent);
}

// cupsd on PATH or in the system's program folders, or "".
std::string find_cupsd()
{
    const char* path = std::getenv("PATH");
    std::string folders = std::string(path != nullptr ? path : "") + ":/usr/sbin:/usr/local/sbin:/sbin";
    std::size_t at = 0;
    while (at <= folders.size()) {
        std::size_t end = folders.find(':', at);
        if (end == std::string::npos)
            end = folders.size();
        std::string candidate = folders.substr(at, end - at) + "/cupsd";
        if (end > at && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        at = end + 1;
    }
    return "";
}

// Why the tests cannot run here, or "" when they can.
std::string missing_cups()
{
    if (find_cupsd().empty())
        return "cupsd is not installed (Debian packages cups, cups-daemon)";
    if (access("/usr/lib/cups/backend/socket", X_OK) != 0 && access("/usr/libexec/cups/backend/socket", X_OK) != 0)
        return "CUPS's socket backend is not installed (Debian package cups)";
    return "";
}

// A TCP socket bound to 127.0.0.1 at a free port and listening; -1 when
// none could be made.
int listen_on_loopback(int& port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// The printer's side of one job: takes the backend's connection and reads
// it to its end. False when no job came or it did not end in time.
bool take_job(int listener, bytes& got, int within_ms)
{
    got.clear();
    steady::time_point start = steady::now();
    pollfd p = {listener, POLLIN, 0};
    if (poll(&p, 1, within_ms) <= 0)
        return false;
    int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return false;
    bool ended = false;
    for (;;) {
        pollfd c = {connection, POLLIN, 0};
        int left = ms_left(start, within_ms);
        if (left == 0 || poll(&c, 1, left) <= 0)
            break;
        char chunk[65536];
        ssize_t n = read(connection, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        got.append(chunk, static_cast<std::size_t>(n));
    }
    close(connection);  // the backend waits for this before it ends the job
    return ended;
}

// --- The server -------------------------------------------------------------

struct cups_server {
    std::string dir;          // its ServerRoot, which holds all of its files
    std::string socket_path;  // its domain socket
    int port = 0;             // its port on 127.0.0.1
    pid_t pid = -1;
};

// The server's configuration: it listens on 127.0.0.1 and its own socket
// only, shares and browses nothing, and lets everyone do everything, so
// that no request waits for a password.
std::string cupsd_conf(const cups_server& s, const std::string& extra)
{
    return "Listen 127.0.0.1:" + std::to_string(s.port) + "\n" + "Listen " + s.socket_path + "\n" +
           "LogLevel debug\n"
           "MaxLogSize 0\n"
           "Browsing No\n"
           "WebInterface No\n"
           "DefaultAuthType None\n" +
           extra +
           "<Location />\n"
           "  Order allow,deny\n"
           "  Allow all\n"
           "</Location>\n"
           "<Policy default>\n"
           "  JobPrivateAccess all\n"
           "  JobPrivateValues none\n"
           "  SubscriptionPrivateAccess all\n"
           "  SubscriptionPrivateValues none\n"
           "  <Limit All>\n"
           "    Order deny,allow\n"
           "    Allow all\n"
           "  </Limit>\n"
           "</Policy>\n";
}

std::string cups_files_conf(const cups_server& s)
{
    const std::string& d = s.dir;
    return "ServerRoot " + d + "\nStateDir " + d + "/state\nCacheDir " + d + "/cache\nRequestRoot " + d +
           "/spool\nTempDir " + d + "/spool/tmp\nAccessLog " + d + "/log/access_log\nErrorLog " + d +
           "/log/error_log\nPageLog " + d + "/log/page_log\nPrintcap " + d + "/printcap\n";
}

// Two raw queues on the test's printer: "lab", the server's default, and
// "closed", which refuses jobs.
std::string printers_conf(int printer_port)
{
    std::string device = "DeviceURI socket://127.0.0.1:" + std::to_string(printer_port) + "\n";
    return "<DefaultPrinter lab>\n" + device +
           "State Idle\nAccepting Yes\nShared No\n</DefaultPrinter>\n"
           "<Printer closed>\n" +
           device + "State Idle\nAccepting No\nShared No\n</Printer>\n";
}

bool socket_answers(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    bool answers = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

// Ends the server by its process id: asked first, killed when it overstays.
void stop_server(cups_server& s)
{
    if (s.pid <= 0)
        return;
    kill(s.pid, SIGTERM);
    int status = 0;
    steady::time_point start = steady::now();
    while (waitpid(s.pid, &status, WNOHANG) == 0) {
        if (ms_left(start, 10000) == 0) {
            kill(s.pid, SIGKILL);
            waitpid(s.pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    s.pid = -1;
}

// Starts cupsd in the foreground on the configuration in s.dir and waits
// until its socket answers.
::testing::AssertionResult start_server(cups_server& s, int printer_port, const std::string& extra_conf)
{
    std::error_code ignored;
    for (const char* sub : {"spool/tmp", "cache", "state", "log"})
        std::filesystem::create_directories(s.dir + "/" + sub, ignored);
    s.socket_path = s.dir + "/cups.sock";
    // A free port, closed again just before the server takes it.
    int probe = listen_on_loopback(s.port);
    if (probe < 0)
        return ::testing::AssertionFailure() << "no free port on 127.0.0.1: " << std::strerror(errno);
    close(probe);
    write_file(s.dir + "/cupsd.conf", cupsd_conf(s, extra_conf));
    write_file(s.dir + "/cups-files.conf", cups_files_conf(s));
    write_file(s.dir + "/printers.conf", printers_conf(printer_port));

    std::string cupsd = find_cupsd();
    std::string conf = s.dir + "/cupsd.conf";
    std::string files_conf = s.dir + "/cups-files.conf";
    std::string log = s.dir + "/log/cupsd.out";
    const char* argv[] = {cupsd.c_str(), "-f", "-c", conf.c_str(), "-s", files_conf.c_str(), nullptr};
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0)
        return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
    if (pid == 0) {
        // The server dies with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
            _exit(127);
        execve(argv[0], const_cast<char* const*>(argv), environ);
        _exit(127);
    }
    s.pid = pid;
    steady::time_point start = steady::now();
    while (!socket_answers(s.socket_path)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            s.pid = -1;
            return ::testing::AssertionFailure() << "cupsd ended at start with status " << status << ":\n"
                                                 << read_file(log) << read_file(s.dir + "/log/error_log");
        }
        if (ms_left(start, deadline_ms) == 0) {
            stop_server(s);
            return ::testing::AssertionFailure() << "cupsd did not answer within " << deadline_ms << " ms:\n"
                                                 << read_file(s.dir + "/log/error_log");
        }
        usleep(20000);
    }
    return ::testing::AssertionSuccess();
}

// The states of the queue's jobs on the server (IPP's numbers: 7 cancelled,
// 9 completed).
std::vector<ipp_jstate_t> job_states(const cups_server& s, const char* queue)
{
    std::vector<ipp_jstate_t> states;
    http_t* http = httpConnect2(s.socket_path.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (http == nullptr) {
        ADD_FAILURE() << "cannot reach the server to list its jobs: " << cupsLastErrorString();
        return states;
    }
    cups_job_t* jobs = nullptr;
    int count = cupsGetJobs2(http, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; i++)
        states.push_back(jobs[i].state);
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return states;
}

// The lines of the server's error log that tell why a job did not reach
// the printer: its errors about a job, and a backend that failed (as when
// the backend, run as the user lp, cannot open the spooled job because a
// folder above the test's is closed to others). "" when there are none.
std::string job_failures(const cups_server& s)
{
    std::ifstream log(s.dir + "/log/error_log");
    std::string line;
    std::string failures;
    while (std::getline(log, line)) {
        bool job_error = line.rfind("E ", 0) == 0 && line.find("[Job ") != std::string::npos;
        if (job_error || line.find("Backend returned status") != std::string::npos)
            failures += line + "\n";
    }
    return failures;
}

// The printer's side of one job, as take_job, but failing at once, with
// cupsd's own words, when the server could not send the job.
::testing::AssertionResult job_taken(const cups_server& s, int listener, bytes& got, int within_ms)
{
    steady::time_point start = steady::now();
    for (;;) {
        pollfd p = {listener, POLLIN, 0};
        int left = ms_left(start, within_ms);
        if (poll(&p, 1, std::min(left, 100)) > 0) {
            if (take_job(listener, got, ms_left(start, within_ms)))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the printer got no whole job";
        }
        std::string failures = job_failures(s);
        if (!failures.empty())
            return ::testing::AssertionFailure() << "cupsd could not send the job to the printer:\n" << failures;
        if (ms_left(start, within_ms) == 0)
            return ::testing::AssertionFailure() << "the printer got no job within " << within_ms << " ms";
    }
}

// The states once no job of the queue is pending, held or printing any more,
// or at once when the server could not send a job (it holds it then).
std::vector<ipp_jstate_t> ended_job_states(const cups_server& s, const char* queue)
{
    steady::time_point start = steady::now();
    for (;;) {
        std::vector<ipp_jstate_t> states = job_states(s, queue);
        bool ended = true;
        for (ipp_jstate_t state : states)
            ended = ended && state >= IPP_JSTATE_CANCELED;
        if (ended || ms_left(start, deadline_ms) == 0 || !job_failures(s).empty())
            return states;
        usleep(20000);
    }
}

// --- Running the program ------------------------------------------------------

// The message that the program gave last, on standard error.
std::string last_message(const result& r)
{
    std::size_t at = r.err.rfind("tessaro: ");
    return at == std::string::npos ? "" : r.err.substr(at);
}

// Runs of the program as a user of CUPS makes them, in a folder that CUPS
// can read.
class cups_e2e : public e2e {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(e2e::SetUp());
        // CUPS runs its backends as the user lp, which must reach the spooled job.
        chmod(dir.c_str(), 0755);
    }

    result run(const std::vector<std::string>& args, const launch& how = {}) { return e2e::run(args, as_client(how)); }
    pid_t spawn(const std::vector<std::string>& args, const launch& how, std::string& problem)
    {
        return e2e::spawn(args, as_client(how), problem);
    }

private:
    // Without what would point the program at another CUPS server, queue or
    // set of options, and with a HOME of the test's own: no lpoptions or
    // client.conf of the user's.
    launch as_client(launch how) const
    {
        how.without.insert(how.without.end(), {"CUPS_", "LPDEST=", "PRINTER=", "LD_DEBUG="});
        how.environment.insert(how.environment.begin(), "HOME=" + dir);
        return how;
    }
};

// --- Against a server of the test's own -------------------------------------

class cups : public cups_e2e {
protected:
    cups_server server;  // its files are in the test's folder
    int printer = -1;    // the listener that plays the printer
    int printer_port = 0;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(cups_e2e::SetUp());
        std::string missing = missing_cups();
        if (!missing.empty())
            GTEST_SKIP() << missing;
        server.dir = dir + "/cups";
        std::filesystem::create_directory(server.dir);
        chmod(server.dir.c_str(), 0755);
        printer = listen_on_loopback(printer_port);
        ASSERT_GE(printer, 0) << "no listener on 127.0.0.1: " << std::strerror(errno);
    }

    void TearDown() override
    {
        stop_server(server);
        if (printer >= 0)
            close(printer);
        cups_e2e::TearDown();
    }

    ::testing::AssertionResult start(const std::string& extra_conf = "")
    {
        return start_server(server, printer_port, extra_conf);
    }

    // CUPS_SERVER for the program: the server's socket, or its port.
    std::string on_socket() const { return "CUPS_SERVER=" + server.socket_path; }
    std::string on_port() const { return "CUPS_SERVER=127.0.0.1:" + std::to_string(server.port); }

    // Copies an example, or writes a small drawing when no examples are given.
    std::string input_file()
    {
        std::error_code error;
        if (!examples.empty() && std::filesystem::copy_file(examples + "/table.txt", path("table.txt"),
                                                            std::filesystem::copy_options::overwrite_existing, error))
            return "table.txt";
        put("drawing.txt", "\xC9\xCD\xCB\xCD\xBB\r\n\xBA \xBA \xBA\r\n\xC8\xCD\xCA\xCD\xBC\r\n");
        return "drawing.txt";
    }

    // The stream that the same print writes with --output=FILE.
    bytes file_print(std::vector<std::string> args, const std::string& keys = "")
    {
        args.push_back("--output=file.prn");
        result r = run(args, with_keys(keys));
        EXPECT_EQ(r.exit_code(), 7) << joined(args) << ": " << shown(r);
        return contents("file.prn");
    }
};

TEST_F(cups, queue_gets_exactly_the_bytes_of_a_file_print_at_every_size)
{
    ASSERT_TRUE(start());
    std::string input = input_file();
    std::size_t jobs = 0;
    for (const char* size : {"-1", "-2", "-3", "-4", "-5"}) {
        for (bool darker : {false, true}) {
            std::vector<std::string> options{input, size};
            if (darker)
                options.push_back("-d");
            SCOPED_TRACE(joined(options));
            bytes want = file_print(options);
            std::vector<std::string> args = options;
            args.push_back("--printer=lab");
            launch how;
            how.environment = {on_socket()};
            result r = run(args, how);
            EXPECT_EQ(r.exit_code(), 7) << shown(r);
            EXPECT_EQ(r.err, "");
            EXPECT_NE(r.out.find("Now printing"), std::string::npos) << r.out;
            bytes got;
            ASSERT_TRUE(job_taken(server, printer, got, deadline_ms));
            EXPECT_STREAM(want, got);
            jobs++;
            // The job's request id, as lp gives it: the jobs are numbered from 1.
            EXPECT_EQ(r.closing, "tessaro: printed " + std::to_string(band_count(want)) + " bands (" +
                                     std::to_string(want.size()) +
                                     " bytes) to the CUPS queue 'lab' (request id is lab-" + std::to_string(jobs) +
                                     ")");
        }
    }
    std::vector<ipp_jstate_t> states = ended_job_states(server, "lab");
    EXPECT_EQ(states, std::vector<ipp_jstate_t>(jobs, IPP_JSTATE_COMPLETED));
}

TEST_F(cups, server_and_queue_are_found_as_lp_finds_them)
{
    ASSERT_TRUE(start());
    std::string input = input_file();
    bytes want = file_print({input, "-2"});
    struct {
        const char* name;
        std::string server_setting;
        const char* printer_option;
    } cases[] = {
        {"default destination on the socket", on_socket(), "--printer"},
        {"named queue on the port of 127.0.0.1", on_port(), "--printer=lab"},
        {"default destination on the port of 127.0.0.1", on_port(), "--printer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launch how;
        how.environment = {c.server_setting};
        result r = run({input, "-2", c.printer_option}, how);
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        bytes got;
        ASSERT_TRUE(job_taken(server, printer, got, deadline_ms));
        EXPECT_STREAM(want, got);
    }
    std::vector<ipp_jstate_t> states = ended_job_states(server, "lab");
    EXPECT_EQ(states, std::vector<ipp_jstate_t>(std::size(cases), IPP_JSTATE_COMPLETED));
}

TEST_F(cups, escape_ends_the_job_with_the_page_end_and_the_job_completes)
{
    ASSERT_TRUE(start());
    std::string input = input_file();
    int job = 0;
    for (const char* keys : {"\033", "a\033"}) {
        SCOPED_TRACE(keys[0] == 'a' ? "a key, then Escape" : "Escape");
        bytes want = file_print({input, "-3"}, keys);
        bytes whole = file_print({input, "-3"});
        ASSERT_LT(want.size(), whole.size()) << "Escape did not stop the print to a file";
        launch how;
        how.keys = keys;
        how.environment = {on_socket()};
        result r = run({input, "-3", "--printer=lab"}, how);
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        bytes got;
        ASSERT_TRUE(job_taken(server, printer, got, deadline_ms));
        EXPECT_STREAM(want, got);
        ASSERT_GE(got.size(), page_end().size());
        EXPECT_EQ(got.substr(got.size() - page_end().size()), page_end());
        // What the queue has spooled prints; cancel stops it, Escape cannot.
        job++;
        std::string request = "lab-" + std::to_string(job);
        EXPECT_EQ(r.closing.rfind("tessaro: stopped with Escape after band ", 0), 0u) << r.closing;
        EXPECT_TRUE(r.closing.ends_with("to the CUPS queue 'lab' (request id is " + request +
                                        "); Escape cannot take back what the queue has spooled: use 'cancel " +
                                        request + "' for that"))
            << r.closing;
    }
    EXPECT_EQ(ended_job_states(server, "lab"), std::vector<ipp_jstate_t>(2, IPP_JSTATE_COMPLETED));
}

TEST_F(cups, refused_job_names_the_queue_and_cups_reason)
{
    ASSERT_TRUE(start());
    std::string input = input_file();
    struct {
        const char* queue;
        const char* reason;  // as CUPS words it
    } cases[] = {
        {"nosuch", "The printer or class does not exist"},
        {"closed", "Destination \"closed\" is not accepting jobs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        launch how;
        how.environment = {on_socket()};
        result r = run({input, "-2", std::string("--printer=") + c.queue}, how);
        EXPECT_EQ(r.exit_code(), 74) << shown(r);
        EXPECT_EQ(r.out, "") << "the banner came before the queue took the job";
        EXPECT_EQ(last_message(r),
                  std::string("tessaro: cannot print on the CUPS queue '") + c.queue + "': " + c.reason + "\n");
        EXPECT_EQ(job_states(server, c.queue), std::vector<ipp_jstate_t>{});
    }
}

TEST_F(cups, stopped_server_names_the_queue_and_where_no_server_answers)
{
    ASSERT_TRUE(start());
    std::string input = input_file();
    stop_server(server);
    struct {
        std::string server_setting;
        const char* printer_option;
        std::string message_start;
        std::string where;
    } cases[] = {
        {on_socket(), "--printer=lab", "tessaro: cannot print on the CUPS queue 'lab': ", server.socket_path},
        {on_port(), "--printer=lab",
         "tessaro: cannot print on the CUPS queue 'lab': ", "127.0.0.1:" + std::to_string(server.port)},
        {on_socket(), "--printer", "tessaro: cannot print on CUPS's default destination: ", server.socket_path},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server_setting + " " + c.printer_option);
        launch how;
        how.environment = {c.server_setting};
        result r = run({input, "-2", c.printer_option}, how);
        EXPECT_EQ(r.exit_code(), 74) << shown(r);
        EXPECT_EQ(r.out, "");
        std::string message = last_message(r);
        EXPECT_EQ(message.rfind(c.message_start, 0), 0u) << message;
        // CUPS's own reason follows in parentheses.
        EXPECT_NE(message.find("no CUPS server answers at " + c.where + " ("), std::string::npos) << message;
        // Without a queue's name: how to name one.
        if (std::strcmp(c.printer_option, "--printer") == 0) {
            for (const char* hint : {"--printer=QUEUE", "'lpstat -p'", "'lpoptions -d QUEUE'"})
                EXPECT_TRUE(has(message, hint)) << hint << " is not named in: " << message;
        }
    }
}

TEST_F(cups, job_whose_document_is_refused_is_cancelled)
{
    // The server takes the job but refuses any document above 4 KB: the
    // write of a later band fails.
    ASSERT_TRUE(start("MaxRequestSize 4k\n"));
    std::string input = input_file();
    ASSERT_GT(file_print({input, "-3"}).size(), 8192u);
    launch how;
    how.environment = {on_socket()};
    result r = run({input, "-3", "--printer=lab"}, how);
    EXPECT_EQ(r.exit_code(), 74) << shown(r);
    EXPECT_EQ(last_message(r),
              "tessaro: the CUPS queue 'lab' did not take the whole printout: Request Entity Too "
              "Large; the job is cancelled\n");
    EXPECT_EQ(ended_job_states(server, "lab"), std::vector<ipp_jstate_t>{IPP_JSTATE_CANCELED});
    bytes got;
    EXPECT_FALSE(take_job(printer, got, 200)) << "a cancelled job reached the printer";
}

TEST_F(cups, signal_during_the_print_cancels_the_job)
{
    ASSERT_TRUE(start());
    std::string input = input_file();
    // Standard output is a full pipe, so the program waits in its banner
    // with the job open; the signal comes then.
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
    std::string filler(4096, 'x');
    for (std::size_t n = filler.size(); n > 0; n /= 2)  // a pipe takes a small write whole or not at all
        while (write(out[1], filler.data(), n) > 0) {
        }
    ASSERT_EQ(fcntl(out[1], F_SETFL, 0), 0);  // the program's writes wait
    launch how;
    how.environment = {on_socket()};
    how.out_fd = out[1];
    std::string problem;
    pid_t pid = spawn({input, "-3", "--printer=lab"}, how, problem);
    close(out[1]);
    ASSERT_GT(pid, 0) << problem;
    steady::time_point start = steady::now();
    while (job_states(server, "lab").empty() && ms_left(start, deadline_ms) > 0)
        usleep(10000);
    kill(pid, SIGTERM);
    int flags = fcntl(out[0], F_GETFL);
    fcntl(out[0], F_SETFL, flags & ~O_NONBLOCK);
    read_to_end(out[0]);
    close(out[0]);
    result r = collect(pid, how);
    EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGTERM) << shown(r);
    EXPECT_EQ(ended_job_states(server, "lab"), std::vector<ipp_jstate_t>{IPP_JSTATE_CANCELED});
    bytes got;
    EXPECT_FALSE(take_job(printer, got, 200)) << "a cancelled job reached the printer";
}

// --- Without a server -----------------------------------------------------------

class cups_library : public cups_e2e {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(cups_e2e::SetUp());
        put("ruled.txt", "\xC4\r\n");
    }
};

TEST_F(cups_library, is_loaded_only_for_a_print_through_cups)
{
    // The loader lists every library it loads under LD_DEBUG=libs.
    launch plain;
    plain.environment = {"LD_DEBUG=libs"};
    result r = run({"ruled.txt", "-2", "--output=out.prn"}, plain);
    EXPECT_EQ(r.exit_code(), 7) << shown(r);
    EXPECT_EQ(r.err.find("libcups"), std::string::npos) << "a print to a file loaded libcups:\n" << r.err;

    launch through_cups;
    through_cups.environment = {"LD_DEBUG=libs", "CUPS_SERVER=" + path("no-server.sock")};
    r = run({"ruled.txt", "-2", "--printer=lab"}, through_cups);
    EXPECT_EQ(r.exit_code(), 74) << shown(r);
    EXPECT_NE(r.err.find("libcups.so.2"), std::string::npos) << "no libcups in the loader's list:\n" << r.err;
}

TEST_F(cups_library, that_is_missing_ends_the_run_with_its_reason)
{
#ifdef TESSARO_CUPS_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtime must come first among the libraries, before any LD_PRELOAD";
#endif
    if (no_libcups.empty())
        GTEST_SKIP() << "no --no-libcups=PATH given";
    for (const char* option : {"--printer=lab", "--printer"}) {
        SCOPED_TRACE(option);
        result r = run({"ruled.txt", "-2", option}, with_preload(no_libcups));
        EXPECT_EQ(r.exit_code(), 74) << shown(r);
        EXPECT_EQ(r.out, "");
        std::string message = last_message(r);
        EXPECT_EQ(message.rfind(option[9] == '=' ? "tessaro: cannot print on the CUPS queue 'lab': "
                                                 : "tessaro: cannot print on CUPS's default destination: ",
                                0),
                  0u)
            << message;
        // The loader's own words, then what is missing.
        EXPECT_NE(message.find("libcups-not-installed.so.2: cannot open shared object file"), std::string::npos)
            << message;
        EXPECT_NE(message.find("needs its library, libcups.so.2"), std::string::npos) << message;
    }
}

}  // namespace
