// When jobs may start: see job_start.cpp.
#pragma once

#include <pappl/pappl.h>

// Tells that this thread prints a job of `printer` (the first callback of
// the job calls it): until the thread has finished the job (PAPPL's check
// for the next job from this thread, or the thread's end), no other thread
// starts a job on the printer.
void job_thread_begins(pappl_printer_t* printer);
