// How a job becomes a run: its argument vector, its pages, and what an
// untyped document is.
#include "printer_app/job_rules.h"

#include <climits>
#include <gtest/gtest.h>

TEST(RunArguments, EachSettingIsTheCommandLinesOption)
{
    struct row {
        job_settings settings;
        std::vector<std::string> want;
    };
    job_settings all;
    all.size = 5;
    all.darker = all.mirror = all.ansi = all.narrow = true;
    all.cut_columns = 38;
    all.text = true;
    all.utf8 = false;
    all.pages = "2-3";
    // The default row shows what is passed when nothing is set: -3, --utf8 and --pages=all. In the
    // second row narrow becomes --carriage=8, and utf8 = false just drops --utf8. Whole vectors
    // are compared, so the order of the options counts too.
    const row rows[] = {
        {job_settings{}, {"tessaro", "f", "-3", "--utf8", "--pages=all"}},
        {all, {"tessaro", "f", "-5", "-d", "-m", "-c38", "--ansi", "--text", "--pages=2-3", "--carriage=8"}},
    };
    for (const row& r : rows)
        EXPECT_EQ(run_arguments("f", r.settings), r.want);
}

TEST(PagesOfRanges, RangesBecomeAPagesList)
{
    EXPECT_EQ(pages_of_ranges({}), "all");
    EXPECT_EQ(pages_of_ranges({{2, 2}}), "2");
    EXPECT_EQ(pages_of_ranges({{1, 3}, {5, 5}}), "1-3,5");
    // An end of INT_MAX stands for no upper limit and gives an open range.
    EXPECT_EQ(pages_of_ranges({{4, INT_MAX}}), "4-");
    // {0, 3} starts below page 1 and {5, 4} ends before it starts. Neither adds anything, and an
    // empty list becomes "all", as it does for no ranges.
    EXPECT_EQ(pages_of_ranges({{0, 3}, {5, 4}}), "all");  // no page in them
}

TEST(KindOfDocument, ThePrinterStreamPassesAndTextFollowsTheUtf8Rule)
{
    struct row {
        std::string bytes;
        document_kind want;
    };
    // The ESC byte is a literal of its own before an A, because A is a hex digit and would be read
    // as part of the \x1b escape.
    const row rows[] = {
        {"\x1b"
         "A\x08\r\x1bK\x02\x00\x01\x02",
         document_printer_stream},  // the upright band start
        {"\x1b"
         "A\x08\n\x1b*\x04\x02\x00",
         document_printer_stream},           // a squeezed band
        {"\x1b@", document_printer_stream},  // a reset
        {"\x1b"
         "A\x08\r",
         document_cp437_text},                                         // cut before the image command
        {"\x1b[2J\xc9\xcd\xbb", document_cp437_text},                  // ANSI art
        {"\xc9\xcd\xbb\r\n", document_cp437_text},                     // code page 437 corners
        {"\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97", document_utf8_text},  // U+2554 U+2550 U+2557
        {"plain words", document_cp437_text},
    };
    for (const row& r : rows)
        EXPECT_EQ(kind_of_document(reinterpret_cast<const unsigned char*>(r.bytes.data()), r.bytes.size(), true),
                  r.want)
            << r.bytes;
}

TEST(DeviceId, AnEscpCommandSetIsOurs)
{
    EXPECT_TRUE(device_id_says_escp("MFG:EPSON;CMD:ESCP9,ESC/P;MDL:LX-350;CLS:PRINTER;"));
    EXPECT_TRUE(device_id_says_escp("MANUFACTURER:OKI;COMMAND SET:ESC/P;MODEL:ML-3320;"));
    // ESC/P occurs here only in the DES field, so searching the whole ID for it would give the
    // wrong answer; the command set field decides.
    EXPECT_FALSE(device_id_says_escp("MFG:HP;CMD:PCL,PJL;MDL:LaserJet;DES:ESC/P emulation off;"));
    EXPECT_FALSE(device_id_says_escp("MFG:Zebra;MDL:ZD420;"));
    EXPECT_FALSE(device_id_says_escp(nullptr));
}
