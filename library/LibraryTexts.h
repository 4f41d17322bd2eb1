#pragma once
// The interface texts of the library's pages (history, watch queue, followed
// channels) and of its database's messages: keys with their Turkish
// defaults, read from the language's section of the settings file as the
// other interface texts are, without writing anything back.
#include <array>
#include <string>
#include <string_view>

#include "settings/Language.h"

namespace pelorin {

class IniFile;

extern const std::array<LangText, 47> kLibraryTexts;

// The stored text of `key` in the language's section, else its Turkish
// default (code page 1254); empty for a key the table does not hold.
std::string LibraryText(const IniFile& ini, std::string_view langCode, std::string_view key);
std::string LibraryDefault(std::string_view key);

}  // namespace pelorin
