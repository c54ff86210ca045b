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
    all.form_sixths = 21;
    all.pins = 24;
    all.high_quality = true;
    job_settings euro;
    euro.form_sixths = 72;
    const row rows[] = {
        {job_settings{}, {"tessaro", "f", "-3", "--utf8", "--pages=all", "--form=11"}},
        {euro, {"tessaro", "f", "-3", "--utf8", "--pages=all", "--form=12"}},
        {all,
         {"tessaro", "f", "-5", "-d", "-m", "-c38", "--ansi", "--text", "--pages=2-3", "--form=21lines", "--carriage=8",
          "--pins=24", "--quality=high"}},
    };
    for (const row& r : rows)
        EXPECT_EQ(run_arguments("f", r.settings), r.want);
}

TEST(FormOfMedium, TheLengthBetweenPerforations)
{
    struct {
        const char* name;
        int length;  // hundredths of a millimetre
        int sixths;
    } rows[] = {
        {"na_fanfold-us_11x14.875in", 37783, 66},  // its 14 7/8 inches run across
        {"na_fanfold-eur_8.5x12in", 30480, 72},
        {"na_letter_8.5x11in", 27940, 66},
        {"iso_a4_210x297mm", 29700, 70},  // 11 2/3 inches
        {"na_ledger_11x17in", 43180, 102},
        {"custom_3.5x3.5in", 8890, 21},
        {"custom_8x21in", 53340, 126},
        {"custom_8x21.5in", 54610, 132},  // past 127 lines: whole inches
        {"custom_8x30in", 76200, 132},    // past 22 inches: the most a printer takes
        {"custom_1x0.1in", 254, 1},       // the least
    };
    for (const auto& r : rows)
        EXPECT_EQ(form_of_medium(r.name, r.length), r.sixths) << r.name;
}

TEST(RasterPage, BeginsAtItsTopOfFormAndEndsAtTheNext)
{
    EXPECT_EQ(raster_page_start(72), std::string("\x1B"
                                                 "2"
                                                 "\x1B"
                                                 "C\0\x0C",
                                                 6));
    EXPECT_EQ(raster_page_start(21), std::string("\x1B"
                                                 "2"
                                                 "\x1B"
                                                 "C\x15",
                                                 5));
    EXPECT_EQ(raster_page_end(12 * 216, 72), "");         // the bands ended on the perforation
    EXPECT_EQ(raster_page_end(12 * 216 - 24, 72), "\f");  // short of it
    EXPECT_EQ(raster_page_end(12 * 216 + 24, 72), "\f");  // a page longer than its form
    EXPECT_EQ(raster_page_end(0, 72), "\n\f");            // blank: off the top first
    EXPECT_EQ(raster_page_end(0, 1), "\n");               // a one-line form: the line feed reaches it
    // The 24-pin head's bands feed in 1/180 inch.
    EXPECT_EQ(raster_page_end(12 * 180, 72, twenty_four_pin_head), "");
    EXPECT_EQ(raster_page_end(12 * 216, 72, twenty_four_pin_head), "\f");
    EXPECT_EQ(raster_page_end(0, 1, twenty_four_pin_head), "\n");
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
