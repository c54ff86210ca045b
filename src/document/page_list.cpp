// Reading a --pages list item by item.
#include "document/page_list.h"

#include <cstdio>
#include <cstring>

namespace {

// One item of the list: pages `from` to `to`, or from `from` on.
struct page_range {
    long from;
    long to;
    bool open;
};

const char malformed[] = "is not a list of pages: write all, N, N-M, N- or -M, joined by commas";

// What is wrong with a page number past most_pages, naming it (its first
// digits, when it is very long).
char too_large[160];

// Reads a page number, 1 to most_pages. Null when it is one, else what is
// wrong; a number past most_pages is never taken for another one.
const char* read_number(const char*& p, long& number)
{
    if (*p < '0' || *p > '9')
        return malformed;
    const char* digits = p;
    number = 0;
    bool too_high = false;
    for (; *p >= '0' && *p <= '9'; p++) {
        number = number * 10 + (*p - '0');
        if (number > most_pages) {
            too_high = true;
            number = most_pages;  // kept from overflowing while the digits are passed over
        }
    }
    if (too_high) {
        int length = static_cast<int>(p - digits);
        std::snprintf(too_large, sizeof too_large,
                      "holds the page number %.*s%s, more than the %ld pages a list may "
                      "name",
                      length > 40 ? 40 : length, digits, length > 40 ? "..." : "", most_pages);
        return too_large;
    }
    return number == 0 ? "numbers its pages from 1" : nullptr;
}

// Reads the item at `p` and the comma after it, if any. Null when it is
// well formed, else what is wrong.
const char* read_item(const char*& p, page_range& range)
{
    range = {1, 0, false};
    const char* problem = nullptr;
    if (std::strncmp(p, "all", 3) == 0) {
        p += 3;
        range.open = true;
    } else if (*p == '-') {
        p++;
        problem = read_number(p, range.to);
    } else if ((problem = read_number(p, range.from)) == nullptr) {
        range.to = range.from;
        if (*p == '-') {
            p++;
            range.open = *p == ',' || *p == 0;
            if (!range.open)
                problem = read_number(p, range.to);
        }
    }
    if (problem != nullptr)
        return problem;
    if (!range.open && range.to < range.from)
        return "holds a range that runs backwards; write the lower page first";
    if (*p == ',' && p[1] != 0)
        p++;
    else if (*p != 0)
        return malformed;
    return nullptr;
}

}  // namespace

const char* page_list_problem(const char* list)
{
    if (*list == 0)
        return "needs a list of pages after the = sign, such as 1,3-4 or all";
    page_range range;
    for (const char* p = list; *p != 0;) {
        const char* problem = read_item(p, range);
        if (problem != nullptr)
            return problem;
    }
    return nullptr;
}

bool page_is_selected(const char* list, long number)
{
    page_range range;
    for (const char* p = list; *p != 0 && read_item(p, range) == nullptr;)
        if (number >= range.from && (range.open || number <= range.to))
            return true;
    return false;
}

long last_selected_page(const char* list)
{
    long last = 0;
    page_range range;
    for (const char* p = list; *p != 0 && read_item(p, range) == nullptr;) {
        if (range.open)
            return 0;
        if (range.to > last)
            last = range.to;
    }
    return last;
}

bool pages_past(const char* list, long count, char* out, std::size_t size)
{
    std::size_t used = 0;
    out[0] = 0;
    page_range range;
    for (const char* p = list; *p != 0 && read_item(p, range) == nullptr;) {
        // An open range asks for the pages that there are; past the last
        // one only when it begins there.
        long from = range.from > count ? range.from : count + 1;
        if (range.open ? range.from <= count : range.to < from)
            continue;
        char item[48];
        if (range.open)
            std::snprintf(item, sizeof item, "%s%ld-", used > 0 ? "," : "", from);
        else if (range.to == from)
            std::snprintf(item, sizeof item, "%s%ld", used > 0 ? "," : "", from);
        else
            std::snprintf(item, sizeof item, "%s%ld-%ld", used > 0 ? "," : "", from, range.to);
        std::size_t length = std::strlen(item);
        if (used + length + 4 > size) {
            std::snprintf(out + used, size - used, "%s", "...");
            return true;
        }
        std::memcpy(out + used, item, length + 1);
        used += length;
    }
    return used > 0;
}
