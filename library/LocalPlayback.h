#pragma once
// The local video player's rules that need no media engine: the time shown,
// where a seek lands, and whether a file that came to its end was cut short.
// Times are in milliseconds.
#include <cstdint>
#include <string>
#include <string_view>

namespace pelorin {

// "m:ss", or "h:mm:ss" from an hour on; a negative time shows as "0:00".
std::string PlaybackClock(std::int64_t ms);

// Where a seek by `step` (negative: back) from `position` lands: never before
// the start, nor past `length` when that is known (greater than 0).
std::int64_t SeekTarget(std::int64_t position, std::int64_t step, std::int64_t length);

// A file whose last picture or sound came more than a second before the
// length its container gives has been cut short. An unknown length (0) says
// nothing.
bool EndedEarly(std::int64_t lastPosition, std::int64_t length);

// A local file chosen to play, open for reading. It is opened without
// waiting (a named pipe would wait for a writer, a device may wait too) and
// judged on what is open, not on its name: a path that is swapped between a
// look and the open cannot slip a pipe, a device or a folder in. The engine
// reads it through /proc/self/fd/N, that very open file.
class LocalMediaFile {
  public:
    enum class Check {
        Ok,
        Unreadable,  // missing, not readable, or not a regular file
        Empty,
        NotAVideo,  // a description of a network session (SDP and the like)
    };

    explicit LocalMediaFile(const std::string& path);
    ~LocalMediaFile();
    LocalMediaFile(const LocalMediaFile&) = delete;
    LocalMediaFile& operator=(const LocalMediaFile&) = delete;

    Check Result() const { return check_; }
    // "/proc/self/fd/N" for the engine; empty unless Ok.
    std::string EnginePath() const;

  private:
    int fd_ = -1;
    Check check_ = Check::Unreadable;
};

// Whether the start of a file describes a network session rather than
// holding media: an SDP description ("v=0" first, then lines such as "c=IN
// IP4" and "m=video 9002 RTP/AVP"), or an RTSP exchange. The media library
// would open the sockets it names.
bool IsSessionDescription(std::string_view head);

}  // namespace pelorin
