/*
 * Works out the player's answers from a fixed table and plain arithmetic, with no state kept
 * between calls. Both directions of the speed step walk the same table, one from each end. The
 * subtitle search reads the video's folder afresh on each call, and a folder that cannot be opened
 * gives an empty list.
 */
#include "library/player/PlayerRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "search/Sources.h"

namespace pelorin {
namespace {

// Must stay in ascending order: NextSpeed returns the first match it meets from either end.
constexpr std::array<double, 10> kSpeeds = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 3.0, 4.0};

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::span<const double> PlayerSpeeds() { return kSpeeds; }

double NextSpeed(double speed, bool faster) {
    if (faster) {
        for (const double s : kSpeeds) {
            // The margin keeps a speed that is a rounding error off its table entry from being its
            // own neighbour. A speed between entries works too: 1.1 goes up to 1.25 and down to
            // 1.0.
            if (s > speed + 1e-9) return s;
        }
        return kSpeeds.back();
    }
    for (auto it = kSpeeds.rbegin(); it != kSpeeds.rend(); ++it) {
        if (*it < speed - 1e-9) return *it;
    }
    return kSpeeds.front();
}

std::string SpeedText(double speed, const std::string& langCode) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", speed);
    std::string number = text;
    // Trailing zeros go, and the point with them: "1.50" reads "1.5", "2.00" "2".
    while (!number.empty() && number.back() == '0') number.pop_back();
    if (!number.empty() && number.back() == '.') number.pop_back();
    // Comes after the trimming, which looks for a point.
    if (langCode != "ENG") std::replace(number.begin(), number.end(), '.', ',');
    return number + "\xC3\x97";  // ×
}

std::int64_t DigitTarget(int digit, std::int64_t length) {
    if (length <= 0 || digit < 0 || digit > 9) return 0;
    // Multiplied before dividing, so little is lost: digit 7 of 1005 ms gives 703, not 700.
    return length * digit / 10;
}

std::vector<std::filesystem::path> SideCarSubtitles(const std::filesystem::path& video) {
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    const std::string stem = video.stem().string();
    std::error_code error;
    fs::directory_iterator it(video.parent_path(), error);
    if (error) return found;
    for (const fs::directory_entry& entry : it) {
        const fs::path& file = entry.path();
        const std::string ext = Lower(file.extension().string());
        if (ext != ".srt" && ext != ".vtt" && ext != ".ass") continue;
        if (!entry.is_regular_file(error)) continue;
        // For "name.mp4", "name.tr.srt" has the base "name.tr" and matches; "name.tr.x.srt" fails
        // on its second dot, and "name..srt" on its empty language.
        const std::string base = file.stem().string();
        // "name.srt", or "name.tr.srt": the name, then a language after a dot.
        if (base == stem ||
            (base.size() > stem.size() + 1 && base.compare(0, stem.size(), stem) == 0 &&
             base[stem.size()] == '.' && base.find('.', stem.size() + 1) == std::string::npos)) {
            found.push_back(file);
        }
    }
    // A directory is listed in no particular order.
    std::sort(found.begin(), found.end());
    return found;
}

bool PlaysNatively(const Source& source) {
    return source.player != nullptr && source.download.route == DownloadRoute::ToolAtWatchPage;
}

}  // namespace pelorin
