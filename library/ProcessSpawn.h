#pragma once
// Starting programs with an argument vector through posix_spawn: never a
// shell, so no argument can run a command.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "library/BrowseUrl.h"

namespace pelorin {

class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    // Runs argv[0] with the given arguments and waits for it. Its standard
    // output, or nothing when it could not start or did not exit with 0.
    virtual std::optional<std::string> Run(const std::vector<std::string>& argv) = 0;
};

// Searches `pathVariable` (a PATH value) for a bare program name.
class SpawnRunner : public CommandRunner {
  public:
    // A command still running after `timeLimit` is ended (with whatever it
    // started) and counts as failed.
    explicit SpawnRunner(std::string pathVariable,
                         std::chrono::milliseconds timeLimit = std::chrono::seconds(5))
        : path_(std::move(pathVariable)), timeLimit_(timeLimit) {}
    std::optional<std::string> Run(const std::vector<std::string>& argv) override;

  private:
    std::string path_;
    std::chrono::milliseconds timeLimit_;
};

// Starts the program in its own session; finished children are reaped at the
// next launch and when the launcher goes.
class SpawnLauncher : public Launcher {
  public:
    SpawnLauncher() = default;
    ~SpawnLauncher() override;
    SpawnLauncher(const SpawnLauncher&) = delete;
    SpawnLauncher& operator=(const SpawnLauncher&) = delete;

    void Launch(const std::string& program, const std::string& url) override;

  private:
    void Reap();
    std::vector<pid_t> children_;
};

// Absolute path of an executable plain file `name` in one of the absolute
// folders of `pathVariable`; empty when there is none. A name holding a slash
// is taken as it is when it is an absolute path to such a file.
std::string FindProgram(const std::string& name, const std::string& pathVariable);

}  // namespace pelorin
