// A zlib stream (RFC 1950) compressed on several threads, for the rows of
// the pictures: the bytes are cut into blocks of 128 KiB that worker
// threads compress at once, each block a run of raw deflate ended by a sync
// flush, so that the next block's bytes follow it (as pigz does); the
// Adler-32 of the blocks is combined in order. A block does not look back
// into the one before it: a printout's rows repeat within a block, and,
// measured, priming each block with the one before takes a sixth of the
// work and makes the file no smaller. The caller's thread writes the compressed blocks to the file in
// order as they are done, bare (a PDF stream) or each as a PNG IDAT chunk,
// so the bytes in memory are a few blocks whatever the stream's length.
// Without a worker thread to be had, the blocks are compressed in the
// caller's thread into the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

enum class zlib_framing {
    bare,        // the stream as it is
    png_chunks,  // every piece of it in an IDAT chunk
};

// Where the compressed bytes go, shared with whoever else writes the file:
// its byte count, and the first write error (0: none), after which nothing
// more is written.
struct file_sink {
    std::FILE* file;
    uint64_t written = 0;
    int error = 0;
};

// Writes bytes to the sink; after a failure nothing more is written.
void sink_put(file_sink& sink, const void* bytes, std::size_t count);

// A 32-bit number as PNG has it, most significant byte first.
void put_big_endian(unsigned char* to, uint32_t value);

// Writes a PNG chunk: its length, its type, the data and their CRC.
void sink_png_chunk(file_sink& sink, const char type[4], const unsigned char* data, uint32_t length);

struct zlib_blocks;
struct zlib_blocks_closer {
    void operator()(zlib_blocks* z) const;
};
using zlib_blocks_handle = std::unique_ptr<zlib_blocks, zlib_blocks_closer>;

// Starts the worker threads; streams then follow one another.
zlib_blocks_handle start_zlib_blocks(file_sink& sink, zlib_framing framing);

void begin_zlib_stream(zlib_blocks& z);
void add_to_zlib_stream(zlib_blocks& z, const unsigned char* bytes, std::size_t count);
// Waits for every block, writes them and the stream's end. Gives false when
// zlib itself failed.
bool end_zlib_stream(zlib_blocks& z);

// The compressed bytes of the last stream, framing left out.
uint64_t zlib_stream_bytes(const zlib_blocks& z);
