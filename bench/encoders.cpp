// The PNG and PDF encoders tried for tessaro-view, on the same picture: the
// largest upright page drawn whole at one resolution, then encoded in memory
// by each, best of five. Built and run by bench/preview.sh where libpng,
// libspng and cairo are installed; not part of the program.
//
// Usage: encoders STREAM DPI
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include "preview/printer_model.h"
#include "preview/render.h"

namespace {

struct image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> grey;  // 255 bare paper
};

void png_to_memory(png_structp png, png_bytep bytes, png_size_t count)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(bytes), count);
}

void png_flush_nothing(png_structp) {}

std::string with_libpng(const image& im, int level, int filters)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0)
        return "";
    png_set_write_fn(png, &out, png_to_memory, png_flush_nothing);
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_IHDR(png, info, im.width, im.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int r = 0; r < im.height; r++)
        png_write_row(png, &im.grey[static_cast<std::size_t>(r) * im.width]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string with_libspng(const image& im, int level, int filter)
{
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, level);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, filter);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(im.width);
    ihdr.height = static_cast<uint32_t>(im.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    spng_set_ihdr(ctx, &ihdr);
    spng_encode_image(ctx, im.grey.data(), im.grey.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    int error = 0;
    void* png = spng_get_png_buffer(ctx, &size, &error);
    std::string out(static_cast<const char*>(png), size);
    free(png);
    spng_ctx_free(ctx);
    return out;
}

cairo_status_t cairo_to_memory(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* as_cairo(const image& im)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, im.width, im.height);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int r = 0; r < im.height; r++)
        for (int c = 0; c < im.width; c++)
            data[r * stride + c] = static_cast<unsigned char>(255 -
                                                              im.grey[static_cast<std::size_t>(r) * im.width + c]);
    cairo_surface_mark_dirty(s);
    return s;
}

std::string with_cairo_png(const image& im)
{
    cairo_surface_t* s = as_cairo(im);
    std::string out;
    cairo_surface_write_to_png_stream(s, cairo_to_memory, &out);
    cairo_surface_destroy(s);
    return out;
}

std::string with_cairo_pdf(const image& im, int dpi)
{
    cairo_surface_t* mask = as_cairo(im);
    std::string out;
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(cairo_to_memory, &out, im.width * 72.0 / dpi,
                                                               im.height * 72.0 / dpi);
    cairo_t* cr = cairo_create(pdf);
    cairo_scale(cr, 72.0 / dpi, 72.0 / dpi);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    cairo_surface_destroy(pdf);
    cairo_surface_destroy(mask);
    return out;
}

// The picture that tessaro-view itself writes, drawing included, into a file.
std::string with_tessaro_view(const printout& paper, picture_kind kind, int dpi)
{
    const char* path = kind == picture_kind::png ? "encoders-view.png" : "encoders-view.pdf";
    if (write_picture(paper, kind, dpi, path).status != write_status::written)
        return "";
    std::ifstream made(path, std::ios::binary | std::ios::ate);
    return std::string(static_cast<std::size_t>(made.tellg()), '\0');
}

void measure(const char* name, const std::function<std::string()>& encode)
{
    double best = 1e9;
    std::size_t size = 0;
    for (int run = 0; run < 5; run++) {
        auto start = std::chrono::steady_clock::now();
        size = encode().size();
        best = std::min(best,
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("  %-44s %8.1f ms %10zu bytes\n", name, best, size);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: encoders STREAM DPI\n");
        return 64;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    int dpi = std::atoi(argv[2]);
    printout paper = interpret_stream(bytes.str());
    image im;
    im.width = pixels_across(measure_paper(paper), dpi);
    im.height = static_cast<int>(pixels_down(paper.paper_end, dpi));
    im.grey.resize(static_cast<std::size_t>(im.width) * im.height);
    draw_ink(paper, dpi, 0, im.height, im.grey.data(), im.width);
    for (unsigned char& g : im.grey)
        g = static_cast<unsigned char>(255 - g);
    std::printf("%d dpi, %d x %d pixels; encoding only, except tessaro-view (drawing and all):\n", dpi, im.width,
                im.height);
    for (int level : {1, 3, 6})
        for (auto [filters, filter_name] :
             {std::pair{PNG_FILTER_NONE, "none"}, {PNG_FILTER_UP, "up"}, {PNG_ALL_FILTERS, "all"}}) {
            std::string name = "libpng level " + std::to_string(level) + ", filter " + filter_name;
            measure(name.c_str(), [&] { return with_libpng(im, level, filters); });
        }
    for (int level : {1, 6})
        for (auto [filter, filter_name] : {std::pair{SPNG_FILTER_CHOICE_NONE, "none"}, {SPNG_FILTER_CHOICE_UP, "up"}}) {
            std::string name = "libspng level " + std::to_string(level) + ", filter " + filter_name;
            measure(name.c_str(), [&] { return with_libspng(im, level, filter); });
        }
    measure("cairo PNG", [&] { return with_cairo_png(im); });
    measure("cairo PDF (one page, the whole paper)", [&] { return with_cairo_pdf(im, dpi); });
    measure("tessaro-view PNG (zlib level 3, threads)",
            [&] { return with_tessaro_view(paper, picture_kind::png, dpi); });
    measure("tessaro-view PDF (zlib level 3, threads)",
            [&] { return with_tessaro_view(paper, picture_kind::pdf, dpi); });
    return 0;
}
