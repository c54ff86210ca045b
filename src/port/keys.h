// The keys, inside the port: the terminal's single-key mode and the poll.
#pragma once

// Never waits: the code of a waiting key (consumed), or 0 when none waits.
int keys_poll();

// Switches the terminal to single-key input again when the program has been
// brought back to the foreground (SIGCONT). Safe in a signal handler.
void keys_resume();

// Puts the terminal back as it was before the print, if the program
// switched it and is in its foreground. Safe in a signal handler.
void keys_restore_terminal();

// A run begins: the keys come from standard input again, none is waiting.
void keys_start();
