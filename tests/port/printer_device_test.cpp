// The printer device's writes with a stand-in for the printer: a pipe that
// nobody reads stalls like a printer out of paper, and the status byte
// comes from the test. What the printer reports is shown while it takes
// nothing and taken back once it takes bytes again; the bytes arrive whole.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "port/printer_device.h"

namespace {

std::atomic<int> status_now{0xD8};
std::vector<std::string> shown;  // what was shown, "-" for null

int status_from_test(int)
{
    return status_now.load();
}

void note(const char* problem)
{
    shown.push_back(problem != nullptr ? problem : "-");
}

}  // namespace

TEST(printer_device, a_stalled_printer_says_why_and_the_print_goes_on_when_it_clears)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    int capacity = fcntl(pipe_ends[1], F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    printer_status_of = status_from_test;
    printer_device_on_problem(note);
    printer_device_opened(pipe_ends[1]);  // non-blocking; a pipe gives no device ID
    EXPECT_STREQ(printer_device_name(), "");

    // Twice what the pipe holds: the second half waits until it is read.
    std::string stream(static_cast<std::size_t>(2 * capacity), '\0');
    for (std::size_t i = 0; i < stream.size(); i++)
        stream[i] = static_cast<char>(i * 7);
    status_now = 0x20;  // paper out
    std::string got;
    std::thread printer([&] {
        // The paper is put in after two seconds; then the printer reads all.
        std::this_thread::sleep_for(std::chrono::milliseconds(2200));
        EXPECT_STREQ(printer_device_problem(), "paper out");
        status_now = 0xD8;
        char chunk[4096];
        ssize_t n;
        while ((n = read(pipe_ends[0], chunk, sizeof chunk)) > 0)
            got.append(chunk, static_cast<std::size_t>(n));
    });
    int error = printer_device_write(pipe_ends[1], reinterpret_cast<const unsigned char*>(stream.data()),
                                     stream.size());
    close(pipe_ends[1]);
    printer.join();
    close(pipe_ends[0]);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(got == stream) << "the bytes did not arrive whole and in order";
    EXPECT_EQ(shown, (std::vector<std::string>{"paper out", "-"}));
    EXPECT_EQ(printer_device_problem(), nullptr);
    printer_device_on_problem(nullptr);
}

TEST(printer_device, a_write_error_is_given_back)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    close(pipe_ends[0]);
    signal(SIGPIPE, SIG_IGN);
    const unsigned char byte = 0x1B;
    EXPECT_EQ(printer_device_write(pipe_ends[1], &byte, 1), EPIPE);
    close(pipe_ends[1]);
}
