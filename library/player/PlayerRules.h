#pragma once
// The player's rules that need neither a display nor a media engine: the
// speeds it offers and how they read, where a digit key jumps, which
// subtitle files beside a local video belong to it, and which sources' rows
// play in the program's own player. Times are in milliseconds.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace pelorin {

struct Source;

// The speeds offered, slowest first: 0.25 to 4, 1 among them.
std::span<const double> PlayerSpeeds();
// The next offered speed above (`faster`) or below `speed`; the fastest or
// slowest stays where it is.
double NextSpeed(double speed, bool faster);
// "1,5×" in Turkish, "1.5×" in English ("1×", "0,25×"); UTF-8.
std::string SpeedText(double speed, const std::string& langCode);

// Digit `digit` (0..9) jumps to digit × 10 % of `length`; 0 while the
// length is unknown.
std::int64_t DigitTarget(int digit, std::int64_t length);

// The subtitle files that go with the local video `video`: files in its
// folder with its name before the extension (also "name.LANG.srt") and the
// extension .srt, .vtt or .ass, in any letter case; sorted by name.
std::vector<std::filesystem::path> SideCarSubtitles(const std::filesystem::path& video);

// Whether a row of `source` plays in the program's own player: a source
// whose videos have a watch page the download tool can read. Sources whose
// rows come from result pages keep the maker's player page.
bool PlaysNatively(const Source& source);

}  // namespace pelorin
