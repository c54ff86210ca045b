// The printer port of the printer application: the run's bytes go to the
// job's printer through a sink that the job sets, and Escape is what the
// job's cancellation looks like to the run.
#pragma once

#include <cstddef>

// Where one job's bytes go. `write` takes a whole band (or a full buffer)
// and returns false once the printer takes nothing more; `cancelled` tells
// whether the job has been cancelled. Both are asked only between bands.
struct app_sink {
    bool (*write)(const unsigned char* bytes, size_t n, void* data);
    bool (*cancelled)(void* data);
    void* data;
};

// Sends the next runs' bytes to `sink`; each run clears the counts, the
// Escape flag and the error of the last one (port_start).
void app_port_begin(const app_sink& sink);

// True when the sink refused bytes during the print (the device is gone).
bool app_port_failed();

// True when the print stopped because the job was cancelled.
bool app_port_cancelled();
