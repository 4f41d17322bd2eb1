/*
 * Checks when the program runs a demo server of its own, and how that child process starts, proves
 * who it is and ends. Some tests write a settings file and let StartDemoServerIfNeeded decide;
 * others call DemoServerChild::Start directly. AskDemoAddress then tells who answers at an
 * address. A start by need has three outcomes that the tests keep apart: an error, success with a
 * null pointer when no child is wanted, and success with a child that lives as long as its object.
 * Real processes and loopback ports are used throughout.
 */
#include "library/DemoServerChild.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "settings/IniFile.h"
#include "tests/core/DemoServer.h"
#include "tests/core/LocalServer.h"
#include "tests/core/ProcessInfo.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::DemoServer;
using test::ReadFileBytes;
using test::RefusedHostPort;
using test::TempFolder;
using test::WriteFileBytes;

// Only compared with settings text in the first test. Tests that start a server take their address
// from RefusedHostPort() or let the system choose a port.
constexpr const char* kDemo = "127.0.0.1:8461";
const fs::path kPrograms = PELORIN_BIN_DIR;

int PortOf(const std::string& hostPort) {
    return std::stoi(hostPort.substr(hostPort.rfind(':') + 1));
}

// Signal 0 delivers nothing and only asks whether the process exists. A refusal for lack of rights
// still means it exists, so ESRCH alone counts as gone. A process that ended but was not waited
// for still counts as alive.
bool Alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

Environment Env() { return CurrentEnvironment(); }

TEST(DemoServerChildTest, TheSettingsUseTheDemoAddressThroughAnyHostOrTheApiHost) {
    const std::string hosts =
        "[HOSTS]\r\nMaker=m:1\r\nYoutube=y:1\r\nGoogle=g:1\r\nMilliyet=k:1\r\n";
    // Port 84610 begins with the demo port's digits, so that row fails if addresses are compared
    // by prefix. In the API host the scheme matters, since https does not count, but its letter
    // case and a trailing slash do not.
    struct Case {
        std::string text;
        bool uses;
    } cases[] = {
        {hosts, false},
        {"", true},  // every host missing reads as the demo address
        {"[HOSTS]\r\nMaker=m:1\r\nYoutube=y:1\r\nGoogle=g:1\r\n", true},
        {"[HOSTS]\r\nMaker=m:1\r\nYoutube=127.0.0.1:8461\r\nGoogle=g:1\r\nMilliyet=k:1\r\n", true},
        {"[HOSTS]\r\nMaker=127.0.0.1:84610\r\nYoutube=y:1\r\nGoogle=g:1\r\nMilliyet=k:1\r\n",
         false},
        {hosts + "[YOUTUBEAPI]\r\nHost=http://127.0.0.1:8461/\r\n", true},
        {hosts + "[YOUTUBEAPI]\r\nHost=HTTP://127.0.0.1:8461\r\n", true},
        {hosts + "[YOUTUBEAPI]\r\nHost=https://127.0.0.1:8461\r\n", false},
        {hosts + "[YOUTUBEAPI]\r\nHost=https://www.googleapis.com\r\n", false},
    };
    TempFolder folder;
    // One IniFile object serves every case while the file under it is rewritten, so the settings
    // have to be read anew at each call.
    const IniFile ini(folder / "pelorin.Ini");
    for (const Case& c : cases) {
        WriteFileBytes(ini.Path(), c.text);
        EXPECT_EQ(SettingsUseDemoAddress(ini, kDemo), c.uses) << c.text;
        EXPECT_EQ(ReadFileBytes(ini.Path()), c.text) << "nothing is written";
    }
}

TEST(DemoServerChildTest, AskingTellsTheDemoServerNothingAndAnotherProgramApart) {
    DemoServer demo;
    EXPECT_EQ(AskDemoAddress(demo.HostPort()), DemoAnswer::Demo);
    EXPECT_EQ(AskDemoAddress(RefusedHostPort()), DemoAnswer::Nothing);
    test::HttpServer other;
    // The stranger answers the same path successfully, so only the text of the answer can tell it
    // from the demo server.
    other.Http().Get("/pelorin-demo", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("someone else", "text/plain");
    });
    other.Start();
    EXPECT_EQ(AskDemoAddress(other.HostPort()), DemoAnswer::Other);
}

TEST(DemoServerChildTest, StartsWhenNothingAnswersAndEndsWithTheObject) {
    const std::string address = RefusedHostPort();
    TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    WriteFileBytes(ini.Path(), "[HOSTS]\r\nMaker=" + address + "\r\n");
    auto started = StartDemoServerIfNeeded(ini, kPrograms, address, Env());
    // Two questions in a fixed order: the result must hold a value before the pointer in it may be
    // looked at, and that pointer may be null without any error.
    ASSERT_TRUE(started && *started) << started.Error();
    auto child = std::move(*started);
    EXPECT_EQ(AskDemoAddress(address), DemoAnswer::Demo) << "it listens once Start returns";
    const pid_t pid = child->Pid();

    // One that runs is used as it is.
    const auto again = StartDemoServerIfNeeded(ini, kPrograms, address, Env());
    ASSERT_TRUE(again) << again.Error();
    EXPECT_EQ(*again, nullptr);

    child.reset();
    // The process number was saved before the reset. A child that was ended but not waited for
    // would remain as a zombie, and Alive would still find it.
    EXPECT_FALSE(Alive(pid)) << "ended and waited for";
    EXPECT_EQ(AskDemoAddress(address), DemoAnswer::Nothing);
}

// Of this process the server gets its environment as given and no
// descriptor but its input and output.
TEST(DemoServerChildTest, GetsTheEnvironmentGivenAndNoOtherDescriptor) {
    TempFolder folder;
    const fs::path path = folder / "open-file";
    // A plain fork and exec would hand this descriptor on, so the check below passes only if the
    // start itself keeps it back.
    const int file = ::open(path.c_str(), O_CREAT | O_RDWR, 0600);  // no close-on-exec
    ASSERT_GE(file, 0);
    const Environment environment = {"PELORIN_GIVEN=1"};
    auto started = DemoServerChild::Start(kPrograms / "pelorin-demo-server",
                                          PortOf(RefusedHostPort()), environment);
    ASSERT_TRUE(started) << started.Error();
    auto child = std::move(*started);
    // Compared as a whole: one variable more, such as an inherited PATH, fails the test.
    EXPECT_EQ(test::EnvironmentOf(child->Pid()), environment);
    for (const auto& [fd, target] : test::OpenDescriptors(child->Pid())) {
        EXPECT_NE(target, path.string()) << fd;
    }
    ::close(file);
}

TEST(DemoServerChildTest, NeverStartsForAnotherHostAndStandsInForAnotherProgram) {
    TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    const std::string demo = RefusedHostPort();
    // Not started, and no failure either.
    const auto none = [](const Result<std::unique_ptr<DemoServerChild>>& started) {
        return started && *started == nullptr;
    };

    WriteFileBytes(ini.Path(),
                   "[HOSTS]\r\nMaker=h:1\r\nYoutube=h:1\r\nGoogle=h:1\r\nMilliyet=h:1\r\n");
    EXPECT_TRUE(none(StartDemoServerIfNeeded(ini, kPrograms, demo, Env())));
    EXPECT_EQ(AskDemoAddress(demo), DemoAnswer::Nothing);

    // Preset to another value, so that the check below proves the call wrote its answer here.
    DemoAnswer answered = DemoAnswer::Demo;
    EXPECT_TRUE(none(StartDemoServerIfNeeded(ini, kPrograms, demo, Env(), &answered)));
    EXPECT_EQ(answered, DemoAnswer::Nothing) << "not asked: no host names it";

    // Another program at the demo address: the program's own server
    // listens on a free port instead.
    test::HttpServer other;
    other.Start();
    // The same address is both the Maker host and the demo address, so the settings do want a demo
    // server but its port is taken.
    WriteFileBytes(ini.Path(), "[HOSTS]\r\nMaker=" + other.HostPort() + "\r\n");
    auto own = StartDemoServerIfNeeded(ini, kPrograms, other.HostPort(), Env(), &answered);
    ASSERT_TRUE(own && *own) << own.Error();
    EXPECT_EQ(answered, DemoAnswer::Other);
    EXPECT_NE((*own)->HostPort(), other.HostPort());
    EXPECT_EQ(AskDemoAddress((*own)->HostPort()), DemoAnswer::Demo);

    // A program that cannot start, or ends before it listens (here on a
    // port it refuses), is an error.
    const auto missing = DemoServerChild::Start(folder / "missing", PortOf(demo), Env());
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.Error(), "");
    // Ports end at 65535. Unlike the program before, this one can be executed, but it ends without
    // announcing a port.
    const auto refused = DemoServerChild::Start(kPrograms / "pelorin-demo-server", 70000, Env());
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Error().find("did not start listening"), std::string::npos)
        << refused.Error();
}

// Another user's program at the demo address is not even asked who it is:
// the program's own server stands in, on a port of its own.
TEST(DemoServerChildTest, StandsInForAnotherUsersProgramWithoutAskingIt) {
    if (const std::string why = test::NoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    DemoServer other({}, test::ServerUser::Nobody);
    TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    WriteFileBytes(ini.Path(), "[HOSTS]\r\nMaker=" + other.HostPort() + "\r\n");
    DemoAnswer answered = DemoAnswer::Demo;
    auto own = StartDemoServerIfNeeded(ini, kPrograms, other.HostPort(), Env(), &answered);
    ASSERT_TRUE(own && *own) << own.Error();
    EXPECT_EQ(answered, DemoAnswer::OtherUser);
    EXPECT_NE((*own)->Port(), other.Port());
    EXPECT_EQ(AskDemoAddress((*own)->HostPort()), DemoAnswer::Demo);
    // Counts requests of every path. The question just above went to the program's own server, so
    // it does not show up in this log.
    EXPECT_EQ(test::Occurrences(other.Log(), "GET "), 0) << other.Log();
}

// The child is believed only when the identity answer at the port it names
// carries the token it was given on its input.
TEST(DemoServerChildTest, TheChildProvesItselfWithItsToken) {
    // Port 0 lets the system choose a free port; HostPort() then names the one the child reported.
    auto started = DemoServerChild::Start(kPrograms / "pelorin-demo-server", 0, Env());
    ASSERT_TRUE(started) << started.Error();
    const auto& child = *started;
    const std::string identity =
        test::HttpGetBytes("http://" + child->HostPort() + "/pelorin-demo");
    ASSERT_TRUE(identity.starts_with("pelorin-demo-server ")) << identity;
    // The identity is the server's name, one blank and the token, so the token is whatever follows
    // the first blank.
    const std::string token = identity.substr(identity.find(' ') + 1);
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    EXPECT_EQ(ReadFileBytes("/proc/" + std::to_string(child->Pid()) + "/cmdline").find(token),
              std::string::npos)
        << "others can read the command line";
    auto another = DemoServerChild::Start(kPrograms / "pelorin-demo-server", 0, Env());
    ASSERT_TRUE(another) << another.Error();
    // Two children of the same program must differ, so a token seen from one start is of no use
    // for another.
    EXPECT_NE(test::HttpGetBytes("http://" + (*another)->HostPort() + "/pelorin-demo"), identity);

    // A program that took the port first: the child says it listens there,
    // but what answers is a demo server without the token.
    DemoServer first;
    TempFolder folder;
    const fs::path impostor = folder / "pelorin-demo-server";
    // The script announces the port found in its second argument, then reads its input until that
    // closes. It stays alive meanwhile, so the start must fail on the identity check and not
    // because the child ended.
    WriteFileBytes(impostor,
                   "#!/bin/sh\necho \"listening on 127.0.0.1:$2\"\nexec cat >/dev/null\n");
    fs::permissions(impostor, fs::perms(0755));
    const auto believed = DemoServerChild::Start(impostor, first.Port(), Env());
    EXPECT_FALSE(believed);
    EXPECT_NE(believed.Error().find("did not prove itself"), std::string::npos) << believed.Error();
}

// The program killed (no destructor runs): the server sees its input close
// and ends as well.
TEST(DemoServerChildTest, EndsWithTheProgramEvenWhenTheProgramIsKilled) {
    const std::string address = RefusedHostPort();
    // The forked program has its own memory, so the server's process number has to come back
    // through a pipe.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        auto child =
            DemoServerChild::Start(kPrograms / "pelorin-demo-server", PortOf(address), Env());
        // A failed start reports 0, which the parent's check turns into a test failure instead of
        // a long wait.
        const pid_t server = child && *child ? (*child)->Pid() : 0;
        (void)!::write(report[1], &server, sizeof server);
        // The forked copy must not leave this block: it would destroy the child object and go on
        // running tests a second time.
        for (;;) ::pause();  // until killed
    }
    ::close(report[1]);
    pid_t server = 0;
    // Blocks until the program has started its server. This process has closed its own write end,
    // so a program that dies early gives end of file here and not an endless wait.
    ASSERT_EQ(::read(report[0], &server, sizeof server), ssize_t(sizeof server));
    ::close(report[0]);
    ASSERT_GT(server, 0);
    EXPECT_EQ(AskDemoAddress(address), DemoAnswer::Demo);

    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    // The server is not a child of this process and cannot be waited for, so its end is seen by
    // asking the address again for up to 10 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (AskDemoAddress(address) != DemoAnswer::Nothing &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(AskDemoAddress(address), DemoAnswer::Nothing);
}

}  // namespace
}  // namespace pelorin
