#pragma once
#include "settings/IniFile.h"
#include "settings/PageLoader.h"

namespace pelorin {

// The loader's limits from section "LOADER" of the settings file: "TimeLimit"
// in seconds (default 30) and "SizeLimit" in MiB (default 64). A value that is
// not a whole number from 1 to kMaxTimeLimitSeconds or kMaxSizeLimitMiB falls
// back to the default. Missing entries are written back with their defaults;
// when that write fails, the defaults are used and nothing is thrown.
PageLoaderLimits ReadPageLoaderLimits(const IniFile& ini);

inline constexpr long kMaxTimeLimitSeconds = 24 * 60 * 60;
inline constexpr long kMaxSizeLimitMiB = 4096;

}  // namespace pelorin
