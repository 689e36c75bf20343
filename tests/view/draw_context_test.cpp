// The drawers and picks on a bare board model, without a view: what they
// draw or take follows the mapping and the layer test they are handed, and
// a drawing outside the paint is shown once with the surface put back.
#include "recording_surface.h"
#include "support/record_makers.h"
#include "settings/work_order_dlg.h"
#include "view/board_drawers.h"
#include "view/board_picks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Layer tests handed through CVisibleLayers: a nonzero return shows the named layer, and
// ShowCopperOnly shows just the layer named "COPPER".
int ShowAll(const std::string&) { return 1; }
int ShowNone(const std::string&) { return 0; }
int ShowCopperOnly(const std::string& name) { return name == "COPPER" ? 1 : 0; }

// Builds a context on the window's recording surface over an 800 by 600 rectangle at the edit
// stage; painting is false by default, so the drawers treat the call as outside a paint.
CDrawContext Context(CRecordingWindow& window, CBoardMapping map, CVisibleLayers layers,
                     bool painting = false)
{
    return CDrawContext{window.surface, RECT{0, 0, 800, 600}, map, WorkStage::Edit, layers,
                        &window,        painting};
}

}  // namespace

TEST(DrawContext, CopperLandsWhereTheHandedMappingPutsItAndOnlyOnAShownLayer)
{
    CBoardModel board;
    AddTrack(board.m_TrackList, 1, 10, 20, 10, 60, 4);  // vertical, flat-ended
    AddFlash(board.m_FlashList, 100, 100, 5);
    // Expected rect and ellipse are left, top, right, bottom in pixels.
    const struct {
        CBoardMapping map;
        CVisibleLayers layers;
        std::vector<int> rect, ellipse;  // empty: not drawn
    } cases[] = {
        {{CDPoint(0, 0), 1.0f}, {&ShowAll}, {8, 20, 12, 60}, {95, 95, 105, 105}},
        {{CDPoint(50, 10), 0.5f}, {&ShowAll}, {66, 50, 74, 130}, {240, 200, 260, 220}},
        {{CDPoint(0, 0), 1.0f}, {&ShowNone}, {}, {}},
        {{CDPoint(0, 0), 1.0f}, {}, {}, {}},  // no layer test: nothing shows
    };
    // Pixel = mil / scale + origin: in the second case the track at x 10, 4 wide, lands at
    // 10/0.5+50 = 70 with half-width 4, giving 66 to 74, and y 20 to 60 maps to 50 to 130; the
    // flash at 100,100 lands at 250,210 with half-size 10.
    for (const auto& c : cases) {
        CRecordingWindow window;
        DrawCopper(Context(window, c.map, c.layers), board, VIEW_GREEN, false);
        const auto rects = window.surface.Of("rect");
        const auto ellipses = window.surface.Of("ellipse");
        // Where nothing is expected, both counts must be zero.
        ASSERT_EQ(rects.size(), c.rect.empty() ? 0u : 1u);
        ASSERT_EQ(ellipses.size(), c.ellipse.empty() ? 0u : 1u);
        if (!c.rect.empty()) {
            EXPECT_EQ(rects[0].v, c.rect);
            EXPECT_EQ(ellipses[0].v, c.ellipse);
        }
    }
}

TEST(DrawContext, ADrawingOutsideThePaintIsShownOnceAndLeavesTheSurfaceAsFound)
{
    CBoardModel board;
    AddTrack(board.m_TrackList, 0, 10, 10, 90, 40, 6);
    // Runs once outside a paint and once inside it.
    for (bool painting : {false, true}) {
        CRecordingWindow window;
        // The pen selected before drawing, compared afterwards to show it was put back.
        const CPen pen = window.surface.Pen();
        DrawMouseMoveXor(Context(window, {CDPoint(0, 0), 1.0f}, {&ShowAll}, painting),
                         board.m_TrackList[0].get(), VIEW_WHITE);
        ASSERT_EQ(window.surface.Of("line").size(), 1u);
        EXPECT_EQ(window.surface.Of("line")[0].rop, R2_NOTXORPEN);
        // Only a drawing outside a paint shows the window itself; inside a paint, the paint shows
        // it.
        EXPECT_EQ(window.shown, painting ? 0 : 1);
        // Depth zero means every save of the surface state was matched by a restore.
        EXPECT_EQ(window.surface.depth, 0);
        EXPECT_EQ(window.surface.GetROP2(), R2_COPYPEN);
        EXPECT_EQ(window.surface.Pen(), pen);
    }
}

TEST(BoardPicks, TheNearestEndIsAmongTheTracksAndTheShownPathLinesOfTheWorkingSide)
{
    // The working side is 0, so the COPPER layer added with 1 as its fourth argument belongs to
    // the other side.
    g_CurrentSide = 0;
    CBoardModel board;
    AddTrack(board.m_TrackList, 1, 0, 0, 0, 100, 4);
    CPathRecord* shown = board.AddPathLayer("COPPER", 8, 1, 0, 0);
    AddSegment(*shown, 0, 200, 200, 300, 200);
    AddSegment(*shown, 1, 150, 150, 160, 160, 150, 160);  // arcs give no ends
    CPathRecord* hidden = board.AddPathLayer("T1ISO", 8, 1, 0, 0);
    AddSegment(*hidden, 0, 150, 152, 400, 400);
    CPathRecord* otherSide = board.AddPathLayer("COPPER", 8, 1, 1, 0);
    AddSegment(*otherSide, 0, 152, 150, 400, 400);
    // In the first case the hidden end (150,152), the other side's (152,150) and the arc's points
    // all lie closer than (200,200), about 71 away, which still wins.
    const struct {
        CDPoint at;
        std::optional<CDPoint> end;
    } cases[] = {
        {CDPoint(150, 150), CDPoint(200, 200)},  // past the hidden and the other side's
        {CDPoint(5, 90), CDPoint(0, 100)},
        {CDPoint(280, 210), CDPoint(300, 200)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestEnd(board, {&ShowCopperOnly}, c.at), c.end);
    // A board with no tracks or path lines yields no end at all.
    CBoardModel empty;
    EXPECT_FALSE(NearestEnd(empty, {&ShowAll}, CDPoint(1, 1)).has_value());
}
