#pragma once
// Loopback addresses belong to this user. Any user of the machine may listen
// on 127.0.0.1 or ::1 and answer as the demo server or a source would; the
// program then sends that user its requests, the keys in them included. So
// a connection to a loopback address (127.0.0.0/8, ::1, ::ffff:127.x.x.x) is
// made only when the socket listening there belongs to the user running the
// program, as the kernel's socket diagnostics (netlink) give its owner, or
// its socket tables (/proc/net/tcp and /proc/net/tcp6) where those do not
// answer. Every libcurl transfer checks twice (Curl.cpp): before the
// socket is made, against the listeners, and once connected, before the first
// byte is sent, against the very connection the listener accepted, which
// leaves no gap between the check and the connection.
#include <sys/socket.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

namespace pelorin {

enum class ListenerOwner {
    NotLoopback,  // not a loopback address: no rule applies
    Nobody,       // nothing of any user listens there
    ThisUser,
    OtherUser,
};

// The texts of /proc/net/tcp and /proc/net/tcp6 (given by tests).
struct SocketTables {
    std::string tcp;
    std::string tcp6;
    static SocketTables Read();  // the system's own, now
};

bool IsLoopbackAddress(const sockaddr* address);

// Who listens where `address` (with its port) connects: every listener that
// would take the connection counts, the wildcard ones (0.0.0.0, ::) as well,
// and a single one of another user makes it OtherUser.
ListenerOwner LoopbackListenerOwner(const sockaddr* address, const SocketTables& tables,
                                    uid_t user);

// The owner of the server's end of an established loopback connection from
// `local` to `peer` (addresses as text, as libcurl gives them); Nobody when
// the tables hold no such connection.
ListenerOwner LoopbackConnectionOwner(const std::string& peerIp, int peerPort,
                                      const std::string& localIp, int localPort,
                                      const SocketTables& tables, uid_t user);

class SocketDiag;

// The checks of one transfer handle, asked of the system's tables now. The
// kernel's diagnostics socket is opened at the first check and kept for the
// next ones (a new one for every check doubled a check's cost, about 7 µs
// against 3); after a failed answer the next check opens a fresh one.
class LoopbackChecker {
  public:
    LoopbackChecker();
    ~LoopbackChecker();
    LoopbackChecker(const LoopbackChecker&) = delete;
    LoopbackChecker& operator=(const LoopbackChecker&) = delete;

    // LoopbackListenerOwner above, for the listeners there are now.
    ListenerOwner ListenerOwnerOf(const sockaddr* address);
    // A connection just made, checked before anything is sent: the owner of
    // its server's end, or of the listeners at `peerIp` when the tables do
    // not show that end (yet).
    ListenerOwner ConnectedPeerOwner(const std::string& peerIp, int peerPort,
                                     const std::string& localIp, int localPort);

  private:
    SocketDiag& Diag();
    std::unique_ptr<SocketDiag> diag_;
};

// For the requests made without libcurl (the browser engine's, the download
// tool's): whether `host` (a name or an address, "[::1]" too) at `port` is
// a loopback address or "localhost" where another user listens. The name
// "localhost" (and any "x.localhost") stands for 127.0.0.1 and ::1.
bool HeldByOtherUser(std::string_view host, int port);
// The same for an http or https address; its port defaults to the scheme's.
// `where` (when given) gets its "host:port".
bool AddressHeldByOtherUser(std::string_view url, std::string* where = nullptr);

// "host:port" of a socket address, "[::1]:8461" for IPv6.
std::string HostPortText(const sockaddr* address);

// The English words of a refusal, for the places that have no interface
// texts (the result-page loader's error page, libcurl's own errors); the
// interface's own is the language key "loopbackother".
inline constexpr std::string_view kOtherUserListens =
    "Another user's program listens on this address; not connected: ";

}  // namespace pelorin
