#pragma once
#include "settings/IniFile.h"
#include "settings/PageLoader.h"

namespace pelorin {

// The loader's limits from section "LOADER" of the settings file, as the
// settings' table gives them (SettingsTable.h): "TimeLimit" in seconds and
// "SizeLimit" in MiB, numbers by the table's one rule. Missing entries are
// written back with their defaults; when that write fails, the defaults are
// used and nothing is thrown.
PageLoaderLimits ReadPageLoaderLimits(const IniFile& ini);

}  // namespace pelorin
