#pragma once
// What the fuzz targets share: the check that ends a run, and a scratch
// folder for one fuzzer process.
#include <cstdlib>
#include <filesystem>

#include "tests/core/TempFolder.h"

namespace pelorin::fuzz {

// A failed check aborts, which libFuzzer reports as a crash with its input.
inline void Require(bool ok) {
    if (!ok) abort();
}

// Made on first use and removed at exit. It lives in /dev/shm when there is
// one, so that the settings file's flushes cost nothing.
class FuzzFolder {
  public:
    static const std::filesystem::path& Path() {
        static const test::TempFolder folder(Base());
        return folder.Path();
    }

  private:
    static std::filesystem::path Base() {
        std::error_code ec;
        return std::filesystem::is_directory("/dev/shm", ec)
                   ? std::filesystem::path("/dev/shm")
                   : std::filesystem::temp_directory_path();
    }
};

}  // namespace pelorin::fuzz
