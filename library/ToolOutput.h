#pragma once
// Reading the download tool's output (standard output and error together)
// as text: lines end at "\n" or "\r", each is cut at kToolLineLimit bytes,
// and what the program keeps of it is its latest progress and its last
// error line.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin {

inline constexpr std::size_t kToolLineLimit = 4096;

// One progress line, e.g. "[download]  42.3% of ~ 3.20MiB at 1.23MiB/s ETA 00:03".
struct ToolProgress {
    std::optional<double> percent;  // none while the size is not known
    std::string size;               // as the tool writes it ("3.20MiB"); empty when unknown
    std::string speed;              // as the tool writes it ("1.23MiB/s"); empty when unknown
    std::string timeLeft;           // as the tool writes it ("00:03"); empty when unknown
    bool operator==(const ToolProgress&) const = default;
};

// The progress a line of the tool's output tells: a "[download]" line whose
// first word is a percentage or an amount; nothing for any other line.
std::optional<ToolProgress> ParseProgressLine(std::string_view line);

class ToolOutput {
  public:
    // The next bytes of the output; true when a progress line was among the
    // lines they finished.
    bool Take(std::string_view bytes);
    // The output ended: a last line without a line end counts too.
    bool End();

    const std::optional<ToolProgress>& Progress() const { return progress_; }
    // The last line that began with "ERROR:", in code page 1254 with escape
    // sequences and control characters taken out; empty when none came.
    const std::string& LastError() const { return lastError_; }

  private:
    bool Line();

    std::string line_;  // bytes of the current line, at most kToolLineLimit
    std::optional<ToolProgress> progress_;
    std::string lastError_;
};

}  // namespace pelorin
