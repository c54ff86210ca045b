// The pipe to the picture maker, inside the port.
#pragma once

#include <cstddef>

// True while tessaro-view takes the stream.
bool preview_is_open();

// Hands collected bytes to the picture maker. Gives 0, or the error number
// of its pipe's first failed write (then and afterwards).
int preview_take(const unsigned char* bytes, std::size_t n);
