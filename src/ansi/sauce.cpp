// The SAUCE record: 128 bytes, "SAUCE" and the version "00", then title,
// author, group, date, file size; at offset 94 the data type (1: character
// art), 95 the file type (0 ASCII, 1 ANSI, 2 ANSiMation), 96 the width in
// columns (two bytes, low first), 104 the count of 64-byte comment lines
// that a "COMNT" block holds just before the record.
#include "ansi/sauce.h"

#include <cstring>

namespace {

constexpr int data_type_at = 94;
constexpr int file_type_at = 95;
constexpr int width_at = 96;
constexpr int comments_at = 104;
constexpr int character_art = 1;
constexpr int ansimation = 2;

}  // namespace

sauce_trailer find_sauce(const char* end, long length)
{
    sauce_trailer found{0, 0};
    if (length < sauce_record_size)
        return found;
    const unsigned char* record = reinterpret_cast<const unsigned char*>(end + length - sauce_record_size);
    if (std::memcmp(record, "SAUCE00", 7) != 0)
        return found;
    found.length = sauce_record_size;
    long comments = static_cast<long>(record[comments_at]) * sauce_comment_line + 5;
    if (record[comments_at] > 0 && length >= sauce_record_size + comments &&
        std::memcmp(end + length - sauce_record_size - comments, "COMNT", 5) == 0)
        found.length += static_cast<int>(comments);
    if (record[data_type_at] == character_art && record[file_type_at] <= ansimation)
        found.width = record[width_at] | record[width_at + 1] << 8;
    return found;
}
