#pragma once
// The built-in demo server as the program's own child. The shipped settings
// send every web host to the demo address; a program started from the
// desktop's menu has no script to start the server, so it starts the
// installed pelorin-demo-server itself when nothing answers there, and ends
// it when it goes. A demo server of this user that is already running is used
// as it is. When another program (or another user's) holds the address, the
// program's own server listens on a free port instead, and this run sends
// the demo address's connections there (RunRoutes.h).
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
    Demo,       // the demo server: it answers /pelorin-demo with its name
    Nothing,    // the connection is refused
    Other,      // another program of this user holds the port
    OtherUser,  // another user's program listens there: it was not asked
};
DemoAnswer AskDemoAddress(const std::string& hostPort);

// Whether the settings send a host to `demoAddress` ("host:port"): the
// maker's or a result-page source's entry of section HOSTS that names it (a
// missing one does: it reads as the demo address), or an API source's host
// "http://" followed by it. Nothing is written to the file.
bool SettingsUseDemoAddress(const IniFile& settings, std::string_view demoAddress);

class DemoServerChild {
  public:
    // Starts `program --port PORT --end-with-input --token-on-input` without
    // a shell, with `environment`, so that it ends with this process even
    // when this one is killed, and waits (at most `limit`) until it says it
    // listens (PORT 0: on a free port, which it names). It is given a token
    // of 128 random bits on its input, where no other user can read it, and
    // is believed only when the identity answer at the port it names
    // carries that token: a program that took the port first is not. A
    // failure says why it could not start, ended first (say, the port was
    // taken meanwhile) or did not prove itself.
    static Result<std::unique_ptr<DemoServerChild>> Start(
        const std::filesystem::path& program, int port, const Environment& environment,
        std::chrono::milliseconds limit = std::chrono::seconds(5));

    // Ends the server (SIGTERM, SIGKILL after a while) and waits for it.
    ~DemoServerChild();
    DemoServerChild(const DemoServerChild&) = delete;
    DemoServerChild& operator=(const DemoServerChild&) = delete;

    pid_t Pid() const { return pid_; }
    int Port() const { return port_; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    DemoServerChild(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}

    pid_t pid_;
    int port_ = 0;
    int input_;   // its stdin's other end: closing it (or ending) ends the server
    int output_;  // its stdout, kept open so that a later write cannot fail
};

// Starts `programs`/pelorin-demo-server when the settings use the demo
// address and no demo server of this user answers there: on the demo
// address's port when nothing listens there (on a free port when that was
// taken meanwhile), and on a free port when another program, or another
// user's, holds it; the child's HostPort then differs from `demoAddress`.
// Null when a demo server answers or the settings do not use the address; a
// failure when the start failed, saying why. `answered` (when given) tells
// who was at the demo address before; Nothing also when the settings do not
// use the address, which is then not asked.
Result<std::unique_ptr<DemoServerChild>> StartDemoServerIfNeeded(
    const IniFile& settings, const std::filesystem::path& programs, std::string_view demoAddress,
    const Environment& environment, DemoAnswer* answered = nullptr);

}  // namespace pelorin
