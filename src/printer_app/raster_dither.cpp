#include "printer_app/raster_dither.h"

#include <cstddef>

namespace {

// The order in which an ordered dither fills a 16 x 16 tile, 0 first: each
// bit of the coordinates, the lowest first, halves the distance between the
// dots already placed.
constexpr int spread_order(int x, int y)
{
    int v = 0;
    for (int bit = 0; bit < 4; bit++) {
        int xb = (x >> bit) & 1;
        int yb = (y >> bit) & 1;
        v |= ((xb ^ yb) << (7 - 2 * bit)) | (yb << (6 - 2 * bit));
    }
    return v;
}

// The order in which the clustered screen fills the tile: cells of 4 x 4
// dots, alternately a black dot that grows from the cell's centre up to half
// cover and a white dot that then shrinks to its centre (a 45-degree screen
// of period 4 times the square root of 2). Equal distances are taken in the
// spread order, so that the dots of one kind grow together.
constexpr int cluster_key(int x, int y)
{
    int u = 2 * (x % 4) - 3;  // twice the distance from the cell's centre
    int v = 2 * (y % 4) - 3;
    int d = u * u + v * v;  // 2 to 18
    bool black_cell = ((x / 4) + (y / 4)) % 2 == 0;
    int primary = black_cell ? d : 40 - d;
    return primary * 256 + spread_order(x, y);
}

// The threshold of the place filled `rank`-th (0 to 255): at grey g the
// places of rank below 256 (255 - g) / 255 print, so pure white (255) prints
// none and pure black (0) every one.
constexpr uint8_t threshold(int rank)
{
    return static_cast<uint8_t>((256 * 255 - 255 * rank - 1) / 256);
}

template <typename Key>
constexpr dither_matrix matrix_of(Key key)
{
    std::array<int, 256> keys{};
    for (int at = 0; at < 256; at++)
        keys[static_cast<std::size_t>(at)] = key(at % 16, at / 16);
    dither_matrix m{};
    for (int at = 0; at < 256; at++) {
        int rank = 0;
        for (int other : keys)
            if (other < keys[static_cast<std::size_t>(at)])
                rank++;
        m[static_cast<std::size_t>(at / 16)][static_cast<std::size_t>(at % 16)] = threshold(rank);
    }
    return m;
}

}  // namespace

constinit const dither_matrix cluster_dither = matrix_of(cluster_key);
constinit const dither_matrix spread_dither = matrix_of(spread_order);
