#pragma once
// Writes sample result pages of each site, byte for byte as the server sends
// them, as seeds for the parsers' fuzzing corpora.
#include <string>

#include "demo/Catalog.h"

namespace pelorin::demo {

// False when a file cannot be written.
bool DumpPages(const Catalog& catalog, const std::string& folder);

}  // namespace pelorin::demo
