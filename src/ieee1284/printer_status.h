// What a printer tells of itself over IEEE 1284: the status byte that the
// parallel port and USB printer drivers give, and the device ID string of
// a USB printer. Pure: no device is touched here.
#pragma once

#include <cstddef>

// The status byte's lines, as the Linux printer drivers report them.
constexpr int status_error_line = 0x08;      // nError: low while the printer has an error
constexpr int status_select_line = 0x10;     // Select: high while the printer is on line
constexpr int status_paper_out_line = 0x20;  // PError: high while the paper is out

// What the status byte says is wrong: "paper out", "off line" or "an
// error", the first that holds in that order (a printer out of paper also
// goes off line and signals an error); null when nothing is.
const char* printer_problem(int status);

// The printer's maker and model from its device ID, the `length` bytes of
// "MFG:EPSON;CMD:ESCPL2;MDL:LX-300+;..." (the keys MANUFACTURER and MODEL
// too, in any case): "EPSON LX-300+" in `name`, a byte that is not
// printable ASCII as '?'. False, with `name` empty, when the ID names
// neither.
bool printer_name_from_id(const char* id, std::size_t length, char* name, std::size_t size);

// The print head of the ESC/P printer that a device ID names: 24 when its
// command set (CMD or COMMAND SET) lists ESC/P2 (as ESCP2, ESC/P2 or
// ESC/P 2) or its model (MDL or MODEL) is of Epson's LQ or DLQ lines, which
// are 24-pin printers; 9 when the command set lists another ESC/P (ESC/P,
// ESCP9, ESCPL2 ...); 0 when it lists none (ESC/Page and ESC/P-R are other
// languages).
int escp_pins_from_id(const char* id, std::size_t length);
