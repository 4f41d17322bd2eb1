#pragma once
// What the local player asks of its media engine, which lives in a module of
// its own (libpelorin-player.so, on libmpv): the player loads the module when
// a file is to play and unloads it, with libmpv and the libraries it brought,
// once playback ends. Only this header is shared: plain virtual calls, so the
// module needs nothing of the program and the program nothing of libmpv.
//
// The engine calls `wake` on threads of its own when it has news; the owner
// then calls Pump() on its own thread, the one thread that uses the engine.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelorin {

// The media library's protocols that a load may use. A local file: files
// alone. A network stream: HTTP and HTTPS over TCP and TLS, "crypto" for
// HLS's encrypted segments and "httpproxy" for a proxy the environment
// names; HLS and DASH fetch their playlists and segments over these.
inline constexpr const char* kLocalProtocols = "file";
inline constexpr const char* kRemoteProtocols = "http,https,tls,tcp,crypto,httpproxy";

class PlaybackEngine {
  public:
    // Why a file stopped without playing.
    enum class Failure { NotAFormat, NoStreams, Unreadable, Undecodable };

    // The file's state as the engine last told it. Times in milliseconds.
    struct State {
        std::int64_t length = 0;  // 0 while not known
        std::int64_t position = 0;
        bool paused = false;
        bool atEnd = false;   // the end is reached; the last picture stays
        bool silent = false;  // its sound goes to no device: there is none
        double speed = 1.0;
        bool hasPicture = false;   // a video track that is not a still cover
        bool hasSound = false;     // an audio track
        bool soundPlayed = false;  // some of its sound has been played
        bool readToEnd = false;    // the file has been read to its end
    };

    // What to play: a file or an address, with what goes with it. Text is
    // the bytes libmpv is given (UTF-8 addresses, file names as they are).
    struct Media {
        std::string address;  // the file's absolute path, or the video stream's address
        std::string audio;    // an audio stream of its own; empty: none
        std::vector<std::string> headers;  // "Name: value", sent with every stream
        // Extra subtitle files, each with its language ("tr"; empty when
        // not known).
        std::vector<std::pair<std::string, std::string>> subtitles;  // language, address
        std::int64_t start = 0;                                      // ms
    };

    // A track of the file played, as the engine lists them.
    struct Track {
        enum class Kind { Audio, Subtitle };
        Kind kind;
        std::int64_t id = 0;
        std::string language;  // as the file or the Media gave it; may be empty
        std::string title;
        bool selected = false;
    };

    // What a Pump found.
    struct News {
        bool changed = false;  // the State changed
        bool picture = false;  // a new picture waits for Render
        bool ended = false;    // the file came to its end
        bool tracks = false;   // Tracks() changed
        std::optional<Failure> failure;
    };

    // Ends playback and frees the engine with its decoders, buffers and
    // threads; no `wake` comes after it.
    virtual ~PlaybackEngine() = default;

    // Plays the file at the absolute path `file` (its bytes) from the start,
    // in place of what played before. Whatever the file holds, the media
    // library opens nothing but files for it (kLocalProtocols): a file that
    // names network streams (an SDP description, a playlist) opens no socket.
    virtual void Load(const std::string& file) = 0;
    // Plays the network stream at `address` (http or https; HLS and DASH
    // playlists too) in place of what played before. The media library may
    // then open only the protocols of kRemoteProtocols: never a local file,
    // nor UDP, RTP or RTSP. The media library connects by itself: the caller
    // looks first that the address is no loopback one of another user
    // (AddressHeldByOtherUser, settings/net/LoopbackGuard.h) and sends
    // it where this run routes it (RoutedAddress, RunRoutes.h).
    virtual void LoadRemote(const std::string& address) = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void Seek(std::int64_t ms) = 0;  // to that very time, not the key frame before
    virtual void SetVolume(int percent) = 0;
    virtual void SetMuted(bool muted) = 0;
    // Plays `media` in place of what played before, from its start time.
    virtual void Open(const Media& media) = 0;
    virtual void SetSpeed(double speed) = 0;
    // One picture on (or back), paused.
    virtual void StepFrame(bool back) = 0;
    // Picks track `id` of its kind; 0 picks none (subtitles off).
    virtual void SelectTrack(Track::Kind kind, std::int64_t id) = 0;
    // The audio and subtitle tracks of the file played, in the file's order.
    virtual const std::vector<Track>& Tracks() const = 0;

    virtual News Pump() = 0;
    // Whether the last file loaded has started: until then the State is
    // still the file's before.
    virtual bool Current() const = 0;
    virtual const State& Now() const = 0;

    // Draws the current picture, scaled to fit and centred on black, into
    // 32-bit pixels of the bytes B, G, R, 255 (QImage::Format_RGB32 on this
    // little-endian machine). `pixels` and `stride` best a multiple of 64.
    virtual bool Render(void* pixels, int width, int height, std::size_t stride) = 0;
};

// The module's one entry point: a new engine, or null with `error` set when
// it cannot start.
using StartPlaybackEngine = PlaybackEngine* (*)(std::function<void()> wake, std::string* error);
inline constexpr const char* kStartPlaybackEngine = "pelorin_start_playback_engine";

}  // namespace pelorin
