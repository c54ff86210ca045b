// What the raster pages put on paper: each stream read back by a decoder of
// its own, written here as a printer reads ESC/P (a pin that struck a column
// of a quadruple-density image strikes nothing in the next one), against the
// page sent. Pages of pictures rendered by Ghostscript are also printed by
// Ghostscript's own 9-pin and 24-pin drivers and read by the same decoder:
// the error of ours per 16 x 16 block is at most theirs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "printer_app/raster_bands.h"
#include "printer_app/raster_dither.h"

namespace {

constexpr int quarter_inch = 635;  // the drivers' left and right margins, 1/100 mm

// A page as a client sends it: 0 black to 255 white, `width` x `height` dots.
struct grey_page {
    int x_dpi = 0;
    int y_dpi = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;
    bool at(int x, int y) const { return grey_at(x, y) < 128; }  // a dot of it sent 1 bit a dot
    uint8_t grey_at(int x, int y) const
    {
        return grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// Dots on paper at a page's grid, and what the printer was asked for and
// left out.
struct paper {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> dot;
    long asked = 0;    // dots the stream's images hold
    long lost = 0;     // of those, on a pin that struck the column before in a quadruple-density image
    long outside = 0;  // struck off the grid
    bool at(int x, int y) const
    {
        return dot[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != 0;
    }
    long dots() const
    {
        long n = 0;
        for (uint8_t d : dot)
            n += d;
        return n;
    }
};

// The image modes a printer of each head knows: dots per inch across, the
// bytes of a column, and whether a pin may strike neighbouring columns.
struct image_mode {
    int dpi;
    int bytes;
    bool neighbours;
};

image_mode mode_of(int m, int pins)
{
    struct entry {
        int m;
        bool twenty_four_only;
        image_mode mode;
    };
    static constexpr entry modes[] = {
        {0, false, {60, 1, true}},
        {1, false, {120, 1, true}},
        {2, false, {120, 1, false}},
        {3, false, {240, 1, false}},
        {4, false, {80, 1, true}},
        {5, false, {72, 1, true}},
        {6, false, {90, 1, true}},
        {32, true, {60, 3, true}},
        {33, true, {120, 3, true}},
        {38, true, {90, 3, true}},
        {39, true, {180, 3, true}},
        {40, true, {360, 3, false}},  // ESC/P 24-pin printers before ESC/P2 leave neighbours out
    };
    for (const entry& e : modes)
        if (e.m == m && (pins == 24 || !e.twenty_four_only))
            return e.mode;
    return {0, 0, false};
}

// Reads `s` as a printer with a head of `pins` pins (9 or 24) prints it,
// from the head's first position on the page's first row, onto a grid of
// `width` x `height` dots at x_dpi x y_dpi whose column `first_column` the
// head's column 0 strikes. Across the stream's positions are kept in
// 1/720 inch, down in the head's finest feed (1/216 or 1/360 inch).
paper decode(const std::string& s, int pins, int x_dpi, int y_dpi, int width, int height, int first_column = 0)
{
    paper p;
    p.width = width;
    p.height = height;
    p.dot.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const int down_unit = pins == 24 ? 360 : 216;
    const int feed_unit = pins == 24 ? 180 : 216;    // ESC J, ESC 3
    const int spacing_unit = pins == 24 ? 60 : 72;   // ESC A
    const int eight_pin_pitch = pins == 24 ? 6 : 3;  // 8-dot modes: 1/60 or 1/72 inch
    long x = 0, y = 0, margin = 0;
    long line_spacing = down_unit / 6;
    std::vector<long> tabs;
    for (int c = 8; c < 256; c += 8)
        tabs.push_back(c * 72);  // every eight pica columns
    auto u = [&](size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; };
    auto strike = [&](long at_x, long at_y) {
        long col = at_x * x_dpi / 720 + first_column;
        long row = at_y * y_dpi / down_unit;
        if (col < 0 || row < 0 || col >= width || row >= height)
            p.outside++;
        else
            p.dot[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] = 1;
    };
    for (size_t i = 0; i < s.size();) {
        uint8_t c = u(i);
        if (c == '\f')
            break;  // one page
        if (c == '\r') {
            x = margin;
            i++;
            continue;
        }
        if (c == '\n') {
            x = margin;
            y += line_spacing;
            i++;
            continue;
        }
        if (c == '\t') {
            for (long t : tabs)
                if (t > x) {
                    x = t;
                    break;
                }
            i++;
            continue;
        }
        if (c != 27) {
            i++;  // NUL and other control bytes move nothing
            continue;
        }
        uint8_t k = u(i + 1);
        int m = -1;
        size_t at = i + 2;
        if (k == 'K' || k == 'L' || k == 'Y' || k == 'Z')
            m = k == 'K' ? 0 : k == 'L' ? 1 : k == 'Y' ? 2 : 3;
        else if (k == '*')
            m = u(at++);
        if (m >= 0) {
            image_mode mode = mode_of(m, pins);
            if (mode.dpi == 0) {
                ADD_FAILURE() << "image mode " << m << " at byte " << i;
                break;
            }
            long columns = u(at) | (u(at + 1) << 8);
            at += 2;
            int dots_a_column = mode.bytes * 8;
            int pitch = mode.bytes == 3 ? 2 : eight_pin_pitch;
            std::vector<bool> struck(static_cast<size_t>(dots_a_column), false);
            for (long col = 0; col < columns; col++) {
                for (int pin = 0; pin < dots_a_column; pin++) {
                    bool wanted = (u(at + static_cast<size_t>(col * mode.bytes + pin / 8)) & (0x80 >> (pin % 8))) != 0;
                    bool fires = wanted && (mode.neighbours || !struck[static_cast<size_t>(pin)]);
                    if (wanted) {
                        p.asked++;
                        if (!fires)
                            p.lost++;
                        else
                            strike(x + col * 720 / mode.dpi, y + pin * pitch);
                    }
                    struck[static_cast<size_t>(pin)] = fires;
                }
            }
            x += columns * 720 / mode.dpi;
            i = at + static_cast<size_t>(columns * mode.bytes);
            continue;
        }
        switch (k) {
        case '@':
            line_spacing = down_unit / 6;
            margin = 0;
            i += 2;
            break;
        case 'P':
        case 'M':
        case '2':
        case '0':
        case '1':
            if (k == '2')
                line_spacing = down_unit / 6;
            if (k == '0')
                line_spacing = down_unit / 8;
            i += 2;
            break;
        case 'J':
            y += u(i + 2) * down_unit / feed_unit;
            i += 3;
            break;
        case '3':
            line_spacing = u(i + 2) * down_unit / feed_unit;
            i += 3;
            break;
        case 'A':
            line_spacing = u(i + 2) * down_unit / spacing_unit;
            i += 3;
            break;
        case '+':
            line_spacing = u(i + 2) * down_unit / 360;
            i += 3;
            break;
        case 'l':
            margin = u(i + 2) * 72;  // pica columns
            i += 3;
            break;
        case 'Q':
        case 'U':
        case 'x':
        case 'r':
            i += 3;
            break;
        case 'D':
            tabs.clear();
            for (i += 2; i < s.size() && u(i) != 0; i++)
                tabs.push_back(u(i) * 72);
            i++;
            break;
        default:
            ADD_FAILURE() << "ESC " << static_cast<int>(k) << " at byte " << i;
            return p;
        }
    }
    return p;
}

// PAPPL's rule for a grey row to 1 bit: a dot where the grey is at most the
// matrix's entry.
std::vector<uint8_t> dithered_row(const grey_page& page, int y, const dither_matrix& m)
{
    std::vector<uint8_t> row(static_cast<size_t>((page.width + 7) / 8), 0);
    for (int x = 0; x < page.width; x++)
        if (page.grey_at(x, y) <= m[static_cast<size_t>(y & 15)][static_cast<size_t>(x & 15)])
            row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return row;
}

// A 1-bit page: the dots where the grey is below half.
std::vector<uint8_t> one_bit_row(const grey_page& page, int y)
{
    std::vector<uint8_t> row(static_cast<size_t>((page.width + 7) / 8), 0);
    for (int x = 0; x < page.width; x++)
        if (page.at(x, y))
            row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return row;
}

enum quality { draft, normal, high };
const char* const quality_names[] = {"draft", "normal", "high"};

// The densities of each quality, as the drivers list them.
struct density {
    int x_dpi;
    int y_dpi;
};
density density_of(int pins, quality q)
{
    static constexpr density nine[] = {{60, 72}, {120, 72}, {240, 216}};
    static constexpr density twenty_four[] = {{120, 180}, {180, 180}, {360, 180}};
    return (pins == 24 ? twenty_four : nine)[q];
}

// A page as a driver prints it, ESC @ ... FF, with its layout: 8-bit pages
// are dithered as PAPPL does with the driver's matrix for the quality.
std::string print_page(const grey_page& page, int pins, bool narrow, bool eight_bit, quality q, raster_layout& l)
{
    l = layout_of(pins, narrow, page.x_dpi, page.y_dpi, quarter_inch);
    EXPECT_EQ(l.x_dpi, page.x_dpi);
    EXPECT_EQ(l.y_dpi, page.y_dpi);
    const dither_matrix& m = q == high ? spread_dither : cluster_dither;
    raster_band band;
    int bytes = (page.width + 7) / 8;
    start_bands(band, l.x_dpi, l.y_dpi, page.width, l.line, bytes, l.first_column);
    std::string out = "\033@";
    for (int y = 0; y < page.height; y++) {
        std::vector<uint8_t> row = eight_bit ? dithered_row(page, y, m) : one_bit_row(page, y);
        add_row(band, row.data(), out);
    }
    flush_band(band, out);
    return out + "\f";
}

// How far the paper is from the page: the dots that print and should not,
// those that should and do not, over the columns the line reaches.
struct difference {
    long missing = 0;
    long extra = 0;
};
difference compare_one_bit(const grey_page& page, const paper& p, const raster_layout& l)
{
    difference d;
    for (int y = 0; y < page.height; y++)
        for (int x = 0; x < page.width; x++) {
            bool in_line = x >= l.first_column && x < l.first_column + l.line;
            bool want = in_line && page.at(x, y);
            if (want && !p.at(x, y))
                d.missing++;
            if (!want && p.at(x, y))
                d.extra++;
        }
    return d;
}

// The error per 16 x 16 block of the page's grid inside [x0, x1) x [y0, y1):
// the printed dots' count against the page's darkness, as a share of the
// block's 256 dots; the mean over the blocks and the largest. The paper
// is read `dx`, `dy` dots shifted.
struct block_error {
    double mean = 0;
    double worst = 0;
};
block_error block_error_of(const grey_page& page, const paper& p, int x0, int y0, int x1, int y1, int dx = 0,
                           int dy = 0)
{
    block_error e;
    int blocks = 0;
    for (int by = y0; by + 16 <= y1; by += 16)
        for (int bx = x0; bx + 16 <= x1; bx += 16) {
            double want = 0;
            int got = 0;
            for (int y = by; y < by + 16; y++)
                for (int x = bx; x < bx + 16; x++) {
                    want += (255 - page.grey_at(x, y)) / 255.0;
                    int px = x + dx, py = y + dy;
                    if (px >= 0 && py >= 0 && px < p.width && py < p.height && p.at(px, py))
                        got++;
                }
            double err = std::fabs(got - want) / 256;
            e.mean += err;
            e.worst = std::max(e.worst, err);
            blocks++;
        }
    if (blocks > 0)
        e.mean /= blocks;
    return e;
}

// The frame's top-left corner on paper or on the page: the first row and
// column with dots.
template <typename Grid>
void corner_of(const Grid& g, int& x, int& y)
{
    x = g.width;
    y = g.height;
    for (int r = 0; r < g.height; r++)
        for (int c = 0; c < g.width; c++)
            if (g.at(c, r)) {
                x = std::min(x, c);
                y = std::min(y, r);
            }
}

// Ghostscript's drivers of each quality, at its density.
std::vector<const char*> ghostscript_devices(int pins, quality q)
{
    if (pins == 24)
        return {"lq850"};
    if (q == high)
        return {"eps9mid", "eps9high"};
    return {"epson"};
}

// A folder of the test's own for Ghostscript's files.
class Ghostscript : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (std::system("gs --version > /dev/null 2>&1") != 0)
            return;
        std::string name = ::testing::TempDir() + "raster-fidelity-XXXXXX";
        if (mkdtemp(name.data()) != nullptr)
            folder = name;
    }
    static void TearDownTestSuite()
    {
        if (!folder.empty() && std::system(("rm -rf '" + folder + "'").c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
        folder.clear();
    }
    void SetUp() override
    {
        if (folder.empty())
            GTEST_SKIP() << "Ghostscript (gs) is not installed";
    }

    // Runs gs on the PostScript `ps` with the device and resolution; the
    // output's bytes.
    static std::string run_gs(const std::string& ps, const std::string& device, int x_dpi, int y_dpi,
                              const std::string& extra = "")
    {
        std::string in = folder + "/page.ps";
        std::string out = folder + "/out";
        std::ofstream(in) << ps;
        std::string command = "gs -q -dNOPAUSE -dBATCH -dSAFER " + extra + " -sDEVICE=" + device + " -r" +
                              std::to_string(x_dpi) + "x" + std::to_string(y_dpi) + " -sOutputFile=" + out + " " + in +
                              " > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream f(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    // The page as a client sends it: Ghostscript's rendering in grey.
    static grey_page render(const std::string& ps, int x_dpi, int y_dpi, const std::string& extra = "")
    {
        std::string pgm = run_gs(ps, "pgmraw", x_dpi, y_dpi, extra);
        grey_page page;
        page.x_dpi = x_dpi;
        page.y_dpi = y_dpi;
        std::istringstream in(pgm);
        std::string magic;
        in >> magic;
        int values[3] = {};
        for (int& v : values) {
            while (in >> std::ws && in.peek() == '#')
                in.ignore(1 << 20, '\n');
            in >> v;
        }
        in.get();
        page.width = values[0];
        page.height = values[1];
        page.grey.resize(static_cast<size_t>(page.width) * static_cast<size_t>(page.height));
        in.read(reinterpret_cast<char*>(page.grey.data()), static_cast<std::streamsize>(page.grey.size()));
        EXPECT_EQ(magic, "P5");
        EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(page.grey.size()));
        if (values[2] > 0 && values[2] < 255)  // fewer grey values (-dGrayValues=2: black or white)
            for (uint8_t& g : page.grey)
                g = static_cast<uint8_t>(g * 255 / values[2]);
        return page;
    }

    // The error per block of the paper `p` that page `page` (rendered from
    // `ps`) printed at, inside the frame, beside that of Ghostscript's
    // drivers for the density, each printing `ps` itself: ours is at most
    // theirs, on the mean and on the worst block. Ghostscript places the
    // page by its own margins: its paper is read with the frame's corner
    // where ours has it.
    static void expect_at_most_ghostscripts(const char* label, const std::string& ps, const grey_page& page,
                                            const paper& p, int pins, quality q)
    {
        density d = density_of(pins, q);
        int x0 = d.x_dpi, x1 = d.x_dpi * 15 / 2, y0 = d.y_dpi, y1 = d.y_dpi * 10;
        block_error ours = block_error_of(page, p, x0, y0, x1, y1);
        int page_x = 0, page_y = 0;
        corner_of(page, page_x, page_y);
        for (const char* device : ghostscript_devices(pins, q)) {
            paper theirs = decode(run_gs(ps, device, d.x_dpi, d.y_dpi), pins, d.x_dpi, d.y_dpi, page.width,
                                  page.height);
            int gs_x = 0, gs_y = 0;
            corner_of(theirs, gs_x, gs_y);
            block_error e = block_error_of(page, theirs, x0, y0, x1, y1, gs_x - page_x, gs_y - page_y);
            std::printf(
                "[%s] %d pins %-6s %4dx%-3d ours: %ld dots, %ld lost, error mean %.4f worst %.4f | "
                "gs %s: %ld dots, %ld lost, error mean %.4f worst %.4f\n",
                label, pins, quality_names[q], d.x_dpi, d.y_dpi, p.dots(), p.lost, ours.mean, ours.worst, device,
                theirs.dots(), theirs.lost, e.mean, e.worst);
            EXPECT_LE(ours.mean, e.mean) << device;
            EXPECT_LE(ours.worst, e.worst) << device;
        }
    }

    static std::string folder;
};
std::string Ghostscript::folder;

// Letter paper; a black frame 3/4 inch in from each edge, 1/20 inch wide,
// which also shows where Ghostscript's drivers put the page.
const char* const frame_ps =
    "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
    "0 setgray 54 54 504 684 rectfill 1 setgray 57.6 57.6 496.8 676.8 rectfill\n";

// Seventeen bands from white to black, half an inch each, inside the frame.
std::string ramp_ps()
{
    std::string ps = frame_ps;
    for (int step = 0; step <= 16; step++) {
        char band[96];
        std::snprintf(band, sizeof band, "%.4f setgray 72 %d 468 36 rectfill\n", 1.0 - step / 16.0,
                      720 - 36 * (step + 1));
        ps += band;
    }
    return ps + "showpage\n";
}

// Lines of words in Courier and Times at 9 to 14 points.
std::string text_ps()
{
    std::string ps = frame_ps;
    ps += "0 setgray\n";
    const char* const lines[] = {
        "The quick brown fox jumps over the lazy dog. 0123456789",
        "Pack my box with five dozen liquor jugs; (a+b)*c = d/e.",
        "SPHINX OF BLACK QUARTZ, JUDGE MY VOW! #$%&@[]{}<>|~^",
    };
    int y = 700;
    for (int size = 9; size <= 14; size++)
        for (const char* font : {"/Courier", "/Times-Roman"})
            for (const char* line : lines) {
                char text[200];
                std::snprintf(text, sizeof text, "%s findfont %d scalefont setfont 72 %d moveto (%s) show\n", font,
                              size, y, line);
                ps += text;
                y -= size + 3;
            }
    return ps + "showpage\n";
}

}  // namespace

// A grid of lines one dot wide, 1 bit a dot: each dot prints once at its
// place, on both drivers and heads at every quality; the narrow line prints
// its 8 inches from the printable area's edge (a quarter inch in).
TEST(RasterFidelity, EveryDotOfAOnePixelGridPrintsWhereItIs)
{
    for (int pins : {9, 24})
        for (bool narrow : {true, false})
            for (quality q : {draft, normal, high}) {
                density d = density_of(pins, q);
                grey_page page;
                page.x_dpi = d.x_dpi;
                page.y_dpi = d.y_dpi;
                page.width = d.x_dpi * 17 / 2;  // letter
                page.height = d.y_dpi * 2;
                page.grey.assign(static_cast<size_t>(page.width) * static_cast<size_t>(page.height), 255);
                for (int y = 0; y < page.height; y++)
                    for (int x = 0; x < page.width; x++)
                        if (x % 7 == 0 || y % 5 == 0 || x == page.width - 1 || x == d.x_dpi / 4 + 8 * d.x_dpi - 1)
                            page.grey[static_cast<size_t>(y) * static_cast<size_t>(page.width) +
                                      static_cast<size_t>(x)] = 0;
                raster_layout l{};
                std::string stream = print_page(page, pins, narrow, false, q, l);
                paper p = decode(stream, pins, d.x_dpi, d.y_dpi, page.width, page.height, l.first_column);
                difference diff = compare_one_bit(page, p, l);
                SCOPED_TRACE(std::to_string(pins) + " pins, " + (narrow ? "8-inch" : "13.6-inch") + ", " +
                             quality_names[q]);
                std::printf("[grid] %d pins %-9s %-6s %4dx%-3d %ld dots asked, %ld lost, %ld missing, %ld extra\n",
                            pins, narrow ? "8-inch" : "13.6-inch", quality_names[q], d.x_dpi, d.y_dpi, p.asked, p.lost,
                            diff.missing, diff.extra);
                EXPECT_EQ(l.first_column, d.x_dpi / 4);
                EXPECT_EQ(p.lost, 0);
                EXPECT_EQ(p.outside, 0);
                EXPECT_EQ(diff.missing, 0);
                EXPECT_EQ(diff.extra, 0);
                // The printable area's last column (8.25 inches) prints on the narrow line.
                EXPECT_TRUE(p.at(d.x_dpi / 4 + 8 * d.x_dpi - 1, 1));
            }
}

// A pass that holds neighbouring dots of one pin is sent as two, each with
// no neighbours; one without them is one pass, as before.
TEST(RasterFidelity, NeighboursOfOnePinGoToASecondPass)
{
    struct {
        std::vector<uint32_t> columns;
        std::vector<uint32_t> first, second;
    } cases[] = {
        {{1, 1, 1, 1, 1}, {1, 0, 1, 0, 1}, {0, 1, 0, 1, 0}},
        {{1, 0, 1, 0}, {1, 0, 1, 0}, {0, 0, 0, 0}},
        {{3, 6, 12, 0xffffff}, {3, 4, 8, 0xfffff7}, {0, 2, 4, 8}},
        {{0x800000, 0x800000, 1}, {0x800000, 0, 1}, {0, 0x800000, 0}},
    };
    for (auto& c : cases) {
        std::vector<uint32_t> columns = c.columns;
        std::vector<uint32_t> second = split_neighbours(columns);
        EXPECT_EQ(columns, c.first);
        EXPECT_EQ(second, c.second);
    }
}

// Seventeen greys from white to black. 8-bit: white prints no dot and black
// every one at every quality; between them the coverage rises with the grey;
// the error per block is at most that of Ghostscript's drivers at the same
// density. 1-bit (dithered by Ghostscript): every dot prints.
TEST_F(Ghostscript, GreyRampCoverageRisesWithTheGreyAndTheErrorIsAtMostGhostscripts)
{
    std::string ps = ramp_ps();
    for (int pins : {9, 24})
        for (quality q : {draft, normal, high}) {
            density d = density_of(pins, q);
            grey_page page = render(ps, d.x_dpi, d.y_dpi);
            ASSERT_GT(page.width, 0);
            SCOPED_TRACE(std::to_string(pins) + " pins, " + quality_names[q]);
            raster_layout l{};
            std::string stream;
            paper p;
            for (bool narrow : {false, true}) {
                stream = print_page(page, pins, narrow, true, q, l);
                p = decode(stream, pins, d.x_dpi, d.y_dpi, page.width, page.height, l.first_column);
                EXPECT_EQ(p.lost, 0);
                EXPECT_EQ(p.outside, 0);
                // Each band's coverage, an eighth of an inch in from its edges.
                double before = -1;
                for (int step = 0; step <= 16; step++) {
                    int x0 = d.x_dpi * 9 / 8, x1 = d.x_dpi * 59 / 8;
                    int y0 = d.y_dpi * (8 + 4 * step + 1) / 8, y1 = d.y_dpi * (8 + 4 * step + 3) / 8;
                    long dots = 0, all = 0;
                    for (int y = y0; y < y1; y++)
                        for (int x = x0; x < x1; x++, all++)
                            dots += p.at(x, y);
                    double coverage = static_cast<double>(dots) / static_cast<double>(all);
                    if (step == 0)
                        EXPECT_EQ(dots, 0) << "white";
                    else if (step == 16)
                        EXPECT_EQ(dots, all) << "black";
                    else
                        EXPECT_GT(coverage, before) << "step " << step;
                    EXPECT_NEAR(coverage, step / 16.0, 0.02) << "step " << step;
                    before = coverage;
                }
            }
            expect_at_most_ghostscripts("ramp", ps, page, p, pins, q);

            // The ramp as a client dithers it itself, 1 bit a dot: each dot
            // prints where it is.
            grey_page dots = render(ps, d.x_dpi, d.y_dpi, "-dGrayValues=2");
            for (bool narrow : {false, true}) {
                stream = print_page(dots, pins, narrow, false, q, l);
                p = decode(stream, pins, d.x_dpi, d.y_dpi, dots.width, dots.height, l.first_column);
                difference diff = compare_one_bit(dots, p, l);
                EXPECT_EQ(p.lost, 0);
                EXPECT_EQ(diff.missing, 0);
                EXPECT_EQ(diff.extra, 0);
            }
        }
}

// A page of text rendered by Ghostscript, sent 1-bit (every dot of it
// prints, nothing else) and 8-bit with smoothed edges (the error per block at
// most that of Ghostscript's drivers).
TEST_F(Ghostscript, TextPagePrintsEveryDotAndTheErrorIsAtMostGhostscripts)
{
    std::string ps = text_ps();
    for (int pins : {9, 24})
        for (quality q : {draft, normal, high}) {
            density d = density_of(pins, q);
            SCOPED_TRACE(std::to_string(pins) + " pins, " + quality_names[q]);
            grey_page sharp = render(ps, d.x_dpi, d.y_dpi);
            ASSERT_GT(sharp.width, 0);
            for (bool narrow : {true, false}) {
                const grey_page& page = sharp;
                raster_layout l{};
                std::string stream = print_page(page, pins, narrow, false, q, l);
                paper p = decode(stream, pins, d.x_dpi, d.y_dpi, page.width, page.height, l.first_column);
                difference diff = compare_one_bit(page, p, l);
                EXPECT_EQ(p.lost, 0);
                EXPECT_EQ(diff.missing, 0);
                EXPECT_EQ(diff.extra, 0);
                if (narrow) {
                    long passes = 0;
                    for (size_t at = stream.find("\r\033"); at != std::string::npos; at = stream.find("\r\033", at + 1))
                        passes++;
                    std::printf(
                        "[text 1-bit] %d pins %-6s %4dx%-3d %ld dots asked, %ld lost, %ld missing; %zu "
                        "bytes, %ld passes\n",
                        pins, quality_names[q], d.x_dpi, d.y_dpi, p.asked, p.lost, diff.missing, stream.size(), passes);
                }
            }
            grey_page page = render(ps, d.x_dpi, d.y_dpi, "-dTextAlphaBits=4");
            raster_layout l{};
            std::string stream = print_page(page, pins, true, true, q, l);
            paper p = decode(stream, pins, d.x_dpi, d.y_dpi, page.width, page.height, l.first_column);
            EXPECT_EQ(p.lost, 0);
            expect_at_most_ghostscripts("text 8-bit", ps, page, p, pins, q);
        }
}
