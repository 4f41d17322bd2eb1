#include "search/PageLines.h"

#include <algorithm>
#include <cstring>

namespace pelorin {

namespace {

// Next `c` at or after p, or `end` when there is none; reuses the last
// answer while it still lies ahead, so no stretch is searched twice.
const char* NextOf(char c, const char* p, const char* end, const char* last) {
    if (last && last >= p) return last;
    const auto* found = static_cast<const char*>(std::memchr(p, c, end - p));
    return found ? found : end;
}

// Calls `line` for each line of the text before its first NUL. Jumps from
// break to break with memchr, each kind of break looked up once per stretch:
// a result page is long lines of markup, and this runs for every page of a
// search.
template <class Line>
void ForEachLine(std::string_view html, Line&& line) {
    const auto nul = html.find('\0');
    if (nul != std::string_view::npos) html = html.substr(0, nul);
    const char* p = html.data();
    const char* const end = p + html.size();
    const char* cr = nullptr;
    const char* lf = nullptr;
    while (p < end) {
        cr = NextOf('\r', p, end, cr);
        lf = NextOf('\n', p, end, lf);
        const char* brk = std::min(cr, lf);
        line(std::string_view(p, brk - p));
        if (brk == end) break;
        p = brk + ((*brk == '\r' && brk + 1 < end && brk[1] == '\n') ? 2 : 1);
    }
}

}  // namespace

std::vector<std::string> SplitPageLines(std::string_view html) {
    std::vector<std::string> lines;
    ForEachLine(html, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void PageLines::AddLine(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
    starts_.push_back(text_.size());
}

void PageLines::Assign(std::string_view html) {
    text_.clear();
    starts_.assign(1, 0);
    // Room for the page and a break of two bytes every 64 bytes or so; the
    // buffer keeps its size for the next page.
    text_.reserve(html.size() + html.size() / 32 + 2);
    ForEachLine(html, [this](std::string_view line) { AddLine(line); });
}

void PageLines::SetLines(const std::vector<std::string>& lines) {
    text_.clear();
    starts_.assign(1, 0);
    for (const auto& line : lines) AddLine(line);
}

std::vector<std::string> PageLines::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(Count());
    for (int i = 0; i < Count(); ++i) lines.emplace_back((*this)[i]);
    return lines;
}

}  // namespace pelorin
