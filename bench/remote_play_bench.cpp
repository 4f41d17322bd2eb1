// A live video played from its watch page, as the player plays it, next to
// Debian's mpv playing the same page in the same run:
//
// - first picture: from the play request to the first picture drawn, the
//   streams found by the same download tool with the same format (1080
//   lines). Ours: the stream resolver, then the player's media engine (the
//   module on libmpv) started and given the video and sound streams, the
//   picture drawn into a 1280 x 720 buffer. mpv: `mpv --ytdl=yes` started,
//   until it says it has shown its first frame (with --vo=x11 when there is
//   a display, else --vo=null). Target: at most 1.0x of mpv's time.
// - CPU while playing the 1080-line stream at 30 frames a second, each
//   picture drawn at 1280 x 720: the engine in this process, against
//   `mpv --vo=x11 --hwdec=no` in a 1280 x 720 window (needs a display: run
//   it under xvfb-run), both given the page's two subtitle files, then both
//   without any. Target: at most 1.2x of mpv's.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/remote_play_bench [ROUNDS] [SECONDS]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/ProcessSpawn.h"
#include "library/StreamResolver.h"
#include "library/qt/EngineModule.h"
#include "settings/Text.h"
#include "tests/core/DemoServer.h"

namespace pelorin {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kQuality = 1080;
constexpr char kVideo[] = "0B4KaEEhRh2";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Find(const char* name) {
    const char* path = std::getenv("PATH");
    return FindProgram(name, path ? path : "");
}

// The engine woken from its threads, pumped on this one.
class Engine {
  public:
    Engine() {
        std::string error;
        engine_ = StartEngine(
            std::string(PELORIN_BIN_DIR) + "/libpelorin-player.so", [this] { Wake(); }, &error);
        if (!engine_) std::fprintf(stderr, "engine: %s\n", error.c_str());
        pixels_.resize(static_cast<std::size_t>(kWidth) * kHeight);
    }
    explicit operator bool() const { return engine_ != nullptr; }
    PlaybackEngine& operator*() { return *engine_; }

    // Pumps until a picture is drawn, the file ends or fails, or `until`.
    // Ends and failures are handled as `ended` says: true goes on.
    bool NextPicture(Clock::time_point until) {
        while (Clock::now() < until) {
            {
                std::unique_lock lock(mutex_);
                woken_.wait_until(lock,
                                  std::min(until, Clock::now() + std::chrono::milliseconds(50)),
                                  [&] { return wakes_ > 0; });
                wakes_ = 0;
            }
            const PlaybackEngine::News news = engine_->Pump();
            if (news.failure) {
                std::fprintf(stderr, "engine: failure %d\n", static_cast<int>(*news.failure));
                return false;
            }
            if (news.ended) {
                engine_->Seek(0);
                engine_->SetPaused(false);
            }
            if (news.picture) {
                engine_->Render(pixels_.data(), kWidth, kHeight, kWidth * 4);
                return true;
            }
        }
        return false;
    }

  private:
    void Wake() {
        std::lock_guard lock(mutex_);
        ++wakes_;
        woken_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable woken_;
    int wakes_ = 0;
    EngineHandle engine_{nullptr, EngineRelease{}};
    std::vector<std::uint32_t> pixels_;
};

// What the player gives the engine: the video stream with the sound as an
// extra file, the video's headers and the subtitles.
PlaybackEngine::Media MediaFor(const ResolvedMedia& resolved) {
    PlaybackEngine::Media media;
    const MediaStream& first = resolved.video ? *resolved.video : *resolved.audio;
    media.address = first.url;
    if (resolved.video && resolved.audio) media.audio = resolved.audio->url;
    for (const auto& [name, value] : first.headers) media.headers.push_back(name + ": " + value);
    media.subtitles = resolved.subtitles;
    return media;
}

std::optional<ResolvedMedia> Resolve(const std::string& tool, const std::string& watch) {
    StreamRequest request;
    request.tool = tool;
    request.watch = watch;
    request.quality = kQuality;
    request.environment = CurrentEnvironment();
    std::promise<ResolveOutcome> done;
    StreamResolver resolver;
    resolver.Start(request, [&](ResolveOutcome outcome) { done.set_value(std::move(outcome)); });
    ResolveOutcome outcome = done.get_future().get();
    return outcome.media;
}

// Ours: request to first picture, in milliseconds; the engine is left
// playing in `engine` for the CPU part.
std::optional<double> OursFirstPicture(const std::string& tool, const std::string& watch,
                                       std::unique_ptr<Engine>& engine, double* resolving,
                                       std::optional<ResolvedMedia>& media) {
    const auto start = Clock::now();
    media = Resolve(tool, watch);
    if (!media) return std::nullopt;
    *resolving = Ms(Clock::now() - start);
    engine = std::make_unique<Engine>();
    if (!*engine) return std::nullopt;
    (**engine).Open(MediaFor(*media));
    if (!engine->NextPicture(Clock::now() + std::chrono::seconds(30))) return std::nullopt;
    return Ms(Clock::now() - start);
}

// mpv started with `args`, its messages on one pipe.
struct Mpv {
    pid_t pid = -1;
    int out = -1;
    ~Mpv() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
    }
    // Reads until a line holds `text`; false at the end or after `limit`.
    bool WaitFor(const std::string& text, std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        std::string seen;
        char buffer[4096];
        while (Clock::now() < until) {
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::read(out, buffer, sizeof buffer);
            if (n <= 0) return false;
            seen.append(buffer, static_cast<std::size_t>(n));
            if (seen.find(text) != std::string::npos) return true;
            if (seen.size() > 65536) seen.erase(0, seen.size() - 4096);
        }
        return false;
    }
};

std::unique_ptr<Mpv> StartMpv(std::vector<std::string> args) {
    auto mpv = std::make_unique<Mpv>();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    ChildSetup setup;
    setup.stdio[0] = -1;
    setup.stdio[1] = fds[1];
    setup.stdio[2] = fds[1];
    mpv->pid = SpawnChild(args, CurrentEnvironment(), setup);
    ::close(fds[1]);
    mpv->out = fds[0];
    return mpv->pid > 0 ? std::move(mpv) : nullptr;
}

constexpr char kFirstFrame[] = "first video frame after restart shown";

std::vector<std::string> MpvArgs(const std::string& mpv, const std::string& tool, bool display) {
    return {mpv,
            "--no-config",
            "--ytdl=yes",
            "--ytdl-format=" + StreamFormat(kQuality, false),
            "--script-opts=ytdl_hook-ytdl_path=" + tool,
            std::string("--vo=") + (display ? "x11" : "null"),
            "--hwdec=no",
            "--ao=null",
            "--geometry=" + std::to_string(kWidth) + "x" + std::to_string(kHeight),
            "--no-terminal",
            "--msg-level=all=no,cplayer=v",
            "--log-file=/dev/stderr"};
}

std::optional<double> MpvFirstPicture(const std::vector<std::string>& args,
                                      const std::string& watch) {
    const auto start = Clock::now();
    std::vector<std::string> run = args;
    run.push_back("--");
    run.push_back(watch);
    auto mpv = StartMpv(run);
    if (!mpv || !mpv->WaitFor(kFirstFrame, std::chrono::seconds(30))) return std::nullopt;
    return Ms(Clock::now() - start);
}

double CpuSeconds(const rusage& r) {
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Clock ticks of a process, user and system, from /proc/PID/stat.
double ProcessCpuSeconds(pid_t pid) {
    const std::string stat = test::ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::string field;
    for (char c : stat.substr(close + 2)) {
        if (c == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (fields.size() < 13) return 0;
    // Fields 14 and 15 of the file: utime and stime, here 11 and 12.
    return (std::stod(fields[11]) + std::stod(fields[12])) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Usage {
    double cpu = 0;       // percent of one core
    double pictures = 0;  // drawn a second
};

// The engine plays `media` for `seconds` once its first picture is there;
// only this process's time counts (the tool has ended, the demo server is
// another process).
Usage OursCpu(Engine& engine, const ResolvedMedia& media, int seconds) {
    (*engine).Open(MediaFor(media));
    engine.NextPicture(Clock::now() + std::chrono::seconds(30));
    rusage before{}, after{};
    int pictures = 0;
    getrusage(RUSAGE_SELF, &before);
    const auto start = Clock::now();
    const auto until = start + std::chrono::seconds(seconds);
    while (engine.NextPicture(until)) ++pictures;
    getrusage(RUSAGE_SELF, &after);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return {(CpuSeconds(after) - CpuSeconds(before)) / wall * 100, pictures / wall};
}

// mpv run with `args` for `seconds` once it has shown its first frame.
std::optional<double> MpvCpu(const std::vector<std::string>& args, int seconds) {
    auto player = StartMpv(args);
    if (!player || !player->WaitFor(kFirstFrame, std::chrono::seconds(30))) return std::nullopt;
    const double before = ProcessCpuSeconds(player->pid);
    const auto start = Clock::now();
    // Its messages are read on, so that it never waits on a full pipe.
    while (Clock::now() - start < std::chrono::seconds(seconds))
        player->WaitFor("\x01", std::chrono::seconds(1));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return (ProcessCpuSeconds(player->pid) - before) / wall * 100;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace
}  // namespace pelorin

int main(int argc, char** argv) {
    using namespace pelorin;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int seconds = argc > 2 ? std::max(2, std::atoi(argv[2])) : 10;
    const std::string tool = Find("yt-dlp"), mpv = Find("mpv");
    if (tool.empty() || mpv.empty()) {
        std::fprintf(stderr, "needs yt-dlp and mpv: run scripts/deps.sh\n");
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    const bool x11 = display && *display;
    test::DemoServer server;
    const std::string watch = server.Url(std::string("/stream/watch?v=") + kVideo);
    const auto mpvArgs = MpvArgs(mpv, tool, x11);

    std::vector<double> ours, theirs;
    std::unique_ptr<Engine> engine;
    std::optional<ResolvedMedia> media;
    for (int round = 0; round < rounds; ++round) {
        engine.reset();
        double resolving = 0;
        const auto a = OursFirstPicture(tool, watch, engine, &resolving, media);
        const auto b = MpvFirstPicture(mpvArgs, watch);
        if (!a || !b) {
            std::fprintf(stderr, "round %d: %s did not show a picture\n", round + 1,
                         !a ? "the engine" : "mpv");
            return 1;
        }
        ours.push_back(*a);
        theirs.push_back(*b);
        std::printf("first picture, round %d: ours %.0f ms (the tool %.0f ms), mpv %.0f ms\n",
                    round + 1, *a, resolving, *b);
    }
    const double first = Median(ours), firstMpv = Median(theirs);
    std::printf(
        "first picture (median of %d): ours %.0f ms, mpv --ytdl=yes (%s) %.0f ms, ratio %.3f\n",
        rounds, first, x11 ? "--vo=x11" : "--vo=null", firstMpv, first / firstMpv);

    if (!x11) {
        std::printf("CPU while playing: skipped, no display (run under xvfb-run)\n");
        return 0;
    }
    // With the subtitles the player is given (the first language shown), and
    // without any: a subtitle drawn into each picture costs more than the
    // picture's own scaling.
    for (const bool subtitles : {true, false}) {
        ResolvedMedia played = *media;
        if (!subtitles) played.subtitles.clear();
        const Usage ours = OursCpu(*engine, played, seconds);
        std::vector<std::string> run = {
            mpv,
            "--no-config",
            "--vo=x11",
            "--hwdec=no",
            "--ao=null",
            "--loop-file=inf",
            "--geometry=" + std::to_string(kWidth) + "x" + std::to_string(kHeight),
            "--no-terminal",
            "--msg-level=all=no,cplayer=v",
            "--log-file=/dev/stderr",
            "--audio-file=" + played.audio->url};
        for (const auto& [language, url] : played.subtitles) run.push_back("--sub-file=" + url);
        run.push_back("--");
        run.push_back(played.video->url);
        const auto theirs = MpvCpu(run, seconds);
        if (!theirs) {
            std::fprintf(stderr, "mpv did not play\n");
            return 1;
        }
        std::printf(
            "CPU while playing 1080p30 at %dx%d for %d s, %s: ours %.0f %% of one core "
            "(%.1f pictures/s), mpv --vo=x11 --hwdec=no %.0f %%, ratio %.3f\n",
            kWidth, kHeight, seconds, subtitles ? "subtitles in two languages" : "no subtitles",
            ours.cpu, ours.pictures, *theirs, ours.cpu / *theirs);
    }
    return 0;
}
