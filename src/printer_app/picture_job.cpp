// Picture jobs: the picture read whole as grey (a PNG's transparency over
// white paper), its resolution from the file, then printed by PAPPL's image
// path through the raster callbacks.
#include "printer_app/picture_job.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

// After jpeglib.h, which it needs.
#include <jerror.h>
#include <png.h>
#include <sys/stat.h>

namespace {

uint32_t be32(const unsigned char* b)
{
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// The picture's pixels per inch from its pHYs chunk, read from the chunks
// before the first IDAT; 0 when it has none, or when it is not the same
// across and down (PAPPL's image path takes one resolution: the picture is
// then scaled to the page).
int pixels_per_inch(const char* file)
{
    FILE* f = std::fopen(file, "rb");
    if (f == nullptr)
        return 0;
    int ppi = 0;
    unsigned char chunk[8];
    // Past the signature, one chunk at a time, until IDAT or the end.
    if (std::fseek(f, 8, SEEK_SET) == 0) {
        while (std::fread(chunk, 1, 8, f) == 8 && std::memcmp(chunk + 4, "IDAT", 4) != 0) {
            uint32_t length = be32(chunk);
            if (std::memcmp(chunk + 4, "pHYs", 4) == 0 && length == 9) {
                unsigned char phys[9];
                if (std::fread(phys, 1, 9, f) == 9 && phys[8] == 1 && be32(phys) == be32(phys + 4))
                    ppi = static_cast<int>((be32(phys) * 254ULL + 5000) / 10000);  // per metre to per inch
                break;
            }
            if (length > 0x7fffffff || std::fseek(f, static_cast<long>(length) + 4, SEEK_CUR) != 0)
                break;
        }
    }
    std::fclose(f);
    return ppi;
}

// Fails the job with `message` as its reason.
bool refuse(pappl_job_t* job, const std::string& message)
{
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "%s", message.c_str());
    return false;
}

// The problem with a picture file of `kind` before it is read: none, or
// that it cannot be read or is too large.
std::string file_problem(const char* file, const char* kind)
{
    struct stat st {};
    if (file == nullptr || stat(file, &st) != 0)
        return "The picture cannot be read.";
    if (st.st_size > largest_picture_file)
        return std::string("The ") + kind + " file is larger than the " + std::to_string(largest_picture_file >> 20) +
               " MiB that this printer reads.";
    return {};
}

// The problem with a picture of `width` x `height` pixels: none, or that it
// is larger than this printer reads.
std::string size_problem(const char* kind, unsigned long long width, unsigned long long height)
{
    if (width <= largest_picture_side && height <= largest_picture_side && width * height <= largest_picture_pixels)
        return {};
    return std::string("The ") + kind + " picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is larger than this printer reads: at most " + std::to_string(largest_picture_side) +
           " pixels a side and " + std::to_string(largest_picture_pixels >> 20) + " Mi pixels.";
}

// Prints the grey picture: one byte a pixel, 0 black.
bool print_grey(pappl_job_t* job, pappl_device_t* device, const std::vector<unsigned char>& pixels, unsigned width,
                unsigned height, int ppi)
{
    pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, false);
    bool printed = papplJobFilterImage(job, device, options, pixels.data(), static_cast<int>(width),
                                       static_cast<int>(height), 1, ppi, false);
    papplJobDeletePrintOptions(options);
    return printed;
}

// libjpeg's errors end the read at its setjmp with the message kept; a
// file that ends early is an error too (libjpeg would fill the rest grey).
struct jpeg_failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpeg_failed(j_common_ptr info)
{
    auto* failure = reinterpret_cast<jpeg_failure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->jump, 1);
}

void jpeg_warned(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        jpeg_failed(info);
}

// Reads the JPEG picture in `f` as grey into `pixels`; the problem, or
// empty. Nothing with a destructor lives in this frame, which libjpeg's
// errors leave by longjmp.
void read_jpeg(FILE* f, std::vector<unsigned char>& pixels, unsigned& width, unsigned& height, int& ppi,
               std::string& problem)
{
    jpeg_decompress_struct info;
    jpeg_failure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_failed;
    failure.manager.emit_message = jpeg_warned;
    failure.message[0] = 0;
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_decompress(&info);
        problem.assign("The JPEG picture is damaged: ").append(failure.message).append(".");
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    problem = size_problem("JPEG", info.image_width, info.image_height);
    if (!problem.empty()) {
        jpeg_destroy_decompress(&info);
        return;
    }
    if (info.density_unit == 1 && info.X_density == info.Y_density)
        ppi = info.X_density;
    else if (info.density_unit == 2 && info.X_density == info.Y_density)
        ppi = (info.X_density * 254 + 50) / 100;  // per centimetre to per inch
    info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    pixels.resize(static_cast<size_t>(width) * height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * width;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

}  // namespace

bool print_jpeg(pappl_job_t* job, pappl_device_t* device, void*)
{
    const char* file = papplJobGetFilename(job);
    std::string problem = file_problem(file, "JPEG");
    if (!problem.empty())
        return refuse(job, problem);
    FILE* f = std::fopen(file, "rb");
    if (f == nullptr)
        return refuse(job, "The picture cannot be read.");
    std::vector<unsigned char> pixels;
    unsigned width = 0;
    unsigned height = 0;
    int ppi = 0;
    read_jpeg(f, pixels, width, height, ppi, problem);
    std::fclose(f);
    if (!problem.empty())
        return refuse(job, problem);
    return print_grey(job, device, pixels, width, height, ppi);
}

bool print_png(pappl_job_t* job, pappl_device_t* device, void*)
{
    const char* file = papplJobGetFilename(job);
    if (std::string problem = file_problem(file, "PNG"); !problem.empty())
        return refuse(job, problem);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file) == 0)
        return refuse(job, std::string("The PNG picture is damaged: ") + image.message + ".");
    if (std::string problem = size_problem("PNG", image.width, image.height); !problem.empty()) {
        png_image_free(&image);
        return refuse(job, problem);
    }
    image.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    png_color white{255, 255, 255};
    if (png_image_finish_read(&image, &white, pixels.data(), 0, nullptr) == 0)
        return refuse(job, std::string("The PNG picture is damaged: ") + image.message + ".");

    return print_grey(job, device, pixels, image.width, image.height, pixels_per_inch(file));
}
