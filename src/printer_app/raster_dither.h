// The dither matrices that turn an 8-bit grey page into dots: PAPPL
// thresholds each grey with them (a dot where the grey, 0 black to 255 white,
// is at most the matrix's entry for its place, the matrix repeated every 16
// dots across and down). The driver hands them to PAPPL; the tests read the
// same tables.
#pragma once

#include <array>
#include <cstdint>

using dither_matrix = std::array<std::array<uint8_t, 16>, 16>;

// Draft and normal quality, text and graphics: dots grow in clusters on a
// 45-degree screen of period 8, which an impact head prints evenly.
extern const dither_matrix cluster_dither;

// High quality and photographs: dots spread as far apart as the grey lets
// them (ordered dither).
extern const dither_matrix spread_dither;
