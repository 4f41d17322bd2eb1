#include "settings/net/LoopbackGuard.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "settings/text/Text.h"

namespace pelorin {
namespace {

constexpr std::string_view kListenState = "0A";

// An address as IPv6 bytes (IPv4 as ::ffff:a.b.c.d) and a port.
struct Endpoint {
    std::array<std::uint8_t, 16> address{};
    int port = 0;
    bool operator==(const Endpoint&) const = default;
};

constexpr std::array<std::uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool IsMapped(const std::array<std::uint8_t, 16>& a) {
    return std::memcmp(a.data(), kMappedPrefix.data(), kMappedPrefix.size()) == 0;
}

Endpoint FromV4(const in_addr& a, int port) {
    Endpoint e;
    std::memcpy(e.address.data(), kMappedPrefix.data(), kMappedPrefix.size());
    std::memcpy(e.address.data() + 12, &a, 4);
    e.port = port;
    return e;
}

Endpoint FromV6(const in6_addr& a, int port) {
    Endpoint e;
    std::memcpy(e.address.data(), &a, 16);
    e.port = port;
    return e;
}

bool IsLoopback(const Endpoint& e) {
    if (IsMapped(e.address)) return e.address[12] == 127;
    static constexpr std::array<std::uint8_t, 16> kV6Loopback = {0, 0, 0, 0, 0, 0, 0, 0,
                                                                 0, 0, 0, 0, 0, 0, 0, 1};
    return e.address == kV6Loopback;
}

std::optional<Endpoint> FromSockaddr(const sockaddr* address) {
    if (!address) return std::nullopt;
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return FromV4(v4->sin_addr, ntohs(v4->sin_port));
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return FromV6(v6->sin6_addr, ntohs(v6->sin6_port));
    }
    return std::nullopt;
}

std::optional<Endpoint> FromText(const std::string& ip, int port) {
    in_addr v4{};
    if (::inet_pton(AF_INET, ip.c_str(), &v4) == 1) return FromV4(v4, port);
    in6_addr v6{};
    if (::inet_pton(AF_INET6, ip.c_str(), &v6) == 1) return FromV6(v6, port);
    return std::nullopt;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The table prints each 32-bit word of the address as the machine holds it,
// in hex: the word's bytes in memory are the address's bytes.
bool ParseWords(std::string_view hex, std::uint8_t* out, std::size_t words) {
    if (hex.size() != words * 8) return false;
    for (std::size_t w = 0; w < words; ++w) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            const int d = HexDigit(hex[w * 8 + i]);
            if (d < 0) return false;
            value = value << 4 | static_cast<std::uint32_t>(d);
        }
        std::memcpy(out + w * 4, &value, 4);
    }
    return true;
}

// "0100007F:20D5" (tcp) or 32 hex digits and a port (tcp6).
std::optional<Endpoint> ParseTableEndpoint(std::string_view text, bool six) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    Endpoint e;
    if (six) {
        if (!ParseWords(text.substr(0, colon), e.address.data(), 4)) return std::nullopt;
    } else {
        std::memcpy(e.address.data(), kMappedPrefix.data(), kMappedPrefix.size());
        if (!ParseWords(text.substr(0, colon), e.address.data() + 12, 1)) return std::nullopt;
    }
    int port = 0;
    for (char c : text.substr(colon + 1)) {
        const int d = HexDigit(c);
        if (d < 0 || port > 0xFFFF) return std::nullopt;
        port = port * 16 + d;
    }
    e.port = port;
    return e;
}

struct TableRow {
    Endpoint local;
    Endpoint remote;
    bool listening = false;
    uid_t uid = 0;
};

using Rows = std::vector<TableRow>;

// The well-formed rows of both tables.
Rows RowsOf(const SocketTables& tables) {
    Rows rows;
    for (const bool six : {false, true}) {
        std::istringstream lines(six ? tables.tcp6 : tables.tcp);
        std::string line;
        std::getline(lines, line);  // the heading
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >>
                  uid)) {
                continue;
            }
            const auto l = ParseTableEndpoint(local, six);
            const auto r = ParseTableEndpoint(remote, six);
            char* end = nullptr;
            const unsigned long owner = std::strtoul(uid.c_str(), &end, 10);
            if (!l || !r || *end != '\0') continue;
            rows.push_back(TableRow{*l, *r, state == kListenState, static_cast<uid_t>(owner)});
        }
    }
    return rows;
}

}  // namespace

// The system's socket tables through its socket-diagnostics interface
// (netlink): the kernel picks the sockets asked for and says who owns each,
// in microseconds, where reading /proc/net/tcp costs milliseconds once a
// machine holds a thousand sockets.
class SocketDiag {
  public:
    SocketDiag() : fd_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
    ~SocketDiag() {
        if (fd_ >= 0) ::close(fd_);
    }
    SocketDiag(const SocketDiag&) = delete;
    SocketDiag& operator=(const SocketDiag&) = delete;

    // The socket could not be made, a question went unanswered or its answer
    // broke off (what is left of it may still wait in the socket): it is not
    // asked again.
    bool Broken() const { return broken_; }

    // Every listening TCP socket of both families; nothing when the kernel
    // does not answer.
    std::optional<Rows> Listeners() {
        Rows rows;
        for (const int family : {AF_INET, AF_INET6}) {
            inet_diag_req_v2 request{};
            request.sdiag_family = static_cast<std::uint8_t>(family);
            request.sdiag_protocol = IPPROTO_TCP;
            request.idiag_states = 1u << TCP_LISTEN;
            if (!Ask(request, true, rows)) return std::nullopt;
        }
        return rows;
    }

    // The socket whose own end is `local` and whose other end is `remote`
    // (the server's end of a connection), or else the listener that would
    // take a connection to `local`; nothing when there is neither.
    std::optional<TableRow> FindOne(const Endpoint& local, const Endpoint& remote) {
        const bool six = !IsMapped(local.address) || !IsMapped(remote.address);
        inet_diag_req_v2 request{};
        request.sdiag_family = six ? AF_INET6 : AF_INET;
        request.sdiag_protocol = IPPROTO_TCP;
        request.idiag_states = ~0u;
        request.id.idiag_sport = htons(static_cast<std::uint16_t>(local.port));
        request.id.idiag_dport = htons(static_cast<std::uint16_t>(remote.port));
        Put(local, six, request.id.idiag_src);
        Put(remote, six, request.id.idiag_dst);
        request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
        request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
        Rows rows;
        if (!Ask(request, false, rows) || rows.empty()) return std::nullopt;
        return rows.front();
    }

  private:
    static void Put(const Endpoint& e, bool six, __be32 out[4]) {
        if (six) {
            std::memcpy(out, e.address.data(), 16);
        } else {
            std::memcpy(out, e.address.data() + 12, 4);
        }
    }

    static Endpoint Take(const __be32 address[4], __be16 port, int family) {
        in_addr v4{};
        in6_addr v6{};
        if (family == AF_INET) {
            std::memcpy(&v4, address, 4);
            return FromV4(v4, ntohs(port));
        }
        std::memcpy(&v6, address, 16);
        return FromV6(v6, ntohs(port));
    }

    bool Ask(const inet_diag_req_v2& body, bool dump, Rows& rows) {
        broken_ = true;
        if (fd_ < 0) return false;
        const bool answered = Answer(body, dump, rows);
        broken_ = !answered;
        return answered;
    }

    bool Answer(const inet_diag_req_v2& body, bool dump, Rows& rows) {
        struct {
            nlmsghdr header;
            inet_diag_req_v2 body;
        } request{};
        request.header.nlmsg_len = sizeof request;
        request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
        request.header.nlmsg_flags =
            static_cast<std::uint16_t>(NLM_F_REQUEST | (dump ? NLM_F_DUMP : 0));
        request.header.nlmsg_seq = ++sequence_;
        request.body = body;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        ssize_t sent;
        do {
            sent = ::sendto(fd_, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel),
                            sizeof kernel);
        } while (sent < 0 && errno == EINTR);
        if (sent != static_cast<ssize_t>(sizeof request)) return false;
        alignas(nlmsghdr) char buffer[32768];
        for (;;) {
            ssize_t n;
            do {
                n = ::recv(fd_, buffer, sizeof buffer, 0);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) return false;
            auto left = static_cast<unsigned>(n);
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left);
                 h = NLMSG_NEXT(h, left)) {
                if (h->nlmsg_seq != sequence_) continue;
                if (h->nlmsg_type == NLMSG_DONE) return true;
                if (h->nlmsg_type == NLMSG_ERROR) {
                    // A lookup that finds nothing answers ENOENT: an
                    // answer, which leaves nothing behind.
                    const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
                    return !dump && h->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)) &&
                           error->error == -ENOENT;
                }
                if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
                    h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                    continue;
                }
                const auto* m = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
                // A connection not yet accepted (SYN_RECV) is told without
                // its owner (as uid 0): it is judged by its listener.
                if (m->idiag_state == TCP_SYN_RECV) continue;
                rows.push_back(TableRow{Take(m->id.idiag_src, m->id.idiag_sport, m->idiag_family),
                                        Take(m->id.idiag_dst, m->id.idiag_dport, m->idiag_family),
                                        m->idiag_state == TCP_LISTEN,
                                        static_cast<uid_t>(m->idiag_uid)});
                if (!dump) return true;
            }
        }
    }

    int fd_;
    std::uint32_t sequence_ = 0;
    bool broken_ = false;
};

namespace {

// Whether a listener bound to `bound` takes a connection to `target`.
bool Takes(const Endpoint& bound, const Endpoint& target) {
    if (bound.port != target.port) return false;
    if (bound.address == target.address) return true;
    static constexpr std::array<std::uint8_t, 16> kAny{};
    if (bound.address == kAny) return true;  // "::" takes IPv4 too unless it is IPv6 only
    return IsMapped(target.address) && IsMapped(bound.address) && bound.address[12] == 0 &&
           bound.address[13] == 0 && bound.address[14] == 0 && bound.address[15] == 0;
}

std::string ReadWhole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ListenerOwner OwnerOfListeners(const Endpoint& target, const Rows& rows, uid_t user) {
    if (!IsLoopback(target)) return ListenerOwner::NotLoopback;
    ListenerOwner owner = ListenerOwner::Nobody;
    for (const TableRow& row : rows) {
        if (!row.listening || !Takes(row.local, target)) continue;
        if (row.uid != user) {
            owner = ListenerOwner::OtherUser;
        } else if (owner == ListenerOwner::Nobody) {
            owner = ListenerOwner::ThisUser;
        }
    }
    return owner;
}

// The listeners now: from the kernel's diagnostics, else from its tables.
Rows SystemListeners() {
    SocketDiag diag;
    if (std::optional<Rows> rows = diag.Listeners()) return std::move(*rows);
    return RowsOf(SocketTables::Read());
}

bool IsLocalhostName(std::string_view host) {
    if (host.ends_with('.')) host.remove_suffix(1);
    constexpr std::string_view kName = "localhost";
    if (EqualsNoCase(host, kName)) return true;
    return host.size() > kName.size() + 1 && host[host.size() - kName.size() - 1] == '.' &&
           EqualsNoCase(host.substr(host.size() - kName.size()), kName);
}

}  // namespace

SocketTables SocketTables::Read() {
    return {ReadWhole("/proc/net/tcp"), ReadWhole("/proc/net/tcp6")};
}

bool IsLoopbackAddress(const sockaddr* address) {
    const auto e = FromSockaddr(address);
    return e && IsLoopback(*e);
}

ListenerOwner LoopbackListenerOwner(const sockaddr* address, const SocketTables& tables,
                                    uid_t user) {
    const auto target = FromSockaddr(address);
    if (!target) return ListenerOwner::NotLoopback;
    return OwnerOfListeners(*target, RowsOf(tables), user);
}

ListenerOwner LoopbackConnectionOwner(const std::string& peerIp, int peerPort,
                                      const std::string& localIp, int localPort,
                                      const SocketTables& tables, uid_t user) {
    const auto peer = FromText(peerIp, peerPort);
    const auto local = FromText(localIp, localPort);
    if (!peer || !local) return ListenerOwner::Nobody;
    if (!IsLoopback(*peer)) return ListenerOwner::NotLoopback;
    // The server's end: its local address is the peer, its remote one ours.
    // An accepted connection (or one still waiting to be) is owned as its
    // listener was.
    ListenerOwner owner = ListenerOwner::Nobody;
    for (const TableRow& row : RowsOf(tables)) {
        if (row.listening || row.local != *peer || row.remote != *local) continue;
        if (row.uid != user) {
            owner = ListenerOwner::OtherUser;
        } else if (owner == ListenerOwner::Nobody) {
            owner = ListenerOwner::ThisUser;
        }
    }
    return owner;
}

LoopbackChecker::LoopbackChecker() = default;
LoopbackChecker::~LoopbackChecker() = default;

SocketDiag& LoopbackChecker::Diag() {
    if (!diag_ || diag_->Broken()) diag_ = std::make_unique<SocketDiag>();
    return *diag_;
}

ListenerOwner LoopbackChecker::ListenerOwnerOf(const sockaddr* address) {
    const auto target = FromSockaddr(address);
    if (!target || !IsLoopback(*target)) return ListenerOwner::NotLoopback;
    std::optional<Rows> rows = Diag().Listeners();
    return OwnerOfListeners(*target, rows ? *rows : RowsOf(SocketTables::Read()), ::geteuid());
}

ListenerOwner LoopbackChecker::ConnectedPeerOwner(const std::string& peerIp, int peerPort,
                                                  const std::string& localIp, int localPort) {
    const auto peer = FromText(peerIp, peerPort);
    if (!peer || !IsLoopback(*peer)) return ListenerOwner::NotLoopback;
    const auto local = FromText(localIp, localPort);
    const uid_t user = ::geteuid();
    SocketDiag& diag = Diag();
    if (local) {
        const std::optional<TableRow> end = diag.FindOne(*peer, *local);
        if (end && !end->listening && end->local == *peer && end->remote == *local) {
            return end->uid == user ? ListenerOwner::ThisUser : ListenerOwner::OtherUser;
        }
    }
    if (std::optional<Rows> rows = diag.Listeners()) return OwnerOfListeners(*peer, *rows, user);
    // Without the kernel's diagnostics: its tables, the connection first.
    const SocketTables tables = SocketTables::Read();
    const ListenerOwner owner =
        LoopbackConnectionOwner(peerIp, peerPort, localIp, localPort, tables, user);
    return owner != ListenerOwner::Nobody ? owner : OwnerOfListeners(*peer, RowsOf(tables), user);
}

bool HeldByOtherUser(std::string_view host, int port) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::vector<Endpoint> targets;
    const std::string name(host);
    in_addr v4{};
    in6_addr v6{};
    if (IsLocalhostName(host)) {
        ::inet_pton(AF_INET, "127.0.0.1", &v4);
        targets.push_back(FromV4(v4, port));
        targets.push_back(FromV6(in6addr_loopback, port));
    } else if (::inet_pton(AF_INET6, name.c_str(), &v6) == 1) {
        targets.push_back(FromV6(v6, port));
    } else if (::inet_aton(name.c_str(), &v4) != 0) {
        // inet_aton also reads the short forms ("127.1", "2130706433") that
        // the resolver takes.
        targets.push_back(FromV4(v4, port));
    }
    bool loopback = false;
    for (const Endpoint& target : targets) loopback = loopback || IsLoopback(target);
    if (!loopback) return false;
    const Rows listeners = SystemListeners();
    for (const Endpoint& target : targets) {
        if (OwnerOfListeners(target, listeners, ::geteuid()) == ListenerOwner::OtherUser) {
            return true;
        }
    }
    return false;
}

bool AddressHeldByOtherUser(std::string_view url, std::string* where) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    const std::string_view name = url.substr(0, scheme);
    int port = 0;
    if (EqualsNoCase(name, "http")) {
        port = 80;
    } else if (EqualsNoCase(name, "https")) {
        port = 443;
    } else {
        return false;
    }
    std::string_view authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    const auto close = authority.rfind(']');
    const auto colon = authority.rfind(':');
    if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
        host = authority.substr(0, colon);
        const std::string_view digits = authority.substr(colon + 1);
        if (!digits.empty()) {
            port = 0;
            for (char c : digits) {
                if (c < '0' || c > '9' || port > 65535) return false;
                port = port * 10 + (c - '0');
            }
        }
    }
    if (!HeldByOtherUser(host, port)) return false;
    if (where) *where = std::string(host) + ":" + std::to_string(port);
    return true;
}

std::string HostPortText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address && address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(ntohs(v4->sin_port));
    }
    if (address && address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        return "[" + std::string(text) + "]:" + std::to_string(ntohs(v6->sin6_port));
    }
    return {};
}

}  // namespace pelorin
