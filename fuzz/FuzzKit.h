#pragma once
// A scratch folder for one fuzzer process, made on first use and removed at
// exit. It lives in /dev/shm when there is one, so that the settings file's
// flushes cost nothing.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace pelorin::fuzz {

class FuzzFolder {
  public:
    static const std::filesystem::path& Path() {
        static const FuzzFolder folder;
        return folder.path_;
    }

  private:
    FuzzFolder() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "pelorin-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) abort();
        path_ = pattern;
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    std::filesystem::path path_;
};

}  // namespace pelorin::fuzz
