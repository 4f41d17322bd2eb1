/*
 * Turns the window's state into entries of one settings section and back. Read looks each key up
 * as text and passes it through a small parser that yields a value or nothing, so a damaged entry
 * costs its own value (the four geometry numbers count as one) and the rest still loads. Write
 * gathers its entries first and hands them over in one call. Both directions put names through the
 * same check.
 */
#include "settings/SavedState.h"

#include <charconv>

#include "settings/Codec.h"
#include "settings/IniFile.h"

namespace pelorin {
namespace {

constexpr std::string_view kSection = "STATE";

// The whole text has to be a number: "12px" stops before the end and is refused, as are an empty
// text and a value too large for an int.
std::optional<int> Number(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> Flag(std::string_view text) {
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

// An entry that is no number in range becomes 0 instead of being dropped, so later widths stay
// with their columns: "120,x,80" gives 120, 0, 80.
std::vector<int> Widths(std::string_view text) {
    std::vector<int> widths;
    while (!text.empty() && widths.size() < SavedState::kMaxColumns) {
        const std::size_t comma = text.find(',');
        widths.push_back(Number(text.substr(0, comma), 0, SavedState::kMaxExtent).value_or(0));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return widths;
}

// Only a node's name of letters, digits and '#': a hand-edited value cannot
// name anything else.
bool PlainName(std::string_view name) {
    for (const char c : name) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
        if (!ok) return false;
    }
    // An empty name passes too; a caller that needs a name checks for that itself.
    return name.size() <= 40;
}

}  // namespace

SavedState SavedState::Read(const IniFile& settings) {
    const auto get = [&](std::string_view key) { return settings.Lookup(kSection, key); };
    SavedState state;
    const auto left = Number(get("Left"), -kMaxExtent, kMaxExtent);
    const auto top = Number(get("Top"), -kMaxExtent, kMaxExtent);
    const auto width = Number(get("Width"), 1, kMaxExtent);
    const auto height = Number(get("Height"), 1, kMaxExtent);
    // All four or none: a Width of 0 fails its lower bound of 1 and drops the position as well.
    if (left && top && width && height) state.geometry = Geometry{*left, *top, *width, *height};
    state.maximised = Flag(get("Maximised")).value_or(false);
    if (std::string node = get("Node"); PlainName(node)) state.node = std::move(node);
    // No default here, unlike Maximised: an option that is missing stays distinct from one stored
    // as 0.
    state.ch1 = Flag(get("Ch1"));
    state.ch2 = Flag(get("Ch2"));
    state.flvFolder = codec::Utf8FromCp1254(get("FlvFolder"));
    state.columns = Widths(get("Columns"));
    const auto name = [&](std::string_view key) {
        std::string value = get(key);
        return PlainName(value) && !value.empty() ? value : std::string();
    };
    state.liveSort = name("LiveSort");
    state.liveDate = name("LiveDate");
    state.liveDuration = name("LiveDuration");
    return state;
}

void SavedState::Write(const IniFile& settings) const {
    IniFile::Entries entries;
    const auto put = [&](const char* key, std::string value) {
        entries.emplace_back(key, std::move(value));
    };
    if (geometry) {
        put("Left", std::to_string(geometry->left));
        put("Top", std::to_string(geometry->top));
        put("Width", std::to_string(geometry->width));
        put("Height", std::to_string(geometry->height));
    }
    put("Maximised", maximised ? "1" : "0");
    put("Node", PlainName(node) ? node : "");
    if (ch1) put("Ch1", *ch1 ? "1" : "0");
    if (ch2) put("Ch2", *ch2 ? "1" : "0");
    const std::string folder = codec::Cp1254FromUtf8(flvFolder);
    // Converting back must give the same text; a folder that changes on the round trip is stored
    // as empty rather than as a different path.
    put("FlvFolder", codec::Utf8FromCp1254(folder) == flvFolder ? folder : "");
    std::string widths;
    for (std::size_t i = 0; i < columns.size() && i < kMaxColumns; ++i) {
        widths += (i ? "," : "") + std::to_string(columns[i]);
    }
    put("Columns", widths);
    for (const auto& [key, value] : {std::pair{"LiveSort", &liveSort},
                                     {"LiveDate", &liveDate},
                                     {"LiveDuration", &liveDuration}}) {
        if (!value->empty() && PlainName(*value)) put(key, *value);
    }
    settings.WriteIni(kSection, entries);
}

}  // namespace pelorin
