// Raster pages (PWG and Apple raster read by PAPPL behind raster_guard.h,
// JPEG and PNG pictures read by picture_job.h and laid out by PAPPL) printed
// as bit images at the printer's densities: 60 x 72, 120 x 72 and 240 x 216
// dots per inch on a 9-pin head, 120, 180 and 360 x 180 on a 24-pin one.
#pragma once

#include <pappl/pappl.h>

bool raster_start_job(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
bool raster_start_page(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned page);
bool raster_write_line(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned y,
                       const unsigned char* line);
bool raster_end_page(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned page);
bool raster_end_job(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
