#pragma once
// A search state for parser tests: settings in a temporary folder, and hooks
// that count how often the window would have been asked to do something.
#include <string>
#include <vector>

#include "search/SearchContext.h"
#include "tests/core/TempFolder.h"

namespace pelorin::test {

inline std::string Fixture(const std::string& name) {
    return ReadFileBytes(std::filesystem::path(PELORIN_TEST_DATA) / name);
}

class TestContext : public BasicSearchContext {
  public:
    explicit TestContext(const TempFolder& folder)
        : BasicSearchContext(IniFile(folder / "pelorin.Ini")) {
        Results().Open();
    }

    void ProcessMessages() override { ++pumps; }
    // The row is stored by now: found by its key, it takes a picture.
    void LoadPicture(std::uint64_t row) override {
        const int index = Results().IndexOf(row);
        pictureAddresses.push_back(index < 0 ? "(not stored)" : Results().Row(index).RESIM);
        Results().SetPicture(row, "JPEG");
    }

    void Load(const std::string& html) { Pages().Assign(html); }
    void LoadLines(std::vector<std::string> lines) { Pages().SetLines(std::move(lines)); }

    int pumps = 0;
    std::vector<std::string> pictureAddresses;
};

}  // namespace pelorin::test
