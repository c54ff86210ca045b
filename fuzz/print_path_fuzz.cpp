// Fuzz target over the whole print path in memory: the bytes become a
// command line, a key sequence and the input file's contents; the run's
// steps from the options to the page end are taken as the program takes
// them (with --utf8 the bytes are decoded as UTF-8), and the stream is
// checked as a printer would take it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "page/page_grid.h"
#include "port_capture.h"
#include "run/input.h"
#include "run/options.h"
#include "run/print_at_size.h"
#include "stream_check.h"
#include "text/utf8_input.h"

namespace {

const char* const vocabulary[] = {
    "-1", "-2", "-3", "-4", "-5", "/1", "/2", "/3", "/4", "/5", "1", "2", "3", "4", "5", "0", "7",
    "-d", "-D", "/d", "-m", "-M", "-c", "-c5", "-C38", "-c99", "-c-4", "-x", "-", "/0", "12", "m", "--",
    "--output=out.prn", "--output=-", "--help", "--version", "--ouput=x", "--output", "--preview=a.png",
    "--preview=a.txt", "--utf8", "--utf8", "--strict", "box.txt", "", "--carriage=8", "--carriage=13.6",
    "--carriage=9", "--preview-dpi=100",
};

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "stream check failed: %s\n", why.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);

    std::vector<std::string> words = {"tessaro"};
    int count = provider.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; i++) {
        switch (provider.ConsumeIntegralInRange(0, 3)) {
        case 0:
            words.push_back(vocabulary[provider.ConsumeIntegralInRange<size_t>(0, std::size(vocabulary) - 1)]);
            break;
        case 1:
            words.push_back("-c" + provider.ConsumeRandomLengthString(24));
            break;
        case 2:
            words.push_back(provider.ConsumeRandomLengthString(12));
            break;
        default:
            words.push_back("box.txt");
            break;
        }
    }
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

    // The run's own readers, over the bytes as a file in memory.
    if (file.empty()) {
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
    int print_size = global.selection;
    print_at_size(page, print_size, global.double_strike, global.cut_columns);

    static const int columns_by_size[6] = {0, 500, 530, 640, 640, 640};
    static const int columns_on_8_inches[6] = {0, 480, 480, 640, 640, 640};
    stream_shape shape;
    shape.columns = (extension.narrow_carriage ? columns_on_8_inches : columns_by_size)[print_size];
    shape.squeezed = extension.narrow_carriage && print_size >= 3;
    shape.double_strike = global.double_strike == 1;
    shape.size_4_feeds = print_size == 4 && global.cut_columns == 0;
    shape.polls = poll_count();
    shape.stopped = escape_polled();
    std::string problem = check_stream(captured(), shape);
    if (!problem.empty())
        fail(problem);
    return 0;
}
