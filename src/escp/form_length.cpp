// The form length as the user writes it and as the printer is told it, and
// the arithmetic of perforations in feed units.
#include "escp/form_length.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Reads a decimal number of inches as ten-thousandths, decimals past the
// fourth dropped; false for anything but digits with at most one point.
bool read_ten_thousandths(const char* text, long& value)
{
    long whole = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; p++)
        if ((whole = whole * 10 + (*p - '0')) > 1000)
            return false;
    if (p == text && *p != '.')
        return false;
    long fraction = 0;
    int decimals = 0;
    if (*p == '.') {
        p++;
        for (; *p >= '0' && *p <= '9'; p++)
            if (decimals++ < 4)
                fraction = fraction * 10 + (*p - '0');
        if (decimals == 0 && p == text + 1)
            return false;  // a lone point
    }
    if (*p != 0)
        return false;
    for (int d = std::min(decimals, 4); d < 4; d++)
        fraction *= 10;
    value = whole * 10000 + fraction;
    return true;
}

}  // namespace

bool form_length_settable(int sixths)
{
    if (sixths % 6 == 0)
        return sixths >= 6 && sixths <= 6 * form_inches_most;
    return sixths >= 1 && sixths <= form_lines_most;
}

int read_form_length(const char* text)
{
    std::size_t length = std::strlen(text);
    constexpr std::size_t suffix = 5;  // "lines"
    if (length > suffix && strcasecmp(text + length - suffix, "lines") == 0) {
        int lines = 0;
        for (std::size_t i = 0; i < length - suffix; i++) {
            if (text[i] < '0' || text[i] > '9' || (lines = lines * 10 + (text[i] - '0')) > 1000)
                return 0;
        }
        return form_length_settable(lines) ? lines : 0;
    }
    long inches = 0;  // ten-thousandths
    if (!read_ten_thousandths(text, inches))
        return 0;
    // The nearest sixth, taken when the value lies within 1/300 inch of it:
    // 11.67 is A4's 11 2/3, 11.7 is no length a printer keeps.
    long sixths = (inches * 6 + 5000) / 10000;
    long off = inches * 6 - sixths * 10000;
    if (off < -200 || off > 200 || sixths > 1000)
        return 0;
    return form_length_settable(static_cast<int>(sixths)) ? static_cast<int>(sixths) : 0;
}

int form_commands(int sixths, unsigned char out[6])
{
    int n = 0;
    out[n++] = 27;  // ESC 2: 1/6-inch line spacing
    out[n++] = '2';
    out[n++] = 27;  // ESC C: the form length; the paper's position becomes the top of form
    out[n++] = 'C';
    if (sixths % 6 == 0) {
        out[n++] = 0;  // NUL: in inches
        out[n++] = static_cast<unsigned char>(sixths / 6);
    } else {
        out[n++] = static_cast<unsigned char>(sixths);  // in lines of 1/6 inch
    }
    return n;
}

int sixth_units(const pin_geometry& head)
{
    return head.feed_unit / 6;
}

int band_units(const pin_geometry& head)
{
    // A band is 8/72 inch on either head: the 24-pin head prints it with
    // its top 20 pins.
    return head.band_rows * head.feed_unit / head.pins_per_inch;
}

long form_units(int sixths, const pin_geometry& head)
{
    return static_cast<long>(sixths) * sixth_units(head);
}

int form_for_paper_name(const char* name)
{
    if (name == nullptr || *name == 0)
        return 0;
    static const char* const us_sizes[] = {"letter",     "legal",     "executive", "ledger", "tabloid",
                                           "halfletter", "statement", "note",      "11x17"};
    for (const char* us : us_sizes)
        if (strcasecmp(name, us) == 0)
            return 11 * 6;
    return 12 * 6;
}

bool crosses_perforation(long top, long height, long form)
{
    if (form <= 0 || height <= 0)
        return false;
    long next = top_of_form_at_or_below(top, form);
    if (next == top)
        next += form;
    return next < top + height;
}

long top_of_form_at_or_below(long y, long form)
{
    if (form <= 0)
        return y;
    long k = y >= 0 ? (y + form - 1) / form : -((-y) / form);
    return k * form;
}
