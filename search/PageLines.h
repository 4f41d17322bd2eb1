#pragma once
// The page buffer: the HTML of the page last loaded, as lines, plus its page
// text (every line followed by CR LF), built once per change so that position
// searches never copy the page.
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

// Splits at CR LF, lone CR and lone LF; no empty line after a final break; a
// NUL ends the text.
std::vector<std::string> SplitPageLines(std::string_view html);

class PageLines {
public:
    void Assign(std::string_view html) { SetLines(SplitPageLines(html)); }
    void SetLines(std::vector<std::string> lines);
    void Clear() { SetLines({}); }

    const std::vector<std::string>& Lines() const { return lines_; }
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int index) const { return lines_[index]; }

    // Every line followed by CR LF.
    const std::string& Text() const { return text_; }

private:
    std::vector<std::string> lines_;
    std::string text_;
};

}  // namespace pelorin
