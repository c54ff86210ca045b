// The printer's state as IPP names it, for what the device tells.
#pragma once

#include <pappl/pappl.h>

// The device stopped taking bytes mid-job: the printer is stopped with the
// reason 'offline' (it goes on when an operator resumes it), and the job
// says why it was aborted.
void printer_device_lost(pappl_job_t* job);
