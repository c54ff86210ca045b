// Where a run's printout goes: checked, opened and finished by the run.
#pragma once

// Refuses (64) a destination that would overwrite the input file or send
// printer data to a terminal, before the input is opened.
void check_destinations(const char* input_name);

// Opens the printer (a device, a file, standard output or a CUPS queue)
// and the picture maker; a failure ends the run (74) before the banner.
void open_destinations(const char* input_name);

// Ends the printer's stream and the picture; a part that did not arrive
// ends the run with 74.
void finish_destinations();
