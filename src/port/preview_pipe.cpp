// The preview beside the print: tessaro-view started with the stream on a
// pipe, so that the picture shows exactly the bytes the print sends. It is
// looked for beside this program first (as installed or built), then on
// PATH. It is told the print's carriage, so that the paper in the picture
// is as wide as the printer's line, the print head (that of the stream, or
// the one --preview-pins names), and the resolution asked for. It is
// started before the printer is opened; a run that fails before the print
// kills it before it has read anything, so that it makes no picture. Its end
// of the pipe is the only descriptor it inherits besides standard error
// (every other file is opened close-on-exec).
#include "port/preview_pipe.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/options.h"
#include "port/destination.h"
#include "port/signals.h"
#include "printer/port.h"

namespace {

int preview_fd = -1;  // the pipe to the picture maker, or -1
pid_t preview_pid = -1;
int preview_error = 0;          // the pipe's first failed write
const char* picture = nullptr;  // the picture's path

// What the picture's path held before the picture maker started: a picture
// it made since then is a new file renamed onto the path, or, for a path
// that is no regular file, one written in place later.
struct picture_state {
    bool existed;
    dev_t device;
    ino_t inode;
    timespec modified;
};
picture_state before;

picture_state state_of(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return {false, 0, 0, {}};
    return {true, status.st_dev, status.st_ino, status.st_mtim};
}

// True when the picture maker has written the picture since it started.
bool picture_was_written()
{
    picture_state now = state_of(picture);
    if (!now.existed)
        return false;
    return !before.existed || now.device != before.device || now.inode != before.inode ||
           now.modified.tv_sec != before.modified.tv_sec || now.modified.tv_nsec != before.modified.tv_nsec;
}

// tessaro-view beside this program, as installed or built; else from PATH.
const char* find_picture_maker(char* path, size_t size)
{
    ssize_t n = readlink("/proc/self/exe", path, size - 1);
    if (n > 0) {
        path[n] = 0;
        char* slash = std::strrchr(path, '/');
        const char name[] = "tessaro-view";
        if (slash != nullptr && static_cast<size_t>(slash + 1 - path) + sizeof name <= size) {
            std::memcpy(slash + 1, name, sizeof name);
            if (access(path, X_OK) == 0)
                return path;
        }
    }
    return "tessaro-view";
}

}  // namespace

bool preview_is_open()
{
    return preview_fd >= 0;
}

int preview_take(const unsigned char* bytes, std::size_t n)
{
    if (preview_fd >= 0 && preview_error == 0)
        preview_error = write_all(preview_fd, bytes, n);
    return preview_error;
}

int port_open_preview(const char* picture_path)
{
    picture = picture_path;
    before = state_of(picture_path);
    preview_error = 0;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return errno;
    char found[PATH_MAX];
    const char* maker = find_picture_maker(found, sizeof found);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // While the stream owns standard output the picture maker speaks on stderr.
    if (extension.output != nullptr && std::strcmp(extension.output, "-") == 0)
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    char stdin_name[] = "-";
    char carriage[] = "--carriage=13.6";
    if (extension.narrow_carriage)
        std::strcpy(carriage, "--carriage=8");
    char dpi[32];
    std::snprintf(dpi, sizeof dpi, "--dpi=%d", extension.preview_dpi);
    char* arguments[8];
    int n = 0;
    arguments[n++] = const_cast<char*>("tessaro-view");
    arguments[n++] = carriage;
    int pins = extension.preview_pins != 0 ? extension.preview_pins : extension.pins;
    if (pins == 24)
        arguments[n++] = const_cast<char*>("--pins=24");  // else tessaro-view's own, the 9-pin head
    if (extension.preview_dpi != 0)
        arguments[n++] = dpi;  // else tessaro-view's own resolution
    // "--" before the names, so that a picture name beginning with '-' is
    // still a name.
    arguments[n++] = const_cast<char*>("--");
    arguments[n++] = stdin_name;
    arguments[n++] = const_cast<char*>(picture_path);
    arguments[n] = nullptr;
    extern char** environ;
    int error = posix_spawnp(&preview_pid, maker, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (error != 0) {
        close(ends[1]);
        preview_pid = -1;
        return error;
    }
    preview_fd = ends[1];
    // A picture maker that goes away must show as a failed write, not end
    // the run silently. Ignored only now, so that it starts with the
    // caller's own setting.
    signals_ignore(SIGPIPE);
    return 0;
}

void port_cancel_preview()
{
    if (preview_pid < 0)
        return;
    kill(preview_pid, SIGKILL);
    while (waitpid(preview_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    preview_pid = -1;
    if (preview_fd >= 0)
        close(preview_fd);
    preview_fd = -1;
}

int port_finish_preview()
{
    if (preview_pid < 0)
        return 0;
    if (preview_fd >= 0) {
        close(preview_fd);
        preview_fd = -1;
    }
    int status = 0;
    while (waitpid(preview_pid, &status, 0) < 0 && errno == EINTR) {
    }
    preview_pid = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return WEXITSTATUS(status);
    if (!WIFEXITED(status))
        return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // It ended well but stopped reading: at its bound, when it wrote the
    // picture; a picture maker that made none did not get the stream.
    if (preview_error == EPIPE && picture_was_written())
        return preview_cut_short;
    return preview_error != 0 ? -1 : 0;
}
