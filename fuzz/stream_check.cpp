// The stream checker of the fuzz targets: walks the stream band by band.
#include "stream_check.h"

#include <vector>

#include "base/options.h"

namespace {

std::string at(const char* what, size_t offset)
{
    return std::string(what) + " at offset " + std::to_string(offset);
}

bool starts_with(const std::string& s, size_t offset, const std::string& piece)
{
    return s.compare(offset, piece.size(), piece) == 0;
}

}  // namespace

std::string check_stream(const std::string& stream, const stream_shape& shape)
{
    const std::string& band_start = shape.band_start;
    const std::string page_end = {10, 27, '@'};
    size_t p = 0;
    if (shape.form_sixths > 0) {
        bool inches = shape.form_sixths % 6 == 0;
        const std::string form = inches ? std::string{27, '2', 27, 'C', 0, static_cast<char>(shape.form_sixths / 6)}
                                        : std::string{27, '2', 27, 'C', static_cast<char>(shape.form_sixths)};
        if (!starts_with(stream, 0, form))
            return at("a page on forms does not begin with its form length", 0);
        p = form.size();
    } else if (shape.size_4_feeds) {
        if (!starts_with(stream, 0, "\n\n"))
            return at("size 4 does not begin with LF LF", 0);
        p = 2;
    }
    std::vector<std::string> bands;
    bool ended = false;
    while (p < stream.size() && !ended) {
        if (starts_with(stream, p, band_start)) {
            const std::string& image = shape.image;
            size_t header = band_start.size() + 1 + image.size() + 2;
            if (p + header > stream.size())
                return at("band header cut off", p);
            unsigned char feed = static_cast<unsigned char>(stream[p + band_start.size()]);
            if (feed != 10 && feed != 13)
                return at("band header without LF or CR", p);
            if (!starts_with(stream, p + band_start.size() + 1, image))
                return at("band without its image command", p);
            int n = static_cast<unsigned char>(stream[p + header - 2]) +
                    256 * static_cast<unsigned char>(stream[p + header - 1]);
            if (n != shape.columns)
                return at("band announces the wrong column count", p);
            size_t data = static_cast<size_t>(n) * static_cast<size_t>(shape.bytes_per_column);
            if (p + header + data > stream.size())
                return at("band shorter than it announces", p);
            bands.push_back(stream.substr(p, header + data));
            p += header + data;
        } else if (shape.form_sixths == 0 && starts_with(stream, p, page_end)) {
            ended = true;
            p += 3;
        } else if (shape.form_sixths > 0 && starts_with(stream, p, std::string{27, '@'})) {
            ended = true;  // after the feeds on to the next top of form
            p += 2;
        } else if (shape.form_sixths > 0 && stream[p] == 12) {
            p++;  // FF: a band row on to the next form, or the page on to the next top of form
        } else if (stream[p] == 10) {
            p++;  // the line feed of a skipped band
        } else {
            return at("byte that starts no band", p);
        }
    }
    if (!ended)
        return "no page end";
    std::string rest = stream.substr(p);
    bool closing_feeds = shape.size_4_feeds && !shape.stopped && shape.form_sixths == 0;
    if (rest != (closing_feeds ? "\n\n" : ""))
        return at("bytes after the page end", p);
    if (static_cast<int>(bands.size()) != shape.polls)
        return "bands and keyboard polls differ: " + std::to_string(bands.size()) + " bands, " +
               std::to_string(shape.polls) + " polls";
    if (shape.double_strike) {
        // Each band is struck again on the same line, unless Escape came
        // right after its first strike.
        size_t i = 0;
        for (; i + 1 < bands.size(); i += 2) {
            std::string again = bands[i];
            again[shape.band_start.size()] = 13;
            if (bands[i + 1] != again)
                return "band " + std::to_string(i + 1) + " is not the second strike of band " + std::to_string(i);
        }
        if (i < bands.size() && !shape.stopped)
            return "the last band has no second strike";
    }
    return "";
}

stream_shape shape_of_run()
{
    static const int columns_by_size[6] = {0, 500, 530, 640, 640, 640};
    static const int columns_on_8_inches[6] = {0, 480, 480, 640, 640, 640};
    int size = global.selection;
    stream_shape shape{};
    shape.columns = (extension.narrow_carriage ? columns_on_8_inches : columns_by_size)[size];
    shape.squeezed = extension.narrow_carriage && size >= 3;
    shape.band_start = {27, 'A', 8};
    shape.bytes_per_column = 1;
    if (extension.pins == 24) {
        // Three dot columns to each 1/60 inch; squeezed, 960 at 120 dpi.
        shape.band_start = {27, '3', 20};
        shape.image = {27, '*', static_cast<char>(shape.squeezed ? 33 : 39)};
        shape.columns = shape.squeezed ? 960 : 3 * shape.columns;
        shape.bytes_per_column = 3;
    } else if (shape.squeezed) {
        shape.image = {27, '*', 4};
    } else if (extension.high_quality) {
        shape.image = {27, 'L'};
        shape.columns *= 2;
    } else {
        shape.image = {27, 'K'};
    }
    shape.double_strike = global.double_strike == 1;
    shape.size_4_feeds = size == 4 && global.cut_columns == 0;
    shape.form_sixths = extension.form_sixths;
    return shape;
}
