#pragma once
// Runs the built pelorin-demo-server for one test: on a free loopback port,
// with its request log (stderr) in a temporary folder, stopped by the
// destructor. Needs PELORIN_BIN_DIR, which the test targets define.
//
//   pelorin::test::DemoServer server;
//   std::string host = server.HostPort();  // "127.0.0.1:PORT"
//   ... fetch server.Url("/results?...") ...
//   EXPECT_EQ(Occurrences(server.Log(), "GET /results?"), 4);
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/core/TempFolder.h"

namespace pelorin::test {

// How often `part` occurs in `text`, overlaps included: requests in a
// server's log, results in a page.
inline int Occurrences(std::string_view text, std::string_view part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

class DemoServer {
  public:
    // extraArgs go after "--port 0", e.g. {"--catalog", path}.
    explicit DemoServer(const std::vector<std::string>& extraArgs = {}) {
        const int logFd = open(LogPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (logFd < 0) throw std::runtime_error("DemoServer: no log file");
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("DemoServer: no pipe");
        Start(extraArgs, logFd, out);
        close(logFd);
        close(out[1]);
        stdout_ = out[0];
        const std::string line = FirstLine();
        const std::string prefix = "listening on ";
        if (line.rfind(prefix, 0) != 0) {
            const std::string message = "DemoServer did not start: '" + line + "' " + Log();
            Stop();
            throw std::runtime_error(message);
        }
        hostPort_ = line.substr(prefix.size());
    }

    ~DemoServer() { Stop(); }
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    const std::string& HostPort() const { return hostPort_; }
    std::string Url(std::string_view path) const {
        return "http://" + hostPort_ + std::string(path);
    }

    // Everything the server has logged so far: one "METHOD target" line per
    // request, written before the answer is sent.
    std::string Log() const { return ReadFileBytes(LogPath()); }

  private:
    std::filesystem::path LogPath() const { return folder_ / "requests.log"; }

    void Start(const std::vector<std::string>& extraArgs, int logFd, const int out[2]) {
        std::vector<std::string> args = {PELORIN_BIN_DIR "/pelorin-demo-server", "--port", "0"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("DemoServer: fork failed");
        if (pid_ == 0) {                       // only async-signal-safe calls until exec
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // no stray server if the test dies
            dup2(out[1], STDOUT_FILENO);
            dup2(logFd, STDERR_FILENO);
            close(out[0]);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }

    // The first line on the server's stdout, waiting at most 10 s.
    std::string FirstLine() {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{stdout_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[256];
            const ssize_t n = read(stdout_, buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        return line.substr(0, line.find('\n'));
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (stdout_ >= 0) close(stdout_);
        stdout_ = -1;
    }

    TempFolder folder_;
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string hostPort_;
};

}  // namespace pelorin::test
