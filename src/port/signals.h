// What a signal does during a print, inside the port.
#pragma once

// Catches SIGINT, SIGTERM, SIGHUP and SIGQUIT from now to the end of the
// run, and SIGTSTP too when the keys come from a terminal. A signal that
// the caller ignores stays ignored.
void signals_for_print(bool keys_on_terminal);

// The signal that is stopping the print after its band, or 0.
int signals_pending_stop();

// Ends the run by the pending signal, if any, with its default action.
void signals_end_run();

// Ignores the signal from now on; for those whose default would end the run
// silently in place of a failed write (SIGPIPE, SIGXFSZ).
void signals_ignore(int signal_number);

// Between pages (`between` true) a caught SIGINT, SIGTERM or SIGHUP breaks
// off a read that waits for the text (EINTR), so that the run ends at once
// even when the input gives nothing; during a page's print an interrupted
// call goes on, so that a write waiting for the printer finishes its band.
void signals_between_pages(bool between);
