// The rotation map: for each character, the code page 437 character whose
// picture is the first one turned a quarter turn clockwise, as the page is
// turned for a sideways print.
#pragma once

// The turned character of the low 8 bits of `in_char`; 32 for one that has none.
int rotate_char(int in_char);
