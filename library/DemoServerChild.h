#pragma once
// The built-in demo server as the program's own child. The shipped settings
// send every web host to the demo address; a program started from the
// desktop's menu has no script to start the server, so it starts the
// installed pelorin-demo-server itself when nothing answers there, and ends
// it when it goes. A demo server that is already running is used as it is.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "library/ProcessSpawn.h"
#include "settings/Result.h"

namespace pelorin {

class IniFile;

// What listens on a loopback "host:port".
enum class DemoAnswer {
    Demo,     // the demo server: it answers /pelorin-demo with its name
    Nothing,  // the connection is refused
    Other,    // another program holds the port
};
DemoAnswer AskDemoAddress(const std::string& hostPort);

// Whether the settings send a host to `demoAddress` ("host:port"): the
// maker's or a result-page source's entry of section HOSTS that names it (a
// missing one does: it reads as the demo address), or an API source's host
// "http://" followed by it. Nothing is written to the file.
bool SettingsUseDemoAddress(const IniFile& settings, std::string_view demoAddress);

class DemoServerChild {
  public:
    // Starts `program --port PORT --end-with-input` without a shell, with
    // `environment`, so that it ends with this process even when this one is
    // killed, and waits (at most `limit`) until it says it listens. A
    // failure says why it could not start or ended first (say, the port was
    // taken meanwhile).
    static Result<std::unique_ptr<DemoServerChild>> Start(
        const std::filesystem::path& program, int port, const Environment& environment,
        std::chrono::milliseconds limit = std::chrono::seconds(5));

    // Ends the server (SIGTERM, SIGKILL after a while) and waits for it.
    ~DemoServerChild();
    DemoServerChild(const DemoServerChild&) = delete;
    DemoServerChild& operator=(const DemoServerChild&) = delete;

    pid_t Pid() const { return pid_; }

  private:
    DemoServerChild(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}

    pid_t pid_;
    int input_;   // its stdin's other end: closing it (or ending) ends the server
    int output_;  // its stdout, kept open so that a later write cannot fail
};

// Starts `programs`/pelorin-demo-server on the demo address's port when the
// settings use that address and nothing answers there; null otherwise; a
// failure when the start failed, saying why. `answered` (when given)
// tells who answered at the demo address before: Other when another program
// holds the port, which the user is to be told; Nothing also when the
// settings do not use the address, which is then not asked.
Result<std::unique_ptr<DemoServerChild>> StartDemoServerIfNeeded(
    const IniFile& settings, const std::filesystem::path& programs, std::string_view demoAddress,
    const Environment& environment, DemoAnswer* answered = nullptr);

}  // namespace pelorin
