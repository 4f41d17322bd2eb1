#include "library/FileLayout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "library/ProcessSpawn.h"
#include "settings/IniFile.h"
#include "settings/SafeFile.h"
#include "settings/Text.h"

#ifndef PELORIN_DATA_FROM_BIN
#define PELORIN_DATA_FROM_BIN "../share/pelorin"
#endif
#ifndef PELORIN_MODULES_FROM_BIN
#define PELORIN_MODULES_FROM_BIN "../lib/pelorin"
#endif

namespace pelorin {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "pelorin";
constexpr const char* kPlayerModule = "libpelorin-player.so";

fs::path AbsoluteOr(const char* value, const fs::path& fallback) {
    if (value && *value == '/') return value;
    return fallback;
}

std::string ErrnoText(int error) { return std::strerror(error); }

// Makes `folder` and its missing parents with mode 0700; an existing folder
// keeps its mode.
bool MakeFolders(const fs::path& folder, std::string& problems) {
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) == 0 || errno == EEXIST) continue;
        problems += "cannot create " + made.string() + ": " + ErrnoText(errno) + "\n";
        return false;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        problems += folder.string() + " is not a folder\n";
        return false;
    }
    return true;
}

// Copies `from` to `to` with `mode` unless `to` exists. The copy is linked
// into place whole, so a start that runs at the same time never sees half a
// file, and a file made meanwhile stays.
void CopyIfMissing(const fs::path& from, const fs::path& to, mode_t mode, std::string& problems) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return;
    const Result<std::string> bytes = ReadWholeFile(from);
    if (!bytes) {
        problems += "cannot read " + from.string() + "\n";
        return;
    }
    const std::optional<FileWriteFailure> failure =
        WriteSafely(to, *bytes, {mode, Placing::kIfMissing, Keeping::kKept});
    if (!failure || (failure->step == FileWriteFailure::Step::kPlace && failure->error == EEXIST)) {
        return;
    }
    const char* what =
        failure->step == FileWriteFailure::Step::kWrite ? "cannot write " : "cannot create ";
    problems += what + to.string() + ": " + ErrnoText(failure->error) + "\n";
}

// The installed default `name`, else the one in the program's own folder (a
// copy of the build folder that may not be written).
fs::path DefaultFile(const FileLayout& layout, const char* name) {
    std::error_code ec;
    const fs::path installed = layout.defaults / name;
    if (fs::exists(installed, ec)) return installed;
    return layout.programs / name;
}

}  // namespace

UserFolders UserFolders::FromValues(const char* home, const char* configHome,
                                    const char* dataHome) {
    // Without a usable HOME the folders are relative to the root, as the
    // XDG defaults would be for an empty home.
    const fs::path user = AbsoluteOr(home, "/");
    return {AbsoluteOr(configHome, user / ".config"), AbsoluteOr(dataHome, user / ".local/share")};
}

UserFolders UserFolders::FromProcess() {
    return FromValues(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"),
                      std::getenv("XDG_DATA_HOME"));
}

InstallPaths InstallPaths::Built() { return {PELORIN_DATA_FROM_BIN, PELORIN_MODULES_FROM_BIN}; }

bool FolderWritable(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || !MayWrite(folder)) return false;
    std::string probe = (folder / ".pelorin-probe.XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

FileLayout ChooseFileLayout(const fs::path& executable, const UserFolders& user,
                            const InstallPaths& install) {
    FileLayout layout;
    const fs::path folder = executable.parent_path();
    layout.programs = folder;
    layout.defaults = (folder / install.data).lexically_normal();
    std::error_code ec;
    // A build or a portable copy has the module beside the program.
    layout.modulesFolder = fs::exists(folder / kPlayerModule, ec)
                               ? folder
                               : (folder / install.modules).lexically_normal();
    // Root may write in /usr/bin, but the settings of whoever runs an
    // installed program belong in that user's folders, never beside it.
    const bool installed = fs::is_directory(layout.defaults, ec);
    layout.besideProgram = !installed && FolderWritable(folder);
    if (layout.besideProgram) {
        layout.settingsFile = IniPathForExecutable(executable);
        layout.filesFolder = folder;
    } else {
        layout.settingsFile = user.configHome / kFolderName / "pelorin.Ini";
        layout.filesFolder = user.dataHome / kFolderName;
    }
    return layout;
}

std::string PrepareFiles(const FileLayout& layout, CommandRunner& runner) {
    std::string problems;
    if (layout.besideProgram) return problems;
    if (MakeFolders(layout.settingsFile.parent_path(), problems)) {
        CopyIfMissing(DefaultFile(layout, "pelorin.Ini"), layout.settingsFile, 0600, problems);
    }
    if (MakeFolders(layout.filesFolder, problems)) {
        CopyIfMissing(DefaultFile(layout, "Bos.htm"), layout.filesFolder / "Bos.htm", 0644,
                      problems);
        const fs::path favourites = layout.filesFolder / "Tarvesk.sys";
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(favourites, ec))) {
            const fs::path schema = layout.defaults / "favorites.sql";
            const bool made = runner
                                  .Run({(layout.programs / "pelorin-favdb").string(),
                                        schema.string(), favourites.string()})
                                  .has_value();
            if (!made) problems += "pelorin-favdb could not create " + favourites.string() + "\n";
        }
    }
    if (!problems.empty()) problems.pop_back();
    return problems;
}

}  // namespace pelorin
