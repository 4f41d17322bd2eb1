#include "settings/net/Curl.h"

#include <sys/socket.h>

#include "settings/net/LoopbackGuard.h"
#include "settings/net/RunRoutes.h"

namespace pelorin {
namespace {

// Before the socket is made: a loopback address where another user listens
// gets none, so not even the handshake starts.
// An address found to be this user's is not asked about again by this
// handle: the check once connected (BeforeRequest) still looks at every new
// connection, before a byte is sent.
curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address) noexcept {
    auto& guard = *static_cast<CurlGuard*>(user);
    try {
        const std::string where = HostPortText(&address->addr);
        if (where != guard.allowedAddress) {
            if (guard.checker.ListenerOwnerOf(&address->addr) == ListenerOwner::OtherUser) {
                guard.refused = where;
                return CURL_SOCKET_BAD;
            }
            guard.allowedAddress = where;
        }
    } catch (...) {
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Once connected (or a connection is reused), before the request is sent:
// the server's end of this very connection, so that a listener that came
// between the first check and the connection is caught as well.
int BeforeRequest(void* user, char* peerIp, char* localIp, int peerPort, int localPort) noexcept {
    auto& guard = *static_cast<CurlGuard*>(user);
    try {
        std::string connection = std::string(localIp) + " " + std::to_string(localPort) + " " +
                                 peerIp + " " + std::to_string(peerPort);
        if (connection == guard.allowedConnection) return CURL_PREREQFUNC_OK;
        if (guard.checker.ConnectedPeerOwner(peerIp, peerPort, localIp, localPort) ==
            ListenerOwner::OtherUser) {
            const std::string ip(peerIp);
            guard.refused = (ip.find(':') == std::string::npos ? ip : "[" + ip + "]") + ":" +
                            std::to_string(peerPort);
            return CURL_PREREQFUNC_ABORT;
        }
        guard.allowedConnection = std::move(connection);
    } catch (...) {
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

}  // namespace

CurlGuard::~CurlGuard() { curl_slist_free_all(connectTo); }

// The function-local static makes the first call thread-safe.
void EnsureCurlGlobalInit() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

CurlEasy NewCurlEasy(const CurlSetup& setup, CurlGuard& guard) {
    EnsureCurlGlobalInit();
    CurlEasy handle(curl_easy_init());
    CURL* const easy = handle.get();
    if (!easy) return handle;
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, setup.userAgent);
    if (setup.maxRedirects > 0) {
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, setup.maxRedirects);
    } else {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    }
    if (setup.connectLimit) {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(setup.connectLimit->count()));
    }
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(setup.timeLimit.count()));
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &guard);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &BeforeRequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &guard);
    if (const std::string route = CurlConnectTo(); !route.empty() && !guard.connectTo) {
        guard.connectTo = curl_slist_append(nullptr, route.c_str());
    }
    if (guard.connectTo) curl_easy_setopt(easy, CURLOPT_CONNECT_TO, guard.connectTo);
    return handle;
}

}  // namespace pelorin
