#pragma once
// Which folder holds which of the program's files. A program whose folder
// may be written (the build folder, a portable copy) keeps its files beside
// itself. An installed one (its installed data, ../share/pelorin, stands
// beside its folder) or one in a folder the user may not write keeps the
// settings in $XDG_CONFIG_HOME/pelorin and the favourites database and the
// scratch files in $XDG_DATA_HOME/pelorin, made on first start from the
// defaults installed with it, whoever runs it (root too).
#include <filesystem>
#include <string>

#include "settings/Result.h"

namespace pelorin {

class CommandRunner;

// The user's base folders, after the XDG rules.
struct UserFolders {
    std::filesystem::path configHome;  // $XDG_CONFIG_HOME, else $HOME/.config
    std::filesystem::path dataHome;    // $XDG_DATA_HOME, else $HOME/.local/share

    // From the variables' values (null when unset). A value that is empty or
    // not an absolute path counts as unset, as the XDG rules say.
    static UserFolders FromValues(const char* home, const char* configHome, const char* dataHome);
    static UserFolders FromProcess();
};

// Where the installation puts things, relative to the executables' folder.
struct InstallPaths {
    std::filesystem::path data;     // the defaults and the schema ("../share/pelorin")
    std::filesystem::path modules;  // the video player's module ("../lib/pelorin")

    // The paths this build installs to.
    static InstallPaths Built();
};

struct FileLayout {
    bool besideProgram = true;           // the files are in the executable's folder
    std::filesystem::path settingsFile;  // pelorin.Ini
    // The favourites database Tarvesk.sys, the empty page Bos.htm and the
    // scratch files (IMG.Jpg, Tarvesk.htm).
    std::filesystem::path filesFolder;
    std::filesystem::path modulesFolder;  // libpelorin-player.so
    std::filesystem::path defaults;       // installed pelorin.Ini, Bos.htm, favorites.sql
    std::filesystem::path programs;       // pelorin-favdb, pelorin-demo-server
};

// Whether the program may keep its files in `folder`: it is a folder that
// MayWrite allows, and a probe file can really be made there (a read-only
// mount, say).
bool FolderWritable(const std::filesystem::path& folder);

// The layout for the program at `executable`; beside the program the
// settings file is named after the executable (IniPathForExecutable).
FileLayout ChooseFileLayout(const std::filesystem::path& executable, const UserFolders& user,
                            const InstallPaths& install);

// Makes what is missing of the layout away from the program: the folders
// (mode 0700), the settings file (0600: it may hold an API key) and Bos.htm
// copied from the defaults, and the favourites database made by
// pelorin-favdb from the installed schema, run through `runner`. Files that
// exist are left as they are; beside the program nothing is done (the build
// puts the files there). A failure when something could not be made: what,
// a line each (UTF-8); the rest is made all the same.
Outcome PrepareFiles(const FileLayout& layout, CommandRunner& runner);

}  // namespace pelorin
