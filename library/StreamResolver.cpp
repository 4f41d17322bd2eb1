#include "library/StreamResolver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "library/ToolOutput.h"
#include "library/ToolVersion.h"

namespace pelorin {
namespace {

using Clock = std::chrono::steady_clock;

// How long a cancelled tool may take to end on SIGTERM before SIGKILL.
constexpr std::chrono::milliseconds kGrace{1000};
// How long the tool may take to tell its version after it failed.
constexpr std::chrono::milliseconds kVersionTime{5000};
constexpr std::size_t kVersionLimit = 256;

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// What one run of the tool came to.
enum class RunEnd { kExited, kCancelled, kNotStarted, kTooLong, kTimedOut };

struct ToolRun {
    RunEnd end = RunEnd::kNotStarted;
    int status = 0;       // wait status, for kExited
    std::string answer;   // its standard output
    ToolOutput messages;  // its standard error
};

// The descriptors of one run; closed on every way out.
struct RunFds {
    int out = -1, err = -1, pid = -1;
    ~RunFds() {
        CloseFd(out);
        CloseFd(err);
        CloseFd(pid);
    }
};

// Reads what `fd` holds now into `sink`; false once the output has ended
// (the descriptor is then closed).
template <typename Sink>
bool Drain(int& fd, Sink&& sink) {
    char buffer[16384];
    while (fd >= 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        if (n <= 0) {
            CloseFd(fd);
            return false;
        }
        if (!sink(std::string_view(buffer, static_cast<std::size_t>(n)))) return true;
    }
    return false;
}

// Ends the group: SIGTERM, at most kGrace for the tool to go, then SIGKILL.
// The tool is reaped only after SIGKILL, so its group id cannot have gone
// to another process meanwhile.
int EndGroup(pid_t pid, int pidFd) {
    ::kill(-pid, SIGTERM);
    pollfd p{pidFd, POLLIN, 0};
    const auto deadline = Clock::now() + kGrace;
    for (auto left = kGrace; left.count() > 0;
         left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())) {
        if (::poll(&p, 1, static_cast<int>(left.count())) >= 0 || errno != EINTR) break;
    }
    ::kill(-pid, SIGKILL);
    return WaitFor(pid);
}

// Runs `argv` until it ends, `wake` becomes readable (cancel), its answer
// passes `limit` bytes or `timeLimit` passes.
ToolRun RunTool(const std::vector<std::string>& argv, const Environment& environment, int wake,
                std::size_t limit, std::optional<std::chrono::milliseconds> timeLimit) {
    ToolRun run;
    RunFds fds;
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return run;
    fds.out = outPipe[0];
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[1]);
        return run;
    }
    fds.err = errPipe[0];
    ChildSetup setup;
    setup.stdio[0] = -1;
    setup.stdio[1] = outPipe[1];
    setup.stdio[2] = errPipe[1];
    setup.group = ChildSetup::Group::Own;
    const pid_t pid = SpawnChild(argv, environment, setup);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) return run;
    fds.pid = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fds.pid < 0) {
        ::kill(-pid, SIGKILL);
        WaitFor(pid);
        return run;
    }
    ::fcntl(fds.out, F_SETFL, O_NONBLOCK);
    ::fcntl(fds.err, F_SETFL, O_NONBLOCK);

    const auto deadline = timeLimit ? Clock::now() + *timeLimit : Clock::time_point::max();
    bool tooLong = false;
    const auto takeAnswer = [&](std::string_view bytes) {
        if (run.answer.size() + bytes.size() > limit) {
            tooLong = true;
            return false;
        }
        run.answer.append(bytes);
        return true;
    };
    const auto takeMessages = [&](std::string_view bytes) {
        run.messages.Take(bytes);
        return true;
    };
    for (;;) {
        pollfd p[4] = {
            {fds.out, POLLIN, 0}, {fds.err, POLLIN, 0}, {fds.pid, POLLIN, 0}, {wake, POLLIN, 0}};
        int timeout = -1;
        if (timeLimit) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = static_cast<int>(std::max<long>(0, left.count()));
        }
        const int ready = ::poll(p, 4, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 || (p[3].revents & POLLIN)) {
            EndGroup(pid, fds.pid);
            run.end = ready == 0 ? RunEnd::kTimedOut : RunEnd::kCancelled;
            return run;
        }
        if (p[0].revents) Drain(fds.out, takeAnswer);
        if (p[1].revents) Drain(fds.err, takeMessages);
        if (tooLong) {
            EndGroup(pid, fds.pid);
            run.end = RunEnd::kTooLong;
            return run;
        }
        if (p[2].revents & POLLIN) break;
    }
    // Whatever the tool left running in its group goes with it; what is left
    // in the pipes fits in them, since the tool could not end while a write
    // of its own was waiting.
    ::kill(-pid, SIGKILL);
    run.status = WaitFor(pid);
    Drain(fds.out, takeAnswer);
    Drain(fds.err, takeMessages);
    run.messages.End();
    run.end = tooLong ? RunEnd::kTooLong : RunEnd::kExited;
    return run;
}

ResolveOutcome Failure(ResolveError::Kind kind, std::string line = {}, std::string version = {}) {
    ResolveOutcome outcome;
    outcome.error = {kind, std::move(line), std::move(version)};
    return outcome;
}

// The version the tool tells, when it tells one; it is asked only after a
// failure, to tell a tool that is too old from one that failed.
std::string AskVersion(const StreamRequest& request, int wake, bool& cancelled) {
    ToolRun run = RunTool({request.tool, "--version"}, request.environment, wake, kVersionLimit,
                          kVersionTime);
    cancelled = run.end == RunEnd::kCancelled;
    if (run.end != RunEnd::kExited || !WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
        return {};
    return run.answer;
}

// The whole resolving; nothing when it was cancelled.
std::optional<ResolveOutcome> Resolve(const StreamRequest& request, int wake) {
    using Kind = ResolveError::Kind;
    const auto args = ResolveArguments(request);
    if (!args) return Failure(Kind::kBadAddress);
    if (request.tool.empty()) return Failure(Kind::kToolMissing);
    ToolRun run = RunTool(*args, request.environment, wake, kResolveAnswerLimit, std::nullopt);
    switch (run.end) {
        case RunEnd::kCancelled:
            return std::nullopt;
        case RunEnd::kNotStarted:
            return Failure(Kind::kToolMissing);
        case RunEnd::kTooLong:
            return Failure(Kind::kBadAnswer);
        case RunEnd::kTimedOut:  // no time limit on this run
        case RunEnd::kExited:
            break;
    }
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
        bool cancelled = false;
        const std::string version = AskVersion(request, wake, cancelled);
        if (cancelled) return std::nullopt;
        const auto told = ParseToolVersion(version);
        if (told && ToolTooOld(*told, std::chrono::system_clock::now()))
            return Failure(Kind::kToolTooOld, run.messages.LastError(), told->text);
        return Failure(Kind::kToolFailed, run.messages.LastError());
    }
    return ParseResolveAnswer(run.answer, request.soundOnly, request.automaticCaptions);
}

}  // namespace

struct StreamResolver::Run {
    std::mutex mutex;
    bool cancelled = false;
    bool finished = false;
    Done done;
    int wake = -1;  // an eventfd: written to cancel
    std::thread thread;

    ~Run() { CloseFd(wake); }
};

StreamResolver::StreamResolver() = default;

StreamResolver::~StreamResolver() { Cancel(); }

void StreamResolver::Start(const StreamRequest& request, Done done) {
    Cancel();
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    run->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    run->thread = std::thread([run = run.get(), request] {
        std::optional<ResolveOutcome> outcome = Resolve(request, run->wake);
        std::lock_guard lock(run->mutex);
        if (run->cancelled || !outcome) return;
        run->finished = true;
        run->done(std::move(*outcome));
    });
    run_ = std::move(run);
}

void StreamResolver::Cancel() {
    if (!run_) return;
    {
        std::lock_guard lock(run_->mutex);
        run_->cancelled = true;
    }
    const std::uint64_t one = 1;
    if (run_->wake >= 0 && ::write(run_->wake, &one, sizeof one) < 0) {
        // An eventfd's counter cannot overflow with one write: nothing to do.
    }
    run_->thread.join();
    run_.reset();
}

bool StreamResolver::Running() const {
    if (!run_) return false;
    std::lock_guard lock(run_->mutex);
    return !run_->finished && !run_->cancelled;
}

}  // namespace pelorin
