// pelorin-demo-server: the three video sites and the program maker's site on
// one loopback server, so that Pelorin works without the real sites.
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "demo/Catalog.h"
#include "demo/ChannelFeeds.h"
#include "demo/DumpPages.h"
#include "demo/Routes.h"

namespace {

// Every page is a GET: a request body is never needed, so a large one is
// refused instead of being read into memory.
constexpr std::size_t kMaxRequestBody = 64 * 1024;
constexpr std::size_t kWorkers = 32;  // connections served at once
constexpr std::size_t kRequestsPerConnection = 1000;

struct Options {
    int port = 8461;
    std::string catalog;
    std::string dumpFolder;
    bool endWithInput = false;
    bool tokenOnInput = false;
    long apiDelay = 0;  // milliseconds before each API answer
};

// The API answers (both services' searches and details) come `delay` late,
// as a distant service's do; the pages, pictures and players do not.
void DelayApiAnswers(httplib::Server& server, std::chrono::milliseconds delay) {
    server.set_post_routing_handler([delay](const httplib::Request& req, httplib::Response&) {
        if (req.path == "/videos" || req.path.starts_with("/youtube/v3/") ||
            req.path == "/api/v1/search/videos" || req.path == "/advancedsearch.php" ||
            pelorin::demo::IsChannelFeedPath(req.path)) {
            std::this_thread::sleep_for(delay);
        }
    });
}

bool ParseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) return false;
            options.port = static_cast<int>(port);
        } else if (arg == "--catalog" && hasValue) {
            options.catalog = argv[++i];
        } else if (arg == "--dump-pages" && hasValue) {
            options.dumpFolder = argv[++i];
        } else if (arg == "--api-delay" && hasValue) {
            char* end = nullptr;
            const long delay = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || delay < 0 || delay > 60000) return false;
            options.apiDelay = delay;
        } else if (arg == "--end-with-input") {
            options.endWithInput = true;
        } else if (arg == "--token-on-input") {
            options.tokenOnInput = true;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pelorin::demo;
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fprintf(
            stderr,
            "usage: pelorin-demo-server [--port N] [--catalog FILE] [--dump-pages DIR]\n"
            "                           [--end-with-input] [--token-on-input] [--api-delay MS]\n"
            "  --port 0 picks a free port; the first line on stdout names it.\n"
            "  --api-delay answers each API request MS milliseconds late.\n"
            "  --end-with-input ends the server when its standard input closes.\n"
            "  --token-on-input reads a line from standard input first; /pelorin-demo\n"
            "    then answers with it after the server's name.\n");
        return 2;
    }
    std::string error;
    const auto catalog = options.catalog.empty() ? std::optional(Catalog::Embedded())
                                                 : Catalog::Load(options.catalog, &error);
    if (!catalog) {
        std::fprintf(stderr, "pelorin-demo-server: catalogue: %s\n", error.c_str());
        return 1;
    }
    if (!options.dumpFolder.empty()) return DumpPages(*catalog, options.dumpFolder) ? 0 : 1;
    std::string identity = "pelorin-demo-server";
    if (options.tokenOnInput) {
        // A byte at a time: what follows the line is the end-with-input
        // watch's.
        std::string token;
        char c = 0;
        while (token.size() < 256 && ::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') token += c;
        if (token.empty() || c != '\n') {
            std::fprintf(stderr, "pelorin-demo-server: no token on input\n");
            return 1;
        }
        identity += " " + token;
    }

    httplib::Server server;
    // Without it a kept-alive connection stalls each page on delayed ACKs.
    server.set_tcp_nodelay(true);
    // Each connection holds a worker while it is kept alive, and the browser
    // engine keeps several open per view: with the default of 8 workers a
    // page could wait seconds for one.
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // httplib listens with room for 5 connections waiting to be accepted.
    // A client that opens more at once (the live source's pictures open 8 or
    // more) then has the rest of its handshakes dropped by the system, and
    // each of those waits a second or more to be tried again. Listening once
    // more on the same socket makes the room the system's largest.
    int listener = -1;
    server.set_socket_options([&listener](socket_t sock) {
        httplib::default_socket_options(sock);
        listener = sock;
    });
    // A connection is kept for many requests, not closed after the fifth:
    // a new one costs a handshake, and the pictures' bursts of them are what
    // the waiting room above must hold.
    server.set_keep_alive_max_count(kRequestsPerConnection);
    LogRequests(server, kMaxRequestBody);
    RegisterVideoSites(server, *catalog);
    RegisterMakerSite(server, *catalog);
    RegisterArchiveApi(server, *catalog);
    RegisterPeerTubeApi(server, *catalog);
    RegisterYoutubeApi(server, *catalog);
    RegisterDailymotionApi(server, *catalog);
    RegisterWatchPages(server, *catalog);
    RegisterChannelFeeds(server, *catalog);
    RegisterStreamPages(server, *catalog);
    if (options.apiDelay > 0) DelayApiAnswers(server, std::chrono::milliseconds(options.apiDelay));
    // Only this server answers so: scripts/demo-server-check.sh asks it to
    // tell it apart from another program on the port.
    // A server started with a token carries it: the program that started it
    // believes only that answer.
    server.Get("/pelorin-demo", [identity](const httplib::Request&, httplib::Response& res) {
        res.set_content(identity, "text/plain");
    });
    const char* host = "127.0.0.1";
    const int port = options.port == 0
                         ? server.bind_to_any_port(host)
                         : (server.bind_to_port(host, options.port) ? options.port : -1);
    if (port <= 0) {
        std::fprintf(stderr, "pelorin-demo-server: cannot listen on %s:%d\n", host, options.port);
        return 1;
    }
    if (listener >= 0) ::listen(listener, SOMAXCONN);
    std::printf("listening on %s:%d\n", host, port);
    std::fflush(stdout);
    // A program that starts the server as its child holds the other end of
    // its input: when that program ends, however it ends, the input closes
    // and the server goes with it.
    if (options.endWithInput) {
        std::thread([&server] {
            char buffer[256];
            while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
            }
            server.stop();
        }).detach();
    }
    return server.listen_after_bind() ? 0 : 1;
}
