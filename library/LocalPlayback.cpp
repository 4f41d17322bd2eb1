#include "library/LocalPlayback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace pelorin {
namespace {

// Streams of one file seldom end together: an audio track may run a few
// frames past the picture, and a container's length is rounded.
constexpr std::int64_t kEndSlackMs = 1000;

}  // namespace

std::string PlaybackClock(std::int64_t ms) {
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(
            text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return text;
}

std::int64_t SeekTarget(std::int64_t position, std::int64_t step, std::int64_t length) {
    const std::int64_t target = std::max<std::int64_t>(position + step, 0);
    return length > 0 ? std::min(target, length) : target;
}

bool EndedEarly(std::int64_t lastPosition, std::int64_t length) {
    return length > 0 && lastPosition < length - kEndSlackMs;
}

namespace {

// The bytes looked at for a session description.
constexpr std::size_t kHeadBytes = 4096;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

}  // namespace

bool IsSessionDescription(std::string_view head) {
    // A byte order mark and blank lines before it change nothing for the
    // media library's reader.
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    while (!head.empty() && (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' ||
                             head.front() == '\n')) {
        head.remove_prefix(1);
    }
    if (head.starts_with("v=")) return true;  // SDP's first line, "v=0"
    // An RTSP request or answer, or a file that is an RTSP or RTP address.
    for (std::string_view start :
         {"rtsp/", "announce rtsp:", "describe rtsp:", "rtsp:", "rtp:", "srtp:", "udp:", "sap:"}) {
        if (StartsWithNoCase(head, start)) return true;
    }
    // An SDP body further down (after a header of some kind): its media line.
    for (std::size_t at = head.find("\nm="); at != std::string_view::npos;
         at = head.find("\nm=", at + 1)) {
        const std::string_view line = head.substr(at + 3, head.find('\n', at + 1) - at - 3);
        if (line.find("RTP/") != std::string_view::npos) return true;
    }
    return false;
}

LocalMediaFile::LocalMediaFile(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    fd_ = fd;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (info.st_size == 0) {
        check_ = Check::Empty;
        return;
    }
    char head[kHeadBytes];
    ssize_t n;
    do {
        n = ::pread(fd_, head, sizeof head, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return;
    check_ = IsSessionDescription(std::string_view(head, static_cast<std::size_t>(n)))
                 ? Check::NotAVideo
                 : Check::Ok;
}

LocalMediaFile::~LocalMediaFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::string LocalMediaFile::EnginePath() const {
    return check_ == Check::Ok ? "/proc/self/fd/" + std::to_string(fd_) : std::string();
}

}  // namespace pelorin
