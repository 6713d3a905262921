/*
 * Checks the arithmetic that keeps a dialog's controls in place when it is resized, and the saving
 * of the dialog's own placement. A layout is recorded with Begin, one Add per control and Finish,
 * and Arrange later works from those recorded rectangles. The ids of the controls that were found,
 * followed by the version given to Finish, form the registry subkey under which WritePlacement and
 * ReadPlacement keep the window's rectangle and state. No real windows are needed, since the
 * handles here are plain numbers that come back beside the rectangles.
 */
#include "Common/Settings/ResizableLayout.h"
#include "Common/Settings/RegistryKey.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

// The handles are compared and never used as windows, so small numbers will do. The step through
// intptr_t widens the int to pointer size before the cast.
HWND Handle(int n) {
    return reinterpret_cast<HWND>(static_cast<intptr_t>(n));
}

// Rectangles are left, top, right, bottom, and growX and growY are the change in width and height
// since recording. An odd growX of 21 shows the rounding of the flags that use half of it: 0x0010
// moves both sides by 10, not 10.5.
TEST(ResizableLayoutAnchors, EachFlagMovesOrGrowsTheRecordedRectangle) {
    const LayoutRect recorded{100, 50, 200, 80};
    struct Row {
        DWORD flags;
        int growX, growY;
        LayoutRect expected;
    };
    // Flags 0x0004, 0x0040 and 0x8000 change nothing alone, but 0x0004 turns the half step of
    // 0x0020 and 0x0200 round: 0x0020 takes left from 100 to 90, while 0x0024 takes it to 110. In
    // the last row 0x0002 and 0x0100 both act on the bottom edge, so it goes 80 - 10 - 10 = 60,
    // while the top goes to 40 and the right edge to 200 - 21 = 179.
    const std::vector<Row> rows = {
        {0x0000, 21, 10, {100, 50, 200, 80}},
        {0x0001, 21, 10, {100, 50, 200, 80}},
        {0x0002, 21, 10, {100, 60, 200, 90}},
        {0x0004, 21, 10, {100, 50, 200, 80}},
        {0x0008, 21, 10, {121, 50, 221, 80}},
        {0x0010, 21, 10, {110, 50, 210, 80}},
        {0x0020, 21, 10, {90, 50, 190, 80}},
        {0x0024, 21, 10, {110, 50, 210, 80}},
        {0x0080, 21, 10, {100, 50, 221, 80}},
        {0x0100, 21, 10, {100, 50, 200, 90}},
        {0x0200, 21, 10, {90, 50, 200, 80}},
        {0x0204, 21, 10, {100, 50, 210, 80}},
        {0x8000, 21, 10, {100, 50, 200, 80}},
        {0x0040, 21, 10, {100, 50, 200, 80}},
        // The changes add up.
        {0x000A, 21, 10, {121, 60, 221, 90}},
        {0x0180, 21, 10, {100, 50, 221, 90}},
        {0x0086, 21, 10, {100, 60, 221, 90}},
        {0x0018, 21, 10, {131, 50, 231, 80}},
        // Shrinking: G/2 of -21 is -10, not -11.
        {0x0010, -21, -10, {90, 50, 190, 80}},
        {0x0020, -21, -10, {110, 50, 210, 80}},
        {0x0200, -21, -10, {110, 50, 200, 80}},
        {0x0182, -21, -10, {100, 40, 179, 60}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "flags 0x" << std::hex << row.flags << std::dec << " G " << row.growX);
        EXPECT_EQ(row.expected, CResizableLayout::ApplyAnchor(row.flags, recorded, row.growX, row.growY));
    }
}

// Builds a finished layout with a client area of 300 by 200 and a non-client height of 30. The
// entries of found go with pairs by index, so found must be at least as long. Each control gets a
// bottom edge one lower than the one before it, 40, 41, 42, which tells their rectangles apart.
CResizableLayout Recorded(const std::vector<ResizeAnchor>& pairs, const std::vector<bool>& found,
                          int version = 30) {
    CResizableLayout layout;
    layout.Begin(300, 200, 700, 500, 30);
    // Handles count from 1 because Handle(0) would be null. A control that is not found still uses
    // up its number, so the third control is Handle(3) even when the second is missing.
    for (size_t index = 0; index < pairs.size(); ++index)
        layout.Add(pairs[index].id, pairs[index].flags, found[index],
                   {10, 20, 60, 40 + static_cast<LONG>(index)}, Handle(static_cast<int>(index) + 1));
    layout.Finish(version);
    return layout;
}

// The subkey is the found ids in order and then the version, in upper-case hex of at least two
// digits each. Ids 1000 and 1 with version 30 give 3E8, 01 and 1E, hence 3E8011E.
TEST(ResizableLayoutSignature, FoundIdsAndTheVersionSignTheLayout) {
    struct Row {
        std::vector<ResizeAnchor> pairs;
        std::vector<bool> found;
        int version;
        const char* subkey;
    };
    // Version 9 shows the padding to 09. Id 1234 is not found and leaves no trace, so the third
    // row has the same subkey as the first. With no controls at all the version stands alone.
    const std::vector<Row> rows = {
        {{{1000, 0x80}, {1, 0x0A}}, {true, true}, 30, "\\AutoSizes\\3E8011E"},
        {{{1000, 0x80}, {1, 0x0A}}, {true, true}, 9, "\\AutoSizes\\3E80109"},
        {{{1000, 0x80}, {1234, 0x02}, {1, 0x0A}}, {true, false, true}, 30, "\\AutoSizes\\3E8011E"},
        {{{0x1FFF, 0}}, {true}, 30, "\\AutoSizes\\1FFF1E"},
        {{}, {}, 30, "\\AutoSizes\\1E"},
    };
    for (const Row& row : rows) {
        CResizableLayout layout = Recorded(row.pairs, row.found, row.version);
        EXPECT_TRUE(layout.IsRecorded());
        EXPECT_STREQ(row.subkey, layout.GetSubkey());
    }
    // Dialogs that differ in one anchored id keep separate values.
    EXPECT_NE(Recorded({{1000, 0}, {1001, 0}}, {true, true}).GetSubkey(),
              Recorded({{1000, 0}, {1002, 0}}, {true, true}).GetSubkey());
}

TEST(ResizableLayoutArrange, PlacesFoundControlsFromTheirRecordedPlaces) {
    CResizableLayout layout = Recorded({{1, 0x0080}, {2, 0x000A}, {3, 0x8002}}, {true, false, true});
    // Not recorded yet: nothing to place.
    EXPECT_TRUE(CResizableLayout().Arrange(400, 300, false).empty());

    // The client area grows from 300 by 200 to 350 by 220, so growX is 50 and growY is 20. Control
    // 1 has its right edge stretched from 60 to 110, and control 3 moves down from 20..42 to
    // 40..62.
    std::vector<CResizableLayout::Placed> placed = layout.Arrange(350, 220, false);
    ASSERT_EQ(2u, placed.size()); // the missing control has no place
    EXPECT_EQ(Handle(1), placed[0].window);
    EXPECT_EQ((LayoutRect{10, 20, 110, 40}), placed[0].rect);
    EXPECT_EQ(Handle(3), placed[1].window);
    EXPECT_EQ((LayoutRect{10, 40, 60, 62}), placed[1].rect);

    // On Windows 2000 the 0x8000 control stays where it is.
    placed = layout.Arrange(350, 220, true);
    // The control is left out of the result rather than listed with its old rectangle.
    ASSERT_EQ(1u, placed.size());
    EXPECT_EQ(Handle(1), placed[0].window);

    // Each resize starts from the recorded places, so going back restores them exactly.
    layout.Arrange(1001, 777, false);
    placed = layout.Arrange(300, 200, false);
    EXPECT_EQ((LayoutRect{10, 20, 60, 40}), placed[0].rect);
    EXPECT_EQ((LayoutRect{10, 20, 60, 42}), placed[1].rect);
}

// The minimum is the recorded size when the option is on, and zero for both when it is off or
// nothing has been recorded.
TEST(ResizableLayoutArrange, MinimumSizeOnlyWithTheOption) {
    CResizableLayout layout = Recorded({{1, 0}}, {true});
    // Starting from -1 shows that both values are written, as neither 0 nor a real size could be
    // left over from here.
    LONG width = -1, height = -1;
    layout.GetMinTrackSize(true, width, height);
    EXPECT_EQ(300, width);
    EXPECT_EQ(230, height); // client height and the non-client height
    layout.GetMinTrackSize(false, width, height);
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
    CResizableLayout().GetMinTrackSize(true, width, height);
    EXPECT_EQ(0, width);
}

// These tests go through the registry, and the first of them counts on finding no values under the
// layout's subkey.
class ResizableLayoutPlacement : public vqtest::SandboxTest {};

TEST_F(ResizableLayoutPlacement, MissingValuesCentreTheWindowAtItsOwnSize) {
    CResizableLayout layout = Recorded({{1, 0}}, {true});
    // The first two arguments are the screen size and the last two the window's own size. The odd
    // screen shows the rounding down: (1025 - 300) / 2 gives 362 and (769 - 200) / 2 gives 284.
    SavedPlacement placement = layout.ReadPlacement(1025, 769, 300, 200);
    EXPECT_EQ(362, placement.x);
    EXPECT_EQ(284, placement.y);
    EXPECT_EQ(300, placement.w);
    EXPECT_EQ(200, placement.h);
    EXPECT_EQ(1, placement.p);
}

TEST_F(ResizableLayoutPlacement, NormalStateSavesTheRectangleOtherStatesOnlyTheirState) {
    CResizableLayout layout = Recorded({{1, 0}, {2, 0}}, {true, true});
    // The rectangle goes in as edges and comes back as position and size, so 440 - 40 is read as a
    // width of 400. The size of 10 by 10 passed to ReadPlacement differs from it, which shows that
    // the saved values win.
    layout.WritePlacement(1, {40, 50, 440, 350});
    SavedPlacement placement = layout.ReadPlacement(1024, 768, 10, 10);
    EXPECT_EQ(40, placement.x);
    EXPECT_EQ(50, placement.y);
    EXPECT_EQ(400, placement.w);
    EXPECT_EQ(300, placement.h);
    EXPECT_EQ(1, placement.p);

    // Maximised: the normal rectangle saved last stays.
    layout.WritePlacement(3, {0, 0, 1024, 768});
    placement = layout.ReadPlacement(1024, 768, 10, 10);
    EXPECT_EQ(40, placement.x);
    EXPECT_EQ(400, placement.w);
    EXPECT_EQ(3, placement.p);

    // The values sit under the layout's own subkey, as numbers.
    EXPECT_EQ(400, CRegistryKey().ReadLong(RegKeyMakerRoot, "\\AutoSizes\\01021E", "w", -1));
    // A layout with another signature does not see them.
    EXPECT_EQ(1, Recorded({{1, 0}}, {true}).ReadPlacement(1024, 768, 100, 100).p);
    // Without the second control the subkey is 011E instead of 01021E, so the size passed in is
    // used again.
    EXPECT_EQ(100, Recorded({{1, 0}}, {true}).ReadPlacement(1024, 768, 100, 100).w);
}

// Width and height must be more than 10, and the left and top more than -10. The left must also be
// less than the screen width minus 20, and the top less than the screen height minus 20. On 1024
// by 768 that makes 1003 and 747 the last usable positions, while 1004 and 748 are refused.
TEST(ResizableLayoutPlacementCheck, FarOffOrTinyPlacementsAreNotUsed) {
    struct Row {
        SavedPlacement placement;
        bool usable;
    };
    const std::vector<Row> rows = {
        {{100, 100, 300, 200, 1}, true},  {{-9, -9, 11, 11, 1}, true},      {{100, 100, 5, 200, 1}, false},
        {{100, 100, 300, 5, 1}, false},   {{100, 100, 10, 200, 1}, false},  {{-10, 100, 300, 200, 1}, false},
        {{100, -10, 300, 200, 1}, false}, {{1003, 100, 300, 200, 1}, true}, {{1004, 100, 300, 200, 1}, false},
        {{100, 748, 300, 200, 1}, false}, {{100, 747, 300, 200, 1}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.placement.x << "," << row.placement.y << " " << row.placement.w
                                        << "x" << row.placement.h);
        EXPECT_EQ(row.usable, CResizableLayout::IsPlacementUsable(row.placement, 1024, 768));
    }
}

} // namespace
