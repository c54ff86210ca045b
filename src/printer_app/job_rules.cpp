// The rules that turn a job into a run of the printing core.
#include "printer_app/job_rules.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "escp/form_length.h"
#include "ieee1284/printer_status.h"
#include "text/utf8_input.h"

std::vector<std::string> run_arguments(const char* file, const job_settings& s)
{
    std::vector<std::string> args{"tessaro", file, "-" + std::to_string(s.size)};
    if (s.darker)
        args.push_back("-d");
    if (s.mirror)
        args.push_back("-m");
    if (s.cut_columns > 0)
        args.push_back("-c" + std::to_string(s.cut_columns));
    if (s.utf8)
        args.push_back("--utf8");
    if (s.ansi)
        args.push_back("--ansi");
    if (s.text)
        args.push_back("--text");
    args.push_back("--pages=" + s.pages);
    args.push_back("--form=" + (s.form_sixths % 6 == 0 ? std::to_string(s.form_sixths / 6)
                                                       : std::to_string(s.form_sixths) + "lines"));
    if (s.narrow)
        args.push_back("--carriage=8");
    if (s.pins == 24)
        args.push_back("--pins=24");
    if (s.high_quality)
        args.push_back("--quality=high");
    return args;
}

int form_of_medium(const char* size_name, int length)
{
    if (size_name != nullptr && std::strncmp(size_name, "na_fanfold-us_", 14) == 0)
        return 11 * 6;
    int sixths = (length * 6 + 1270) / 2540;  // hundredths of a millimetre: 2540 an inch
    if (form_length_settable(sixths))
        return sixths;
    // Past 127 lines only whole inches are taken; past 22 inches none.
    int inches = std::clamp((length + 1270) / 2540, 1, form_inches_most);
    return inches * 6;
}

std::string raster_page_start(int form_sixths)
{
    unsigned char commands[6];
    int n = form_commands(form_sixths, commands);
    return std::string(reinterpret_cast<char*>(commands), static_cast<std::size_t>(n));
}

std::string raster_page_end(long fed, int form_sixths, const pin_geometry& head)
{
    long form = form_units(form_sixths, head);
    std::string out;
    // A blank page is moved off its top first: at a top of form some
    // printers feed a whole form for FF and others nothing.
    if (fed == 0) {
        out += '\n';  // LF at the 1/6 inch of the page start's ESC 2
        fed = sixth_units(head);
    }
    if (fed % form != 0)
        out += '\f';
    return out;
}

std::string pages_of_ranges(const std::vector<std::pair<int, int>>& ranges)
{
    std::string list;
    for (auto [first, last] : ranges) {
        if (first < 1 || last < first)
            continue;  // not a range of pages: the server refuses it before
        if (!list.empty())
            list += ',';
        list += std::to_string(first);
        // An open end: PAPPL and the clients send INT_MAX (or a huge number).
        if (last >= INT_MAX / 2)
            list += '-';
        else if (last != first)
            list += '-' + std::to_string(last);
    }
    return list.empty() ? "all" : list;
}

bool is_printer_stream(const unsigned char* b, size_t n)
{
    if (n >= 2 && b[0] == 27 && b[1] == '@')
        return true;  // ESC @: a printer reset is never the start of a text
    return n >= 6 && b[0] == 27 && b[1] == 'A' && b[2] == 8 && (b[3] == 13 || b[3] == 10) && b[4] == 27 &&
           (b[5] == 'K' || b[5] == '*');
}

document_kind kind_of_document(const unsigned char* bytes, size_t n, bool complete)
{
    if (is_printer_stream(bytes, n))
        return document_printer_stream;
    if (is_utf8_box_drawing(reinterpret_cast<const char*>(bytes), static_cast<int>(n), complete))
        return document_utf8_text;
    return document_cp437_text;
}

bool device_id_says_escp(const char* device_id)
{
    return device_id != nullptr && escp_pins_from_id(device_id, std::strlen(device_id)) != 0;
}
