// Where the printout goes, end to end: the default printer device (in a
// private /dev of the test's own), paths under the real /dev, terminals,
// standard output closed or non-blocking, two destinations that are one
// file, the picture maker beside the print, and the closing line that says
// where the bands went.
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "stream_helpers.h"

namespace {

// A single code page 437 horizontal line and its row end, about the least input that still prints
// something. Three of them joined give the closing-line test its four bands, so the texts expected
// there depend on this value.
const std::string ruled = "\xC4\r\n";

// The files in a folder and below it, with what each is, as one text.
std::string listing(const std::string& folder)
{
    // The text holds paths and sizes but no contents, so a file rewritten with the same number of
    // bytes leaves it unchanged. A test that cares about contents compares those as well, as is
    // done for old.png.
    std::string list;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // A directory, a socket or a device appears by its path alone, because file_size() has a
        // meaningful answer for regular files.
        list += entry.path().string() + (entry.is_regular_file() ? " file " + std::to_string(entry.file_size()) : "");
        list += "\n";
    }
    return list;
}

class destinations : public e2e {
protected:
    // A copy of the program in bin/, beside a picture maker that is the
    // shell script `view` (none when empty), so that the copy starts it.
    std::string program_beside(const std::string& view)
    {
        std::filesystem::create_directory(path("bin"));
        // One test calls this twice with different scripts, so what the first call left must be no
        // error: create_directory() accepts a folder that is there, and overwrite_existing
        // replaces the copy.
        std::filesystem::copy_file(tessaro, path("bin/tessaro"), std::filesystem::copy_options::overwrite_existing);
        // An empty `view` writes nothing, but it does not take away a script that an earlier call
        // in the same test has put there.
        if (!view.empty()) {
            put("bin/tessaro-view", "#!/bin/sh\n" + view);
            // The script is started as a program through its #! line, and the kernel refuses that
            // without execute permission.
            chmod(path("bin/tessaro-view").c_str(), 0755);
        }
        return path("bin/tessaro");
    }

    // A Unix socket at `name`: a device node that opens with ENXIO, as a
    // parallel port's device does where no port is behind it.
    void make_socket(const std::string& name)
    {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string where = path(name);
        // sun_path is a fixed array and the copy below takes the terminating NUL along, so the
        // path must be strictly shorter than the array. A test folder with a very long name fails
        // here.
        ASSERT_LT(where.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, where.c_str(), where.size() + 1);
        // bind() is what creates the node in the file system. It fails with EADDRINUSE where the
        // name exists already, so the caller has to clear the folder first.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
        // The node stays when the descriptor is closed, and open() on a socket's path gives ENXIO
        // whether or not a process still holds the socket.
        close(fd);
    }
};

TEST_F(destinations, default_printer_must_be_a_character_device)
{
    put("ruled.txt", ruled);
    // Printed to a file first, to learn how many bands and bytes the closing line must report. In
    // the case that prints, the stream itself goes to /dev/null, so that line is the evidence that
    // the whole print went out.
    bytes want = [&] {
        result r = run({"ruled.txt", "-2", "--output=want.prn"});
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        return contents("want.prn");
    }();
    const std::string hint = "--output=PATH, or print through CUPS";
    // The loop tests for these values one by one to decide what it puts into the folder, so a new
    // layout needs a branch there too; without one it behaves like `empty`.
    enum layout { empty, regular_lp0, regular_usb, socket_lp0, socket_lp0_and_usb };
    struct {
        const char* name;
        layout files;
        int exit_code;
        std::vector<std::string> err_holds;
    } cases[] = {
        {"no printer at all", empty, 74, {"no printer found", "/dev/usb/lp0", hint}},
        // What an earlier print left where no printer was connected.
        {"a regular file at /dev/lp0",
         regular_lp0,
         74,
         {"'/dev/lp0' is a regular file, not a printer device", "remove it with 'sudo rm /dev/lp0'", hint}},
        {"a regular file at /dev/usb/lp0",
         regular_usb,
         74,
         {"'/dev/usb/lp0' is a regular file, not a printer device", "sudo rm /dev/usb/lp0"}},
        {"/dev/lp0 with no port behind it",
         socket_lp0,
         74,
         {"cannot open the printer '/dev/lp0': " + std::string(std::strerror(ENXIO)), hint}},
        {"/dev/lp0 with no port behind it, a USB printer", socket_lp0_and_usb, 7, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty device folder. Left in place, the socket of one case
        // would make bind() fail in the next, and an old usb/lp0 would count as a printer.
        std::filesystem::remove_all(path("dev"));
        std::filesystem::create_directories(path("dev/usb"));
        // An empty file as the place where the real /dev/null is bound; a bind mount needs a
        // target that exists.
        put("dev/null", "");
        launch how;
        how.private_dev = path("dev");
        how.dev_binds = {{"/dev/null", "null"}};
        if (c.files == regular_lp0)
            put("dev/lp0", "an earlier print");
        if (c.files == regular_usb)
            put("dev/usb/lp0", "an earlier print");
        if (c.files == socket_lp0 || c.files == socket_lp0_and_usb) {
            // An ASSERT inside a helper leaves only the helper. This wrapper ends the test as
            // well, so that no case runs without its socket.
            ASSERT_NO_FATAL_FAILURE(make_socket("dev/lp0"));
        }
        if (c.files == socket_lp0_and_usb) {
            put("dev/usb/lp0", "");
            how.dev_binds.push_back({"/dev/null", "usb/lp0"});  // a character device that takes the print
        }
        // Taken when the layout is complete, so that a difference after the run can come only from
        // the run, such as a regular file created at lp0 where no printer was.
        std::string before = listing(path("dev"));
        result r = run({"ruled.txt", "-2"}, how);
        // rfind() with position 0 is a test for a prefix. A system that allows no private /dev
        // skips the test, while another reason for not starting fails at the assertion below.
        if (r.not_started.rfind(no_private_dev, 0) == 0)
            GTEST_SKIP() << "no mount namespace of its own can be had here: " << r.not_started;
        ASSERT_EQ(r.not_started, "");
        EXPECT_EQ(r.exit_code(), c.exit_code) << shown(r);
        for (const std::string& part : c.err_holds)
            EXPECT_TRUE(has(r.err, part)) << part << " is not in: " << r.err;
        // 7 is how the runs that print end in these tests. The closing line must name the USB
        // device, which shows that the search went on after /dev/lp0 gave ENXIO.
        if (c.exit_code == 7) {
            EXPECT_EQ(r.closing, "tessaro: printed " + std::to_string(band_count(want)) + " bands (" +
                                     std::to_string(want.size()) + " bytes) to '/dev/usb/lp0'");
        } else {
            EXPECT_EQ(r.out, "") << "the banner came before the printer was refused";
        }
        EXPECT_EQ(listing(path("dev")), before) << "the device folder changed";
    }
}

TEST_F(destinations, missing_path_under_dev_is_no_device_and_never_created)
{
    put("ruled.txt", ruled);
    // Called only where /dev/shm can be written, since that is the one part of the test that has a
    // printout to compare.
    auto print_of_ruled = [this] {
        run({"ruled.txt", "-2", "--output=plain.prn"});
        return contents("plain.prn");
    };
    // The process number keeps test runs that go on at the same time apart, and makes it unlikely
    // that the name exists in the real /dev.
    std::string name = "tessaro-test-" + std::to_string(getpid());
    // The way from the test's folder to /dev, for example ../../dev from a folder /tmp/x. It makes
    // a spelling that does not begin with /dev.
    std::string relative = std::filesystem::relative("/dev", dir).string();
    // A plain path, one with a doubled slash and a dot, one below a folder that is missing too,
    // and a relative one. The program must see that all four lie under /dev, yet quote the path as
    // it was typed.
    for (const std::string& spelling :
         {"/dev/" + name, "//dev/./" + name, "/dev/" + name + "/lp0", relative + "/" + name}) {
        SCOPED_TRACE(spelling);
        result r = run({"ruled.txt", "-2", "--output=" + spelling});
        EXPECT_EQ(r.exit_code(), 74) << shown(r);
        EXPECT_TRUE(has(r.err, "cannot open '" + spelling + "': " + std::strerror(ENODEV))) << r.err;
        struct stat s;
        // lstat() sees a symbolic link even if it leads nowhere. What was created may also be a
        // folder, from the spelling that ends in /lp0, hence remove_all() for the clean-up.
        if (lstat(("/dev/" + name).c_str(), &s) == 0) {
            ADD_FAILURE() << "/dev/" << name << " was created";
            std::filesystem::remove_all("/dev/" + name);
        }
    }
    // /dev/shm holds files.
    struct stat shm;
    if (stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && access("/dev/shm", W_OK) == 0) {
        std::string in_shm = "/dev/shm/" + name + ".prn";
        result r = run({"ruled.txt", "-2", "--output=" + in_shm});
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        EXPECT_EQ(read_file(in_shm), print_of_ruled());
        // This file lies outside the test's own folder, so it has to be removed here.
        std::remove(in_shm.c_str());
    }
}

TEST_F(destinations, destination_that_is_a_terminal_is_refused)
{
    put("ruled.txt", ruled);
    int terminal;
    int program_side;
    // What a program writes to program_side can be read from `terminal`, which is how the test
    // sees whether something reached the screen.
    ASSERT_EQ(openpty(&terminal, &program_side, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
    std::string terminal_name = ttyname(program_side);
    struct {
        const char* name;
        std::string destination;
        int out_fd;  // standard output, or -1 for the capture file
    } cases[] = {
        {"/dev/stdout on a terminal", "/dev/stdout", program_side},
        {"the terminal's own path", terminal_name, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launch how;
        how.out_fd = c.out_fd;
        result r = run({"ruled.txt", "-2", "--output=" + c.destination}, how);
        EXPECT_EQ(r.exit_code(), 64) << shown(r);
        EXPECT_TRUE(has(r.err, "tessaro: refusing to send printer data to the terminal")) << r.err;
        // Nothing reached the terminal: no printer data, no banner.
        EXPECT_FALSE(readable_within(terminal, 50));
    }
    // Both ends stay open until the loop is over: the second case opens the terminal by its path,
    // which exists only as long as the pair does.
    close(program_side);
    close(terminal);
}

TEST_F(destinations, standard_output_that_is_closed_or_non_blocking)
{
    // 75 rows of 80 characters, one full page, which makes a stream far larger than the 4096-byte
    // pipe used below.
    put("page.txt", std::string(6000, '\xC5'));
    result plain = run({"page.txt", "-3", "--output=whole.prn"});
    ASSERT_EQ(plain.exit_code(), 7) << shown(plain);
    bytes whole = contents("whole.prn");

    launch closed;
    closed.close_stdout = true;  // tessaro page.txt -3 --output=- >&-
    result r = run({"page.txt", "-3", "--output=-"}, closed);
    EXPECT_EQ(r.exit_code(), 74) << shown(r);
    EXPECT_TRUE(has(r.err, "tessaro: cannot write to standard output: it was closed")) << r.err;

    // A pipe that another program left non-blocking, read by a slow printer.
    int stream[2];
    ASSERT_EQ(pipe2(stream, O_CLOEXEC), 0);
    // F_SETPIPE_SZ returns the size really set. A pipe this small fills at once, so the program's
    // writes meet EAGAIN and it must wait for room instead of giving up or losing bytes.
    ASSERT_EQ(fcntl(stream[1], F_SETPIPE_SZ, 4096), 4096);
    // The flag belongs to the open pipe end and not to the descriptor number, so the program
    // inherits it. The reading end is separate and still blocks.
    ASSERT_EQ(fcntl(stream[1], F_SETFL, O_NONBLOCK), 0);
    launch non_blocking;
    non_blocking.out_fd = stream[1];
    std::string problem;
    // Started without waiting, because the pipe has to be read while the program writes; a call
    // that waited for the end first would hang on the full pipe.
    pid_t pid = spawn({"page.txt", "-3", "--output=-"}, non_blocking, problem);
    // As long as the test holds a writing end of its own, the reader below would not see the end
    // of the stream.
    close(stream[1]);
    ASSERT_GT(pid, 0) << problem;
    // One byte more than expected is asked for, so that a stream that is too long shows up in the
    // comparison and is not cut to the right size.
    bytes got = read_slowly(stream[0], whole.size() + 1);
    close(stream[0]);
    r = collect(pid, non_blocking);
    EXPECT_EQ(r.exit_code(), 7) << shown(r);
    EXPECT_STREAM(whole, got);
}

TEST_F(destinations, printout_and_picture_in_one_file_are_refused)
{
    put("ruled.txt", ruled);
    put("old.png", "an earlier picture");
    // Two names for one file. Comparing the paths cannot show this; the files' identity has to be
    // compared.
    std::filesystem::create_hard_link(path("old.png"), path("hard.png"));
    struct {
        const char* output;
        const char* preview;
    } cases[] = {
        {"same.png", "./same.png"},  // neither is there yet
        {"same.png", "sub/../same.png"},
        {"old.png", "hard.png"},
    };
    // Made before the snapshot, and needed because sub/../same.png leads somewhere only if sub
    // exists.
    std::filesystem::create_directory(path("sub"));
    std::string before = listing(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + " and " + c.preview);
        result r = run({"ruled.txt", "-2", std::string("--output=") + c.output, std::string("--preview=") + c.preview});
        EXPECT_EQ(r.exit_code(), 64) << shown(r);
        EXPECT_TRUE(has(r.err, "tessaro: refusing to write the printout and the picture into the same file")) << r.err;
        EXPECT_EQ(listing(dir), before);
    }
    // The listing shows sizes only, so the contents are compared here. They also cover hard.png,
    // which is the same file.
    EXPECT_EQ(contents("old.png"), "an earlier picture");
}

TEST_F(destinations, picture_maker_is_started_before_any_file_is_truncated)
{
    put("ruled.txt", ruled);
    put("keep.prn", "an earlier print");
    launch how;
    how.program = program_beside("");  // no tessaro-view beside it, and none on PATH
    // bin/ holds just the copied program, so a tessaro-view installed on the machine is not found
    // in its place.
    how.environment = {"PATH=" + path("bin")};
    result r = run({"ruled.txt", "-2", "--output=keep.prn", "--preview=p.png"}, how);
    EXPECT_EQ(r.exit_code(), 74) << shown(r);
    EXPECT_TRUE(has(r.err, "tessaro: cannot start tessaro-view for the preview 'p.png': ")) << r.err;
    EXPECT_EQ(r.out, "");
    // Opening the destination for writing would have emptied it. The old contents show that the
    // failed start came first.
    EXPECT_EQ(contents("keep.prn"), "an earlier print");
    EXPECT_FALSE(exists("p.png"));
}

TEST_F(destinations, picture_maker_inherits_only_its_pipe)
{
    put("page.txt", ruled);
    launch how;
    // It lists where its descriptors lead, then takes the stream.
    how.program = program_beside("for fd in /proc/$$/fd/*; do readlink \"$fd\"; done > fds.txt\ncat > /dev/null\n");
    result r = run({"page.txt", "-2", "--output=out.prn", "--preview=p.png"}, how);
    EXPECT_EQ(r.exit_code(), 7) << shown(r);
    std::string fds = contents("fds.txt");
    // Without this check the two below would also pass if the script had not run or had listed
    // nothing.
    EXPECT_NE(fds, "");
    EXPECT_FALSE(has(fds, "page.txt")) << "the input file's descriptor reached the picture maker:\n" << fds;
    EXPECT_FALSE(has(fds, "out.prn")) << "the printout's descriptor reached the picture maker:\n" << fds;
}

TEST_F(destinations, picture_maker_that_stops_reading_is_named)
{
    put("page.txt", std::string(6000, '\xC5'));  // more than a pipe holds
    launch how;
    // The script ends well but reads nothing, so the failure must be noticed from the write that
    // gets EPIPE and not from the exit status.
    how.program = program_beside("exit 0\n");
    result r = run({"page.txt", "-3", "-d", "--preview=p.png"}, how);
    EXPECT_EQ(r.exit_code(), 74) << shown(r);
    EXPECT_TRUE(has(r.err, std::string("tessaro: the preview 'p.png' was not made: tessaro-view stopped reading the "
                                       "stream (") +
                               std::strerror(EPIPE) + ")\n"))
        << r.err;
}

TEST_F(destinations, picture_that_stops_at_its_bound_is_a_warning_and_the_print_goes_on)
{
    // A picture maker that takes a part of the stream, as tessaro-view does
    // up to its paper bound, then writes its picture and ends well.
    put("page.txt", std::string(6000, '\xC5'));  // more than a pipe holds
    launch how;
    // The script takes its fourth argument as the picture's path, so it relies on the order in
    // which the program passes arguments to tessaro-view. Unlike the script of the test before, it
    // leaves a picture behind.
    how.program = program_beside("head -c 1000 > /dev/null\necho picture > \"$4\"\n");
    result plain = run({"page.txt", "-3", "-d", "--output=whole.prn"});
    ASSERT_EQ(plain.exit_code(), 7) << shown(plain);
    // The part that both runs share. What follows depends on whether a printer was there to get
    // the rest.
    const std::string warning =
        "tessaro: warning: the preview 'p.png' shows the printout only up to where "
        "tessaro-view stops taking a stream (past 250 inches of paper or 64 MiB of stream; it "
        "names the place above)";

    result beside = run({"page.txt", "-3", "-d", "--output=out.prn", "--preview=p.png"}, how);
    EXPECT_EQ(beside.exit_code(), 7) << shown(beside);
    EXPECT_EQ(beside.err, warning + "; the printer got all of it\n");
    EXPECT_EQ(contents("out.prn"), contents("whole.prn"));
    EXPECT_EQ(contents("p.png"), "picture\n");
    // The second run must not find the picture that the first one made.
    std::remove(path("p.png").c_str());

    result alone = run({"page.txt", "-3", "-d", "--preview=p.png"}, how);
    EXPECT_EQ(alone.exit_code(), 7) << shown(alone);
    EXPECT_EQ(alone.err, warning + ", and the print stopped there\n");
    // The number of bands is left open, since it depends on how much the pipe took before the
    // script ended.
    EXPECT_TRUE(alone.closing.starts_with("tessaro: printed ")) << alone.closing;
    EXPECT_TRUE(alone.closing.ends_with(" to the preview 'p.png'")) << alone.closing;
}

TEST_F(destinations, preview_resolution_is_judged_per_format_and_named_as_typed)
{
    put("page.txt", ruled);
    launch how;
    // It takes the stream and ends well but draws nothing, so the cases that expect 7 judge the
    // resolution alone and not a picture.
    how.program = program_beside("cat > /dev/null\n");
    auto past_a_page = [](const char* dpi) {
        return std::string("tessaro: '--preview-dpi=") + dpi +
               "' is finer than a PDF page of the 13.6-inch "
               "carriage can be drawn: a .pdf preview takes 30 to 1315 dots per inch here (a .png up to 1440); "
               "see 'tessaro --help'\n";
    };
    // 1315 and 1316 stand on either side of the bound, and p.PDF shows that the case of the
    // extension does not matter. The bound goes with the paper's width: 1440 on an 8-inch carriage
    // is 11,520 dots across, fewer than the 17,884 of 1315 on 13.6 inches.
    struct {
        std::vector<std::string> args;
        int code;
        std::string err;
    } cases[] = {
        {{"--preview=p.pdf", "--preview-dpi=1315"}, 7, ""},
        {{"--preview=p.pdf", "--preview-dpi=1316"}, 64, past_a_page("1316")},
        {{"--preview=p.PDF", "--preview-dpi=1440"}, 64, past_a_page("1440")},
        {{"--preview=p.png", "--preview-dpi=1440"}, 7, ""},
        {{"--preview=p.pdf", "--preview-dpi=1440", "--carriage=8"}, 7, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        // The file and the size are put in front here, which is why the cases are not const. The
        // trace above was made earlier and names just the options under test.
        c.args.insert(c.args.begin(), {"page.txt", "-2"});
        result r = run(c.args, how);
        EXPECT_EQ(r.exit_code(), c.code) << shown(r);
        EXPECT_EQ(r.err, c.err);
    }
    // A picture too large for the print's length: tessaro-view names the
    // resolution that fits by its own option, and the run by the user's.
    how.program = program_beside("cat > /dev/null\necho 'tessaro-view: ... --dpi=287 or lower fits' >&2\nexit 74\n");
    // 1000 is below the bound for a PDF page, so the option passes and the failure comes from the
    // script, whose status 74 the message must repeat.
    result r = run({"page.txt", "-2", "--preview=p.pdf", "--preview-dpi=1000"}, how);
    EXPECT_EQ(r.exit_code(), 74) << shown(r);
    EXPECT_TRUE(has(r.err,
                    "tessaro: the preview 'p.pdf' was not made (tessaro-view ended with 74); where "
                    "tessaro-view names a --dpi=N that fits, give --preview-dpi=N\n"))
        << r.err;
}

TEST_F(destinations, closing_line_says_where_the_bands_went)
{
    put("three.txt", ruled + ruled + ruled);
    result plain = run({"three.txt", "-2", "--output=whole.prn"});
    bytes whole = contents("whole.prn");
    // The texts below have "4 bands" written out, so the test stops here if the layout ever gives
    // another number.
    ASSERT_EQ(band_count(whole), 4);  // three rows of ─ and the end-of-file byte's row
    std::string whole_size = std::to_string(whole.size());
    std::string program = program_beside("cat > /dev/null\n");
    // The stopped runs count the page end too. At this size a band is 538 bytes and the page end
    // 3, so one band makes 541 bytes and two make 1079. A key that is not Escape uses up one look
    // at the keyboard, and one more band goes out.
    struct {
        const char* name;
        std::vector<std::string> options;
        std::string keys;
        std::string closing;
    } cases[] = {
        {"to a file", {"--output=out.prn"}, "", "tessaro: printed 4 bands (" + whole_size + " bytes) to 'out.prn'"},
        {"to standard output",
         {"--output=-"},
         "",
         "tessaro: printed 4 bands (" + whole_size + " bytes) to standard output"},
        {"to the preview alone",
         {"--preview=p.png"},
         "",
         "tessaro: printed 4 bands (" + whole_size + " bytes) to the preview 'p.png'"},
        {"to a file and the preview",
         {"--output=out.prn", "--preview=p.png"},
         "",
         "tessaro: printed 4 bands (" + whole_size + " bytes) to 'out.prn' and the preview 'p.png'"},
        {"stopped with Escape",
         {"--output=out.prn"},
         "\033",
         "tessaro: stopped with Escape after band 1 of 4; 1 band (541 bytes) went to 'out.prn'"},
        {"stopped with Escape after a key",
         {"--output=out.prn"},
         "a\033",
         "tessaro: stopped with Escape after band 2 of 4; 2 bands (1079 bytes) went to 'out.prn'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"three.txt", "-2"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        launch how = with_keys(c.keys);
        how.program = program;
        result r = run(args, how);
        EXPECT_EQ(r.exit_code(), 7) << shown(r);
        EXPECT_EQ(r.closing, c.closing);
        // The first option decides, so a case must have at least one and must put --output=-
        // first.
        if (c.options[0] != "--output=-") {
            EXPECT_EQ(r.err, "");  // beside --output=- the screen texts are there too
        }
    }
}

}  // namespace
