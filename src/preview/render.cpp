// The renderer: dot images for each fraction of a pixel, the ink of a band
// of rows, and the PNG and PDF files made with cairo.
#include "preview/render.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <numbers>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

namespace {

constexpr double dot_diameter_inches = 1.0 / 60.0;
constexpr double strike_cover = 0.75;
constexpr int darkest_strike_count = 8;  // past this many strikes a dot shows no paper anyway

struct surface_closer {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct context_closer {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using surface_handle = std::unique_ptr<cairo_surface_t, surface_closer>;
using context_handle = std::unique_ptr<cairo_t, context_closer>;

// The dot drawn with its centre at a fraction of a pixel, on a square of
// side pixels whose centre pixel holds the dot's centre.
struct dot_image {
    int reach;  // pixels from the centre pixel to the square's edge
    int side;
    std::vector<unsigned char> cover;
};

int dot_reach(int dpi)
{
    return static_cast<int>(std::ceil(dot_diameter_inches * dpi / 2.0)) + 1;
}

dot_image make_dot_image(int dpi, int fraction_across, int fraction_down)
{
    dot_image d;
    d.reach = dot_reach(dpi);
    d.side = 2 * d.reach + 1;
    d.cover.assign(static_cast<std::size_t>(d.side) * d.side, 0);
    surface_handle s(cairo_image_surface_create(CAIRO_FORMAT_A8, d.side, d.side));
    {
        context_handle cr(cairo_create(s.get()));
        cairo_set_source_rgba(cr.get(), 0, 0, 0, strike_cover);
        cairo_arc(cr.get(), d.reach + fraction_across / 240.0, d.reach + fraction_down / 216.0,
                  dot_diameter_inches * dpi / 2.0, 0, 2 * std::numbers::pi);
        cairo_fill(cr.get());
    }
    cairo_surface_flush(s.get());
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    int stride = cairo_image_surface_get_stride(s.get());
    for (int row = 0; row < d.side; row++)
        std::memcpy(&d.cover[static_cast<std::size_t>(row) * d.side], data + static_cast<std::size_t>(row) * stride,
                    d.side);
    return d;
}

// Ink on ink: the new strike covers its share of the paper still showing.
constexpr unsigned char add_ink(unsigned char under, unsigned char strike)
{
    return static_cast<unsigned char>(under + strike - (under * strike + 127) / 255);
}

// add_ink for every pair, since the inner loop of draw_ink runs once for
// every pixel of every dot.
struct ink_table {
    unsigned char sum[256][256];
};

const ink_table& ink_sums()
{
    static const ink_table table = [] {
        ink_table t{};
        for (int u = 0; u < 256; u++)
            for (int s = 0; s < 256; s++)
                t.sum[u][s] = add_ink(static_cast<unsigned char>(u), static_cast<unsigned char>(s));
        return t;
    }();
    return table;
}

}  // namespace

paper_size measure_paper(const printout& paper)
{
    int32_t width = std::max(minimum_paper_width, paper_margin + widest_column(paper) + paper_margin);
    return {width, paper.paper_end};
}

int32_t pixels_across(const paper_size& size, int dpi)
{
    return static_cast<int32_t>((static_cast<int64_t>(size.width) * dpi + units_across_per_inch - 1) /
                                units_across_per_inch);
}

int64_t pixels_down(int32_t units_down, int dpi)
{
    return (static_cast<int64_t>(units_down) * dpi + units_down_per_inch - 1) / units_down_per_inch;
}

void draw_ink(const printout& paper, int dpi, int64_t first_row, int rows, int width, unsigned char* ink, int stride)
{
    for (int r = 0; r < rows; r++)
        std::memset(ink + static_cast<std::size_t>(r) * stride, 0, width);
    const int reach = dot_reach(dpi);
    const int64_t last_row = first_row + rows - 1;
    // The first dot whose square can reach the band.
    int64_t lowest_y = (first_row - reach - 1) * units_down_per_inch / dpi - 1;
    auto it = std::lower_bound(paper.dots.begin(), paper.dots.end(), lowest_y,
                               [](const dot& d, int64_t y) { return d.y < y; });
    // One drawing per fraction of a pixel, made when first needed.
    std::vector<std::unique_ptr<dot_image>> images(static_cast<std::size_t>(units_across_per_inch) *
                                                   units_down_per_inch);
    const ink_table& sums = ink_sums();
    for (; it != paper.dots.end(); ++it) {
        int64_t across = static_cast<int64_t>(paper_margin + it->x) * dpi;
        int64_t down = static_cast<int64_t>(it->y) * dpi;
        int64_t centre_row = down / units_down_per_inch;
        if (centre_row - reach > last_row)
            break;
        if (centre_row + reach < first_row)
            continue;
        int64_t centre_column = across / units_across_per_inch;
        int fraction_across = static_cast<int>(across % units_across_per_inch);
        int fraction_down = static_cast<int>(down % units_down_per_inch);
        int key = fraction_across * units_down_per_inch + fraction_down;
        if (!images[key])
            images[key] = std::make_unique<dot_image>(make_dot_image(dpi, fraction_across, fraction_down));
        const dot_image& image = *images[key];
        int times = std::min<int>(it->strikes, darkest_strike_count);
        for (int r = 0; r < image.side; r++) {
            int64_t row = centre_row - image.reach + r;
            if (row < first_row || row > last_row)
                continue;
            unsigned char* line = ink + static_cast<std::size_t>(row - first_row) * stride;
            const unsigned char* cover = &image.cover[static_cast<std::size_t>(r) * image.side];
            for (int c = 0; c < image.side; c++) {
                int64_t column = centre_column - image.reach + c;
                if (column < 0 || column >= width || cover[c] == 0)
                    continue;
                for (int t = 0; t < times; t++)
                    line[column] = sums.sum[line[column]][cover[c]];
            }
        }
    }
}

// Writes the grey picture as an 8-bit grey PNG. libpng at a low compression
// level: a page of paper is mostly white, which compresses well at any
// level, and the encoder is most of the time a preview takes.
static bool write_grey_png(const char* path, const unsigned char* data, int width, int64_t height, int stride,
                           std::string& why)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        why = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        // libpng returns here after any failure while writing.
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        why = "the PNG could not be written";
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int64_t r = 0; r < height; r++)
        png_write_row(png, data + r * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

write_result write_png(const printout& paper, int dpi, const char* path)
{
    paper_size size = measure_paper(paper);
    int32_t width = pixels_across(size, dpi);
    int64_t height = std::max<int64_t>(1, pixels_down(size.length, dpi));
    if (width > 32767 || height > 32767 || static_cast<int64_t>(width) * height > picture_byte_limit)
        return {write_status::too_large,
                "the paper would be a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels, more than one PNG can hold here; lower --dpi or write a PDF"};
    surface_handle s(cairo_image_surface_create(CAIRO_FORMAT_A8, width, static_cast<int>(height)));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return {write_status::too_large, "no memory for a picture of " + std::to_string(width) + " x " +
                                             std::to_string(height) + " pixels; lower --dpi or write a PDF"};
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    int stride = cairo_image_surface_get_stride(s.get());
    draw_ink(paper, dpi, 0, static_cast<int>(height), width, data, stride);
    // A grey PNG shows the byte as brightness: paper is white, ink dark.
    for (int64_t r = 0; r < height; r++)
        for (int c = 0; c < width; c++)
            data[r * stride + c] = static_cast<unsigned char>(255 - data[r * stride + c]);
    std::string why;
    if (!write_grey_png(path, data, width, height, stride, why))
        return {write_status::cannot_write, why};
    return {write_status::written, "", 1};
}

int pages_for(const printout& paper, double page_inches)
{
    double inches = static_cast<double>(paper.paper_end) / units_down_per_inch;
    // A paper torn off at a perforation fills its last page exactly.
    int pages = static_cast<int>(std::ceil(inches / page_inches - 1e-9));
    return std::max(pages, 1);
}

write_result write_pdf(const printout& paper, int dpi, double page_inches, const char* path)
{
    paper_size size = measure_paper(paper);
    int32_t width = pixels_across(size, dpi);
    int pages = pages_for(paper, page_inches);
    auto page_first_row = [&](int page) { return static_cast<int64_t>(std::llround(page * page_inches * dpi)); };
    int64_t tallest = 0;
    for (int p = 0; p < pages; p++)
        tallest = std::max(tallest, page_first_row(p + 1) - page_first_row(p));
    if (width > 32767 || tallest > 32767 || static_cast<int64_t>(width) * tallest > picture_byte_limit)
        return {write_status::too_large, "a page would be a picture of " + std::to_string(width) + " x " +
                                             std::to_string(tallest) + " pixels; lower --dpi or --page-length"};
    double width_points = size.width * 72.0 / units_across_per_inch;
    surface_handle pdf(cairo_pdf_surface_create(path, width_points, page_inches * 72.0));
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS)
        return {write_status::cannot_write, cairo_status_to_string(cairo_surface_status(pdf.get()))};
    context_handle cr(cairo_create(pdf.get()));
    for (int p = 0; p < pages; p++) {
        int rows = static_cast<int>(page_first_row(p + 1) - page_first_row(p));
        surface_handle band(cairo_image_surface_create(CAIRO_FORMAT_A8, width, rows));
        if (cairo_surface_status(band.get()) != CAIRO_STATUS_SUCCESS)
            return {write_status::too_large, "no memory for a page picture; lower --dpi"};
        cairo_surface_flush(band.get());
        draw_ink(paper, dpi, page_first_row(p), rows, width, cairo_image_surface_get_data(band.get()),
                 cairo_image_surface_get_stride(band.get()));
        cairo_surface_mark_dirty(band.get());
        cairo_save(cr.get());
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
        cairo_scale(cr.get(), 72.0 / dpi, 72.0 / dpi);
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_mask_surface(cr.get(), band.get(), 0, 0);
        cairo_restore(cr.get());
        cairo_show_page(cr.get());
    }
    cr.reset();
    cairo_surface_finish(pdf.get());
    cairo_status_t status = cairo_surface_status(pdf.get());
    if (status != CAIRO_STATUS_SUCCESS)
        return {write_status::cannot_write, cairo_status_to_string(status)};
    return {write_status::written, "", pages};
}
