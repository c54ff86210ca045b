// A SAUCE record as art editors write it, for the tests: 128 bytes, with
// the width and the count of comment lines of character art, and the
// comment block that comes before it.
#pragma once

#include <string>

inline std::string sauce_record(int width, int comments = 0, int data_type = 1)
{
    std::string record = "SAUCE00" + std::string(35, ' ') + "artist" + std::string(14, ' ') + "group" +
                         std::string(15, ' ') + "19950101";
    record += std::string("\x10\x00\x00\x00", 4);  // file size
    record += static_cast<char>(data_type);
    record += '\x01';  // ANSI
    record += static_cast<char>(width & 0xFF);
    record += static_cast<char>(width >> 8);
    record += std::string("\x19\x00\x00\x00\x00\x00", 6);  // 25 rows
    record += static_cast<char>(comments);
    record += '\x00';
    record += std::string(22, '\0');
    return record;
}

inline std::string sauce_comments(int lines)
{
    std::string block = "COMNT";
    for (int i = 0; i < lines; i++)
        block += "\xDB comment line " + std::to_string(i) + std::string(64 - 15 - std::to_string(i).size(), ' ');
    return block;
}
