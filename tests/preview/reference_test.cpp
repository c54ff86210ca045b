// Round trips through encoders that no one here wrote: Ghostscript's epson
// device and CUPS's rastertoepson with its 9-pin sample driver turn a known
// black-and-white image into 9-pin streams, at 60, 120 and 240 dpi across;
// the model must give back exactly the image's dots, each struck once.
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "preview/printer_model.h"
#include "preview/render.h"
#include "preview_helpers.h"

namespace {

// The image, in cells of 1/60 inch across and 1/72 inch down, so that each
// cell is a whole number of device pixels at every resolution tried.
constexpr int image_columns = 96;
constexpr int image_rows = 40;

bool image_black(int row, int col)
{
    if (row == 0 || row == image_rows - 1 || col == 0 || col == image_columns - 1)
        return true;  // a frame, whose corner fixes the image's place
    if (row >= 3 && row < 19 && col >= 3 && col < 35)
        return (row + col) % 2 == 0;  // a checker: every other dot, in both directions
    if (row == 24 && col >= 3 && col < 93)
        return true;  // a long line across bands
    if (col == 50 && row >= 2 && row < 38)
        return true;  // a line down through five bands
    if (col >= 60 && col < 62 && row >= 5 && row < 21)
        return true;  // a bar two cells wide
    if (row >= 26 && row < 38 && col == 3 + (row - 26) * 3)
        return true;  // a slope
    if (row >= 30 && row < 37 && (col == 70 || (row == 36 && col < 81 && col > 70)))
        return true;  // an L, which no mirror or turn maps onto itself
    if ((row == 10 && col == 80) || (row == 11 && col == 83) || (row == 13 && col == 87))
        return true;  // single dots
    return false;
}

// The image as PostScript: an image mask placed 2.5 inches from the left
// and 2 inches from the top of a Letter page, one cell 1.2 x 1 point.
std::string image_postscript()
{
    std::string ps = "%!PS\n<< /PageSize [612 792] >> setpagedevice\n180 608 translate\n";
    ps += std::to_string(image_columns * 1.2) + " " + std::to_string(image_rows) + " scale\n";
    ps += std::to_string(image_columns) + " " + std::to_string(image_rows) + " true [" + std::to_string(image_columns) +
          " 0 0 -" + std::to_string(image_rows) + " 0 " + std::to_string(image_rows) + "]\n{<";
    const char* hex = "0123456789ABCDEF";
    for (int row = 0; row < image_rows; row++) {
        for (int col = 0; col < image_columns; col += 4) {
            int nibble = 0;
            for (int b = 0; b < 4; b++)
                if (image_black(row, col + b))
                    nibble |= 8 >> b;
            ps += hex[nibble];
        }
        ps += "\n";
    }
    ps += ">} imagemask\nshowpage\n";
    return ps;
}

// The dots the image makes at `dpi` across: each cell is dpi / 60 device
// columns of 720 / dpi units, and one pin row.
std::set<std::pair<int32_t, int32_t>> image_dots(int dpi)
{
    std::set<std::pair<int32_t, int32_t>> dots;
    int per_cell = dpi / 60;
    int step = units_across_per_inch / dpi;
    for (int row = 0; row < image_rows; row++)
        for (int col = 0; col < image_columns; col++)
            if (image_black(row, col))
                for (int j = 0; j < per_cell; j++)
                    dots.emplace(col * 12 + j * step, row * pin_pitch);
    return dots;
}

void expect_image(const std::string& stream_path, int dpi)
{
    std::string stream = read_file(stream_path);
    ASSERT_FALSE(stream.empty()) << stream_path << " is empty";
    printout paper = interpret_stream(stream);
    for (const stream_report& r : paper.reports)
        ADD_FAILURE() << "offset " << r.offset << ": " << r.what << " [" << r.excerpt << "]";
    EXPECT_EQ(paper.characters_skipped, 0u);
    for (const dot& d : paper.dots)
        ASSERT_EQ(d.strikes, 1) << "at (" << d.x << ", " << d.y << ")";
    auto want = image_dots(dpi);
    auto got = normalized_positions(paper);
    EXPECT_TRUE(want == got) << first_differences(want, got);
    // The page ends with a form feed: one 11-inch page, not a bit more.
    EXPECT_EQ(pages_for(paper, default_dpi), 1);
    EXPECT_EQ(paper.paper_end, 11 * units_down_per_inch);
}

class reference : public ::testing::TestWithParam<int> {
protected:
    std::string folder;
    std::string postscript;

    void SetUp() override
    {
        folder = temporary_folder("reference-" + std::to_string(GetParam()));
        postscript = folder + "/image.ps";
        write_file(postscript, image_postscript());
    }
};

TEST_P(reference, ghostscript_epson_device)
{
    std::string gs = find_program("gs");
    if (gs.empty())
        GTEST_SKIP() << "gs not found: install the Debian package ghostscript to run this check";
    int dpi = GetParam();
    std::string out = folder + "/gs.prn";
    std::string command = gs + " -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=epson -r" + std::to_string(dpi) +
                          "x72 -sOutputFile=" + out + " " + postscript + " 2>" + folder + "/gs.log";
    ASSERT_EQ(run_command(command), 0) << command << "\n" << read_file(folder + "/gs.log");
    expect_image(out, dpi);
}

// The 9-pin sample driver of CUPS is made from its driver file by ppdc.
std::string make_epson9_ppd(const std::string& folder, std::string* why)
{
    std::string ppdc = find_program("ppdc");
    const char* drivers[] = {"/usr/share/cups/drv/sample.drv"};
    std::string driver;
    for (const char* d : drivers)
        if (std::filesystem::exists(d))
            driver = d;
    if (ppdc.empty() || driver.empty()) {
        *why =
            "ppdc or /usr/share/cups/drv/sample.drv not found: install the Debian packages cups-ppdc and "
            "cups-common";
        return "";
    }
    std::string command = ppdc + " -d " + folder + " " + driver + " >" + folder + "/ppdc.log 2>&1";
    if (run_command(command) != 0 || !std::filesystem::exists(folder + "/epson9.ppd")) {
        *why = "ppdc could not make epson9.ppd: " + read_file(folder + "/ppdc.log");
        return "";
    }
    return folder + "/epson9.ppd";
}

TEST_P(reference, cups_rastertoepson_nine_pin_driver)
{
    std::string cupsfilter = find_program("cupsfilter");
    if (cupsfilter.empty() || !std::filesystem::exists("/usr/lib/cups/filter/rastertoepson"))
        GTEST_SKIP() << "cupsfilter or rastertoepson not found: install the Debian package cups to run this check";
    if (!std::filesystem::exists("/usr/lib/cups/filter/gstoraster"))
        GTEST_SKIP() << "gstoraster not found: install the Debian package cups-filters to run this check";
    std::string why;
    std::string ppd = make_epson9_ppd(folder, &why);
    if (ppd.empty())
        GTEST_SKIP() << why;
    int dpi = GetParam();
    std::string out = folder + "/cups.prn";
    // -e runs the driver's own filters, -m printer/foo stops at the printer's bytes.
    std::string command = cupsfilter + " -e -p " + ppd + " -m printer/foo -o Resolution=" + std::to_string(dpi) +
                          "x72dpi -o PageSize=Letter " + postscript + " >" + out + " 2>" + folder + "/cups.log";
    ASSERT_EQ(run_command(command), 0) << command << "\n" << read_file(folder + "/cups.log");
    expect_image(out, dpi);
}

INSTANTIATE_TEST_SUITE_P(encoders, reference, ::testing::Values(60, 120, 240),
                         [](const auto& info) { return std::to_string(info.param) + "x72"; });

}  // namespace
