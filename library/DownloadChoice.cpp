/*
 * Carries the user's download choice between the settings and the download tool: values read from
 * the settings are checked and fall back to the defaults, the choice is written back in the same
 * words, and it is turned into the tool's command-line options. The functions keep no state of
 * their own; the settings alone carry the choice from one download to the next.
 */
#include "library/DownloadChoice.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "library/DownloadTool.h"
#include "settings/IniFile.h"
#include "settings/SettingsTable.h"
#include "settings/Text.h"

namespace pelorin {
namespace {

std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "720" gives 720, while "720p", an empty text or a number
    // too large for an int gives nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string HeightLimit(int height) {
    return height > 0 ? "[height<=" + std::to_string(height) + "]" : "";
}

}  // namespace

DownloadChoice ReadDownloadChoice(const IniFile& settings) {
    DownloadChoice choice;
    // Any text but "best" or an offered height leaves the default: "500" parses but is not in
    // kDownloadHeights, so the height stays 1080.
    const std::string quality = settings.Lookup(kDownloadSection, kQualityKey);
    if (quality == "best") {
        choice.height = 0;
    } else if (const std::optional<int> height = Number(quality);
               height && std::find(kDownloadHeights.begin(), kDownloadHeights.end(), *height) !=
                             kDownloadHeights.end()) {
        choice.height = *height;
    }
    choice.soundOnly = settings.Lookup(kDownloadSection, kSoundOnlyKey) == "1";
    const std::string subtitles = settings.Lookup(kDownloadSection, kSubtitlesKey);
    if (subtitles == "language") choice.subtitles = SubtitleChoice::Interface;
    if (subtitles == "all") choice.subtitles = SubtitleChoice::All;
    return choice;
}

void StoreDownloadChoice(const IniFile& settings, const DownloadChoice& choice) {
    const char* subtitles = choice.subtitles == SubtitleChoice::All         ? "all"
                            : choice.subtitles == SubtitleChoice::Interface ? "language"
                                                                            : "none";
    settings.WriteIni(
        kDownloadSection,
        IniFile::Entries{
            {std::string(kQualityKey), choice.height > 0 ? std::to_string(choice.height) : "best"},
            {std::string(kSoundOnlyKey), choice.soundOnly ? "1" : "0"},
            {std::string(kSubtitlesKey), subtitles},
        });
}

int ReadParallel(const IniFile& settings) {
    return static_cast<int>(PeekNumber(settings, SettingRow(kDownloadSection, kParallelKey)));
}

bool NeedsFfmpeg(const DownloadChoice& choice) {
    // A video choice needs it only to merge; without it the choice still runs, as one file.
    return choice.soundOnly;
}

std::vector<std::string> ChoiceOptions(const DownloadChoice& choice, std::string_view language,
                                       bool ffmpeg) {
    std::vector<std::string> options;
    const std::string limit = HeightLimit(choice.height);
    if (choice.soundOnly) {
        // Prefers an M4A sound stream, then another sound stream, then a single file from which -x
        // takes the sound; the height plays no part.
        options = {"-f", "ba[ext=m4a]/ba/b", "-x", "--audio-format", "best"};
    } else if (ffmpeg) {
        // The slashes separate fallbacks, tried from left to right. For 720 the text is
        // "bv*[height<=720]+ba/b[height<=720]/b": two streams to merge, then a single file within
        // the limit, then one of whatever height, so that a video with nothing that low still
        // downloads.
        options = {"-f",
                   "bv*" + limit + "+ba/b" + limit + "/b",
                   "-S",
                   "res,ext:mp4:m4a",
                   "--merge-output-format",
                   "mp4/mkv"};
    } else {
        options = {"-f", "b" + limit + "/b"};
    }
    if (choice.subtitles != SubtitleChoice::None) {
        // The tool reads the languages as patterns: "tr.*" takes "tr" and "tr-TR" alike.
        const std::string langs = choice.subtitles == SubtitleChoice::All
                                      ? std::string("all")
                                      : std::string(language) + ".*";
        options.insert(options.end(), {"--write-subs", "--sub-langs", langs});
    }
    return options;
}

}  // namespace pelorin
