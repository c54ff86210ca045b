// The renderer: dot images for each fraction of a pixel, the ink of the
// paper's rows, and the PNG and PDF files, written here around image data
// that zlib compresses on several threads, a strip of rows at a time.
#include "preview/render.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numeric>

#include <zlib.h>

#include "preview/zlib_blocks.h"

namespace {

constexpr double dot_diameter_inches = 1.0 / 72.0;  // dot_reach counts with its radius, 1/144 inch
constexpr double strike_cover = 0.75;
constexpr int darkest_strike_count = 8;  // past this many strikes a dot shows no paper anyway

constexpr int dot_reach(int dpi)
{
    // The radius, 1/144 inch, rounded up, and a pixel for the disc's edge.
    return (dpi + 143) / 144 + 1;
}

// The dot drawn with its centre at a fraction of a pixel: for each row from
// `reach` above the pixel that holds the centre to `reach` below it, the
// run of pixels it covers and how much of each.
struct dot_image {
    struct span {
        int first;  // columns from the centre pixel
        int count;
        int at;  // of its first cover in `covers`
    };
    int reach = 0;
    int top = 0, bottom = -1;  // the rows (from the centre row) that it covers at all
    std::vector<span> rows;
    std::vector<unsigned char> covers;
    // The covers of t strikes, as `covers` is of one: made when first needed.
    std::vector<unsigned char> struck[darkest_strike_count + 1];
};

// The disc of the dot over the pixels around the one that holds its
// centre, its edge pixels partly covered: each pixel's share of the disc,
// sampled at 16 x 16 points, times the share of the paper a strike covers.
dot_image make_dot_image(int dpi, int fraction_across, int fraction_down)
{
    constexpr int samples = 16;
    dot_image d;
    d.reach = dot_reach(dpi);
    // The centre, in pixels from the corner of the centre pixel.
    const double centre_x = fraction_across / static_cast<double>(units_across_per_inch);
    const double centre_y = fraction_down / static_cast<double>(units_down_per_inch);
    const double radius = dot_diameter_inches * dpi / 2.0;
    for (int row = -d.reach; row <= d.reach; row++) {
        dot_image::span span{0, 0, static_cast<int>(d.covers.size())};
        for (int column = -d.reach; column <= d.reach; column++) {
            int inside = 0;
            for (int i = 0; i < samples; i++)
                for (int j = 0; j < samples; j++) {
                    double dx = column + (j + 0.5) / samples - centre_x;
                    double dy = row + (i + 0.5) / samples - centre_y;
                    inside += dx * dx + dy * dy <= radius * radius;
                }
            int cover = static_cast<int>(std::lround(255.0 * strike_cover * inside / (samples * samples)));
            // A disc's row is one run: from its first covered pixel to its last.
            if (cover != 0 && span.count == 0)
                span.first = column;
            if (cover != 0 || span.count > 0)
                d.covers.push_back(static_cast<unsigned char>(cover));
            if (cover != 0)
                span.count = column - span.first + 1;
        }
        d.covers.resize(static_cast<std::size_t>(span.at + span.count));
        d.rows.push_back(span);
        if (span.count > 0) {
            d.top = d.bottom < d.top ? row : d.top;
            d.bottom = row;
        }
    }
    return d;
}

// Ink on ink: the new strike covers its share of the paper still showing.
constexpr unsigned char add_ink(unsigned under, unsigned strike)
{
    return static_cast<unsigned char>(under + strike - (under * strike + 127) / 255);
}

// The rows hold the paper's brightness, 255 for bare paper, as the
// picture files have it. `after[b][c]`: a pixel of brightness b under ink
// that covers c; `struck[t][c]`: what t strikes of a dot cover where one
// covers c. Both are tables, since the inner loop of drawing runs once for
// every pixel of every dot.
struct ink_tables {
    unsigned char after[256][256];
    unsigned char struck[darkest_strike_count + 1][256];
};

const ink_tables& inks()
{
    static const ink_tables tables = [] {
        ink_tables t{};
        for (unsigned b = 0; b < 256; b++)
            for (unsigned c = 0; c < 256; c++)
                t.after[b][c] = static_cast<unsigned char>(255 - add_ink(255 - b, c));
        for (unsigned c = 0; c < 256; c++) {
            unsigned cover = 0;
            for (int times = 1; times <= darkest_strike_count; times++)
                t.struck[times][c] = cover = add_ink(cover, c);
        }
        return t;
    }();
    return tables;
}

// The dot images of one resolution, each made when first needed. A
// fraction of a pixel across is a multiple of gcd(dpi, 720) units, down of
// gcd(dpi, 216): at 240 dpi there are 3 x 9 of them.
struct dot_stamps {
    int dpi;
    int reach;
    int step_across;  // units from one fraction that occurs to the next
    int step_down;
    int fractions_down;
    std::vector<std::unique_ptr<dot_image>> images;

    explicit dot_stamps(int resolution)
        : dpi(resolution), reach(dot_reach(resolution)), step_across(std::gcd(resolution, units_across_per_inch)),
          step_down(std::gcd(resolution, units_down_per_inch)), fractions_down(units_down_per_inch / step_down),
          images(static_cast<std::size_t>(units_across_per_inch / step_across) * fractions_down)
    {
    }
};

// Where a dot's centre lies in pixels, across or down: the pixel, and the
// fraction of a pixel past its edge (in units of the position).
struct pixel_place {
    int32_t pixel;  // the picture's rows and columns are fewer than 2^31
    int32_t fraction;
};

pixel_place across_of(int32_t x, int dpi)
{
    int64_t across = static_cast<int64_t>(paper_margin + x) * dpi;
    return {static_cast<int32_t>(across / units_across_per_inch), static_cast<int32_t>(across % units_across_per_inch)};
}

pixel_place down_of(int32_t y, int dpi)
{
    int64_t down = static_cast<int64_t>(y) * dpi;
    return {static_cast<int32_t>(down / units_down_per_inch), static_cast<int32_t>(down % units_down_per_inch)};
}

dot_image& image_for(dot_stamps& stamps, pixel_place across, pixel_place down)
{
    std::unique_ptr<dot_image>& image = stamps.images[static_cast<std::size_t>(
        across.fraction / stamps.step_across * stamps.fractions_down + down.fraction / stamps.step_down)];
    if (!image)
        image = std::make_unique<dot_image>(make_dot_image(stamps.dpi, across.fraction, down.fraction));
    return *image;
}

// The image's covers for a dot struck `strikes` times.
const unsigned char* struck_covers(dot_image& image, int strikes)
{
    std::vector<unsigned char>& covers = image.struck[std::min(strikes, darkest_strike_count)];
    if (covers.empty()) {
        const unsigned char* cover_of = inks().struck[std::min(strikes, darkest_strike_count)];
        for (unsigned char c : image.covers)
            covers.push_back(cover_of[c]);
    }
    return covers.data();
}

// Adds row `dr` (from the centre row) of a dot's ink to `row`, the dot's
// centre in column `column`; `struck` holds its covers. The dot lies wholly
// on the picture, since the paper's margin is wider than a dot. Inline: it
// runs for every row of every dot.
inline void stamp_row(const ink_tables& tables, const dot_image& image, int dr, int64_t column,
                      const unsigned char* struck, unsigned char* row)
{
    const dot_image::span& span = image.rows[static_cast<std::size_t>(dr + image.reach)];
    unsigned char* to = row + column + span.first;
    const unsigned char* covers = struck + span.at;
    for (int i = 0; i < span.count; i++)
        to[i] = tables.after[to[i]][covers[i]];
}

// What the drawing of lines at one resolution keeps: the dot images, where
// every position of the carriage lies, and the dots of the line being drawn.
struct line_drawing {
    dot_stamps stamps;
    std::vector<pixel_place> across;    // of every position of the carriage
    std::vector<int32_t> across_image;  // its image's place among those of a fraction down

    // The dots of the line being drawn, placed.
    struct placed {
        int64_t column;
        const dot_image* image;
        const unsigned char* struck;  // its covers, for its strikes
    };
    std::vector<placed> line_dots;

    line_drawing(int dpi, int32_t carriage)
        : stamps(dpi), across(static_cast<std::size_t>(carriage)), across_image(static_cast<std::size_t>(carriage))
    {
        for (std::size_t x = 0; x < across.size(); x++) {
            across[x] = across_of(static_cast<int32_t>(x), dpi);
            across_image[x] = across[x].fraction / stamps.step_across * stamps.fractions_down;
        }
    }
};

// Draws the dots of one line (all of one y, x ascending, on the carriage)
// into the pixel rows from `low` to `high` that it reaches; `row_of(r)`
// gives row r, of brightness (255 bare paper).
template <class RowOf>
void draw_line(line_drawing& d, const dot* line, std::size_t count, int64_t low, int64_t high, RowOf row_of)
{
    const pixel_place down = down_of(line[0].y, d.stamps.dpi);
    const int64_t centre = down.pixel;
    low = std::max(low, centre - d.stamps.reach);
    high = std::min(high, centre + d.stamps.reach);
    if (count == 0 || low > high)
        return;
    d.line_dots.clear();
    // The images of this line's fraction down, by their fraction across.
    std::unique_ptr<dot_image>* images_down =
        &d.stamps.images[static_cast<std::size_t>(down.fraction / d.stamps.step_down)];
    dot_image* image = nullptr;
    int fraction = -1;
    int top = 0;
    int bottom = -1;  // the rows that the line's dots cover
    for (std::size_t i = 0; i < count; i++) {
        const std::size_t x = static_cast<std::size_t>(line[i].x);
        const pixel_place& across = d.across[x];
        if (across.fraction != fraction) {  // the dots of a line mostly share one or two images
            std::unique_ptr<dot_image>& made = images_down[static_cast<std::size_t>(d.across_image[x])];
            image = made ? made.get() : &image_for(d.stamps, across, down);
            fraction = across.fraction;
            top = bottom < top ? image->top : std::min(top, image->top);
            bottom = std::max(bottom, image->bottom);
        }
        d.line_dots.push_back({across.pixel, image, struck_covers(*image, line[i].strikes)});
    }
    // Row by row across the line: the dots meet every pixel in the order
    // of x, as they would one by one.
    const ink_tables& tables = inks();
    for (int64_t r = std::max(low, centre + top); r <= std::min(high, centre + bottom); r++) {
        unsigned char* row = row_of(r);
        int dr = static_cast<int>(r - centre);
        for (const line_drawing::placed& placed : d.line_dots)
            stamp_row(tables, *placed.image, dr, placed.column, placed.struck, row);
    }
}

// Hands each line of the paper's dots (those of one y) to `take`.
template <class Take>
void for_each_line(const printout& paper, Take take)
{
    for (std::size_t i = 0; i < paper.dots.size();) {
        std::size_t j = i;
        while (j < paper.dots.size() && paper.dots[j].y == paper.dots[i].y)
            j++;
        take(&paper.dots[i], j - i);
        i = j;
    }
}

}  // namespace

paper_size measure_paper(const printout& paper)
{
    return {paper_margin + paper.carriage + paper_margin, paper.paper_end};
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

void draw_ink(const printout& paper, int dpi, int64_t first_row, int rows, unsigned char* ink, int stride)
{
    const int width = pixels_across(measure_paper(paper), dpi);
    auto row_of = [&](int64_t r) { return ink + static_cast<std::size_t>(r - first_row) * stride; };
    for (int64_t r = first_row; r < first_row + rows; r++)
        std::memset(row_of(r), 255, static_cast<std::size_t>(width));
    line_drawing drawing(dpi, paper.carriage);
    for_each_line(paper, [&](const dot* line, std::size_t count) {
        draw_line(drawing, line, count, first_row, first_row + rows - 1, row_of);
    });
    for (int64_t r = first_row; r < first_row + rows; r++) {
        unsigned char* row = row_of(r);
        for (int c = 0; c < width; c++)
            row[c] = static_cast<unsigned char>(255 - row[c]);
    }
}

std::vector<page_span> layout_pages(const printout& paper, int dpi)
{
    // A form's edge falls on the row that holds it, rounded as the rows
    // fall: a row a pixel high at most, so no form gains or loses one.
    auto row_of = [dpi](int32_t edge) {
        return (static_cast<int64_t>(edge) * dpi + units_down_per_inch / 2) / units_down_per_inch;
    };
    std::vector<page_span> pages;
    const std::vector<int32_t>& edges = paper.form_edges;
    for (std::size_t k = 0; k + 1 < edges.size(); k++) {
        int64_t first = row_of(edges[k]);
        int64_t rows = row_of(edges[k + 1]) - first;
        if (rows > 0)  // a form less than half a pixel long has no row of its own
            pages.push_back({first, rows, (edges[k + 1] - edges[k]) * 72.0 / units_down_per_inch});
    }
    if (pages.empty()) {
        int64_t rows = std::max<int64_t>(1, pixels_down(paper.paper_end, dpi));
        pages.push_back({0, rows, rows * 72.0 / dpi});
    }
    return pages;
}

int pages_for(const printout& paper, int dpi)
{
    return static_cast<int>(layout_pages(paper, dpi).size());
}

namespace {

// The pixel rows of the whole picture: one PNG, or the PDF's pages.
int64_t picture_rows(const printout& paper, picture_kind kind, int dpi)
{
    if (kind == picture_kind::pdf) {
        std::vector<page_span> pages = layout_pages(paper, dpi);
        return pages.back().first_row + pages.back().rows;
    }
    return std::max<int64_t>(1, pixels_down(paper.paper_end, dpi));
}

}  // namespace

int64_t picture_pixels(const printout& measured, picture_kind kind, int dpi)
{
    return static_cast<int64_t>(pixels_across(measure_paper(measured), dpi)) * picture_rows(measured, kind, dpi);
}

int png_default_dpi(const printout& measured)
{
    if (picture_pixels(measured, picture_kind::png, default_dpi) <= viewer_pixel_limit)
        return default_dpi;
    for (int dpi : lower_dpis)
        if (picture_pixels(measured, picture_kind::png, dpi) <= viewer_pixel_limit)
            return dpi;
    return lower_dpis[std::size(lower_dpis) - 1];
}

write_result check_picture_size(const printout& measured, picture_kind kind, int dpi)
{
    auto pixels = [&](int d) { return picture_pixels(measured, kind, d); };
    if (pixels(dpi) <= picture_pixel_limit)
        return {write_status::written, ""};
    int fits = dpi;
    while (fits > minimum_dpi && pixels(fits) > picture_pixel_limit)
        fits--;
    std::string what = kind == picture_kind::pdf ? "the PDF's pages would hold " : "the picture would be ";
    std::string size = std::to_string(pixels_across(measure_paper(measured), dpi)) + " x " +
                       std::to_string(picture_rows(measured, kind, dpi)) + " pixels";
    return {write_status::too_large, what + size + ", more than the " + std::to_string(picture_pixel_limit) +
                                         " this program makes; --dpi=" + std::to_string(fits) + " or lower fits"};
}

// ---- The picture being written ----------------------------------------------

struct picture {
    picture_kind kind;
    int dpi;
    file_sink sink;
    int width;     // pixels across
    int64_t rows;  // pixel rows in all
    line_drawing drawing;
    zlib_blocks_handle zip;

    // The ring of rows that dots still reach: row r in slot r % ring_rows,
    // as brightness (255 bare paper).
    int ring_rows = 0;
    std::size_t ring_stride = 0;
    std::vector<unsigned char> ring;
    std::vector<bool> inked;  // a slot holds ink
    int64_t next_row = 0;     // the first row not yet written
    std::vector<unsigned char> blank_row;

    // The forms: the PDF's pages, and the perforations that a PNG shows
    // (at the first row of every form but the first).
    std::vector<page_span> pages;
    std::size_t page = 0;  // the page being written, or the next perforation
    std::vector<unsigned char> perforated_row;

    // PDF: the offsets of its objects.
    std::vector<uint64_t> offsets;
    double page_width_points = 0;
    bool failed = false;  // zlib failed

    picture(picture_kind k, int resolution, int32_t carriage, std::FILE* f)
        : kind(k), dpi(resolution), sink{f}, width(0), rows(0), drawing(resolution, carriage)
    {
    }
};

void picture_closer::operator()(picture* p) const
{
    delete p;
}

namespace {

void put(picture& p, const std::string& text)
{
    sink_put(p.sink, text.data(), text.size());
}

// ---- PNG: one 8-bit grey image, its rows unfiltered -----------------------
//
// The rows go to zlib as they are (filter type 0): a printout's rows repeat
// one another within deflate's window, which finds them as they are; the
// "up" filter, measured, costs time and makes the file larger.

void png_begin(picture& p)
{
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    sink_put(p.sink, signature, sizeof signature);
    unsigned char header[13];
    put_big_endian(header, static_cast<uint32_t>(p.width));
    put_big_endian(header + 4, static_cast<uint32_t>(p.rows));
    header[8] = 8;   // bits a sample
    header[9] = 0;   // grey
    header[10] = 0;  // deflate
    header[11] = 0;  // the five row filters
    header[12] = 0;  // not interlaced
    sink_png_chunk(p.sink, "IHDR", header, sizeof header);
    begin_zlib_stream(*p.zip);
}

void png_end(picture& p)
{
    p.failed = !end_zlib_stream(*p.zip) || p.failed;
    sink_png_chunk(p.sink, "IEND", nullptr, 0);
}

// ---- PDF: a page an image, written as its rows come ----------------------
//
// Objects: 1 the catalog, 2 the page tree (written last, when the pages are
// known); page k (from 0) has 3 + 4k its page, 4 + 4k its contents, 5 + 4k
// its image and 6 + 4k the image's length.

void begin_object(picture& p, std::size_t number)
{
    if (p.offsets.size() <= number)
        p.offsets.resize(number + 1, 0);
    p.offsets[number] = p.sink.written;
    put(p, std::to_string(number) + " 0 obj\n");
}

std::string points(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

void pdf_begin(picture& p)
{
    put(p, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    begin_object(p, 1);
    put(p, "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
}

void pdf_begin_page(picture& p)
{
    std::size_t first = 3 + 4 * p.page;
    begin_object(p, first + 2);
    put(p, "<< /Type /XObject /Subtype /Image /Width " + std::to_string(p.width) + " /Height " +
               std::to_string(p.pages[p.page].rows) + " /ColorSpace /DeviceGray /BitsPerComponent 8" +
               " /Filter /FlateDecode /Length " + std::to_string(first + 3) + " 0 R >>\nstream\n");
    begin_zlib_stream(*p.zip);
}

void pdf_end_page(picture& p)
{
    p.failed = !end_zlib_stream(*p.zip) || p.failed;
    std::size_t first = 3 + 4 * p.page;
    put(p, "\nendstream\nendobj\n");
    begin_object(p, first + 3);
    put(p, std::to_string(zlib_stream_bytes(*p.zip)) + "\nendobj\n");
    // The image from the page's top edge down, one pixel 72/dpi points;
    // the page is as long as its form.
    double image_width = p.width * 72.0 / p.dpi;
    double image_height = static_cast<double>(p.pages[p.page].rows) * 72.0 / p.dpi;
    double page_height = p.pages[p.page].points_high;
    std::string draw = "q " + points(image_width) + " 0 0 " + points(image_height) + " 0 " +
                       points(page_height - image_height) + " cm /I Do Q\n";
    begin_object(p, first + 1);
    put(p, "<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw + "endstream\nendobj\n");
    begin_object(p, first);
    put(p, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + points(p.page_width_points) + " " + points(page_height) +
               "] /Resources << /XObject << /I " + std::to_string(first + 2) + " 0 R >> >> /Contents " +
               std::to_string(first + 1) + " 0 R >>\nendobj\n");
    p.page++;
}

void pdf_end(picture& p)
{
    begin_object(p, 2);
    std::string kids;
    for (std::size_t k = 0; k < p.pages.size(); k++)
        kids += std::to_string(3 + 4 * k) + " 0 R ";
    put(p, "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(p.pages.size()) + " >>\nendobj\n");
    uint64_t xref = p.sink.written;
    put(p, "xref\n0 " + std::to_string(p.offsets.size()) + "\n0000000000 65535 f \n");
    for (std::size_t i = 1; i < p.offsets.size(); i++) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(p.offsets[i]));
        put(p, entry);
    }
    put(p, "trailer\n<< /Size " + std::to_string(p.offsets.size()) + " /Root 1 0 R >>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n");
}

// ---- Rows out --------------------------------------------------------------

// The perforation between two forms on a PNG: a faint dashed line across
// the paper on the first rows of the form below it, on bare paper only, so
// that it never hides or darkens a dot. Dashes 1/12 inch long, 1/24 inch
// apart, as the cuts of a perforation stand; 1/240 inch high, a pixel at
// the default resolution and at least one at any, so that it shows at
// every resolution without weighing as a ruled line.
const unsigned char* perforate(picture& p, const unsigned char* row)
{
    while (p.page + 1 < p.pages.size() && p.next_row >= p.pages[p.page + 1].first_row + std::max(1, p.dpi / 240))
        p.page++;
    if (p.page + 1 >= p.pages.size() || p.next_row < p.pages[p.page + 1].first_row)
        return row;
    const int period = std::max(3, p.dpi / 8);
    const int dash = period * 2 / 3;
    p.perforated_row.assign(row, row + p.width);
    for (int c = 0; c < p.width; c++)
        if (c % period < dash && p.perforated_row[c] == 255)
            p.perforated_row[c] = perforation_shade;
    return p.perforated_row.data();
}

// Writes one finished row of brightness (a blank one for null).
void write_row(picture& p, const unsigned char* row)
{
    if (row == nullptr)
        row = p.blank_row.data();
    if (p.kind == picture_kind::png) {
        row = perforate(p, row);
        const unsigned char no_filter = 0;
        add_to_zlib_stream(*p.zip, &no_filter, 1);
        add_to_zlib_stream(*p.zip, row, static_cast<std::size_t>(p.width));
        return;
    }
    const page_span& page = p.pages[p.page];
    if (p.next_row == page.first_row)
        pdf_begin_page(p);
    add_to_zlib_stream(*p.zip, row, static_cast<std::size_t>(p.width));
    if (p.next_row + 1 == page.first_row + page.rows)
        pdf_end_page(p);
}

// Writes every row above `until` (at most up to the picture's last) and
// frees its slot in the ring.
void write_rows_until(picture& p, int64_t until)
{
    until = std::min(until, p.rows);
    for (; p.next_row < until; p.next_row++) {
        std::size_t slot = static_cast<std::size_t>(p.next_row % p.ring_rows);
        unsigned char* row = &p.ring[slot * p.ring_stride];
        write_row(p, p.inked[slot] ? row : nullptr);
        if (p.inked[slot]) {
            std::memset(row, 255, p.width);
            p.inked[slot] = false;
        }
    }
}

}  // namespace

picture_handle start_picture(picture_kind kind, const printout& measured, int dpi, std::FILE* file)
{
    picture_handle p(new picture(kind, dpi, measured.carriage, file));
    p->width = pixels_across(measure_paper(measured), dpi);
    p->rows = picture_rows(measured, kind, dpi);
    p->pages = layout_pages(measured, dpi);
    // A dot reaches `reach` rows above and below its centre row; the rows
    // of one line's dots and the row being written out fit in the ring.
    p->ring_rows = 2 * p->drawing.stamps.reach + 2;
    p->ring_stride = static_cast<std::size_t>(p->width);
    p->ring.assign(static_cast<std::size_t>(p->ring_rows) * p->ring_stride, 255);
    p->inked.assign(p->ring_rows, false);
    p->blank_row.assign(p->width, 255);
    p->zip = start_zlib_blocks(p->sink, kind == picture_kind::png ? zlib_framing::png_chunks : zlib_framing::bare);
    if (kind == picture_kind::png) {
        png_begin(*p);
    } else {
        p->page_width_points = measure_paper(measured).width * 72.0 / units_across_per_inch;
        pdf_begin(*p);
    }
    return p;
}

void add_line(picture& p, const dot* line, std::size_t count)
{
    if (count == 0)
        return;
    // The rows above the line's reach are done: no later line reaches them.
    write_rows_until(p, down_of(line[0].y, p.dpi).pixel - p.drawing.stamps.reach);
    draw_line(p.drawing, line, count, p.next_row, p.rows - 1, [&p](int64_t r) {
        std::size_t slot = static_cast<std::size_t>(r % p.ring_rows);
        p.inked[slot] = true;
        return &p.ring[slot * p.ring_stride];
    });
}

write_result finish_picture(picture& p)
{
    write_rows_until(p, p.rows);
    if (p.kind == picture_kind::png)
        png_end(p);
    else
        pdf_end(p);
    if (p.sink.error == 0 && std::fflush(p.sink.file) != 0)
        p.sink.error = errno != 0 ? errno : EIO;
    if (p.sink.error != 0)
        return {write_status::cannot_write, std::strerror(p.sink.error)};
    if (p.failed)
        return {write_status::cannot_write, "zlib could not compress the picture"};
    return {write_status::written, "", p.kind == picture_kind::pdf ? static_cast<int>(p.pages.size()) : 1};
}

write_result write_picture(const printout& paper, picture_kind kind, int dpi, const char* path)
{
    write_result size = check_picture_size(paper, kind, dpi);
    if (size.status != write_status::written)
        return size;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return {write_status::cannot_write, std::strerror(errno)};
    write_result result;
    {
        picture_handle p = start_picture(kind, paper, dpi, file);
        for_each_line(paper, [&p](const dot* line, std::size_t count) { add_line(*p, line, count); });
        result = finish_picture(*p);
    }
    if (std::fclose(file) != 0 && result.status == write_status::written)
        return {write_status::cannot_write, std::strerror(errno)};
    return result;
}
