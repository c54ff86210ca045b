// The SAUCE record at the end of an art file, and the COMNT block of
// comment lines before it: metadata that art viewers and BBS software never
// show. Found by signature alone ("SAUCE00" at the start of the last 128
// bytes), whether a SUB (0x1A) comes before it or not.
#pragma once

constexpr int sauce_record_size = 128;
constexpr int sauce_comment_line = 64;
constexpr int sauce_most_comments = 255;
// The most bytes at the end of a file that SAUCE and its comments take.
constexpr int sauce_most_trailer = sauce_record_size + 5 + sauce_most_comments * sauce_comment_line;

struct sauce_trailer {
    int length;  // the bytes at the end that SAUCE and its comments take; 0: no SAUCE record
    int width;   // the columns the art was drawn on, for character art that says so; else 0
};

// Looks for SAUCE at the end of the `length` bytes `end`, the last bytes of
// a file (the whole trailer when length is at least sauce_most_trailer).
// The comment block is counted only when its own signature stands where
// the record's comment count puts it.
sauce_trailer find_sauce(const char* end, long length);
