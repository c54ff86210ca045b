// The line pipe: a reader thread that feeds the model and copies every
// settled line into a ring, and the caller's thread that takes them out in
// order and draws them. A full ring holds the reader, an empty one the
// drawing; each side wakes the other only when it was waiting.
#include "view/line_pipe.h"

#include "preview/small_thread.h"

#include <pthread.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t ring_lines = 64;
constexpr std::size_t piece_size = std::size_t{1} << 16;

// A line's dots, taken out of the model's counts by the reader, so that the
// drawing only draws.
struct waiting_line {
    std::vector<dot> dots;
};

struct pipe_state {
    std::FILE* in;
    uint64_t bytes;
    model_limits limits;

    std::mutex lock;
    std::condition_variable changed;
    waiting_line ring[ring_lines];
    std::size_t put = 0;    // lines put in, in all
    std::size_t taken = 0;  // lines taken out, in all
    bool ended = false;     // the reader has put its last line
    int read_error = 0;
};

// Puts one settled line in the ring, waiting while it is full.
void put_line(pipe_state& s, const settled_line& line)
{
    std::unique_lock<std::mutex> held(s.lock);
    s.changed.wait(held, [&s] { return s.put - s.taken < ring_lines; });
    held.unlock();
    // The slot is the reader's alone until `put` counts it.
    waiting_line& w = s.ring[s.put % ring_lines];
    w.dots.clear();
    line_dots(line, w.dots);
    held.lock();
    bool was_empty = s.put == s.taken;
    s.put++;
    if (was_empty)
        s.changed.notify_all();
}

// Reads the stream through the model, handing on each line as it settles:
// into the ring, or drawn at once into `draw_here` when there is no reader
// thread.
void read_through_model(pipe_state& s, picture* draw_here)
{
    std::unique_ptr<unsigned char[]> piece(new unsigned char[piece_size]);
    model_handle model = start_model(s.limits);
    std::vector<dot> dots;
    auto hand = [&](const settled_line& line) {
        if (draw_here == nullptr) {
            put_line(s, line);
            return;
        }
        dots.clear();
        line_dots(line, dots);
        add_line(*draw_here, dots.data(), dots.size());
    };
    uint64_t left = s.bytes;
    while (left > 0 && !model_stopped(*model)) {
        std::size_t got = std::fread(piece.get(), 1, static_cast<std::size_t>(std::min<uint64_t>(piece_size, left)),
                                     s.in);
        if (got == 0) {
            if (std::ferror(s.in))
                s.read_error = errno != 0 ? errno : EIO;
            break;  // else the file has shrunk since it was measured: the rest of the paper stays blank
        }
        left -= got;
        feed_and_take(*model, piece.get(), got, hand);
    }
    finish_and_take(*model, hand);
}

void* reader(void* argument)
{
    pipe_state& s = *static_cast<pipe_state*>(argument);
    read_through_model(s, nullptr);
    std::lock_guard<std::mutex> held(s.lock);
    s.ended = true;
    s.changed.notify_all();
    return nullptr;
}

}  // namespace

int draw_stream(std::FILE* in, uint64_t bytes, const model_limits& limits, picture& out)
{
    auto s = std::make_unique<pipe_state>();
    s->in = in;
    s->bytes = bytes;
    s->limits = limits;
    pthread_t thread;
    if (start_small_thread(&thread, reader, s.get()) != 0) {
        read_through_model(*s, &out);
        return s->read_error;
    }
    for (;;) {
        std::unique_lock<std::mutex> held(s->lock);
        s->changed.wait(held, [&s] { return s->put > s->taken || s->ended; });
        std::size_t until = s->put;
        bool ended = s->ended;
        held.unlock();
        // The lines up to `until` are the drawing's until `taken` passes them.
        for (std::size_t i = s->taken; i < until; i++) {
            const waiting_line& w = s->ring[i % ring_lines];
            add_line(out, w.dots.data(), w.dots.size());
        }
        held.lock();
        bool was_full = s->put - s->taken == ring_lines;
        s->taken = until;
        if (was_full)
            s->changed.notify_all();
        if (ended && s->taken == s->put)
            break;
    }
    pthread_join(thread, nullptr);
    return s->read_error;
}
