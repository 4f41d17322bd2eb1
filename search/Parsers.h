#pragma once
#include <cstdint>
#include <string_view>

#include "search/SearchContext.h"

namespace pelorin {

// Each parser reads the context's page buffer, adds rows to its result table,
// adds their number to TotalFound, sets the status text and answers whether
// the next page is to be loaded. The entry points keep their given names
// (docs/GLOSSARY.md); each forwards to the parser named in its comment.
bool SayfaCoz(SearchContext& context);         // YouTube: ParseYoutube
bool Analiz_Google(SearchContext& context);    // Google Video: ParseGoogle
bool Analiz_Milliyet(SearchContext& context);  // Milliyet: ParseMilliyet

// SayfaCoz for a page that a stop cut short while it loaded: the whole
// results are kept, and a row that cannot be built (the one the page ends
// in) is dropped instead of raising its error. (Google Video and Milliyet need no
// such variant: a cut result breaks their marker chain and is dropped.)
bool SayfaCozCut(SearchContext& context);

// Optional sign and decimal digits within the signed 32-bit range; anything
// else throws PelorinError("'<text>' is not a valid integer value").
std::int32_t StrToInt(std::string_view text);

}  // namespace pelorin
