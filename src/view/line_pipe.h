// The second reading of the stream on two threads: one reads the stream
// through the printer model, the caller's draws the lines it settles, so that
// the model and the drawing run side by side. Lines wait between them in a
// ring of copies of their strike counts.
#pragma once

#include <cstdint>
#include <cstdio>

#include "preview/printer_model.h"
#include "preview/render.h"

// Reads at most `bytes` bytes of `in` through a model with `limits` and draws
// every line it settles into `out`, in order. Gives 0, or the error number
// of a read that failed. Without a second thread to be had, the same is done
// on the caller's.
int draw_stream(std::FILE* in, uint64_t bytes, const model_limits& limits, picture& out);
