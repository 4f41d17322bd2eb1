#include "settings/VersionText.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace pelorin {
namespace {

// A group longer than this is no version anyone numbers.
constexpr std::size_t kMaxGroupDigits = 9;

std::optional<std::vector<std::uint32_t>> VersionGroups(std::string_view text) {
    std::vector<std::uint32_t> groups;
    std::size_t at = 0;
    for (;;) {
        std::size_t digits = 0;
        std::uint32_t value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (++digits > kMaxGroupDigits) return std::nullopt;
            value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
            ++at;
        }
        if (digits == 0) return std::nullopt;
        groups.push_back(value);
        if (at == text.size()) return groups;
        if (text[at] != '.') return std::nullopt;
        ++at;
    }
}

std::string_view FirstLineTrimmed(std::string_view text) {
    text = text.substr(0, text.find_first_of("\r\n"));
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

bool IsNewerVersion(std::string_view text, std::string_view own) {
    const auto offered = VersionGroups(FirstLineTrimmed(text));
    const auto mine = VersionGroups(FirstLineTrimmed(own));
    if (!offered || !mine) return false;
    const std::size_t n = std::max(offered->size(), mine->size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t a = i < offered->size() ? (*offered)[i] : 0;
        const std::uint32_t b = i < mine->size() ? (*mine)[i] : 0;
        if (a != b) return a > b;
    }
    return false;
}

}  // namespace pelorin
