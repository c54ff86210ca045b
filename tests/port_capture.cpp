// Printer port for the tests: appends bytes to a buffer and hands out keys
// from a queue. Linked in place of the Linux port.
#include "port_capture.h"

#include <deque>

#include "band_out/band_out.h"
#include "base/options.h"
#include "printer/port.h"

namespace {
std::string stream;
std::deque<int> keys;
int polls = 0;
std::vector<page_mark> marks;
// The gathering, counting and Escape after a band are the ports' own
// (band_out); each band leaves at its end, so the stream is whole at every
// poll.
unsigned char gathered[65536];

int take(const unsigned char* bytes, std::size_t n)
{
    stream.append(reinterpret_cast<const char*>(bytes), n);
    return 0;
}

bool every_band(std::size_t)
{
    return true;
}

int key_after_band()
{
    polls++;
    return keys.empty() ? 0 : read_key();
}

void progress_handed(bool handed)
{
    band_out_flush();
    if (handed) {
        marks.push_back({stream.size(), stream.size(), polls, false});
    } else if (!marks.empty()) {
        marks.back().end = stream.size();
        marks.back().polls = polls - marks.back().polls;
        marks.back().stopped = escape_was_pressed();
    }
}

// Everything of a print but the queued keys.
void clear_print()
{
    stream.clear();
    polls = 0;
    marks.clear();
    use_band_port(band_port{take, every_band, key_after_band, progress_handed}, gathered, sizeof gathered);
    band_out_start();
}
}  // namespace

void reset_port()
{
    clear_print();
    keys.clear();
}

const std::vector<page_mark>& page_marks()
{
    return marks;
}

const std::string& captured()
{
    band_out_flush();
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

int read_key()
{
    if (keys.empty())
        return 0;
    int key = keys.front();
    keys.pop_front();
    return key;
}

bool escape_polled()
{
    return escape_was_pressed();
}

bool port_can_show_progress()
{
    return false;
}
void port_start()
{
    clear_print();
}
int port_open(const char*)
{
    return 0;
}
destination_problem port_check_destination(const char*, const char*)
{
    return destination_fine;
}
bool port_same_file(const char*, const char*)
{
    return false;
}
const char* port_path_kind()
{
    return "";
}
int port_open_queue(const char*, const char*)
{
    return 0;
}
const char* port_queue_reason()
{
    return "";
}
int port_queue_job()
{
    return 0;
}
const char* port_path()
{
    return "capture";
}
const char* port_printer_problem()
{
    return nullptr;
}
const char* port_printer_name()
{
    return "";
}
void port_on_printer_problem(void (*)(const char*)) {}
void port_begin_keys(bool) {}
int port_finish()
{
    return band_out_flush();
}
int port_stop_signal()
{
    return 0;
}
void port_end_by_signal() {}
int port_open_preview(const char*)
{
    return 0;
}
void port_cancel_preview() {}
int port_finish_preview()
{
    return 0;
}

on_narrow_carriage::on_narrow_carriage()
{
    extension.narrow_carriage = true;
}

on_narrow_carriage::~on_narrow_carriage()
{
    extension.narrow_carriage = false;
}
