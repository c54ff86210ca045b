// PNG jobs: the picture read whole as grey on white (transparency over
// white paper), its resolution from its pHYs chunk, then printed by PAPPL's
// image path through the raster callbacks.
#include "printer_app/png_job.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

}  // namespace

bool print_png(pappl_job_t* job, pappl_device_t* device, void*)
{
    const char* file = papplJobGetFilename(job);
    struct stat st {};
    if (file == nullptr || stat(file, &st) != 0)
        return refuse(job, "The picture cannot be read.");
    if (st.st_size > largest_picture_file)
        return refuse(job, "The PNG file is larger than the " + std::to_string(largest_picture_file >> 20) +
                               " MiB that this printer reads.");

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file) == 0)
        return refuse(job, std::string("The PNG picture is damaged: ") + image.message + ".");
    std::string size = std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels";
    if (image.width > largest_picture_side || image.height > largest_picture_side ||
        uint64_t{image.width} * image.height > largest_picture_pixels) {
        png_image_free(&image);
        return refuse(job, "The PNG picture of " + size + " is larger than this printer reads: at most " +
                               std::to_string(largest_picture_side) + " pixels a side and " +
                               std::to_string(largest_picture_pixels >> 20) + " Mi pixels.");
    }
    image.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    png_color white{255, 255, 255};
    if (png_image_finish_read(&image, &white, pixels.data(), 0, nullptr) == 0)
        return refuse(job, std::string("The PNG picture is damaged: ") + image.message + ".");

    pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, false);
    bool printed = papplJobFilterImage(job, device, options, pixels.data(), static_cast<int>(image.width),
                                       static_cast<int>(image.height), 1, pixels_per_inch(file), false);
    papplJobDeletePrintOptions(options);
    return printed;
}
