#pragma once
// The identifiers under which the Google Video and Milliyet pages list a
// catalogue video, both derived from its place in the catalogue.
#include <cstdint>
#include <string>

#include "demo/Catalog.h"

namespace pelorin::demo {

// A signed decimal document number; some are negative, as on the real site.
std::int64_t GoogleDocId(const Video& video);
// A plain positive number.
std::int64_t MilliyetNumber(const Video& video);

const Video* FindByDocId(const Catalog& catalog, std::string_view docId);
const Video* FindByMilliyetNumber(const Catalog& catalog, std::string_view number);

}  // namespace pelorin::demo
