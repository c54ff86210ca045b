// A raw job on a CUPS queue through libcups, loaded with dlopen: create the
// job, start its one document of the raw format, write the bands, finish the
// document. The header gives only the types; every function is looked up by
// name in the loaded library, so the program carries no link to libcups.
#include "cups/cups_job.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

// The soname of libcups 2, the library every CUPS 2 client links.
const char library_name[] = "libcups.so.2";

void* library = nullptr;
decltype(&cupsServer) get_server = nullptr;
decltype(&ippPort) get_port = nullptr;
decltype(&cupsEncryption) get_encryption = nullptr;
decltype(&httpConnect2) http_connect = nullptr;
decltype(&cupsGetNamedDest) get_named_dest = nullptr;
decltype(&cupsFreeDests) free_dests = nullptr;
decltype(&cupsCreateJob) create_job = nullptr;
decltype(&cupsStartDocument) start_document = nullptr;
decltype(&cupsWriteRequestData) write_request_data = nullptr;
decltype(&cupsFinishDocument) finish_document = nullptr;
decltype(&cupsCancelJob2) cancel_job = nullptr;
decltype(&cupsLastErrorString) last_error_string = nullptr;

http_t* http = nullptr;  // the connection to the CUPS server, kept for the job
int job_id = 0;          // the open job's number on the queue; 0 while none is open
int created_job = 0;     // the number of the job that was created, kept after its end
char queue_name[256] = "";
char reason_text[512] = "";

void set_reason(const char* text)
{
    std::snprintf(reason_text, sizeof reason_text, "%s", text != nullptr && *text != 0 ? text : "unknown error");
    size_t length = std::strlen(reason_text);
    if (length > 1 && reason_text[length - 1] == '.')
        reason_text[length - 1] = 0;
}

// CUPS keeps the reason of the last failed request for the calling thread.
void set_reason_from_cups()
{
    set_reason(last_error_string());
}

template <typename function>
bool resolve(const char* name, function& f)
{
    f = reinterpret_cast<function>(dlsym(library, name));
    if (f == nullptr)
        std::snprintf(reason_text, sizeof reason_text, "%s has no function %s; CUPS 2 is needed", library_name, name);
    return f != nullptr;
}

bool load_library()
{
    if (library != nullptr)
        return true;
    library = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        std::snprintf(reason_text, sizeof reason_text,
                      "%s; printing through CUPS needs its library, %s (Debian package libcups2)",
                      why != nullptr ? why : "cannot be loaded", library_name);
        return false;
    }
    return resolve("cupsServer", get_server) && resolve("ippPort", get_port) &&
           resolve("cupsEncryption", get_encryption) && resolve("httpConnect2", http_connect) &&
           resolve("cupsGetNamedDest", get_named_dest) && resolve("cupsFreeDests", free_dests) &&
           resolve("cupsCreateJob", create_job) && resolve("cupsStartDocument", start_document) &&
           resolve("cupsWriteRequestData", write_request_data) && resolve("cupsFinishDocument", finish_document) &&
           resolve("cupsCancelJob2", cancel_job) && resolve("cupsLastErrorString", last_error_string);
}

// The server that lp would use (CUPS_SERVER, client.conf, else the local
// one), reached first on its own: CUPS's later requests would report a server
// that does not answer as a queue that does not exist.
bool connect_to_server()
{
    const char* name = get_server();
    http = http_connect(name, get_port(), nullptr, AF_UNSPEC, get_encryption(), 1, 30000, nullptr);
    if (http != nullptr)
        return true;
    if (name[0] == '/')  // the server's local socket
        std::snprintf(reason_text, sizeof reason_text, "no CUPS server answers at %s (%s)", name, last_error_string());
    else
        std::snprintf(reason_text, sizeof reason_text, "no CUPS server answers at %s:%d (%s)", name, get_port(),
                      last_error_string());
    return false;
}

// The queue as lp finds it: by its name, or with none the default
// destination (LPDEST, PRINTER, the lpoptions default, else the server's).
bool find_queue(const char* queue)
{
    cups_dest_t* dest = get_named_dest(http, queue, nullptr);
    if (dest == nullptr) {
        set_reason_from_cups();
        return false;
    }
    std::snprintf(queue_name, sizeof queue_name, "%s", dest->name);
    free_dests(1, dest);
    return true;
}

}  // namespace

int cups_job_open(const char* queue, const char* title)
{
    std::snprintf(queue_name, sizeof queue_name, "%s", queue != nullptr ? queue : "");
    if (!load_library() || !connect_to_server() || !find_queue(queue))
        return -1;
    const char* slash = std::strrchr(title, '/');
    const char* job_title = slash != nullptr && slash[1] != 0 ? slash + 1 : title;
    job_id = create_job(http, queue_name, job_title, 0, nullptr);
    created_job = job_id;
    if (job_id == 0) {
        set_reason_from_cups();
        return -1;
    }
    // One document, the last: the job is complete when it ends.
    if (start_document(http, queue_name, job_id, job_title, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        set_reason_from_cups();
        cups_job_cancel();
        return -1;
    }
    return 0;
}

const char* cups_job_queue()
{
    return queue_name;
}

int cups_job_number()
{
    return created_job;
}

int cups_job_write(const unsigned char* bytes, std::size_t n)
{
    if (write_request_data(http, reinterpret_cast<const char*>(bytes), n) == HTTP_STATUS_CONTINUE)
        return 0;
    set_reason_from_cups();
    return -1;
}

int cups_job_finish()
{
    // Any status past the successful ones is a refusal of the document.
    if (finish_document(http, queue_name) <= IPP_STATUS_OK_CONFLICTING) {
        job_id = 0;
        return 0;
    }
    set_reason_from_cups();
    return -1;
}

void cups_job_cancel()
{
    if (job_id == 0)
        return;
    // A job that the server has ended already makes this fail, which
    // changes nothing.
    cancel_job(http, queue_name, job_id, 0);
    job_id = 0;
}

const char* cups_job_reason()
{
    return reason_text;
}
