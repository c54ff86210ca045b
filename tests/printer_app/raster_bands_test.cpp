// The raster pages' bands, byte for byte, at each density.
#include "printer_app/raster_bands.h"

#include <gtest/gtest.h>

namespace {

// The rows of a band: each row's dots as a string of '#' and '.'.
std::string bands_of(int x_dpi, int y_dpi, const std::vector<std::string>& rows, int max_width = 100)
{
    int width = static_cast<int>(rows.front().size());
    int bytes = (width + 7) / 8;
    raster_band band;
    start_bands(band, x_dpi, y_dpi, width, max_width, bytes);
    std::string out;
    for (const std::string& r : rows) {
        std::vector<uint8_t> line(static_cast<size_t>(bytes), 0);
        for (int x = 0; x < width; x++)
            if (r[static_cast<size_t>(x)] == '#')
                line[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        add_row(band, line.data(), out);
    }
    flush_band(band, out);
    return out;
}

}  // namespace

TEST(RasterBands, EightRowsAreOneBandWithTheTopPinTheTopBit)
{
    std::vector<std::string> rows(8, "...");
    rows[0] = "#..";
    rows[7] = ".#.";
    // ESC L 2 0 (120 dpi, two columns: the blank third is left out), then 8/72 inch.
    EXPECT_EQ(bands_of(120, 72, rows), std::string("\r\x1bL\x02\x00\x80\x01\x1bJ\x18", 10));
    EXPECT_EQ(bands_of(60, 72, rows).substr(0, 3), "\r\x1bK");
}

TEST(RasterBands, AtTwoHundredSixteenRowsAnInchThreePassesEachAPinApart)
{
    std::vector<std::string> rows(24, ".");
    rows[0] = "#";   // pass 1, top pin
    rows[4] = "#";   // pass 2, second pin
    rows[23] = "#";  // pass 3, last pin
    std::string want = std::string("\r\x1bZ\x01\x00\x80", 6) + "\x1bJ\x01" + std::string("\r\x1bZ\x01\x00\x40", 6) +
                       "\x1bJ\x01" + std::string("\r\x1bZ\x01\x00\x01", 6) + "\x1bJ\x16";
    EXPECT_EQ(bands_of(240, 216, rows), want);
}

TEST(RasterBands, BlankRowsFeedOnlyAndTheLineClipsThePage)
{
    EXPECT_EQ(bands_of(60, 72, std::vector<std::string>(3, "....")), "\x1bJ\x18");  // a part band, blank
    std::vector<std::string> wide(8, "##########");
    EXPECT_EQ(bands_of(60, 72, wide, 4), std::string("\r\x1bK\x04\x00\xff\xff\xff\xff\x1bJ\x18", 12));
}

TEST(RasterBands, TheHeadsFirstColumnIsThePagesFirstPrintedOne)
{
    raster_band band;
    std::vector<uint8_t> line(1, 0x28);  // ..#.#...
    std::string out;
    start_bands(band, 60, 72, 6, 100, 1, 2);  // columns 0 and 1 are the margin
    for (int r = 0; r < 8; r++)
        add_row(band, line.data(), out);
    EXPECT_EQ(out, std::string("\r\x1bK\x03\x00\xff\x00\xff\x1bJ\x18", 11));
    // A page that claims more dots than its rows hold prints what they hold.
    start_bands(band, 60, 72, 5000, 100, 1, 2);
    EXPECT_EQ(band.width, 6);
}

TEST(RasterBands, TwentyFourPinsAreThreeBytesAColumnTheTopPinTheTopBit)
{
    std::vector<std::string> rows(24, "..");
    rows[0] = "#.";
    rows[9] = "#.";
    rows[23] = ".#";
    // ESC * 39 2 0, then 24/180 inch.
    std::string want = std::string("\r\x1b*\x27\x02\x00\x80\x40\x00\x00\x00\x01", 12) + "\x1bJ\x18";
    EXPECT_EQ(bands_of(180, 180, rows), want);
    EXPECT_EQ(bands_of(120, 180, rows).substr(0, 4), "\r\x1b*\x21");
}

TEST(RasterBands, AtQuadrupleDensityNeighboursPrintInASecondPassFromTheLineStart)
{
    std::vector<std::string> rows(24, "....");
    rows[0] = "###.";  // the top pin of the first pass: columns 0 and 2, then 1
    std::string want = std::string("\r\x1bZ\x03\x00\x80\x00\x80", 8) + std::string("\r\x1bZ\x02\x00\x00\x80", 7) +
                       "\x1bJ\x01\x1bJ\x01\x1bJ\x16";
    EXPECT_EQ(bands_of(240, 216, rows), want);
    std::vector<std::string> wide(24, "#.#.");  // no neighbours: one pass
    EXPECT_EQ(bands_of(240, 216, wide).substr(0, 9), std::string("\r\x1bZ\x03\x00\xff\x00\xff\x1b", 9));
}

TEST(RasterBands, NoDotIsReadPastTheRowsGiven)
{
    // A header that claims more dots than its rows hold, as a client's page
    // wider than the medium does: the band prints what the rows hold.
    raster_band band;
    start_bands(band, 120, 72, 1400, 1632, 165);
    EXPECT_EQ(band.width, 1320);
    std::vector<uint8_t> row(165, 0xFF);
    std::string out;
    for (int i = 0; i < 8; i++)
        add_row(band, row.data(), out);
    EXPECT_EQ(out.substr(0, 5), std::string("\r\x1bL\x28\x05", 5));  // 1320 columns
    EXPECT_EQ(out.size(), 5u + 1320u + 3u);
    start_bands(band, 60, 72, 100, 480, -4);
    EXPECT_EQ(band.width, 0);
}
