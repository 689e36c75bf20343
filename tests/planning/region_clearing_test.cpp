// Region clearing: the stroke each generator makes of one interval (rows,
// columns, short gaps, the pad ring), the region that falls back to the board,
// the chain with its connecting strokes, turns and crossing test, the
// mill-pads regions, the view's board-wide region and reset, and the indexed
// chain and crossing test against their full scans on random input.
#include "document/velm_doc.h"
#include "geometry/plane_geometry.h"
#include "planning/region_clearing.h"
#include "planning/region_clearing_order.h"
#include "planning/scan_raster.h"
#include "records/board_extent.h"
#include "resource_ids.h"
#include "support/record_makers.h"
#include "support/scripted_host.h"
#include "view/velm_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds small boards by hand: an empty row and column raster of a chosen pitch, then single
// intervals placed on chosen lines. It runs one stroke generator, the region command or the stroke
// orderer on them and compares the resulting strokes to listed endpoints within kTol. EmptyRaster
// sets the global board bounds that RowInterval and ColumnInterval use to place lines, so it must
// run first on every model. The ordering tests feed OrderClearStrokes and
// OrderClearStrokesFullScan the same input and rule and require the same output, down to the float
// bits in the random rounds.
constexpr float kTol = 1e-3f;

// Plain endpoint pair, so strokes can be compared and printed without touching the owning lists.
struct Seg {
    float x1, y1, x2, y2;
};

// A board of 400 x 400 mil at the given pitch with empty scan lines.
void EmptyRaster(CBoardModel& model, int pitch, int size = 400)
{
    // The board spans from 0 to size on both axes; with the default 400 and pitch 4, row i lies at
    // y = 4i.
    g_BoardMinX = 0;
    g_BoardMinY = 0;
    g_BoardMaxX = size;
    g_BoardMaxY = size;
    model.m_GridStep = pitch;
    // Cleared first so a model or document that already held lines starts from an empty raster.
    model.m_RowList.clear();
    model.m_ColumnList.clear();
    for (int i = 0; i <= size / pitch; ++i) {
        model.m_RowList.push_back(std::make_unique<CSubList>());
        model.m_ColumnList.push_back(std::make_unique<CSubList>());
    }
}

// Builds one interval from both ends and a start net, appends it to the line, and returns what
// AddTail gives back for it.
CScanInterval* AddInterval(CSubList& line, float x1, float y1, float x2, float y2,
                           std::uint32_t net = 0)
{
    auto iv = std::make_unique<CScanInterval>();
    iv->x1 = x1;
    iv->y1 = y1;
    iv->x2 = x2;
    iv->y2 = y2;
    // RunStrokeCases passes net 7 and expects plungeValue 7 on every stroke, so the interval's
    // start net is what its stroke carries.
    iv->startNet = net;
    return AddTail(line.intervals, std::move(iv));
}

// An interval on row i (from x1 to x2) or on column j (from y1 to y2).
void RowInterval(CBoardModel& m, std::size_t i, float x1, float x2, std::uint32_t net = 0)
{
    // Row i lies at the board's minimum y plus i pitches: row 30 at pitch 4 lies at 0 + 30 * 4 =
    // 120.
    float y = float(g_BoardMinY + int(i) * m.m_GridStep);
    AddInterval(*m.m_RowList[i], x1, y, x2, y, net);
}

void ColumnInterval(CBoardModel& m, std::size_t j, float y1, float y2, std::uint32_t net = 0)
{
    // Same placement along x: column 25 at pitch 4 lies at x = 100, on the left edge of the usual
    // test area.
    float x = float(g_BoardMinX + int(j) * m.m_GridStep);
    AddInterval(*m.m_ColumnList[j], x, y1, x, y2, net);
}

// A region with no strokes yet; the default step of 4 matches the pitch EmptyRaster is given in
// these tests.
CClearRegion RegionOver(int left, int top, int right, int bottom, int step = 4)
{
    CClearRegion region;
    region.step = step;
    region.rect = RECT{left, top, right, bottom};
    return region;
}

std::vector<Seg> StrokesOf(const CClearRegion& region)
{
    std::vector<Seg> out;
    for (const auto& s : region.strokes)
        out.push_back({s->x1, s->y1, s->x2, s->y2});
    return out;
}

// Text of every stroke, appended to each failed check so the whole list shows, not just the
// differing value.
std::string Describe(const std::vector<Seg>& segs)
{
    std::string text;
    for (const Seg& s : segs)
        text += "(" + std::to_string(s.x1) + "," + std::to_string(s.y1) + ")->(" +
                std::to_string(s.x2) + "," + std::to_string(s.y2) + ") ";
    return text;
}

void ExpectStrokes(const std::vector<Seg>& got, const std::vector<Seg>& want,
                   const std::string& name)
{
    // ASSERT returns from this helper on a size mismatch, so the element checks below never index
    // past the shorter list.
    ASSERT_EQ(got.size(), want.size()) << name << ": " << Describe(got);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x1, want[i].x1, kTol) << name << " #" << i << ": " << Describe(got);
        EXPECT_NEAR(got[i].y1, want[i].y1, kTol) << name << " #" << i << ": " << Describe(got);
        EXPECT_NEAR(got[i].x2, want[i].x2, kTol) << name << " #" << i << ": " << Describe(got);
        EXPECT_NEAR(got[i].y2, want[i].y2, kTol) << name << " #" << i << ": " << Describe(got);
    }
}

using Generator = int (*)(CBoardModel&, CClearRegion&);

// Adapts ClearRegionSmall to the Generator signature with a gap limit of 25 mil.
int Small25(CBoardModel& m, CClearRegion& r) { return ClearRegionSmall(m, r, 25); }

// One interval, one generator, the stroke it gives (none when `want` is empty).
struct StrokeCase {
    const char* name;
    bool onRow;
    std::size_t line;
    float from, to;
    std::vector<Seg> want;
};

// Each case gets a fresh pitch-4 model holding only its own interval, so no case can see another's
// strokes.
void RunStrokeCases(Generator generate, RECT rect, const std::vector<StrokeCase>& cases)
{
    for (const StrokeCase& c : cases) {
        CBoardModel model;
        EmptyRaster(model, 4);
        if (c.onRow)
            RowInterval(model, c.line, c.from, c.to, 7);
        else
            ColumnInterval(model, c.line, c.from, c.to, 7);
        CClearRegion region = RegionOver(rect.left, rect.top, rect.right, rect.bottom);
        int made = generate(model, region);
        // The generator returns 1 when it produced strokes and 0 when it produced none.
        EXPECT_EQ(made, c.want.empty() ? 0 : 1) << c.name;
        ExpectStrokes(StrokesOf(region), c.want, c.name);
        // Every stroke must carry the interval's net as its plunge value, pen 1 and a clear done
        // mark.
        for (const auto& s : region.strokes) {
            EXPECT_EQ(s->plungeValue, 7) << c.name;
            EXPECT_EQ(s->pen, 1) << c.name;
            EXPECT_EQ(s->doneMark, 0) << c.name;
        }
    }
}

}  // namespace

// Area (100, 100)-(200, 200); row 30 lies at y = 120, row 25 on the area's
// top edge, row 50 on its bottom edge.
TEST(RegionClearingStrokes, RowsClipToTheAreaWithTheirInsets)
{
    // Worked ends: 110 to 150 becomes 113 to 147, so an end inside the area moves 3 mil inward.
    // 110 to 116 shrinks to the point 113, and 110 to 115 would end before it starts, so nothing
    // is made. An end outside is clipped to the edge, as with 50 to 250, which becomes 100 to 200.
    RunStrokeCases(ClearRegionRows, RECT{100, 100, 200, 200}, {
        {"both ends inside", true, 30, 110, 150, {{113, 120, 147, 120}}},
        {"both inside, 6 mil: a point", true, 30, 110, 116, {{113, 120, 113, 120}}},
        {"both inside, 5 mil: left alone", true, 30, 110, 115, {}},
        {"both inside, 2 mil: left alone", true, 30, 110, 112, {}},
        {"start inside", true, 30, 180, 260, {{183, 120, 200, 120}}},
        {"start inside by 1 mil: turned", true, 30, 199, 230, {{200, 120, 202, 120}}},
        {"start inside, turned past the end", true, 30, 199, 201, {}},
        {"end inside", true, 30, 50, 120, {{100, 120, 117, 120}}},
        {"end inside by 1 mil: turned", true, 30, 50, 101, {{98, 120, 100, 120}}},
        {"through the area", true, 30, 50, 250, {{100, 120, 200, 120}}},
        {"through, on the area's top row", true, 25, 50, 250, {}},
        {"inside in x on the bottom row", true, 50, 110, 150, {}},
        {"left of the area", true, 30, 10, 60, {}},
    });
}

// Column 30 lies at x = 120, column 25 on the area's left edge.
TEST(RegionClearingStrokes, ColumnsNeedTheirMinimumLengths)
{
    // Worked ends: 110 to 118.5 becomes 113 to 115.5, 2.5 mil long and kept, while 110 to 118
    // leaves 2 mil and gives nothing. From an edge, 195.5 gives 198.5 to 200, 1.5 mil and kept,
    // while 196 leaves 1 mil and gives nothing.
    RunStrokeCases(ClearRegionColumns, RECT{100, 100, 200, 200}, {
        {"both ends inside", false, 30, 110, 150, {{120, 113, 120, 147}}},
        {"both inside, 8 mil", false, 30, 110, 118, {}},
        {"both inside, 8.5 mil", false, 30, 110, 118.5f, {{120, 113, 120, 115.5f}}},
        {"start inside", false, 30, 180, 260, {{120, 183, 120, 200}}},
        {"start 4 mil from the edge", false, 30, 196, 260, {}},
        {"start 4.5 mil from the edge", false, 30, 195.5f, 260, {{120, 198.5f, 120, 200}}},
        {"end inside", false, 30, 50, 120, {{120, 100, 120, 117}}},
        {"end 4 mil from the edge", false, 30, 50, 104, {}},
        {"through the area", false, 30, 50, 250, {{120, 100, 120, 200}}},
        {"through, on the area's left column", false, 25, 50, 250, {}},
    });
}

// Short gaps of 3 to 25 mil, both exclusive, on the lines of the area but
// anywhere along them.
TEST(RegionClearingStrokes, SmallGapsKeepOnlyTheirLengths)
{
    // Row gaps at x = 300 lie right of the area and still give strokes, but row 60 at y = 240 lies
    // below it and gives none. The 24.9-mil gap becomes 303 to 321.9, and the 4-mil column gap
    // comes out downward, from 303 to 301.
    RunStrokeCases(Small25, RECT{100, 100, 200, 200}, {
        {"row gap of 3 mil", true, 30, 300, 303, {}},
        {"row gap of 3.5 mil: turned", true, 30, 300, 303.5f, {{300.5f, 120, 303, 120}}},
        {"row gap of 24.9 mil", true, 30, 300, 324.9f, {{303, 120, 321.9f, 120}}},
        {"row gap of 25 mil", true, 30, 300, 325, {}},
        {"row gap below the area", true, 60, 300, 310, {}},
        {"column gap of 4 mil: kept downward", false, 30, 300, 304, {{120, 303, 120, 301}}},
        {"column gap of 20 mil", false, 40, 10, 30, {{160, 13, 160, 27}}},
        {"column gap of 30 mil", false, 30, 10, 40, {}},
    });
}

// Region (90, 90)-(110, 110): centre (100, 100), radius sqrt(200) + 1;
// column 25 lies at x = 100 through the centre, column 35 at x = 140.
TEST(RegionClearingStrokes, PadRingTakesTheColumnsInsideTheCircle)
{
    // The radius is half the 20-mil square's diagonal plus 1, about 15.14, so a column through the
    // centre is cut from about 115.14 to 84.86, from the larger y to the smaller.
    const float r = std::sqrt(200.0f) + 1.0f;
    RunStrokeCases(ClearPadRing, RECT{90, 90, 110, 110}, {
        {"through the circle", false, 25, 50, 150, {{100, 100 + r, 100, 100 - r}}},
        {"start inside", false, 25, 95, 150, {{100, 97, 100, 100 + r}}},
        {"end inside", false, 25, 50, 105, {{100, 100 - r, 100, 103}}},
        {"both inside", false, 25, 95, 105, {{100, 97, 100, 103}}},
        {"both inside, 3 mil", false, 25, 100, 103, {{100, 102, 100, 101}}},
        {"both inside, 1.5 mil: past its ends", false, 25, 100, 101.5f, {}},
        {"beyond the circle", false, 25, 150, 200, {}},
        {"beside the circle", false, 35, 50, 150, {}},
    });
}

// A track end's ring over (259, 31)-(297, 70): centre (278, 50.5), radius
// sqrt(19² + 19.5²) + 1. Column 65 at x = 260 meets the circle at y =
// 28.7582932 and 72.2417068, where the raster ended an interval (a random
// board's arc track grown by the cutter ended it there): that end lies a
// rounding outside the circle, the interval is taken to meet the circle,
// and the circle's other point lies beyond the interval's end, across the
// copper. The stroke keeps to its interval.
TEST(RegionClearingStrokes, PadRingStrokeOfAnIntervalEndingOnTheCircleKeepsToIt)
{
    struct Case {
        const char* name;
        float from, to;
    };
    // Each end value is one of the circle's two crossings with x = 260; the other end lies well
    // away on the same column.
    const Case cases[] = {{"starting on the circle", 72.2417068f, 83.6499023f},
                          {"ending on the circle", 10.0f, 28.7582932f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBoardModel model;
        EmptyRaster(model, 4);
        ColumnInterval(model, 65, c.from, c.to);
        CClearRegion region = RegionOver(259, 31, 297, 70);
        ClearPadRing(model, region);
        // Only bounds are checked: every stroke end must lie between the interval's own ends.
        for (const Seg& s : StrokesOf(region))
            for (float y : {s.y1, s.y2}) {
                EXPECT_GE(y, c.from) << Describe(StrokesOf(region));
                EXPECT_LE(y, c.to) << Describe(StrokesOf(region));
            }
    }
}

TEST(RegionClearingStrokes, RegionOffTheBoardTakesTheBoardExtent)
{
    for (Generator generate : {ClearRegionRows, ClearRegionColumns, Small25}) {
        CBoardModel model;
        EmptyRaster(model, 4);
        RowInterval(model, 30, 110, 130);
        ColumnInterval(model, 30, 110, 130);
        // The region lies wholly off the 0 to 400 board, so its rectangle is replaced by the board
        // bounds and the intervals then fall inside it.
        CClearRegion off = RegionOver(500, 500, 600, 600);
        EXPECT_EQ(generate(model, off), 1);
        EXPECT_EQ(off.rect.left, 0);
        EXPECT_EQ(off.rect.top, 0);
        EXPECT_EQ(off.rect.right, 400);
        EXPECT_EQ(off.rect.bottom, 400);
        EXPECT_FALSE(off.strokes.empty());

        // One corner on the board keeps the rectangle, which holds nothing.
        CClearRegion partly = RegionOver(350, 350, 600, 600);
        EXPECT_EQ(generate(model, partly), 0);
        EXPECT_EQ(partly.rect.left, 350);
        EXPECT_TRUE(partly.strokes.empty());
    }
}

// AddClearRegion returns 0 and appends nothing in each empty case, and 1 with one appended region
// once there is something to cut.
TEST(RegionClearingStrokes, NothingToCutGivesNoRegion)
{
    CBoardModel model;
    EmptyRaster(model, 4);
    RowInterval(model, 30, 10, 20);
    // No interval in the area, empty lists, and a raster of no pitch (which
    // would otherwise divide by zero): 0, and the caller drops the region.
    EXPECT_EQ(AddClearRegion(model, RECT{100, 100, 200, 200}, ClearRegionRows), 0);
    // A model whose row and column lists were never filled, with only a pitch set.
    CBoardModel bare;
    bare.m_GridStep = 4;
    EXPECT_EQ(AddClearRegion(bare, RECT{100, 100, 200, 200}, ClearRegionColumns), 0);
    model.m_GridStep = 0;
    for (Generator generate : {ClearRegionRows, ClearRegionColumns, Small25, ClearPadRing})
        EXPECT_EQ(AddClearRegion(model, RECT{0, 0, 400, 400}, generate), 0);
    EXPECT_TRUE(model.m_ClearRegionList.empty());
    EXPECT_TRUE(bare.m_ClearRegionList.empty());

    // With the pitch restored, the interval from 110 to 150 on row 30 at y = 120 lies in the area,
    // so one region is added. It takes its step from the pitch and keeps the rectangle as given.
    model.m_GridStep = 4;
    RowInterval(model, 30, 110, 150);
    EXPECT_EQ(AddClearRegion(model, RECT{100, 100, 200, 200}, ClearRegionRows), 1);
    ASSERT_EQ(model.m_ClearRegionList.size(), 1u);
    EXPECT_EQ(model.m_ClearRegionList[0]->step, 4);
    EXPECT_EQ(model.m_ClearRegionList[0]->rect.right, 200);
    // The wait cursor's nesting is back at zero after all the calls above, including those that
    // returned early with 0.
    EXPECT_EQ(TestHost().WaitCursorDepth(), 0);
}

TEST(RegionClearingStrokes, StrokesOfACutRasterKeepOffTheCopper)
{
    // A pad of radius 20 at (200, 200) cut out of full rows: the row strokes
    // of a board-wide region end 3 mil short of the pad's edge on each side.
    CBoardModel model;
    EmptyRaster(model, 4);
    // Every row starts as one interval across the whole board, before the pad is cut out of it.
    for (std::size_t i = 0; i < model.m_RowList.size(); ++i)
        RowInterval(model, i, 0, 400);
    CFlashRecord pad;
    pad.x = 200;
    pad.y = 200;
    pad.radius = 20;
    // The pad is passed both as the flash to cut and as the record the cut belongs to.
    CutFlashRows(model, pad, &pad);
    CClearRegion region = RegionOver(20, 20, 380, 380);
    ASSERT_EQ(ClearRegionRows(model, region), 1);
    int cuts = 0, besidePad = 0;
    for (const auto& s : region.strokes) {
        if (s->y1 != s->y2)
            continue;   // a connecting move
        ++cuts;
        // Rows at pitch 4 near y = 200 lie at dy = 0, ±4, …, ±16, and the rows at ±20 are skipped
        // by the next test.
        float dy = s->y1 - 200.0f;
        if (std::fabs(dy) >= 20.0f)
            continue;
        // Worked value: at dy = 16, the half chord is sqrt(400 - 256) = 12, so the near end must
        // lie 15 mil from x = 200, at 185 or 215.
        float halfChord = std::sqrt(400.0f - dy * dy);
        float nearEnd = std::min(std::fabs(s->x1 - 200.0f), std::fabs(s->x2 - 200.0f));
        EXPECT_NEAR(nearEnd, halfChord + 3.0f, 0.05f) << s->y1;
        ++besidePad;
    }
    // Rows 6 to 94 lie strictly inside the area; the nine through the pad
    // and the two touching it have a stroke on each side of it.
    EXPECT_EQ(besidePad, 2 * 9);
    EXPECT_EQ(cuts, 89 + 9 + 2);
}

TEST(RegionClearingOrder, ReachFollowsThePitch)
{
    // The pairs are listed as fixed values because the reach does not grow with the pitch: 10
    // gives less than 6.
    for (auto [pitch, reach] : {std::pair{4, 11.0f}, {6, 17.0f}, {10, 14.0f}, {12, 17.0f}})
        EXPECT_FLOAT_EQ(ClearingReach(pitch), reach) << pitch;
}

namespace {

// Plunge values 1, 2, 3… number the inputs, so a stroke in the output can be traced to the
// candidate it came from.
std::vector<CClearStroke> Candidates(const std::vector<Seg>& segs)
{
    std::vector<CClearStroke> out;
    for (const Seg& s : segs) {
        CClearStroke c;
        c.x1 = s.x1;
        c.y1 = s.y1;
        c.x2 = s.x2;
        c.y2 = s.y2;
        c.plungeValue = int(out.size()) + 1;
        out.push_back(c);
    }
    return out;
}

std::vector<Seg> Segs(const std::vector<CClearStroke>& strokes)
{
    std::vector<Seg> out;
    for (const CClearStroke& s : strokes)
        out.push_back({s.x1, s.y1, s.x2, s.y2});
    return out;
}

// Each rule differs from the default in only the fields set below; the three are shared by the
// table cases and the random comparison.
CRegionStrokeOrderRule RowRule() { return {}; }

CRegionStrokeOrderRule SmallRule()
{
    CRegionStrokeOrderRule rule;
    rule.clearFlagEachStep = true;
    return rule;
}

CRegionStrokeOrderRule PlainRule()
{
    CRegionStrokeOrderRule rule;
    rule.rowRule = false;
    rule.firstBest = 1e8;
    rule.laterBest = 1e7;
    return rule;
}

}  // namespace

// Pitch 4: the reach is 11 mil.
TEST(RegionClearingOrder, ChainsWithTurnsLinksAndTheCrossingTest)
{
    COwnedList<CGridPathSegment> isolation;
    // A fresh index is built on each query, so it always sees the list as it was refilled for the
    // current case.
    auto crosses = [&isolation](float x1, float y1, float x2, float y2) {
        return CIsolationCrossIndex(isolation).Crosses(x1, y1, x2, y2);
    };
    // One segment along y = 2 from x = -1 to 10, between row 0 and row 4. The move from (6, 0) to
    // (0, 4) meets it at (3, 2).
    auto addIsolation = [&isolation](std::uint8_t type) {
        auto s = std::make_unique<CGridPathSegment>();
        s->x1 = -1;
        s->y1 = 2;
        s->x2 = 10;
        s->y2 = 2;
        s->type = type;
        isolation.push_back(std::move(s));
    };
    struct Case {
        const char* name;
        CRegionStrokeOrderRule rule;
        std::vector<Seg> in;
        std::vector<Seg> want;
        std::uint8_t isolationType;   // 255: none
    };
    // First case worked: the first stroke ends at (100, 0), and the next row's end (100, 4) is 4
    // mil away, within the reach of 11. So that row is taken backwards, and a link from (100, 0)
    // to (100, 4) is put between them.
    const std::vector<Case> cases = {
        {"next row turned round and joined", RowRule(),
         {{0, 0, 100, 0}, {0, 4, 100, 4}},
         {{0, 0, 100, 0}, {100, 0, 100, 4}, {100, 4, 0, 4}}, 255},
        {"same row, same way, beyond the reach: the next row first, no link", RowRule(),
         {{0, 0, 100, 0}, {110, 0, 200, 0}, {0, 4, 150, 4}},
         {{0, 0, 100, 0}, {150, 4, 0, 4}, {110, 0, 200, 0}}, 255},
        {"short move joined", RowRule(),
         {{0, 0, 6, 0}, {0, 4, 20, 4}},
         {{0, 0, 6, 0}, {6, 0, 0, 4}, {0, 4, 20, 4}}, 255},
        {"short move across an isolation line: taken as it is, unjoined", RowRule(),
         {{0, 0, 6, 0}, {0, 4, 20, 4}},
         {{0, 0, 6, 0}, {0, 4, 20, 4}}, 0},
        {"an arc segment is no obstacle", RowRule(),
         {{0, 0, 6, 0}, {0, 4, 20, 4}},
         {{0, 0, 6, 0}, {6, 0, 0, 4}, {0, 4, 20, 4}}, 1},
        {"one row, one way: each taken as it is", RowRule(),
         {{0, 0, 10, 0}, {20, 0, 30, 0}, {40, 0, 50, 0}},
         {{0, 0, 10, 0}, {20, 0, 30, 0}, {40, 0, 50, 0}}, 255},
        {"short gaps: the fallback after the first step is turned", SmallRule(),
         {{0, 0, 10, 0}, {20, 0, 30, 0}, {40, 0, 50, 0}},
         {{0, 0, 10, 0}, {20, 0, 30, 0}, {50, 0, 40, 0}}, 255},
        {"plain: nearest end, joined within the reach", PlainRule(),
         {{0, 0, 0, 10}, {0, 30, 0, 12}, {5, 10, 5, 40}},
         {{0, 0, 0, 10}, {0, 10, 0, 12}, {0, 12, 0, 30}, {5, 40, 5, 10}}, 255},
        {"plain: a tie goes to the earlier", PlainRule(),
         {{0, 0, 10, 0}, {10, 5, 30, 5}, {10, -5, 30, -5}},
         {{0, 0, 10, 0}, {10, 0, 10, 5}, {10, 5, 30, 5}, {30, 5, 30, -5}, {30, -5, 10, -5}},
         255},
        {"plain: the tie the other way", PlainRule(),
         {{0, 0, 10, 0}, {10, -5, 30, -5}, {10, 5, 30, 5}},
         {{0, 0, 10, 0}, {10, 0, 10, -5}, {10, -5, 30, -5}, {30, -5, 30, 5}, {30, 5, 10, 5}},
         255},
        {"plain: both ends equally far is passed over", PlainRule(),
         {{0, 0, 10, 0}, {5, 5, 15, 5}, {40, 0, 50, 0}},
         {{0, 0, 10, 0}, {40, 0, 50, 0}, {15, 5, 5, 5}}, 255},
    };
    // The shared isolation list is emptied and refilled per case, and both orderers must match the
    // same expected chain.
    for (const Case& c : cases) {
        isolation.clear();
        if (c.isolationType != 255)
            addIsolation(c.isolationType);
        std::vector<CClearStroke> in = Candidates(c.in);
        ExpectStrokes(Segs(OrderClearStrokes(in, 4, c.rule, crosses)), c.want, c.name);
        ExpectStrokes(Segs(OrderClearStrokesFullScan(in, 4, c.rule, crosses)), c.want, c.name);
    }
}

// out[1] is the link inserted between the two rows, so it must take its plunge from the second row
// rather than the first.
TEST(RegionClearingOrder, LinkTakesThePlungeOfTheStrokeItLeadsTo)
{
    std::vector<CClearStroke> in = Candidates({{0, 0, 100, 0}, {0, 4, 100, 4}});
    in[1].plungeValue = 42;
    std::vector<CClearStroke> out = OrderClearStrokes(in, 4, RowRule(), {});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].plungeValue, 42);
    EXPECT_EQ(out[1].pen, 1);
    EXPECT_EQ(out[1].doneMark, 0);
}

TEST(RegionClearingOrder, GeneratorsChainThroughTheIsolationPaths)
{
    // Two short rows side by side, an isolation line between them: the
    // generator takes the second row without the connecting move.
    CBoardModel model;
    // Row 30 at y = 120 from 100 to 109 gives 103 to 106, and row 31 at y = 124 from 100 to 123
    // gives 103 to 120.
    EmptyRaster(model, 4);
    RowInterval(model, 30, 100, 109);
    RowInterval(model, 31, 100, 123);
    CClearRegion open = RegionOver(90, 90, 200, 200);
    ASSERT_EQ(ClearRegionRows(model, open), 1);
    ExpectStrokes(StrokesOf(open),
                  {{103, 120, 106, 120}, {106, 120, 103, 124}, {103, 124, 120, 124}}, "open");

    auto line = std::make_unique<CGridPathSegment>();
    line->x1 = 90;
    line->y1 = 122;
    line->x2 = 130;
    line->y2 = 122;
    model.m_GridPathList.push_back(std::move(line));
    // The link from (106, 120) to (103, 124) crosses y = 122, but a move that stops at y = 121
    // does not.
    EXPECT_EQ(CrossesIsolationPath(model, 106, 120, 103, 124), 1);
    EXPECT_EQ(CrossesIsolationPath(model, 106, 120, 106, 121), 0);
    CClearRegion blocked = RegionOver(90, 90, 200, 200);
    // With the line in the model's path list, the generator leaves out the link and keeps both row
    // strokes unchanged.
    ASSERT_EQ(ClearRegionRows(model, blocked), 1);
    ExpectStrokes(StrokesOf(blocked), {{103, 120, 106, 120}, {103, 124, 120, 124}}, "blocked");
}

// Copper between two rows that neither row's interval knew of (a 1-mil
// track whose round end pokes in between them): each generator's chain
// leaves out the connecting stroke that would run into it, and the tool
// lifts to the next stroke instead. Without the copper the stroke is made.
TEST(RegionClearingOrder, ConnectingStrokeIntoTheCopperIsNotMade)
{
    struct Case {
        const char* name;
        Generator generate;
        bool rows;                      // the intervals on rows 30 and 31, else columns 30 and 31
        std::vector<Seg> track;         // the track's centre line, 1 mil wide
        std::vector<Seg> open, blocked; // the strokes without and with the track
    };
    // For rows, the link from (106, 120) to (103, 124) passes y = 122 at x = 104.5, where the
    // track's centre line ends. For the pad ring, columns 30 and 31 at x = 120 and 124 are joined
    // along y = 128. The track at x = 122 starts at 128.5, and half its 1-mil width reaches y =
    // 128. There the second column stroke is kept in its own direction, from 112 up to 128.
    const std::vector<Case> cases = {
        {"rows", ClearRegionRows, true, {{80, 122, 104.5f, 122}},
         {{103, 120, 106, 120}, {106, 120, 103, 124}, {103, 124, 120, 124}},
         {{103, 120, 106, 120}, {103, 124, 120, 124}}},
        {"short gaps", Small25, true, {{80, 122, 104.5f, 122}},
         {{103, 120, 106, 120}, {106, 120, 103, 124}, {103, 124, 120, 124}},
         {{103, 120, 106, 120}, {103, 124, 120, 124}}},
        {"pad ring", ClearPadRing, false, {{122, 128.5f, 122, 150}},
         {{120, 112, 120, 128}, {120, 128, 124, 128}, {124, 128, 124, 112}},
         {{120, 112, 120, 128}, {124, 112, 124, 128}}},
    };
    for (const Case& c : cases)
        for (bool track : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (track ? " with the track" : " without it"));
            CBoardModel model;
            EmptyRaster(model, 4);
            if (c.rows) {
                RowInterval(model, 30, 100, 109);
                RowInterval(model, 31, 100, 123);
            } else {
                ColumnInterval(model, 30, 110, 130);
                ColumnInterval(model, 31, 110, 130);
            }
            if (track)
                for (const Seg& t : c.track)
                    AddTrack(model.m_TrackList, 0, t.x1, t.y1, t.x2, t.y2, 1.0f);
            // The pad-ring region (100, 100)-(140, 140) is centred on (120, 120) between the two
            // columns.
            CClearRegion region = c.rows ? RegionOver(90, 90, 200, 200) : RegionOver(100, 100, 140, 140);
            ASSERT_EQ(c.generate(model, region), 1);
            ExpectStrokes(StrokesOf(region), track ? c.blocked : c.open, c.name);
        }
}

TEST(RegionClearingMillPads, RegionsForPadsTracksAndTrackEnds)
{
    CVelmDoc doc;
    // The document is filled as a board model, with every row and column one interval across the
    // whole board.
    EmptyRaster(doc, 4);
    for (std::size_t j = 0; j < doc.m_ColumnList.size(); ++j)
        ColumnInterval(doc, j, 0, 400);
    for (std::size_t i = 0; i < doc.m_RowList.size(); ++i)
        RowInterval(doc, i, 0, 400);
    AddFlash(doc.m_FlashList, 100, 100, 10);
    doc.m_TrackRefList.push_back(AddTrack(doc.m_TrackList, 0, 50, 250, 150, 250, 10));
    doc.m_TrackRefList.push_back(AddTrack(doc.m_TrackList, 0, 300, 50, 300, 150, 10));
    // The type-1 track is the one that gets a single rectangle: 200 - 24 = 176 to 260 + 24 = 284
    // along it, and 330 ± 29 across it, 24 plus half the 10-mil width.
    doc.m_TrackRefList.push_back(AddTrack(doc.m_TrackList, 1, 200, 330, 260, 330, 10));
    int redraws = 0;
    // Counts redraw requests, so the test can check that the command asks for exactly one.
    doc.m_ViewHooks.updateAllViews = [&redraws] { ++redraws; };

    EXPECT_TRUE(doc.OnCmdMsg(ID_MILL_PADS));
    EXPECT_EQ(redraws, 1);
    // The pad; per track its rows and (not for the rectangle-drawn one) a
    // ring at each end. Margin 12: rings 0.85 of the radius out, tracks 24
    // mil round and half the width across.
    std::vector<RECT> want = {
        {79, 79, 120, 120},                                                  // pad
        {26, 221, 174, 279}, {33, 233, 66, 266}, {133, 233, 166, 266},       // horizontal
        {271, 26, 329, 174}, {283, 33, 316, 66}, {283, 133, 316, 166},       // vertical
        {176, 301, 284, 359},                                                // rectangle
    };
    ASSERT_EQ(doc.m_ClearRegionList.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const CClearRegion& r = *doc.m_ClearRegionList[i];
        EXPECT_EQ(r.rect.left, want[i].left) << i;
        EXPECT_EQ(r.rect.top, want[i].top) << i;
        EXPECT_EQ(r.rect.right, want[i].right) << i;
        EXPECT_EQ(r.rect.bottom, want[i].bottom) << i;
        EXPECT_EQ(r.step, 4) << i;
        EXPECT_FALSE(r.strokes.empty()) << i;
    }

    // A pad whose ring holds no column interval makes no region.
    doc.m_ClearRegionList.clear();
    // Rows stay full, so it is the empty columns alone that leave the remaining pad without a
    // region.
    doc.m_TrackRefList.clear();
    for (auto& column : doc.m_ColumnList)
        column->intervals.clear();
    doc.OnMillPads();
    EXPECT_TRUE(doc.m_ClearRegionList.empty());
}

TEST(RegionClearingView, BoardWideShortGapsAndTheResetOfDoneMarks)
{
    CVelmDoc doc;
    CVelmView view(doc);
    EmptyRaster(doc, 4);
    // Row 10 lies at y = 40, outside the region's rows from 80 to 320, so its 20-mil gap gives no
    // stroke.
    RowInterval(doc, 10, 60, 80);     // a gap outside the inset area's rows
    RowInterval(doc, 30, 200, 210);   // a 10 mil gap
    RowInterval(doc, 40, 0, 400);     // no gap
    EXPECT_TRUE(view.m_Commands.Run(ID_ADD_FULL_CLEAR_AREA));
    ASSERT_EQ(doc.m_ClearRegionList.size(), 1u);
    const CClearRegion& region = *doc.m_ClearRegionList[0];
    EXPECT_EQ(region.rect.left, 80);
    EXPECT_EQ(region.rect.top, 80);
    EXPECT_EQ(region.rect.right, 320);
    EXPECT_EQ(region.rect.bottom, 320);
    // Row 30's 10-mil gap from 200 to 210 comes in 3 mil at each end. Row 40's interval runs
    // across the whole board and gives no stroke.
    ExpectStrokes(StrokesOf(region), {{203, 120, 207, 120}}, "full area");

    doc.m_RowList[30]->intervals.clear();
    // With nothing left to cut, the command still reports handled, and the list still holds one
    // region.
    EXPECT_TRUE(view.m_Commands.Run(ID_ADD_FULL_CLEAR_AREA));
    EXPECT_EQ(doc.m_ClearRegionList.size(), 1u);

    // A done mark is set by hand so the reset has something to clear.
    doc.m_ClearRegionList[0]->strokes[0]->doneMark = 3;
    EXPECT_TRUE(view.m_Commands.Run(ID_RESET_CLEAR_DONE));
    EXPECT_EQ(doc.m_ClearRegionList[0]->strokes[0]->doneMark, 0);
}

namespace {

// Compares the raw bits, which is stricter than ==: +0 and -0 differ, and any difference in
// rounding between the two orderers fails the check.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Strokes along rows and columns of a coarse lattice (so many ends coincide
// and many distances tie), either way round, with some repeated.
std::vector<CClearStroke> RandomCandidates(std::mt19937& rng, int count, int pitch)
{
    // Starts lie on a lattice of 0 to 60 pitches. Lengths of 1 to 12 are in mil one time in four
    // and in pitches otherwise, and each is halved one time in four. Three strokes in four run
    // along rows.
    std::uniform_int_distribution<int> cell(0, 60), len(1, 12), coin(0, 3);
    std::vector<CClearStroke> out;
    while (int(out.size()) < count) {
        CClearStroke s;
        float a = float(cell(rng) * pitch), b = float(cell(rng) * pitch);
        // Worked example: len 5 at pitch 4 gives 20 mil, or 10 if halved, or 5 or 2.5 when counted
        // in mil.
        float l = float(len(rng) * (coin(rng) == 0 ? 1 : pitch)) / (coin(rng) == 0 ? 2.0f : 1.0f);
        bool row = coin(rng) < 3;
        s.x1 = a;
        s.y1 = b;
        s.x2 = row ? a + l : a;
        s.y2 = row ? b : b + l;
        // One stroke in four is stored back to front, so both orderers must handle either
        // direction.
        if (coin(rng) == 0) {
            std::swap(s.x1, s.x2);
            std::swap(s.y1, s.y2);
        }
        // The plunge value is the stroke's index when drawn, and a duplicate pushed below shares
        // it. So the loop can end one past `count`.
        s.plungeValue = int(out.size());
        out.push_back(s);
        if (coin(rng) == 0)
            out.push_back(s);
    }
    return out;
}

void RandomIsolation(std::mt19937& rng, COwnedList<CGridPathSegment>& list, int count, int pitch)
{
    // Coordinates come in quarter pitches over the same 0 to 60 pitch span. k = 0 gives a vertical
    // segment, k = 1 a horizontal one, and k = 9 type 1, which the table cases show is no
    // obstacle. A step of 0 can give a single point.
    std::uniform_int_distribution<int> cell(0, 60 * 4), step(-8, 8), kind(0, 9);
    for (int i = 0; i < count; ++i) {
        auto s = std::make_unique<CGridPathSegment>();
        s->x1 = float(cell(rng)) * float(pitch) / 4.0f;
        s->y1 = float(cell(rng)) * float(pitch) / 4.0f;
        int k = kind(rng);
        s->x2 = s->x1 + (k == 0 ? 0.0f : float(step(rng)));
        s->y2 = s->y1 + (k == 1 ? 0.0f : float(step(rng)));
        s->type = k == 9 ? 1 : 0;
        list.push_back(std::move(s));
    }
}

}  // namespace

TEST(RegionClearingIndexes, CrossingIndexAnswersAsTheFullScan)
{
    // Fixed seeds keep every random round the same from run to run.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cell(0, 60 * 4), step(-12, 12), kind(0, 3);
    std::uniform_real_distribution<float> jitter(-0.03f, 0.03f);
    for (int round = 0; round < 20; ++round) {
        CBoardModel model;
        // Each round adds 100 more segments, from 50 up to 1950.
        RandomIsolation(rng, model.m_GridPathList, 50 + 100 * round, 4);
        // The long diagonal runs through many index cells at once, unlike the short random
        // segments.
        if (round == 3) {
            // One long segment over many cells.
            auto s = std::make_unique<CGridPathSegment>();
            s->x1 = 0;
            s->y1 = 0;
            s->x2 = 240;
            s->y2 = 230;
            model.m_GridPathList.push_back(std::move(s));
        }
        CIsolationCrossIndex index(model.m_GridPathList);
        int hits = 0;
        for (int q = 0; q < 2000; ++q) {
            float x1 = float(cell(rng)), y1 = float(cell(rng));
            int k = kind(rng);
            float x2 = x1 + (k == 0 ? 0.0f : float(step(rng)));
            float y2 = y1 + (k == 1 ? 0.0f : float(step(rng)));
            // The query ends within 0.03 mil of a segment's start, taking segments in turn by q,
            // so the crossing test's near-end handling is compared too.
            if (k == 2) {
                // Near an isolation segment's end: the tolerances matter.
                const auto& s = model.m_GridPathList[std::size_t(q) % model.m_GridPathList.size()];
                x2 = s->x1 + jitter(rng);
                y2 = s->y1 + jitter(rng);
            }
            int plain = CrossesIsolationPath(model, x1, y1, x2, y2);
            hits += plain;
            ASSERT_EQ(index.Crosses(x1, y1, x2, y2) ? 1 : 0, plain)
                << round << ": (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
        }
        // A round with no hits would pass while only agreeing on false, so at least one crossing
        // is required.
        EXPECT_GT(hits, 0);
    }
}

TEST(RegionClearingIndexes, IndexedChainPicksAsTheFullScan)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 24; ++round) {
        // Pitches cycle through 3, 4, 6, 10 and 12, so each rule is compared at every reach.
        const int pitch = std::vector<int>{3, 4, 6, 10, 12}[std::size_t(round) % 5];
        std::vector<CClearStroke> in = RandomCandidates(rng, 50 + 60 * round, pitch);
        CBoardModel model;
        // Round 0 gets no isolation segments, so the chain there is built without any crossings.
        RandomIsolation(rng, model.m_GridPathList, 40 * round, pitch);
        CIsolationCrossIndex index(model.m_GridPathList);
        auto fast = [&index](float x1, float y1, float x2, float y2) {
            return index.Crosses(x1, y1, x2, y2);
        };
        auto plain = [&model](float x1, float y1, float x2, float y2) {
            return CrossesIsolationPath(model, x1, y1, x2, y2) != 0;
        };
        // The indexed orderer uses the index and the full scan uses CrossesIsolationPath, so both
        // the chain and the crossing test are compared together.
        for (const CRegionStrokeOrderRule& rule : {RowRule(), SmallRule(), PlainRule()}) {
            std::vector<CClearStroke> a = OrderClearStrokes(in, pitch, rule, fast);
            std::vector<CClearStroke> b = OrderClearStrokesFullScan(in, pitch, rule, plain);
            ASSERT_EQ(a.size(), b.size()) << round;
            for (std::size_t i = 0; i < a.size(); ++i) {
                // Endpoints must match bit for bit, and plunge values must match too, which also
                // tells apart the duplicated candidates.
                ASSERT_TRUE(SameBits(a[i].x1, b[i].x1) && SameBits(a[i].y1, b[i].y1) &&
                            SameBits(a[i].x2, b[i].x2) && SameBits(a[i].y2, b[i].y2) &&
                            a[i].plungeValue == b[i].plungeValue)
                    << "round " << round << " rule " << rule.rowRule << rule.clearFlagEachStep
                    << " stroke " << i;
            }
        }
    }
}
