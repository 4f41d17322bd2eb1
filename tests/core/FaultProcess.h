#pragma once
// Child processes for the fault tests: running a check without root's
// privileges, and a worker that a test can kill at any moment. A child only
// reports back through a pipe and ends with _exit, so nothing of the test
// framework runs twice.
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace pelorin::test {

inline constexpr const char* kCannotDrop = "cannot drop root's privileges";

// Runs `check` in a child process and returns what it returned; the child
// drops to the user and group "nobody" (65534) first when it runs as root,
// since root may write into any folder. `dropped` tells whether it did; when
// it cannot, the result is kCannotDrop.
inline std::string RunUnprivileged(const std::function<std::string()>& check, bool& dropped) {
    dropped = geteuid() == 0;
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(out[0]);
        std::string report;
        if (dropped && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            report = kCannotDrop;
        } else {
            report = check();
        }
        const ssize_t written = write(out[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    close(out[1]);
    std::string report;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) report.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child failed)";
    return report;
}

// A child that runs `work` until it is killed. The work calls `step` after
// each unit of work, so that the test can let it get some done first.
class KillableWorker {
  public:
    using Step = std::function<void()>;

    explicit KillableWorker(const std::function<void(const Step& step)>& work) {
        int steps[2];
        if (pipe(steps) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(steps[0]);
            work([fd = steps[1]] {
                if (write(fd, "s", 1) != 1) _exit(2);
            });
            _exit(0);
        }
        close(steps[1]);
        steps_ = steps[0];
    }
    ~KillableWorker() {
        Kill();
        if (steps_ >= 0) close(steps_);
    }
    KillableWorker(const KillableWorker&) = delete;
    KillableWorker& operator=(const KillableWorker&) = delete;

    bool Started() const { return pid_ > 0; }

    // Blocks until the work has done `count` more steps; false if it ended.
    bool WaitForSteps(int count) {
        char byte;
        for (int i = 0; i < count; ++i) {
            if (read(steps_, &byte, 1) != 1) return false;
        }
        return true;
    }

    // SIGKILL and reap; true when the worker was still running.
    bool Kill() {
        if (pid_ <= 0) return false;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

  private:
    pid_t pid_ = -1;
    int steps_ = -1;
};

}  // namespace pelorin::test
