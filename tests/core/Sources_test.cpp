/*
 * Checks the table of search sources against the things that depend on it: lookup by name, the
 * client each kind of entry carries, the page parsers, the live player's watch address and the
 * shipped settings file. Three of the tests walk Sources() itself, so a new entry is tested
 * without a change here. A new result-page entry does need a saved page in the test data folder,
 * named after it in lower case.
 */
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
        // A name that should be missing ends its case here: its kind in the table is only a
        // filler, and there is no entry to read.
        if (!source) continue;
        EXPECT_EQ(source->name, c.name);
        EXPECT_EQ(source->kind, c.kind);
    }
    // Compares addresses, so the default has to be the table's own entry and not an equal copy.
    EXPECT_EQ(&DefaultSource(), FindSource("Youtube"));
    EXPECT_EQ(BasicSearchContext(IniFile("unused.Ini")).SearchSource(), "Youtube");
}

TEST(Sources, EveryEntryHasTheClientItsKindNeeds) {
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.name);
        if (source.kind == SourceKind::ResultPages) {
            // Asserted, not expected: the next two lines read through the pointer, and a null
            // would crash the test program.
            ASSERT_NE(source.pages, nullptr);
            EXPECT_NE(source.pages->address, nullptr);
            EXPECT_NE(source.pages->parse, nullptr);
        } else {
            // For an entry of this kind, `steps` and `aggregate` exclude each other: the
            // comparison below fails when both are set and also when neither is.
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
        // std::tolower is undefined for negative values, which a plain char can hold, hence the
        // cast. "Youtube" leads to youtube_example.html.
        for (char& c : fixture) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        BasicSearchContext context{IniFile(folder / "pelorin.Ini")};
        context.Results().Open();
        // The parser is handed only the context: it reads the page from Pages() and leaves its
        // rows in Results().
        context.Pages().Assign(
            test::ReadFileBytes(std::string(PELORIN_TEST_DATA) + "/" + fixture + "_example.html"));
        source.pages->parse(context);
        // Without a row the loop below would check nothing, and a parser that finds nothing would
        // pass.
        ASSERT_GT(context.Results().RowCount(), 0);
        for (int row = 0; row < context.Results().RowCount(); ++row) {
            EXPECT_EQ(context.Results().Row(row).SOURCE, source.name);
        }
    }
}

// The live source's watch pages start where [YOUTUBEAPI] Watch says, when
// that is a web address; the reading writes nothing.
TEST(Sources, TheLiveWatchStartComesFromTheSettings) {
    test::TempFolder folder;
    const Source* live = FindSource("YoutubeLive");
    ASSERT_NE(live, nullptr);
    ASSERT_NE(live->player, nullptr);
    const std::string fallback = "https://www.youtube.com/watch?v=";
    const struct {
        const char* file;  // the settings file's text; null: no file
        std::string watch;
    } cases[] = {
        {nullptr, fallback},
        {"[YOUTUBEAPI]\r\nWatch=http://127.0.0.1:9/watch?v=\r\n", "http://127.0.0.1:9/watch?v="},
        {"[YOUTUBEAPI]\r\nWatch= HTTPS://h/v/ \r\n", "HTTPS://h/v/"},
        {"[YOUTUBEAPI]\r\nWatch=javascript:alert(1)//\r\n", fallback},
        {"[YOUTUBEAPI]\r\nWatch=/etc/passwd\r\n", fallback},
        {"[YOUTUBEAPI]\r\nWatch=\r\n", fallback},
    };
    for (const auto& c : cases) {
        const IniFile ini(folder / "pelorin.Ini");
        // The case before may have left its file, and the null case must find none. Removing a
        // file that is not there is no error.
        std::filesystem::remove(ini.Path());
        if (c.file) test::WriteFileBytes(ini.Path(), c.file);
        EXPECT_EQ(live->player->watch(ini), c.watch) << (c.file ? c.file : "(no file)");
        // A reading that creates the settings file fails here; one that rewrites it fails on the
        // bytes below.
        EXPECT_EQ(std::filesystem::exists(ini.Path()), c.file != nullptr);
        if (c.file) {
            EXPECT_EQ(test::ReadFileBytes(ini.Path()), c.file);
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
