#pragma once
// The result pages of the three video sites, laid out line by line with the
// markers that the program's page parsers cut their fields at. Queries are
// UTF-8; host is "address:port" as the request named it.
#include <string>
#include <string_view>

#include "demo/Catalog.h"

namespace pelorin::demo {

inline constexpr int kYoutubePageSize = 20;
inline constexpr int kGooglePageSize = 10;
inline constexpr int kMilliyetPageSize = 10;

// Page numbers start at 1. UTF-8, declared as such.
std::string YoutubeResultsPage(const Catalog& catalog, std::string_view query, int page,
                               std::string_view host);
// Results from offset start on. UTF-8 bytes with no declared charset.
std::string GoogleResultsPage(const Catalog& catalog, std::string_view query, int start,
                              std::string_view host);
// Code page 1254 bytes.
std::string MilliyetResultsPage(const Catalog& catalog, std::string_view query, int page,
                                std::string_view host);

// The slice [first, first + count) of the matches, clamped.
std::vector<const Video*> Slice(const std::vector<const Video*>& all, long long first, int count);

}  // namespace pelorin::demo
