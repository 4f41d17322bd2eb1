#include "library/DemoServerChild.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <thread>
#include <vector>

#include "library/ProcessSpawn.h"
#include "search/Sources.h"
#include "settings/GetUrl.h"
#include "settings/IniFile.h"
#include "settings/Text.h"
#include "settings/transfer/LoopbackGuard.h"

namespace pelorin {
namespace {

constexpr std::string_view kIdentity = "pelorin-demo-server";
constexpr std::string_view kListening = "listening on ";

// The port of "host:port"; 0 when there is none.
int PortOf(std::string_view hostPort) {
    const auto colon = hostPort.rfind(':');
    if (colon == std::string_view::npos) return 0;
    int port = 0;
    const char* end = hostPort.data() + hostPort.size();
    const auto [at, error] = std::from_chars(hostPort.data() + colon + 1, end, port);
    return error == std::errc() && at == end && port > 0 && port < 65536 ? port : 0;
}

// Whether anything accepts a connection on 127.0.0.1:port. On the loopback
// interface a refusal comes at once.
bool SomethingListens(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    ::close(fd);
    return rc == 0;
}

// 128 random bits in hex; empty when the system gives none.
std::string NewToken() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

// The identity answer's body: the name, then the token of a server given
// one.
bool IsIdentity(std::string_view body) {
    return body == kIdentity || (body.starts_with(kIdentity) && body[kIdentity.size()] == ' ');
}

UrlAnswer AskIdentity(const std::string& hostPort) {
    GetUrlLimits limits;
    limits.connect = std::chrono::seconds(1);
    limits.total = std::chrono::seconds(3);
    limits.bodyLimit = 4096;
    return FetchURL("http://" + hostPort + "/pelorin-demo", limits);
}

// WNOHANG makes this a poll: 0 means the child still runs, its pid means it ended and has just
// been reaped, and -1 means there is no such child to wait for.
bool Exited(pid_t pid) {
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    return done != 0;  // ended, or not ours any more
}

}  // namespace

DemoAnswer AskDemoAddress(const std::string& hostPort) {
    const int port = PortOf(hostPort);
    if (port == 0) return DemoAnswer::Nothing;
    // Another user's listener is not even connected to.
    if (HeldByOtherUser(hostPort.substr(0, hostPort.rfind(':')), port) ||
        HeldByOtherUser("127.0.0.1", port)) {
        return DemoAnswer::OtherUser;
    }
    if (!SomethingListens(port)) return DemoAnswer::Nothing;
    const UrlAnswer answer = AskIdentity(hostPort);
    return answer.status == 200 && IsIdentity(answer.body) ? DemoAnswer::Demo : DemoAnswer::Other;
}

namespace {

// A "host:port" entry of section HOSTS; a missing one reads as the demo
// address.
bool HostEntryNames(const IniFile& settings, std::string_view key, std::string_view demoAddress) {
    const std::string host = settings.Lookup("HOSTS", key);
    return host.empty() || TrimControls(host) == demoAddress;
}

// An API source's host: the demo server answers over http only.
bool ApiHostNames(const IniFile& settings, const Source& source, std::string_view demoAddress) {
    const std::string stored = settings.Lookup(source.section, source.hostKey);
    std::string_view api = TrimControls(stored);
    if (api.ends_with('/')) api.remove_suffix(1);
    return StartsWithNoCase(api, "http://") && api.substr(7) == demoAddress;
}

}  // namespace

bool SettingsUseDemoAddress(const IniFile& settings, std::string_view demoAddress) {
    if (HostEntryNames(settings, "Maker", demoAddress)) return true;
    for (const Source& source : Sources()) {
        if (source.aggregate) continue;
        const bool names = source.kind == SourceKind::ResultPages
                               ? HostEntryNames(settings, source.hostKey, demoAddress)
                               : ApiHostNames(settings, source, demoAddress);
        if (names) return true;
    }
    return false;
}

Result<std::unique_ptr<DemoServerChild>> DemoServerChild::Start(
    const std::filesystem::path& program, int port, const Environment& environment,
    std::chrono::milliseconds limit) {
    using Started = Result<std::unique_ptr<DemoServerChild>>;
    // Its input is a pipe whose other end only this process holds (it is
    // closed in every program started later): however this process ends,
    // the server sees its input close and ends too (--end-with-input).
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        return Started::Failure("no pipe for " + program.string());
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return Started::Failure("no pipe for " + program.string());
    }
    // Its request log is of no use to the user.
    ChildSetup setup;
    setup.stdio[0] = in[0];
    setup.stdio[1] = out[1];
    setup.stdio[2] = -1;
    const std::string token = NewToken();
    if (token.empty()) {
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        return Started::Failure("no random token for " + program.string());
    }
    const pid_t pid = SpawnChild(
        {program.string(), "--port", std::to_string(port), "--end-with-input", "--token-on-input"},
        environment, setup);
    ::close(in[0]);
    ::close(out[1]);
    if (pid < 0) {
        ::close(in[1]);
        ::close(out[0]);
        return Started::Failure("cannot start " + program.string());
    }
    std::unique_ptr<DemoServerChild> child(new DemoServerChild(pid, in[1], out[0]));
    // A pipe holds far more than a line: this never waits. A server that has
    // ended already fails the checks below.
    const std::string tokenLine = token + "\n";
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction before {};
        ::sigaction(SIGPIPE, &ignore, &before);
        (void)!::write(in[1], tokenLine.data(), tokenLine.size());
        ::sigaction(SIGPIPE, &before, nullptr);
    }

    // Its first line says where it listens, once it does.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string where = program.string() + " did not start listening on port " +
                              (port == 0 ? std::string("any") : std::to_string(port));
    if (!line.starts_with(kListening)) {
        // The child's destructor ends what did start.
        return Started::Failure(where);
    }
    const std::string said = line.substr(kListening.size(), line.find('\n') - kListening.size());
    child->port_ = PortOf(said);
    if (child->port_ == 0 || (port != 0 && child->port_ != port)) return Started::Failure(where);
    const UrlAnswer answer = AskIdentity(child->HostPort());
    if (answer.status != 200 || answer.body != std::string(kIdentity) + " " + token) {
        return Started::Failure(program.string() + " did not prove itself on " + child->HostPort());
    }
    return Started(std::move(child));
}

// The input is closed first, which already tells the server to end. The output is closed last,
// after the process is gone, so that what the server writes while ending does not meet a closed
// pipe.
DemoServerChild::~DemoServerChild() {
    ::close(input_);
    ::kill(pid_, SIGTERM);
    // A server that does not end within 3 s is killed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Exited reaps the child, after which the pid may belong to another process; the loop
    // therefore sends no signal once it has returned true.
    while (!Exited(pid_)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            // This wait may block, since SIGKILL cannot be caught or ignored; without it the dead
            // child would stay as a zombie.
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(output_);
}

Result<std::unique_ptr<DemoServerChild>> StartDemoServerIfNeeded(
    const IniFile& settings, const std::filesystem::path& programs, std::string_view demoAddress,
    const Environment& environment, DemoAnswer* answered) {
    if (answered) *answered = DemoAnswer::Nothing;
    if (!SettingsUseDemoAddress(settings, demoAddress)) return {nullptr};
    const std::string address(demoAddress);
    const DemoAnswer answer = AskDemoAddress(address);
    if (answered) *answered = answer;
    if (answer == DemoAnswer::Demo) return {nullptr};
    const std::filesystem::path program = programs / "pelorin-demo-server";
    if (answer == DemoAnswer::Nothing) {
        // A program that takes the port before the child binds it makes the
        // child end (or fail its proof): it then listens on a free port.
        if (auto child = DemoServerChild::Start(program, PortOf(address), environment)) {
            return child;
        }
    }
    return DemoServerChild::Start(program, 0, environment);
}

}  // namespace pelorin
