// The size dispatch: sizes 1 to 3 upright, sizes 4 and 5 sideways after
// the column removal that the size or -cN asks for.
#pragma once

void print_at_size(char* page, int size, int double_strike, int cut_columns);

// The number of bands that print_at_size sends for the page when no Escape
// stops it, found by a dry run of the print that sends nothing and leaves
// the page as it is.
int bands_at_size(const char* page, int size, int double_strike, int cut_columns);
