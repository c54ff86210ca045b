// A run's begin and end over the whole port: the collector, the keys and
// the destination, in the order each needs the others.
#include "port/collector.h"
#include "port/destination.h"
#include "port/keys.h"
#include "printer/port.h"

void port_start()
{
    collector_start();
    keys_start();
    destination_start();
}

// What is collected is written out before the destination closes; the
// terminal is restored last, whatever failed.
int port_finish()
{
    int write_error = destination_finish(collector_flush());
    keys_restore_terminal();
    return write_error;
}
