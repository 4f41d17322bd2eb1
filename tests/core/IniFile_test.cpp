/*
 * Reads and writes settings files in temporary folders and compares the values returned and the
 * exact bytes left on disk. ReadOrStoreDefault may write as well as read: when the entry is
 * missing or empty it stores the default and returns it. WriteIni sets one entry and leaves the
 * other lines as they were, and both report a failed write as a PelorinError with the full path.
 * The tests on the fixture share one path and plant its text directly, while the plain tests build
 * their own folders for links, permission bits, changes between reads and private keys.
 */
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <chrono>

#include "settings/Codec.h"
#include "settings/Error.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

class IniFileTest : public ::testing::Test {
  protected:
    void Write(const std::string& text) { WriteFileBytes(path_, text); }
    std::string Text() const { return ReadFileBytes(path_); }

    test::TempFolder folder_;
    // The members are built in this order, each from the one before. The file itself does not
    // exist until a test or a write makes it.
    std::filesystem::path path_ = folder_ / "pelorin.Ini";
    IniFile ini_{path_};
};

TEST_F(IniFileTest, MissingFileGivesDefaultAndStoresIt) {
    EXPECT_EQ(ini_.ReadOrStoreDefault("LTR", "Find", "Bulunan: "), "Bulunan: ");
    // The other default shows that this answer comes from the file: the first call stored its own,
    // with the blank at its end.
    EXPECT_EQ(ini_.ReadOrStoreDefault("LTR", "Find", "other"), "Bulunan: ");
    EXPECT_EQ(ini_.ReadOrStoreDefault("ltr", "FIND", "other"), "Bulunan: ");  // names ignore case
}

TEST_F(IniFileTest, EmptyValueIsReplacedByTheDefault) {
    Write("[LTR]\nFind=\nStop=x\n");
    EXPECT_EQ(ini_.ReadOrStoreDefault("LTR", "Find", "Bulunan"), "Bulunan");
    // The default goes into the line that is there, so no second Find line appears.
    EXPECT_EQ(Text(), "[LTR]\nFind=Bulunan\nStop=x\n");
}

TEST_F(IniFileTest, StoredValueIsReturnedWithoutWriting) {
    // The blanks around the equals sign and after ENG are not part of the value, but they must
    // stay in the file.
    const std::string text = "; comment\r\n[LANG]\r\nLANGUAGE = ENG \r\n";
    Write(text);
    const auto before = std::filesystem::last_write_time(path_);
    EXPECT_EQ(ini_.ReadOrStoreDefault("lang", "language", "TR"), "ENG");
    EXPECT_EQ(Text(), text);
    // The bytes alone would not show a rewrite with the same text; the time does.
    EXPECT_EQ(std::filesystem::last_write_time(path_), before);
}

TEST_F(IniFileTest, WriteThenReadGivesTheValueWhateverItsBlanksAndQuotes) {
    // Values that plain trimming or a careless parser would change: blanks at the ends, quotes, an
    // equals sign and a semicolon, and bytes that are not valid UTF-8. The first round creates the
    // file, later ones replace the value.
    for (const std::string value :
         {"Bulunan: ", "  two sides  ", "\"quoted\"", "a=b;c", "\xDD\xFE"}) {
        ini_.WriteIni("L", "k", value);
        EXPECT_EQ(ini_.ReadOrStoreDefault("L", "k", "default"), value);
    }
}

TEST_F(IniFileTest, WriteKeepsEveryOtherLine) {
    Write(
        "; settings\n\n[LANG]\nLANGUAGE=TR\n\n[LTR]\n; texts\nSearch=Video Ara\n  "
        "\n[X]\nFind=old\n");
    ini_.WriteIni("LANG", "language", "ENG");         // existing key, original spelling kept
    ini_.WriteIni("LTR", "Stop", "Bitti");            // new key: end of its section
    ini_.WriteIni("LENG", "Search", "Search video");  // new section: end of file
    // Stop goes after the last line of [LTR] that has text, so the line of two blanks stays
    // between it and [X]. Find in [X] is untouched.
    EXPECT_EQ(Text(),
              "; settings\n\n[LANG]\nLANGUAGE=ENG\n\n[LTR]\n; texts\nSearch=Video Ara\nStop=Bitti\n"
              "  \n[X]\nFind=old\n[LENG]\nSearch=Search video\n");
}

TEST_F(IniFileTest, KeepsTheFilesLineBreaksAndALastLineWithoutOne) {
    Write("[A]\r\nk=1");
    // The last line has no break, so one must be added before the new key, or the two would run
    // together as "k=1n=2". It is CR LF, as in the line above.
    ini_.WriteIni("A", "n", "2");
    ini_.WriteIni("B", "m", "3");
    EXPECT_EQ(Text(), "[A]\r\nk=1\r\nn=2\r\n[B]\r\nm=3\r\n");
}

TEST_F(IniFileTest, CommentsAndOtherSectionsDoNotMatch) {
    Write("[A]\n;Find=comment\n[B]\nFind=b\n[A]\nFind=second\n");
    // The search ends with the first section of that name: "second" in the later [A] is not found,
    // and the default is stored in the earlier one.
    EXPECT_EQ(ini_.ReadOrStoreDefault("A", "Find", "d"), "d");  // the first [A] gets it
    EXPECT_EQ(ini_.ReadOrStoreDefault("B", "Find", "x"), "b");
    EXPECT_EQ(Text(), "[A]\n;Find=comment\nFind=d\n[B]\nFind=b\n[A]\nFind=second\n");
}

TEST_F(IniFileTest, SurvivesGarbageLongLinesAndNoLineBreaks) {
    using namespace std::string_literals;
    std::string garbage(1 << 20, 'x');
    // The s suffix makes a std::string of the full length; as a plain C string the text would end
    // at its first NUL.
    garbage += "=\r\r\n\0[\xFF]\n]]==[[\n[LTR\n=value\n\0"s;
    garbage += std::string(300000, '[');  // and no line break at the end
    Write(garbage);
    EXPECT_EQ(ini_.ReadOrStoreDefault("LTR", "Find", "Bulunan"), "Bulunan");
    EXPECT_EQ(ini_.ReadOrStoreDefault("LTR", "Find", "other"), "Bulunan");
    // The old bytes must still be the start of the file, so the new entry may only be added after
    // them.
    EXPECT_EQ(Text().substr(0, garbage.size()), garbage);
}

TEST_F(IniFileTest, WriteLeavesNoTemporaryFileBehind) {
    ini_.WriteIni("A", "k", "v");
    ini_.WriteIni("A", "k", "w");
    // The first write creates the file and the second replaces it; the one entry is the settings
    // file itself.
    EXPECT_EQ(test::EntriesIn(path_.parent_path()), 1);
}

// What a write does to the file that is there: a read-only file is refused
// (also for root, who could write it), a symbolic link is written through to
// its target and stays a link, and the file keeps its permission bits.
TEST(IniFile, WriteRespectsTheExistingFilesModeAndLinks) {
    namespace fs = std::filesystem;
    // Where the real file lies: at the path itself, or in the folder "real" and reached through
    // one link or two.
    enum class Link { kNone, kAbsolute, kRelative, kChain };
    const struct {
        const char* name;
        fs::perms mode;
        Link link;
        bool refused;
    } cases[] = {
        {"read-only 0444", fs::perms(0444), Link::kNone, true},
        {"read-only 0400", fs::perms(0400), Link::kNone, true},
        {"read-only behind a link", fs::perms(0444), Link::kAbsolute, true},
        {"mode 0640 kept", fs::perms(0640), Link::kNone, false},
        {"mode 0600 kept", fs::perms(0600), Link::kNone, false},
        {"absolute link", fs::perms(0644), Link::kAbsolute, false},
        {"relative link", fs::perms(0640), Link::kRelative, false},
        {"link to a link", fs::perms(0644), Link::kChain, false},
    };
    const std::string original = "[LANG]\r\nLANGUAGE=TR\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        fs::create_directory(folder / "real");
        const fs::path target = folder / "real" / "settings.Ini";
        WriteFileBytes(target, original);
        fs::permissions(target, c.mode);
        const fs::path path = folder / "pelorin.Ini";
        switch (c.link) {
            case Link::kNone:
                // The file is moved to the path with its mode, which leaves "real" empty.
                fs::rename(target, path);
                break;
            case Link::kAbsolute:
                fs::create_symlink(target, path);
                break;
            case Link::kRelative:
                // A relative target counts from the link's own folder, not from the current
                // directory of the process.
                fs::create_symlink("real/settings.Ini", path);
                break;
            case Link::kChain:
                fs::create_symlink("settings.Ini", folder / "real" / "hop.Ini");
                fs::create_symlink(folder / "real" / "hop.Ini", path);
                break;
        }
        // The file that holds the bytes; its text and mode are checked here, whichever name the
        // write used.
        const fs::path file = c.link == Link::kNone ? path : target;
        const IniFile ini(path);
        if (c.refused) {
            try {
                ini.WriteIni("LANG", "LANGUAGE", "ENG");
                // Unlike FAIL, this does not return, so the remaining checks and cases still run.
                ADD_FAILURE() << "no error";
            } catch (const PelorinError& e) {
                // The error names the path IniFile was given, even where the refused file is
                // behind a link.
                EXPECT_EQ(e.what(), "Unable to write to " + path.string());
            }
            // Find is not in the file, so this read has to store its default and meets the same
            // refusal.
            EXPECT_THROW(ini.ReadOrStoreDefault("LTR", "Find", "Bulunan"), PelorinError);
            EXPECT_EQ(ReadFileBytes(file), original);
        } else {
            ASSERT_NO_THROW(ini.WriteIni("LANG", "LANGUAGE", "ENG"));
            EXPECT_EQ(ReadFileBytes(file), "[LANG]\r\nLANGUAGE=ENG\r\n");
            EXPECT_EQ(ini.ReadOrStoreDefault("LANG", "LANGUAGE", "TR"), "ENG");
        }
        EXPECT_EQ(fs::status(file).permissions(), c.mode);
        if (c.link != Link::kNone) {
            EXPECT_TRUE(fs::is_symlink(path)) << "the link was replaced";
            EXPECT_TRUE(fs::equivalent(path, target));
        }
        // No temporary file left in either folder.
        EXPECT_EQ(test::EntriesIn(folder.Path()), 2);
        // The chain has settings.Ini and hop.Ini there, a single link only settings.Ini, and
        // without a link the file was moved out.
        const int inReal = c.link == Link::kNone ? 0 : c.link == Link::kChain ? 2 : 1;
        EXPECT_EQ(test::EntriesIn(folder / "real"), inReal);
    }
}

// A file left alone for a few seconds has its text reused between reads;
// every kind of change must still show at the next read. The reader's clock
// is moved on instead of waiting; the file system's is not, so each change
// the test makes gets a time of its own, as a change made after the file
// settled would.
TEST(IniFile, EveryChangeToASettledFileShowsAtTheNextRead) {
    namespace fs = std::filesystem;
    using std::chrono::seconds;
    test::TempFolder folder;
    const fs::path path = folder / "pelorin.Ini";
    seconds ahead{0};
    // The clock holds ahead by reference, so a later assignment to it moves the time this reader
    // sees.
    const IniFile ini(path, [&] { return std::chrono::system_clock::now() + ahead; });
    // Starts an hour back and gains a second with each write, so two writes close together never
    // share a time.
    auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto write = [&](const std::string& text) {
        WriteFileBytes(path, text);
        fs::last_write_time(path, stamp += seconds(1));
    };
    write("[L]\nk=aaa\nm=xxx\n");
    ahead = seconds(10);
    EXPECT_EQ(ini.ReadOrStoreDefault("L", "k", "d"), "aaa");
    EXPECT_EQ(ini.ReadOrStoreDefault("l", "K", "d"), "aaa");
    EXPECT_EQ(ini.ReadOrStoreDefault("L", "m", "d"), "xxx");
    write("[L]\nk=aaa\nm=yyy\n");  // in place, same size
    // The new text has as many bytes as the old, so the size cannot give the change away.
    EXPECT_EQ(ini.ReadOrStoreDefault("L", "m", "d"), "yyy");
    EXPECT_EQ(ini.ReadOrStoreDefault("L", "k", "d"), "aaa");
    write("[L]\nk=bbb\nm=yyy\n");
    EXPECT_EQ(ini.ReadOrStoreDefault("L", "K", "d"), "bbb");
    const IniFile other(path);
    // Written by a second object, so ini hears nothing of it and must notice from the file. No
    // stamp is set here, so the file's time is the real one.
    other.WriteIni("L", "k", "ccc");
    EXPECT_EQ(ini.ReadOrStoreDefault("L", "k", "d"), "ccc");
    // Now the file just written looks settled to the reader too.
    ahead = seconds(20);
    EXPECT_EQ(ini.ReadOrStoreDefault("L", "k", "d"), "ccc");
    // Moved away, and a new file written where it was.
    fs::rename(path, path.string() + ".old");
    write("[L]\nk=eee\nm=yyy\n");
    EXPECT_EQ(ini.ReadOrStoreDefault("L", "k", "d"), "eee");
    fs::remove(path);
    // Text remembered from the removed file must not answer; the default does.
    EXPECT_EQ(ini.ReadOrStoreDefault("L", "k", "d"), "d");
}

// A settings file that holds a secret (a live source's key) is its owner's
// alone after every write, whatever the write changes, and after
// KeepSecretsPrivate for a key typed in by hand; other files keep their mode.
TEST(IniFile, AFileHoldingASecretIsKeptPrivate) {
    namespace fs = std::filesystem;
    // Cases with a section do one WriteIni, the others call KeepSecretsPrivate. Where a key is
    // held the group's and others' bits go and the owner's stay: 0640 becomes 0600 and 0440
    // becomes 0400. A key of blanks only counts as none, and Host and Pages are no secrets, so
    // those files keep 0644.
    const struct {
        const char* name;
        const char* before;  // nullptr: no file
        fs::perms mode;
        const char* section;  // nullptr: no write, KeepSecretsPrivate
        const char* key;
        const char* value;
        fs::perms after;
    } cases[] = {
        {"key held, other entry written", "[YOUTUBEAPI]\nKey=AIza\n", fs::perms(0644), "LANG",
         "LANGUAGE", "ENG", fs::perms(0600)},
        {"key held, a host written", "[YOUTUBEAPI]\nKey=AIza\n", fs::perms(0640), "HOSTS",
         "Youtube", "www.youtube.com", fs::perms(0600)},
        {"key written", "[LANG]\nLANGUAGE=TR\n", fs::perms(0644), "YOUTUBEAPI", "KEY", "AIza",
         fs::perms(0600)},
        {"key written to a new file", nullptr, fs::perms(0), "YOUTUBEAPI", "Key", "AIza",
         fs::perms(0600)},
        {"owner's read-only bit kept", "[YOUTUBEAPI]\nKey=AIza\n", fs::perms(0440), nullptr,
         nullptr, nullptr, fs::perms(0400)},
        {"key typed in by hand", "[YOUTUBEAPI]\nKey=AIza\n", fs::perms(0644), nullptr, nullptr,
         nullptr, fs::perms(0600)},
        {"empty key", "[YOUTUBEAPI]\nKey= \n", fs::perms(0644), "LANG", "LANGUAGE", "ENG",
         fs::perms(0644)},
        {"a live source with no secret", "[DAILYMOTION]\nHost=h\nPages=2\n", fs::perms(0644),
         "LANG", "LANGUAGE", "ENG", fs::perms(0644)},
        {"no key, by hand", "[LANG]\nLANGUAGE=TR\n", fs::perms(0664), nullptr, nullptr, nullptr,
         fs::perms(0664)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const IniFile ini(folder / "pelorin.Ini");
        // Without text there is no file, and the mode in the case is not used.
        if (c.before) {
            WriteFileBytes(ini.Path(), c.before);
            fs::permissions(ini.Path(), c.mode);
        }
        if (c.section) {
            ASSERT_NO_THROW(ini.WriteIni(c.section, c.key, c.value));
        } else {
            // True is also expected where there is no key and nothing to change.
            EXPECT_TRUE(ini.KeepSecretsPrivate());
        }
        EXPECT_EQ(fs::status(ini.Path()).permissions(), c.after);
    }
}

TEST(IniFile, FailedWriteNamesTheFullPathInCodePage1254) {
    test::TempFolder folder;
    // A folder where the file should be: it can be neither read nor replaced,
    // whoever runs the test.
    const auto path = folder / "ayarlar\xC5\x9F.Ini";
    std::filesystem::create_directory(path);
    const IniFile ini(path);
    // The folder's name has a two-byte UTF-8 letter, which is the single byte FE in code page
    // 1254, so the raw path would not match.
    const std::string expected = "Unable to write to " + codec::Cp1254FromUtf8(path.string());
    try {
        ini.ReadOrStoreDefault("LANG", "LANGUAGE", "TR");
        FAIL() << "no error";
    } catch (const PelorinError& e) {
        EXPECT_EQ(e.what(), expected);
    }
    EXPECT_THROW(ini.WriteIni("LANG", "LANGUAGE", "TR"), PelorinError);
    // A write does not create a missing parent folder.
    EXPECT_THROW(IniFile(folder / "missing" / "x.Ini").WriteIni("A", "k", "v"), PelorinError);
}

TEST(IniFile, RelativePathIsReportedInFull) {
    // The folder does not exist, so the write must fail, and the message must put the current
    // directory before the path.
    const IniFile ini(std::filesystem::path("no-such-folder-here") / "p.Ini");
    try {
        ini.WriteIni("A", "k", "v");
        FAIL() << "no error";
    } catch (const PelorinError& e) {
        EXPECT_EQ(e.what(),
                  "Unable to write to " +
                      (std::filesystem::current_path() / "no-such-folder-here/p.Ini").string());
    }
}

TEST(IniFile, PathBesideTheExecutable) {
    // Only the last extension of the file name is replaced: "a.b.c" gives "a.b.Ini". A dot in a
    // folder's name, as in "v1.2", does not count, and a name without an extension gets one added.
    const struct {
        const char* executable;
        const char* ini;
    } cases[] = {
        {"/opt/x/pelorin", "/opt/x/pelorin.Ini"},
        {"/opt/x/Pelorin.exe", "/opt/x/Pelorin.Ini"},
        {"/opt/v1.2/pelorin", "/opt/v1.2/pelorin.Ini"},
        {"/opt/a.b.c", "/opt/a.b.Ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(IniPathForExecutable(c.executable), c.ini);
}

}  // namespace
}  // namespace pelorin
