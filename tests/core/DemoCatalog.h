#pragma once
// What the demo server's catalogue holds, for tests that search the server:
// counts come from the catalogue the server has compiled in, found by the
// server's own word search, so they follow demo/catalog.tsv when it changes.
// Tests that include this link pelorin_demo.
#include <string_view>

#include "demo/Catalog.h"

namespace pelorin::test {

// How many demo videos every site of the server finds for a UTF-8 query.
inline int DemoMatches(std::string_view utf8Query) {
    return static_cast<int>(demo::Catalog::Embedded().Search(utf8Query).size());
}

}  // namespace pelorin::test
