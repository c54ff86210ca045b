// Internal consistency checks. A failed check reports the tested
// expression, the source file and the line on stderr and ends the run with
// exit code 3; none of them can fail with the input this program makes.
#pragma once

[[noreturn]] void check_failed(const char* text, const char* file, int line);

// The file name without its folders, as the report names it.
constexpr const char* check_file_name(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p != 0; p++)
        if (*p == '/')
            name = p + 1;
    return name;
}

// CHECK keeps the expression's own text. CHECK_AS gives the text where it
// must keep a spacing that the preprocessor would squeeze.
#define CHECK_AS(expression, text) ((expression) ? (void)0 : check_failed(text, check_file_name(__FILE__), __LINE__))
#define CHECK(expression) CHECK_AS(expression, #expression)
