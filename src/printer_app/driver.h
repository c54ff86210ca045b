// The printer drivers: 9-pin ESC/P printers and 24-pin ESC/P2 printers,
// each with an 8-inch line or a 13.6-inch line. Their callbacks and IPP
// attributes.
#pragma once

#include <pappl/pappl.h>

// The drivers that the application offers (for papplMainloop).
constexpr int tessaro_driver_count = 4;
extern pappl_pr_driver_t tessaro_drivers[tessaro_driver_count];

// Fills the driver data and attributes of `driver_name` (PAPPL's driver
// callback); false for a name that is not one of ours.
bool tessaro_driver(pappl_system_t* system, const char* driver_name, const char* device_uri, const char* device_id,
                    pappl_pr_driver_data_t* data, ipp_t** attrs, void* cbdata);

// The driver for a device whose IEEE 1284 device ID says ESC/P, or null
// (PAPPL's auto-add callback): the 24-pin one for an ESC/P2 printer.
const char* tessaro_autoadd(const char* device_info, const char* device_uri, const char* device_id, void* data);

// True when the job's printer has the 8-inch line.
bool driver_is_narrow(pappl_printer_t* printer);

// The pins of the job's printer's head: 9 or 24.
int driver_pins(pappl_printer_t* printer);

// The form length of the paper loaded in the printer (its ready medium, as
// the web page or media-ready sets it), in sixths of an inch: every job's
// pages are forms of it.
int loaded_form(pappl_printer_t* printer);
