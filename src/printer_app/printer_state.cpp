#include "printer_app/printer_state.h"

void printer_device_lost(pappl_job_t* job)
{
    pappl_printer_t* printer = papplJobGetPrinter(job);
    papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "The printer stopped taking data: it is offline.");
    papplPrinterSetReasons(printer, PAPPL_PREASON_OFFLINE, PAPPL_PREASON_NONE);
    papplPrinterPause(printer);
}
