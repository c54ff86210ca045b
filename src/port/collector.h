// The byte collector, inside the port.
#pragma once

// Writes out what is collected. Gives the first write error of the print
// (0: none).
int collector_flush();
