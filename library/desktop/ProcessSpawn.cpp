#include "library/desktop/ProcessSpawn.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <sstream>
#include <system_error>
#include <thread>

#include "settings/text/Codec.h"

extern char** environ;

namespace pelorin {
namespace {

constexpr std::size_t kOutputLimit = 64 * 1024;

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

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

#if defined(__GLIBC__)
#if __GLIBC_PREREQ(2, 34)
#define PELORIN_SPAWN_CLOSEFROM 1
#endif
#endif

#ifdef PELORIN_SPAWN_CLOSEFROM
void KeepOnlyStdio(posix_spawn_file_actions_t& actions) {
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
}
#else
// Without a close-from action: every descriptor of this process from 3 up
// is marked close-on-exec. The program keeps none of them across an exec of
// its own, so the mark costs it nothing.
void KeepOnlyStdio(posix_spawn_file_actions_t&) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        int fd = -1;
        const char* end = entry->d_name + std::strlen(entry->d_name);
        if (std::from_chars(entry->d_name, end, fd).ptr != end || fd < 3 || fd == ::dirfd(dir)) {
            continue;
        }
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(dir);
}
#endif

// A copy of `fd` at 3 or above, so that moving the copies to 0, 1 and 2 in
// the child cannot overwrite one another; -1 when `fd` is not open.
int CopyAbove2(int fd) { return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Environment CurrentEnvironment() {
    Environment environment;
    for (char** entry = environ; entry && *entry; ++entry) environment.emplace_back(*entry);
    return environment;
}

pid_t SpawnChild(const std::vector<std::string>& argv, const Environment& environment,
                 const ChildSetup& setup) {
    if (argv.empty()) return -1;
    std::vector<std::string> args = argv;
    std::vector<std::string> variables = environment;
    auto cargv = ArgvOf(args);
    auto cenv = ArgvOf(variables);

    int copies[3];
    for (int fd = 0; fd < 3; ++fd) copies[fd] = CopyAbove2(setup.stdio[fd]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd < 3; ++fd) {
        if (copies[fd] < 0) {
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                             fd == 0 ? O_RDONLY : O_WRONLY, 0);
        } else {
            posix_spawn_file_actions_adddup2(&actions, copies[fd], fd);
        }
    }
    KeepOnlyStdio(actions);
    if (!setup.workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, setup.workingFolder.c_str());
    }

    // The signal mask and ignored signals of this process's threads are not
    // the child's business.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (setup.group == ChildSetup::Group::Own) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attr, 0);
    } else if (setup.group == ChildSetup::Group::Session) {
        flags |= POSIX_SPAWN_SETSID;
    }
    posix_spawnattr_setflags(&attr, flags);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attr, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attr, &signals);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, &attr, cargv.data(), cenv.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    for (const int copy : copies) {
        if (copy >= 0) ::close(copy);
    }
    if (rc != 0) errno = rc;
    return rc == 0 ? pid : -1;
}

std::string FindProgram(const std::string& name, const std::string& pathVariable) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) {
        return name.front() == '/' && IsExecutableFile(name) ? name : std::string();
    }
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
    args[0] = FindProgram(argv[0], path_);
    if (args[0].empty()) return std::nullopt;

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    // A process group of its own, so that a command past its time limit can
    // be ended with everything it started.
    ChildSetup setup;
    setup.stdio[0] = -1;
    setup.stdio[1] = pipeFds[1];
    setup.stdio[2] = -1;
    setup.group = ChildSetup::Group::Own;
    const pid_t pid = SpawnChild(args, CurrentEnvironment(), setup);
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    std::optional<std::string> output = ReadAll(pipeFds[0], timeLimit_);
    ::close(pipeFds[0]);
    if (!output) ::kill(-pid, SIGKILL);  // the command and whatever it started
    if (WaitFor(pid) != 0 || !output) return std::nullopt;
    return output;
}

void SpawnLauncher::Launch(const std::string& program, const std::string& url) {
    // Its own session: the browser outlives a terminal that closes on us.
    ChildSetup setup;
    setup.group = ChildSetup::Group::Session;
    const pid_t pid = SpawnChild({program, codec::Utf8FromCp1254(url)}, environment_, setup);
    if (pid < 0) return;
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child is left to the system once the
        // program ends.
    }
}

}  // namespace pelorin
