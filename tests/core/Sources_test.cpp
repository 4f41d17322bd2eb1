#include "search/Sources.h"

#include <gtest/gtest.h>

#include "search/SearchContext.h"
#include "settings/IniFile.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

TEST(Sources, LookupsFindExactNamesOnly) {
    const struct {
        std::string_view name;
        bool found;
        SourceKind kind;
    } cases[] = {
        {"Youtube", true, SourceKind::ResultPages},
        {"Milliyet", true, SourceKind::ResultPages},
        {"Google", true, SourceKind::ResultPages},
        {"YoutubeLive", true, SourceKind::Api},
        {"Dailymotion", true, SourceKind::Api},
        {"AllLive", true, SourceKind::Api},
        {"youtube", false, {}},
        {"Youtube ", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Source* source = FindSource(c.name);
        ASSERT_EQ(source != nullptr, c.found);
        if (!source) continue;
        EXPECT_EQ(source->name, c.name);
        EXPECT_EQ(source->kind, c.kind);
    }
    EXPECT_EQ(&DefaultSource(), FindSource("Youtube"));
    EXPECT_EQ(BasicSearchContext(IniFile("unused.Ini")).SearchSource(), "Youtube");
}

TEST(Sources, EveryEntryHasTheClientItsKindNeeds) {
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.name);
        if (source.kind == SourceKind::ResultPages) {
            ASSERT_NE(source.pages, nullptr);
            EXPECT_NE(source.pages->address, nullptr);
            EXPECT_NE(source.pages->parse, nullptr);
        } else {
            EXPECT_NE(source.api, nullptr);
            // Every live source can also run beside the others.
            EXPECT_EQ(source.steps != nullptr, !source.aggregate);
        }
    }
}

// A row's source decides its picture, its player and its download: every
// parser writes its own entry's name.
TEST(Sources, EachParserWritesItsSourcesName) {
    test::TempFolder folder;
    for (const Source& source : Sources()) {
        if (source.kind != SourceKind::ResultPages) continue;
        SCOPED_TRACE(source.name);
        std::string fixture(source.name);
        for (char& c : fixture) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        BasicSearchContext context{IniFile(folder / "pelorin.Ini")};
        context.Results().Open();
        context.Pages().Assign(
            test::ReadFileBytes(std::string(PELORIN_TEST_DATA) + "/" + fixture + "_example.html"));
        source.pages->parse(context);
        ASSERT_GT(context.Results().RowCount(), 0);
        for (int row = 0; row < context.Results().RowCount(); ++row) {
            EXPECT_EQ(context.Results().Row(row).SOURCE, source.name);
        }
    }
}

// The shipped settings show the user every key a source reads.
TEST(Sources, TheShippedSettingsHoldEverySourcesKeys) {
    const IniFile shipped(PELORIN_SOURCE_DIR "/app/data/pelorin.Ini");
    for (const Source& source : Sources()) {
        if (source.aggregate) continue;
        for (const std::string_view key : source.keys) {
            EXPECT_NE(shipped.Lookup(source.section, key), "")
                << source.name << ": [" << source.section << "] " << key;
        }
    }
}

}  // namespace
}  // namespace pelorin
