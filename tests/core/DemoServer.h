#pragma once
// Runs the built pelorin-demo-server for one test: on a free loopback port,
// with its request log (stderr) in a temporary folder, stopped by the
// destructor. Needs PELORIN_BIN_DIR, which the test targets define. HttpGet
// asks it (or any test server) for a page with libcurl.
//
//   pelorin::test::DemoServer server;
//   std::string host = server.HostPort();  // "127.0.0.1:PORT"
//   HttpReply page = HttpGet(server.Url("/results?..."));
//   EXPECT_EQ(Occurrences(server.Log(), "GET /results?"), 4);
//   std::string reply = RawExchange(server.Port(), "GET / HTTP/1.0\r\n\r\n");
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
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

struct HttpReply {
    long status = 0;  // 0 when no answer came
    std::string contentType, location, disposition, contentRange, body;
};

// The value of header `name` ("name: ", lower case) when `line` is that header.
inline std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || strncasecmp(line.data(), name.data(), name.size()) != 0)
        return std::nullopt;
    const auto value = line.substr(name.size());
    return value.substr(0, value.find('\r'));
}

// One GET, redirects not followed, at most 10 s; `headers` ("Name: value")
// go with the request.
inline HttpReply HttpGet(const std::string& url, const std::vector<std::string>& headers = {}) {
    HttpReply reply;
    CURL* curl = curl_easy_init();
    if (!curl) return reply;
    curl_slist* list = nullptr;
    for (const auto& header : headers) list = curl_slist_append(list, header.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* body) {
            static_cast<std::string*>(body)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(
        curl, CURLOPT_HEADERFUNCTION, +[](char* data, size_t size, size_t count, void* target) {
            const std::string_view line(data, size * count);
            auto& reply = *static_cast<HttpReply*>(target);
            if (const auto value = HeaderValue(line, "content-disposition: "))
                reply.disposition = *value;
            if (const auto value = HeaderValue(line, "content-range: "))
                reply.contentRange = *value;
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    if (curl_easy_perform(curl) == CURLE_OK) {
        char* text = nullptr;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &text) == CURLE_OK && text)
            reply.contentType = text;
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &text) == CURLE_OK && text)
            reply.location = text;
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(list);
    return reply;
}

// The body of a 200 answer to a GET, bytes as they came; empty for any other
// answer or none.
inline std::string HttpGetBytes(const std::string& url) {
    HttpReply reply = HttpGet(url);
    return reply.status == 200 ? std::move(reply.body) : std::string();
}

// Sends `bytes` as they are to 127.0.0.1:port and returns whatever comes back
// until the server closes the connection (at most 10 s): for requests that
// libcurl will not send, such as control bytes in the request line.
inline std::string RawExchange(int port, std::string_view bytes) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;  // the server may refuse before reading everything
            sent += static_cast<std::size_t>(n);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[4096];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return reply;
}

// Who runs the server: this process's user, or (only for root, with
// setpriv) the user nobody, as another user of the machine would.
enum class ServerUser { ThisUser, Nobody };

// Why a server of another user cannot be had here; empty when it can.
inline std::string NoOtherUser() {
    if (geteuid() != 0) return "only root can start a program as another user";
    if (access("/usr/bin/setpriv", X_OK) != 0) return "setpriv is missing";
    return {};
}

class DemoServer {
  public:
    // extraArgs go after "--port 0", e.g. {"--catalog", path} or another
    // {"--port", N}.
    explicit DemoServer(const std::vector<std::string>& extraArgs = {},
                        ServerUser user = ServerUser::ThisUser)
        : user_(user) {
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
    int Port() const { return std::atoi(hostPort_.c_str() + hostPort_.rfind(':') + 1); }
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
        if (user_ == ServerUser::Nobody) {
            args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
                                       "--clear-groups"});
        }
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

    ServerUser user_;
    TempFolder folder_;
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string hostPort_;
};

}  // namespace pelorin::test
