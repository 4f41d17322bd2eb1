#pragma once
// The program's settings in one table: each setting's section and key in
// the settings file, its default, the rule its value keeps, its caption on
// the settings page and the page's group it shows in. The readers, the
// settings page, the address list and the check of the shipped settings
// files all go by it; a new setting is one row (README, "Adding a setting").
// The interface texts (sections L<code>) and what the window remembers
// ([STATE]) are no settings of this table.
#include <span>
#include <string_view>

namespace pelorin {

class IniFile;

enum class SettingRule {
    Number,        // a whole number in `range` (the one rule: NumberValue)
    ApiHost,       // "scheme://host[:port]" of an API (UsableApiHost)
    AddressStart,  // an http or https address that an id follows (an embed, a watch page)
    HostPort,      // "host" or "host:port", in section HOSTS
    Folder,        // empty, or an absolute folder that exists
    Secret,        // a key: kept private, never shown in clear unless asked
    Program,       // a program's name looked up on PATH, or an absolute path
    Choice,        // one of `choices`, in any letter case
    Origin,        // an https address: the origin of a page the program makes itself
};

struct NumberRange {
    long low, high;
};

struct Setting {
    std::string_view section, key;
    // What a missing entry reads as, as the file keeps it; for an address
    // its real service, for a HOSTS entry the demo server's address.
    std::string_view fallback;
    SettingRule rule;
    NumberRange range = {};                          // for SettingRule::Number
    std::span<const std::string_view> choices = {};  // for SettingRule::Choice
    // The settings page: the caption's interface text key, and the group
    // the row shows in (its title's key). A row of a source's section shows
    // in that source's group, titled as the tree names it; a row with no
    // group and no source is not on the page.
    std::string_view label = {};
    std::string_view group = {};
    // An address's real service; empty: it stays on the demo server (the
    // maker's server and the result-page sites no longer answer).
    std::string_view real = {};
};

std::span<const Setting> SettingsTable();
// The row of `section` and `key` (exact letter case); null when none.
const Setting* FindSetting(std::string_view section, std::string_view key);
// The row, for a reader that names a row the table has (else it throws
// std::logic_error: a mistake of the program's, not of the file's).
const Setting& SettingRow(std::string_view section, std::string_view key);

// The one rule for numbers: a whole number above the range reads as its
// highest; below it, or anything that is not a whole number (an empty text
// too), reads as the default.
long NumberValue(const Setting& row, std::string_view stored);
long NumberDefault(const Setting& row);
// A number setting as a search reads it: a missing entry is written back
// with its default (when that write fails the default is used, and nothing
// is thrown). PeekNumber writes nothing, for the settings page.
long ReadNumber(const IniFile& settings, const Setting& row);
long PeekNumber(const IniFile& settings, const Setting& row);

}  // namespace pelorin
