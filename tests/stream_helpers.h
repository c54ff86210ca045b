// Readable pieces for building expected printer streams, following the
// documented band layout, and a comparison that names the first bad byte.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

using bytes = std::string;

// ESC A 8, LF (10) or CR (13), ESC K n1 n2.
bytes band_header(int feed_byte, int n);
// ESC A 8, LF or CR, ESC * 4 n1 n2: a band at 80 dots per inch.
bytes squeezed_band_header(int feed_byte, int n);
bytes zeros(std::size_t n);
bytes cols(std::initializer_list<int> values);
bytes repeat(const bytes& piece, std::size_t times);
// LF, ESC @.
bytes page_end();

// Hex of up to `count` bytes from `offset`.
std::string hex_excerpt(const bytes& b, std::size_t offset, std::size_t count = 16);

::testing::AssertionResult same_stream(const bytes& want, const bytes& got);
#define EXPECT_STREAM(want, got) EXPECT_TRUE(same_stream((want), (got)))
