/*
 * Checks where the program keeps its settings and files, and how they are made on a first start.
 * UserFolders turns environment values into the user's folders, and a FileLayout then chooses
 * between those and the program's own folder. PrepareFiles acts on that choice and fills in what
 * is absent from the defaults. InstalledTree supplies a program folder, defaults and user folders
 * to work on; a layout reflects the disk when Layout() is called, so the tests change the tree
 * first and ask afterwards.
 */
#include "library/FileLayout.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "library/FavoritesStore.h"
#include "library/desktop/ProcessSpawn.h"
#include "tests/core/InstalledTree.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::EntriesIn;
using test::InstalledTree;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

// The permission bits with setuid, setgid and sticky. A failed stat is noted by EXPECT, since
// ASSERT cannot be used in a function that returns a value; the zeroed struct then gives mode 0.
unsigned Mode(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The two folders are decided separately, so one may come from its variable and the other from the
// default. Without an absolute home the defaults start at the root, as in "/.config".
TEST(UserFoldersTest, UnsetEmptyOrRelativeValuesFallBackToTheDefaults) {
    struct Case {
        const char *home, *config, *data;
        const char *wantConfig, *wantData;
    } cases[] = {
        {"/home/ayse", nullptr, nullptr, "/home/ayse/.config", "/home/ayse/.local/share"},
        {"/home/ayse", "", "", "/home/ayse/.config", "/home/ayse/.local/share"},
        {"/home/ayse", "conf", "./data", "/home/ayse/.config", "/home/ayse/.local/share"},
        {"/home/ayse", "/x/conf", "/y/data", "/x/conf", "/y/data"},
        {nullptr, nullptr, "/y/data", "/.config", "/y/data"},
        {"relative/home", nullptr, nullptr, "/.config", "/.local/share"},
    };
    for (const Case& c : cases) {
        const UserFolders user = UserFolders::FromValues(c.home, c.config, c.data);
        // Streaming a null char pointer is not allowed, so an unset value is printed as a word.
        EXPECT_EQ(user.configHome, fs::path(c.wantConfig)) << (c.config ? c.config : "(unset)");
        EXPECT_EQ(user.dataHome, fs::path(c.wantData)) << (c.data ? c.data : "(unset)");
    }
}

TEST(FolderWritableTest, NeedsTheOwnersWriteBitEvenForRootAndAFolder) {
    TempFolder folder;
    EXPECT_TRUE(FolderWritable(folder.Path()));
    EXPECT_EQ(EntriesIn(folder.Path()), 0) << "the probe file is removed";

    // Root can create files here whatever the mode says, so trying to write would not be enough to
    // give the expected false.
    fs::permissions(folder.Path(), fs::perms(0555));
    EXPECT_FALSE(FolderWritable(folder.Path()));
    // Write permission is needed again for the file made next.
    fs::permissions(folder.Path(), fs::perms(0755));

    WriteFileBytes(folder / "file", "x");
    EXPECT_FALSE(FolderWritable(folder / "file"));
    EXPECT_FALSE(FolderWritable(folder / "missing"));
}

// Beside the program only in a folder that may be written and has no
// installed data beside it: root may write in an installed program's folder.
TEST(FileLayoutTest, OnlyAWritableFolderThatIsNotInstalledKeepsTheFiles) {
    const struct {
        const char* name;
        bool binWritable;
        bool installedData;
        bool besideProgram;
    } cases[] = {
        {"portable copy", true, false, true},
        {"installed, the folder writable (root)", true, true, false},
        {"installed", false, true, false},
        {"read-only copy", false, false, false},
    };
    for (const auto& c : cases) {
        InstalledTree tree;
        tree.ProtectBin(!c.binWritable);
        // Without the defaults folder the tree counts as a copy that was not installed.
        if (!c.installedData) fs::remove_all(tree.Defaults());
        EXPECT_EQ(tree.Layout().besideProgram, c.besideProgram) << c.name;
    }
}

TEST(FileLayoutTest, AWritableProgramFolderKeepsEverythingBesideTheProgram) {
    InstalledTree tree;
    tree.ProtectBin(false);
    fs::remove_all(tree.Defaults());  // a portable copy
    const FileLayout layout = tree.Layout();
    EXPECT_TRUE(layout.besideProgram);
    EXPECT_EQ(layout.settingsFile, tree.Bin() / "pelorin.Ini");
    EXPECT_EQ(layout.filesFolder, tree.Bin());
    EXPECT_EQ(layout.programs, tree.Bin());
    EXPECT_EQ(layout.defaults, tree.Defaults());
    // With no module beside the program, the folder is lib/pelorin next to the program's folder:
    // for a program in /x/bin that is /x/lib/pelorin.
    EXPECT_EQ(layout.modulesFolder, tree.Bin().parent_path() / "lib/pelorin");

    // Nothing is made beside the program: the build puts the files there.
    SpawnRunner runner("");
    // Succeeds although the defaults are gone, because nothing has to be copied in this layout.
    EXPECT_TRUE(PrepareFiles(layout, runner));
    EXPECT_FALSE(fs::exists(tree.Bin() / "pelorin.Ini"));

    // A module beside the program is the one loaded, whoever owns the files.
    WriteFileBytes(tree.Bin() / "libpelorin-player.so", "");
    // The layout is asked for again because it looks for the module at that moment. An empty file
    // will do, so it is the name that counts.
    EXPECT_EQ(tree.Layout().modulesFolder, tree.Bin());
}

TEST(FileLayoutTest, AReadOnlyProgramFolderUsesTheXdgFoldersMadeFromTheDefaults) {
    InstalledTree tree;
    const FileLayout layout = tree.Layout();
    ASSERT_FALSE(layout.besideProgram);
    EXPECT_EQ(layout.settingsFile, tree.User().configHome / "pelorin/pelorin.Ini");
    EXPECT_EQ(layout.filesFolder, tree.User().dataHome / "pelorin");

    SpawnRunner runner("");
    EXPECT_TRUE(PrepareFiles(layout, runner));
    EXPECT_EQ(ReadFileBytes(layout.settingsFile), ReadFileBytes(tree.Defaults() / "pelorin.Ini"));
    EXPECT_EQ(ReadFileBytes(layout.filesFolder / "Bos.htm"),
              ReadFileBytes(tree.Defaults() / "Bos.htm"));
    for (const fs::path& folder : {layout.settingsFile.parent_path(), layout.filesFolder,
                                   tree.User().configHome, tree.User().dataHome}) {
        // The user's configuration and data folders are checked as well as the program's own
        // inside them: all are private to the user.
        EXPECT_EQ(Mode(folder), 0700u) << folder;
    }
    EXPECT_EQ(Mode(layout.settingsFile), 0600u);
    EXPECT_EQ(Mode(layout.filesFolder / "Bos.htm"), 0644u);
    EXPECT_EQ(EntriesIn(layout.filesFolder), 2) << "Bos.htm and Tarvesk.sys, no temporary file";
    // Opening the file shows that it is a working favourites file and not just a name in the
    // folder.
    FavoritesStore store;
    EXPECT_NO_THROW(store.Open(layout.filesFolder / "Tarvesk.sys"));

    // A second start keeps what the user has.
    WriteFileBytes(layout.settingsFile, "[LANG]\r\nLANGUAGE=ENG\r\n");
    // The content differs from the default, so copying the default again would be noticed.
    EXPECT_TRUE(PrepareFiles(layout, runner));
    EXPECT_EQ(ReadFileBytes(layout.settingsFile), "[LANG]\r\nLANGUAGE=ENG\r\n");
}

TEST(FileLayoutTest, WhatCannotBeMadeIsNamedAndTheRestIsMade) {
    InstalledTree tree;
    // Without the schema the favourites file cannot be created, and without Bos.htm there is
    // nothing to copy. The settings default stays, so that one file can still be made.
    fs::remove(tree.Defaults() / "favorites.sql");
    fs::remove(tree.Defaults() / "Bos.htm");
    const FileLayout layout = tree.Layout();
    SpawnRunner runner("");
    const Outcome prepared = PrepareFiles(layout, runner);
    EXPECT_FALSE(prepared);
    const std::string& problems = prepared.Error();
    // Both problems must be in the one text, so the first failure may not end the work. The path
    // named is the one beside the program, not the one in the defaults.
    EXPECT_NE(problems.find("cannot read " + (tree.Bin() / "Bos.htm").string()), std::string::npos)
        << problems;
    EXPECT_NE(problems.find("pelorin-favdb could not create"), std::string::npos) << problems;
    EXPECT_TRUE(fs::exists(layout.settingsFile));
    EXPECT_FALSE(fs::exists(layout.filesFolder / "Tarvesk.sys"));

    // A data "folder" that is a file.
    InstalledTree blocked;
    // A file now has the name of the folder to be made, so creating that folder must fail.
    fs::create_directories(blocked.User().dataHome);
    WriteFileBytes(blocked.User().dataHome / "pelorin", "");
    const Outcome blockedPrepared = PrepareFiles(blocked.Layout(), runner);
    const std::string& blockedProblems = blockedPrepared.Error();
    EXPECT_NE(blockedProblems.find("pelorin"), std::string::npos);
    EXPECT_TRUE(fs::exists(blocked.Layout().settingsFile)) << "the settings are made all the same";
}

}  // namespace
}  // namespace pelorin
