// Printer port for the tests: appends bytes to a buffer and hands out keys
// from a queue. Linked in place of the Linux port.
#include "port_capture.h"

#include <deque>

#include "base/options.h"
#include "printer/port.h"

namespace {
std::string stream;
std::deque<int> keys;
int polls = 0;
bool escaped = false;
bool counting = false;  // a dry run: nothing is kept, no key is taken
int counted = 0;
std::vector<page_mark> marks;

// Everything of a print but the queued keys.
void clear_print()
{
    stream.clear();
    polls = 0;
    escaped = false;
    counting = false;
    marks.clear();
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
    if (!counting)
        stream.push_back(static_cast<char>(byte & 0xFF));
}

void send_columns(const int16_t* cols, int n)
{
    for (int i = 0; i < n; i++)
        printer_out(cols[i]);
}

void send_zeros(int n)
{
    for (int i = 0; i < n; i++)
        printer_out(0);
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
    return escaped;
}

bool escape_was_pressed()
{
    return escaped;
}

int poll_escape()
{
    if (counting) {
        counted++;
        return 0;
    }
    polls++;
    int key = keys.empty() ? 0 : read_key();
    if (key == 27)
        escaped = true;
    return key;
}

void port_begin_count()
{
    counting = true;
    counted = 0;
}

int port_end_count()
{
    counting = false;
    return counted;
}

long port_bands_sent()
{
    return polls;
}
long long port_bytes_sent()
{
    return static_cast<long long>(stream.size());
}
void port_after_band(void (*show)(long))
{
    if (show != nullptr) {
        marks.push_back({stream.size(), stream.size(), polls, false});
    } else if (!marks.empty()) {
        marks.back().end = stream.size();
        marks.back().polls = polls - marks.back().polls;
        marks.back().stopped = escaped;
    }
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
    return 0;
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
