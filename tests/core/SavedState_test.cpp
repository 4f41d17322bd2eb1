/*
 * Checks that remembered window, folder and live search settings survive a trip through an ini
 * file, and that unusable values come back as empty, false or zero. Each test works on an ini file
 * in its own temporary folder. Two fill a state, write it and read it back; the other writes raw
 * bytes, so the reader meets values typed by hand.
 */
#include "settings/SavedState.h"

#include <gtest/gtest.h>

#include "settings/IniFile.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

TEST(SavedState, EveryValueSurvivesAWriteAndARead) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    SavedState state;
    state.geometry = SavedState::Geometry{-20, 30, 900, 700};
    state.maximised = true;
    state.node = "YoutubeLive";
    state.ch1 = false;
    state.ch2 = true;
    // The dotless ı takes two bytes in UTF-8 but exists in code page 1254, so this path can be
    // stored and restored unchanged.
    state.flvFolder = "/home/kullanıcı/Videolar";
    state.columns = {120, 0, 65};
    state.liveSort = "date";
    state.liveDate = "week";
    state.liveDuration = "long";
    state.Write(ini);

    const SavedState back = SavedState::Read(ini);
    // Must stop the test when empty, since the next lines dereference the optional.
    ASSERT_TRUE(back.geometry);
    EXPECT_EQ(back.geometry->left, -20);
    EXPECT_EQ(back.geometry->top, 30);
    EXPECT_EQ(back.geometry->width, 900);
    EXPECT_EQ(back.geometry->height, 700);
    EXPECT_TRUE(back.maximised);
    EXPECT_EQ(back.node, "YoutubeLive");
    EXPECT_EQ(back.ch1, false);
    EXPECT_EQ(back.ch2, true);
    EXPECT_EQ(back.flvFolder, "/home/kullanıcı/Videolar");
    EXPECT_EQ(back.columns, (std::vector<int>{120, 0, 65}));
    EXPECT_EQ(back.liveSort, "date");
    EXPECT_EQ(back.liveDate, "week");
    EXPECT_EQ(back.liveDuration, "long");
}

TEST(SavedState, HandEditedNonsenseReadsAsNotRemembered) {
    test::TempFolder folder;
    const auto path = folder / "pelorin.Ini";
    test::WriteFileBytes(path,
                         "[STATE]\r\nLeft=10\r\nTop=x\r\nWidth=800\r\nHeight=600\r\n"
                         "Maximised=yes\r\nNode=../etc]\r\nCh1=2\r\nColumns=100,-5,abc,70\r\n"
                         "LiveSort=../x\r\nLiveDate=\r\n");
    const SavedState state = SavedState::Read(IniFile(path));
    EXPECT_FALSE(state.geometry);  // one part is bad: the whole place is
    EXPECT_FALSE(state.maximised);
    EXPECT_EQ(state.node, "");
    EXPECT_FALSE(state.ch1);
    EXPECT_FALSE(state.ch2);
    // A bad entry becomes 0 in its own place: dropping -5 and abc instead would move 70 from the
    // fourth column to the second.
    EXPECT_EQ(state.columns, (std::vector<int>{100, 0, 0, 70}));
    EXPECT_EQ(state.liveSort, "");
    EXPECT_EQ(state.liveDate, "");
    EXPECT_EQ(state.liveDuration, "");
}

TEST(SavedState, AFolderCodePage1254CannotHoldIsNotRemembered) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    SavedState state;
    state.flvFolder = "/home/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";  // Cyrillic
    state.Write(ini);
    EXPECT_EQ(SavedState::Read(ini).flvFolder, "");
}

}  // namespace
}  // namespace pelorin
