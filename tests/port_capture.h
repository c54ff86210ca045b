// The test side of the printer port: the stream is kept in memory and the
// keys come from a queue, so that every band can be checked byte for byte.
#pragma once

#include <initializer_list>
#include <string>

// Clears the stream, the key queue and the poll count.
void reset_port();

// The bytes sent since the last reset.
const std::string& captured();

// Keys that the coming polls return, one per poll; after them, no key.
void queue_keys(std::initializer_list<int> keys);

// How often the keyboard was polled since the last reset.
int poll_count();

// True when a poll since the last reset returned Escape.
bool escape_polled();

// Prints for the 8-inch line of an 80-column printer (--carriage=8) while
// it lives.
struct on_narrow_carriage {
    on_narrow_carriage();
    ~on_narrow_carriage();
};
