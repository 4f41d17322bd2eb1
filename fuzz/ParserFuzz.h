#pragma once
// Feeds one whole page to a result-page parser, in a fresh search state, and
// checks what every parse must leave behind. The only error a page may raise
// is the view-count or total conversion's PelorinError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "search/Parsers.h"
#include "search/SearchContext.h"
#include "settings/Error.h"

namespace pelorin::fuzz {

inline int FuzzParser(bool (*parse)(SearchContext&), const std::uint8_t* data, std::size_t size) {
    BasicSearchContext context{IniFile(FuzzFolder::Path() / "pelorin.Ini")};
    context.Results().Open();
    context.Pages().Assign(std::string_view(reinterpret_cast<const char*>(data), size));
    bool more = false;
    bool failed = false;
    try {
        more = parse(context);
    } catch (const PelorinError&) {
        failed = true;
    }
    const ResultTable& table = context.Results();
    // A failed row is cancelled: only whole rows stay, in HIT order, each
    // field within its width.
    Require(!table.Editing());
    for (int i = 0; i < table.RowCount(); ++i) {
        const ResultRow& row = table.Row(i);
        Require(!row.SOURCE.empty());
        Require(i == 0 || table.Row(i - 1).HIT >= row.HIT);
        Require(row.VIDEO.size() <= FieldWidth(ResultField::VIDEO));
        Require(row.BASLIK.size() <= FieldWidth(ResultField::BASLIK));
        Require(row.RESIM.size() <= FieldWidth(ResultField::RESIM));
    }
    if (!failed) {
        Require(context.TotalFound() == table.RowCount());
        Require(!more || table.RowCount() > 0);
    }
    return 0;
}

}  // namespace pelorin::fuzz
