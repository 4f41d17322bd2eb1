#include "library/ToolDownload.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <vector>

#include "library/DownloadTool.h"
#include "settings/SafeFile.h"
#include "settings/transfer/LoopbackGuard.h"
#include "settings/transfer/RunRoutes.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// The tool's file inside the temporary folder: a fixed name, with the
// extension of the container it got.
constexpr const char* kFileStem = "video";
constexpr const char* kFileTemplate = "video.%(ext)s";
constexpr const char* kFolderPattern = ".pelorin-download-XXXXXX";
// How long a cancelled tool may take to end on SIGTERM before SIGKILL.
constexpr std::chrono::milliseconds kGrace{1000};
// Output read by one Poll(), so that a flood cannot hold the UI thread.
constexpr std::size_t kReadPerPoll = 64 * 1024;
// Output still read once the tool has ended: what is left in the pipe, not
// what something outside the group may go on writing.
constexpr std::size_t kReadAtEnd = 1024 * 1024;

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Waits at most `limit` for `fd` to become readable.
void WaitReadable(int fd, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) >= 0) return;
        if (errno != EINTR) return;
    }
}

// A descriptor that becomes readable when `pid` ends. Through syscall():
// the C library's own header lacks C linkage in this release.
int PidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// The file the tool left: "video" with the extension of its container (a
// plain regular file), or "video" itself; empty when there is none.
fs::path ToolFile(const fs::path& folder) {
    std::error_code ec;
    fs::path found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const fs::path name = entry.path().filename();
        if (name.stem() != kFileStem) continue;
        const std::string ext = name.extension().string();
        const bool plainExt = ext.size() >= 2 && ext.size() <= 6 &&
                              std::all_of(ext.begin() + 1, ext.end(), [](char c) {
                                  return std::isalnum(static_cast<unsigned char>(c));
                              });
        if (!plainExt && !ext.empty()) continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        found = entry.path();
        if (plainExt) break;
    }
    return found;
}

bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The target with the container's extension `ext` (".flv"): the chosen
// name when it already has it; else the name with that extension, or with
// " (2)", " (3)"... before it when a file of that name is there already (the
// user agreed to replace the chosen file, not another one).
fs::path TargetWithExtension(const fs::path& target, const std::string& ext) {
    if (ext.empty() || SameNoCase(target.extension().string(), ext)) return target;
    const fs::path stem = target.parent_path() / target.stem();
    fs::path candidate = stem.string() + ext;
    for (int n = 2; fs::symlink_status(candidate).type() != fs::file_type::not_found && n < 1000;
         ++n) {
        candidate = stem.string() + " (" + std::to_string(n) + ")" + ext;
    }
    return candidate;
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

ToolDownload::ToolDownload(const ToolRequest& request) { Start(request); }

ToolDownload::~ToolDownload() {
    Cancel();
    CloseFd(events_);
}

void ToolDownload::Start(const ToolRequest& request) {
    // The tool connects by itself: the page's address is checked here, and
    // goes where this run routes it.
    const std::string watch = RoutedAddress(request.watchAddress);
    if (AddressHeldByOtherUser(watch, &refused_)) return EndRun(ToolOutcome::kBadAddress);
    std::optional<std::vector<std::string>> args =
        ToolArguments(request.tool, kFileTemplate, watch);
    if (!args) return EndRun(ToolOutcome::kBadAddress);
    std::error_code ec;
    target_ = fs::absolute(request.target, ec);
    savedAs_ = target_;
    if (ec) return EndRun(ToolOutcome::kCannotWrite, ec.value());
    // A rename would replace a file its owner marked read-only.
    if (!MayReplace(target_)) return EndRun(ToolOutcome::kCannotWrite, EACCES);
    std::string folder = (target_.parent_path() / kFolderPattern).string();
    if (!::mkdtemp(folder.data())) return EndRun(ToolOutcome::kCannotWrite, errno);
    folder_ = folder;

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return EndRun(ToolOutcome::kNotStarted, errno);
    pipe_ = fds[0];
    ChildSetup setup;
    setup.stdio[0] = -1;  // /dev/null
    setup.stdio[1] = fds[1];
    setup.stdio[2] = fds[1];
    setup.group = ChildSetup::Group::Own;
    setup.workingFolder = folder_.string();
    const pid_t pid = SpawnChild(*args, request.environment, setup);
    const int spawnError = errno;
    ::close(fds[1]);
    if (pid < 0) return EndRun(ToolOutcome::kNotStarted, spawnError);
    pid_ = pid;

    pidFd_ = PidFd(pid_);
    events_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (pidFd_ < 0 || events_ < 0) {
        const int error = errno;
        ::kill(-pid_, SIGKILL);
        WaitFor(pid_);
        return EndRun(ToolOutcome::kNotStarted, error);
    }
    ::fcntl(pipe_, F_SETFL, O_NONBLOCK);
    for (const int fd : {pipe_, pidFd_}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        ::epoll_ctl(events_, EPOLL_CTL_ADD, fd, &event);
    }
}

ToolEvents ToolDownload::Poll() {
    ToolEvents events;
    if (outcome_ != ToolOutcome::kRunning) return events;
    events.progressed = ReadOutput(kReadPerPoll);
    pollfd ended{pidFd_, POLLIN, 0};
    if (::poll(&ended, 1, 0) > 0) {
        events.progressed |= Finish();
        events.finished = true;
    }
    return events;
}

void ToolDownload::Cancel() {
    if (outcome_ != ToolOutcome::kRunning) return;
    // SIGTERM first, so that the tool can end what it started itself. The
    // tool is reaped only after SIGKILL, so its group id cannot have gone to
    // another process meanwhile.
    ::kill(-pid_, SIGTERM);
    WaitReadable(pidFd_, kGrace);
    ::kill(-pid_, SIGKILL);
    status_ = WaitFor(pid_);
    EndRun(ToolOutcome::kCancelled);
}

// Reads at most `limit` bytes of what the pipe holds now; true when
// progress came. The end of the output closes the pipe.
bool ToolDownload::ReadOutput(std::size_t limit) {
    bool progressed = false;
    char buffer[4096];
    for (std::size_t taken = 0; pipe_ >= 0 && taken < limit;) {
        const ssize_t n = ::read(pipe_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n <= 0) {
            progressed |= output_.End();
            CloseFd(pipe_);  // also leaves the epoll set
            break;
        }
        progressed |= output_.Take(std::string_view(buffer, static_cast<std::size_t>(n)));
        taken += static_cast<std::size_t>(n);
    }
    return progressed;
}

// The tool has ended: reap it, take the rest of its output and place the
// file. True when progress came with that output.
bool ToolDownload::Finish() {
    // Whatever the tool left running in its group goes with it.
    ::kill(-pid_, SIGKILL);
    status_ = WaitFor(pid_);
    bool progressed = ReadOutput(kReadAtEnd);
    if (pipe_ >= 0) progressed |= output_.End();
    if (!WIFEXITED(status_) || WEXITSTATUS(status_) != 0) {
        EndRun(ToolOutcome::kToolFailed);
        return progressed;
    }
    const fs::path file = ToolFile(folder_);
    if (!file.empty()) savedAs_ = TargetWithExtension(target_, file.extension().string());
    if (file.empty()) {
        EndRun(ToolOutcome::kNoFile);
    } else if (!MayReplace(savedAs_)) {
        EndRun(ToolOutcome::kNotPlaced, EACCES);
    } else if (const int error = MoveIntoPlace(file, savedAs_); error != 0) {
        EndRun(ToolOutcome::kNotPlaced, error);
    } else {
        EndRun(ToolOutcome::kSaved);
    }
    return progressed;
}

// The run is over and its tool, if any, reaped: close what is open and take
// the temporary folder away with whatever is left in it.
void ToolDownload::EndRun(ToolOutcome outcome, int error) {
    outcome_ = outcome;
    error_ = error;
    CloseFd(pipe_);
    CloseFd(pidFd_);
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}

}  // namespace pelorin
