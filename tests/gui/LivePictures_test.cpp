// The live source's thumbnails: fetched straight from the rows' picture
// addresses, stored as 120 x 90 JPEG in the rows they belong to.
#include "search/qt/LivePictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QSignalSpy>

#include "tests/core/DemoServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

// Puts rows with picture addresses into a result table, lets LivePictures fetch them from a demo
// server and checks which rows receive a JPEG. Rows are followed by key: Row returns it,
// LoadPicture takes it and Picture finds the row by it again. The table must be open before a row
// is added, which the constructor sees to, and opening it again starts a new search. The tests
// outside the fixture pass bytes straight to RowPicture, without table or server.
class LivePicturesTest : public ::testing::Test {
  protected:
    LivePicturesTest() { table.Open(); }

    // Stores a row with picture address `resim`; returns its key.
    std::uint64_t Row(const std::string& resim, std::int64_t views) {
        table.Append();
        table.SetString(ResultField::SOURCE, "YoutubeLive");
        table.SetString(ResultField::RESIM, resim);
        table.SetInteger(ResultField::HIT, views);
        // The key is read between Append and Post, while the new row is still the current one.
        const std::uint64_t key = table.CurrentRow().key;
        table.Post();
        return key;
    }

    std::string Picture(std::uint64_t key) const { return table.Row(table.IndexOf(key)).IMG; }

    DemoServer server;
    ResultTable table;
};

// 120 x 90, or twice that from a picture that covers it (for screens of two
// device pixels a pixel).
TEST_F(LivePicturesTest, EachRowGetsItsOwnPictureAt120By90OrTwice) {
    LivePictures pictures(table);
    QSignalSpy stored(&pictures, &LivePictures::pictureStored);
    const std::uint64_t small = Row(server.Url("/vi/aaaaaaaaaaa/default.jpg"), 1);
    const std::uint64_t large = Row(server.Url("/vi/bbbbbbbbbbb/hqdefault.jpg"), 2);
    const std::uint64_t missing = Row(server.Url("/vi/bad%20id/default.jpg"), 3);
    const std::uint64_t page = Row(server.Url("/Pelorin/Help.asp"), 4);
    const std::uint64_t local = Row("file:///etc/hostname", 5);
    for (const std::uint64_t key : {small, large, missing, page, local}) pictures.LoadPicture(key);
    EXPECT_TRUE(pictures.Wants(small));
    ASSERT_TRUE(WaitUntil([&] { return pictures.Waiting() == 0; }));

    for (const auto& [key, size] : {std::pair{small, QSize(120, 90)}, {large, QSize(240, 180)}}) {
        const QImage image = DecodeJpeg(Picture(key));
        EXPECT_EQ(image.size(), size) << key;
        EXPECT_GT(Colours(image), 20) << key;
    }
    EXPECT_NE(Picture(small), Picture(large));
    for (const std::uint64_t key : {missing, page, local}) EXPECT_EQ(Picture(key), "") << key;
    ASSERT_EQ(stored.size(), 2);
    EXPECT_FALSE(pictures.Wants(small));
}

// The larger picture's address, where the row has one, is fetched instead.
TEST_F(LivePicturesTest, TheLargerPictureIsFetchedWhereThereIsOne) {
    LivePictures pictures(table);
    table.Append();
    table.SetString(ResultField::SOURCE, "YoutubeLive");
    table.SetString(ResultField::RESIM, server.Url("/vi/aaaaaaaaaaa/default.jpg"));
    table.SetString(ResultField::RESIM2X, server.Url("/vi/aaaaaaaaaaa/mqdefault.jpg"));
    const std::uint64_t key = table.CurrentRow().key;
    table.Post();
    pictures.LoadPicture(key);
    ASSERT_TRUE(WaitUntil([&] { return pictures.Waiting() == 0; }));
    EXPECT_EQ(DecodeJpeg(Picture(key)).size(), QSize(240, 180));
}

// A new search empties the table: pictures still on their way are dropped,
// and none reaches a row of the new search.
TEST_F(LivePicturesTest, ANewSearchDropsWhatWasAsked) {
    LivePictures pictures(table);
    QSignalSpy stored(&pictures, &LivePictures::pictureStored);
    for (int i = 0; i < 20; ++i) {
        pictures.LoadPicture(Row(server.Url("/vi/aaaaaaaaaaa/default.jpg"), i));
    }
    // The loop above handles no events, so the 20 requests are still open when the table is
    // emptied.
    table.Open();
    EXPECT_EQ(pictures.Waiting(), 0);
    const std::uint64_t fresh = Row(server.Url("/vi/ccccccccccc/default.jpg"), 1);
    pictures.LoadPicture(fresh);
    ASSERT_TRUE(WaitUntil([&] { return pictures.Waiting() == 0; }));
    // One more round of events gives a late answer to a dropped request the chance to show up in
    // the count below.
    QCoreApplication::processEvents();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].value<std::uint64_t>(), fresh);
    pictures.Close();
    pictures.LoadPicture(Row(server.Url("/vi/ddddddddddd/default.jpg"), 2));
    EXPECT_EQ(pictures.Waiting(), 0) << "nothing starts after Close";
}

// Returns an empty string if Qt cannot write the format.
std::string Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes.toStdString();
}

TEST(LivePictures, BytesBecomeAJpegOf120By90OrTwice) {
    const auto encoded = Encoded;
    struct Case {
        QSize given, kept;
    };
    const Case cases[] = {
        {{480, 360}, {240, 180}}, {{320, 180}, {240, 180}}, {{240, 180}, {240, 180}},
        {{213, 120}, {120, 90}},  {{160, 120}, {120, 90}},  {{60, 45}, {120, 90}},
    };
    for (const Case& c : cases) {
        QImage picture(c.given, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QImage back = DecodeJpeg(LivePictures::RowPicture(encoded(picture, "png")));
        EXPECT_EQ(back.size(), c.kept) << c.given.width();
        EXPECT_GT(qRed(back.pixel(back.width() / 2, back.height() / 2)), 200);
    }
    EXPECT_EQ(LivePictures::RowPicture("<html>not a picture</html>"), "");
    EXPECT_EQ(LivePictures::RowPicture(""), "");
}

// A wider picture (Dailymotion's 213 x 120) fills the height and loses its
// sides: a band across its middle stays whole, the side bands go.
TEST(LivePictures, AWiderPictureKeepsItsMiddle) {
    QImage wide(213, 120, QImage::Format_RGB32);
    wide.fill(Qt::red);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 40; ++x) {
            wide.setPixel(x, y, qRgb(0, 0, 255));
            wide.setPixel(212 - x, y, qRgb(0, 0, 255));
        }
    }
    const QImage back = DecodeJpeg(LivePictures::RowPicture(Encoded(wide, "png")));
    ASSERT_EQ(back.size(), QSize(120, 90));
    // Scaled by 0.75 to 160 x 90: 20 columns go each side, 10 blue remain.
    for (const int x : {2, 60, 117}) {
        SCOPED_TRACE(x);
        const bool side = x < 8 || x > 111;
        EXPECT_EQ(qBlue(back.pixel(x, 45)) > 200, side);
        EXPECT_EQ(qRed(back.pixel(x, 45)) > 200, !side);
    }
    for (const int y : {1, 88}) EXPECT_GT(qRed(back.pixel(60, y)), 200) << y;
}

// Of the formats Qt reads, a remote picture may only be JPEG, PNG or WebP,
// told by their first bytes; any other is no picture, whatever Qt makes of it.
TEST(LivePictures, OnlyJpegPngAndWebpAreDecoded) {
    // Already at the target size, so a refusal below cannot be due to the dimensions.
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const std::string png = Encoded(image, "png");
    // The last three cases test the signature itself: shifted by one byte, followed by another
    // format's data, or a RIFF container of another kind. The RIFF bytes need their length of 16
    // given, because the zeros among them would otherwise end the string early.
    const struct {
        std::string name, bytes;
        bool picture;
    } cases[] = {
        {"jpeg", Encoded(image, "jpeg"), true},
        {"png", png, true},
        {"webp", Encoded(image, "webp"), true},
        {"bmp", Encoded(image, "bmp"), false},
        {"tiff", Encoded(image, "tiff"), false},
        {"xpm", Encoded(image, "xpm"), false},
        {"ppm", Encoded(image, "ppm"), false},
        {"svg",
         "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='90'>"
         "<rect width='120' height='90' fill='blue'/></svg>",
         false},
        {"png behind a blank", " " + png, false},
        {"jpeg's first bytes, then a png", "\xFF\xD8\xFF" + png, false},
        {"riff, not webp", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty input also gives an empty result, so a format that could not be written would pass
        // as refused.
        ASSERT_FALSE(c.bytes.empty());
        EXPECT_EQ(LivePictures::RowPicture(c.bytes).empty(), !c.picture);
    }
}

}  // namespace
}  // namespace pelorin::test
