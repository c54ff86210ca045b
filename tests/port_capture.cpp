// Printer port for the tests: appends bytes to a buffer and hands out keys
// from a queue. Linked in place of the Linux port.
#include "port_capture.h"

#include <deque>

#include "printer/port.h"

namespace {
std::string stream;
std::deque<int> keys;
int polls = 0;
}  // namespace

void reset_port()
{
    stream.clear();
    keys.clear();
    polls = 0;
}

const std::string& captured()
{
    return stream;
}

void queue_keys(std::initializer_list<int> new_keys)
{
    keys.insert(keys.end(), new_keys);
}

int poll_count()
{
    return polls;
}

void printer_out(int byte)
{
    stream.push_back(static_cast<char>(byte & 0xFF));
}

int read_key()
{
    if (keys.empty())
        return 0;
    int key = keys.front();
    keys.pop_front();
    return key;
}

int poll_escape()
{
    polls++;
    return keys.empty() ? 0 : read_key();
}

void port_start() {}
int port_open(const char*) { return 0; }
destination_problem port_check_destination(const char*, const char*) { return destination_fine; }
const char* port_path() { return "capture"; }
void port_begin_keys() {}
int port_finish() { return 0; }
int port_open_preview(const char*) { return 0; }
int port_finish_preview() { return 0; }
