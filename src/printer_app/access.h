// Who may do what on the server: anyone who reaches it prints; changing it
// takes a login of a user in the admin group (see access.cpp).
#pragma once

#include <pappl/pappl.h>

// The admin group when -o admin-group= names none: Debian's group of the
// users who administer printers.
inline constexpr const char* default_admin_group = "lpadmin";

// What a sub-command that finds no server exits with (EX_UNAVAILABLE).
inline constexpr int exit_no_server = 69;

// Sets the system's rules: with `login` (a PAM service given to
// papplSystemCreate) the admin group's users log in to change it; without,
// only this machine's users change it, and the network only prints. False,
// with a message on standard error, when a server that is about to serve
// would let in more than the admin group (a group that does not exist).
bool set_access(pappl_system_t* system, bool login, const char* admin_group, bool serving);

// A sub-command that needs a running server and finds none says so and
// gives exit_no_server; -1 when there is one, or the sub-command needs none.
int no_server_exit(int argc, char* argv[], const char* name);

// Network discovery when the DNS-SD daemon cannot be reached: printers on a
// socket:// address are still named by hand (call before PAPPL registers its
// own schemes).
void register_network_discovery();
