// The checks of a job's request before the job is made: Print-Job,
// Validate-Job, Create-Job and Send-Document all check the document's
// attributes through PAPPL's _papplJobValidateDocumentAttributes, which this
// program defines in its place (the library calls it through its symbol
// table) and which runs PAPPL's own first. Added here:
// - the document's format: PAPPL 1.3.1 looks for document-format-supported
//   among the printer's own attributes, where it is not (it is among the
//   driver's), and so takes any format, to abort the job when it prints;
// - the vendor attributes and page-ranges, which PAPPL passes on unchecked:
//   a value out of range or of the wrong kind refuses the job
//   (client-error-attributes-or-values-not-supported, the attribute in the
//   unsupported group), as PAPPL does for copies or job-priority.
// The document's arrival, PAPPL's _papplJobCopyDocumentData, also defined
// here: when the spool cannot take the document (its file system is full)
// or the client stops sending it, PAPPL aborts the job with no reason of
// its own; the reason it gives the client becomes the job's message.
// And the printer defaults of the vendor attributes, which PAPPL sets from
// Set-Printer-Attributes and the web page through papplPrinterSetDriverDefaults,
// also defined here: a value the jobs would not take is refused (PAPPL
// answers client-error-attributes-or-values-not-supported, or "Bad printer
// defaults." on the page) and the default stays as it was; PAPPL itself
// would drop the default.
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <utility>
#include <vector>

#include <pappl/pappl.h>

#include "printer_app/job_checks.h"

namespace {

// Adds `attr` to the response's unsupported group with `status` and the
// reason as its status-message.
void respond_unsupported(pappl_client_t* client, ipp_attribute_t* attr, ipp_status_t status, const std::string& why)
{
    papplClientRespondIPP(client, status, "%s", why.c_str());
    ipp_attribute_t* copy = ippCopyAttribute(papplClientGetResponse(client), attr, 0);
    ippSetGroupTag(papplClientGetResponse(client), &copy, IPP_TAG_UNSUPPORTED_GROUP);
}

// The format that the job's document is: the one PAPPL found in an untyped
// document's first bytes, else the one sent.
ipp_attribute_t* format_of(ipp_t* request)
{
    if (ipp_attribute_t* detected = ippFindAttribute(request, "document-format-detected", IPP_TAG_MIMETYPE))
        return detected;
    return ippFindAttribute(request, "document-format", IPP_TAG_MIMETYPE);
}

bool format_taken(pappl_client_t* client, ipp_t* request)
{
    ipp_attribute_t* format = format_of(request);
    pappl_printer_t* printer = papplClientGetPrinter(client);
    if (format == nullptr || printer == nullptr)
        return true;
    const char* type = ippGetString(format, 0, nullptr);
    ipp_t* attrs = papplPrinterGetDriverAttributes(printer);
    ipp_attribute_t* supported = ippFindAttribute(attrs, "document-format-supported", IPP_TAG_MIMETYPE);
    bool taken = supported == nullptr || type == nullptr || ippContainsString(supported, type);
    ippDelete(attrs);
    if (!taken)
        respond_unsupported(client, format, IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED,
                            std::string("This printer does not print documents of type ") + type +
                                ": it prints text, its own ESC/P stream, PNG and JPEG pictures and PWG or Apple "
                                "raster.");
    return taken;
}

vendor_value value_of(ipp_attribute_t* attr)
{
    vendor_value v;
    v.count = ippGetCount(attr);
    switch (ippGetValueTag(attr)) {
    case IPP_TAG_INTEGER:
        v.kind = value_kind::integer;
        v.first = ippGetInteger(attr, 0);
        break;
    case IPP_TAG_BOOLEAN:
        v.kind = value_kind::boolean;
        v.first = ippGetBoolean(attr, 0) ? 1 : 0;
        break;
    case IPP_TAG_NAME:
    case IPP_TAG_NAMELANG:
    case IPP_TAG_KEYWORD:
    case IPP_TAG_TEXT:
    case IPP_TAG_TEXTLANG: {
        const char* text = ippGetString(attr, 0, nullptr);
        v.kind = value_kind::text;
        v.text = text != nullptr ? text : "";
        break;
    }
    default:
        v.kind = value_kind::other;
        break;
    }
    return v;
}

bool job_values_taken(pappl_client_t* client, ipp_t* request)
{
    bool taken = true;
    for (ipp_attribute_t* attr = ippFirstAttribute(request); attr != nullptr; attr = ippNextAttribute(request)) {
        const char* name = ippGetName(attr);
        if (name == nullptr)
            continue;
        std::string problem;
        if (std::strcmp(name, "page-ranges") == 0 && ippGetValueTag(attr) == IPP_TAG_RANGE) {
            std::vector<std::pair<int, int>> ranges;
            for (int i = 0; i < ippGetCount(attr); i++) {
                int last = 0;
                int first = ippGetRange(attr, i, &last);
                ranges.emplace_back(first, last);
            }
            problem = page_ranges_problem(ranges);
        } else {
            problem = vendor_value_problem(name, value_of(attr));
        }
        if (!problem.empty()) {
            respond_unsupported(client, attr, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, problem + ".");
            taken = false;
        }
    }
    return taken;
}

}  // namespace

extern "C" void _papplJobCopyDocumentData(pappl_client_t* client, pappl_job_t* job)
{
    using copy_function = void (*)(pappl_client_t*, pappl_job_t*);
    static auto pappl_copy = reinterpret_cast<copy_function>(dlsym(RTLD_NEXT, "_papplJobCopyDocumentData"));
    if (pappl_copy == nullptr)
        return;
    pappl_copy(client, job);
    if (papplJobGetState(job) != IPP_JSTATE_ABORTED || papplJobGetMessage(job) != nullptr)
        return;
    const char* said = ippGetString(ippFindAttribute(papplClientGetResponse(client), "status-message", IPP_TAG_TEXT), 0,
                                    nullptr);
    std::string why = said != nullptr ? said : "";
    if (why.rfind("Unable to write print file: ", 0) == 0 || why.rfind("Unable to create print file: ", 0) == 0) {
        // A write cut short, as a full file system makes it, leaves no error
        // of its own: PAPPL then says "Success".
        std::string error = why.substr(why.find(": ") + 2);
        why = "The server could not keep the document in its spool: " +
              (error == "Success" ? std::string("the spool is full") : error) + ".";
    } else if (why.rfind("Unable to read print file", 0) == 0)
        why = "The document did not arrive whole: the client stopped sending it.";
    else
        return;
    papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "%s", why.c_str());
}

extern "C" bool papplPrinterSetDriverDefaults(pappl_printer_t* printer, pappl_pr_driver_data_t* data, int num_vendor,
                                              cups_option_t* vendor)
{
    using set_function = bool (*)(pappl_printer_t*, pappl_pr_driver_data_t*, int, cups_option_t*);
    static auto pappl_set = reinterpret_cast<set_function>(dlsym(RTLD_NEXT, "papplPrinterSetDriverDefaults"));
    for (int i = 0; i < num_vendor; i++) {
        std::string problem = vendor_default_problem(vendor[i].name, vendor[i].value);
        if (!problem.empty()) {
            papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR, "Refused default: %s.", problem.c_str());
            return false;
        }
    }
    return pappl_set != nullptr && pappl_set(printer, data, num_vendor, vendor);
}

extern "C" bool _papplJobValidateDocumentAttributes(pappl_client_t* client)
{
    using check_function = bool (*)(pappl_client_t*);
    static auto pappl_check = reinterpret_cast<check_function>(dlsym(RTLD_NEXT, "_papplJobValidateDocumentAttributes"));
    bool valid = pappl_check != nullptr && pappl_check(client);
    ipp_t* request = papplClientGetRequest(client);
    if (request == nullptr)
        return valid;
    // Every check, so that the response names every value refused.
    bool format = format_taken(client, request);
    bool values = job_values_taken(client, request);
    return valid && format && values;
}
