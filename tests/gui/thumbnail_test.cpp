// Thumbnails of YouTube results through Web3, against the demo server, and
// the sharing of Web3 between its users.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>

#include "search/SearchRun.h"
#include "search/qt/ThumbnailCapture.h"
#include "search/qt/Web3Guard.h"
#include "settings/PageLoader.h"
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

// A search of a few demo videos.
constexpr const char* kQuery = "deniz";

// The search state of a window whose ResimYukle is the capture.
class CapturingContext : public BasicSearchContext {
  public:
    CapturingContext(IniFile settings, ThumbnailCapture& capture, std::string makerHost)
        : BasicSearchContext(std::move(settings)),
          capture_(capture),
          maker_(std::move(makerHost)) {}

    void ResimYukle() override { capture_.ResimYukle(Results(), maker_); }

  private:
    ThumbnailCapture& capture_;
    std::string maker_;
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
    std::unique_ptr<CapturingContext> Search(bool pictures) {
        auto context = std::make_unique<CapturingContext>(IniFile(exe / "pelorin.Ini"), capture,
                                                          server.HostPort());
        context->SetPictureOption(pictures);
        test::FakeSearchView window;
        window.box = kQuery;
        window.onPump = [] { QCoreApplication::processEvents(); };
        const std::string host = server.HostPort();
        SearchRun run(*context, window, web1, Hosts{host, host, host, host});
        run.Start();
        return context;
    }

    int PicturePageLoads() const { return test::Occurrences(server.Log(), "GET /resim.asp?"); }

    test::DemoServer server;
    TempFolder exe;
    test::DialogRecorder dialogs;
    PageLoader web1;
    std::unique_ptr<WebView> web3 = test::OffScreenView(test::SharedProfile());
    Web3Guard guard;
    ThumbnailCapture capture{*web3, guard, exe.Path(),
                             [] { return std::chrono::milliseconds(10s); }};
};

// Each row gets a 120 x 90 JPEG of its own picture: closer to the picture
// its RESIM names than to any other row's, the previous row's included.
TEST_F(ThumbnailTest, EveryRowGetsItsOwnPicture) {
    const auto context = Search(true);
    const ResultTable& tv = context->Results();
    ASSERT_EQ(tv.RowCount(), test::DemoMatches(kQuery));
    ASSERT_GE(tv.RowCount(), 4);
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
    // The scratch file holds the last thumbnail; Web3 keeps its size.
    EXPECT_TRUE(fs::exists(exe / "IMG.Jpg"));
    EXPECT_EQ(web3->size(), QSize(120, 90));
}

TEST_F(ThumbnailTest, NoPictureOptionLoadsNoPicturePage) {
    const auto context = Search(false);
    ASSERT_GT(context->Results().RowCount(), 0);
    for (int r = 0; r < context->Results().RowCount(); ++r) {
        EXPECT_TRUE(context->Results().Row(r).IMG.empty());
    }
    EXPECT_EQ(PicturePageLoads(), 0);
    EXPECT_EQ(web3->ReadyState(), 0);
}

TEST_F(ThumbnailTest, ReadOnlyScratchFileGivesNoPicturesAndNoMessage) {
    const fs::path scratch = exe / "IMG.Jpg";
    if (getuid() == 0) {
        // Permissions do not bind root; a folder in the file's place cannot
        // be written either.
        fs::create_directory(scratch);
    } else {
        test::WriteFileBytes(scratch, "old");
        fs::permissions(scratch, fs::perms::owner_read);
    }
    const auto context = Search(true);
    ASSERT_GT(context->Results().RowCount(), 0);
    for (int r = 0; r < context->Results().RowCount(); ++r) {
        EXPECT_TRUE(context->Results().Row(r).IMG.empty()) << r;
    }
    EXPECT_EQ(PicturePageLoads(), context->Results().RowCount());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A link planted where the scratch file goes is replaced, never followed.
TEST_F(ThumbnailTest, ALinkAtTheScratchFileIsNotFollowed) {
    const fs::path target = exe / "precious.txt";
    test::WriteFileBytes(target, "keep me");
    fs::create_symlink(target, exe / "IMG.Jpg");
    const auto context = Search(true);
    ASSERT_GT(context->Results().RowCount(), 0);
    EXPECT_EQ(test::ReadFileBytes(target), "keep me");
    EXPECT_FALSE(fs::is_symlink(exe / "IMG.Jpg"));
    for (int r = 0; r < context->Results().RowCount(); ++r) {
        EXPECT_TRUE(context->Results().Row(r).IMG.starts_with("\xFF\xD8\xFF")) << r;
    }
}

TEST_F(ThumbnailTest, SizeOfWeb3IsGivenBack) {
    web3->resize(202, 121);
    ResultTable tv;
    tv.Open();
    tv.Insert();
    tv.SetString(ResultField::RESIM, server.Url("/vi/0B4KaEEhRh2/2.jpg"));
    capture.ResimYukle(tv, server.HostPort());
    EXPECT_EQ(test::DecodeJpeg(tv.AsString(ResultField::IMG)).size(), QSize(120, 90));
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
        ThumbnailCapture first(*fresh, freshGuard, exe.Path(),
                               [] { return std::chrono::milliseconds(10s); });
        ResultTable tv;
        tv.Open();
        tv.Insert();
        tv.SetString(ResultField::RESIM, address);
        first.ResimYukle(tv, server.HostPort());
        const QImage thumb = test::DecodeJpeg(tv.AsString(ResultField::IMG));
        ASSERT_EQ(thumb.size(), QSize(120, 90)) << view;
        EXPECT_LT(Distance(thumb, picture), 12.0) << view;
    }
}

// A maker address that cannot be loaded must not hand the previous row's
// picture to this row.
TEST_F(ThumbnailTest, AnAddressThatLoadsNothingGivesNoPicture) {
    ResultTable tv;
    tv.Open();
    tv.Insert();
    tv.SetString(ResultField::RESIM, server.Url("/vi/0B4KaEEhRh2/2.jpg"));
    capture.ResimYukle(tv, server.HostPort());
    ASSERT_FALSE(tv.AsString(ResultField::IMG).empty());
    tv.Post();
    tv.Insert();
    tv.SetString(ResultField::RESIM, server.Url("/vi/OfUJ-SZNlZs/2.jpg"));
    capture.ResimYukle(tv, "[::1");  // no valid address
    EXPECT_TRUE(tv.AsString(ResultField::IMG).empty());
}

TEST_F(ThumbnailTest, NoRowBeingWrittenGivesNoPictureAndNoError) {
    ResultTable tv;
    tv.Open();
    EXPECT_NO_THROW(capture.ResimYukle(tv, server.HostPort()));
    EXPECT_EQ(tv.RowCount(), 0);
}

// Web3 is held by a waiter lower on the stack (the update check, say): the
// capture gives up at once instead of waiting for it forever.
TEST_F(ThumbnailTest, CaptureGivesUpWhileAWaiterHoldsWeb3) {
    Web3Lease below(guard, 1s);
    ASSERT_TRUE(below);
    ResultTable tv;
    tv.Open();
    tv.Insert();
    tv.SetString(ResultField::RESIM, server.Url("/vi/0B4KaEEhRh2/2.jpg"));
    capture.ResimYukle(tv, server.HostPort());
    EXPECT_TRUE(tv.AsString(ResultField::IMG).empty());
    EXPECT_EQ(PicturePageLoads(), 0);
}

TEST(Web3Guard, WaitersWaitForAsynchronousUsersOnly) {
    Web3Guard guard;
    std::vector<int> started;
    guard.Enqueue([&] { started.push_back(1); });
    guard.Enqueue([&] { started.push_back(2); });
    EXPECT_EQ(started, std::vector<int>{1});
    EXPECT_EQ(guard.CurrentHolder(), Web3Guard::Holder::Async);

    // The first user finishes meanwhile, then the second; then the waiter.
    QTimer::singleShot(30, [&] { guard.Release(); });
    QTimer::singleShot(60, [&] { guard.Release(); });
    {
        Web3Lease lease(guard, 5s);
        EXPECT_TRUE(lease);
        EXPECT_EQ(started, (std::vector<int>{1, 2}));
        EXPECT_EQ(guard.CurrentHolder(), Web3Guard::Holder::Waiter);
        Web3Lease nested(guard, 5s);
        EXPECT_FALSE(nested);
        guard.Enqueue([&] { started.push_back(3); });  // waits for the lease's end
        EXPECT_EQ(started.size(), 2u);
    }
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
    guard.Release();
    EXPECT_EQ(guard.CurrentHolder(), Web3Guard::Holder::None);

    guard.Enqueue([] {});
    Web3Lease late(guard, 50ms);
    EXPECT_FALSE(late) << "the asynchronous user outlived the limit";
}

}  // namespace
}  // namespace pelorin
