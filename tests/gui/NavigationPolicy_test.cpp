// Where the program's views may go: web pages and the program's own two
// local pages, whether the program or a page asks; links that ask for a new
// window go to the default browser; local pages read no other local file.
#include <QDesktopServices>
#include <QUrl>

#include "settings/qt/WebView.h"
#include "settings/text/Codec.h"
#include "tests/core/LocalServer.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

namespace fs = std::filesystem;

// Records the addresses the desktop would be asked to open for a scheme.
class DesktopHandler : public QObject {
    Q_OBJECT
  public:
    explicit DesktopHandler(const QString& scheme) : scheme_(scheme) {
        QDesktopServices::setUrlHandler(scheme_, this, "Open");
    }
    ~DesktopHandler() override { QDesktopServices::unsetUrlHandler(scheme_); }
    Q_INVOKABLE void Open(const QUrl& url) { opened << url.toString(); }

    QStringList opened;

  private:
    QString scheme_;
};

std::string FileUrl(const fs::path& file) {
    return QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded().toStdString();
}

class NavigationPolicyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFileBytes(exe / "Bos.htm", "<html><body>blank</body></html>");
        WriteFileBytes(exe / "Tarvesk.htm", "<html><body>player</body></html>");
        WriteFileBytes(exe / "other.htm", "<html><script>document.title='other'</script></html>");
        WriteFileBytes(exe / "secret.txt", "secret");
        auto& http = server.Http();
        http.Get("/start", [](const auto&, auto& res) {
            res.set_content("<html><body>start</body></html>", "text/html");
        });
        http.Get("/done", [](const auto&, auto& res) {
            res.set_content("<html><body>done</body></html>", "text/html");
        });
        // A link that fills the page and asks for a new window.
        http.Get("/links", [](const auto& req, auto& res) {
            res.set_content("<html><body style='margin:0'><a target=_blank href='" +
                                req.get_param_value("to") +
                                "' style='display:block;width:100%;height:400px'>x</a>"
                                "<script>document.addEventListener('mousedown', () => "
                                "document.title = 'down')</script>"
                                "</body></html>",
                            "text/html");
        });
        // One click opens an empty window, and writes into it a script that
        // would leave for another address at once and keep running.
        http.Get("/writer", [](const auto&, auto& res) {
            res.set_content(
                "<html><body style='margin:0'><div style='width:100%;height:400px'>x</div>"
                "<script>document.addEventListener('mousedown', () => {"
                " const w = window.open('');"
                " if (w) { w.document.write(\"<script>setInterval(() => fetch('/ping'), 50);"
                " location.href = '/written-away';<\\/script>\"); w.document.close(); }"
                " document.title = 'down'; })</script></body></html>",
                "text/html");
        });
        http.set_keep_alive_timeout(1);  // the engine keeps its connections open
        server.Start();
        rules = std::make_shared<NavigationRules>(NavigationRules{
            {exe / "Bos.htm", exe / "Tarvesk.htm"},
            [this](const std::string& address) { outside.push_back(address); },
        });
        view = std::make_unique<WebView>(SharedProfile(), nullptr, rules);
        view->resize(400, 300);
    }

    void Load(const std::string& address) {
        view->Navigate(address);
        ASSERT_TRUE(WaitUntil([&] { return view->ReadyState() == 4; }, 15000));
    }

    // Loads `page` (one that sets its title to "down" on a mouse press) and
    // clicks near its top left corner once the page has drawn itself.
    void Click(const std::string& page) {
        Load(page);
        // A click reaches the page only once it has drawn its frames.
        bool drawn = false;
        view->Page()->SetConsoleListener(
            [&](const QString& message) { drawn = message == u"drawn"; });
        view->page()->runJavaScript(QStringLiteral(
            "requestAnimationFrame(() => requestAnimationFrame(() => console.log('drawn')))"));
        EXPECT_TRUE(WaitUntil([&] { return drawn; }, 15000));
        view->Page()->SetConsoleListener(nullptr);
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_TRUE(WaitUntil(
            [&] { return RunScript(view.get(), QStringLiteral("document.title")) == u"down"; },
            15000));
    }

    TempFolder exe;
    HttpServer server;
    std::shared_ptr<NavigationRules> rules;
    std::vector<std::string> outside;
    std::unique_ptr<WebView> view;
};

TEST_F(NavigationPolicyTest, RulesTable) {
    const std::string local = FileUrl(exe / "Bos.htm");
    const struct {
        std::string address;
        bool allowed;
    } cases[] = {
        {"http://maker.example/Pelorin/Help.asp", true},
        {"https://maker.example/", true},
        {"HTTP://MAKER.EXAMPLE/x", true},
        {local, true},
        {local + "?YER=PLAYER#top", true},
        {FileUrl(exe / "Tarvesk.htm"), true},
        {FileUrl(exe / "sub/../Bos.htm"), true},
        {FileUrl(exe / "other.htm"), false},
        {FileUrl(exe / "bos.htm"), false},
        {"file:///etc/passwd", false},
        {"file://remote.example/share/Bos.htm", false},
        {"http:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"about:blank", false},
        {"blob:http://maker.example/1", false},
        {"view-source:http://maker.example/", false},
        {"ftp://maker.example/", false},
        {"mailto:someone@example.com", false},
        {"chrome://gpu", false},
        {"qrc:/pictures/pelorin.png", false},
        {"pelorintest:run", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(rules->Allows(QUrl(QString::fromStdString(c.address))), c.allowed);
    }
}

TEST_F(NavigationPolicyTest, TheProgramsOwnNavigationsFollowTheRules) {
    DesktopHandler desktop(QStringLiteral("pelorintest"));
    Load(server.Url("/start"));
    for (const std::string& address :
         {std::string("javascript:document.title='ran'"), std::string("file:///etc/hostname"),
          FileUrl(exe / "other.htm"), std::string("data:text/html,x"),
          std::string("pelorintest:run"), codec::Cp1254FromUtf8((exe / "secret.txt").string())}) {
        SCOPED_TRACE(address);
        view->Navigate(address);
        // Refused: the load has ended at once, with no document.
        EXPECT_EQ(view->ReadyState(), 4);
        EXPECT_FALSE(view->Document().has_value());
    }
    Load(server.Url("/done"));  // anything refused would have come before this
    EXPECT_EQ(view->LocationURL(), server.Url("/done"));
    EXPECT_NE(RunScript(view.get(), QStringLiteral("document.title")), u"ran");
    EXPECT_TRUE(desktop.opened.isEmpty());

    // The program's own pages load, given as a path or as a file address.
    Load(codec::Cp1254FromUtf8((exe / "Bos.htm").string()));
    EXPECT_EQ(view->LocationURL(), FileUrl(exe / "Bos.htm"));
    Load(FileUrl(exe / "Tarvesk.htm"));
    EXPECT_EQ(view->LocationURL(), FileUrl(exe / "Tarvesk.htm"));
}

// A local page that sends the view elsewhere: what the rules refuse never
// leaves the page, so its next step still runs and reaches /done.
TEST_F(NavigationPolicyTest, PageInitiatedNavigationsFollowTheRules) {
    DesktopHandler desktop(QStringLiteral("pelorintest"));
    const std::string done = server.Url("/done");
    for (const std::string& target :
         {FileUrl(exe / "other.htm"), std::string("file:///etc/hostname"),
          std::string("pelorintest:run"), std::string("data:text/html,<title>x</title>")}) {
        SCOPED_TRACE(target);
        WriteFileBytes(exe / "Bos.htm", "<html><body><script>location.href = '" + target +
                                            "'; setTimeout(() => location.href = '" + done +
                                            "', 300);</script></body></html>");
        Load(server.Url("/start"));
        view->Navigate(FileUrl(exe / "Bos.htm"));
        EXPECT_TRUE(WaitForAddress(view.get(), done, 15000)) << view->LocationURL();
    }
    EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.join(u' ').toStdString();
}

TEST_F(NavigationPolicyTest, LocalPagesReadNoOtherLocalFile) {
    Load(FileUrl(exe / "Bos.htm"));
    ASSERT_EQ(view->LocationURL(), FileUrl(exe / "Bos.htm"));
    const QString read = QStringLiteral(
                             "(() => { const x = new XMLHttpRequest();"
                             " try { x.open('GET', '%1', false); x.send(); return 'read:' + "
                             "x.responseText; }"
                             " catch (e) { return 'refused'; } })()")
                             .arg(QString::fromStdString(FileUrl(exe / "secret.txt")));
    EXPECT_EQ(RunScript(view.get(), read), u"refused");
}

// A click on a link that asks for a new window: an http address goes to the
// default browser, anything else nowhere; the view stays where it was.
TEST_F(NavigationPolicyTest, NewWindowLinksOpenInTheDefaultBrowser) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const auto click = [&](const std::string& to) {
        const std::string page = server.Url("/links?to=" + to);
        Click(page);
        return page;
    };

    const std::string outsidePage = server.Url("/outside");
    const std::string page = click(outsidePage);
    ASSERT_TRUE(WaitUntil([&] { return !outside.empty(); }, 15000));
    EXPECT_EQ(outside, std::vector<std::string>{outsidePage});
    EXPECT_EQ(view->LocationURL(), page);

    // Not a web address: nothing opens. The web link after it shows that the
    // clicks went through.
    click("file:///etc/hostname");
    click(outsidePage);
    ASSERT_TRUE(WaitUntil([&] { return outside.size() == 2; }, 15000));
    EXPECT_EQ(outside, (std::vector<std::string>{outsidePage, outsidePage}));

    // A page's script alone opens nothing.
    Load(server.Url("/start"));
    RunScript(
        view.get(),
        QStringLiteral("window.open('%1'); 1").arg(QString::fromStdString(server.Url("/popup"))));
    click(outsidePage);
    ASSERT_TRUE(WaitUntil([&] { return outside.size() == 3; }, 15000));
    EXPECT_EQ(outside.back(), outsidePage);
}

// The window written by its opener (/writer) opens nothing outside and
// leaves no page for its script: the next click's link is the first and
// only address to reach the default browser.
TEST_F(NavigationPolicyTest, AWindowWrittenByItsOpenerStartsNothing) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    Click(server.Url("/writer"));
    const std::string outsidePage = server.Url("/outside");
    Click(server.Url("/links?to=" + outsidePage));
    ASSERT_TRUE(WaitUntil([&] { return !outside.empty(); }, 15000));
    EXPECT_EQ(outside, std::vector<std::string>{outsidePage});
    EXPECT_TRUE(view->page()->findChildren<QWebEnginePage*>().isEmpty());
}

}  // namespace
}  // namespace pelorin::test

#include "NavigationPolicy_test.moc"
