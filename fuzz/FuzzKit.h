#pragma once
// What the fuzz targets share: the check that ends a run, a scratch folder
// for one fuzzer process, and the checks of what the API readers give.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/text/Codec.h"
#include "tests/core/TempFolder.h"

namespace pelorin::fuzz {

// A failed check aborts, which libFuzzer reports as a crash with its input.
inline void Require(bool ok) {
    if (!ok) abort();
}

// Unicode code points of UTF-8 text, a byte that starts no valid sequence
// counted as one (as the API readers cut their texts).
inline std::size_t CodePoints(const std::string& utf8) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < utf8.size(); ++count) {
        at += std::max<std::size_t>(1, codec::ReadUtf8(utf8, at).length);
    }
    return count;
}

// A duration as the grid shows it: empty, or m:ss, or h:mm:ss of at most
// `maxHours` hours.
inline void RequireClockText(const std::string& duration, unsigned long long maxHours) {
    if (duration.empty()) return;
    const auto colons = static_cast<std::size_t>(std::count(duration.begin(), duration.end(), ':'));
    Require(colons == 1 || colons == 2);
    Require(duration.find_first_not_of("0123456789:") == std::string::npos);
    Require(duration.size() >= 4 && duration.substr(duration.size() - 3, 1) == ":");
    Require(colons == 1 || std::stoull(duration.substr(0, duration.find(':'))) <= maxHours);
}

// Made on first use and removed at exit. It lives in /dev/shm when there is
// one, so that the settings file's flushes cost nothing.
class FuzzFolder {
  public:
    static const std::filesystem::path& Path() {
        static const test::TempFolder folder(Base());
        return folder.Path();
    }

  private:
    static std::filesystem::path Base() {
        std::error_code ec;
        return std::filesystem::is_directory("/dev/shm", ec)
                   ? std::filesystem::path("/dev/shm")
                   : std::filesystem::temp_directory_path();
    }
};

}  // namespace pelorin::fuzz
