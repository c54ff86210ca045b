// The printer's status byte and device ID, as the drivers give them.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ieee1284/printer_status.h"

TEST(printer_problem, the_status_lines_in_their_order)
{
    struct {
        int status;
        const char* problem;  // null: nothing is wrong
    } cases[] = {
        {0xD8, nullptr},      // not busy, acknowledging, selected, no error: ready
        {0x18, nullptr},      // busy, but on line and without error: it is printing
        {0x30, "paper out"},  // paper out while still selected
        {0x20, "paper out"},  // paper out, off line and an error, as most printers report it
        {0x08, "off line"},   // deselected (the on-line button)
        {0x10, "an error"},   // selected, nError low
        {0x00, "off line"},   // off line with an error: off line first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const char* got = printer_problem(c.status & 0xFF);
        EXPECT_STREQ(got, c.problem);
    }
}

TEST(printer_name_from_id, maker_and_model_from_the_device_id)
{
    struct {
        std::string id;
        const char* name;  // "": none
    } cases[] = {
        {"MFG:EPSON;CMD:ESCPL2,BDC;MDL:LX-300+;CLS:PRINTER;", "EPSON LX-300+"},
        {"MANUFACTURER:OKI DATA CORP;COMMAND SET:EPSON;MODEL:ML320;", "OKI DATA CORP ML320"},
        {"mfg: Epson ;mdl: LQ-590 ;", "Epson LQ-590"},
        {"MFG:EPSON;MDL:EPSON LQ-590;", "EPSON LQ-590"},  // the maker only once
        {"MDL:LX-350;", "LX-350"},
        {"MFG:Star;", "Star"},
        {"CMD:ESCP;CLS:PRINTER;", ""},
        {"", ""},
        {std::string("MFG:A\x1B[2J\x01;MDL:B\xFF;", 19), "A?[2J? B?"},  // nothing for the terminal to obey
        {"MFG:EPSON", "EPSON"},                                         // no ';' at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        char name[64];
        bool found = printer_name_from_id(c.id.data(), c.id.size(), name, sizeof name);
        EXPECT_EQ(found, *c.name != 0);
        EXPECT_STREQ(name, c.name);
    }
    // A long ID is cut to the room given.
    std::string long_id = "MFG:" + std::string(300, 'x') + ";";
    char small[8];
    EXPECT_TRUE(printer_name_from_id(long_id.data(), long_id.size(), small, sizeof small));
    EXPECT_STREQ(small, "xxxxxxx");
}
