// Raster jobs: PAPPL reads and dithers the pages to 1 bit per dot at the
// density the job asks for (print-quality or printer-resolution); the rows
// are gathered into bands and sent as bit images.
#include "printer_app/raster_job.h"

#include <string>

#include "printer_app/driver.h"
#include "printer_app/job_gate.h"
#include "printer_app/device_out.h"
#include "printer_app/job_rules.h"
#include "printer_app/raster_bands.h"
#include "printer_app/raster_guard.h"
#include "printer_app/restart.h"

namespace {

struct raster_state {
    explicit raster_state(pappl_job_t* job) : claim(job) {}
    job_claim claim;  // a second thread for the job sends nothing
    raster_band band;
    std::string out;
    bool failed = false;
    int form_sixths = 66;  // the loaded medium's forms: every page is one
    long rows = 0;         // rows of the page so far
};

raster_state* state_of(pappl_job_t* job)
{
    return static_cast<raster_state*>(papplJobGetData(job));
}

// Sends what the bands made; a device that takes nothing more stops the
// printer.
bool send(pappl_job_t* job, pappl_device_t* device, raster_state& state)
{
    if (!state.claim.first())
        state.out.clear();
    if (!state.failed && !state.out.empty() &&
        device_send(job, device, reinterpret_cast<const unsigned char*>(state.out.data()), state.out.size()) !=
            send_done)
        state.failed = true;
    state.out.clear();
    return !state.failed;
}

// False, with the job's message, when the raster document read was refused
// or ended early.
bool document_read(pappl_job_t* job)
{
    const char* problem = raster_stream_problem();
    if (problem == nullptr)
        return true;
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "%s", problem);
    return false;
}

}  // namespace

bool raster_start_job(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device)
{
    if (!document_read(job))
        return false;                   // PAPPL ends the job here: no page end is owed
    ends_interrupted_job(job, device);  // a raster job read from its client is never one
    auto* state = new raster_state(job);
    papplJobSetData(job, state);
    state->out = "\033@";  // ESC @: the printer's own settings first
    return send(job, device, *state);
}

bool raster_start_page(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned)
{
    raster_state* state = state_of(job);
    const auto& h = options->header;
    pappl_printer_t* printer = papplJobGetPrinter(job);
    raster_layout l = layout_of(driver_pins(printer), driver_is_narrow(printer), static_cast<int>(h.HWResolution[0]),
                                static_cast<int>(h.HWResolution[1]), options->media.left_margin);
    // A client's page wider than the medium: PAPPL dithers each of its rows
    // whole into a row of this header's length, so the row is made long
    // enough for it, and the bands print the medium's width of it.
    raster_claim page;
    unsigned medium_width = h.cupsWidth;
    if (raster_stream_page(page) && (page.width + 7) / 8 > h.cupsBytesPerLine)
        options->header.cupsBytesPerLine = (page.width + 7) / 8;
    start_bands(state->band, l.x_dpi, l.y_dpi, static_cast<int>(medium_width), l.line,
                static_cast<int>(options->header.cupsBytesPerLine), l.first_column);
    state->form_sixths = loaded_form(printer);
    state->rows = 0;
    state->out += raster_page_start(state->form_sixths);  // the page's top of form
    return true;
}

bool raster_write_line(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device, unsigned,
                       const unsigned char* line)
{
    raster_state* state = state_of(job);
    add_row(state->band, line, state->out);
    state->rows++;
    return send(job, device, *state);
}

bool raster_end_page(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device, unsigned)
{
    raster_state* state = state_of(job);
    flush_band(state->band, state->out);
    // Every band, a part one too, feeds 24 of the head's feed units.
    long bands = (state->rows + band_rows(state->band) - 1) / band_rows(state->band);
    state->out += raster_page_end(bands * 24, state->form_sixths, band_head(state->band));  // on to the next form's top
    return send(job, device, *state);
}

bool raster_end_job(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device)
{
    raster_state* state = state_of(job);
    if (state == nullptr)
        return false;
    state->out += "\033@";  // ESC @, at the top of the form after the last page
    bool sent = send(job, device, *state) && document_read(job);
    papplDeviceFlush(device);
    papplJobSetData(job, nullptr);
    delete state;
    job_ended(job);
    return sent;
}
