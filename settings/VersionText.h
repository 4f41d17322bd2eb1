#pragma once
// The maker's version text tells of a newer program only when it plainly is
// a version number: whatever else a server on the way sends (an error page,
// a captive portal's greeting, a text of another program) is no news.
#include <string_view>

namespace pelorin {

// Whether the first line of `text` (blanks around it aside) is a version
// number — digits in groups parted by single dots, such as "2.1" or
// "2.0.10" — higher than `own`, group by group as numbers, a missing group
// counting as 0 ("2.0" and "2" are the same version).
bool IsNewerVersion(std::string_view text, std::string_view own);

}  // namespace pelorin
