// A dlopen loaded into the program with LD_PRELOAD by the CUPS tests: it
// asks the loader for a libcups that does not exist in place of the real
// one, so that the program meets a machine without CUPS's library, with
// the loader's own error text. Every other library loads as usual.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int mode)
{
    using dlopen_function = void* (*)(const char*, int);
    static dlopen_function real_dlopen = reinterpret_cast<dlopen_function>(dlsym(RTLD_NEXT, "dlopen"));
    if (file != nullptr && std::strcmp(file, "libcups.so.2") == 0)
        file = "libcups-not-installed.so.2";
    return real_dlopen(file, mode);
}
