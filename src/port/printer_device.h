// A printer device that the port opened: its writes wait for a printer
// that takes no bytes, asking it why meanwhile, and its name comes from its
// device ID.
#pragma once

#include <cstddef>

// The printer's status byte (LPGETSTATUS), or -1 when the device gives
// none. Replaceable, so that the tests can stand in for a printer.
extern int (*printer_status_of)(int fd);

// Puts `fd`, a character device, into non-blocking mode, so that a stalled
// printer shows as a write that waits (a print on a device that takes
// bytes is the same), and reads its name from its device ID
// (LPIOC_GET_DEVICE_ID, USB printers only).
void printer_device_opened(int fd);

// Writes `n` bytes to the device. While it takes none, the status is asked
// for (first after a second of waiting, then every second) and what it
// reports goes to the function given to printer_device_on_problem; once the
// device takes bytes again, that function gets null. Gives 0 or the error
// number.
int printer_device_write(int fd, const unsigned char* bytes, std::size_t n);

// The function that shows a change of what the printer reports.
void printer_device_on_problem(void (*show)(const char* problem));

// What the printer reported last while it took no bytes, or null: nothing,
// or it has taken bytes since.
const char* printer_device_problem();

// The printer's maker and model from its device ID; "" when it gave none.
const char* printer_device_name();
