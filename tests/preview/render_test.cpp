// The picture: ink of single and double strikes, dot size and exact
// placement, the paper's size, PNG files that open, and PDF pages that
// open with the expected count and size and hold the same print as the PNG
// with nothing lost or doubled at the page breaks.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "preview/printer_model.h"
#include "preview/render.h"
#include "preview_helpers.h"

namespace {

printout paper_with(std::vector<dot> dots, int32_t paper_end)
{
    printout p;
    p.dots = std::move(dots);
    p.paper_end = paper_end;
    return p;
}

struct raster {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> ink;
    int at(int x, int y) const { return ink.at(static_cast<std::size_t>(y) * width + x); }
};

raster ink_of(const printout& p, int dpi, int64_t first_row, int rows)
{
    raster r;
    r.width = pixels_across(measure_paper(p), dpi);
    r.height = rows;
    r.ink.assign(static_cast<std::size_t>(r.width) * rows, 0xAB);
    draw_ink(p, dpi, first_row, rows, r.width, r.ink.data(), r.width);
    return r;
}

raster whole_paper(const printout& p, int dpi)
{
    return ink_of(p, dpi, 0, static_cast<int>(pixels_down(p.paper_end, dpi)));
}

// The inked pixels' box and the ink in it.
struct ink_box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    long total = 0;
};

ink_box box_of(const raster& r)
{
    ink_box b;
    for (int y = 0; y < r.height; y++)
        for (int x = 0; x < r.width; x++)
            if (r.at(x, y) > 0) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                b.total += r.at(x, y);
            }
    return b;
}

TEST(render, a_double_strike_is_darker_than_a_single_one)
{
    const int32_t y = 100;
    printout p = paper_with({{y, 0, 1}, {y, 400, 2}}, 300);
    raster r = whole_paper(p, 720);
    auto centre = [&](int32_t x) {
        return r.at(static_cast<int>((paper_margin + x) * 720 / 240), static_cast<int>(y * 720 / 216));
    };
    EXPECT_GT(centre(0), 150);
    EXPECT_LT(centre(0), 230);
    EXPECT_GT(centre(400), centre(0) + 20);
    EXPECT_EQ(r.at(0, 0), 0) << "bare paper has no ink";
}

TEST(render, a_dot_is_round_and_a_sixtieth_of_an_inch_across)
{
    printout p = paper_with({{108, 120, 1}}, 300);
    for (int dpi : {360, 720, 1440}) {
        ink_box b = box_of(whole_paper(p, dpi));
        int across = b.right - b.left + 1;
        int down = b.bottom - b.top + 1;
        EXPECT_NEAR(across, dpi / 60.0, 2) << dpi << " dpi";
        EXPECT_NEAR(down, across, 1) << dpi << " dpi";
    }
}

// Neighbouring pins overlap and neighbouring 60-dpi columns touch, as on
// paper, so lines print without white between their dots.
TEST(render, neighbouring_dots_leave_no_white_between_them)
{
    printout column = paper_with({{100, 0, 1}, {103, 0, 1}}, 300);
    raster r = whole_paper(column, 720);
    int x = paper_margin * 3;
    for (int y = 100 * 720 / 216; y <= 103 * 720 / 216; y++)
        EXPECT_GT(r.at(x, y), 100) << "between two pins at row " << y;
    printout row = paper_with({{100, 0, 1}, {100, 4, 1}}, 300);
    raster s = whole_paper(row, 720);
    int y = 100 * 720 / 216;
    for (int x2 = paper_margin * 3; x2 <= (paper_margin + 4) * 3; x2++)
        EXPECT_GT(s.at(x2, y), 30) << "between two columns at pixel " << x2;
}

// At the default resolution every column position of a 9-pin printer and
// every pin row is a whole number of pixels: a dot one unit further right
// is the same picture three pixels on, one pin lower the same ten pixels down.
TEST(render, positions_are_exact_at_the_default_resolution)
{
    ASSERT_EQ(default_dpi, 720);
    raster base = whole_paper(paper_with({{99, 100, 1}}, 300), default_dpi);
    raster right = whole_paper(paper_with({{99, 101, 1}}, 300), default_dpi);
    raster down = whole_paper(paper_with({{102, 100, 1}}, 300), default_dpi);
    ink_box b = box_of(base);
    ASSERT_GT(b.total, 0);
    for (int y = b.top; y <= b.bottom; y++)
        for (int x = b.left; x <= b.right; x++) {
            ASSERT_EQ(base.at(x, y), right.at(x + 3, y)) << x << "," << y;
            ASSERT_EQ(base.at(x, y), down.at(x, y + 10)) << x << "," << y;
        }
    EXPECT_EQ(box_of(right).total, b.total);
    EXPECT_EQ(box_of(down).total, b.total);
}

TEST(render, bands_of_rows_add_up_to_the_whole)
{
    // Drawing the paper in two bands gives the same pixels as in one, also
    // where the seam cuts a dot above, through or below its centre.
    std::vector<dot> dots;
    for (int i = 0; i < 40; i++)
        dots.push_back({static_cast<int32_t>(30 + i * 5), static_cast<int16_t>(i * 7), 1});
    printout p = paper_with(dots, 300);
    const int dpi = 250;
    int rows = static_cast<int>(pixels_down(300, dpi));
    raster whole = ink_of(p, dpi, 0, rows);
    int centre = dots[10].y * dpi / units_down_per_inch;
    for (int seam : {1, centre - 1, centre, centre + 1, centre + 2, rows - 1}) {
        raster upper = ink_of(p, dpi, 0, seam);
        raster lower = ink_of(p, dpi, seam, rows - seam);
        for (int y = 0; y < rows; y++)
            for (int x = 0; x < whole.width; x++)
                ASSERT_EQ(whole.at(x, y), y < seam ? upper.at(x, y) : lower.at(x, y - seam))
                    << "seam " << seam << " at " << x << "," << y;
    }
}

TEST(render, paper_is_at_least_letter_wide_and_as_wide_as_the_print)
{
    EXPECT_EQ(measure_paper(paper_with({{36, 10, 1}}, 400)).width, minimum_paper_width);
    paper_size wide = measure_paper(paper_with({{36, 2559, 1}}, 400));
    EXPECT_EQ(wide.width, paper_margin + 2560 + paper_margin);
    EXPECT_EQ(wide.length, 400);
}

// ---- Files ----------------------------------------------------------------

struct surface_closer {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// A grey picture as brightness values, from a PNG file.
raster read_png(const std::string& path)
{
    raster r;
    std::unique_ptr<cairo_surface_t, surface_closer> s(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return r;
    r.width = cairo_image_surface_get_width(s.get());
    r.height = cairo_image_surface_get_height(s.get());
    int stride = cairo_image_surface_get_stride(s.get());
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    cairo_format_t format = cairo_image_surface_get_format(s.get());
    r.ink.resize(static_cast<std::size_t>(r.width) * r.height);
    for (int y = 0; y < r.height; y++)
        for (int x = 0; x < r.width; x++) {
            const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
            r.ink[static_cast<std::size_t>(y) * r.width + x] =
                format == CAIRO_FORMAT_A8 ? row[x] : row[4 * x];  // grey: any colour channel
        }
    return r;
}

// A binary grey PGM as pdftoppm writes it.
raster read_pgm(const std::string& path)
{
    raster r;
    std::string s = read_file(path);
    int max = 0;
    int used = 0;
    if (std::sscanf(s.c_str(), "P5 %d %d %d%n", &r.width, &r.height, &max, &used) != 3 || max != 255)
        return raster{};
    std::size_t start = static_cast<std::size_t>(used) + 1;
    if (s.size() < start + static_cast<std::size_t>(r.width) * r.height)
        return raster{};
    r.ink.assign(s.begin() + static_cast<long>(start), s.begin() + static_cast<long>(start) + r.width * r.height);
    return r;
}

// A column of dots from the first line down through 14 inches, with pins
// falling on the 11-inch perforation, and at the side a dot right on it and
// one a unit above it.
printout tall_print()
{
    bytes s = esc({27, 'A', 8});
    for (int band = 0; band < 14 * 9; band++)
        s += esc({27, 'K', 3, 0, 0xFF, 0x00, band % 2 ? 0xAA : 0x55, 10});
    printout p = interpret_stream(s);
    p.dots.push_back({11 * units_down_per_inch, 400, 1});
    p.dots.push_back({11 * units_down_per_inch - 1, 600, 1});
    std::sort(p.dots.begin(), p.dots.end(),
              [](const dot& a, const dot& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return p;
}

TEST(render_files, png_opens_with_the_paper_size)
{
    std::string folder = temporary_folder("png");
    printout p = tall_print();
    const int dpi = 100;
    write_result w = write_png(p, dpi, (folder + "/tall.png").c_str());
    ASSERT_EQ(w.status, write_status::written) << w.why;
    raster r = read_png(folder + "/tall.png");
    ASSERT_GT(r.width, 0) << "the PNG does not open";
    EXPECT_EQ(r.width, 850);
    EXPECT_EQ(r.height, pixels_down(p.paper_end, dpi));
    EXPECT_EQ(r.at(0, 0), 255);
    EXPECT_LT(r.at(paper_margin * dpi / 240, 36 * dpi / 216), 160) << "the first dot is missing";
}

TEST(render_files, png_too_large_for_one_picture_is_refused)
{
    printout p = paper_with({{36, 0, 1}}, 200 * units_down_per_inch);
    write_result w = write_png(p, 720, "/nonexistent-folder/never.png");
    EXPECT_EQ(w.status, write_status::too_large);
    EXPECT_NE(w.why.find("PDF"), std::string::npos);
}

TEST(render_files, pdf_pages_have_the_count_and_size_asked_for)
{
    std::string pdfinfo = find_program("pdfinfo");
    if (pdfinfo.empty())
        GTEST_SKIP() << "pdfinfo not found: install the Debian package poppler-utils to run this check";
    std::string folder = temporary_folder("pdfinfo");
    printout p = tall_print();
    struct {
        double inches;
        int pages;
        const char* size;
    } cases[] = {{11, 2, "612 x 792 pts"}, {12, 2, "612 x 864 pts"}, {6, 3, "612 x 432 pts"}};
    for (const auto& c : cases) {
        std::string pdf = folder + "/tall-" + std::to_string(c.pages) + ".pdf";
        write_result w = write_pdf(p, 100, c.inches, pdf.c_str());
        ASSERT_EQ(w.status, write_status::written) << w.why;
        EXPECT_EQ(w.pages, c.pages);
        ASSERT_EQ(run_command(pdfinfo + " " + pdf + " >" + folder + "/info.txt 2>&1"), 0)
            << read_file(folder + "/info.txt");
        std::string info = read_file(folder + "/info.txt");
        EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Page size:       " + std::string(c.size)), std::string::npos) << info;
    }
}

// The PDF's pages, laid one under the other, are the PNG of the same paper:
// the print flows across each perforation with no dot lost or doubled.
// pdftocairo draws a page image pixel for pixel; pdftoppm's own renderer
// resamples images a little even at their own resolution, so it only has to
// agree on the ink of each page.
TEST(render_files, pdf_pages_laid_end_to_end_are_the_png)
{
    std::string pdftocairo = find_program("pdftocairo");
    std::string pdftoppm = find_program("pdftoppm");
    if (pdftocairo.empty() || pdftoppm.empty())
        GTEST_SKIP() << "pdftocairo or pdftoppm not found: install the Debian package poppler-utils to run this check";
    std::string folder = temporary_folder("pdf-pages");
    printout p = tall_print();
    const int dpi = 144;
    const int page_rows = 11 * dpi;
    ASSERT_EQ(write_png(p, dpi, (folder + "/tall.png").c_str()).status, write_status::written);
    ASSERT_EQ(write_pdf(p, dpi, 11.0, (folder + "/tall.pdf").c_str()).status, write_status::written);
    std::string r = " -r " + std::to_string(dpi) + " -gray " + folder + "/tall.pdf " + folder;
    ASSERT_EQ(run_command(pdftocairo + " -png" + r + "/cairo 2>" + folder + "/log"), 0) << read_file(folder + "/log");
    ASSERT_EQ(run_command(pdftoppm + r + "/splash 2>" + folder + "/log"), 0) << read_file(folder + "/log");
    raster png = read_png(folder + "/tall.png");
    ASSERT_GT(png.width, 0);
    ASSERT_GT(png.height, page_rows);
    for (int page = 0; page < 2; page++) {
        raster exact = read_png(folder + "/cairo-" + std::to_string(page + 1) + ".png");
        raster splash = read_pgm(folder + "/splash-" + std::to_string(page + 1) + ".pgm");
        ASSERT_EQ(exact.width, png.width);
        ASSERT_EQ(exact.height, page_rows);
        ASSERT_EQ(splash.width, png.width);
        ASSERT_EQ(splash.height, page_rows);
        long png_ink = 0;
        long splash_ink = 0;
        int worst = 0;
        for (int y = 0; y < page_rows; y++)
            for (int x = 0; x < png.width; x++) {
                int paper_row = page * page_rows + y;
                int from_png = paper_row < png.height ? png.at(x, paper_row) : 255;
                worst = std::max(worst, std::abs(exact.at(x, y) - from_png));
                png_ink += 255 - from_png;
                splash_ink += 255 - splash.at(x, y);
            }
        EXPECT_LE(worst, 1) << "page " << page + 1 << " differs from its rows of the PNG";
        EXPECT_NEAR(static_cast<double>(splash_ink), static_cast<double>(png_ink), png_ink * 0.02)
            << "page " << page + 1;
    }
    // The dots on the perforation show on both pages.
    for (int32_t x : {400, 600}) {
        int column = (paper_margin + x) * dpi / 240;
        EXPECT_LT(read_png(folder + "/cairo-1.png").at(column, page_rows - 1), 200) << x;
        EXPECT_LT(read_png(folder + "/cairo-2.png").at(column, 0), 200) << x;
    }
}

}  // namespace
