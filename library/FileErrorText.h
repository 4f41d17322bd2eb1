#pragma once
// A file system error in the interface's language: the usual ones (no
// permission, read-only, full, missing, too long a name, ...) have texts
// of their own in Turkish and English; any other is the system's own text.
#include <string>
#include <string_view>

namespace pelorin {

// The reason for `error` (an errno value) as code page 1254 text, for the
// interface language `langCode` (ENG: English, anything else Turkish).
std::string FileErrorText(int error, std::string_view langCode);

}  // namespace pelorin
