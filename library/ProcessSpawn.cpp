/*
 * Finds programs on a PATH value and starts them through posix_spawn, in two ways. SpawnRunner
 * waits: it collects the child's standard output through a pipe under a time limit, and gives it
 * back only for exit code 0. SpawnLauncher does not wait: it keeps the child's pid and collects
 * finished children later, so that they do not stay behind as zombies.
 */
#include "library/ProcessSpawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sstream>

#include "settings/Codec.h"

extern char** environ;

namespace pelorin {
namespace {

// Checked before each append, so the text kept can pass it by less than one read buffer; what
// follows is read and dropped.
constexpr std::size_t kOutputLimit = 64 * 1024;

// Folders usually carry the execute bit too, hence the test for a regular file; stat follows
// symbolic links, so a link to a program counts.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The pointers lead into the strings of `args`, which must stay alive and unchanged until the
// spawn call returns. The closing null marks the end of the vector.
std::vector<char*> ArgvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Everything the child writes until it closes its output; nothing when the
// time limit passes first.
std::optional<std::string> ReadAll(int fd, std::chrono::milliseconds limit) {
    std::string out;
    char buffer[4096];
    // Fixed once, before the loop, so that a command that writes a little now and then cannot
    // renew its time.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return std::nullopt;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Keep draining past the limit so the child never blocks on a full pipe.
        if (out.size() < kOutputLimit) out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// The exit code, or -1 for a child ended by a signal or a failed wait, so that only a normal exit
// with 0 reads as success.
int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string FindProgram(const std::string& name, const std::string& pathVariable) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) {
        return name.front() == '/' && IsExecutableFile(name) ? name : std::string();
    }
    // For "/usr/bin::bin:/opt/" and the name x, the candidates are "/usr/bin/x" and "/opt/x"; the
    // empty entry and "bin" are passed over.
    std::istringstream dirs(pathVariable);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // Empty and relative entries would search the current folder.
        if (dir.empty() || dir.front() != '/') continue;
        const std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
}

std::optional<std::string> SpawnRunner::Run(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    std::vector<std::string> args = argv;
    // The full path replaces the name, because posix_spawn itself does not search PATH.
    args[0] = FindProgram(argv[0], path_);
    if (args[0].empty()) return std::nullopt;

    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the started program; the copy that adddup2 makes
    // as descriptor 1 stays open there.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A command that reads its input meets end of file at once instead of waiting on ours.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A process group of its own, so that a command past its time limit can
    // be ended with everything it started.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    auto cargv = ArgvOf(args);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, &attr, cargv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    // The parent's write end has to be closed by now: while it is open, read would not report end
    // of file even after the child is done.
    std::optional<std::string> output = ReadAll(pipeFds[0], timeLimit_);
    ::close(pipeFds[0]);
    // The child leads its own group, so its pid is also the group's number, and the minus sign
    // addresses the whole group.
    if (!output) ::kill(-pid, SIGKILL);  // the command and whatever it started
    // WaitFor stands first in the test so that the child is reaped even when the time limit has
    // passed.
    if (WaitFor(pid) != 0 || !output) return std::nullopt;
    return output;
}

SpawnLauncher::~SpawnLauncher() { Reap(); }

// With WNOHANG, waitpid gives 0 for a child still running, which stays in the list. The pid of a
// finished child, or -1 for one that cannot be waited for, drops the entry.
void SpawnLauncher::Reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

void SpawnLauncher::Launch(const std::string& program, const std::string& url) {
    Reap();
    std::vector<std::string> args = {program, codec::Utf8FromCp1254(url)};
    auto argv = ArgvOf(args);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the browser outlives a terminal that closes on us.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ) == 0) {
        children_.push_back(pid);
    }
    posix_spawnattr_destroy(&attr);
}

}  // namespace pelorin
