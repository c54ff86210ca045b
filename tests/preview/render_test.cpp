// The picture: ink of single and double strikes, dot size and exact
// placement, the paper's size, PNG files that open, and PDF pages that
// open with the expected count and size and hold the same print as the PNG
// with nothing lost or doubled at the page breaks.
#include <cstdio>
#include <filesystem>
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
    draw_ink(p, dpi, first_row, rows, r.ink.data(), r.width);
    return r;
}

raster whole_paper(const printout& p, int dpi)
{
    return ink_of(p, dpi, 0, static_cast<int>(pixels_down(p.paper_end, dpi)));
}

write_result write_png(const printout& p, int dpi, const char* path)
{
    return write_picture(p, picture_kind::png, dpi, path);
}

write_result write_pdf(const printout& p, int dpi, const char* path)
{
    return write_picture(p, picture_kind::pdf, dpi, path);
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
    printout p = paper_with({{y, 0, 1}, {y, 1200, 2}}, 300);
    raster r = whole_paper(p, 720);
    auto centre = [&](int32_t x) { return r.at(static_cast<int>(paper_margin + x), static_cast<int>(y * 720 / 216)); };
    EXPECT_GT(centre(0), 150);
    EXPECT_LT(centre(0), 230);
    EXPECT_GT(centre(1200), centre(0) + 20);
    EXPECT_EQ(r.at(0, 0), 0) << "bare paper has no ink";
}

TEST(render, a_dot_is_round_and_a_pin_across)
{
    printout p = paper_with({{108, 360, 1}}, 300);
    for (int dpi : {240, 360, 720, 1440}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        ink_box b = box_of(whole_paper(p, dpi));
        int across = b.right - b.left + 1;
        int down = b.bottom - b.top + 1;
        EXPECT_NEAR(across, dpi / 72.0, 2);
        EXPECT_NEAR(down, across, 1);
    }
}

// The dots of neighbouring pins (1/72 inch apart) touch, as do the columns
// of a 120-dpi image; those of a 60-dpi image (1/60 inch apart) stand a
// little apart, as on paper.
TEST(render, dots_touch_at_the_pin_pitch_and_stand_apart_at_60_dpi)
{
    const int dpi = 720;
    raster pins = whole_paper(paper_with({{100, 0, 1}, {103, 0, 1}}, 300), dpi);
    for (int y = 100 * dpi / 216; y <= 103 * dpi / 216; y++)
        EXPECT_GT(pins.at(paper_margin, y), 100) << "between two pins at row " << y;
    const int row = 100 * dpi / 216;
    raster at_120 = whole_paper(paper_with({{100, 0, 1}, {100, 6, 1}}, 300), dpi);
    for (int x = paper_margin; x <= paper_margin + 6; x++)
        EXPECT_GT(at_120.at(x, row), 100) << "between two 120-dpi columns at pixel " << x;
    raster at_60 = whole_paper(paper_with({{100, 0, 1}, {100, 12, 1}}, 300), dpi);
    EXPECT_EQ(at_60.at(paper_margin + 6, row), 0) << "paper between two 60-dpi columns";
    EXPECT_GT(at_60.at(paper_margin + 4, row), 0);
}

// At 720 dpi every column position of a 9-pin printer and every pin row is
// a whole number of pixels: a dot one unit further right is the same
// picture a pixel on, one pin lower the same ten pixels down. At the
// default resolution so is every column of 240 dpi (three units).
TEST(render, positions_are_exact_at_720_and_at_240_dpi)
{
    struct exact_case {
        int dpi;
        int32_t across, down;  // units the dot moves
        int columns, rows;     // pixels the picture moves
    } cases[] = {{720, 1, 0, 1, 0}, {720, 0, 3, 0, 10}, {240, 3, 0, 1, 0}, {240, 12, 0, 4, 0}, {240, 9, 0, 3, 0}};
    for (const exact_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.across << " across, " << c.down << " down");
        raster base = whole_paper(paper_with({{99, 300, 1}}, 300), c.dpi);
        raster moved = whole_paper(paper_with({{99 + c.down, static_cast<int16_t>(300 + c.across), 1}}, 300), c.dpi);
        ink_box b = box_of(base);
        ASSERT_GT(b.total, 0);
        for (int y = b.top; y <= b.bottom; y++)
            for (int x = b.left; x <= b.right; x++)
                ASSERT_EQ(base.at(x, y), moved.at(x + c.columns, y + c.rows)) << x << "," << y;
        EXPECT_EQ(box_of(moved).total, b.total);
    }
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

// The paper is the carriage and a quarter inch on either side, whatever
// the print: the picture shows what fits on the line.
TEST(render, paper_is_as_wide_as_the_carriage)
{
    printout narrow = paper_with({{36, 10, 1}}, 400);
    narrow.carriage = 8 * units_across_per_inch;
    EXPECT_EQ(measure_paper(narrow).width, 8 * units_across_per_inch + 2 * paper_margin);
    printout wide = paper_with({{36, 10, 1}}, 400);
    EXPECT_EQ(measure_paper(wide).width, wide_carriage + 2 * paper_margin);
    EXPECT_EQ(measure_paper(wide).length, 400);
    EXPECT_EQ(pixels_across(measure_paper(wide), 240), 3384);  // 14.1 inches
}

// A 60-dpi band of 640 columns (10 2/3 inches) on an 8-inch carriage: the
// picture is 8.5 inches wide, its first 480 columns are drawn up to the
// margin, and nothing lies right of it.
TEST(render, dots_past_the_carriage_are_not_drawn)
{
    model_limits eight_inches;
    eight_inches.carriage = 8 * units_across_per_inch;
    printout p = interpret_stream(esc({27, 'K', 128, 2}) + std::string(640, '\xFF'), eight_inches);
    raster r = whole_paper(p, 720);
    ASSERT_EQ(r.width, 8 * 720 + 2 * paper_margin);
    const int margin_column = paper_margin + 8 * 720;
    const int last_dot = paper_margin + 479 * 12;
    const int pin_row = 36 * 720 / 216;
    EXPECT_GT(r.at(last_dot, pin_row), 150) << "the last column before the margin";
    EXPECT_GT(r.at(paper_margin, pin_row), 150) << "the first column";
    for (int y = 0; y < r.height; y++)
        for (int x = margin_column; x < r.width; x++)
            ASSERT_EQ(r.at(x, y), 0) << "ink right of the margin at " << x << "," << y;
    EXPECT_EQ(p.dots_past_margin, 160u * 8);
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
            r.ink[static_cast<std::size_t>(y) * r.width + x] = format == CAIRO_FORMAT_A8
                                                                   ? row[x]
                                                                   : row[4 * x];  // grey: any colour channel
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
// one a unit above it; on forms of the printer's switches, 11 inches
// unless asked.
printout tall_print(int form_inches = 11)
{
    bytes s = esc({27, 'A', 8});
    for (int band = 0; band < 14 * 9; band++)
        s += esc({27, 'K', 3, 0, 0xFF, 0x00, band % 2 ? 0xAA : 0x55, 10});
    model_limits limits;
    limits.form_length = form_inches * units_down_per_inch;
    printout p = interpret_stream(s, limits);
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
    EXPECT_EQ(r.width, 1410);  // 14.1 inches
    EXPECT_EQ(r.height, pixels_down(p.paper_end, dpi));
    EXPECT_EQ(r.at(0, 0), 255);
    EXPECT_LT(r.at(paper_margin * dpi / 720, 36 * dpi / 216), 160) << "the first dot is missing";
}

TEST(render_files, a_picture_past_the_pixel_limit_is_refused_before_it_is_written)
{
    std::string folder = temporary_folder("too-large");
    printout p = paper_with({{36, 0, 1}}, 200 * units_down_per_inch);
    for (picture_kind kind : {picture_kind::png, picture_kind::pdf}) {
        SCOPED_TRACE(kind == picture_kind::png ? "png" : "pdf");
        std::string path = folder + "/never";
        write_result w = write_picture(p, kind, 720, path.c_str());
        EXPECT_EQ(w.status, write_status::too_large);
        EXPECT_FALSE(std::filesystem::exists(path));
        // The message names the highest resolution that fits.
        int fits = 0;
        std::size_t at = w.why.find("--dpi=");
        ASSERT_NE(at, std::string::npos) << w.why;
        fits = std::atoi(w.why.c_str() + at + 6);
        EXPECT_EQ(check_picture_size(p, kind, fits).status, write_status::written) << w.why;
        EXPECT_EQ(check_picture_size(p, kind, fits + 1).status, write_status::too_large);
    }
}

TEST(render_files, pdf_pages_have_the_count_and_size_asked_for)
{
    std::string pdfinfo = find_program("pdfinfo");
    if (pdfinfo.empty())
        GTEST_SKIP() << "pdfinfo not found: install the Debian package poppler-utils to run this check";
    std::string folder = temporary_folder("pdfinfo");
    struct {
        int inches;
        int pages;
        const char* size;
    } cases[] = {{11, 2, "1015.2 x 792 pts"}, {12, 2, "1015.2 x 864 pts"}, {6, 3, "1015.2 x 432 pts"}};
    for (const auto& c : cases) {
        std::string pdf = folder + "/tall-" + std::to_string(c.pages) + ".pdf";
        write_result w = write_pdf(tall_print(c.inches), 100, pdf.c_str());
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
// the print flows across each perforation with no dot lost or doubled, and
// the PNG's only other pixels are the dashes of the perforation, on bare
// paper of the new form's first row. pdftocairo draws a page image pixel for pixel; pdftoppm's own renderer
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
    const int dpi = default_dpi;
    const int page_rows = 11 * dpi;
    ASSERT_EQ(write_png(p, dpi, (folder + "/tall.png").c_str()).status, write_status::written);
    ASSERT_EQ(write_pdf(p, dpi, (folder + "/tall.pdf").c_str()).status, write_status::written);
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
        int dashes = 0;
        for (int y = 0; y < page_rows; y++)
            for (int x = 0; x < png.width; x++) {
                int paper_row = page * page_rows + y;
                int from_png = paper_row < png.height ? png.at(x, paper_row) : 255;
                if (page > 0 && y == 0 && from_png == perforation_shade && exact.at(x, y) == 255) {
                    dashes++;
                    continue;
                }
                worst = std::max(worst, std::abs(exact.at(x, y) - from_png));
                png_ink += 255 - from_png;
                splash_ink += 255 - splash.at(x, y);
            }
        EXPECT_LE(worst, 1) << "page " << page + 1 << " differs from its rows of the PNG";
        if (page > 0) {
            EXPECT_GT(dashes, png.width / 2) << "the perforation above page " << page + 1 << " is not drawn";
        }
        EXPECT_NEAR(static_cast<double>(splash_ink), static_cast<double>(png_ink), png_ink * 0.02)
            << "page " << page + 1;
    }
    // The dots on the perforation show on both pages: their centres lie on
    // the corner of a pixel, which the dot shares with the pixels beside it.
    raster first = read_png(folder + "/cairo-1.png");
    raster second = read_png(folder + "/cairo-2.png");
    for (int32_t x : {400, 600}) {
        int column = (paper_margin + x) * dpi / 720;
        auto darkest = [column](const raster& page, int row) {
            return std::min(page.at(column - 1, row), page.at(column, row));
        };
        EXPECT_LT(darkest(first, page_rows - 1), 200) << x;
        EXPECT_LT(darkest(second, 0), 200) << x;
    }
}

}  // namespace
