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

}  // namespace

bool raster_start_job(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device)
{
    auto* state = new raster_state(job);
    papplJobSetData(job, state);
    state->out = "\033@";  // ESC @: the printer's own settings first
    return send(job, device, *state);
}

bool raster_start_page(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned)
{
    raster_state* state = state_of(job);
    const auto& h = options->header;
    int x_dpi = static_cast<int>(h.HWResolution[0]);
    int y_dpi = static_cast<int>(h.HWResolution[1]);
    if (x_dpi != 60 && x_dpi != 120 && x_dpi != 240)
        x_dpi = 120;
    y_dpi = y_dpi == 216 ? 216 : 72;
    // The line's width in dots at this density: 8 or 13.6 inches.
    int line = driver_is_narrow(papplJobGetPrinter(job)) ? 8 * x_dpi : 136 * x_dpi / 10;
    start_bands(state->band, x_dpi, y_dpi, static_cast<int>(h.cupsWidth), line, static_cast<int>(h.cupsBytesPerLine));
    state->form_sixths = loaded_form(papplJobGetPrinter(job));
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
    // Every band, a part one too, feeds 24/216 inch.
    long bands = (state->rows + band_rows(state->band) - 1) / band_rows(state->band);
    state->out += raster_page_end(bands * 24, state->form_sixths);  // on to the next form's top
    return send(job, device, *state);
}

bool raster_end_job(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device)
{
    raster_state* state = state_of(job);
    if (state == nullptr)
        return false;
    state->out += "\033@";  // ESC @, at the top of the form after the last page
    bool sent = send(job, device, *state);
    papplDeviceFlush(device);
    papplJobSetData(job, nullptr);
    delete state;
    return sent;
}
