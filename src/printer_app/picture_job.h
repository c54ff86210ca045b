// PNG and JPEG pictures, read by the app itself: PAPPL 1.3.1's own PNG
// filter reads on for ever after an error (it asks libpng for the rest of a
// file that libpng has given up on, which jumps back to its error handling),
// so that one damaged picture, or one whose resolution is not square, keeps
// its printer and the server's processor busy; its JPEG filter ends a
// damaged picture's job with no reason. Here libpng and libjpeg give the
// grey picture or the reason in the job's message, and PAPPL's image path
// prints the picture through the raster callbacks.
#pragma once

#include <pappl/pappl.h>

// The largest picture: its side in pixels, its size in pixels (the grey
// picture is held whole while it prints, one byte a pixel), its file.
constexpr unsigned largest_picture_side = 16384;
constexpr unsigned long long largest_picture_pixels = 32ULL << 20;
constexpr long long largest_picture_file = 64LL << 20;

// The filters for image/png and image/jpeg (also for a document sent untyped
// that begins as one): false, with the job's message, for a picture that
// does not print.
bool print_png(pappl_job_t* job, pappl_device_t* device, void* data);
bool print_jpeg(pappl_job_t* job, pappl_device_t* device, void* data);
