// The status byte and the device ID of an IEEE 1284 printer.
#include "ieee1284/printer_status.h"

#include <cstring>
#include <strings.h>

const char* printer_problem(int status)
{
    if ((status & status_paper_out_line) != 0)
        return "paper out";
    if ((status & status_select_line) == 0)
        return "off line";
    if ((status & status_error_line) == 0)
        return "an error";
    return nullptr;
}

namespace {

// The value of the first field whose key is `key` or `long_key`, as a
// pointer into the ID and its length; false when there is none.
bool field(const char* id, std::size_t length, const char* key, const char* long_key, const char** value,
           std::size_t* value_length)
{
    std::size_t at = 0;
    while (at < length) {
        std::size_t end = at;
        while (end < length && id[end] != ';')
            end++;
        const char* colon = static_cast<const char*>(std::memchr(id + at, ':', end - at));
        if (colon != nullptr) {
            // Keys may have blanks around them, as some printers send them.
            const char* k = id + at;
            std::size_t k_length = static_cast<std::size_t>(colon - k);
            while (k_length > 0 && (*k == ' ' || *k == '\r' || *k == '\n')) {
                k++;
                k_length--;
            }
            while (k_length > 0 && k[k_length - 1] == ' ')
                k_length--;
            bool named = (k_length == std::strlen(key) && strncasecmp(k, key, k_length) == 0) ||
                         (k_length == std::strlen(long_key) && strncasecmp(k, long_key, k_length) == 0);
            if (named) {
                *value = colon + 1;
                *value_length = static_cast<std::size_t>(id + end - (colon + 1));
                return true;
            }
        }
        at = end + 1;
    }
    return false;
}

// Appends the value to `name`, its blanks at the ends dropped, a byte that
// is no printable ASCII as '?'; as much as fits.
void append(char* name, std::size_t size, const char* value, std::size_t length)
{
    while (length > 0 && *value == ' ') {
        value++;
        length--;
    }
    while (length > 0 && value[length - 1] == ' ')
        length--;
    std::size_t used = std::strlen(name);
    if (used > 0 && length > 0 && used + 1 < size)
        name[used++] = ' ';
    for (std::size_t i = 0; i < length && used + 1 < size; i++) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        name[used++] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    name[used] = 0;
}

}  // namespace

bool printer_name_from_id(const char* id, std::size_t length, char* name, std::size_t size)
{
    if (size == 0)
        return false;
    name[0] = 0;
    const char* value = nullptr;
    std::size_t value_length = 0;
    if (field(id, length, "MFG", "MANUFACTURER", &value, &value_length))
        append(name, size, value, value_length);
    if (field(id, length, "MDL", "MODEL", &value, &value_length)) {
        // Many models repeat the maker's name: "EPSON" and "EPSON LQ-590".
        std::size_t maker = std::strlen(name);
        while (value_length > 0 && *value == ' ') {
            value++;
            value_length--;
        }
        if (maker > 0 && value_length >= maker && strncasecmp(value, name, maker) == 0)
            name[0] = 0;
        append(name, size, value, value_length);
    }
    return name[0] != 0;
}
