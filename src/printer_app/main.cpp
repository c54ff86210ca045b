// tessaro-printer-app: the dot-matrix printer as an IPP Everywhere printer.
// PAPPL's main loop gives the sub-commands (server, add, submit, jobs, ...);
// this file makes the system: where it listens, its spool and state, the
// document types and their filters, and the drivers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <pappl/pappl.h>

#include "printer_app/access.h"
#include "printer_app/device_out.h"
#include "printer_app/driver.h"
#include "printer_app/file_device.h"
#include "printer_app/job_run.h"
#include "printer_app/job_start.h"
#include "printer_app/picture_job.h"
#include "printer_app/raster_job.h"
#include "printer_app/restart.h"
#include "printer_app/text_job.h"

namespace {

constexpr const char* app_name = "tessaro-printer-app";

// The app's folder for state and spool: SNAP_COMMON when it is set (the
// tests' own folder), the system's as root, else the user's home.
std::string state_folder()
{
    if (const char* snap = std::getenv("SNAP_COMMON"); snap != nullptr && *snap != 0)
        return snap;
    if (getuid() == 0)
        return "/var/lib/tessaro-printer-app";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/.tessaro-printer-app";
}

pappl_loglevel_t log_level(const char* value)
{
    static constexpr struct {
        const char* name;
        pappl_loglevel_t level;
    } levels[] = {
        {"fatal", PAPPL_LOGLEVEL_FATAL}, {"error", PAPPL_LOGLEVEL_ERROR}, {"warn", PAPPL_LOGLEVEL_WARN},
        {"info", PAPPL_LOGLEVEL_INFO},   {"debug", PAPPL_LOGLEVEL_DEBUG},
    };
    for (const auto& l : levels)
        if (value != nullptr && std::strcmp(value, l.name) == 0)
            return l.level;
    return PAPPL_LOGLEVEL_WARN;
}

// Types what a client sends as application/octet-stream: the pictures PAPPL
// reads by their magic numbers; everything else stays untyped, for the
// printer-stream-or-text rule of the untyped filter, which sees more than
// this header.
const char* type_of(const unsigned char* header, size_t size, void*)
{
    if (size >= 8 && std::memcmp(header, "\211PNG\r\n\032\n", 8) == 0)
        return "image/png";
    if (size >= 3 && std::memcmp(header, "\377\330\377", 3) == 0)
        return "image/jpeg";
    if (size >= 4 && std::memcmp(header, "RaS2", 4) == 0)
        return "image/pwg-raster";
    if (size >= 7 && std::memcmp(header, "UNIRAST", 7) == 0)
        return "image/urf";
    return "application/octet-stream";
}

std::string state_file;
std::string spool_folder;
bool serving = false;  // the server sub-command, not one that only reads the drivers

// The document filters: each type and the app's filter for it, every one
// run behind filter_after_restart. Pictures have filters of the app's in
// place of PAPPL's (picture_job.h); PAPPL renders the raster formats itself.
struct document_filter {
    const char* type;
    pappl_mime_filter_cb_t filter;
};
const document_filter document_filters[] = {
    {"text/plain", print_utf8_text}, {cp437_text_type, print_cp437_text}, {"application/octet-stream", print_untyped},
    {"image/png", print_png},        {"image/jpeg", print_jpeg},
};

pappl_system_t* make_system(int num_options, cups_option_t* options, void*)
{
    // PAPPL's main loop starts a server of its own for a sub-command that
    // found none, which would outlive it: say so and end instead.
    if (cupsGetOption("private-server", num_options, options) != nullptr) {
        std::fprintf(stderr, "%s: no server is running: start one with \"%s server\"\n", app_name, app_name);
        return nullptr;
    }
    std::string folder = state_folder();
    mkdir(folder.c_str(), 0700);
    state_file = folder + "/tessaro-printer-app.state";
    const char* spool = cupsGetOption("spool-directory", num_options, options);
    spool_folder = spool != nullptr ? spool : folder + "/spool";
    mkdir(spool_folder.c_str(), 0700);

    const char* port_text = cupsGetOption("server-port", num_options, options);
    int port = port_text != nullptr ? std::atoi(port_text) : 8631;
    // A user of the admin group logs in (PAM) to change the server; "none"
    // leaves that to the machine's own users (access.cpp).
    const char* auth = cupsGetOption("auth-service", num_options, options);
    if (auth == nullptr)
        auth = app_name;
    else if (std::strcmp(auth, "none") == 0)
        auth = nullptr;
    auto soptions = static_cast<pappl_soptions_t>(PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE |
                                                  PAPPL_SOPTIONS_WEB_LOG | PAPPL_SOPTIONS_WEB_SECURITY);
    pappl_system_t* system = papplSystemCreate(soptions, "TESSARO", port, "_print,_universal", spool_folder.c_str(),
                                               cupsGetOption("log-file", num_options, options),
                                               log_level(cupsGetOption("log-level", num_options, options)), auth,
                                               false);
    if (system == nullptr)
        return nullptr;

    // Localhost only unless told otherwise (listen-hostname=* for every
    // address).
    const char* listen = cupsGetOption("listen-hostname", num_options, options);
    if (listen == nullptr)
        listen = "localhost";
    papplSystemAddListeners(system, std::strcmp(listen, "*") == 0 ? nullptr : listen);
    if (std::strcmp(listen, "*") != 0)
        papplSystemSetHostName(system, listen);
    if (!set_access(system, auth != nullptr, cupsGetOption("admin-group", num_options, options), serving)) {
        papplSystemDelete(system);
        return nullptr;
    }

    papplSystemSetPrinterDrivers(system, tessaro_driver_count, tessaro_drivers, tessaro_autoadd, nullptr,
                                 tessaro_driver, nullptr);
    papplSystemSetMIMECallback(system, type_of, nullptr);
    for (const document_filter& f : document_filters)
        papplSystemAddMIMEFilter(system, f.type, printer_stream_type, filter_after_restart,
                                 const_cast<pappl_mime_filter_cb_t*>(&f.filter));
    // What the printer tells clients of the pictures it takes.
    papplSystemSetMaxImageSize(system, static_cast<size_t>(largest_picture_pixels),
                               static_cast<int>(largest_picture_side), static_cast<int>(largest_picture_side));
    papplSystemSetFooterHTML(system, "TESSARO printer application");
    papplSystemSetSaveCallback(system, reinterpret_cast<pappl_save_cb_t>(papplSystemSaveState),
                               const_cast<char*>(state_file.c_str()));
    // How long a device may take no bytes before its job is aborted.
    if (const char* timeout = cupsGetOption("device-timeout", num_options, options)) {
        int seconds = std::atoi(timeout);
        set_device_timeout(seconds >= 1 && seconds <= 86400 ? seconds : device_timeout());
    }
    papplSystemLoadState(system, state_file.c_str());
    find_interrupted_jobs(system, folder);
    check_printers_regularly(system);
    watch_printers(system, state_file.c_str());
    return system;
}

void usage(void*)
{
    std::puts(
        "Usage: tessaro-printer-app SUB-COMMAND [OPTIONS] [FILENAME]\n"
        "Serves 9-pin ESC/P and 24-pin ESC/P2 dot-matrix printers as IPP Everywhere printers.\n"
        "Sub-commands: add, cancel, default, delete, devices, drivers, jobs, modify, options,\n"
        "  printers, server, shutdown, status, submit (see tessaro-printer-app(8)).\n"
        "Server options (-o NAME=VALUE): server-port, listen-hostname (localhost; * for all),\n"
        "  spool-directory, log-file, log-level, auth-service (none for none), admin-group,\n"
        "  device-timeout (seconds a device may take no data; 120).");
}

}  // namespace

int main(int argc, char* argv[])
{
    // A text job's print: a process of the server's own (job_run.h).
    if (argc >= 2 && std::strcmp(argv[1], run_job_command) == 0)
        return run_job_process(argc, argv);
    if (int code = no_server_exit(argc, argv, app_name); code >= 0)
        return code;
    for (int i = 1; i < argc && !serving; i++)
        serving = std::strcmp(argv[i], "server") == 0;
    register_network_discovery();  // before PAPPL registers its own devices
    register_file_device();
    return papplMainloop(argc, argv, TESSARO_VERSION, "TESSARO printer application", tessaro_driver_count,
                         tessaro_drivers, tessaro_autoadd, tessaro_driver, nullptr, nullptr, make_system, usage,
                         nullptr);
}
