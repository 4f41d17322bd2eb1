#pragma once
// What the window remembers between runs, in section STATE of the settings
// file: its place and size, whether it was maximised, the tree node last
// picked, the two search options, the FLV page's folder, the result
// grid's column widths and the live search's choices. Written once, when the window closes; a value
// that is missing or out of its range reads as not remembered.
#include <optional>
#include <string>
#include <vector>

namespace pelorin {

class IniFile;

struct SavedState {
    struct Geometry {
        int left = 0, top = 0, width = 0, height = 0;
    };
    static constexpr int kMaxExtent = 100000;  // pixels, either way
    static constexpr std::size_t kMaxColumns = 64;

    std::optional<Geometry> geometry;  // the normal (not maximised) geometry
    bool maximised = false;
    std::string node;  // the node's name (ASCII), see TfMain
    std::optional<bool> ch1, ch2;
    std::string flvFolder;     // UTF-8 path; empty: none
    std::vector<int> columns;  // widths by column; 0: not remembered
    // The live search's choices by their names ("views", "week", ...);
    // empty: not remembered.
    std::string liveSort, liveDate, liveDuration;

    // Looks the values up; nothing is written.
    static SavedState Read(const IniFile& settings);
    // All values in one replacement of the file. A folder whose name code
    // page 1254 cannot hold is not remembered. Throws PelorinError when the
    // file cannot be written.
    void Write(const IniFile& settings) const;
};

}  // namespace pelorin
