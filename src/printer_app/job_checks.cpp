// The checks of what a job asks for and what its pages claim.
#include "printer_app/job_checks.h"

#include <cstdint>
#include <initializer_list>

namespace {

// The vendor attributes and the values each takes: an integer in a range or
// a boolean (low 0, high 1).
struct vendor_rule {
    const char* name;
    bool boolean;
    int low;
    int high;
};
constexpr vendor_rule vendor_rules[] = {
    {"tessaro-size", false, 1, 5},          // -1 ... -5
    {"tessaro-darker", true, 0, 1},         // -d
    {"tessaro-mirror", true, 0, 1},         // -m
    {"tessaro-cut-columns", false, 0, 38},  // -cN
    {"tessaro-ansi", true, 0, 1},           // --ansi
    {"tessaro-text", true, 0, 1},           // --text
};

// Replaces every `from` in `text` by `to`.
void replace_all(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

namespace {

const vendor_rule* rule_of(const std::string& name)
{
    for (const vendor_rule& rule : vendor_rules)
        if (name == rule.name)
            return &rule;
    return nullptr;
}

// A value sent as text, as the rule reads it: a boolean from the words in
// `yes` and `no`, an integer from decimal digits (out of range kept out of
// range); anything else stays text, which no rule takes.
vendor_value read_text(const vendor_rule& rule, const std::string& text, std::initializer_list<const char*> yes,
                       std::initializer_list<const char*> no)
{
    vendor_value value;
    value.count = 1;
    value.kind = value_kind::text;
    value.text = text;
    if (rule.boolean) {
        for (const char* word : yes)
            if (text == word)
                value.kind = value_kind::boolean, value.first = 1;
        for (const char* word : no)
            if (text == word)
                value.kind = value_kind::boolean, value.first = 0;
    } else if (!text.empty() && text.size() <= 10 && text != "-" &&
               text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) == std::string::npos) {
        long long n = std::stoll(text);
        value.kind = value_kind::integer;
        value.first = n < rule.low ? rule.low - 1 : n > rule.high ? rule.high + 1 : static_cast<int>(n);
    }
    return value;
}

std::string problem_of(const vendor_rule& rule, const vendor_value& value)
{
    std::string name = rule.name;
    std::string wanted = rule.boolean ? name + " takes one boolean, true or false"
                                      : name + " takes one integer from " + std::to_string(rule.low) + " to " +
                                            std::to_string(rule.high);
    if (value.count != 1)
        return wanted + "; " + std::to_string(value.count) + " values were sent";
    if (value.kind != (rule.boolean ? value_kind::boolean : value_kind::integer))
        return wanted + "; " + (value.kind == value_kind::text ? "'" + value.text + "'" : "another kind of value") +
               " was sent";
    if (value.first < rule.low || value.first > rule.high)
        return wanted + "; " + (value.text.empty() ? std::to_string(value.first) : value.text) + " was sent";
    return {};
}

}  // namespace

std::string vendor_value_problem(const std::string& name, const vendor_value& value)
{
    const vendor_rule* rule = rule_of(name);
    if (rule == nullptr)
        return {};
    // A client that does not know the attribute's kind sends its value as
    // text (CUPS: -o tessaro-size=2 arrives as the name "2"): read as the
    // job's settings read it.
    if (value.kind == value_kind::text && value.count == 1)
        return problem_of(*rule, read_text(*rule, value.text, {"true"}, {"false"}));
    return problem_of(*rule, value);
}

std::string vendor_default_problem(const std::string& name, const std::string& text)
{
    const vendor_rule* rule = rule_of(name);
    if (rule == nullptr)
        return {};
    // The web page's check box sends "on"; PAPPL's own setter reads it so.
    return problem_of(*rule, read_text(*rule, text, {"true", "on"}, {"false", "off"}));
}

std::string page_ranges_problem(const std::vector<std::pair<int, int>>& ranges)
{
    for (auto [first, last] : ranges) {
        std::string range = std::to_string(first) + "-" + std::to_string(last);
        if (first < 1 || last < first)
            return "page-ranges " + range + " is no range of pages: the first page is 1 or more, the last no less";
        if (first >= highest_page)
            return "page-ranges " + range + " starts past the " + std::to_string(highest_page) +
                   " pages that any document may have";
    }
    return {};
}

std::string client_message(const std::string& message, const std::string& file)
{
    std::string text = message;
    replace_all(text, "'" + file + "'", "the document");
    replace_all(text, file, "the document");
    replace_all(text, "; see 'tessaro --help'", "");
    // The list the app made of page-ranges, then the option's own name.
    for (size_t at = text.find("'--pages="); at != std::string::npos; at = text.find("'--pages=", at)) {
        size_t end = text.find('\'', at + 1);
        text.replace(at, end == std::string::npos ? text.size() - at : end + 1 - at, "page-ranges");
    }
    replace_all(text, "--pages", "page-ranges");
    if (text.rfind("the document", 0) == 0)
        text[0] = 'T';
    return text;
}

std::string raster_page_problem(const raster_claim& c)
{
    std::string size = std::to_string(c.width) + " x " + std::to_string(c.height) + " dots";
    if (c.width == 0 || c.height == 0)
        return "a raster page of " + size + " holds nothing: the document is damaged";
    if (c.width > largest_raster_width || c.height > largest_raster_height)
        return "a raster page of " + size + " is larger than the " + std::to_string(largest_raster_width) + " x " +
               std::to_string(largest_raster_height) + " dots that this printer reads";
    if ((c.bits_per_pixel != 1 && c.bits_per_pixel != 8) || c.bits_per_color != c.bits_per_pixel)
        return "a raster page of " + std::to_string(c.bits_per_pixel) +
               " bits a dot is not black and white or grey: this printer prints 1 or 8 bits a dot";
    uint64_t bytes = (static_cast<uint64_t>(c.width) * c.bits_per_pixel + 7) / 8;
    if (c.color_order != 0 || bytes != c.bytes_per_line)
        return "the raster page's header does not match its rows: the document is damaged";
    return {};
}
