// The desktop's rules without a desktop: when the screensaver is kept off,
// what a later start hands over and how the bytes are read, which look the
// settings and the desktop choose, and the section [DESKTOP].
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "desktop/Appearance.h"
#include "desktop/DesktopSettings.h"
#include "desktop/InstanceHandover.h"
#include "desktop/ScreenAwake.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using S = PlaybackState;

// Both calls go into one list, so a case checks their order as well as their number. The reason is
// part of the entry, as in "inhibit r".
struct RecordingInhibitor : Inhibitor {
    void Inhibit(const std::string& reason) override { calls.push_back("inhibit " + reason); }
    void Release() override { calls.push_back("release"); }
    std::vector<std::string> calls;
};

TEST(ScreenAwakeTest, OneInhibitionWhilePlaying) {
    struct Case {
        std::vector<S> states;
        std::vector<std::string> calls;
        // Used twice: against Inhibiting() while the object lives, and to tell whether its end
        // still has something to release.
        bool inhibitingAfter;
    };
    const Case cases[] = {
        {{S::kPlaying}, {"inhibit r"}, true},
        // The same state again asks nothing more.
        {{S::kPlaying, S::kPlaying}, {"inhibit r"}, true},
        {{S::kPlaying, S::kPaused}, {"inhibit r", "release"}, false},
        {{S::kPlaying, S::kStopped, S::kPlaying}, {"inhibit r", "release", "inhibit r"}, true},
        {{S::kPaused, S::kStopped}, {}, false},
    };
    for (const Case& c : cases) {
        // Declared outside the block because ScreenAwake still calls Release() on it while being
        // destroyed.
        RecordingInhibitor inhibitor;
        {
            ScreenAwake awake(inhibitor);
            for (S state : c.states) awake.Follow(state, "r");
            EXPECT_EQ(inhibitor.calls, c.calls);
            EXPECT_EQ(awake.Inhibiting(), c.inhibitingAfter);
            // Emptied so that the last check sees only what the destructor does. After playing
            // alone that is one "release"; after playing and pausing it is nothing, so a second
            // release would show.
            inhibitor.calls.clear();
        }
        // Gone (the program's exit): let go of what it held.
        EXPECT_EQ(inhibitor.calls, c.inhibitingAfter ? std::vector<std::string>{"release"}
                                                     : std::vector<std::string>{});
    }
}

TEST(InstanceHandoverTest, TheWordsOfTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {{}, {}},
        {{"video.mp4"}, {"/home/u/v/video.mp4"}},
        {{"../x.flv"}, {"/home/u/x.flv"}},
        {{"/abs/a.mkv"}, {"/abs/a.mkv"}},
        {{"https://example.org/watch?v=1"}, {"https://example.org/watch?v=1"}},
        {{"file:///tmp/a.mp4"}, {"file:///tmp/a.mp4"}},
        // Options are left out, and the values of Qt's options that take one.
        {{"--new-instance", "-style", "fusion", "-reverse", "a.mp4"}, {"/home/u/v/a.mp4"}},
        {{"--platform", "xcb", "b.mp4"}, {"/home/u/v/b.mp4"}},
        // After "--" a name that starts with "-" is a file.
        {{"--", "-odd.mp4"}, {"/home/u/v/-odd.mp4"}},
        // Not a scheme: a colon in a file's name.
        {{"1:2://x"}, {"/home/u/v/1:2:/x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HandoverWords(c.args, "/home/u/v"), c.words) << c.args.size();
    }
}

TEST(InstanceHandoverTest, MessagesReadBackAndBadOnesRefused) {
    // Letters of two bytes, a space and an empty word in the middle: the length must count bytes,
    // and an empty word must not end the list early.
    const std::vector<std::string> words = {"/home/u/ş ö.mp4", "", "https://a/?b=c"};
    const std::string bytes = EncodeHandover(words);
    const DecodedHandover whole = DecodeHandover(bytes);
    EXPECT_EQ(whole.status, DecodedHandover::kComplete);
    EXPECT_EQ(whole.words, words);
    // No words at all is still a whole message, not one that waits for more.
    EXPECT_EQ(DecodeHandover(EncodeHandover({})).status, DecodedHandover::kComplete);
    // Each part of a message, as it arrives, is only incomplete.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // The count starts at 0: no bytes yet is incomplete, not bad. That lets a reader ask the
        // decoder before its first recv, as the server thread below does.
        EXPECT_EQ(DecodeHandover(bytes.substr(0, n)).status, DecodedHandover::kIncomplete) << n;
    }

    std::string manyWords;
    // The "<=" makes one word more than the limit. The NUL that ends a word is added as a string
    // of length one, because a literal "w\0" would stop before it.
    for (size_t i = 0; i <= kMaxHandoverWords; ++i) manyWords += "w" + std::string(1, '\0');
    // The header holds a name, the version 1, the length of what follows and a line end. 1234567
    // is refused with nothing after it, so the length is judged before waiting for the bytes. The
    // message with too many words states its true length, which leaves their number as its only
    // fault.
    const std::string bad[] = {
        "GET / HTTP/1.0\r\n",
        "PELORIN-OPEN 2 0\n",
        "PELORIN-OPEN 1 x\n",
        "PELORIN-OPEN 1 \n",
        "PELORIN-OPEN 1 1234567\n",
        bytes + "more",           // longer than it says
        "PELORIN-OPEN 1 3\nabc",  // a word without its end
        "PELORIN-OPEN 1 " + std::to_string(manyWords.size()) + "\n" + manyWords,
        std::string(kMaxHandoverBytes + 1, 'P'),
    };
    for (const std::string& b : bad) {
        // Only the start is printed, since the last message is longer than kMaxHandoverBytes.
        EXPECT_EQ(DecodeHandover(b).status, DecodedHandover::kBad) << b.substr(0, 30);
    }
}

// A refusal is an empty path. The later steps change one thing at a time about a folder that was
// just accepted, so each refusal has a single cause.
TEST(InstanceHandoverTest, TheSocketOnlyInAFolderOfThisUsersAlone) {
    test::TempFolder runtime;  // 0700, as mkdtemp makes it
    EXPECT_EQ(InstanceSocketPath(runtime.Path()), runtime.Path() / "pelorin-instance");
    EXPECT_TRUE(InstanceSocketPath("").empty());
    EXPECT_TRUE(InstanceSocketPath("relative/folder").empty());
    EXPECT_TRUE(InstanceSocketPath(runtime.Path() / "missing").empty());
    ASSERT_EQ(::chmod(runtime.Path().c_str(), 0755), 0);
    EXPECT_TRUE(InstanceSocketPath(runtime.Path()).empty());
    // Private again, so the link below is refused for being a link and not for the mode of the
    // folder it leads to.
    ASSERT_EQ(::chmod(runtime.Path().c_str(), 0700), 0);
    fs::create_symlink(runtime.Path(), runtime.Path() / "link");
    EXPECT_TRUE(InstanceSocketPath(runtime.Path() / "link").empty());
}

// A socket listening at `path`.
int Listen(const fs::path& path) {
    // The caller closes the descriptor and removes the file. Closing leaves the socket's file
    // behind, and a second bind to the same path would fail.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // EXPECT and not ASSERT: a fatal check returns without a value, which gtest allows only in
    // functions returning void.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // From here on the kernel completes connections by itself, before anybody calls accept.
    EXPECT_EQ(::listen(fd, 1), 0);
    return fd;
}

TEST(InstanceHandoverTest, HandingOverToWhatListens) {
    test::TempFolder runtime;
    const fs::path socket = InstanceSocketPath(runtime.Path());
    const std::chrono::milliseconds time{2000};
    // Nothing there, or a file left by a program that has ended.
    EXPECT_EQ(HandOver(socket, {"a"}, time), Handover::kNoInstance);
    EXPECT_FALSE(InstanceListening(socket));
    ::close(Listen(socket));
    // The file is still there but nobody listens, so connecting fails. It must count as no
    // instance, or a program that ended badly would block the later starts.
    EXPECT_EQ(HandOver(socket, {"a"}, time), Handover::kNoInstance);
    EXPECT_FALSE(InstanceListening(socket));
    fs::remove(socket);

    struct Case {
        std::string answer;
        Handover expected;
    };
    const Case cases[] = {
        {"OK\n", Handover::kDelivered},
        {"NO\n", Handover::kRefused},
        {"", Handover::kRefused},  // closed without a word
    };
    for (const Case& c : cases) {
        // It listens before the thread and the call begin, so their order does not matter: a
        // connection that comes early waits in the backlog.
        const int listener = Listen(socket);
        std::string got;
        bool peerChecked = false;
        // Plays the running program. It writes `got` and `peerChecked` by reference, so the test
        // reads them only after join().
        std::thread server([&] {
            const int connection = ::accept(listener, nullptr, nullptr);
            peerChecked = PeerIsThisUser(connection);
            char buffer[256];
            // A stream may split the message, so bytes are gathered until the decoder stops asking
            // for more. A bad message, a closed connection or an error ends the loop too.
            while (DecodeHandover(got).status == DecodedHandover::kIncomplete) {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                got.append(buffer, static_cast<size_t>(n));
            }
            ::send(connection, c.answer.data(), c.answer.size(), MSG_NOSIGNAL);
            ::close(connection);
        });
        EXPECT_EQ(HandOver(socket, {"/v/a.mp4"}, time), c.expected) << c.answer;
        server.join();
        ::close(listener);
        fs::remove(socket);
        EXPECT_TRUE(peerChecked);
        // The words arrive whole in the refused cases as well: the result rests on the answer, not
        // on the sending.
        EXPECT_EQ(DecodeHandover(got).words, std::vector<std::string>{"/v/a.mp4"});
    }

    // A listener that never answers: the start gives up in its time.
    const int silent = Listen(socket);
    EXPECT_TRUE(InstanceListening(socket));
    const auto start = std::chrono::steady_clock::now();
    // The connection succeeds without an accept, so somebody is there. Silence therefore counts as
    // a refusal and not as kNoInstance.
    EXPECT_EQ(HandOver(socket, {"x"}, std::chrono::milliseconds(200)), Handover::kRefused);
    // Ten times the 200 ms asked for, which leaves room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ::close(silent);
}

TEST(AppearanceTest, TheLookFromTheSettingAndTheDesktop) {
    using C = AppearanceChoice;
    struct Case {
        C choice;
        std::optional<std::uint32_t> portal;
        const char* theme;
        Look look;
    };
    // The setting wins over the desktop, and the portal's 1 (dark) or 2 (light) wins over the
    // theme. In a theme's name "dark" counts in either case, but only as a part of its own:
    // "Arc-Dark-solid" has it, "Darkish" does not.
    const Case cases[] = {
        {C::kLight, 1, "Adwaita-dark", Look::kLight},
        {C::kDark, 2, "Adwaita", Look::kDark},
        {C::kSystem, 1, "Adwaita", Look::kDark},
        {C::kSystem, 2, "Adwaita-dark", Look::kLight},
        // No preference in the portal, or no portal: the theme's name.
        {C::kSystem, 0, "Adwaita-dark", Look::kDark},
        {C::kSystem, std::nullopt, "Breeze-Dark", Look::kDark},
        {C::kSystem, std::nullopt, "Adwaita:dark", Look::kDark},
        {C::kSystem, std::nullopt, "Arc-Dark-solid", Look::kDark},
        {C::kSystem, std::nullopt, "Darkish", Look::kLight},
        {C::kSystem, std::nullopt, "", Look::kLight},
        {C::kSystem, 7, "Adwaita", Look::kLight},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseLook(c.choice, c.portal, c.theme), c.look) << c.theme;
    }
    // Blanks around the word and its case do not matter; an empty or unknown word leaves the
    // choice to the desktop.
    for (const auto& [text, choice] :
         std::vector<std::pair<const char*, C>>{{"light", C::kLight},
                                                {" Dark ", C::kDark},
                                                {"system", C::kSystem},
                                                {"", C::kSystem},
                                                {"purple", C::kSystem}}) {
        EXPECT_EQ(ParseAppearance(text), choice) << text;
    }
}

TEST(AppearanceTest, TheGtkThemesName) {
    test::TempFolder config;
    EXPECT_EQ(GtkThemeName("Adwaita:dark", config.Path()), "Adwaita:dark");
    EXPECT_EQ(GtkThemeName(nullptr, config.Path()), "");  // no settings.ini
    fs::create_directories(config / "gtk-3.0");
    // The blanks around "=" and the carriage return must not become part of the name.
    test::WriteFileBytes(config / "gtk-3.0" / "settings.ini",
                         "[Settings]\ngtk-theme-name = Arc\r\n");
    // An empty name counts like a null one: the file is asked.
    EXPECT_EQ(GtkThemeName("", config.Path()), "Arc");
    test::WriteFileBytes(config / "gtk-3.0" / "settings.ini",
                         "[Settings]\ngtk-theme-name=Arc\ngtk-application-prefer-dark-theme=1\n");
    // The preference for dark is added to the name as "-dark", a form that ChooseLook takes for a
    // dark theme.
    EXPECT_EQ(GtkThemeName(nullptr, config.Path()), "Arc-dark");
}

TEST(DesktopSettingsTest, TheSectionAndItsDefaults) {
    test::TempFolder folder;
    // One object serves both reads, so the second must find what was written to the file in
    // between.
    const IniFile ini(folder / "pelorin.Ini");
    DesktopSettings read = DesktopSettings::Read(ini);  // no file: the defaults
    EXPECT_TRUE(read.mediaControls);
    EXPECT_TRUE(read.notifications);
    EXPECT_EQ(read.appearance, AppearanceChoice::kSystem);
    test::WriteFileBytes(
        folder / "pelorin.Ini",
        "[DESKTOP]\r\nMediaControls=0\r\nNotifications=yes\r\nAppearance=dark\r\n");
    read = DesktopSettings::Read(ini);
    EXPECT_FALSE(read.mediaControls);
    EXPECT_TRUE(read.notifications);  // only "0" turns it off
    EXPECT_EQ(read.appearance, AppearanceChoice::kDark);
    // Reading wrote nothing.
    EXPECT_EQ(test::ReadFileBytes(folder / "pelorin.Ini"),
              "[DESKTOP]\r\nMediaControls=0\r\nNotifications=yes\r\nAppearance=dark\r\n");
}

}  // namespace
}  // namespace pelorin
