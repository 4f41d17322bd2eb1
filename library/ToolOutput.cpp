#include "library/ToolOutput.h"

#include <charconv>
#include <vector>

#include "settings/Codec.h"

namespace pelorin {
namespace {

constexpr char kEscape = '\x1B';

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// The number must fill the whole word before the sign: "42.3%" gives 42.3, "42.3x%" gives none.
std::optional<double> Percent(std::string_view word) {
    if (!word.ends_with('%')) return std::nullopt;
    word.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    // Written as a negation so that NaN, which from_chars accepts, fails too.
    if (!(value >= 0 && value <= 100)) return std::nullopt;
    return value;
}

// The word after `key`, or empty when there is none or it says "Unknown".
std::string After(const std::vector<std::string_view>& words, std::string_view key) {
    // Stopping one short keeps i + 1 in range; a key that is the last word gives empty.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == key && words[i + 1] != "Unknown") return std::string(words[i + 1]);
    }
    return {};
}

bool IsControl(char c) {
    // Tested as a code point because code page 1254 has printable characters, such as the euro
    // sign, at bytes 0x80 to 0x9F.
    const char32_t code = codec::CodePointOf(static_cast<unsigned char>(c));
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// A line of the tool's UTF-8 output as program text: colour and other
// escape sequences ("ESC [ ... final") go whole, other controls are dropped,
// a tab becomes a blank.
std::string PlainText(std::string_view utf8) {
    const std::string text = codec::Cp1254FromUtf8(utf8);
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == kEscape && i + 1 < text.size() && text[i + 1] == '[') {
            // The scan stops on the final byte and the loop's own ++i passes it; an unfinished
            // sequence swallows the rest of the line.
            i += 2;
            while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7E)) ++i;
        } else if (c == '\t') {
            plain += ' ';
        } else if (!IsControl(c)) {
            plain += c;
        }
    }
    return plain;
}

}  // namespace

std::optional<ToolProgress> ParseProgressLine(std::string_view line) {
    constexpr std::string_view kPrefix = "[download]";
    if (!line.starts_with(kPrefix)) return std::nullopt;
    const std::vector<std::string_view> words = Words(line.substr(kPrefix.size()));
    // "Destination: ..." and the other messages of the step begin with a letter.
    if (words.empty() || words.front().front() < '0' || words.front().front() > '9') {
        return std::nullopt;
    }
    ToolProgress progress;
    progress.percent = Percent(words.front());
    // "of 3.20MiB" or, while the tool guesses, "of ~ 3.20MiB".
    progress.size = After(words, "of");
    if (progress.size == "~") progress.size = After(words, "~");
    progress.speed = After(words, "at");
    progress.timeLeft = After(words, "ETA");
    return progress;
}

bool ToolOutput::Take(std::string_view bytes) {
    bool progressed = false;
    for (const char c : bytes) {
        if (c == '\n' || c == '\r') {
            // Line must run at every line end, even after progress was found, since it also
            // empties line_.
            progressed |= Line();
        } else if (line_.size() < kToolLineLimit) {
            line_ += c;
        }
    }
    return progressed;
}

bool ToolOutput::End() { return Line(); }

bool ToolOutput::Line() {
    const std::string text = PlainText(line_);
    line_.clear();
    if (text.starts_with("ERROR:")) lastError_ = text;
    std::optional<ToolProgress> progress = ParseProgressLine(text);
    if (!progress) return false;
    // Replaced whole: a speed or time missing from this line does not linger from the one before.
    progress_ = std::move(progress);
    return true;
}

}  // namespace pelorin
