// The destination that the tests of the real byte collector write to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Forgets what was written so far.
void forget_writes();

// Every byte written since, in order, and the size of each write.
const std::string& written();
const std::vector<std::size_t>& writes();
