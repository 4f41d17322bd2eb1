#pragma once
// What a download keeps, as the user chose it before the save dialogue: a
// height (or the best there is), the sound alone, and subtitles. The choice
// is remembered in the settings as the next one's default, and it becomes
// the download tool's options.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

class IniFile;

enum class SubtitleChoice { None, Interface, All };

struct DownloadChoice {
    int height = 1080;  // 0: the best there is
    bool soundOnly = false;
    SubtitleChoice subtitles = SubtitleChoice::None;
    bool operator==(const DownloadChoice&) const = default;
};

// The heights offered, as the player offers them; the choice "best" is 0.
inline constexpr std::array<int, 6> kDownloadHeights = {360, 480, 720, 1080, 1440, 2160};

// Settings of section [DOWNLOAD]: the remembered choice and how many tool
// downloads run at once.
inline constexpr std::string_view kQualityKey = "Quality";      // "best" or a height
inline constexpr std::string_view kSoundOnlyKey = "SoundOnly";  // 0 or 1
inline constexpr std::string_view kSubtitlesKey = "Subtitles";  // none, language or all
inline constexpr std::string_view kParallelKey = "Parallel";
inline constexpr int kDefaultParallel = 2;
inline constexpr int kMaxParallel = 5;

// The remembered choice; a value the settings do not know reads as the default's.
DownloadChoice ReadDownloadChoice(const IniFile& settings);
void StoreDownloadChoice(const IniFile& settings, const DownloadChoice& choice);
// [DOWNLOAD] Parallel, as its row of the settings' table reads it (1 to kMaxParallel).
int ReadParallel(const IniFile& settings);

// Choices that need ffmpeg: merging a picture stream with a sound stream (a
// height or the best), and taking the sound out of a file. Without ffmpeg a
// video download keeps a single file that has both, at most that high.
bool NeedsFfmpeg(const DownloadChoice& choice);

// The tool's options for `choice`. `language` is the interface language's
// code ("tr", "en"), for subtitles in that language; `ffmpeg` whether ffmpeg
// can be found. A merged download goes into MP4 when its streams fit there
// (the tool prefers MP4 and M4A streams at the same height), else MKV, and
// nothing is converted; the sound alone keeps its own codec: M4A for AAC,
// Opus for Opus.
std::vector<std::string> ChoiceOptions(const DownloadChoice& choice, std::string_view language,
                                       bool ffmpeg);

}  // namespace pelorin
