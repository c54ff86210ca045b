// What a signal does during a print, inside the port.
#pragma once

// Catches SIGINT, SIGTERM, SIGHUP and SIGQUIT for a print to a CUPS queue,
// whose job must be cancelled, not left open on the server. A signal that
// the caller ignores stays ignored.
void signals_for_queue();

// The queue's job is over (finished or cancelled) or never opened: a
// signal ends the run at once again.
void signals_queue_done();

// Catches the same signals and SIGTSTP while the terminal is in single-key
// mode, so that it is restored on every way out and after a stop.
void signals_for_terminal();

// The signal that is ending a print to a queue, or 0.
int signals_pending_stop();

// Ends the run by the pending signal, if any; its handler is the default
// again by then.
void signals_end_run();
