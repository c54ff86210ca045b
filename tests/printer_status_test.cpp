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

TEST(escp_pins_from_id, the_head_from_the_command_set_and_the_model)
{
    struct {
        const char* id;
        int pins;
    } cases[] = {
        {"MFG:EPSON;CMD:ESCPL2,BDC;MDL:LX-300+;CLS:PRINTER;", 9},
        {"MFG:EPSON;CMD:ESCP9,ESC/P;MDL:FX-890;", 9},
        {"MANUFACTURER:OKI;COMMAND SET:ESC/P;MODEL:ML-3320;", 9},
        {"MFG:EPSON;CMD:ESC/P2,BDC;MDL:Generic;", 24},
        {"MFG:Star;CMD:ESC/P 2;MDL:LC-24;", 24},
        {"mfg:epson;cmd: escp2 ,PJL;mdl:x;", 24},
        {"MFG:EPSON;CMD:ESCPL2,BDC,D4;MDL:LQ-590;", 24},  // an LQ printer
        {"MFG:EPSON;CMD:ESCPL2;MDL:EPSON LQ-2190;", 24},
        {"MFG:EPSON;CMD:ESCPL2;MDL:DLQ-3500;", 24},
        {"MFG:EPSON;CMD:ESCPL2;MDL:LQuest;", 9},            // not of the line
        {"MFG:EPSON;CMD:ESCPAGE,PJL,PCL;MDL:AL-M300;", 0},  // a laser
        {"MFG:EPSON;CMD:ESCPR1,PJL;MDL:ET-2750;", 0},       // an inkjet's raster
        {"MFG:HP;CMD:PCL,PJL;MDL:LaserJet;DES:ESC/P2 emulation off;", 0},
        {"MFG:EPSON;MDL:LQ-590;", 0},  // no command set
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(escp_pins_from_id(c.id, std::strlen(c.id)), c.pins);
    }
}
