/*
 * The handover of a start's command line over a Unix socket: finding the socket's path, picking
 * the words, framing them as bytes and talking to the listener. A later start passes its arguments
 * through HandoverWords, and HandOver then encodes them, sends them and reads the answer, all
 * under one deadline. DecodeHandover is the receiver's parser; it keeps no state, so it needs
 * everything that has arrived so far at each call. An empty path from InstanceSocketPath means no
 * instance to the functions that connect.
 */
#include "desktop/InstanceHandover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace pelorin {
namespace {

constexpr std::string_view kHeader = "PELORIN-OPEN 1 ";
constexpr const char* kSocketName = "pelorin-instance";

// Qt's command-line options whose value is the next argument.
constexpr std::array<std::string_view, 12> kQtOptionsWithValue = {
    "-platform",      "-platformpluginpath",
    "-platformtheme", "-plugin",
    "-qmljsdebugger", "-style",
    "-stylesheet",    "-session",
    "-display",       "-geometry",
    "-title",         "-name"};

// Two leading dashes are cut to one before the comparison, so "--style" matches "-style". A joined
// form such as "-style=x" matches nothing, and the argument after it is kept.
bool TakesValue(std::string_view option) {
    if (option.starts_with("--")) option.remove_prefix(1);
    for (std::string_view o : kQtOptionsWithValue) {
        if (option == o) return true;
    }
    return false;
}

// "scheme://…": an address, handed over as it is.
bool IsAddress(std::string_view word) {
    const size_t colon = word.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = word[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

// A file descriptor closed when it goes.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// The time left is worked out anew each round, so signals that interrupt poll cannot stretch the
// deadline. Less than a whole millisecond left counts as expired. An error or hang-up also returns
// true; the send or recv that follows then reports it.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

}  // namespace

std::filesystem::path InstanceSocketPath(const std::filesystem::path& runtimeDir) {
    if (runtimeDir.empty() || !runtimeDir.is_absolute()) return {};
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder is turned down too.
    if (::lstat(runtimeDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    // Mode 0700 passes; 0750 leaves 050 after the mask and is refused.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return {};
    std::filesystem::path socket = runtimeDir / kSocketName;
    // sun_path's size, with its NUL.
    if (socket.native().size() >= sizeof(sockaddr_un{}.sun_path)) return {};
    return socket;
}

std::vector<std::string> HandoverWords(const std::vector<std::string>& args,
                                       const std::filesystem::path& cwd) {
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is dropped here as well. After "--" a word with a leading dash is a file
        // name.
        if (!optionsEnded && arg.starts_with('-')) {
            if (TakesValue(arg)) ++i;
            continue;
        }
        // An empty word stays empty; joined to `cwd` it would name the folder itself.
        if (arg.empty() || IsAddress(arg) || std::filesystem::path(arg).is_absolute()) {
            words.push_back(arg);
        } else {
            // Purely textual, so the file need not exist: "../a.flv" from /home/u becomes
            // "/home/a.flv".
            words.push_back((cwd / arg).lexically_normal().string());
        }
    }
    return words;
}

std::string EncodeHandover(const std::vector<std::string>& words) {
    std::string payload;
    for (const std::string& word : words) {
        payload += word;
        payload += '\0';
    }
    // The words "a" and "bc" make five payload bytes with their NULs, so the header line ends in
    // "5". No words at all give a count of 0 and an empty payload.
    return std::string(kHeader) + std::to_string(payload.size()) + '\n' + payload;
}

DecodedHandover DecodeHandover(std::string_view bytes) {
    using S = DecodedHandover;
    if (bytes.size() > kMaxHandoverBytes) return {S::kBad, {}};
    const std::string_view header = bytes.substr(0, kHeader.size());
    // Whatever part of the header has arrived must match: "PELO" is still incomplete, while "GET"
    // is bad at once.
    if (!kHeader.starts_with(header)) return {S::kBad, {}};
    if (bytes.size() <= kHeader.size()) return {};
    bytes.remove_prefix(kHeader.size());
    size_t size = 0, digits = 0;
    for (; digits < bytes.size() && bytes[digits] != '\n'; ++digits) {
        const char c = bytes[digits];
        // Six digits at most, so `size` stays below a million and cannot overflow before the limit
        // is checked.
        if (c < '0' || c > '9' || digits == 6) return {S::kBad, {}};
        size = size * 10 + static_cast<size_t>(c - '0');
    }
    if (digits == bytes.size()) return {};
    if (digits == 0 || size > kMaxHandoverBytes) return {S::kBad, {}};
    bytes.remove_prefix(digits + 1);
    if (bytes.size() < size) return {};
    // A connection carries exactly one message, so bytes beyond the announced count make it bad.
    if (bytes.size() > size) return {S::kBad, {}};
    DecodedHandover decoded{S::kComplete, {}};
    while (!bytes.empty()) {
        const size_t end = bytes.find('\0');
        // The payload must end in a NUL, and a 65th word spoils the whole message instead of being
        // cut off.
        if (end == std::string_view::npos || decoded.words.size() == kMaxHandoverWords) {
            return {S::kBad, {}};
        }
        decoded.words.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    return decoded;
}

bool InstanceListening(const std::filesystem::path& socket) {
    if (socket.empty()) return false;
    Fd s{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit sun_path with its NUL, as those from InstanceSocketPath do. The NUL itself
    // is not copied; the zeroed struct supplies it.
    std::memcpy(address.sun_path, socket.c_str(), socket.native().size());
    return s.fd >= 0 &&
           ::connect(s.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return size == sizeof peer && peer.uid == ::geteuid();
}

Handover HandOver(const std::filesystem::path& socket, const std::vector<std::string>& words,
                  std::chrono::milliseconds timeout) {
    if (socket.empty()) return Handover::kNoInstance;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Fd s{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (s.fd < 0) return Handover::kNoInstance;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket.c_str(), socket.native().size());
    if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // No file, or a file left by a program that has ended.
        return errno == ENOENT || errno == ECONNREFUSED ? Handover::kNoInstance
                                                        : Handover::kRefused;
    }
    // Checked before anything is sent, so another user's listener never sees the file names.
    if (!PeerIsThisUser(s.fd)) return Handover::kRefused;
    const std::string bytes = EncodeHandover(words);
    if (bytes.size() > kMaxHandoverBytes) return Handover::kRefused;
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (!WaitFor(s.fd, POLLOUT, deadline)) return Handover::kRefused;
        // send may take only part of the bytes, hence the offset. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(s.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Handover::kRefused;
        sent += static_cast<size_t>(n);
    }
    std::string answer;
    while (answer.size() < kHandoverAnswer.size()) {
        if (!WaitFor(s.fd, POLLIN, deadline)) return Handover::kRefused;
        char buffer[8];
        const ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // The peer closed early or failed: the short answer then fails the comparison below and
        // counts as refused.
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    return answer == kHandoverAnswer ? Handover::kDelivered : Handover::kRefused;
}

}  // namespace pelorin
