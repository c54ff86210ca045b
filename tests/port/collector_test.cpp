// The real byte collector at the edge of its buffer: whatever mix of single
// bytes, column runs and zero runs fills it, the bytes leave in call order,
// no write is larger than the buffer, and nothing is written past its end
// (which the sanitizer build would report). A dry run sends nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collector_fakes.h"
#include "port/collector.h"
#include "printer/port.h"
#include "base/options.h"

namespace {

constexpr int full = static_cast<int>(collector_size);

// Sends `n` column bytes counting up from `first` in runs of at most 640,
// as the printers send their bands, and gives what they are.
std::string send_column_runs(int n, int first = 0)
{
    std::string sent;
    std::vector<int16_t> run;
    for (int i = 0; i < n; i++) {
        run.push_back(static_cast<int16_t>((first + i) & 0xFF));
        sent.push_back(static_cast<char>((first + i) & 0xFF));
        if (run.size() == 640 || i == n - 1) {
            send_columns(run.data(), static_cast<int>(run.size()));
            run.clear();
        }
    }
    return sent;
}

std::string send_bytes(int n, int byte)
{
    for (int i = 0; i < n; i++)
        printer_out(byte);
    return std::string(static_cast<std::size_t>(n), static_cast<char>(byte));
}

std::string send_zero_run(int n)
{
    send_zeros(n);
    return std::string(static_cast<std::size_t>(n), '\0');
}

// One send, giving the bytes it sent.
using send = std::function<std::string()>;

send column_runs(int n, int first = 0)
{
    return [=] { return send_column_runs(n, first); };
}

send bytes_of(int n, int byte)
{
    return [=] { return send_bytes(n, byte); };
}

send zero_run(int n)
{
    return [=] { return send_zero_run(n); };
}

}  // namespace

TEST(collector, fills_its_buffer_to_the_edge_and_goes_on)
{
    struct {
        const char* name;
        std::vector<send> sends;               // one after the other
        std::vector<std::size_t> want_writes;  // before the last flush
    } cases[] = {
        {"column runs fill it exactly, then a byte", {column_runs(full), bytes_of(1, 0x41)}, {collector_size}},
        {"zeros fill it exactly, then a column run", {zero_run(full), column_runs(3, 7)}, {collector_size}},
        {"bytes fill it exactly, then zeros", {bytes_of(full, 0x1B), zero_run(5)}, {collector_size}},
        {"a column run across the edge", {zero_run(full - 4), column_runs(10, 1)}, {collector_size}},
        {"a zero run across the edge", {column_runs(full - 1), zero_run(2)}, {collector_size}},
        {"twice over", {column_runs(2 * full), bytes_of(1, 0x40)}, {collector_size, collector_size}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forget_writes();
        std::string sent;
        for (const send& step : c.sends)
            sent += step();
        EXPECT_EQ(writes(), c.want_writes);
        ASSERT_EQ(collector_flush(), 0);
        ASSERT_EQ(written().size(), sent.size());
        EXPECT_TRUE(written() == sent) << "the bytes did not leave in call order";
    }
}

TEST(collector, every_band_leaves_in_one_write_at_its_poll)
{
    forget_writes();
    long before = port_bands_sent();
    std::string sent;
    for (int band = 0; band < 3; band++) {
        send_band_header(1, 1, 640);
        sent +=
            "\x1B"
            "A\x08\n\x1BK\x80\x02";
        sent += send_zero_run(100);
        sent += send_column_runs(540);
        EXPECT_EQ(poll_escape(), 0);
    }
    EXPECT_EQ(writes(), (std::vector<std::size_t>{648, 648, 648}));
    EXPECT_TRUE(written() == sent);
    EXPECT_EQ(port_bands_sent() - before, 3);
}

TEST(collector, file_or_pipe_gets_full_buffers_and_the_keys_are_polled_after_every_band)
{
    set_takes_bands(false);
    forget_writes();
    int polls_before = key_polls();
    std::string sent;
    constexpr int bands = 200;  // 129,600 bytes: one full buffer, then the rest
    for (int band = 0; band < bands; band++) {
        send_band_header(1, 1, 640);
        sent +=
            "\x1B"
            "A\x08\n\x1BK\x80\x02";
        sent += send_column_runs(640, band);
        EXPECT_EQ(poll_escape(), 0);
    }
    EXPECT_EQ(key_polls() - polls_before, bands);
    EXPECT_EQ(writes(), (std::vector<std::size_t>{collector_size}));
    ASSERT_EQ(collector_flush(), 0);
    EXPECT_EQ(writes(), (std::vector<std::size_t>{collector_size, sent.size() - collector_size}));
    EXPECT_TRUE(written() == sent) << "the bytes did not leave in call order";
    set_takes_bands(true);
}

// A pipe whose reader is behind (room for three bands) gets what is gathered
// before a band that might not fit, so that no write waits long for it.
TEST(collector, pipe_with_little_room_gets_the_bands_that_fit)
{
    set_takes_bands(false);
    set_room(3 * largest_band);
    forget_writes();
    std::string sent;
    for (int band = 0; band < 7; band++) {
        send_band_header(1, 1, 640);
        sent += "\033A\x08\n\033K\x80\x02";
        sent += send_column_runs(640, band);
        EXPECT_EQ(poll_escape(), 0);
    }
    ASSERT_EQ(collector_flush(), 0);
    EXPECT_EQ(writes(), (std::vector<std::size_t>{3 * largest_band, 3 * largest_band, largest_band}));
    EXPECT_TRUE(written() == sent) << "the bytes did not leave in call order";
    set_room(static_cast<std::size_t>(-1));
    set_takes_bands(true);
}

// The bands of a 24-pin print (5769 bytes) and of --quality=high (1288)
// are larger: a pipe with room for two and a half of them gets what is
// gathered before a band that might not fit, each band whole.
TEST(collector, pipe_with_little_room_gets_whole_bands_of_every_head)
{
    struct head_case {
        int pins;
        bool high;
        std::size_t band;
    } cases[] = {{24, false, largest_24_pin_band}, {0, true, largest_high_quality_band}};
    for (const head_case& c : cases) {
        SCOPED_TRACE(c.band);
        extension.pins = c.pins;
        extension.high_quality = c.high;
        set_takes_bands(false);
        set_room(2 * c.band + c.band / 2);
        forget_writes();
        std::string sent;
        for (int band = 0; band < 5; band++) {
            sent += send_column_runs(static_cast<int>(c.band), band);
            EXPECT_EQ(poll_escape(), 0);
        }
        ASSERT_EQ(collector_flush(), 0);
        EXPECT_EQ(writes(), (std::vector<std::size_t>{2 * c.band, 2 * c.band, c.band}));
        EXPECT_TRUE(written() == sent) << "the bytes did not leave in call order";
        set_room(static_cast<std::size_t>(-1));
        set_takes_bands(true);
        extension = extension_options{};
    }
}

TEST(collector, dry_run_counts_the_bands_and_sends_nothing)
{
    forget_writes();
    long before = port_bands_sent();
    port_begin_count();
    for (int band = 0; band < 5; band++) {
        send_band_header(1, 0, 640);
        send_column_runs(full);  // more than the buffer holds
        poll_escape();
    }
    EXPECT_EQ(port_end_count(), 5);
    EXPECT_EQ(collector_flush(), 0);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(port_bands_sent(), before);
}
