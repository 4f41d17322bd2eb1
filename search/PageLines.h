#pragma once
// The page buffer: the HTML of the page last loaded, as lines, plus its page
// text (every line followed by CR LF). The lines are stretches of that one
// text, found only when a line is first asked for: the Google Video and
// Milliyet parsers search the text alone. Loading a page allocates nothing
// once the buffers have grown to a page's size, and position searches never
// copy the page.
#include <cstddef>
#include <cstdint>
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
    // As Assign, taking over html's storage where it can; html is left with
    // unspecified contents (the buffer's old storage, for reuse).
    void Take(std::string& html);
    void SetLines(const std::vector<std::string>& lines);
    void Clear() { SetLines({}); }

    // The page named its charset, so its text is code page bytes for
    // certain (Browser::DeclaresCharset): tidying then reads no UTF-8 in it.
    // Each new page starts without.
    void SetCharsetDeclared(bool declared) { charsetDeclared_ = declared; }
    bool CharsetDeclared() const { return charsetDeclared_; }

    std::vector<std::string> Lines() const;
    int Count() const {
        Index();
        return static_cast<int>(starts_.size()) - 1;
    }
    // Line `index` without its break; valid until the next change.
    std::string_view operator[](int index) const {
        Index();
        return std::string_view(text_).substr(starts_[index],
                                              starts_[index + 1] - starts_[index] - 2);
    }

    // Every line followed by CR LF.
    const std::string& Text() const { return text_; }

    // Bytes held for the page text and its line index.
    std::size_t MemoryBytes() const {
        return text_.capacity() + starts_.capacity() * sizeof(Offset);
    }

  private:
    void EndLastLine();
    void Index() const {
        if (!indexed_) BuildIndex();
    }
    void BuildIndex() const;
    void CheckIndexable() const;  // throws std::length_error past 4 GiB of text

    // 32-bit offsets: a line costs 4 bytes of index, which bounds a page of
    // bare line breaks to about six times its size (text with CR LF included).
    using Offset = std::uint32_t;

    std::string text_;
    // Where each line starts in text_, then text_'s size; built on demand.
    mutable std::vector<Offset> starts_{0};
    mutable bool indexed_ = true;
    bool charsetDeclared_ = false;
};

}  // namespace pelorin
