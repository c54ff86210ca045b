// The keys, inside the port: the terminal's single-key mode and the poll.
#pragma once

// Never waits: the code of a waiting key (consumed), or 0 when none waits.
int keys_poll();

// Puts the terminal back as it was before the print (harmless when it was
// never switched). Safe in a signal handler.
void keys_restore_terminal();

// Switches the terminal to single-key input again, after a stop.
void keys_switch_terminal();
