#include "search/PageLines.h"

namespace pelorin {

std::vector<std::string> SplitPageLines(std::string_view html) {
    const auto nul = html.find('\0');
    if (nul != std::string_view::npos) html = html.substr(0, nul);
    std::vector<std::string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.emplace_back(html.substr(start, i - start));
        i += (c == '\r' && i + 1 < html.size() && html[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < html.size()) lines.emplace_back(html.substr(start));
    return lines;
}

void PageLines::SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    size_t size = 0;
    for (const auto& line : lines_) size += line.size() + 2;
    text_.clear();
    text_.reserve(size);
    for (const auto& line : lines_) {
        text_ += line;
        text_ += "\r\n";
    }
}

}  // namespace pelorin
