/*
 * Finds the stream addresses of one video through the download tool and prints them as
 * tab-separated lines. The options name a watch address directly or a source and an id, from which
 * WatchOf builds the address; the settings and the options then make up the request. The resolver
 * answers through a callback while the calling thread waits and looks at the interrupt flag, which
 * the signal handler sets. This way an interrupt cancels the tool before the program ends.
 */
#include "app/cli/ResolveCommand.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <optional>

#include "app/cli/CliOptions.h"
#include "app/cli/CliOutput.h"
#include "app/cli/Commands.h"
#include "library/DownloadTool.h"
#include "library/StreamResolver.h"
#include "search/Sources.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/Text.h"

namespace pelorin::cli {
namespace {

// Either url is filled, or source and id; ParseResolveOptions sees to that. quality is unset when
// not given and for audio, and the request then keeps the quality it got from the settings.
struct ResolveOptions {
    std::string source, url, id;
    std::optional<int> quality;
    bool soundOnly = false;
    std::optional<std::filesystem::path> ini;
};

// Compares text, not numbers, so a value with a leading zero or a trailing letter matches nothing.
std::optional<int> QualityOf(const std::string& value) {
    for (const int quality : kStreamQualities) {
        if (value == std::to_string(quality)) return quality;
    }
    return std::nullopt;
}

// Nothing on a usage error: an unknown option or one without its value, a
// quality that is not offered, or not exactly one of --url and --source
// with ID.
std::optional<ResolveOptions> ParseResolveOptions(const std::vector<std::string>& args) {
    ResolveOptions options;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool valued =
            arg == "--source" || arg == "--ini" || arg == "--url" || arg == "--quality";
        if (optionsEnded || !arg.starts_with("--")) {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (valued && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (arg == "--source") options.source = value;
            if (arg == "--ini") options.ini = value;
            if (arg == "--url") options.url = value;
            if (arg == "--quality") {
                // Both fields are set anew each time, so the last --quality counts: audio turns
                // soundOnly on and leaves quality unset.
                options.soundOnly = value == "audio";
                options.quality = QualityOf(value);
                if (!options.soundOnly && !options.quality) return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    // Equal means that both were given or neither was, and either is a usage error. An option with
    // an empty value counts as not given.
    if (options.url.empty() == options.source.empty()) return std::nullopt;
    if (!options.url.empty()) return operands.empty() ? std::optional(options) : std::nullopt;
    const Source* source = FindSource(options.source);
    // WatchOf uses the player without a check, so a source that has none must be refused here.
    if (!source || !source->player || operands.size() != 1) return std::nullopt;
    options.id = operands[0];
    return options;
}

// The watch address, code page 1254, that the options name.
std::string WatchOf(const ResolveOptions& options, const IniFile& settings) {
    if (!options.url.empty()) return codec::Cp1254FromUtf8(options.url);
    // Neither the entry nor its player can be null here, as ParseResolveOptions has checked both.
    const Source* source = FindSource(options.source);
    return WatchPageAddress(source->player->watch(settings), codec::Cp1254FromUtf8(options.id));
}

// Set by SIGINT and SIGTERM: the tool runs in a process group of its own, so
// an interrupt that ended this program alone would leave it running.
std::atomic<bool> interrupted{false};
// A signal handler may use an atomic only if it is lock-free; one built on a lock could deadlock
// when the signal arrives while the lock is held.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { interrupted.store(true); }

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // The first signal puts the default action back, so a second one of the same kind ends the
    // program at once, without waiting for the tool to be cancelled.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The outcome, or nothing once `interrupt` was set: the tool's group is then
// ended.
std::optional<ResolveOutcome> ResolveUnlessInterrupted(const StreamRequest& request,
                                                       const std::atomic<bool>& interrupt) {
    // The callback below refers to promise, so promise is declared before the resolver and is
    // destroyed after it.
    std::promise<ResolveOutcome> promise;
    std::future<ResolveOutcome> outcome = promise.get_future();
    StreamResolver resolver;
    resolver.Start(request, [&](ResolveOutcome done) { promise.set_value(std::move(done)); });
    // Waits in steps of 50 ms, so an interrupt is noticed after about that time at most. A result
    // that is ready when a step ends is taken even if the flag is set by then.
    while (outcome.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (interrupt.load()) {
            resolver.Cancel();
            return std::nullopt;
        }
    }
    return outcome.get();
}

}  // namespace

// media must hold a video or an audio stream, because the header lines are read from one of them.
// The title line is always printed; a missing duration or stream just has no line.
void PrintResolved(std::ostream& out, const ResolvedMedia& media) {
    out << "title\t" << EscapedUtf8(media.title) << '\n';
    if (media.durationSeconds) out << "duration\t" << *media.durationSeconds << '\n';
    if (media.video) out << "video\t" << EscapedUtf8(media.video->url) << '\n';
    if (media.audio) out << "audio\t" << EscapedUtf8(media.audio->url) << '\n';
    for (const auto& [language, url] : media.subtitles)
        out << "subtitle\t" << EscapedUtf8(language) << '\t' << EscapedUtf8(url) << '\n';
    // When both streams are present only the video's headers are printed.
    const MediaStream& fetched = media.video ? *media.video : *media.audio;
    for (const auto& [name, value] : fetched.headers)
        out << "header\t" << EscapedUtf8(name) << ": " << EscapedUtf8(value) << '\n';
    out.flush();
}

// Lists the sources with a player, the same condition that ParseResolveOptions sets for --source.
std::string ResolveSourceChoices() {
    std::string choices;
    for (const Source& source : Sources()) {
        if (!source.player) continue;
        if (!choices.empty()) choices += '|';
        choices += source.name;
    }
    return choices;
}

int RunResolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::filesystem::path& defaultIni, const Environment& environment,
               const std::atomic<bool>& interrupt) {
    const auto options = ParseResolveOptions(args);
    if (!options) {
        PrintUsage(err);
        return kExitUsage;
    }
    try {
        const IniFile settings(options->ini.value_or(defaultIni));
        StreamRequest request =
            StreamRequestFromSettings(settings, environment, WatchOf(*options, settings));
        // Applied after the settings have filled the request, so a quality from the command line
        // wins over the configured one.
        if (options->quality) request.quality = *options->quality;
        request.soundOnly = options->soundOnly;
        const auto resolved = ResolveUnlessInterrupted(request, interrupt);
        if (!resolved) {
            PrintError(err, "interrupted");
            return kExitError;
        }
        const ResolveOutcome& outcome = *resolved;
        if (!outcome.media) {
            // The error text is made from the tool's name in the settings and the user's language,
            // where the code ENG counts in upper or lower case.
            const std::string tool = settings.Lookup(kDownloadSection, kToolKey);
            const bool english = UpperAscii(ReadLangCode(settings)) == "ENG";
            PrintError(err, ResolveErrorText(outcome.error, tool, english));
            return kExitError;
        }
        PrintResolved(out, *outcome.media);
        return 0;
    } catch (const std::exception& e) {
        PrintError(err, e.what());
        return kExitError;
    }
}

int RunResolveCommand(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Installed before RunResolve can start the tool, so an interrupt is caught from the tool's
    // first moment.
    InstallInterruptHandlers();
    return RunResolve(args, std::cout, std::cerr, DefaultIniPath(), CurrentEnvironment(),
                      interrupted);
}

}  // namespace pelorin::cli
