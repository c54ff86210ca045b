// What a job may ask for, what a raster page may claim, and the run's
// messages in the client's terms.
#include "printer_app/job_checks.h"

#include <climits>
#include <gtest/gtest.h>

TEST(VendorValues, OneValueOfTheRightKindInItsRange)
{
    struct row {
        const char* name;
        vendor_value value;
        bool taken;
    };
    const row rows[] = {
        {"tessaro-size", {value_kind::integer, 1, 1, ""}, true},
        {"tessaro-size", {value_kind::integer, 1, 5, ""}, true},
        {"tessaro-size", {value_kind::integer, 1, 0, ""}, false},
        {"tessaro-size", {value_kind::integer, 1, 6, ""}, false},
        {"tessaro-size", {value_kind::integer, 1, INT_MAX, ""}, false},
        {"tessaro-size", {value_kind::integer, 1, INT_MIN, ""}, false},
        {"tessaro-size", {value_kind::boolean, 1, 1, ""}, false},
        {"tessaro-size", {value_kind::other, 1, 0, ""}, false},
        {"tessaro-size", {value_kind::integer, 2, 2, ""}, false},
        {"tessaro-size", {value_kind::integer, 10000, 2, ""}, false},
        {"tessaro-cut-columns", {value_kind::integer, 1, 38, ""}, true},
        {"tessaro-cut-columns", {value_kind::integer, 1, 39, ""}, false},
        {"tessaro-darker", {value_kind::boolean, 1, 1, ""}, true},
        {"tessaro-darker", {value_kind::integer, 1, 1, ""}, false},
        {"tessaro-text", {value_kind::boolean, 2, 0, ""}, false},
        {"job-name", {value_kind::other, 1, 0, ""}, true},  // not ours: PAPPL's to check
        // As text, as CUPS sends an option it does not know.
        {"tessaro-size", {value_kind::text, 1, 0, "2"}, true},
        {"tessaro-size", {value_kind::text, 1, 0, "2junk"}, false},
        {"tessaro-size", {value_kind::text, 1, 0, "9"}, false},
        {"tessaro-size", {value_kind::text, 1, 0, "99999999999"}, false},
        {"tessaro-size", {value_kind::text, 2, 0, "2"}, false},
        {"tessaro-darker", {value_kind::text, 1, 0, "true"}, true},
        {"tessaro-darker", {value_kind::text, 1, 0, "1"}, false},
        {"tessaro-darker", {value_kind::text, 1, 0, "on"}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.value.first));
        std::string problem = vendor_value_problem(r.name, r.value);
        EXPECT_EQ(problem.empty(), r.taken) << problem;
        if (!r.taken) {
            EXPECT_EQ(problem.rfind(r.name, 0), 0u) << problem;  // names the attribute first
        }
    }
}

TEST(VendorValues, ADefaultAsTextTakesWhatAJobTakes)
{
    struct row {
        const char* name;
        const char* text;
        bool taken;
    };
    const row rows[] = {
        {"tessaro-size", "2", true},
        {"tessaro-size", "9", false},
        {"tessaro-size", "0", false},
        {"tessaro-size", "-1", false},
        {"tessaro-size", "2junk", false},
        {"tessaro-size", "true", false},
        {"tessaro-size", "99999999999", false},
        {"tessaro-size", "", false},
        {"tessaro-size", "-", false},
        {"tessaro-cut-columns", "38", true},
        {"tessaro-darker", "on", true},
        {"tessaro-darker", "false", true},
        {"tessaro-darker", "1", false},
        {"tessaro-text", "yes", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + "=" + r.text);
        std::string problem = vendor_default_problem(r.name, r.text);
        EXPECT_EQ(problem.empty(), r.taken) << problem;
    }
}

TEST(PageRanges, RangesPastAnyDocumentAreRefused)
{
    EXPECT_EQ(page_ranges_problem({{1, 3}, {5, INT_MAX}}), "");
    EXPECT_NE(page_ranges_problem({{INT_MAX, INT_MAX}}), "");
    EXPECT_NE(page_ranges_problem({{highest_page, INT_MAX}}), "");
    EXPECT_EQ(page_ranges_problem({{highest_page - 1, INT_MAX}}), "");
    EXPECT_NE(page_ranges_problem({{0, 2}}), "");
    EXPECT_NE(page_ranges_problem({{3, 2}}), "");
}

TEST(ClientMessage, NamesTheDocumentAndTheJobsAttribute)
{
    std::string file = "/var/spool/x/p00001j000000006-untitled.prn";
    EXPECT_EQ(
        client_message("'" + file + "' has 1 page of 75 rows; page 5, which --pages asks for, is not in it", file),
        "The document has 1 page of 75 rows; page 5, which page-ranges asks for, is not in it");
    EXPECT_EQ(client_message("'--pages=9-' holds nothing; see 'tessaro --help'", file), "page-ranges holds nothing");
}

TEST(RasterPages, HeadersPastTheBoundsOrNotMatchingTheirRowsAreRefused)
{
    auto page = [](unsigned width, unsigned height, unsigned bits, unsigned bytes) {
        raster_claim c;
        c.width = width;
        c.height = height;
        c.bits_per_color = c.bits_per_pixel = bits;
        c.bytes_per_line = bytes;
        return c;
    };
    struct row {
        raster_claim claim;
        bool read;
    };
    raster_claim rgb = page(100, 10, 24, 300);
    rgb.bits_per_color = 8;
    raster_claim planar = page(100, 10, 1, 13);
    planar.color_order = 1;
    const row rows[] = {
        {page(1400, 40, 1, 175), true},  // wider than the medium: clipped, not refused
        {page(1400, 40, 8, 1400), true},
        {page(largest_raster_width, largest_raster_height, 8, largest_raster_width), true},
        {page(largest_raster_width + 1, 10, 8, largest_raster_width + 1), false},
        {page(100, largest_raster_height + 1, 1, 13), false},
        {page(1u << 30, 10, 8, 1u << 30), false},
        {page(1000, 2147483647, 1, 125), false},
        {page(0, 10, 1, 0), false},
        {page(100, 0, 1, 13), false},
        {page(100, 10, 1, 12), false},  // rows shorter than the width
        {page(100, 10, 1, 14), false},
        {page(0xFFFFFFFF, 10, 8, 0xFFFFFFFF), false},
        {rgb, false},
        {planar, false},
        {page(100, 10, 4, 50), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.claim.width) + " x " + std::to_string(r.claim.height) + " x " +
                     std::to_string(r.claim.bits_per_pixel));
        EXPECT_EQ(raster_page_problem(r.claim).empty(), r.read) << raster_page_problem(r.claim);
    }
}
