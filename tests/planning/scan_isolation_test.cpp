// The isolation runs of tools 1 and 2 through the document: the layers they
// make, a board without copper, a cancel in the middle, the same board
// twice or moved by whole grid steps, and the clearance they keep round
// small outlines of a real plot.
#include "document/velm_doc.h"
#include "offset/pass_driver.h"
#include "import/aperture_stroke.h"
#include "planning/scan_isolation.h"
#include "planning/scan_raster.h"
#include "platform/program_objects.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "platform/work_pool.h"
#include "records/board_extent.h"
#include "settings/work_order_dlg.h"
#include "resource_ids.h"
#include "support/isolation_oracle.h"
#include "support/planning_fixtures.h"
#include "support/record_makers.h"
#include "support/scripted_host.h"
#include "support/neck_web.h"
#include "support/wedge_web.h"
#include "ui/message_dlg.h"
#include "ui/progress_dlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two pads joined by a track and a lone pad beside them.
void AddSmallBoard(CVelmDoc& doc, float dx = 0.0f, float dy = 0.0f)
{
    AddFlash(doc.m_FlashList, 100 + dx, 100 + dy, 30);
    AddFlash(doc.m_FlashList, 400 + dx, 100 + dy, 30);
    AddTrack(doc.m_TrackList, 0, 100 + dx, 100 + dy, 400 + dx, 100 + dy, 12);
    AddFlash(doc.m_FlashList, 250 + dx, 300 + dy, 40);
    NumberRecords(doc);
}

// Round-ended tracks of the area-fill reader: their end pads are half a mil
// smaller than half the track.
void AddFillTrack(CVelmDoc& doc, float x1, float y1, float x2, float y2, float w)
{
    AddTrack(doc.m_TrackList, 0, x1, y1, x2, y2, w);
    AddFlash(doc.m_FlashList, x1, y1, w / 2 - 0.5f)->type = 3;
    AddFlash(doc.m_FlashList, x2, y2, w / 2 - 0.5f)->type = 3;
}

// A diamond of 6-mil tracks 13 mil across, as a plot draws a small mark:
// the first tool walks round its corners' end pads in pieces too short
// to be arcs.
void AddTrackDiamond(CVelmDoc& doc)
{
    SetExtent(-100, -100, 300, 200);
    const float x[] = {127, 121, 127, 134, 127}, y[] = {47, 40, 33, 40, 47};
    for (int k = 0; k < 4; ++k)
        AddFillTrack(doc, x[k], y[k], x[k + 1], y[k + 1], 6);
    NumberRecords(doc);
}

// Pads of 20 and 24 mil round a blank island that the second tool's
// outline closes on one of its arcs, the walk's start lying just short of
// the point the arc's direction is read from.
void AddPadIsland(CVelmDoc& doc)
{
    SetExtent(-100, -100, 300, 300);
    const float dx = -2700, dy = -1401;
    auto pad = [&](float x, float y, float r) { AddFlash(doc.m_FlashList, x + dx, y + dy, r); };
    pad(2795, 1521, 12);
    pad(2847, 1521, 12);
    for (auto [x, y] : {std::pair{2779.0f, 1539.0f}, {2829, 1539}, {2829, 1489}, {2779, 1489}})
        pad(x, y, 10);
    auto track = [&](float x1, float y1, float x2, float y2, float w) {
        AddFillTrack(doc, x1 + dx, y1 + dy, x2 + dx, y2 + dy, w);
    };
    track(2803, 1464, 2779, 1489, 6);
    track(2829, 1489, 2854, 1465, 6);
    track(2847, 1521, 2829, 1539, 6);
    track(2840, 1558, 2760, 1558, 6);
    track(2795, 1521, 2779, 1537, 12);
    track(2779, 1537, 2779, 1539, 12);
    NumberRecords(doc);
}

// A large pad crowded by a wide track's end pad, a rectangle and other
// pads, from a random board: the first tool's walk turns from the track's
// end pad straight onto the large pad's outline. Its arc round the large pad
// started at the end pad's last point, off its own circle, and spiralled
// 1.23 mil into the track's end on its way to the circle.
void AddCrowdedLargePad(CVelmDoc& doc)
{
    SetExtent(-96, -100, 400, 300);
    AddFlash(doc.m_FlashList, 227.8f, 57.1f, 27);
    AddFlash(doc.m_FlashList, 247.3f, 115.0f, 28);
    AddFillTrack(doc, 208.3f, 100.2f, 208.3f, 173.4f, 24.7f);
    AddTrack(doc.m_TrackList, 1, 240.3f, 92.1f, 240.3f, 150.1f, 72);
    AddFillTrack(doc, 378.1f, 193.3f, 249.7f, 64.9f, 14.1f);
    AddFillTrack(doc, 193.1f, 79.7f, 88.5f, 184.2f, 6.4f);
    AddFlash(doc.m_FlashList, 172.4f, 37.6f, 11.85f)->type = 3;
    AddFlash(doc.m_FlashList, 235.3f, 23.9f, 11.85f)->type = 3;
    NumberRecords(doc);
}

// A wide rectangular pad's side and a track's side, their isolation lines
// meeting 2.6 mil from the round bend of a third track, from a random board:
// the ordering moved the corner there, since the raster, which reads the
// bend from its end pad half a mil smaller than the stroke, found a free
// interval within half a pitch, and cut 1.35 mil into the bend.
void AddCornerBesideABend(CVelmDoc& doc)
{
    SetExtent(-100, -102, 686, 671);
    AddTrack(doc.m_TrackList, 1, 508.8f, 461.8f, 508.8f, 508.8f, 64);
    AddFillTrack(doc, 379.8f, 493.7f, 559.4f, 493.7f, 12.2f);
    AddFillTrack(doc, 541.0f, 492.4f, 476.8f, 497.6f, 9.4f);
    AddFillTrack(doc, 476.8f, 497.6f, 414.0f, 434.9f, 9.4f);
    NumberRecords(doc);
}

// The outer edge of an 11.1-mil arc of radius 64 beside the corner of a
// square track's side and a wide track's, from a random board, cut into
// chords as the reader cuts it (in fifths of a radian, they strayed 0.32 mil
// inside it).
void AddArcBesideACorner(CVelmDoc& doc)
{
    SetExtent(-100, -100, 700, 700);
    AddTrack(doc.m_TrackList, 1, 440.3f, 268.2f, 440.3f, 347.2f, 19);
    AddFillTrack(doc, 504.5f, 354.6f, 314.8f, 354.6f, 23.7f);
    const CDPoint centre(412.3, 398.3);
    const double radius = 64.078, a0 = -2.069, a1 = -0.304;
    const CArcChords chords(CDPoint(centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)),
                            CDPoint(centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)), centre, true);
    AddArcTrack(doc.m_TrackList, 38, float(centre.x), float(centre.y), float(radius), a0, a1, 11.1f, chords.step);
    // The pads the reader puts where the chords meet, and smaller at the ends.
    for (std::size_t k = doc.m_TrackList.size() - 1; doc.m_TrackList[k]->chordMark != 0; --k) {
        const CTrackRecord& chord = *doc.m_TrackList[k];
        const bool last = k + 1 == doc.m_TrackList.size(), first = doc.m_TrackList[k - 1]->chordMark == 0;
        if (last)
            AddFlash(doc.m_FlashList, chord.x2, chord.y2, 5.05f)->arcMark = 100;
        CFlashRecord* pad = AddFlash(doc.m_FlashList, chord.x1, chord.y1, first ? 5.05f : 5.55f);
        pad->arcMark = 100;
        pad->type = 3;
    }
    NumberRecords(doc);
    // The chords carry their arc's record number.
    for (std::size_t k = 1; k < doc.m_TrackList.size(); ++k)
        if (doc.m_TrackList[k]->chordMark != 0)
            doc.m_TrackList[k]->recordNo = doc.m_TrackList[k - 1]->recordNo;
}

}  // namespace

// The first tool's layer beside an arc, judged against the arc its record
// states, cuts no deeper than the mil allowed: the scan-line engine plans
// round the reader's chords, whose outer edges stray inside the arc by their
// sagitta, so a corner the raster puts up to half a pitch into the widened
// chords reached 1.07 mil into the arc while the chords strayed a third of a
// mil.
TEST(ScanIsolation, ToolOneKeepsWithinAMilOfAnArcsOuterEdge)
{
    CVelmDoc doc;
    AddArcBesideACorner(doc);
    doc.m_T1Step = 2;
    ASSERT_EQ(doc.CalcIsolationT1(0), 1);
    const CPathRecord* layer = Layer(doc, "T1ISO");
    ASSERT_NE(layer, nullptr);
    const CIsolationOracle oracle(doc, *layer);
    ASSERT_EQ(oracle.Error(), "");
    const CClearanceReport report = CheckClearance(oracle, oracle.ToolRadius(), 1.0);
    EXPECT_TRUE(report.Passed()) << DescribeClearance(oracle, report);
}

// The layer of each tool, judged by the oracle on the records' copper,
// keeps the tool's radius from it, less half the raster's pitch and half a
// mil: a piece of a walk round a pad too short to be an arc follows the
// points walked rather than one chord across the pad, and an arc that closes
// its walk turns the way the walk went. Where a walk turns from one pad
// onto another, or a corner moves to where two lines meet, the cut goes no
// deeper than the mil allowed anywhere.
TEST(ScanIsolation, ToolRunsKeepTheirClearanceRoundSmallOutlines)
{
    struct Case {
        const char* name;
        void (*board)(CVelmDoc&);
        int tool;
        double tolerance;
    };
    const Case cases[] = {
        {"track diamond, tool 1", AddTrackDiamond, 1, 1.5},
        {"pad island, tool 2", AddPadIsland, 2, 2.0},
        {"crowded large pad, tool 1", AddCrowdedLargePad, 1, 1.0},
        {"corner beside a track's bend, tool 1", AddCornerBesideABend, 1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVelmDoc doc;
        c.board(doc);
        doc.m_T1Step = 2;
        ASSERT_EQ(c.tool == 1 ? doc.CalcIsolationT1(0) : doc.CalcIsolationT2(5), 1);
        const CPathRecord* layer = Layer(doc, c.tool == 1 ? "T1ISO" : "T2ISO");
        ASSERT_NE(layer, nullptr);
        ASSERT_FALSE(layer->items.empty());
        const CIsolationOracle oracle(doc, *layer);
        ASSERT_EQ(oracle.Error(), "");
        const CClearanceReport report = CheckClearance(oracle, oracle.ToolRadius(), c.tolerance);
        EXPECT_TRUE(report.Passed()) << DescribeClearance(oracle, report);
    }
}

// A pad's corner 0.156 mm from a track running past it at 45 degrees, the
// tool 0.2 mm: the walk crosses each wedge beside the corner on the last
// scan line before its tip, up to a pitch short of it, and left a web of
// copper joining the pad to the track. The corner moves into the tip, where
// the tool touches both and cuts neither; the board is laid at several
// places against the raster's lines.
TEST(ScanIsolation, ToolOneReachesIntoTheWedgesBesideAPadCorner)
{
    for (int pitch : {2, 4})
        for (double shift : {0.0, 0.3, 0.7, 1.1, 1.6, 2.2, 2.9, 3.5}) {
            SCOPED_TRACE("pitch " + std::to_string(pitch) + ", shifted " + std::to_string(shift));
            ResetProgramObjects();
            CVelmDoc doc;
            SetExtent(0, 0, 300, 300);
            const CWedgeBoard board{CDPoint(150.0 + shift, 150.0 + 0.6 * shift)};
            LayWedgeBoard(doc, board);
            doc.m_ToolWidth1 = 7.874f;
            doc.m_T1Step = pitch;
            ASSERT_EQ(doc.CalcIsolationT1(0), 1);
            const CPathRecord* layer = Layer(doc, "T1ISO");
            ASSERT_NE(layer, nullptr);
            const CIsolationOracle oracle(doc, *layer);
            const CWedgeCut cut = MeasureWedge(oracle, board, oracle.ToolRadius());
            EXPECT_LE(cut.deepest, 1.0);
            EXPECT_LE(cut.web[0], 0.05);
            EXPECT_LE(cut.web[1], 0.05);
        }
}

namespace {

// The neck board laid as the only, component side of a 400-mil board.
CNeckLayout LayNeckComponentSide(CVelmDoc& doc, const CNeckBoard& board)
{
    g_CurrentSide = 0;
    g_HasComponentSide = 1;
    g_HasSolderSide = 0;
    SetExtent(0, 0, 400, 400);
    return LayNeckBoard(doc, board);
}

}  // namespace

// Copper of two nets about as far apart as the 0.2 mm tool is wide, where it
// closes in at a neck: a 27-mil via beside the right-angled corner of a pour
// turned through a quarter turn, a via in the notch between two rounded
// pads, and a channel between two tracks, laid at four places against the
// raster. From a tenth of a mil to 3 mil wider than the tool both engines
// part the nets: the cut runs through the neck, where the scan engine's
// walks turned back a scan line short of it on either side and left webs of
// up to 0.6 mil of board joining them. A mil or so narrower than the tool
// (a via 6.4 and 7 mil from the pour's corner), the cut reaches into the tip
// of the wedge on each side of the neck, where the tool touches both; the
// walks stopped up to 1.8 mil short of it. No cut goes deeper into copper
// than its engine's allowance.
TEST(ScanIsolation, BothEnginesPartNetsAtNecksAboutAsWideAsTheTool)
{
    const double tool = 7.874;
    std::vector<CNeckBoard> boards;
    for (double beyond : {-1.5, -0.9, 0.1, 0.3, 0.6, 1.0, 3.0})
        for (double shift : {0.0, 0.5, 2.9, 3.6}) {
            const CDPoint at(150.0 + shift, 150.0 + 0.7 * shift);
            for (double angle : {0.0, 15.0, 30.0, 45.0, 60.0, 75.0, 90.0})
                boards.push_back({CNeckBoard::Kind::PourCorner, tool + beyond, angle, at});
            for (double angle : {0.0, 30.0, 90.0})
                boards.push_back({CNeckBoard::Kind::NotchVia, tool + beyond, angle, at});
            // Tracks closer than the tool run beside each other their whole
            // length: no tool parts them.
            for (double angle : {0.0, 20.0, 45.0})
                if (beyond > 0.0)
                    boards.push_back({CNeckBoard::Kind::Channel, tool + beyond, angle, at});
        }
    for (bool offsetEngine : {false, true})
        for (const CNeckBoard& board : boards) {
            SCOPED_TRACE(std::string(offsetEngine ? "offset engine, " : "scan engine, ") + DescribeNeckBoard(board));
            ResetProgramObjects();
            CVelmDoc doc;
            const CNeckLayout laid = LayNeckComponentSide(doc, board);
            doc.m_ToolWidth1 = float(tool);
            double radius = 0.0;
            const CPathRecord* layer = nullptr;
            if (offsetEngine) {
                doc.m_KeepDuplicates = 1;
                ASSERT_EQ(doc.GenerateIsolationPaths(0), 1);
                ASSERT_FALSE(doc.m_PathLayerList.empty());
                layer = doc.m_PathLayerList.front().get();
                radius = BuildPassTable(doc.IsoToolSettings()).distance[0] / 2.0;
            } else {
                ASSERT_EQ(doc.CalcIsolationT1(0), 1);
                layer = Layer(doc, "T1ISO");
            }
            ASSERT_NE(layer, nullptr);
            const CIsolationOracle oracle(doc, *layer, COracleOptions{0.25, 10.0, offsetEngine ? radius : -1.0});
            if (!offsetEngine)
                radius = oracle.ToolRadius();
            // The scan engine's corners stray up to half its pitch and half
            // a mil into the widened copper; the offset engine's a mil.
            const double allowance = offsetEngine ? 1.0 : doc.m_T1Step / 2.0 + 0.5;
            for (const CNeck& neck : laid.necks) {
                const CNeckCut cut = MeasureNeck(oracle, laid, neck, radius, 20.0);
                EXPECT_LE(cut.deepest, allowance) << "at " << cut.deepestAt.x << "," << cut.deepestAt.y;
                if (board.gap > radius * 2.0 + 0.25) {
                    EXPECT_GT(cut.middlePoints, 0u);
                    EXPECT_LE(cut.web, 0.0) << "nets " << neck.a << " and " << neck.b << " joined at "
                                            << cut.webAt.x << "," << cut.webAt.y;
                } else if (board.gap < radius * 2.0) {
                    EXPECT_LE(cut.touch[0], 0.05) << "nets " << neck.a << " and " << neck.b;
                    EXPECT_LE(cut.touch[1], 0.05) << "nets " << neck.a << " and " << neck.b;
                }
            }
        }
}

// The second tool's isolation keeps 2.5 mil farther off the copper than the
// tool's half width, on a 3-mil raster: where copper of two nets closes in
// a little wider apart than that distance, its walks turned back short of
// the neck on either side (or never entered a channel between two tracks),
// and the tool, narrower than the distance the walks keep, left a bridge of
// board across it that joined the nets (a track passing an arc track of a
// random board). The neck is cut through as the first tool's are, and
// counts as cut only where the tool itself sweeps it.
TEST(ScanIsolation, TheSecondToolPartsNetsAtNecksALittleWiderThanItsIsolation)
{
    const double tool = 19.685, extra = 5.0;
    std::vector<CNeckBoard> boards;
    for (double beyond : {0.3, 1.0, 2.5})
        for (double shift : {0.0, 1.3}) {
            const CDPoint at(150.0 + shift, 150.0 + 0.7 * shift);
            for (double angle : {0.0, 30.0, 75.0})
                for (auto kind : {CNeckBoard::Kind::PourCorner, CNeckBoard::Kind::NotchVia, CNeckBoard::Kind::Channel,
                                  CNeckBoard::Kind::WidePad})
                    boards.push_back({kind, tool + extra + beyond, angle, at});
        }
    for (const CNeckBoard& board : boards) {
        SCOPED_TRACE(DescribeNeckBoard(board));
        ResetProgramObjects();
        CVelmDoc doc;
        const CNeckLayout laid = LayNeckComponentSide(doc, board);
        doc.m_ToolWidth2 = float(tool);
        ASSERT_EQ(doc.CalcIsolationT2(int(extra)), 1);
        const CPathRecord* layer = Layer(doc, "T2ISO");
        ASSERT_NE(layer, nullptr);
        const CIsolationOracle oracle(doc, *layer, COracleOptions{0.25, 10.0, -1.0});
        const double radius = oracle.ToolRadius();
        for (const CNeck& neck : laid.necks) {
            const CNeckCut cut = MeasureNeck(oracle, laid, neck, radius, 20.0);
            EXPECT_LE(cut.deepest, 0.0) << "at " << cut.deepestAt.x << "," << cut.deepestAt.y;
            EXPECT_GT(cut.middlePoints, 0u);
            EXPECT_LE(cut.web, 0.0) << "nets " << neck.a << " and " << neck.b << " joined at " << cut.webAt.x
                                    << "," << cut.webAt.y;
        }
    }
}

TEST(ScanIsolation, EachToolMakesItsTwoLayersInTheirPlaces)
{
    CVelmDoc doc;
    SetExtent(0, 0, 500, 400);
    AddSmallBoard(doc);
    doc.m_T1Step = 2;
    ASSERT_EQ(doc.CalcIsolationT2(5), 1);
    doc.ClearGridPathSegments();
    ASSERT_EQ(doc.CalcIsolationT1(0), 1);
    EXPECT_EQ(LayerNames(doc), (std::vector<std::string>{"T1PATH", "T1ISO", "T2PATH", "T2ISO"}));

    struct Expected {
        const char* name;
        COLORREF colour;
        float size, depth;
        int kind;
    };
    const Expected table[] = {
        {"T1ISO", 0xAAAADC, doc.m_ToolWidth1, doc.m_ToolValue1, 0},
        {"T1PATH", 0xAAAA78, doc.m_ToolWidth1, doc.m_ToolValue1, 1},
        {"T2ISO", 0xAADCDC, doc.m_ToolWidth2, doc.m_ToolValue2, 0},
        {"T2PATH", 0xAA7878, doc.m_ToolWidth2, doc.m_ToolValue2, 1},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        const CPathRecord* layer = Layer(doc, e.name);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->colour, e.colour);
        EXPECT_FLOAT_EQ(layer->size, e.size);
        EXPECT_FLOAT_EQ(layer->depth, e.depth);
        EXPECT_EQ(layer->side, g_CurrentSide);
        EXPECT_EQ(layer->kind, e.kind);
        EXPECT_EQ(layer->visible, 1);
        EXPECT_FALSE(layer->items.empty());
    }
    EXPECT_EQ(doc.m_GridStep, 2);
    EXPECT_EQ(doc.m_WorkStage, 2);
    EXPECT_EQ(doc.m_IsolationDone, 1);
    EXPECT_EQ(g_Calculating, 0);
    EXPECT_EQ(TestHost().WaitCursorDepth(), 0);
}

// The lone pad is ringed at the tool's radius beyond its edge: every point
// of the T1 isolation near it lies that far from its centre, within a grid
// step.
TEST(ScanIsolation, ToolOneRingsALonePadAtItsRadius)
{
    CVelmDoc doc;
    SetExtent(0, 0, 500, 400);
    AddFlash(doc.m_FlashList, 250, 200, 40);
    NumberRecords(doc);
    doc.m_T1Step = 2;
    ASSERT_EQ(doc.CalcIsolationT1(0), 1);
    const CPathRecord* iso = Layer(doc, "T1ISO");
    ASSERT_NE(iso, nullptr);
    ASSERT_FALSE(iso->items.empty());
    const double ring = 40.0 + doc.m_ToolWidth1 / 2.0;
    for (const auto& s : iso->items) {
        EXPECT_NEAR(std::hypot(s->x1 - 250.0, s->y1 - 200.0), ring, 2.0);
        EXPECT_NEAR(std::hypot(s->x2 - 250.0, s->y2 - 200.0), ring, 2.0);
    }
}

TEST(ScanIsolation, BoardWithoutCopperGivesAnEmptyIsolationAndFullRows)
{
    CVelmDoc doc;
    SetExtent(0, 0, 100, 40);
    doc.m_T1Step = 4;
    ASSERT_EQ(doc.CalcIsolationT1(0), 1);
    const CPathRecord* iso = Layer(doc, "T1ISO");
    const CPathRecord* path = Layer(doc, "T1PATH");
    ASSERT_TRUE(iso && path);
    EXPECT_TRUE(iso->items.empty());
    ASSERT_EQ(path->items.size(), 11u);
    for (std::size_t i = 0; i < path->items.size(); ++i) {
        const CPathSegment& s = *path->items[i];
        EXPECT_EQ(s.x1, 0.0);
        EXPECT_EQ(s.x2, 100.0);
        EXPECT_EQ(s.y1, 4.0 * double(i));
        EXPECT_EQ(s.value, int(i));
    }
}

// Cancel while the columns are cut: no layer, the nets as they were, no
// partly cut raster, and the run says it was cancelled.
TEST(ScanIsolation, CancelWhileCuttingLeavesNothingHalfMade)
{
    CVelmDoc doc;
    SetExtent(0, 0, 500, 400);
    for (int i = 0; i < 400; ++i)
        AddFlash(doc.m_FlashList, 20.0f + float(i % 20) * 23.0f, 20.0f + float(i / 20) * 18.0f, 5);
    doc.m_FlashList[7]->groupNo = 99;
    TestHost().OnPump([](int) {
        auto* notice = static_cast<CMessageDlg*>(TestHost().Modeless(IDD_MESSAGE));
        auto* progress = TestHost().Modeless(IDD_PROGRESS);
        if (notice && progress && progress->IsWindow() &&
            notice->Text().find(LoadResString(IDS_CALC_STEP_CUT_X)) != std::string::npos)
            progress->OnCancel();
    });
    EXPECT_EQ(doc.CalcIsolationT1(0), 0);
    TestHost().OnPump({});
    EXPECT_TRUE(doc.m_PathLayerList.empty());
    EXPECT_TRUE(doc.m_RowList.empty());
    EXPECT_TRUE(doc.m_ColumnList.empty());
    EXPECT_TRUE(doc.m_GridPathList.empty());
    for (std::size_t i = 0; i < doc.m_FlashList.size(); ++i)
        ASSERT_EQ(doc.m_FlashList[i]->groupNo, i == 7 ? 99 : 0);
    EXPECT_EQ(g_Calculating, 0);
}

// The same board gives the same paths; moved by whole grid steps with its
// extent, it gives the same paths moved (to single precision).
TEST(ScanIsolation, PathsAreRepeatableAndMoveWithTheBoard)
{
    auto run = [](float d) {
        CVelmDoc doc;
        SetExtent(int(d), int(d), 500 + int(d), 400 + int(d));
        AddSmallBoard(doc, d, d);
        doc.m_T1Step = 2;
        EXPECT_EQ(doc.CalcIsolationT1(0), 1);
        std::vector<double> values;
        for (const auto& s : Layer(doc, "T1ISO")->items)
            for (double v : {s->x1 - d, s->y1 - d, s->x2 - d, s->y2 - d,
                             s->type ? s->cx - d : s->cx, s->type ? s->cy - d : s->cy,
                             double(s->type), double(s->value)})
                values.push_back(v);
        return values;
    };
    const std::vector<double> first = run(0.0f);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(run(0.0f), first);
    // Moved, the coordinates round differently in single precision.
    const std::vector<double> moved = run(64.0f);
    ASSERT_EQ(moved.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_NEAR(moved[i], first[i], 0.001) << "value " << i;
}

// The ordering's corner test reads the cut raster: inside the widened pad
// is refused, the free board and points off the raster are accepted, and a
// point within half a pitch of a free end passes.
TEST(ScanIsolation, CornerTestReadsTheCutRaster)
{
    CVelmDoc doc;
    SetExtent(0, 0, 100, 100);
    doc.m_GridStep = 2;
    ASSERT_EQ(doc.InitCells(), 1);
    CFlashRecord pad;
    pad.x = 50.0f;
    pad.y = 50.0f;
    pad.radius = 10.0f;
    pad.recordNo = 1;
    CutFlashRows(doc, pad, &pad);
    CutFlashColumns(doc, pad, &pad);
    const auto clear = RasterCornerTest(doc);
    struct Case {
        float x, y;
        bool clear;
    } cases[] = {{50, 50, false}, {50, 58, false}, {50, 61, true}, {80, 80, true},
                 {-40, 50, true}, {50, 140, true}};
    for (const Case& c : cases)
        EXPECT_EQ(clear(c.x, c.y), c.clear) << c.x << ", " << c.y;
}

// An arc whose pad record is missing cuts ends without a source: they take
// the arc's own net, and the operator hears of it once.
TEST(ScanIsolation, ArcWithoutItsPadIsToldOnceAndKeepsItsNet)
{
    CVelmDoc doc;
    SetExtent(0, 0, 300, 300);
    CTrackRecord* arc = AddTrack(doc.m_TrackList, 3, 150, 150, 0.2f, 2.5f, 60);
    arc->recordNo = 5;
    arc->groupNo = 9;
    ASSERT_EQ(doc.CalcIsolationT1(0), 1);
    int told = 0;
    for (const std::string& text : TestHost().BoxTexts())
        told += text == LoadResString(IDS_ARC_WITHOUT_PAD);
    EXPECT_EQ(told, 1);
    bool arcEnd = false;
    for (auto* lines : {&doc.m_RowList, &doc.m_ColumnList})
        for (auto& line : *lines)
            for (auto& in : line->intervals)
                arcEnd = arcEnd || ((in->endTag & 0x0F) == 8 && in->endNet == 9);
    EXPECT_TRUE(arcEnd);
    const CPathRecord* iso = Layer(doc, "T1ISO");
    ASSERT_NE(iso, nullptr);
    EXPECT_FALSE(iso->items.empty());
}

namespace {

// What a grid pass leaves, every field, a shape it points at by its place in
// the document's lists (a corner disc of the pass by "disc").
class CPassText {
public:
    explicit CPassText(const CVelmDoc& doc)
    {
        for (std::size_t i = 0; i < doc.m_TrackList.size(); ++i)
            m_Names[doc.m_TrackList[i].get()] = "t" + std::to_string(i);
        for (std::size_t i = 0; i < doc.m_FlashList.size(); ++i)
            m_Names[doc.m_FlashList[i].get()] = "f" + std::to_string(i);
    }
    std::string Segments(const COwnedList<CGridPathSegment>& segments) const
    {
        std::ostringstream out;
        out.precision(9);
        for (const auto& s : segments)
            out << s->x1 << ' ' << s->y1 << ' ' << s->x2 << ' ' << s->y2 << ' ' << s->cx << ' ' << s->cy
                << ' ' << int(s->type) << ' ' << int(s->flags) << ' ' << s->value << ' '
                << Name(s->source) << '\n';
        return out.str();
    }
    std::string Raster(const CVelmDoc& doc) const
    {
        std::ostringstream out;
        out.precision(9);
        out << "pitch " << doc.m_GridStep << '\n';
        for (const auto* lines : {&doc.m_RowList, &doc.m_ColumnList})
            for (const auto& line : *lines) {
                for (const auto& iv : line->intervals)
                    out << iv->x1 << ' ' << iv->y1 << ' ' << iv->x2 << ' ' << iv->y2 << ' '
                        << int(iv->startTag) << ' ' << int(iv->endTag) << ' ' << iv->startNet << ' '
                        << iv->endNet << ' ' << Name(iv->startSource) << ' ' << Name(iv->endSource) << ' ';
                out << '\n';
            }
        return out.str();
    }

private:
    std::string Name(const void* p) const
    {
        if (!p)
            return "-";
        auto it = m_Names.find(p);
        return it == m_Names.end() ? "disc" : it->second;
    }
    std::map<const void*, std::string> m_Names;
};

int ArcPadMessages()
{
    int told = 0;
    for (const std::string& text : TestHost().BoxTexts())
        told += text == LoadResString(IDS_ARC_WITHOUT_PAD);
    return told;
}

// A board of rectangles, round-ended strokes, an arc in chords and an arc
// whose pad record is missing.
void AddGridPassBoard(CVelmDoc& doc)
{
    AddArcBesideACorner(doc);
    CTrackRecord* arc = AddTrack(doc.m_TrackList, 3, 150, 150, 0.2f, 2.5f, 60);
    arc->recordNo = 5000;
    arc->groupNo = 9;
    AddTrack(doc.m_TrackList, 1, 150, 500, 260, 560, 30)->groupNo = 4;
}

// Every record marked, or every third not.
void MarkRecords(CVelmDoc& doc, bool all)
{
    std::size_t k = 0;
    for (auto& t : doc.m_TrackList)
        t->used = all || k++ % 3 != 0;
    for (auto& f : doc.m_FlashList)
        f->used = all || k++ % 3 != 0;
}

}  // namespace

// Grid passes side by side make, pass for pass, the segments each makes
// alone with every record marked, whatever the marks, and leave the last
// one's raster, on any number of threads; an arc without its pad is told
// of once a pass, as alone. Only the calling thread serves the window.
TEST(ScanIsolation, GridPassesSideBySideMakeWhatEachMakesAlone)
{
    const std::vector<float> distances = {8.0f, 12.5f, 1.5f, 17.0f, 30.0f};
    const std::thread::id caller = std::this_thread::get_id();
    bool pumpedElsewhere = false;
    TestHost().OnPump([&](int) { pumpedElsewhere = pumpedElsewhere || std::this_thread::get_id() != caller; });
    for (int threads : {1, 2, 3, 8}) {
        SetWorkerThreads(threads);
        CVelmDoc doc;
        AddGridPassBoard(doc);
        MarkRecords(doc, true);
        const CPassText text(doc);
        std::vector<std::string> alone;
        int told = ArcPadMessages();
        for (float d : distances) {
            doc.m_GridPathList.clear();
            ASSERT_EQ(doc.TemplateGridPass(d), 1);
            alone.push_back(text.Segments(doc.m_GridPathList));
        }
        const int toldAlone = ArcPadMessages() - told;
        EXPECT_EQ(toldAlone, 4);   // the pass at 1.5 mil lays no raster
        const std::string lastRaster = text.Raster(doc);
        doc.m_GridPathList.clear();
        doc.m_RowList.clear();
        doc.m_ColumnList.clear();
        doc.m_GridStep = 4;
        MarkRecords(doc, false);
        std::vector<COwnedList<CGridPathSegment>> made;
        told = ArcPadMessages();
        ASSERT_EQ(doc.TemplateGridPasses(distances, made), 1);
        EXPECT_EQ(ArcPadMessages() - told, toldAlone);
        ASSERT_EQ(made.size(), distances.size());
        for (std::size_t i = 0; i < distances.size(); ++i) {
            EXPECT_EQ(text.Segments(made[i]), alone[i]) << "pass at " << distances[i] << ", " << threads << " threads";
            EXPECT_EQ(alone[i].empty(), distances[i] < 2.0f);
        }
        EXPECT_EQ(text.Raster(doc), lastRaster);
        EXPECT_TRUE(doc.m_GridPathList.empty());
        EXPECT_EQ(g_Calculating, 0);
    }
    TestHost().OnPump({});
    SetWorkerThreads(0);
    EXPECT_FALSE(pumpedElsewhere);
}

// Cancel at any pump of the passes' progress windows: nothing is made, the
// document's raster and segments stay as they were, and the next passes
// run whole.
TEST(ScanIsolation, GridPassesSideBySideCancelAtAnyPoint)
{
    const std::vector<float> distances = {8.0f, 12.5f, 17.0f, 30.0f};
    SetWorkerThreads(8);
    CVelmDoc doc;
    AddGridPassBoard(doc);
    const CPassText text(doc);
    std::vector<int> open;
    TestHost().RecordPumpsWith(IDD_PROGRESS, open);
    std::vector<COwnedList<CGridPathSegment>> whole;
    ASSERT_EQ(doc.TemplateGridPasses(distances, whole), 1);
    ASSERT_GT(open.size(), 20u);
    doc.m_RowList.clear();
    doc.m_ColumnList.clear();
    doc.m_GridStep = 4;
    ASSERT_EQ(doc.InitCells(), 1);
    AddTail(doc.m_GridPathList, std::make_unique<CGridPathSegment>())->x2 = 7.0f;
    const std::string raster = text.Raster(doc), segments = text.Segments(doc.m_GridPathList);
    for (std::size_t point = 0; point < 12; ++point) {
        const int cancelAt = open[open.size() * point / 12];
        bool pressed = false;
        TestHost().CancelAtPump(cancelAt, IDD_PROGRESS, pressed);
        std::vector<COwnedList<CGridPathSegment>> made;
        EXPECT_EQ(doc.TemplateGridPasses(distances, made), 0) << "cancelled at pump " << cancelAt;
        ASSERT_TRUE(pressed) << cancelAt;
        EXPECT_EQ(text.Raster(doc), raster) << cancelAt;
        EXPECT_EQ(text.Segments(doc.m_GridPathList), segments) << cancelAt;
        EXPECT_EQ(g_Calculating, 0);
    }
    TestHost().OnPump({});
    std::vector<COwnedList<CGridPathSegment>> again;
    ASSERT_EQ(doc.TemplateGridPasses(distances, again), 1);
    for (std::size_t i = 0; i < distances.size(); ++i)
        EXPECT_EQ(text.Segments(again[i]), text.Segments(whole[i]));
    SetWorkerThreads(0);
}
