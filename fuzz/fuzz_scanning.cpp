// The page split and the scanning operations on arbitrary pages. The input is
// a marker (FuzzedDataProvider's escaped string, ended by "\" and one more
// byte), then the page; start positions come from the input's last bytes.
// Bul, Bul2, FindMarker and TabCoz are checked against the plain rules they
// stand for.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/FuzzKit.h"
#include "search/PageLines.h"
#include "search/Scanning.h"

namespace {

using namespace pelorin;
using fuzz::Require;

// First line at or after `start` holding the marker, by the rule's own loop.
int PlainBul(const PageLines& lines, int start, const std::string& marker) {
    int i = start;
    bool found = false;
    while (i < lines.Count() && !found) {
        found = i >= 0 && !marker.empty() && lines[i].find(marker) != std::string::npos;
        ++i;
    }
    return i - 1;
}

// The rule as written: copy the text from the start on, search the copy.
long PlainBul2(const PageLines& lines, long start, const std::string& marker) {
    const std::string& text = lines.Text();
    if (start < 1) start = 1;
    if (start > static_cast<long>(text.size())) return 0;
    if (marker.empty()) return 0;
    const std::size_t at = text.substr(static_cast<std::size_t>(start - 1)).find(marker);
    return at == std::string::npos ? 0 : static_cast<long>(at) + start;
}

std::string PlainTabCoz(const std::string& line) {
    std::string result;
    const long length = static_cast<long>(line.size());
    long scan = 1;
    while (scan < length) {
        if (line.compare(static_cast<std::size_t>(scan - 1), 2, "\">") != 0) {
            ++scan;
            continue;
        }
        const long item = scan + 2;
        long close = item;
        while (close < length && line.compare(static_cast<std::size_t>(close - 1), 4, "</A>") != 0)
            ++close;
        if (close >= length) break;
        result +=
            line.substr(static_cast<std::size_t>(item - 1), static_cast<std::size_t>(close - item));
        result += ',';
        scan = close + 4;
    }
    return result;
}

void CheckSplit(const PageLines& pages) {
    std::string joined;
    for (const std::string& line : pages.Lines()) {
        Require(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
        joined += line + "\r\n";
    }
    Require(joined == pages.Text());
    Require(SplitPageLines(pages.Text()) == pages.Lines());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string marker = in.ConsumeRandomLengthString(32);
    const int lineStart = in.ConsumeIntegralInRange<int>(0, 600);
    const long textStart = in.ConsumeIntegralInRange<long>(-2, 70000);
    const long cutCount = in.ConsumeIntegralInRange<long>(-2, 70000);
    PageLines pages;
    pages.Assign(in.ConsumeRemainingBytesAsString());
    CheckSplit(pages);

    Require(Bul(pages, lineStart, marker) == PlainBul(pages, lineStart, marker));
    const long at = Bul2(pages, textStart, marker);
    Require(at == PlainBul2(pages, textStart, marker));
    const std::string& text = pages.Text();
    for (const std::size_t from :
         {std::size_t{0}, static_cast<std::size_t>(std::max(textStart, 0L)), text.size() / 2,
          text.size() - std::min(text.size(), marker.size()), text.size(), text.size() + 1}) {
        Require(FindMarker(text, marker, from) == text.find(marker, from));
    }

    const std::string stretch = Cut(pages.Text(), at == 0 ? textStart : at, cutCount);
    Require(stretch.size() <= static_cast<std::size_t>(std::max(cutCount, 0L)));
    Require(MetinDuzenle(stretch).size() <= stretch.size());
    for (const std::string& line : pages.Lines()) {
        Require(TabCoz(line) == PlainTabCoz(line));
    }
    return 0;
}
