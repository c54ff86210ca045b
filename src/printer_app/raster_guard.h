// The guard over the raster documents that PAPPL reads from a client's
// request (PWG and Apple raster, read as they arrive): each page's header is
// checked before PAPPL allocates its rows, a document is bounded in bytes and
// pages, and a document that ends before its header's rows is told, so that
// the job aborts with the reason.
#pragma once

#include "printer_app/job_checks.h"

// The most bytes of one raster document.
constexpr unsigned long long largest_raster_document = 256ULL << 20;

// Why the raster document that this thread reads cannot print, in the
// client's terms; null while it can.
const char* raster_stream_problem();

// The page that this thread reads from a raster document, as its header
// claims it; false when this thread reads none (a picture's pages, which the
// server makes itself).
bool raster_stream_page(raster_claim& page);
