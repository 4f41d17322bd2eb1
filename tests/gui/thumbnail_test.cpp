// Thumbnails of YouTube results through Web3, against the demo server, and
// the sharing of Web3 between its users.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "search/SearchRun.h"
#include "search/qt/ThumbnailCapture.h"
#include "search/qt/Web3Guard.h"
#include "settings/net/PageLoader.h"
#include "tests/core/DemoCatalog.h"
#include "tests/core/DemoServer.h"
#include "tests/core/Fakes.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/LibraryTestKit.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TempFolder;
using test::WaitUntil;

// A search of a few demo videos, and one of many.
constexpr const char* kQuery = "deniz";
constexpr const char* kManyQuery = "kedi";

// The search state of a window whose LoadPicture queues the row's picture.
class CapturingContext : public BasicSearchContext {
  public:
    using BasicSearchContext::BasicSearchContext;
    void LoadPicture(std::uint64_t row) override {
        if (capture) capture->LoadPicture(row);
    }
    ThumbnailCapture* capture = nullptr;
};

// Mean difference of the colour channels, 0..255.
double Distance(const QImage& a, const QImage& b) {
    const QImage other = b.scaled(a.size()).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = other.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

class ThumbnailTest : public ::testing::Test {
  protected:
    ThumbnailTest() { context.capture = &capture; }

    // Runs a search to its end; the pictures may still be coming.
    void Search(bool pictures, const char* query = kQuery) {
        context.SetPictureOption(pictures);
        test::FakeSearchView window;
        window.box = query;
        window.onPump = [] { QCoreApplication::processEvents(); };
        const std::string host = server.HostPort();
        SearchRun run(context, window, web1, Hosts::AllAt(host));
        run.Start();
    }
    // Waits until the queue is empty and no capture runs.
    bool Idle() const {
        return WaitUntil([this] { return capture.Waiting() == 0 && capture.Running() == 0; },
                         60000);
    }
    ResultTable& Rows() { return context.Results(); }

    // A stored row of its own whose picture is `address`; returns its key.
    static std::uint64_t Row(ResultTable& table, const std::string& address) {
        table.Append();
        const std::uint64_t key = table.CurrentRow().key;
        table.SetString(ResultField::RESIM, address);
        table.Post();
        return key;
    }

    int PicturePageLoads() const { return test::Occurrences(server.Log(), "GET /resim.asp?"); }
    // The picture addresses asked for, in the order asked.
    std::vector<std::string> PicturesAsked() const {
        std::vector<std::string> asked;
        const std::string log = server.Log();
        const std::string mark = "GET /resim.asp?RESIM=";
        for (auto at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
            const auto from = at + mark.size();
            asked.push_back(log.substr(from, log.find_first_of(" \n", from) - from));
        }
        return asked;
    }

    test::DemoServer server;
    TempFolder exe;
    PageLoader web1;
    std::unique_ptr<WebView> web3 = test::OffScreenView(test::SharedProfile());
    std::unique_ptr<WebView> second = test::OffScreenView(test::SharedProfile());
    Web3Guard guard;
    CapturingContext context{IniFile(exe / "pelorin.Ini")};
    std::function<std::pair<int, int>()> visible;
    ThumbnailCapture capture{*web3,
                             guard,
                             [this] { return std::vector<WebView*>{second.get()}; },
                             exe.Path(),
                             {&context.Results(),
                              [this] { return server.HostPort(); },
                              [] { return std::chrono::milliseconds(10s); },
                              [this] {
                                  return visible ? visible() : std::pair{-1, -2};
                              },
                              {}}};
};

// The search lists its rows without waiting for pictures; then each row
// gets a 120 x 90 JPEG of its own picture: closer to the picture its RESIM
// names than to any other row's.
TEST_F(ThumbnailTest, EveryRowGetsItsOwnPicture) {
    Search(true);
    const ResultTable& tv = Rows();
    ASSERT_EQ(tv.RowCount(), test::DemoMatches(kQuery));
    ASSERT_GE(tv.RowCount(), 4);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(PicturePageLoads(), tv.RowCount());
    std::vector<QImage> thumbs, pictures;
    for (int r = 0; r < tv.RowCount(); ++r) {
        const std::string& jpeg = tv.Row(r).IMG;
        ASSERT_TRUE(jpeg.starts_with("\xFF\xD8\xFF")) << "row " << r;
        thumbs.push_back(test::DecodeJpeg(jpeg));
        EXPECT_EQ(thumbs.back().size(), QSize(120, 90));
        EXPECT_GT(test::Colours(thumbs.back()), 20) << "row " << r << " looks blank";
        pictures.push_back(test::DecodeJpeg(test::HttpGetBytes(tv.Row(r).RESIM)));
        ASSERT_FALSE(pictures.back().isNull());
    }
    EXPECT_GT(Distance(thumbs[0], thumbs[1]), 10.0) << "two pictures, two thumbnails";
    for (std::size_t r = 0; r < thumbs.size(); ++r) {
        const double own = Distance(thumbs[r], pictures[r]);
        EXPECT_LT(own, 12.0) << "row " << r;
        for (std::size_t other = 0; other < pictures.size(); ++other) {
            if (other != r) {
                EXPECT_LT(own, Distance(thumbs[r], pictures[other])) << r << "/" << other;
            }
        }
    }
    // The scratch file holds a thumbnail; the views keep their sizes.
    EXPECT_TRUE(fs::exists(exe / "IMG.Jpg"));
    EXPECT_EQ(web3->size(), QSize(120, 90));
    EXPECT_EQ(guard.CurrentHolder(), Web3Guard::Holder::None);
}

TEST_F(ThumbnailTest, NoPictureOptionLoadsNoPicturePage) {
    Search(false);
    ASSERT_GT(Rows().RowCount(), 0);
    ASSERT_TRUE(Idle());
    for (int r = 0; r < Rows().RowCount(); ++r) EXPECT_TRUE(Rows().Row(r).IMG.empty());
    EXPECT_EQ(PicturePageLoads(), 0);
    EXPECT_EQ(web3->ReadyState(), 0);
    EXPECT_EQ(second->ReadyState(), 0);
}

TEST_F(ThumbnailTest, ReadOnlyScratchFileGivesNoPictures) {
    const fs::path scratch = exe / "IMG.Jpg";
    if (getuid() == 0) {
        // Permissions do not bind root; a folder in the file's place cannot
        // be written either.
        fs::create_directory(scratch);
    } else {
        test::WriteFileBytes(scratch, "old");
        fs::permissions(scratch, fs::perms::owner_read);
    }
    Search(true);
    ASSERT_GT(Rows().RowCount(), 0);
    ASSERT_TRUE(Idle());
    for (int r = 0; r < Rows().RowCount(); ++r) EXPECT_TRUE(Rows().Row(r).IMG.empty()) << r;
    EXPECT_EQ(PicturePageLoads(), Rows().RowCount());
}

// A link planted where the scratch file goes is replaced, never followed.
TEST_F(ThumbnailTest, ALinkAtTheScratchFileIsNotFollowed) {
    const fs::path target = exe / "precious.txt";
    test::WriteFileBytes(target, "keep me");
    fs::create_symlink(target, exe / "IMG.Jpg");
    Search(true);
    ASSERT_GT(Rows().RowCount(), 0);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(test::ReadFileBytes(target), "keep me");
    EXPECT_FALSE(fs::is_symlink(exe / "IMG.Jpg"));
    for (int r = 0; r < Rows().RowCount(); ++r) {
        EXPECT_TRUE(Rows().Row(r).IMG.starts_with("\xFF\xD8\xFF")) << r;
    }
}

TEST_F(ThumbnailTest, SizeOfWeb3IsGivenBack) {
    web3->resize(202, 121);
    ResultTable& tv = context.Results();
    tv.Open();
    // Two rows, so that Web3 surely takes one of them.
    capture.LoadPicture(Row(tv, server.Url("/vi/0B4KaEEhRh2/2.jpg")));
    capture.LoadPicture(Row(tv, server.Url("/vi/OfUJ-SZNlZs/2.jpg")));
    ASSERT_TRUE(Idle());
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(test::DecodeJpeg(tv.Row(r).IMG).size(), QSize(120, 90));
    }
    EXPECT_EQ(web3->size(), QSize(202, 121));
    EXPECT_FALSE(web3->isVisible() && !web3->testAttribute(Qt::WA_DontShowOnScreen));
}

// The first snapshot in a view that has shown nothing yet, or nothing of
// this site, is the one most likely to come too early.
TEST_F(ThumbnailTest, FirstCaptureInAFreshViewShowsThePicture) {
    const std::string address = server.Url("/vi/hFgX8LIrzMz/2.jpg");
    const QImage picture = test::DecodeJpeg(test::HttpGetBytes(address));
    for (int view = 0; view < 4; ++view) {
        auto fresh = test::OffScreenView(test::SharedProfile());
        Web3Guard freshGuard;
        ResultTable tv;
        tv.Open();
        ThumbnailCapture first(*fresh, freshGuard, nullptr, exe.Path(),
                               {&tv,
                                [this] { return server.HostPort(); },
                                [] { return std::chrono::milliseconds(10s); },
                                {},
                                {}});
        first.LoadPicture(Row(tv, address));
        ASSERT_TRUE(WaitUntil([&] { return first.Waiting() == 0 && first.Running() == 0; }));
        const QImage thumb = test::DecodeJpeg(tv.Row(0).IMG);
        ASSERT_EQ(thumb.size(), QSize(120, 90)) << view;
        EXPECT_LT(Distance(thumb, picture), 12.0) << view;
    }
}

// A maker address that cannot be loaded must not hand the picture the view
// still shows to this row.
TEST_F(ThumbnailTest, AnAddressThatLoadsNothingGivesNoPicture) {
    ResultTable& tv = context.Results();
    tv.Open();
    const std::uint64_t shown = Row(tv, server.Url("/vi/0B4KaEEhRh2/2.jpg"));
    const std::uint64_t alsoShown = Row(tv, server.Url("/vi/OfUJ-SZNlZs/2.jpg"));
    capture.LoadPicture(shown);
    capture.LoadPicture(alsoShown);
    ASSERT_TRUE(Idle());
    ASSERT_FALSE(tv.Row(tv.IndexOf(shown)).IMG.empty());
    ThumbnailCapture broken(*web3, guard, [this] { return std::vector<WebView*>{second.get()}; },
                            exe.Path(),
                            {&tv,
                             [] { return std::string("[::1"); },  // no valid address
                             [] { return std::chrono::milliseconds(10s); },
                             {},
                             {}});
    const std::uint64_t row = Row(tv, server.Url("/vi/hFgX8LIrzMz/2.jpg"));
    const std::uint64_t other = Row(tv, server.Url("/vi/hFgX8LIrzMz/2.jpg"));
    broken.LoadPicture(row);
    broken.LoadPicture(other);
    ASSERT_TRUE(WaitUntil([&] { return broken.Waiting() == 0 && broken.Running() == 0; }));
    EXPECT_TRUE(tv.Row(tv.IndexOf(row)).IMG.empty());
    EXPECT_TRUE(tv.Row(tv.IndexOf(other)).IMG.empty());
}

// Rows the grid shows come first, wherever they stand; when other rows come
// into view, they come next.
TEST_F(ThumbnailTest, VisibleRowsComeFirst) {
    Search(false, kManyQuery);  // listed without pictures
    ResultTable& tv = context.Results();
    const int count = tv.RowCount();
    ASSERT_GE(count, 12);
    const auto keys = [&](int first, int last) {
        std::vector<std::uint64_t> set;
        for (int r = first; r <= last; ++r) set.push_back(tv.Row(r).key);
        std::sort(set.begin(), set.end());
        return set;
    };
    visible = [&] { return std::pair{count - 3, count - 1}; };
    bool scrolled = false;
    QObject::connect(&capture, &ThumbnailCapture::pictureStored, &capture, [&] {
        if (!std::exchange(scrolled, true)) visible = [] { return std::pair{6, 8}; };
    });
    // The order in which the views take their rows (the server's log can
    // list two views' page requests the other way round).
    std::vector<std::uint64_t> order;
    QObject::connect(&capture, &ThumbnailCapture::pictureStarted, &capture,
                     [&](std::uint64_t row) { order.push_back(row); });
    for (int r = 0; r < count; ++r) capture.LoadPicture(tv.Row(r).key);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(static_cast<int>(order.size()), count);
    EXPECT_EQ(static_cast<int>(PicturesAsked().size()), count);
    // Both views start on rows at the end; after the first picture, rows 6
    // to 8 come before any other row still waiting.
    const std::vector<std::uint64_t> end = keys(count - 3, count - 1);
    for (int i : {0, 1}) {
        EXPECT_NE(std::find(end.begin(), end.end(), order[i]), end.end()) << order[i];
    }
    std::vector<std::uint64_t> next(order.begin() + 2, order.begin() + 5);
    std::sort(next.begin(), next.end());
    EXPECT_EQ(next, keys(6, 8));
    for (int r = 0; r < count; ++r) EXPECT_FALSE(tv.Row(r).IMG.empty()) << r;
}

// A new search empties the table: the rows still waiting are dropped, and a
// capture under way finds its row gone.
TEST_F(ThumbnailTest, ANewSearchDropsTheQueue) {
    Search(false, kManyQuery);
    ResultTable& tv = context.Results();
    ASSERT_GE(tv.RowCount(), 10);
    bool emptied = false;
    QObject::connect(&capture, &ThumbnailCapture::pictureStored, &capture, [&] {
        if (!std::exchange(emptied, true)) tv.Open();
    });
    for (int r = 0; r < tv.RowCount(); ++r) capture.LoadPicture(tv.Row(r).key);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(emptied);
    EXPECT_LE(PicturePageLoads(), 3) << "the picture stored and the ones under way";
    EXPECT_EQ(tv.RowCount(), 0);
}

// A user of Web3 that holds it (a download) keeps no picture from coming:
// the capture's own view goes on, and Web3 joins once it is given back.
TEST_F(ThumbnailTest, PicturesComeWhileADownloadHoldsWeb3) {
    bool held = false;
    guard.Enqueue([&] { held = true; });
    ASSERT_TRUE(held);
    ResultTable& tv = context.Results();
    tv.Open();
    const std::uint64_t a = Row(tv, server.Url("/vi/0B4KaEEhRh2/2.jpg"));
    const std::uint64_t b = Row(tv, server.Url("/vi/OfUJ-SZNlZs/2.jpg"));
    capture.LoadPicture(a);
    capture.LoadPicture(b);
    ASSERT_TRUE(WaitUntil([&] { return capture.Waiting() == 0 && capture.Running() == 0; }));
    EXPECT_FALSE(tv.Row(tv.IndexOf(a)).IMG.empty());
    EXPECT_FALSE(tv.Row(tv.IndexOf(b)).IMG.empty());
    EXPECT_EQ(web3->ReadyState(), 0) << "Web3 stayed with its holder";
    EXPECT_EQ(guard.Queued(), 1) << "the capture waits for its turn";
    guard.Release();  // the capture's turn: nothing waits, so it gives Web3 back
    EXPECT_EQ(guard.CurrentHolder(), Web3Guard::Holder::None);
}

TEST(Web3Guard, UsersTakeWeb3InTurn) {
    Web3Guard guard;
    std::vector<int> started;
    guard.Enqueue([&] { started.push_back(1); });
    guard.Enqueue([&] { started.push_back(2); });
    EXPECT_EQ(started, std::vector<int>{1});
    EXPECT_EQ(guard.CurrentHolder(), Web3Guard::Holder::Async);
    EXPECT_EQ(guard.Queued(), 1);
    guard.Release();
    EXPECT_EQ(started, (std::vector<int>{1, 2}));
    guard.Release();
    EXPECT_EQ(guard.CurrentHolder(), Web3Guard::Holder::None);
    // A user that gives Web3 back at its start lets the next one in at once.
    guard.Enqueue([&] {
        started.push_back(3);
        guard.Release();
    });
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(guard.CurrentHolder(), Web3Guard::Holder::None);
}

}  // namespace
}  // namespace pelorin
