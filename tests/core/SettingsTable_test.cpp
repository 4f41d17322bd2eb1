// The settings' table: its one rule for numbers, the address list made from
// it in the sources' order, and every shipped settings file held against it.
#include "settings/SettingsTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "search/AddressSettings.h"
#include "search/Sources.h"
#include "settings/IniFile.h"
#include "settings/Text.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

// A value above the range reads as its top, so "11" gives 10, while one below it gives the default
// and not the bottom, so "0" gives 2 and not 1. Text that is not wholly a number also gives the
// default; a leading space is enough for that. Digits too long for a long still count as above or
// below the range, by their sign.
TEST(SettingsTable, NumbersOutOfRangeReadByTheOneRule) {
    const Setting& pages = SettingRow("YOUTUBEAPI", "Pages");  // 1..10, default 2
    const struct {
        const char* stored;
        long reads;
    } cases[] = {
        {"5", 5},
        {"1", 1},
        {"10", 10},
        {"11", 10},
        {"99999999999999999999999", 10},
        {"0", 2},
        {"-4", 2},
        {"", 2},
        {"3x", 2},
        {" 3", 2},
        {"2.5", 2},
        {"-99999999999999999999999", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberValue(pages, c.stored), c.reads) << c.stored;
}

TEST(SettingsTable, ReadingANumberStoresItsDefaultAndPeekingDoesNot) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    const Setting& time = SettingRow("LOADER", "TimeLimit");
    // The peek must come before the first ReadNumber, because that call writes the default into
    // the file and the empty Lookup below would no longer hold.
    EXPECT_EQ(PeekNumber(ini, time), 30);
    EXPECT_EQ(ini.Lookup("LOADER", "TimeLimit"), "");
    EXPECT_EQ(ReadNumber(ini, time), 30);
    EXPECT_EQ(ini.Lookup("LOADER", "TimeLimit"), "30");
    // A stored number above the range makes both readers take the clamping path, where they must
    // agree on the row's high end.
    ini.WriteIni("LOADER", "TimeLimit", "100000");
    EXPECT_EQ(ReadNumber(ini, time), PeekNumber(ini, time));
    EXPECT_EQ(PeekNumber(ini, time), time.range.high);
}

// Every address row of a source's section is in the list, in the sources'
// order, and so are the HOSTS rows; nothing else is.
TEST(SettingsTable, TheAddressListComesFromTheSourcesAndTheTable) {
    std::vector<std::string> listed;
    for (const AddressEntry& entry : AddressEntries()) {
        listed.push_back(std::string(entry.section) + "/" + std::string(entry.key));
        const Setting* row = FindSetting(entry.section, entry.key);
        // ASSERT leaves the test here, since the next checks dereference row.
        ASSERT_NE(row, nullptr) << listed.back();
        EXPECT_EQ(entry.fallback, row->fallback);
        EXPECT_EQ(entry.real, row->real);
    }
    std::vector<std::string> addresses;
    for (const Setting& row : SettingsTable()) {
        // These three rules mark a row as an address. A further address rule has to be added here
        // as well, or its rows in the list would have no match.
        if (row.rule == SettingRule::ApiHost || row.rule == SettingRule::AddressStart ||
            row.rule == SettingRule::HostPort) {
            addresses.push_back(std::string(row.section) + "/" + std::string(row.key));
        }
    }
    // Sorting a copy leaves listed in its own order for the front and back checks. Comparing
    // vectors and not sets makes an address listed twice fail too.
    std::vector<std::string> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(sorted, addresses);
    EXPECT_EQ(listed.front(), "YOUTUBEAPI/Host");  // the first source with a section of its own
    EXPECT_EQ(listed.back(), "HOSTS/Google");      // the tree's last result-page source
}

// A settings file as sections of keys; each section's header counted.
struct ShippedFile {
    std::map<std::string, std::map<std::string, std::string>> sections;
    // Blocks with the same header merge in sections, so only this count shows the repetition.
    std::map<std::string, int> headers;
};

ShippedFile Parse(const std::string& bytes) {
    ShippedFile file;
    std::string section;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        // A last line without a line end is taken up to the end of the bytes; at then passes the
        // size and the loop stops.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Skipping empty lines first is what allows the front and back calls below.
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            ++file.headers[section];
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // The split is at the first equals sign, so "a=b=c" gives key "a" and value "b=c". Nothing
        // is trimmed, and keys before any header go under the empty section name.
        file.sections[section][line.substr(0, equals)] = line.substr(equals + 1);
    }
    return file;
}

// What the row's rule allows, as the readers and the settings page take it.
bool Keeps(const Setting& row, const std::string& value) {
    switch (row.rule) {
        case SettingRule::Number: {
            // The number must survive the round trip: with a range of 1 to 10 and default 2, "11"
            // reads as 10 and "0" as 2, so neither equals its text and both are refused. An empty
            // value fails the same way.
            return std::to_string(NumberValue(row, value)) == value;
        }
        case SettingRule::ApiHost:
            return AddressProblem(AddressKind::ApiHost, value).empty();
        case SettingRule::AddressStart:
            return AddressProblem(AddressKind::Embed, value).empty();
        case SettingRule::HostPort:
            return AddressProblem(AddressKind::HostPort, value).empty();
        case SettingRule::Folder:
            return value.empty() || value.front() == '/';
        case SettingRule::Origin:
            return value.starts_with("https://");
        case SettingRule::Secret:
            return true;
        case SettingRule::Program:
            // A program is a full path or a bare name without a slash; "bin/tool" is refused.
            return !value.empty() && (value.front() == '/' || value.find('/') == std::string::npos);
        case SettingRule::Choice:
            return std::any_of(
                row.choices.begin(), row.choices.end(),
                [&](std::string_view choice) { return EqualsNoCase(choice, value); });
    }
    // A rule without a case above ends here, so its rows fail in every shipped file.
    return false;
}

// The interface texts and what the window remembers are no settings.
bool TextOrState(const std::string& section) {
    // LANG and LOADER begin with L but hold settings. Another settings section beginning with L
    // must be excluded here too, or its unknown keys would go unnoticed.
    return section == "STATE" || (section.size() > 1 && section.front() == 'L' &&
                                  section != "LANG" && section != "LOADER");
}

TEST(SettingsTable, EveryShippedFileKeepsTheTable) {
    const std::filesystem::path files[] = {
        std::filesystem::path(PELORIN_SOURCE_DIR) / "app/data/pelorin.Ini",
        std::filesystem::path(PELORIN_BIN_DIR) / "../app/installed/pelorin.Ini",
    };
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(std::filesystem::exists(path));
        const ShippedFile file = Parse(test::ReadFileBytes(path));
        for (const auto& [section, count] : file.headers) {
            EXPECT_EQ(count, 1) << "[" << section << "] more than once: only the first is read";
        }
        // This pass goes from table to file and finds missing or refused values; the later one
        // goes from file to table and finds keys without a row.
        for (const Setting& row : SettingsTable()) {
            const std::string where = std::string(row.section) + "/" + std::string(row.key);
            const auto section = file.sections.find(std::string(row.section));
            // Both iterators are asserted before use, so the first missing section or key ends the
            // test, and a file after this one is not checked.
            ASSERT_NE(section, file.sections.end()) << where;
            const auto value = section->second.find(std::string(row.key));
            ASSERT_NE(value, section->second.end()) << where << " is missing";
            EXPECT_TRUE(Keeps(row, value->second)) << where << "=" << value->second;
        }
        for (const auto& [section, keys] : file.sections) {
            if (TextOrState(section)) continue;
            for (const auto& [key, value] : keys) {
                EXPECT_NE(FindSetting(section, key), nullptr)
                    << section << "/" << key << " is no row of the table";
            }
        }
    }
}

// Each source's settings rows are rows of the table.
TEST(SettingsTable, TheSourcesNameRowsOfTheTable) {
    for (const Source& source : Sources()) {
        for (const std::string_view key : source.keys) {
            EXPECT_NE(FindSetting(source.section, key), nullptr) << source.name << " " << key;
        }
        // Sources in HOSTS name their address row through hostKey, so it is looked up apart from
        // keys.
        if (source.section == "HOSTS") {
            EXPECT_NE(FindSetting("HOSTS", source.hostKey), nullptr) << source.name;
        }
    }
}

}  // namespace
}  // namespace pelorin
