// The text of a run, read and laid out as the page grid.
#pragma once

// Opens and reads the input file `name` and lays it out in the page block,
// which lives until the program ends. Ends the run when the file does not
// open or read (13), when --strict refuses it (65) or when there is no
// memory for the block (99).
char* read_page(const char* name);
