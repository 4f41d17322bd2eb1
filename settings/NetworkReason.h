#pragma once
// Why a transfer failed, in the interface's language: the usual reasons
// (refused, unknown host, timed out, connection reset, certificate problem)
// have texts of their own; any other comes in libcurl's words.
#include <string>
#include <string_view>

#include "settings/IniFile.h"

namespace pelorin {

// The text's key for a libcurl result code, or empty when it has none.
std::string_view NetworkReasonKey(int curlCode);

// The reason for `curlCode` (code page 1254), as the texts of `langCode`
// word it; nothing is written back.
std::string NetworkReason(const IniFile& ini, std::string_view langCode, int curlCode);

}  // namespace pelorin
