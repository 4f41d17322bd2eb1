#pragma once
// Starting programs with an argument vector through posix_spawn: never a
// shell, so no argument can run a command.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "library/desktop/BrowseUrl.h"

namespace pelorin {

// An environment for a started program: "NAME=value" entries.
using Environment = std::vector<std::string>;

// This process's environment as it is now. The program takes it as it
// starts, before it sets variables for its own use, and hands that to the
// programs it starts.
Environment CurrentEnvironment();

// How a child starts. Descriptors 0, 1 and 2 are the ones `stdio` names
// (-1: /dev/null); no other descriptor of this process reaches it, whatever
// its close-on-exec flag, and every signal has its default action.
struct ChildSetup {
    int stdio[3] = {0, 1, 2};
    enum class Group { Same, Own, Session } group = Group::Same;
    // The child's working folder; empty: this process's.
    std::string workingFolder;
};

// Starts argv[0], a path, with `environment`. Its process id, or -1 when it
// could not start (errno then says why).
pid_t SpawnChild(const std::vector<std::string>& argv, const Environment& environment,
                 const ChildSetup& setup);

class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    // Runs argv[0] with the given arguments and waits for it. Its standard
    // output, or nothing when it could not start or did not exit with 0.
    virtual std::optional<std::string> Run(const std::vector<std::string>& argv) = 0;
};

// Searches `pathVariable` (a PATH value) for a bare program name. The
// command gets this process's environment as it is: these are the
// desktop's short queries (xdg-mime), not programs the user works in.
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

// Starts the program in its own session with `environment` (the one the
// program started with) and this process's descriptors 0-2 alone. A thread
// of its own waits for each, so none stays behind as a zombie once it ends.
class SpawnLauncher : public Launcher {
  public:
    explicit SpawnLauncher(Environment environment) : environment_(std::move(environment)) {}

    void Launch(const std::string& program, const std::string& url) override;

  private:
    Environment environment_;
};

// Absolute path of an executable plain file `name` in one of the absolute
// folders of `pathVariable`; empty when there is none. A name holding a slash
// is taken as it is when it is an absolute path to such a file.
std::string FindProgram(const std::string& name, const std::string& pathVariable);

}  // namespace pelorin
