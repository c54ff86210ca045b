// The screen texts: banner, usage text, printing notice and the failure
// messages, written in the character set of the user's locale, and this
// tool's own messages on stderr.
#pragma once

#include <cstdio>

// Where the screen texts go: standard output, or standard error while the
// printer stream itself goes to standard output; an embedder's own stream
// when it chose one (see run/run.h).
extern std::FILE* screen;

// Where the messages, the progress line and the closing line go: standard
// error, or an embedder's own stream.
extern std::FILE* message_stream;

// Writes code page 437 text to the screen, as UTF-8 under a UTF-8 locale.
void write_screen_text(const char* text);

void show_banner();
void show_usage();
void show_printing_notice();
void show_help();

// "tessaro: " and the formatted message on the message stream, with a line end.
void message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The plural ending of a count in a message: "s" unless the count is one.
inline const char* plural(long count)
{
    return count == 1 ? "" : "s";
}
