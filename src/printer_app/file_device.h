// The file: device: a regular file (appended to), a folder (one file per
// job), a character device, or a FIFO, where a slow reader is a slow
// printer and a reader that goes away is a printer that went away.
#pragma once

// Registers the scheme in place of PAPPL's own file: device, with PAPPL's
// usb:, socket:, dnssd: and snmp: devices beside it. Called first of all.
void register_file_device();
