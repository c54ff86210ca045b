// The test side of the printer port: the stream is kept in memory and the
// keys come from a queue, so that every band can be checked byte for byte.
#pragma once

#include <initializer_list>
#include <string>

#include <vector>

// Clears the stream, the key queue and the poll count.
void reset_port();

// Where one page of a whole run lies in the stream, and its polls: the run
// hands the port its progress function when a page begins and takes it
// back when the page is over.
struct page_mark {
    std::size_t begin, end;  // offsets in captured()
    int polls;               // keyboard polls while the page printed
    bool stopped;            // one of them returned Escape
};

// The pages of the runs since the last reset or run start, in order.
const std::vector<page_mark>& page_marks();

// The bytes sent since the last reset.
const std::string& captured();

// port_start(), which every run calls first, clears the stream, the poll
// count, Escape and the page marks, but keeps the queued keys: they are the
// keys of the run that begins.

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
