#include "library/player/engine/MpvPlayback.h"

#include <dlfcn.h>
#include <malloc.h>
#include <mpv/client.h>
#include <mpv/render.h>

#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pelorin {
namespace {

enum Property : std::uint64_t {
    kLength = 1,
    kPosition,
    kPaused,
    kAtEnd,
    kAudioOutput,
    kSpeed,
    kTrackList,
    kSoundTime,
    kCacheState,
};

// Seeks' replies carry this bit with the seek's number; loads' replies are
// their plain numbers.
constexpr std::uint64_t kSeekReply = std::uint64_t{1} << 62;

// vo=libmpv: pictures only through the render API. The rest keeps libmpv to
// what the program asks of it: no configuration files, scripts, key bindings
// or saved positions of the user's, no on-screen display drawn into the
// picture, no files or addresses that a video or playlist refers to, and no
// downloader. keep-open holds the last picture at the end, so that the file
// can be sought and played again. With no sound device the sound goes
// nowhere and the picture plays on. Four decoding threads are ample for
// 1080p, and the first picture comes sooner than with one a core: each
// frame thread holds back a picture before the first comes out (60 ms to the
// first 1080p picture with 16 threads, 30 with 4), and holds its own
// pictures. A picture is handed over when it is due,
// not ahead of its time: drawing it then never waits (the renderer would
// otherwise wait for its time on the thread that draws, the interface's).
constexpr const char* kOptions[][2] = {
    {"vo", "libmpv"},
    {"config", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"terminal", "no"},
    {"resume-playback", "no"},
    {"save-position-on-quit", "no"},
    {"access-references", "no"},
    {"demuxer-lavf-o", "protocol_whitelist=file"},
    {"stream-lavf-o", "protocol_whitelist=file"},
    {"osd-level", "0"},
    {"idle", "yes"},
    {"keep-open", "yes"},
    {"video-timing-offset", "0"},
    {"hwdec", "no"},
    {"vd-lavc-threads", "4"},
    {"ao", "pipewire,pulse,alsa"},
    {"audio-fallback-to-null", "yes"},
    {"audio-client-name", "Pelorin"},
};

MpvPlayback::Failure FailureOf(int error) {
    switch (error) {
        case MPV_ERROR_UNKNOWN_FORMAT:
            return MpvPlayback::Failure::NotAFormat;
        case MPV_ERROR_NOTHING_TO_PLAY:
            return MpvPlayback::Failure::NoStreams;
        case MPV_ERROR_LOADING_FAILED:
            return MpvPlayback::Failure::Unreadable;
        default:
            return MpvPlayback::Failure::Undecodable;
    }
}

std::int64_t Milliseconds(const mpv_event_property& property) {
    if (property.format != MPV_FORMAT_DOUBLE) return 0;
    return static_cast<std::int64_t>(*static_cast<double*>(property.data) * 1000.0 + 0.5);
}

bool Flag(const mpv_event_property& property) {
    return property.format == MPV_FORMAT_FLAG && *static_cast<int*>(property.data) != 0;
}

// ALSA reads its configuration into a global tree of its own, which goes
// neither with the audio output nor when the library is unloaded after
// playback: each play left about 1 MB behind. Only libmpv's audio outputs use
// ALSA in this process, and they have ended when this runs.
void FreeSoundConfiguration() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa) return;
    using Free = int (*)();
    if (const auto free = reinterpret_cast<Free>(dlsym(alsa, "snd_config_update_free_global"))) {
        free();
    }
    dlclose(alsa);
}

// Whether the demuxer's cache state says the file is read to its end.
bool ReadToEnd(const mpv_event_property& property) {
    if (property.format != MPV_FORMAT_NODE) return false;
    const auto& root = *static_cast<const mpv_node*>(property.data);
    if (root.format != MPV_FORMAT_NODE_MAP) return false;
    for (int i = 0; i < root.u.list->num; ++i) {
        const mpv_node& value = root.u.list->values[i];
        if (std::strcmp(root.u.list->keys[i], "eof") == 0 && value.format == MPV_FORMAT_FLAG) {
            return value.u.flag != 0;
        }
    }
    return false;
}

// "12.345" without the locale's say.
std::string Seconds(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    return text;
}

}  // namespace

std::unique_ptr<MpvPlayback> MpvPlayback::Start(std::function<void()> wake, std::string* error) {
    // libmpv refuses to start unless numbers are read and written the C
    // locale's way (QApplication takes the user's locale); nothing else in
    // the program reads or writes numbers through the C library's locale.
    std::setlocale(LC_NUMERIC, "C");
    // glibc serves a large block from its arenas once a block of that size
    // has been freed, and a thread's arena keeps its top when the thread
    // ends: libmpv's large buffers (10 MB to look into each file, the
    // pictures) then stayed with the process, about 10 MB more for each file
    // played. A fixed threshold keeps such blocks mapped on their own, so
    // they go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mpv_handle* mpv = mpv_create();
    if (!mpv) {
        if (error) *error = "libmpv cannot be started";
        return nullptr;
    }
    // An option this libmpv does not know is left out; the player works on.
    for (const auto& option : kOptions) mpv_set_option_string(mpv, option[0], option[1]);
    if (const int status = mpv_initialize(mpv); status < 0) {
        if (error) *error = mpv_error_string(status);
        mpv_terminate_destroy(mpv);
        return nullptr;
    }
    std::unique_ptr<MpvPlayback> playback(new MpvPlayback(mpv, std::move(wake)));
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (const int status = mpv_render_context_create(&playback->render_, mpv, params); status < 0) {
        if (error) *error = mpv_error_string(status);
        return nullptr;
    }
    mpv_observe_property(mpv, kLength, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, kPosition, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, kPaused, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv, kAtEnd, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv, kAudioOutput, "current-ao", MPV_FORMAT_STRING);
    mpv_observe_property(mpv, kSpeed, "speed", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, kTrackList, "track-list", MPV_FORMAT_NODE);
    mpv_observe_property(mpv, kSoundTime, "audio-pts", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, kCacheState, "demuxer-cache-state", MPV_FORMAT_NODE);
    mpv_set_wakeup_callback(mpv, &MpvPlayback::Wake, playback.get());
    mpv_render_context_set_update_callback(playback->render_, &MpvPlayback::Wake, playback.get());
    return playback;
}

MpvPlayback::MpvPlayback(mpv_handle* mpv, std::function<void()> wake)
    : mpv_(mpv), wake_(std::move(wake)) {}

void MpvPlayback::Wake(void* self) { static_cast<MpvPlayback*>(self)->wake_(); }

MpvPlayback::~MpvPlayback() {
    // Neither callback runs any more once these return.
    mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
    if (render_) {
        mpv_render_context_set_update_callback(render_, nullptr, nullptr);
        DrainForStop();
        mpv_render_context_free(render_);
    }
    mpv_terminate_destroy(mpv_);
    FreeSoundConfiguration();
    // What the decoders freed on this thread's heap goes back too.
    malloc_trim(0);
}

// libmpv's video output waits for a picture it has handed over to be drawn
// before it lets go (a quarter of a second when none is); drawing those
// into a scratch buffer while playback stops ends it at once.
void MpvPlayback::DrainForStop() {
    Command({"stop"});
    std::vector<std::uint32_t> scratch(16 * 16);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME) {
            Render(scratch.data(), 16, 16, 16 * 4);
        }
        int idle = 0;
        if (mpv_get_property(mpv_, "idle-active", MPV_FORMAT_FLAG, &idle) >= 0 && idle) return;
        mpv_wait_event(mpv_, 0.01);
    }
}

void MpvPlayback::Command(std::initializer_list<const char*> args, std::uint64_t reply) {
    std::vector<const char*> list(args);
    list.push_back(nullptr);
    mpv_command_async(mpv_, reply, list.data());
}

void MpvPlayback::Load(const std::string& file) {
    Media media;
    media.address = file;
    Open(media);
}

void MpvPlayback::LoadRemote(const std::string& address) {
    Media media;
    media.address = address;
    Open(media);
}

void MpvPlayback::SetList(const char* option, const std::vector<std::string>& values) {
    std::vector<mpv_node> items(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        items[i].format = MPV_FORMAT_STRING;
        items[i].u.string = const_cast<char*>(values[i].c_str());
    }
    mpv_node_list list{static_cast<int>(items.size()), items.data(), nullptr};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    mpv_set_property(mpv_, option, MPV_FORMAT_NODE, &node);
}

// The streams that go with the file are options libmpv reads when the file
// starts, given as lists, so no address is ever parsed for separators. Only
// the files named here are loaded with it: none found by a name alike.
void MpvPlayback::Open(const Media& media) {
    SetList("audio-files", media.audio.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{media.audio});
    SetList("http-header-fields", media.headers);
    std::vector<std::string> subtitles;
    for (const auto& [language, address] : media.subtitles) subtitles.push_back(address);
    SetList("sub-files", subtitles);
    subtitles_ = media.subtitles;
    // A stream from the network may be a playlist of parts (HLS), whose
    // parts are other addresses; a local file opens nothing it names.
    const bool network =
        media.address.rfind("http://", 0) == 0 || media.address.rfind("https://", 0) == 0;
    mpv_set_property_string(mpv_, "access-references", network ? "yes" : "no");
    mpv_set_property_string(mpv_, "sub-auto", "no");
    mpv_set_property_string(mpv_, "audio-file-auto", "no");
    mpv_set_property_string(mpv_, "start", media.start > 0 ? Seconds(media.start).c_str() : "none");
    tracks_.clear();
    state_.hasPicture = state_.hasSound = state_.soundPlayed = state_.readToEnd = false;
    const std::string file = media.address;
    ++loads_;
    replied_ = false;
    seek_ = SeekState::None;
    current_ = false;
    SetPaused(false);  // the file before may have been paused, or held at its end
    // The media library's protocols go in the options of both its readers:
    // the demuxer's (what a file or playlist opens in turn: an SDP
    // description's RTP, an HLS playlist's segments) and the stream's (how
    // libmpv opens a network address itself). They are set before the load
    // is queued, so the load takes them when it opens its streams.
    char key[] = "protocol_whitelist";
    mpv_node value{};
    value.format = MPV_FORMAT_STRING;
    value.u.string = const_cast<char*>(network ? kRemoteProtocols : kLocalProtocols);
    char* keys[] = {key};
    mpv_node_list list{1, &value, keys};
    mpv_node map{};
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    for (const char* option : {"demuxer-lavf-o", "stream-lavf-o"}) {
        mpv_set_property(mpv_, option, MPV_FORMAT_NODE, &map);
    }
    Command({"loadfile", file.c_str(), "replace"}, loads_);
}

void MpvPlayback::SetSpeed(double speed) {
    mpv_set_property_async(mpv_, 0, "speed", MPV_FORMAT_DOUBLE, &speed);
    state_.speed = speed;
}

// A picture's time on or back, sought exactly: the engine stays paused, so
// no picture more plays than the one asked for.
void MpvPlayback::StepFrame(bool back) {
    // The rate the pictures come at; unknown, a tenth of a second, which
    // reaches the next picture of any usual video.
    double fps = 0;
    if (mpv_get_property(mpv_, "estimated-vf-fps", MPV_FORMAT_DOUBLE, &fps) < 0 || fps < 1) {
        if (mpv_get_property(mpv_, "container-fps", MPV_FORMAT_DOUBLE, &fps) < 0 || fps < 1) {
            fps = 10;
        }
    }
    const auto frame = static_cast<std::int64_t>(1000.0 / fps) + 1;
    std::int64_t target = state_.position + (back ? -frame : frame);
    if (target < 0) target = 0;
    if (state_.length > 0 && target > state_.length) target = state_.length;
    Seek(target);
}

void MpvPlayback::SelectTrack(Track::Kind kind, std::int64_t id) {
    const char* property = kind == Track::Kind::Audio ? "aid" : "sid";
    if (id <= 0) {
        mpv_set_property_string(mpv_, property, "no");
    } else {
        mpv_set_property_async(mpv_, 0, property, MPV_FORMAT_INT64, &id);
    }
    for (Track& track : tracks_) {
        if (track.kind == kind) track.selected = track.id == id;
    }
}

// The list of tracks, as libmpv tells it: a list of maps.
void MpvPlayback::ReadTracks(const mpv_event_property& property) {
    tracks_.clear();
    state_.hasPicture = state_.hasSound = false;
    if (property.format != MPV_FORMAT_NODE) return;
    const auto& root = *static_cast<const mpv_node*>(property.data);
    if (root.format != MPV_FORMAT_NODE_ARRAY) return;
    for (int i = 0; i < root.u.list->num; ++i) {
        const mpv_node& entry = root.u.list->values[i];
        if (entry.format != MPV_FORMAT_NODE_MAP) continue;
        std::string type, language, title, external;
        std::int64_t id = 0;
        bool selected = false, cover = false;
        for (int k = 0; k < entry.u.list->num; ++k) {
            const std::string key = entry.u.list->keys[k];
            const mpv_node& value = entry.u.list->values[k];
            if (value.format == MPV_FORMAT_STRING) {
                if (key == "type") type = value.u.string;
                if (key == "lang") language = value.u.string;
                if (key == "title") title = value.u.string;
                if (key == "external-filename") external = value.u.string;
            } else if (value.format == MPV_FORMAT_INT64 && key == "id") {
                id = value.u.int64;
            } else if (value.format == MPV_FORMAT_FLAG) {
                if (key == "selected") selected = value.u.flag != 0;
                if (key == "albumart") cover = value.u.flag != 0;
            }
        }
        if (type == "video" && !cover) state_.hasPicture = true;
        if (type == "audio") state_.hasSound = true;
        if (type != "audio" && type != "sub") continue;
        // An extra subtitle file of the Media: the language it was given
        // with, and no title made of its address.
        for (const auto& [lang, address] : subtitles_) {
            if (!external.empty() && external == address) {
                if (language.empty()) language = lang;
                title.clear();
            }
        }
        tracks_.push_back({type == "audio" ? Track::Kind::Audio : Track::Kind::Subtitle, id,
                           language, title, selected});
    }
}

void MpvPlayback::SetPaused(bool paused) {
    int flag = paused ? 1 : 0;
    mpv_set_property_async(mpv_, 0, "pause", MPV_FORMAT_FLAG, &flag);
    state_.paused = paused;
}

// Until libmpv has taken this seek and played on from its place, the
// position it tells may still be one from before (a change it noted while
// an earlier seek ended): the time sought stands till then, so that a key
// pressed meanwhile steps on from it.
void MpvPlayback::Seek(std::int64_t ms) {
    ++seeks_;
    Command({"seek", Seconds(ms).c_str(), "absolute+exact"}, kSeekReply | seeks_);
    seek_ = SeekState::Asked;
    state_.position = ms;
}

void MpvPlayback::SetVolume(int percent) {
    double volume = percent;
    mpv_set_property_async(mpv_, 0, "volume", MPV_FORMAT_DOUBLE, &volume);
}

void MpvPlayback::SetMuted(bool muted) {
    int flag = muted ? 1 : 0;
    mpv_set_property_async(mpv_, 0, "mute", MPV_FORMAT_FLAG, &flag);
}

MpvPlayback::News MpvPlayback::Pump() {
    News news;
    for (;;) {
        const mpv_event* event = mpv_wait_event(mpv_, 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        switch (event->event_id) {
            case MPV_EVENT_COMMAND_REPLY:
                if (event->reply_userdata == (kSeekReply | seeks_) && seek_ == SeekState::Asked) {
                    seek_ = event->error < 0 ? SeekState::None : SeekState::Taken;
                }
                if (event->reply_userdata == loads_ && !replied_) {
                    replied_ = true;
                    // A file that could not even be queued.
                    if (event->error < 0) news.failure = Failure::Unreadable;
                }
                break;
            case MPV_EVENT_START_FILE:
                // Whatever libmpv tells from here on is about the last file
                // loaded: it starts only after libmpv has taken that Load.
                if (replied_ && !current_) {
                    current_ = true;
                    news.changed = true;
                }
                break;
            case MPV_EVENT_PLAYBACK_RESTART:
                // Played on after the last seek taken: from here the
                // position told is the new one.
                if (seek_ == SeekState::Taken) seek_ = SeekState::None;
                break;
            case MPV_EVENT_PROPERTY_CHANGE:
                OnProperty(*event, news);
                break;
            case MPV_EVENT_END_FILE:
                seek_ = SeekState::None;
                OnEndFile(*event, news);
                break;
            default:
                break;
        }
    }
    if (render_ && (mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)) {
        news.picture = true;
    }
    return news;
}

// The State follows every change libmpv tells, in order: it tells a change
// only when a value differs from the one it told before, so a change about
// the file before (a stale one) is soon followed by the new file's.
void MpvPlayback::OnProperty(const mpv_event& event, News& news) {
    const auto& property = *static_cast<const mpv_event_property*>(event.data);
    switch (event.reply_userdata) {
        case kLength:
            state_.length = Milliseconds(property);
            break;
        case kPosition:
            // Unknown while a file starts or seeks: the last time stays.
            if (property.format == MPV_FORMAT_DOUBLE && seek_ == SeekState::None) {
                state_.position = Milliseconds(property);
            }
            break;
        case kPaused:
            state_.paused = Flag(property);
            break;
        case kAtEnd: {
            const bool atEnd = Flag(property);
            news.ended = news.ended || (current_ && atEnd && !state_.atEnd);
            state_.atEnd = atEnd;
            break;
        }
        case kSpeed:
            if (property.format == MPV_FORMAT_DOUBLE)
                state_.speed = *static_cast<double*>(property.data);
            break;
        case kTrackList:
            ReadTracks(property);
            news.tracks = true;
            break;
        case kCacheState:
            state_.readToEnd = current_ && ReadToEnd(property);
            break;
        case kSoundTime:
            if (current_ && property.format == MPV_FORMAT_DOUBLE) state_.soundPlayed = true;
            break;
        case kAudioOutput:
            state_.silent = property.format == MPV_FORMAT_STRING &&
                            std::strcmp(*static_cast<char**>(property.data), "null") == 0;
            break;
        default:
            return;
    }
    news.changed = true;
}

void MpvPlayback::OnEndFile(const mpv_event& event, News& news) {
    if (!current_) return;  // the file before, replaced
    const auto& end = *static_cast<const mpv_event_end_file*>(event.data);
    if (end.reason == MPV_END_FILE_REASON_ERROR) news.failure = FailureOf(end.error);
}

// The picture is drawn without alpha ("bgr0"), then the fourth byte of each
// pixel set to 255: with an alpha channel ("bgra") libmpv blends a subtitle
// into the picture through a slow general path, which cost about a quarter of
// a core for a 1080p picture at 1280 x 720; setting the bytes costs nothing
// in comparison.
bool MpvPlayback::Render(void* pixels, int width, int height, std::size_t stride) {
    int size[2] = {width, height};
    char format[] = "bgr0";
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},      {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, pixels},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(render_, params) < 0) return false;
    auto* row = static_cast<unsigned char*>(pixels);
    for (int y = 0; y < height; ++y, row += stride) {
        auto* pixel = reinterpret_cast<std::uint32_t*>(row);
        for (int x = 0; x < width; ++x) pixel[x] |= 0xff000000u;
    }
    return true;
}

}  // namespace pelorin

// The module's entry point (see PlaybackEngine.h).
extern "C" __attribute__((visibility("default"))) pelorin::PlaybackEngine*
pelorin_start_playback_engine(std::function<void()> wake, std::string* error) {
    return pelorin::MpvPlayback::Start(std::move(wake), error).release();
}
