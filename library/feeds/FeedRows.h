#pragma once
// Between the library's videos (UTF-8) and the result rows the grid, the
// player and the command-line tool know (code page 1254, cut to their
// fields' widths).
#include "library/db/LibraryStores.h"
#include "search/ResultTable.h"

namespace pelorin {

ResultRow FeedResultRow(const FeedVideo& video);
ResultRow LibraryResultRow(const LibraryVideo& video);
LibraryVideo LibraryVideoOf(const ResultRow& row);
LibraryVideo LibraryVideoOf(const FeedVideo& video);

}  // namespace pelorin
