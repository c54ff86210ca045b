// What dots every character is made of: five dot columns of eight pins,
// bit 7 the top pin. Characters without an entry have five empty columns,
// so text other than line drawings prints as blank space.
#pragma once

#include <cstdint>

// Writes the five column bytes of the character's low 8 bits, column 0 first.
void glyph_columns(int character, int16_t* the_cols);
