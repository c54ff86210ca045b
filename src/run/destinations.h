// Where a run's printout goes: checked, opened and finished by the run.
#pragma once

// True when the run makes only the picture (--preview without --output or
// --printer): no printer is opened, and the stream goes to the picture.
bool only_a_picture();

// Refuses (64) a destination that would overwrite the input file, send
// printer data to a terminal, or write the printout and the picture into
// one file, before the input is opened. Returns 0 or 64, the message said.
int check_destinations(const char* input_name);

// Starts the picture maker, then opens the printer (a device, a file,
// standard output or a CUPS queue). Returns 0, or the code that ends the
// run before the banner (74, or 64 for a terminal), with no file truncated.
int open_destinations(const char* input_name);

// Ends the printer's stream and the picture. Returns 0, or 74 when a part
// did not arrive; a signal that stopped the print ends the run by the port.
int finish_destinations();
