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

}  // namespace

// Jumps from break to break with memchr, each kind of break looked up once
// per stretch: a result page is long lines of markup, and this runs for
// every page of a search.
std::vector<std::string> SplitPageLines(std::string_view html) {
    const auto nul = html.find('\0');
    if (nul != std::string_view::npos) html = html.substr(0, nul);
    std::vector<std::string> lines;
    const char* p = html.data();
    const char* const end = p + html.size();
    const char* cr = nullptr;
    const char* lf = nullptr;
    while (p < end) {
        cr = NextOf('\r', p, end, cr);
        lf = NextOf('\n', p, end, lf);
        const char* brk = std::min(cr, lf);
        if (brk == end) {
            lines.emplace_back(p, end - p);
            break;
        }
        lines.emplace_back(p, brk - p);
        p = brk + ((*brk == '\r' && brk + 1 < end && brk[1] == '\n') ? 2 : 1);
    }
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
