// Fuzz target over the whole print path in memory: the bytes become a
// command line, a key sequence and the input file's contents; the run's
// steps from the options to the page end are taken as the program takes
// them (with --utf8 the bytes are decoded as UTF-8, with --ansi drawn on
// the ANSI screen, with --pages cut into pages printed one by one), and the
// stream of every page is checked as a printer would take it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "document/page_list.h"
#include "fuzz_words.h"
#include "document/text_source.h"
#include "page/page_cutter.h"
#include "page/page_grid.h"
#include "port_capture.h"
#include "printer/paper.h"
#include "run/input.h"
#include "run/options.h"
#include "run/print_at_size.h"
#include "stream_check.h"
#include "text/utf8_input.h"

namespace {

const char* const vocabulary[] = {
    "-1",
    "-2",
    "-3",
    "-4",
    "-5",
    "/1",
    "/2",
    "/3",
    "/4",
    "/5",
    "1",
    "2",
    "3",
    "4",
    "5",
    "0",
    "7",
    "-d",
    "-D",
    "/d",
    "-m",
    "-M",
    "-c",
    "-c5",
    "-C38",
    "-c99",
    "-c-4",
    "-x",
    "-",
    "/0",
    "12",
    "m",
    "--",
    "--output=out.prn",
    "--output=-",
    "--help",
    "--version",
    "--ouput=x",
    "--output",
    "--preview=a.png",
    "--preview=a.txt",
    "--utf8",
    "--utf8",
    "--strict",
    "box.txt",
    "",
    "--ansi",
    "--pages=all",
    "--pages=2",
    "--pages=1,3-",
    "--pages=-2",
    "--pages=0",
    "/tmp/box.txt",
    "/c12",
    "--carriage=8",
    "--pins=24",
    "--quality=high",
    "--carriage=13.6",
    "--carriage=9",
    "--preview-dpi=100",
    "--text",
    "--form=12",
    "--form=8.5",
    "--form=none",
};

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "stream check failed: %s\n", why.c_str());
    std::abort();
}

// Prints one page grid at the run's size and checks its stream.
void print_and_check(char* page)
{
    int print_size = global.selection;
    // Every page from a top of form, as the run prints it on forms.
    paper_start(extension.form_sixths, nine_pin_head);
    print_at_size(page, print_size, global.double_strike, global.cut_columns);
    stream_shape shape = shape_of_run();
    shape.polls = poll_count();
    shape.stopped = escape_polled();
    std::string problem = check_stream(captured(), shape);
    if (!problem.empty())
        fail(problem);
}

// --pages: the text cut into pages, the selected ones printed in order
// until Escape, each page's stream checked on its own; the pages' text
// joined must be the whole layout, however the text was cut.
void print_pages(std::vector<uint8_t>& file, const std::string& keys)
{
    static char empty[1];
    std::FILE* in = file.empty() ? fmemopen(empty, 0, "rb") : fmemopen(file.data(), file.size(), "rb");
    if (in == nullptr)
        return;
    static text_source source;
    start_source(source, in, extension.utf8, extension.ansi, true);
    page_cutter cutter;
    int rows = global.selection >= 4 ? sideways_page_rows : upright_page_rows;
    start_cutting(cutter, rows);
    static char page[page_block_size];
    next_page_block(page);
    size_t key = 0;
    long last = last_selected_page(extension.pages);
    bool stopped = false;
    for (bool more = true; more && !stopped && (last == 0 || cutter.made < last);) {
        int c = source_next(source);
        bool full = c >= 0 && cut_byte(cutter, c, page);
        if (!full && (c < 0 || cutter.text_ended)) {
            more = false;
            full = finish_cutting(cutter, page);
        }
        if (!full)
            continue;
        if (std::strlen(page) > static_cast<size_t>(rows * page_columns) || page[page_limit] != 0)
            fail("a page holds more than its rows");
        if (page_is_selected(extension.pages, cutter.made)) {
            reset_port();
            if (key < keys.size())
                queue_keys({static_cast<unsigned char>(keys[key++])});
            print_and_check(page);
            stopped = escape_polled();
        }
        next_page_block(page);
    }
    std::fclose(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);

    std::vector<std::string> words = fuzz_words(provider, vocabulary, "box.txt");
    std::string keys = provider.ConsumeRandomLengthString(8);
    std::vector<uint8_t> file = provider.ConsumeRemainingBytes<uint8_t>();

    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    if (argc < 2)
        return 0;  // the usage text

    global = options{3, 0, 0, 0};  // what the parser's first call sets
    parse_options(argc, argv.data());
    if (parse_extension_options(argc, argv.data()) != 0 || extension.help || extension.version)
        return 0;

    if (extension.pages != nullptr) {
        print_pages(file, keys);
        return 0;
    }

    // The run's own readers, over the bytes as a file in memory.
    if (extension.ansi && !file.empty()) {
        // The drawn text, read as the reader reads a file.
        input_file = fmemopen(file.data(), file.size(), "rb");
        if (input_file == nullptr)
            return 0;
        static text_source source;
        start_source(source, input_file, extension.utf8, true, true);
        int n = 0;
        for (int c; n < input_limit && (c = source_next(source)) >= 0;)
            input_text[n++] = static_cast<char>(c);
        input_text[n] = 0;
        std::fclose(input_file);
        input_file = nullptr;
    } else if (file.empty()) {
        input_text[0] = static_cast<char>(0xFF);  // what both readers store for an empty file
        input_text[1] = 0;
    } else {
        input_file = fmemopen(file.data(), file.size(), "rb");
        if (input_file == nullptr)
            return 0;
        utf8_report report{};
        int stored = extension.utf8 ? read_utf8_input(input_file, input_text, input_limit, report)
                                    : read_input(input_text, input_limit);
        std::fclose(input_file);
        input_file = nullptr;
        if (stored < 0 || stored > input_limit || input_text[stored] != 0)
            fail("the reader stored " + std::to_string(stored) + " bytes");
        if (extension.utf8 && report.bad_count + report.unmappable_count > static_cast<long>(file.size()))
            fail("more bad characters than bytes");
    }

    static char page[page_block_size];
    std::memset(page, ' ', page_limit);
    lay_out_page(input_text, page);
    page[page_limit] = 0;

    reset_port();
    for (char k : keys)
        queue_keys({static_cast<unsigned char>(k)});
    print_and_check(page);
    return 0;
}
