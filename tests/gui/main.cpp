// GUI tests: one QApplication (off screen unless a platform is given) and
// one browser profile for the whole run, as the program has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QWebEngineProfile>
#include <cstring>
#include <optional>
#include <vector>

#include "app/Engine.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {
QWebEngineProfile* sharedProfile = nullptr;
}

QWebEngineProfile* SharedProfile() { return sharedProfile; }

// Every test ends in the folder the run started in, whatever order the tests
// run in: playing a file makes the program's folder the current one, and in a
// test that is a temporary folder, gone after it.
class KeepCurrentFolder : public ::testing::EmptyTestEventListener {
  public:
    void OnTestEnd(const ::testing::TestInfo&) override { QDir::setCurrent(start_); }

  private:
    const QString start_ = QDir::currentPath();
};

}  // namespace pelorin::test

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing |= std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery only lists the names; it needs no display and no engine.
    if (listing) return RUN_ALL_TESTS();

    // The engine refuses to run as root inside its sandbox.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
    }
    // A runtime folder of the run's own, readable by its owner alone (as
    // mkdtemp makes it), when the environment names none.
    std::optional<pelorin::test::TempFolder> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace();
        qputenv("XDG_RUNTIME_DIR", runtime->Path().c_str());
    }

    std::vector<char*> args = pelorin::PrepareEngine(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(count, args.data());
    pelorin::IdentifyApplication();
    // A test that closes the window must not end the event loops of the
    // tests after it.
    QApplication::setQuitOnLastWindowClosed(false);

    auto* profile = new QWebEngineProfile;
    pelorin::ConfigureProfile(profile);
    pelorin::test::sharedProfile = profile;
    ::testing::UnitTest::GetInstance()->listeners().Append(new pelorin::test::KeepCurrentFolder);
    const int result = RUN_ALL_TESTS();
    pelorin::test::sharedProfile = nullptr;
    delete profile;
    return result;
}
