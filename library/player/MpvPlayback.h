#pragma once
// The local player's media engine: one libmpv player, a file at a time, whose
// pictures libmpv's software renderer draws into the caller's pixels (no GL,
// so the player works off screen as on a display). libmpv reads nothing of
// the user's own set-up (configuration, scripts, key bindings, saved
// positions), opens no file a video refers to, and takes no input of its own.
//
// libmpv calls `wake` on threads of its own when it has news; the owner then
// calls Pump() on its own thread, the one thread that uses this object.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;

namespace pelorin {

class MpvPlayback {
  public:
    // Why a file stopped without playing.
    enum class Failure { NotAFormat, NoStreams, Unreadable, Undecodable };

    // The file's state as libmpv last told it. Times in milliseconds.
    struct State {
        std::int64_t length = 0;  // 0 while not known
        std::int64_t position = 0;
        bool paused = false;
        bool atEnd = false;   // the end is reached; the last picture stays
        bool silent = false;  // its sound goes to no device: there is none
    };

    // What a Pump found.
    struct News {
        bool changed = false;  // the State changed
        bool picture = false;  // a new picture waits for Render
        bool ended = false;    // the file came to its end
        std::optional<Failure> failure;
    };

    // Null, with `error` set, when libmpv cannot start.
    static std::unique_ptr<MpvPlayback> Start(std::function<void()> wake, std::string* error);
    // Ends playback and frees the player with its decoders and buffers.
    ~MpvPlayback();
    MpvPlayback(const MpvPlayback&) = delete;
    MpvPlayback& operator=(const MpvPlayback&) = delete;

    // Plays the file at the absolute path `file` (its bytes) from the start,
    // in place of what played before.
    void Load(const std::string& file);
    void SetPaused(bool paused);
    void Seek(std::int64_t ms);  // to that very time, not the key frame before
    void SetVolume(int percent);
    void SetMuted(bool muted);

    News Pump();
    // Whether the last file loaded has started: until then the State is
    // still the file's before.
    bool Current() const { return current_; }
    const State& Now() const { return state_; }

    // Draws the current picture, scaled to fit and centred on black, into
    // 32-bit pixels of the bytes B, G, R, 255 (QImage::Format_RGB32 on this
    // little-endian machine). `pixels` and `stride` best a multiple of 64.
    bool Render(void* pixels, int width, int height, std::size_t stride);

  private:
    MpvPlayback(mpv_handle* mpv, std::function<void()> wake);
    static void Wake(void* self);
    void OnProperty(const mpv_event& event, News& news);
    void OnEndFile(const mpv_event& event, News& news);
    void Command(std::initializer_list<const char*> args, std::uint64_t reply = 0);
    void DrainForStop();

    mpv_handle* mpv_;
    mpv_render_context* render_ = nullptr;
    const std::function<void()> wake_;
    State state_;
    std::uint64_t loads_ = 0;  // files loaded; the last one's reply is loads_
    bool replied_ = true;      // libmpv has taken the last Load
    bool current_ = false;     // and has started that file
};

}  // namespace pelorin
