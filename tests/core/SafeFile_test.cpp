#include "settings/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/core/FaultProcess.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Whatever stands at the path, the write leaves a plain file with the new
// bytes there, and a symbolic link's target (existing or not) is untouched.
TEST(SafeFile, ALinkAtThePathIsReplacedNotFollowed) {
    enum class Before { kNothing, kLongerFile, kLinkToFile, kDanglingLink, kRelativeLink };
    const struct {
        const char* name;
        Before before;
    } cases[] = {
        {"no file", Before::kNothing},
        {"a longer file", Before::kLongerFile},
        {"a link to another file", Before::kLinkToFile},
        {"a link to a missing file", Before::kDanglingLink},
        {"a relative link", Before::kRelativeLink},
    };
    const std::string victimText = "not yours to change\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        // The link's target lives in a folder of its own, so it does not add to the entry count
        // taken of the first folder.
        test::TempFolder elsewhere;
        const fs::path path = folder / "IMG.Jpg";
        const fs::path victim = elsewhere / "victim";
        switch (c.before) {
            case Before::kNothing:
                break;
            case Before::kLongerFile:
                // The old file's 1000 bytes are far more than the 10 written later, so a write
                // that forgot to shorten the file would leave old bytes at the end.
                test::WriteFileBytes(path, std::string(1000, 'o'));
                break;
            case Before::kLinkToFile:
                test::WriteFileBytes(victim, victimText);
                fs::create_symlink(victim, path);
                break;
            case Before::kDanglingLink:
                fs::create_symlink(victim, path);
                break;
            case Before::kRelativeLink:
                test::WriteFileBytes(folder / "victim", victimText);
                // A relative link is resolved from the folder that holds it, so this victim has to
                // stand beside the link and not in the other folder.
                fs::create_symlink("victim", path);
                break;
        }
        // The s suffix keeps the bytes after the NUL; a plain literal would end at "new\xFF" when
        // turned into a string. The result is empty on success and carries the error otherwise.
        EXPECT_FALSE(WriteFileNoFollow(path, "new\xFF\0bytes"s));
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(test::ReadFileBytes(path), "new\xFF\0bytes"s);
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
        if (c.before == Before::kLinkToFile) {
            EXPECT_EQ(test::ReadFileBytes(victim), victimText);
        }
        if (c.before == Before::kDanglingLink) {
            EXPECT_FALSE(fs::exists(victim));
        }
        if (c.before == Before::kRelativeLink) {
            EXPECT_EQ(test::ReadFileBytes(folder / "victim"), victimText);
        }
        // Only the relative link case has two names, the written file and its victim; in the
        // others the written file stands alone.
        EXPECT_EQ(test::EntriesIn(folder.Path()), c.before == Before::kRelativeLink ? 2 : 1)
            << "a temporary file was left behind";
    }
}

// The target ends as it was or as the new file, whole and with the mode
// asked for (whatever the umask), and no temporary file stays: a fill that
// fails, or a target that must not exist but does, leaves it alone.
TEST(SafeFile, WriteSafelyPlacesAWholeFileOrNothing) {
    using Step = FileWriteFailure::Step;
    enum class Before { kNothing, kFile, kDanglingLink };
    const struct {
        const char* name;
        Before before;
        Placing placing;
        // What the fill returns: 0 lets it write, any other value makes it fail with that errno
        // before writing a byte.
        int fillError;
        // Empty when the call must succeed; the error column is compared only when a failure came
        // back.
        std::optional<Step> failedStep;
        int error;
    } cases[] = {
        {"new file", Before::kNothing, Placing::kReplace, 0, std::nullopt, 0},
        {"a file replaced", Before::kFile, Placing::kReplace, 0, std::nullopt, 0},
        {"a link replaced", Before::kDanglingLink, Placing::kReplace, 0, std::nullopt, 0},
        {"the fill fails", Before::kFile, Placing::kReplace, ENOSPC, Step::kWrite, ENOSPC},
        {"made when missing", Before::kNothing, Placing::kIfMissing, 0, std::nullopt, 0},
        {"a file kept", Before::kFile, Placing::kIfMissing, 0, Step::kPlace, EEXIST},
        {"a link kept", Before::kDanglingLink, Placing::kIfMissing, 0, Step::kPlace, EEXIST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const fs::path path = folder / "pelorin.Ini";
        // Never created, so the link to it dangles. If it exists after the call, the write went
        // through the link.
        const fs::path victim = folder / "victim";
        if (c.before == Before::kFile) test::WriteFileBytes(path, "old");
        if (c.before == Before::kDanglingLink) fs::create_symlink(victim, path);
        // A fill reports 0 for success or an errno value, which WriteSafely must hand on
        // unchanged: the ENOSPC row expects the same number back in failure->error.
        const auto fill = [&](int fd, const fs::path&) {
            return c.fillError ? c.fillError : ::write(fd, "new", 3) == 3 ? 0 : errno;
        };
        // Mode 0604 lets others read but not the group, so a file left at a common mode such as
        // 0600 or 0644 fails the check below.
        const auto failure = WriteSafely(path, {0604, c.placing, Keeping::kKept}, fill);
        // Must stop the test on a mismatch, because the next block dereferences failedStep
        // whenever there is a failure.
        ASSERT_EQ(failure.has_value(), c.failedStep.has_value());
        if (failure) {
            EXPECT_EQ(failure->step, *c.failedStep);
            EXPECT_EQ(failure->error, c.error);
        }
        if (!failure) {
            EXPECT_EQ(test::ReadFileBytes(path), "new");
            // symlink_status looks at the path itself, so a link left in place could not pass by
            // showing its target's mode.
            EXPECT_EQ(fs::symlink_status(path).permissions(), fs::perms(0604));
        } else if (c.before == Before::kFile) {
            EXPECT_EQ(test::ReadFileBytes(path), "old");
        } else {
            EXPECT_TRUE(fs::is_symlink(path));
        }
        EXPECT_FALSE(fs::exists(victim));
        // Each row ends with one name: the new file, the old file or the link that was kept.
        EXPECT_EQ(test::EntriesIn(folder.Path()), 1) << "a temporary file was left behind";
    }
}

// In a folder the user may not write in, a writable file there is still
// rewritten in place, and a link there is refused instead of followed.
TEST(SafeFile, AFolderThatTakesNoNewFileStillRefusesToFollowALink) {
    test::TempFolder folder;
    test::TempFolder elsewhere;
    const fs::path plain = folder / "IMG.Jpg";
    const fs::path link = folder / "Tarvesk.htm";
    const fs::path victim = elsewhere / "victim";
    test::WriteFileBytes(plain, "old old old");
    test::WriteFileBytes(victim, "victim");
    fs::create_symlink(victim, link);
    // Both files are open to everyone while the folders are 0755. The other account can then write
    // the plain file but make no new one beside it, and a refusal to write the link cannot come
    // from the victim's own mode.
    fs::permissions(plain, fs::perms(0666));
    fs::permissions(victim, fs::perms(0666));
    fs::permissions(folder.Path(), fs::perms(0755));
    fs::permissions(elsewhere.Path(), fs::perms(0755));

    bool dropped = false;
    // The problems come back as text and are compared outside, where an empty report means that
    // both writes went as expected.
    const std::string report = test::RunUnprivileged(
        [&] {
            std::string problems;
            if (const auto failure = WriteFileNoFollow(plain, "new")) {
                problems += "plain file: error " + std::to_string(failure->error) + "; ";
            }
            const auto failure = WriteFileNoFollow(link, "new");
            if (!failure) problems += "the link was written; ";
            return problems;
        },
        dropped);
    if (report == test::kCannotDrop) GTEST_SKIP() << "root here cannot switch to nobody";
    // Without the switch of account the folder takes new files as usual, so the case under test
    // never arises.
    if (!dropped) GTEST_SKIP() << "the owner may write in the folder";
    EXPECT_EQ(report, "");
    // The old text had 11 bytes and the new one has 3, so this also shows that the rewrite in
    // place cut the file short.
    EXPECT_EQ(test::ReadFileBytes(plain), "new");
    EXPECT_EQ(test::ReadFileBytes(victim), "victim");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::EntriesIn(folder.Path()), 2);
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

namespace fs = std::filesystem;

using test::EntriesIn;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

// A failed stat gives false, the same answer as two different file systems.
bool SameFileSystem(const fs::path& a, const fs::path& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// A finished download moved over the file the user chose to replace: the
// old file stays until the new one is whole in its place, on one file system
// and across two.
// A rename would put a plain file in place of whatever stands at the path:
// only a plain file (or a link to one) is replaced, or a missing one made.
TEST(SafeFile, OnlyAPlainFileMayBeReplaced) {
    test::TempFolder folder;
    test::WriteFileBytes(folder / "plain", "x");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
    fs::create_directory(folder / "folder");
    fs::create_symlink(folder / "plain", folder / "to-plain");
    fs::create_symlink(folder / "pipe", folder / "to-pipe");
    const struct {
        fs::path path;
        bool replaceable;
    } cases[] = {
        {folder / "plain", true}, {folder / "missing", true},  {folder / "to-plain", true},
        {folder / "pipe", false}, {folder / "to-pipe", false}, {folder / "folder", false},
        {"/dev/null", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MayReplace(c.path), c.replaceable) << c.path;
}

// A finished download moved over the file the user chose to replace: the
// old file stays until the new one is whole in its place, on one file system
// and across two.
TEST(MoveIntoPlace, ReplacesOnlyWithAWholeFile) {
    TempFolder target;
    // Made inside the target folder, which puts it on the same file system and adds one name to
    // each count of that folder.
    TempFolder sameDisk(target.Path());
    TempFolder otherDisk(fs::path("/dev/shm"));
    for (TempFolder* from : {&sameDisk, &otherDisk}) {
        SCOPED_TRACE(from->Path().string());
        // When /dev/shm is on the target's file system, the second round would only repeat the
        // first.
        if (from == &otherDisk && SameFileSystem(target.Path(), otherDisk.Path())) continue;
        WriteFileBytes(target / "video.flv", "old");
        WriteFileBytes(*from / "video.flv", "new video");
        ::chmod((*from / "video.flv").c_str(), 0640);
        EXPECT_EQ(MoveIntoPlace(*from / "video.flv", target / "video.flv"), 0);
        EXPECT_EQ(ReadFileBytes(target / "video.flv"), "new video");
        // The source was set to 0640, and that mode must arrive with the file even when the move
        // has to copy the bytes, since a rename cannot cross file systems.
        EXPECT_EQ(fs::status(target / "video.flv").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_FALSE(fs::exists(*from / "video.flv"));
        EXPECT_EQ(EntriesIn(target.Path()), 2) << "the file and the folder sameDisk";
    }

    // A copy across file systems that fails part way (here: what is to be
    // moved cannot be read) leaves both files as they were.
    if (SameFileSystem(target.Path(), otherDisk.Path())) GTEST_SKIP() << "no second file system";
    WriteFileBytes(target / "kept.flv", "old");
    // A directory can be opened for reading, but reading bytes from it fails with EISDIR, which
    // makes the copy fail after it has begun.
    fs::create_directory(otherDisk / "unreadable");
    EXPECT_EQ(MoveIntoPlace(otherDisk / "unreadable", target / "kept.flv"), EISDIR);
    EXPECT_EQ(ReadFileBytes(target / "kept.flv"), "old");
    EXPECT_TRUE(fs::exists(otherDisk / "unreadable"));
    // The three names are video.flv from the rounds above, the sameDisk folder and kept.flv.
    EXPECT_EQ(EntriesIn(target.Path()), 3);
}

}  // namespace
}  // namespace pelorin
