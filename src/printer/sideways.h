// Sideways printing, sizes 4 and 5: the page turned a quarter turn
// clockwise, every page column one turned line of 26 x 10-dot cells, four
// lines printed as five bands.
#pragma once

// Prints the page sideways, page end included. `the_string` is the same on
// return as before. Returns 1 when Escape stopped the printout, else 0.
int print_sideways(char* the_string, int line_depth, int double_strike);

// Sends one band of a group from the previous and the current turned line,
// or at most a line feed for a blank pair. Returns -1 on Escape, else 0.
int print_sideways_band(char* line_two, char* line_one, int depth_of, int feed, int depth);

// The zero columns before the first cell of a band, by the number of rows.
int inset_for_depth(int depth);
