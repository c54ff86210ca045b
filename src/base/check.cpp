// Reports a failed internal check and ends the run.
#include "base/check.h"

#include <cstdio>
#include <cstdlib>

void check_failed(const char* text, const char* file, int line)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", text, file, line);
    std::fputs("Abnormal program termination\n", stderr);
    std::fflush(stderr);
    std::exit(3);
}
