// The drivers. Those of one head print the same streams: an 8-inch one tells
// the core that its line is 8 inches (--carriage=8), so that every band fits
// it, and its raster pages are as wide as that line. Raster pages print
// from the left edge of the printable area, a quarter inch in from the
// paper's, at the head's column 0.
#include "printer_app/driver.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ieee1284/printer_status.h"
#include "printer_app/job_rules.h"
#include "printer_app/raster_dither.h"
#include "printer_app/raster_job.h"
#include "printer_app/restart.h"
#include "printer_app/text_job.h"

pappl_pr_driver_t tessaro_drivers[tessaro_driver_count] = {
    {"tessaro_escp_8", "9-pin ESC/P printer, 8-inch line (80 columns)", "CMD:ESC/P;", nullptr},
    {"tessaro_escp_13", "9-pin ESC/P printer, 13.6-inch line (136 columns)", "CMD:ESC/P;", nullptr},
    {"tessaro_escp2_8", "24-pin ESC/P2 printer, 8-inch line (80 columns)", "CMD:ESC/P2;", nullptr},
    {"tessaro_escp2_13", "24-pin ESC/P2 printer, 13.6-inch line (136 columns)", "CMD:ESC/P2;", nullptr},
};

namespace {

const pappl_pr_driver_t* driver_named(const char* name)
{
    for (const pappl_pr_driver_t& d : tessaro_drivers)
        if (name != nullptr && std::strcmp(name, d.name) == 0)
            return &d;
    return nullptr;
}

// The 8-inch drivers are the first of each head's pair.
bool narrow_driver(const pappl_pr_driver_t* d)
{
    return d == &tessaro_drivers[0] || d == &tessaro_drivers[2];
}

bool twenty_four_pin_driver(const pappl_pr_driver_t* d)
{
    return d == &tessaro_drivers[2] || d == &tessaro_drivers[3];
}

// The vendor attributes: the command line's options as IPP names them.
constexpr const char* vendor_names[] = {
    "tessaro-size",         // 1 to 5: -1 ... -5
    "tessaro-darker",       // -d
    "tessaro-mirror",       // -m
    "tessaro-cut-columns",  // -cN, 0 to 38
    "tessaro-ansi",         // --ansi
    "tessaro-text",         // --text: the words print too
};

void add_vendor_attributes(ipp_t* attrs)
{
    ippAddRange(attrs, IPP_TAG_PRINTER, "tessaro-size-supported", 1, 5);
    ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "tessaro-size-default", 3);
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "tessaro-darker-supported", 1);
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "tessaro-darker-default", 0);
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "tessaro-mirror-supported", 1);
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "tessaro-mirror-default", 0);
    ippAddRange(attrs, IPP_TAG_PRINTER, "tessaro-cut-columns-supported", 0, 38);
    ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "tessaro-cut-columns-default", 0);
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "tessaro-ansi-supported", 1);
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "tessaro-ansi-default", 0);
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "tessaro-text-supported", 1);
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "tessaro-text-default", 0);
    // A text job is a whole document of pages: page-ranges chooses them.
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "page-ranges-supported", 1);
    // What IPP Everywhere asks of every printer, as this one is: no
    // preferred attributes, one rendering intent, one-sided raster, and a
    // ribbon whose level no 9-pin printer reports.
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "preferred-attributes-supported", 0);
    ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-default", nullptr, "auto");
    ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-supported", nullptr, "auto");
    ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "pwg-raster-document-sheet-back", nullptr, "normal");
    static constexpr char ribbon[] =
        "index=1;class=supplyThatIsConsumed;type=ribbonWax;unit=percent;maxcapacity=100;level=-2;colorantname=black;";
    ippAddOctetString(attrs, IPP_TAG_PRINTER, "printer-supply", ribbon, sizeof ribbon - 1);
    ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-supply-description", nullptr, "Ribbon");
}

// One medium with the printer's margins, for the default and the ready tray:
// PAPPL refuses ready media whose margins differ from the driver's.
void set_medium(pappl_media_col_t& media, const char* name, int width, int length, int left_right, int bottom_top)
{
    std::memset(&media, 0, sizeof media);
    std::strncpy(media.size_name, name, sizeof media.size_name - 1);
    std::strncpy(media.source, "main", sizeof media.source - 1);
    std::strncpy(media.type, "stationery-continuous", sizeof media.type - 1);
    media.size_width = width;
    media.size_length = length;
    media.left_margin = media.right_margin = left_right;
    media.bottom_margin = media.top_margin = bottom_top;
    media.tracking = PAPPL_MEDIA_TRACKING_CONTINUOUS;
}

// Identify-Printer: the printer's bell (BEL), which ESC/P printers sound;
// nothing while a job holds the device.
void identify(pappl_printer_t* printer, pappl_identify_actions_t, const char*)
{
    if (pappl_device_t* device = papplPrinterOpenDevice(printer)) {
        static constexpr unsigned char bell[] = {7};
        papplDeviceWrite(device, bell, sizeof bell);
        papplDeviceFlush(device);
        papplPrinterCloseDevice(printer);
    }
}

}  // namespace

bool tessaro_driver(pappl_system_t*, const char* driver_name, const char*, const char*, pappl_pr_driver_data_t* data,
                    ipp_t** attrs, void*)
{
    const pappl_pr_driver_t* driver = driver_named(driver_name);
    if (driver == nullptr)
        return false;
    bool narrow = narrow_driver(driver);

    data->printfile_cb = print_file_after_restart;
    data->rstartjob_cb = raster_start_job;
    data->rstartpage_cb = raster_start_page;
    data->rwriteline_cb = raster_write_line;
    data->rendpage_cb = raster_end_page;
    data->rendjob_cb = raster_end_job;

    data->format = printer_stream_type;
    std::snprintf(data->make_and_model, sizeof data->make_and_model, "%s", driver->description);
    data->ppm = 1;
    data->kind = PAPPL_KIND_DOCUMENT;
    data->color_supported = static_cast<pappl_color_mode_t>(PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_MONOCHROME);
    data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
    data->content_default = PAPPL_CONTENT_AUTO;
    data->quality_default = IPP_QUALITY_NORMAL;
    data->scaling_default = PAPPL_SCALING_AUTO;
    data->raster_types = static_cast<pappl_raster_type_t>(PAPPL_PWG_RASTER_TYPE_BLACK_1 |
                                                          PAPPL_PWG_RASTER_TYPE_SGRAY_8);
    data->force_raster_type = PAPPL_PWG_RASTER_TYPE_BLACK_1;
    data->duplex = PAPPL_DUPLEX_NONE;
    data->sides_supported = PAPPL_SIDES_ONE_SIDED;
    data->sides_default = PAPPL_SIDES_ONE_SIDED;
    data->identify_cb = identify;
    data->identify_supported = PAPPL_IDENTIFY_ACTIONS_SOUND;
    data->identify_default = PAPPL_IDENTIFY_ACTIONS_SOUND;
    data->orient_default = IPP_ORIENT_PORTRAIT;

    // The printer's densities: draft, normal and high print-quality (PAPPL
    // takes the first, the middle and the last). The 24-pin head's are
    // those of its 24-dot image modes: 120, 180 and 360 across, 180 down.
    static constexpr int nine_x_dpi[] = {60, 120, 240};
    static constexpr int nine_y_dpi[] = {72, 72, 216};
    static constexpr int twenty_four_x_dpi[] = {120, 180, 360};
    bool twenty_four = twenty_four_pin_driver(driver);
    data->num_resolution = 3;
    for (int i = 0; i < 3; i++) {
        data->x_resolution[i] = twenty_four ? twenty_four_x_dpi[i] : nine_x_dpi[i];
        data->y_resolution[i] = twenty_four ? 180 : nine_y_dpi[i];
    }
    data->x_default = data->x_resolution[1];
    data->y_default = data->y_resolution[1];
    // Grey pages are dithered with matrices whose white prints no dot.
    for (size_t y = 0; y < 16; y++)
        for (size_t x = 0; x < 16; x++) {
            data->gdither[y][x] = cluster_dither[y][x];
            data->pdither[y][x] = spread_dither[y][x];
        }

    // Continuous paper with a quarter inch left at each side. PAPPL takes
    // only named sizes in portrait for the ready medium, so the wide
    // printer's raster pages are at most 11 inches wide (ledger), not the 13.6
    // inches of its line (its text prints across the whole line). The
    // medium's length is the form between two perforations (loaded_form):
    // fanfold (US 14 7/8 x 11 in, European 12 in), letter and A4 forms,
    // and a custom length from 1 to 22 inches.
    data->bottom_top = 0;
    data->left_right = 635;
    if (narrow) {
        data->num_media = 5;
        data->media[0] = "na_letter_8.5x11in";
        data->media[1] = "iso_a4_210x297mm";
        data->media[2] = "na_fanfold-eur_8.5x12in";
        data->media[3] = "custom_min_3x1in";
        data->media[4] = "custom_max_8.5x22in";
        set_medium(data->media_default, "na_letter_8.5x11in", 21590, 27940, data->left_right, data->bottom_top);
    } else {
        data->num_media = 7;
        data->media[0] = "na_ledger_11x17in";
        data->media[1] = "na_letter_8.5x11in";
        data->media[2] = "na_fanfold-us_11x14.875in";
        data->media[3] = "na_fanfold-eur_8.5x12in";
        data->media[4] = "iso_a4_210x297mm";
        data->media[5] = "custom_min_3x1in";
        data->media[6] = "custom_max_14.875x22in";
        set_medium(data->media_default, "na_ledger_11x17in", 27940, 43180, data->left_right, data->bottom_top);
    }
    data->num_source = 1;
    data->source[0] = "main";
    data->media_ready[0] = data->media_default;
    data->num_type = 1;
    data->type[0] = "stationery-continuous";

    data->num_vendor = static_cast<int>(sizeof vendor_names / sizeof vendor_names[0]);
    for (int i = 0; i < data->num_vendor; i++)
        data->vendor[i] = vendor_names[i];
    *attrs = ippNew();
    add_vendor_attributes(*attrs);
    return true;
}

const char* tessaro_autoadd(const char*, const char*, const char* device_id, void*)
{
    if (!device_id_says_escp(device_id))
        return nullptr;
    // A wide printer says so in its model name rarely; the 13.6-inch line is
    // the command line's default too.
    int pins = escp_pins_from_id(device_id, std::strlen(device_id));
    return tessaro_drivers[pins == 24 ? 3 : 1].name;
}

int loaded_form(pappl_printer_t* printer)
{
    pappl_pr_driver_data_t data;
    if (papplPrinterGetDriverData(printer, &data) == nullptr)
        return 11 * 6;
    const pappl_media_col_t& loaded = data.media_ready[0].size_name[0] != 0 ? data.media_ready[0] : data.media_default;
    return form_of_medium(loaded.size_name, loaded.size_length);
}

bool driver_is_narrow(pappl_printer_t* printer)
{
    return narrow_driver(driver_named(papplPrinterGetDriverName(printer)));
}

int driver_pins(pappl_printer_t* printer)
{
    return twenty_four_pin_driver(driver_named(papplPrinterGetDriverName(printer))) ? 24 : 9;
}
