#pragma once
// catalog.tsv, compiled into the server so that it runs from any folder.
#include <string_view>

namespace pelorin::demo {

std::string_view EmbeddedCatalogText();

}  // namespace pelorin::demo
