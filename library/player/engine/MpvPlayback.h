#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/player/engine/PlaybackEngine.h"

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;
struct mpv_event_property;

namespace pelorin {

// libmpv's implementation of the engine: one libmpv player, a file at a
// time, whose pictures libmpv's software renderer draws into the caller's
// pixels (no GL, so the player works off screen as on a display). libmpv
// reads nothing of the user's own set-up (configuration, scripts, key
// bindings, saved positions), opens no file a video refers to, and takes no
// input of its own.
class MpvPlayback final : public PlaybackEngine {
  public:
    // Null, with `error` set, when libmpv cannot start.
    static std::unique_ptr<MpvPlayback> Start(std::function<void()> wake, std::string* error);
    ~MpvPlayback() override;
    MpvPlayback(const MpvPlayback&) = delete;
    MpvPlayback& operator=(const MpvPlayback&) = delete;

    void Load(const std::string& file) override;
    void LoadRemote(const std::string& address) override;
    void SetPaused(bool paused) override;
    void Seek(std::int64_t ms) override;
    void SetVolume(int percent) override;
    void SetMuted(bool muted) override;
    void Open(const Media& media) override;
    void SetSpeed(double speed) override;
    void StepFrame(bool back) override;
    void SelectTrack(Track::Kind kind, std::int64_t id) override;
    const std::vector<Track>& Tracks() const override { return tracks_; }
    News Pump() override;
    bool Current() const override { return current_; }
    const State& Now() const override { return state_; }
    bool Render(void* pixels, int width, int height, std::size_t stride) override;

  private:
    MpvPlayback(mpv_handle* mpv, std::function<void()> wake);
    static void Wake(void* self);
    void OnProperty(const mpv_event& event, News& news);
    void OnEndFile(const mpv_event& event, News& news);
    void Command(std::initializer_list<const char*> args, std::uint64_t reply = 0);
    void DrainForStop();
    void SetList(const char* option, const std::vector<std::string>& values);
    void ReadTracks(const mpv_event_property& property);

    mpv_handle* mpv_;
    mpv_render_context* render_ = nullptr;
    const std::function<void()> wake_;
    State state_;
    std::vector<Track> tracks_;
    // The extra subtitle files of the Media played, with their languages.
    std::vector<std::pair<std::string, std::string>> subtitles_;
    std::uint64_t loads_ = 0;  // files loaded; the last one's reply is loads_
    bool replied_ = true;      // libmpv has taken the last Load
    bool current_ = false;     // and has started that file
    // The last seek: asked of libmpv, taken by it, or played on from.
    enum class SeekState { None, Asked, Taken };
    SeekState seek_ = SeekState::None;
    std::uint64_t seeks_ = 0;  // seeks asked; the last one's reply is kSeekReply | seeks_
};

}  // namespace pelorin
