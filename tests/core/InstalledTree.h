#pragma once
// A program installed into a temporary root, as a package lays it out:
// ROOT/bin with the built set-up tool and demo server (as links) and a
// program file, ROOT/share/pelorin with the shipped defaults and schema, and
// the user's XDG folders under ROOT/home. The bin folder is made read-only
// (no write bit for its owner, which holds for root as well) once filled.
// Needs PELORIN_BIN_DIR and PELORIN_SOURCE_DIR, which the test targets define.
#include <filesystem>
#include <string>

#include "library/FileLayout.h"
#include "tests/core/TempFolder.h"

namespace pelorin::test {

class InstalledTree {
  public:
    InstalledTree() {
        namespace fs = std::filesystem;
        fs::create_directories(Bin());
        fs::create_directories(Defaults());
        for (const char* program : {"pelorin-favdb", "pelorin-demo-server"}) {
            fs::create_symlink(fs::path(PELORIN_BIN_DIR) / program, Bin() / program);
        }
        WriteFileBytes(Executable(), "");
        fs::copy_file(PELORIN_SOURCE_DIR "/app/data/pelorin.Ini", Defaults() / "pelorin.Ini");
        fs::copy_file(PELORIN_SOURCE_DIR "/app/data/Bos.htm", Defaults() / "Bos.htm");
        fs::copy_file(PELORIN_SOURCE_DIR "/library/schema/favorites.sql",
                      Defaults() / "favorites.sql");
        ProtectBin(true);
    }

    // Read-only (r-x) or writable again (rwx).
    void ProtectBin(bool readOnly) const {
        std::filesystem::permissions(
            Bin(), readOnly ? std::filesystem::perms(0555) : std::filesystem::perms(0755));
    }

    std::filesystem::path Bin() const { return root_ / "bin"; }
    std::filesystem::path Executable() const { return Bin() / "pelorin"; }
    std::filesystem::path Defaults() const { return root_ / "share/pelorin"; }
    UserFolders User() const { return {root_ / "home/config", root_ / "home/data"}; }
    static InstallPaths Install() { return {"../share/pelorin", "../lib/pelorin"}; }
    FileLayout Layout() const { return ChooseFileLayout(Executable(), User(), Install()); }

  private:
    TempFolder root_;
};

}  // namespace pelorin::test
