// The status byte and the device ID of an IEEE 1284 printer.
#include "ieee1284/printer_status.h"

#include <cstring>
#include <initializer_list>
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

namespace {

// True when the model name, the maker's name left out, is of the LQ or DLQ
// line: "LQ-590", "EPSON LQ-2190", "DLQ-3500".
bool lq_model(const char* value, std::size_t length)
{
    auto skip_blanks = [&] {
        while (length > 0 && *value == ' ') {
            value++;
            length--;
        }
    };
    skip_blanks();
    if (length >= 5 && strncasecmp(value, "EPSON", 5) == 0) {
        value += 5;
        length -= 5;
        skip_blanks();
    }
    for (const char* line : {"LQ", "DLQ"}) {
        std::size_t n = std::strlen(line);
        if (length > n && strncasecmp(value, line, n) == 0 &&
            (value[n] == '-' || value[n] == ' ' || (value[n] >= '0' && value[n] <= '9')))
            return true;
    }
    return false;
}

}  // namespace

int escp_pins_from_id(const char* id, std::size_t length)
{
    const char* value = nullptr;
    std::size_t value_length = 0;
    if (!field(id, length, "CMD", "COMMAND SET", &value, &value_length))
        return 0;
    bool escp = false;
    bool escp2 = false;
    // The command set is a list separated by commas; a name is compared
    // without its blanks and slashes, in any case: "ESC/P 2" is ESCP2.
    std::size_t at = 0;
    while (at <= value_length) {
        char name[16] = {};
        std::size_t used = 0;
        for (; at < value_length && value[at] != ','; at++) {
            char c = value[at];
            if (c != ' ' && c != '/' && used + 1 < sizeof name)
                name[used++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        at++;
        // ESC/Page (ESCPAGE, Epson's lasers) and ESC/P-R (ESCPR, its
        // inkjets' raster) are other languages.
        if (std::strncmp(name, "ESCP", 4) == 0 && std::strncmp(name, "ESCPAGE", 7) != 0 &&
            std::strncmp(name, "ESCPR", 5) != 0)
            escp = true;
        if (std::strcmp(name, "ESCP2") == 0)
            escp2 = true;
    }
    if (!escp)
        return 0;
    if (escp2 || (field(id, length, "MDL", "MODEL", &value, &value_length) && lq_model(value, value_length)))
        return 24;
    return 9;
}
