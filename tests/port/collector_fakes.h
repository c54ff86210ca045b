// The destination that the tests of the real byte collector write to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Forgets what was written so far and begins a print, as a run's
// port_start does: the collector afresh.
void forget_writes();

// Whether the destination takes every band in a write of its own (a
// printer device; the default) or takes the stream gathered (a file).
void set_takes_bands(bool bands);

// How many bytes the destination takes without waiting: a pipe whose
// reader is behind; no bound by default.
void set_room(std::size_t room);

// How often the keys were polled so far.
int key_polls();

// Every byte written since, in order, and the size of each write.
const std::string& written();
const std::vector<std::size_t>& writes();
