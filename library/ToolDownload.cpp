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
#include "library/SafeVideoFileName.h"
#include "settings/SafeFile.h"
#include "settings/Text.h"
#include "settings/transfer/LoopbackGuard.h"
#include "settings/transfer/RunRoutes.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// The tool's files inside the temporary folder: the video takes its
// container's extension, side files (subtitles) "video.LANG.EXT".
constexpr std::string_view kFileStem = "video";
constexpr const char* kFileNamePattern = "video.%(ext)s";
constexpr std::string_view kFolderPrefix = ".pelorin-download-";
constexpr const char* kFolderPattern = ".pelorin-download-XXXXXX";
// Extensions of the tool's unfinished or intermediate files.
constexpr std::string_view kUnfinished[] = {"part", "ytdl", "temp", "tmp"};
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

// The parts of a name the tool gave: "video.mp4" is {"mp4"}, "video.tr.vtt" {"tr", "vtt"};
// nothing for a name not of the stem.
std::vector<std::string> NameParts(const std::string& name) {
    std::vector<std::string> parts;
    if (!name.starts_with(kFileStem) || name.size() <= kFileStem.size() + 1 ||
        name[kFileStem.size()] != '.') {
        return parts;
    }
    std::string_view rest = std::string_view(name).substr(kFileStem.size() + 1);
    while (!rest.empty()) {
        const std::size_t dot = std::min(rest.find('.'), rest.size());
        parts.emplace_back(rest.substr(0, dot));
        rest.remove_prefix(std::min(dot + 1, rest.size()));
    }
    return parts;
}

bool Unfinished(const std::string& extension) {
    for (const std::string_view e : kUnfinished) {
        if (extension == e) return true;
    }
    return false;
}

bool IsPlainFile(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

ToolDownload::ToolDownload(const ToolRequest& request, const ToolPlan& plan) {
    Start(request, plan);
}

ToolDownload::~ToolDownload() {
    Cancel();
    CloseFd(events_);
}

void ToolDownload::Start(const ToolRequest& request, const ToolPlan& plan) {
    // The tool connects by itself: the page's address is checked here, and
    // goes where this run routes it.
    const std::string watch = RoutedAddress(request.watchAddress);
    if (AddressHeldByOtherUser(watch, &refused_)) return EndRun(ToolOutcome::kBadAddress);
    std::optional<std::vector<std::string>> args =
        ToolArguments(request.tool, kFileNamePattern, watch, plan.options);
    if (!args) return EndRun(ToolOutcome::kBadAddress);
    std::error_code ec;
    target_ = fs::absolute(request.target, ec);
    savedAs_ = target_;
    if (ec) return EndRun(ToolOutcome::kCannotWrite, ec.value());
    // A rename would replace a file its owner marked read-only.
    if (!MayReplace(target_)) return EndRun(ToolOutcome::kCannotWrite, EACCES);
    if (!UseWorkFolder(plan.workFolder)) {
        std::string folder = (target_.parent_path() / kFolderPattern).string();
        if (!::mkdtemp(folder.data())) return EndRun(ToolOutcome::kCannotWrite, errno);
        folder_ = folder;
    }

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

// Only a folder of this program's own pattern right beside the target, a real folder and this
// user's: the kept folder's name comes from the downloads list, a file of its own.
bool ToolDownload::UseWorkFolder(const fs::path& kept) {
    if (kept.empty() || kept.parent_path() != target_.parent_path() ||
        !kept.filename().string().starts_with(kFolderPrefix)) {
        return false;
    }
    struct stat st {};
    if (::lstat(kept.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    folder_ = kept;
    return true;
}

void ToolDownload::Cancel() { Stop(ToolOutcome::kCancelled); }

void ToolDownload::Suspend() { Stop(ToolOutcome::kSuspended); }

void ToolDownload::Stop(ToolOutcome outcome) {
    if (outcome_ != ToolOutcome::kRunning) return;
    // SIGTERM first, so that the tool can end what it started itself. The
    // tool is reaped only after SIGKILL, so its group id cannot have gone to
    // another process meanwhile.
    ::kill(-pid_, SIGTERM);
    WaitReadable(pidFd_, kGrace);
    ::kill(-pid_, SIGKILL);
    status_ = WaitFor(pid_);
    EndRun(outcome);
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
    Place();
    return progressed;
}

// The video takes the target's name with its container's extension; a name other than the
// target itself that is taken gets a number. Side files follow the video's name.
void ToolDownload::Place() {
    fs::path video;
    std::vector<std::pair<fs::path, std::string>> sides;  // file, ".LANG.EXT"
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        const std::vector<std::string> parts = NameParts(name);
        if (parts.empty() || Unfinished(parts.back()) || !IsPlainFile(entry.path())) continue;
        if (parts.size() == 1) {
            video = entry.path();
        } else if (parts.size() == 2) {
            sides.emplace_back(entry.path(), "." + parts[0] + "." + parts[1]);
        }
    }
    if (video.empty()) {
        // A tool that gave no extension at all wrote the stem alone.
        if (!IsPlainFile(folder_ / kFileStem)) return EndRun(ToolOutcome::kNoFile);
        video = folder_ / kFileStem;
    }
    fs::path place = target_;
    // The chosen name stands when it has the container's extension, letter case aside.
    if (video.has_extension() &&
        !EqualsNoCase(video.extension().string(), target_.extension().string())) {
        place.replace_extension(video.extension());
        place = FreeFileName(place);
    }
    savedAs_ = place;
    if (!MayReplace(place)) return EndRun(ToolOutcome::kNotPlaced, EACCES);
    if (const int error = MoveIntoPlace(video, place); error != 0) {
        return EndRun(ToolOutcome::kNotPlaced, error);
    }
    saved_ = place;
    for (const auto& [file, suffix] : sides) {
        fs::path side = place;
        side.replace_extension();
        side += suffix;
        if (MayReplace(side) && MoveIntoPlace(file, side) == 0) sideFiles_.push_back(side);
    }
    EndRun(ToolOutcome::kSaved);
}

// The run is over and its tool, if any, reaped: close what is open and take
// the temporary folder away with whatever is left in it.
void ToolDownload::EndRun(ToolOutcome outcome, int error) {
    outcome_ = outcome;
    error_ = error;
    CloseFd(pipe_);
    CloseFd(pidFd_);
    if (!folder_.empty() && outcome != ToolOutcome::kSuspended) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}

}  // namespace pelorin
