// The file: device: a regular file (appended to), a folder (one file per
// job), a character device, or a FIFO, where a slow reader is a slow
// printer and a reader that goes away is a printer that went away.
#pragma once

// Registers the scheme in place of PAPPL's own file: device, keeping the
// usb:, socket: and dnssd: devices that PAPPL registers.
void register_file_device();
