// Where a run's printout goes: checked, opened and finished by the run.
#pragma once

// True when the run makes only the picture (--preview without --output or
// --printer): no printer is opened, and the stream goes to the picture.
bool only_a_picture();

// Refuses (64) a destination that would overwrite the input file, send
// printer data to a terminal, or write the printout and the picture into
// one file, before the input is opened.
void check_destinations(const char* input_name);

// Starts the picture maker, then opens the printer (a device, a file,
// standard output or a CUPS queue); a failure ends the run (74, or 64 for a
// terminal) before the banner, with no file truncated.
void open_destinations(const char* input_name);

// Ends the printer's stream and the picture; a part that did not arrive
// ends the run with 74, or by the signal that stopped the print.
void finish_destinations();
