/*
 * Keeps the list of address settings, judges values for them, and points the whole list at a demo
 * server or at the real services. The list is built once from the settings' table and the sources'
 * table. Both switches walk it, gather the new values by section and only then write the file;
 * they do not put the values through AddressProblem.
 */
#include "search/AddressSettings.h"

#include <algorithm>
#include <map>
#include <vector>

#include "search/ApiHost.h"
#include "search/Sources.h"
#include "settings/IniFile.h"
#include "settings/RemoteAddress.h"
#include "settings/SettingsTable.h"

namespace pelorin {
namespace {

constexpr std::string_view kLiveKeySection = "YOUTUBEAPI";
constexpr std::string_view kDemoKey = "demo";
constexpr std::string_view kHostsSection = "HOSTS";

// The settings' table's address rows, in the order of the sources that own
// them: each source's own section (its keys as its entry names them), then
// section HOSTS: the maker's server and the result-page sources' hosts.
std::vector<AddressEntry> MakeEntries() {
    std::vector<AddressEntry> entries;
    const auto add = [&](std::string_view section, std::string_view key) {
        // A source may name keys that are no addresses: one without a row, or whose row has
        // another rule, is left out.
        const Setting* row = FindSetting(section, key);
        if (!row) return;
        AddressKind kind;
        switch (row->rule) {
            case SettingRule::ApiHost:
                kind = AddressKind::ApiHost;
                break;
            case SettingRule::AddressStart:
                kind = AddressKind::Embed;
                break;
            case SettingRule::HostPort:
                kind = AddressKind::HostPort;
                break;
            default:
                return;
        }
        // The entries hold views and not copies, so the table's text has to outlive the list.
        entries.push_back({row->section, row->key, kind, row->fallback, row->real});
    };
    for (const Source& source : Sources()) {
        if (source.section == kHostsSection) continue;
        for (const std::string_view key : source.keys) add(source.section, key);
    }
    add(kHostsSection, "Maker");
    for (const Source& source : Sources()) {
        if (source.section == kHostsSection) add(kHostsSection, source.hostKey);
    }
    return entries;
}

bool Digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

// "name", "name:port", "[v6]" or "[v6]:port", the port 1-65535.
bool UsableHostPort(std::string_view value) {
    std::string_view port;
    if (value.starts_with('[')) {
        const std::size_t close = value.find(']');
        // At least two characters must stand between the brackets: in "[::]" the closing one is at
        // 3 and passes, in "[:]" it is at 2 and fails.
        if (close == std::string_view::npos || close < 3) return false;
        const std::string_view inner = value.substr(1, close - 1);
        const bool hex = std::all_of(inner.begin(), inner.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                   c == ':' || c == '.';
        });
        if (!hex) return false;
        const std::string_view rest = value.substr(close + 1);
        if (rest.empty()) return true;
        if (rest.front() != ':') return false;
        port = rest.substr(1);
    } else {
        // The first colon ends the name, so an IPv6 address needs its brackets: "fe80::1" would
        // leave ":1" as the port, which is not all digits.
        const std::size_t colon = value.find(':');
        const std::string_view name = value.substr(0, colon);
        if (name.empty() || !std::all_of(name.begin(), name.end(), NameChar)) return false;
        if (name.front() == '.' || name.front() == '-') return false;
        if (colon == std::string_view::npos) return true;
        port = value.substr(colon + 1);
    }
    // Digits refuses the empty port of "name:", and the limit of five characters keeps std::stoi
    // within int. "65535" passes, "0" and "65536" do not.
    return Digits(port) && port.size() <= 5 && std::stoi(std::string(port)) >= 1 &&
           std::stoi(std::string(port)) <= 65535;
}

}  // namespace

std::span<const AddressEntry> AddressEntries() {
    // Made at the first call and kept until the program ends, so the spans handed out stay valid.
    static const std::vector<AddressEntry> entries = MakeEntries();
    return entries;
}

std::string_view AddressProblem(AddressKind kind, std::string_view value) {
    switch (kind) {
        case AddressKind::ApiHost:
            return UsableApiHost(value) ? "" : "badapihost";
        case AddressKind::Embed:
            return IsWebAddress(value) ? "" : "badembed";
        case AddressKind::HostPort:
            return UsableHostPort(value) ? "" : "badhostport";
    }
    return "";
}

std::string DemoValue(const AddressEntry& entry, std::string_view demo) {
    const std::string host(demo);
    switch (entry.kind) {
        case AddressKind::ApiHost:
            return "http://" + host;
        case AddressKind::Embed:
            // The demo server serves each source's player page under the
            // path its real service uses.
            return "http://" + host +
                   std::string(entry.fallback.substr(entry.fallback.find('/', 8)));
        case AddressKind::HostPort:
            return host;
    }
    return host;
}

void PointAtDemoServer(const IniFile& settings, std::string_view demo) {
    std::map<std::string, IniFile::Entries, std::less<>> sections;
    for (const AddressEntry& entry : AddressEntries()) {
        sections[std::string(entry.section)].emplace_back(entry.key, DemoValue(entry, demo));
    }
    if (settings.Lookup(kLiveKeySection, "Key").empty()) {
        // Joins the addresses gathered for the same section, if there are any, so that they share
        // one write.
        sections[std::string(kLiveKeySection)].emplace_back("Key", kDemoKey);
    }
    // Sections are written in the order of their names; when one write throws, those before it are
    // already in the file.
    for (const auto& [section, entries] : sections) settings.WriteIni(section, entries);
}

void PointAtRealServices(const IniFile& settings) {
    std::map<std::string, IniFile::Entries, std::less<>> sections;
    for (const AddressEntry& entry : AddressEntries()) {
        // A section in which no entry has a real address never enters the map and is not written.
        if (!entry.real.empty()) {
            sections[std::string(entry.section)].emplace_back(entry.key, entry.real);
        }
    }
    if (settings.Lookup(kLiveKeySection, "Key") == kDemoKey) {
        // The key is emptied and not removed. PointAtDemoServer looks for an empty key, so
        // switching back puts the demo key in again.
        sections[std::string(kLiveKeySection)].emplace_back("Key", "");
    }
    for (const auto& [section, entries] : sections) settings.WriteIni(section, entries);
}

}  // namespace pelorin
