#pragma once
// The page buffer: the HTML of the page last loaded, as lines, plus its page
// text (every line followed by CR LF). The lines are stretches of that one
// text, so loading a page allocates nothing once the buffer has grown to a
// page's size, and position searches never copy the page.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

// Splits at CR LF, lone CR and lone LF; no empty line after a final break; a
// NUL ends the text.
std::vector<std::string> SplitPageLines(std::string_view html);

class PageLines {
public:
    void Assign(std::string_view html);
    void SetLines(const std::vector<std::string>& lines);
    void Clear() { SetLines({}); }

    std::vector<std::string> Lines() const;
    int Count() const { return static_cast<int>(starts_.size()) - 1; }
    // Line `index` without its break; valid until the next change.
    std::string_view operator[](int index) const {
        return std::string_view(text_).substr(starts_[index],
                                              starts_[index + 1] - starts_[index] - 2);
    }

    // Every line followed by CR LF.
    const std::string& Text() const { return text_; }

private:
    bool TakeCrLfPage(std::string_view html);
    void AddLine(std::string_view line);

    std::string text_;
    // Where each line starts in text_, then text_'s size.
    std::vector<std::size_t> starts_{0};
};

}  // namespace pelorin
