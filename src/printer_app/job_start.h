// When jobs may start: see job_start.cpp.
#pragma once

#include <pappl/pappl.h>

// Tells that this thread prints a job of `printer` (the first callback of
// the job calls it): until the thread has finished the job (PAPPL's check
// for the next job from this thread, or the thread's end), no other thread
// starts a job on the printer.
void job_thread_begins(pappl_printer_t* printer);

// Checks every printer for a job to start, every few seconds from the
// system's start: jobs that wait in the spool from before a restart start
// then, and no job waits for a check that was left to a thread that ended.
void check_printers_regularly(pappl_system_t* system);
