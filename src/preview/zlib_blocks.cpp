// The zlib stream in blocks: a ring of blocks that the caller fills in
// order, worker threads that compress any block waiting, and the caller
// writing the done ones in order. Threads are POSIX threads, started once;
// a block's bytes are the same whichever thread compresses it.
#include "zlib_blocks.h"

#include "preview/big_buffer.h"
#include "preview/small_thread.h"

#include <pthread.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t block_size = std::size_t{128} << 10;
constexpr unsigned most_workers = 8;
// zlib's third level is still its fast one and, measured on a page at 720
// dpi, makes the file a third smaller than the first in the same time.
constexpr int level = 3;

enum class block_state { free, queued, working, done };

// The buffers are parts of one big buffer, left as the system gives them.
struct block {
    unsigned char* in = nullptr;  // block_size bytes
    std::size_t used = 0;
    unsigned char* out = nullptr;
    std::size_t out_size = 0;
    std::size_t out_used = 0;
    uLong adler = 1;
    bool last = false;
    bool failed = false;
    block_state state = block_state::free;
};

// A raw deflate stream (no zlib header), reset for every block.
bool start_deflate(z_stream& z)
{
    std::memset(&z, 0, sizeof z);
    return deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

// Compresses one block: a sync flush ends it on a byte boundary, so that the
// next block's deflate bytes follow it; the last block ends the stream.
void compress(block& b, z_stream& z)
{
    b.failed = deflateReset(&z) != Z_OK;
    z.next_in = b.in;
    z.avail_in = static_cast<uInt>(b.used);
    z.next_out = b.out;
    z.avail_out = static_cast<uInt>(b.out_size);
    int result = b.failed ? Z_STREAM_ERROR : deflate(&z, b.last ? Z_FINISH : Z_SYNC_FLUSH);
    if (result != (b.last ? Z_STREAM_END : Z_OK) || z.avail_in != 0)
        b.failed = true;
    b.out_used = b.out_size - z.avail_out;
    b.adler = adler32(1, b.in, static_cast<uInt>(b.used));
}

}  // namespace

struct zlib_blocks {
    file_sink* sink;
    zlib_framing framing;
    std::vector<block> slots;
    big_buffer<unsigned char> buffers;  // of all the slots
    std::size_t filling = 0;            // the slot being filled
    std::size_t oldest = 0;             // the slot written next
    std::size_t waiting = 0;            // slots submitted and not yet written

    std::mutex lock;
    std::condition_variable work;      // a block waits for a worker, or the end
    std::condition_variable finished;  // a block is done
    std::vector<pthread_t> threads;
    bool stopping = false;
    z_stream own{};  // the caller's, without workers
    bool own_open = false;

    // The stream being written.
    uLong adler = 1;
    uint64_t stream_bytes = 0;
    bool failed = false;
};

void sink_put(file_sink& sink, const void* bytes, std::size_t count)
{
    if (sink.error != 0 || count == 0)
        return;
    if (std::fwrite(bytes, 1, count, sink.file) != count)
        sink.error = errno != 0 ? errno : EIO;
    sink.written += count;
}

void put_big_endian(unsigned char* to, uint32_t value)
{
    to[0] = static_cast<unsigned char>(value >> 24);
    to[1] = static_cast<unsigned char>(value >> 16);
    to[2] = static_cast<unsigned char>(value >> 8);
    to[3] = static_cast<unsigned char>(value);
}

void sink_png_chunk(file_sink& sink, const char type[4], const unsigned char* data, uint32_t length)
{
    unsigned char head[8];
    put_big_endian(head, length);
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (length > 0)
        crc = crc32(crc, data, length);  // a null buffer would restart the CRC
    unsigned char tail[4];
    put_big_endian(tail, static_cast<uint32_t>(crc));
    sink_put(sink, head, sizeof head);
    sink_put(sink, data, length);
    sink_put(sink, tail, sizeof tail);
}

namespace {

// Writes a piece of the stream, in an IDAT chunk of its own for a PNG.
void emit(zlib_blocks& z, const unsigned char* bytes, std::size_t count)
{
    z.stream_bytes += count;
    if (z.framing == zlib_framing::bare)
        sink_put(*z.sink, bytes, count);
    else
        sink_png_chunk(*z.sink, "IDAT", bytes, static_cast<uint32_t>(count));
}

void* work_on_blocks(void* argument)
{
    zlib_blocks& z = *static_cast<zlib_blocks*>(argument);
    z_stream own;
    bool ready = start_deflate(own);
    std::unique_lock<std::mutex> held(z.lock);
    for (;;) {
        auto queued = std::find_if(z.slots.begin(), z.slots.end(),
                                   [](const block& b) { return b.state == block_state::queued; });
        if (queued == z.slots.end()) {
            if (z.stopping)
                break;
            z.work.wait(held);
            continue;
        }
        queued->state = block_state::working;
        held.unlock();
        if (ready)
            compress(*queued, own);
        else
            queued->failed = true;
        held.lock();
        queued->state = block_state::done;
        z.finished.notify_all();
    }
    if (ready)
        deflateEnd(&own);
    return nullptr;
}

// Writes the oldest block once it is done, waiting for it.
void write_oldest(zlib_blocks& z)
{
    block& b = z.slots[z.oldest];
    {
        std::unique_lock<std::mutex> held(z.lock);
        z.finished.wait(held, [&b] { return b.state == block_state::done; });
    }
    emit(z, b.out, b.out_used);
    z.adler = adler32_combine(z.adler, b.adler, static_cast<z_off_t>(b.used));
    z.failed = z.failed || b.failed;
    b.used = 0;
    b.state = block_state::free;
    z.oldest = (z.oldest + 1) % z.slots.size();
    z.waiting--;
}

// Hands the block being filled to the workers (or compresses it here) and
// moves on to the next slot, writing the oldest block first if the ring is
// full.
void submit(zlib_blocks& z, bool last)
{
    block& b = z.slots[z.filling];
    b.last = last;
    z.waiting++;
    if (z.threads.empty()) {
        compress(b, z.own);
        b.state = block_state::done;
    } else {
        std::lock_guard<std::mutex> held(z.lock);
        b.state = block_state::queued;
        z.work.notify_one();
    }
    z.filling = (z.filling + 1) % z.slots.size();
    if (z.waiting == z.slots.size())
        write_oldest(z);
}

}  // namespace

void zlib_blocks_closer::operator()(zlib_blocks* z) const
{
    {
        std::lock_guard<std::mutex> held(z->lock);
        z->stopping = true;
        z->work.notify_all();
    }
    for (pthread_t t : z->threads)
        pthread_join(t, nullptr);
    if (z->own_open)
        deflateEnd(&z->own);
    delete z;
}

zlib_blocks_handle start_zlib_blocks(file_sink& sink, zlib_framing framing)
{
    zlib_blocks_handle z(new zlib_blocks);
    z->sink = &sink;
    z->framing = framing;
    unsigned workers = std::min(most_workers, std::thread::hardware_concurrency());
    z->own_open = start_deflate(z->own);
    // Two more blocks than workers: one being filled, one being written.
    z->slots.resize(workers > 1 ? workers + 2 : 1);
    std::size_t out_size = deflateBound(&z->own, block_size) + 16;  // and the sync flush's marker
    z->buffers = allocate_big<unsigned char>(z->slots.size() * (block_size + out_size));
    unsigned char* next = z->buffers.get();
    for (block& b : z->slots) {
        b.in = next;
        b.out = next + block_size;
        b.out_size = out_size;
        next += block_size + out_size;
    }
    // With one processor the caller's thread does the work.
    for (unsigned i = 0; workers > 1 && i < workers; i++) {
        pthread_t t;
        if (start_small_thread(&t, work_on_blocks, z.get()) == 0)
            z->threads.push_back(t);
    }
    return z;
}

void begin_zlib_stream(zlib_blocks& z)
{
    z.adler = 1;
    z.stream_bytes = 0;
    z.failed = !z.own_open;
    // CMF 0x78: deflate with a 32 KiB window; FLG 0x5E: a fast level, no
    // dictionary, and the check bits that make the pair a multiple of 31.
    const unsigned char header[2] = {0x78, 0x5E};
    emit(z, header, sizeof header);
}

void add_to_zlib_stream(zlib_blocks& z, const unsigned char* bytes, std::size_t count)
{
    while (count > 0) {
        block& b = z.slots[z.filling];
        std::size_t room = std::min(count, block_size - b.used);
        std::memcpy(b.in + b.used, bytes, room);
        b.used += room;
        bytes += room;
        count -= room;
        if (b.used == block_size)
            submit(z, false);
    }
}

bool end_zlib_stream(zlib_blocks& z)
{
    submit(z, true);
    while (z.waiting > 0)
        write_oldest(z);
    unsigned char trailer[4];
    put_big_endian(trailer, static_cast<uint32_t>(z.adler));
    emit(z, trailer, sizeof trailer);
    return !z.failed;
}

uint64_t zlib_stream_bytes(const zlib_blocks& z)
{
    return z.stream_bytes;
}
