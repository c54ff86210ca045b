// Who may do what on the server. The rules:
// - Printing is open to whoever reaches the port, over ipp:// and ipps://,
//   with no user: Print-Job, Create-Job, Send-Document and Close-Job to one's
//   own job, Validate-Job, Get-Jobs, Get-Job-Attributes,
//   Get-Printer-Attributes, and cancelling, holding or releasing one's own
//   job. A job's owner is the user the client logged in as, or else the name
//   it gave (requesting-user-name), as IPP has it for clients that do not
//   log in.
// - Everything else changes the printer or another's job and asks for a
//   login of a user in the admin group: the operations PAPPL itself asks
//   its administrator for (Set-Printer-Attributes, Pause/Resume, Cancel-Jobs,
//   adding and deleting printers, the web pages that change anything), and
//   those it counts as printing but which stop others' work: Cancel-Current-
//   Job, Disable-Printer, Enable-Printer, and any change to another's job.
// - The login is HTTP Basic, checked by PAM (the service given with
//   -o auth-service), then the admin group, primary or not; an empty
//   password never passes. PAPPL asks a client on the network to upgrade to
//   TLS (426) before it asks this check, so a password never crosses the
//   network in the clear. The server's own domain socket (the sub-commands,
//   as the user who runs the server) needs none. The check is ours, not
//   PAPPL 1.3.1's own, which counts only a user's primary group (it takes
//   getgrouplist()'s count for a failure) and so shuts out the users that
//   were added to the admin group.
// PAPPL 1.3.1 asks one question for every printing operation, "may this
// client use this printer", through _papplPrinterIsAuthorized(), which with a
// login service asks every client for a user, and without one lets everyone
// do everything but the administrator's operations. It has no public hook
// for that question (its operation callback sees only unknown operations),
// so this file answers it: the library calls the function through its
// dynamic symbol table, where the program's definition comes first.
#include "printer_app/access.h"

#include <avahi-client/client.h>
#include <avahi-common/simple-watch.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

extern "C" http_status_t _papplClientIsAuthorizedForGroup(pappl_client_t* client, bool allow_remote, const char* group,
                                                          gid_t groupid);

namespace {

enum class needs { nothing, owner, admin };

// What an operation on a printer or a job asks of its client.
needs what_it_needs(ipp_op_t op, bool on_a_job)
{
    switch (op) {
    case IPP_OP_CANCEL_CURRENT_JOB:
    case IPP_OP_DISABLE_PRINTER:
    case IPP_OP_ENABLE_PRINTER:
        return needs::admin;
    case IPP_OP_GET_JOB_ATTRIBUTES:
    case IPP_OP_GET_SUBSCRIPTION_ATTRIBUTES:
    case IPP_OP_GET_SUBSCRIPTIONS:
    case IPP_OP_GET_NOTIFICATIONS:
        return needs::nothing;  // reading, which the status pages show anyone
    default:
        return on_a_job ? needs::owner : needs::nothing;
    }
}

bool owns(pappl_client_t* client, pappl_job_t* job)
{
    const char* owner = papplJobGetUsername(job);
    const char* user = papplClientGetUsername(client);
    if (user == nullptr) {
        ipp_attribute_t* name = ippFindAttribute(papplClientGetRequest(client), "requesting-user-name", IPP_TAG_NAME);
        user = name != nullptr ? ippGetString(name, 0, nullptr) : nullptr;
    }
    return owner != nullptr && user != nullptr && std::strcmp(owner, user) == 0;
}

// The printer's print group, when one is set: printing then takes a login
// of its users, as PAPPL has it.
http_status_t print_group_check(pappl_client_t* client)
{
    char group[256];
    pappl_printer_t* printer = papplClientGetPrinter(client);
    if (printer == nullptr || papplPrinterGetPrintGroup(printer, group, sizeof group) == nullptr || group[0] == 0 ||
        std::strcmp(group, "none") == 0)
        return HTTP_STATUS_CONTINUE;
    struct group entry {};
    struct group* found = nullptr;
    char strings[16384];
    if (getgrnam_r(group, &entry, strings, sizeof strings, &found) != 0 || found == nullptr)
        return HTTP_STATUS_FORBIDDEN;  // a group that is not there lets no one in
    return _papplClientIsAuthorizedForGroup(client, true, group, found->gr_gid);
}

// Answers PAM's prompts with the client's user and password.
int answer_pam(int count, const pam_message** messages, pam_response** responses, void* data)
{
    const auto* login = static_cast<const char* const*>(data);  // user, password
    auto* replies = static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
    if (replies == nullptr)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; i++) {
        if (messages[i]->msg_style == PAM_PROMPT_ECHO_ON)
            replies[i].resp = strdup(login[0]);
        else if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF)
            replies[i].resp = strdup(login[1]);
    }
    *responses = replies;
    return PAM_SUCCESS;
}

bool pam_accepts(const char* service, const char* user, const char* password, const char* host)
{
    const char* login[2] = {user, password};
    pam_conv conversation{answer_pam, login};
    pam_handle_t* pam = nullptr;
    int result = pam_start(service, user, &conversation, &pam);
    if (result == PAM_SUCCESS)
        result = pam_set_item(pam, PAM_RHOST, host);
    if (result == PAM_SUCCESS)
        result = pam_authenticate(pam, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    if (result == PAM_SUCCESS)
        result = pam_acct_mgmt(pam, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    if (pam != nullptr)
        pam_end(pam, result);
    return result == PAM_SUCCESS;
}

bool in_group(const char* user, gid_t group)
{
    passwd entry{};
    passwd* found = nullptr;
    char strings[16384];
    if (getpwnam_r(user, &entry, strings, sizeof strings, &found) != 0 || found == nullptr)
        return false;
    std::vector<gid_t> groups(64);
    int count = static_cast<int>(groups.size());
    while (getgrouplist(user, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count) + 64);  // count now holds how many there are
        count = static_cast<int>(groups.size());
    }
    for (int i = 0; i < count; i++)
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    return false;
}

// The login: HTTP Basic, PAM, then the group PAPPL asks for (the admin
// group, or a printer's print group). `data` is the PAM service.
http_status_t check_login(pappl_client_t* client, const char*, gid_t group, void* data)
{
    const char* field = httpGetField(papplClientGetHTTP(client), HTTP_FIELD_AUTHORIZATION);
    if (field == nullptr || std::strncmp(field, "Basic ", 6) != 0)
        return HTTP_STATUS_UNAUTHORIZED;
    char decoded[512];
    int length = sizeof decoded - 1;
    httpDecode64_2(decoded, &length, field + 6 + std::strspn(field + 6, " "));
    decoded[length < 0 ? 0 : length] = 0;
    char* colon = std::strchr(decoded, ':');
    http_status_t code = HTTP_STATUS_UNAUTHORIZED;
    if (colon != nullptr && colon != decoded && colon[1] != 0) {
        *colon = 0;
        if (!pam_accepts(static_cast<const char*>(data), decoded, colon + 1, papplClientGetHostName(client))) {
            papplLogClient(client, PAPPL_LOGLEVEL_INFO, "Login of \"%s\" refused.", decoded);
        } else if (group == static_cast<gid_t>(-1) || !in_group(decoded, group)) {
            papplLogClient(client, PAPPL_LOGLEVEL_INFO, "\"%s\" is not in the group for this.", decoded);
            code = HTTP_STATUS_FORBIDDEN;
        } else {
            papplClientSetUsername(client, decoded);
            code = HTTP_STATUS_CONTINUE;
        }
    }
    explicit_bzero(decoded, sizeof decoded);
    return code;
}

// Without a login service: the machine's own users change the server (on
// localhost), the network is refused.
http_status_t this_machine_only(pappl_client_t* client, const char*, gid_t, void*)
{
    return httpAddrLocalhost(httpGetAddress(papplClientGetHTTP(client))) ? HTTP_STATUS_CONTINUE : HTTP_STATUS_FORBIDDEN;
}

bool can_connect(const std::string& path)
{
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// Where PAPPL's main loop finds the server of a user (uid 0: the system's).
std::string socket_path(const char* name, uid_t uid)
{
    if (uid != 0)
        return std::string(papplGetTempDir()) + "/" + name + std::to_string(uid) + ".sock";
    if (const char* snap = std::getenv("SNAP_COMMON"))
        return std::string(snap) + "/" + name + ".sock";
    return std::string("/run/") + name + ".sock";
}

// The sub-commands that talk to the server over its socket; PAPPL starts a
// server of its own for them when none answers.
bool needs_a_server(const char* subcommand)
{
    static constexpr const char* needing[] = {"add",    "autoadd",  "cancel",  "default", "delete",
                                              "jobs",   "modify",   "options", "pause",   "printers",
                                              "resume", "shutdown", "status",  "submit"};
    for (const char* s : needing)
        if (std::strcmp(subcommand, s) == 0)
            return true;
    return false;
}

bool list_nothing(pappl_device_cb_t, void*, pappl_deverror_cb_t, void*)
{
    return false;
}

bool no_dnssd_open(pappl_device_t* device, const char*, const char*)
{
    papplDeviceError(device, "DNS-SD is not available (avahi-daemon is not running): use a socket:// address");
    return false;
}

void no_dnssd_close(pappl_device_t*) {}

ssize_t no_dnssd_read(pappl_device_t*, void*, size_t)
{
    return -1;
}

ssize_t no_dnssd_write(pappl_device_t*, const void*, size_t)
{
    return -1;
}

}  // namespace

extern "C" bool _papplPrinterIsAuthorized(pappl_client_t* client)
{
    pappl_job_t* job = papplClientGetJob(client);
    http_status_t code = print_group_check(client);
    if (code == HTTP_STATUS_CONTINUE) {
        needs need = what_it_needs(ippGetOperation(papplClientGetRequest(client)), job != nullptr);
        if (need == needs::admin || (need == needs::owner && !owns(client, job)))
            code = papplClientIsAuthorized(client);
    }
    if (code == HTTP_STATUS_CONTINUE)
        return true;
    papplClientRespond(client, code, nullptr, nullptr, 0, 0);
    return false;
}

bool set_access(pappl_system_t* system, bool login, const char* admin_group, bool serving)
{
    if (!login) {
        // PAPPL without a login service lets every web page change the
        // server, from anywhere; the callback keeps that to this machine.
        papplSystemSetAuthCallback(system, nullptr, this_machine_only, nullptr);
        return true;
    }
    const char* group = admin_group != nullptr ? admin_group : default_admin_group;
    papplSystemSetAdminGroup(system, group);
    static char service[256];
    papplCopyString(service, papplSystemGetAuthService(system), sizeof service);
    papplSystemSetAuthCallback(system, "Basic", check_login, service);
    // A group that is not there would let no one change the server: say so
    // at the start rather than refuse every login later.
    if (serving && getgrnam(group) == nullptr) {
        std::fprintf(stderr,
                     "tessaro-printer-app: the admin group \"%s\" does not exist: make it (addgroup --system %s) "
                     "or name another with -o admin-group=GROUP\n",
                     group, group);
        return false;
    }
    return true;
}

int no_server_exit(int argc, char* argv[], const char* name)
{
    // The sub-command and whether it names a printer's URI (-u), read as
    // PAPPL reads its command line: these letters take the next argument.
    const char* subcommand = nullptr;
    bool files = false;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (std::strncmp(a, "--", 2) == 0)
            return -1;  // --help, --version
        if (a[0] == '-' && a[1] != 0) {
            for (const char* letter = a + 1; *letter != 0; letter++) {
                if (*letter == 'u')
                    return -1;  // a printer at a URI, not the server's socket
                if (std::strchr("dhjmnotv", *letter) != nullptr) {
                    if (!(*letter == 'o' && letter[1] != 0))
                        i++;
                    break;
                }
            }
        } else if (subcommand == nullptr && (needs_a_server(a) || std::strcmp(a, "server") == 0 ||
                                             std::strcmp(a, "devices") == 0 || std::strcmp(a, "drivers") == 0)) {
            subcommand = a;
        } else {
            files = true;
        }
    }
    if (subcommand == nullptr && !files)
        return -1;  // PAPPL's usage
    if (subcommand != nullptr && !needs_a_server(subcommand))
        return -1;
    if (can_connect(socket_path(name, getuid())) || (getuid() != 0 && can_connect(socket_path(name, 0))))
        return -1;
    std::fprintf(stderr, "%s: no server is running: start one with \"%s server\" (or the %s service)\n", name, name,
                 name);
    return exit_no_server;
}

void register_network_discovery()
{
    // PAPPL 1.3.1 browses DNS-SD with the Avahi client it made, and aborts
    // (an assertion in Avahi) when it could make none: a printer's page
    // that lists devices would end the server.
    AvahiSimplePoll* poll = avahi_simple_poll_new();
    if (poll == nullptr)
        return;
    int error = 0;
    AvahiClient* client = avahi_client_new(avahi_simple_poll_get(poll), AVAHI_CLIENT_NO_FAIL, nullptr, nullptr, &error);
    if (client != nullptr)
        avahi_client_free(client);
    avahi_simple_poll_free(poll);
    if (client == nullptr)
        papplDeviceAddScheme("dnssd", PAPPL_DEVTYPE_DNS_SD, list_nothing, no_dnssd_open, no_dnssd_close, no_dnssd_read,
                             no_dnssd_write, nullptr, nullptr);
}
