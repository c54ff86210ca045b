// Builders for expected streams and the stream comparison.
#include "stream_helpers.h"

#include <cstdio>

bytes band_header(int feed_byte, int n)
{
    return bytes{
        27, 'A', 8, static_cast<char>(feed_byte), 27, 'K', static_cast<char>(n % 256), static_cast<char>(n / 256)};
}

bytes squeezed_band_header(int feed_byte, int n)
{
    return bytes{
        27, 'A', 8, static_cast<char>(feed_byte), 27, '*', 4, static_cast<char>(n % 256), static_cast<char>(n / 256)};
}

bytes zeros(std::size_t n)
{
    return bytes(n, '\0');
}

bytes cols(std::initializer_list<int> values)
{
    bytes b;
    for (int v : values)
        b.push_back(static_cast<char>(v));
    return b;
}

bytes repeat(const bytes& piece, std::size_t times)
{
    bytes b;
    for (std::size_t i = 0; i < times; i++)
        b += piece;
    return b;
}

bytes page_end()
{
    return bytes{10, 27, '@'};
}

std::string hex_excerpt(const bytes& b, std::size_t offset, std::size_t count)
{
    std::string out;
    for (std::size_t i = offset; i < b.size() && i < offset + count; i++) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X ", static_cast<unsigned char>(b[i]));
        out += two;
    }
    return out.empty() ? "(end)" : out;
}

::testing::AssertionResult same_stream(const bytes& want, const bytes& got)
{
    std::size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i])
        i++;
    if (i == want.size() && i == got.size())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "streams differ at offset " << i << " (want " << want.size()
                                         << " bytes, got " << got.size() << ")\n  want: " << hex_excerpt(want, i)
                                         << "\n  got:  " << hex_excerpt(got, i);
}
