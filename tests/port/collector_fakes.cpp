// The rest of the port around the real byte collector, for its tests: a
// destination that keeps every write it gets, no picture maker, no keys
// and no signals.
#include "collector_fakes.h"

#include "port/collector.h"
#include "port/destination.h"
#include "port/keys.h"
#include "port/preview_pipe.h"
#include "port/signals.h"

namespace {
std::string taken;
std::vector<std::size_t> write_sizes;
bool takes_bands = true;
std::size_t room_now = static_cast<std::size_t>(-1);
int polls = 0;
}  // namespace

void set_takes_bands(bool bands)
{
    takes_bands = bands;
}

void set_room(std::size_t room)
{
    room_now = room;
}

std::size_t destination_room()
{
    return room_now;
}

int key_polls()
{
    return polls;
}

bool destination_takes_bands()
{
    return takes_bands;
}

void forget_writes()
{
    taken.clear();
    write_sizes.clear();
    collector_start();
}

const std::string& written()
{
    return taken;
}

const std::vector<std::size_t>& writes()
{
    return write_sizes;
}

int destination_take(const unsigned char* bytes, std::size_t n)
{
    taken.append(reinterpret_cast<const char*>(bytes), n);
    write_sizes.push_back(n);
    return 0;
}

bool destination_is_open()
{
    return true;
}

bool preview_is_open()
{
    return false;
}

int preview_take(const unsigned char*, std::size_t)
{
    return 0;
}

int keys_poll()
{
    polls++;
    return 0;
}

int signals_pending_stop()
{
    return 0;
}

void signals_between_pages(bool) {}
