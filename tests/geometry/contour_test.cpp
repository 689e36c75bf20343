// Contours: corners from a chain of segments, the even-odd inside test and
// the outline and column fill strokes.
#include "geometry/contour.h"
#include "geometry/area_set.h"
#include "geometry/disjoint_sets.h"
#include "geometry/segment_distance.h"
#include "records/board_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <memory>
#include <vector>

namespace {

CContour Polygon(std::initializer_list<CDPoint> corners)
{
    CContour c;
    for (const CDPoint& p : corners)
        c.AddPoint(p);
    return c;
}

std::vector<const CContourStroke*> Strokes(const CContour& c, int groupNo)
{
    std::vector<const CContourStroke*> out;
    for (const CContourStroke& t : c.m_DrawRecords)
        if (t.groupNo == groupNo)
            out.push_back(&t);
    return out;
}

std::unique_ptr<CPathSegment> Segment(double x1, double y1, double x2, double y2, int type = 0)
{
    auto s = std::make_unique<CPathSegment>();
    s->x1 = x1;
    s->y1 = y1;
    s->x2 = x2;
    s->y2 = y2;
    s->type = type;
    return s;
}

// A comb: a spine 5 wide at x 0 and `teeth` teeth `high` high with `gap`
// between them, reaching to x `length`.
CContour Comb(int teeth, double high, double gap, double length)
{
    CContour c;
    c.AddPoint({0, 0});
    for (int k = 0; k < teeth; ++k) {
        double y = (high + gap) * k;
        if (k > 0)
            c.AddPoint({5, y});
        c.AddPoint({length, y});
        c.AddPoint({length, y + high});
        if (k < teeth - 1)
            c.AddPoint({5, y + high});
    }
    c.AddPoint({0, (high + gap) * (teeth - 1) + high});
    return c;
}

// Distance from p to the segment ab.
double SegmentDistance(const CDPoint& p, const CDPoint& a, const CDPoint& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Samples the contour's box every `step` mil and judges the fill against
// the area the rings enclose: no stroke reaches past an edge, and every
// point of the area is covered but next to an edge or near a corner (which
// a round stroke end cannot fill). Returns the number of samples that fail.
int FillFaults(const CContour& c, double step, std::string& where)
{
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const CDPoint& p : c.m_Vertices) {
        minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    const auto rings = c.Rings();
    int faults = 0;
    for (double y = minY - 1; y <= maxY + 1; y += step)
        for (double x = minX - 1; x <= maxX + 1; x += step) {
            const CDPoint p(x, y);
            // Near a corner of angle a a stroke end of radius 1.5 touches
            // the edges 1.5 / tan(a / 2) from it.
            double edge = 1e9;
            bool nearCorner = false;
            for (const auto& ring : rings)
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    const CDPoint& v = ring[i];
                    const CDPoint& prev = ring[(i + ring.size() - 1) % ring.size()];
                    const CDPoint& next = ring[(i + 1) % ring.size()];
                    edge = std::min(edge, SegmentDistance(p, v, next));
                    const double a = std::fabs(std::remainder(
                        std::atan2(prev.y - v.y, prev.x - v.x) - std::atan2(next.y - v.y, next.x - v.x), 2 * M_PI));
                    nearCorner = nearCorner || std::hypot(p.x - v.x, p.y - v.y) <= 1.5 / std::tan(a / 2) + 0.1;
                }
            bool inked = false;
            for (const CContourStroke& t : c.m_DrawRecords)
                inked = inked || SegmentDistance(p, {t.x1, t.y1}, {t.x2, t.y2}) <= t.width / 2.0;
            const bool inside = c.IsPointInside(x, y) != 0;
            const bool fault = edge > 0.05 && (inked ? !inside : inside && !nearCorner);
            if (fault && faults++ == 0)
                where = (inked ? "ink outside at " : "no ink at ") + std::to_string(x) + ", " + std::to_string(y);
        }
    return faults;
}

// No stroke reaches out of the area by more than rounding.
void ExpectInkInside(const CAreaSet& area, const std::vector<CContourStroke>& strokes)
{
    for (const CContourStroke& t : strokes) {
        const double len = std::hypot(double(t.x2) - t.x1, double(t.y2) - t.y1);
        const int steps = int(len / 0.25) + 1;
        for (int k = 0; k <= steps; ++k) {
            const double f = double(k) / steps;
            const CDPoint at(t.x1 + f * (t.x2 - t.x1), t.y1 + f * (t.y2 - t.y1));
            for (int a = 0; a < 16; ++a) {
                const double r = t.width / 2.0 - 0.02, angle = a * M_PI / 8;
                const CDPoint p(at.x + r * std::cos(angle), at.y + r * std::sin(angle));
                EXPECT_TRUE(area.Contains(p)) << "ink outside at " << p.x << ", " << p.y;
            }
        }
    }
}

}  // namespace

// The strokes' round ends and sides stand on the edges the corners give,
// on either side of a clearance, whatever the edges' slope: a fill that
// stood a mil proud made a 10-mil clearance in a pour read as 8.
TEST(Contour, FillStaysOnTheEdgesAndCoversTheArea)
{
    CContour withHole = Polygon({{0, 0}, {30, 0}, {30, 24}, {0, 24}});
    withHole.EndRing();
    for (const CDPoint& p : {CDPoint(10, 7), CDPoint(10, 17), CDPoint(20.5, 17), CDPoint(20.5, 7)})
        withHole.AddPoint(p);  // drawn the other way round: a clearance
    struct Case {
        const char* what;
        CContour area;
        bool sharp;  // a corner of the area sharper than a right angle
    } cases[] = {
        {"square", Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), false},
        {"square at negative coordinates", Polygon({{-20, -20}, {-10, -20}, {-10, -10}, {-20, -10}}), false},
        {"diamond whose corners lie on a column", Polygon({{0, 5}, {5.5, 0}, {11, 5}, {5.5, 10}}), true},
        {"L", Polygon({{0, 0}, {25, 0}, {25, 6}, {7, 6}, {7, 20}, {0, 20}}), false},
        {"triangle", Polygon({{0, 0}, {27, 3}, {9, 21}}), true},
        {"wedge of 20 degrees", Polygon({{0, 0}, {60, 0}, {60, 21.838}}), true},
        {"square with a clearance", std::move(withHole), false},
        {"comb", Comb(5, 4, 2.5, 20), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.area.ComputeFill());
        EXPECT_FALSE(Strokes(c.area, 1).empty());
        // The columns and the outline are 3 mil wide; only strokes into a
        // sharp corner are thinner.
        std::size_t thinner = 0;
        for (const CContourStroke& t : c.area.m_DrawRecords) {
            EXPECT_LE(t.width, 3.0f);
            thinner += t.width < 3.0f;
            if (t.groupNo == 1) {
                EXPECT_EQ(t.width, 3.0f);
            }
        }
        EXPECT_EQ(thinner > 0, c.sharp);
        std::string where;
        EXPECT_EQ(FillFaults(c.area, 0.25, where), 0) << where;
    }
}

// A pour cut to a point keeps its point: strokes each thinner than the
// one before reach into a corner of 10 to 60 degrees (where the outline's
// round end stops short of a 10-degree point's last 16 mil), to
// within a mil of its tip and across most of its width, and none reaches
// past its edges.
TEST(Contour, SharpCornersAreFilledToTheirPoints)
{
    for (double degrees : {10.0, 20.0, 40.0, 60.0}) {
        SCOPED_TRACE(degrees);
        const double h = degrees / 2 * M_PI / 180.0, length = 60.0;
        // The tip at the origin, pointing left along the x axis.
        CContour c = Polygon({{0, 0}, {length, -length * std::tan(h)}, {length, length * std::tan(h)}});
        EXPECT_TRUE(c.ComputeFill());
        auto inked = [&](double x, double y) {
            for (const CContourStroke& t : c.m_DrawRecords)
                if (SegmentDistance({x, y}, {t.x1, t.y1}, {t.x2, t.y2}) <= t.width / 2.0)
                    return true;
            return false;
        };
        for (double d = 1.0; d < 30.0; d += 0.25) {
            EXPECT_TRUE(inked(d, 0.0)) << d << " mil from the tip";
            EXPECT_TRUE(inked(d, 0.5 * d * std::tan(h))) << d << " mil from the tip, halfway to the edge";
        }
        std::string where;
        EXPECT_EQ(FillFaults(c, 0.25, where), 0) << where;
    }
}

// So does a point crowded by other edges, with the strokes that fit in it
// from its tip inwards, and none reaches out of the area: a triangle's
// 29-degree point standing 2 mil past a square's edge (a random board,
// whose corner the square's edges crowd), and a 1-degree point whose
// bisector leaves the area 24.5 mil from the tip (a clear stroke's edge
// beside a pour's edge in a random layer), whose strokes deeper than that
// would lie outside.
TEST(Contour, ACrowdedPointKeepsTheStrokesThatFitInIt)
{
    struct Case {
        const char* what;
        std::vector<CRing> rings;
        CDPoint tip, into;      // the point and its bisector
        double from, to;        // depths along it that must be inked
    } cases[] = {
        {"triangle's point past a square's edge",
         {{{317.3, 109.4}, {233.1, -17.3}, {182.5, 39.0}},
          {{241.6, 152.0}, {253.2, 88.1}, {317.1, 99.7}, {305.5, 163.6}}},
         {317.3, 109.4}, {-0.7433, -0.6689}, 1.0, 6.0},
        {"1-degree point under an edge",
         {{{0, 0}, {0, 24.5}, {-100, 24.5}, {-100, 5}, {-5 * std::tan(M_PI / 180), 5}}},
         {0, 0}, {-std::sin(M_PI / 360), std::cos(M_PI / 360)}, 6.0, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAreaSet area;
        for (const CRing& ring : c.rings)
            ASSERT_TRUE(area.AddRing(ring));
        CContour fill;
        ASSERT_TRUE(fill.ComputeFill(area));
        auto inked = [&](const CDPoint& p) {
            return std::any_of(fill.m_DrawRecords.begin(), fill.m_DrawRecords.end(), [&](const CContourStroke& t) {
                return SegmentDistance(p, {t.x1, t.y1}, {t.x2, t.y2}) <= t.width / 2.0;
            });
        };
        for (double d = c.from; d <= c.to; d += 0.25)
            EXPECT_TRUE(inked({c.tip.x + c.into.x * d, c.tip.y + c.into.y * d})) << d << " mil from the tip";
        // The strokes into the point: thinner than the fill's.
        for (const CContourStroke& t : fill.m_DrawRecords)
            for (double f : {0.0, 0.25, 0.5, 0.75, 1.0})
                for (int a = 0; t.width < 3.0f && a < 16; ++a) {
                    const double r = t.width / 2.0 - 0.01, angle = a * M_PI / 8;
                    const CDPoint p(t.x1 + f * (t.x2 - t.x1) + r * std::cos(angle),
                                    t.y1 + f * (t.y2 - t.y1) + r * std::sin(angle));
                    EXPECT_TRUE(area.Contains(p)) << "ink outside at " << p.x << ", " << p.y;
                }
    }
}

TEST(Contour, AreasThinnerThanTheFillKeepAThinOutline)
{
    // 2 mil high: a 1-mil outline inside it, no column.
    CContour sliver = Polygon({{0, 0}, {10, 0}, {10, 2}, {0, 2}});
    EXPECT_TRUE(sliver.ComputeFill());
    EXPECT_FALSE(Strokes(sliver, 0).empty());
    EXPECT_TRUE(Strokes(sliver, 1).empty());
    for (const CContourStroke& t : sliver.m_DrawRecords) {
        EXPECT_EQ(t.width, 1.0f);
        for (float y : {t.y1, t.y2}) {
            EXPECT_GE(y, 0.5f - 1e-3f);
            EXPECT_LE(y, 1.5f + 1e-3f);
        }
    }
    // Half a mil: nothing a stroke could draw.
    CContour hair = Polygon({{0, 0}, {10, 0}, {10, 0.5}, {0, 0.5}});
    EXPECT_TRUE(hair.ComputeFill());
    EXPECT_TRUE(hair.m_DrawRecords.empty());

    CContour empty;
    empty.ComputeFill();
    EXPECT_TRUE(empty.m_DrawRecords.empty());
}

// Where an area narrows to a strip thinner than the 3-mil strokes, the
// strokes still hold its two sides together: thin strokes run along both
// edges of the strip, so the records show one copper and the cutter keeps
// off the strip, as the photoplot has it. Before, the strip was left empty
// and the net parted through it. A piece thinner than the strokes keeps
// thin ones beside a wider piece, as it does alone. None reaches past the
// area.
TEST(Contour, AStripThinnerThanAStrokeKeepsItsSidesJoined)
{
    auto rect = [](double x0, double y0, double x1, double y1) {
        return CRing{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    // Two 20-mil squares joined by a bar `wide` mil across.
    auto dumbbell = [&](double wide) {
        return std::vector<CRing>{rect(0, 0, 20, 20), rect(19, 10 - wide / 2, 41, 10 + wide / 2),
                                  rect(40, 0, 60, 20)};
    };
    // Points along both edges of that bar, half a mil in (a bar thinner
    // than a mil: its middle).
    auto barEdges = [](double wide) {
        std::vector<CDPoint> points;
        const double in = std::min(0.5, wide / 2);
        for (double x = 21; x <= 39; x += 1)
            for (double y : {10 - wide / 2 + in, 10 + wide / 2 - in})
                points.emplace_back(x, y);
        return points;
    };
    struct Case {
        const char* what;
        std::vector<CRing> rings;
        std::size_t pieces;
        std::vector<CDPoint> inked = {};
    } cases[] = {
        // Two regions of a random board: a triangle whose 11-degree point
        // runs into a square leaves a strip 1.3 to 3 mil wide between them.
        {"triangle's point into a square",
         {{{106.8, 145.5}, {222.6, 212.7}, {233.4, 189.2}},
          {{99.7, 169.3}, {59.4, 144.2}, {84.5, 103.9}, {124.8, 129.0}}},
         1},
        {"bar 2.5 mil wide", dumbbell(2.5), 1, barEdges(2.5)},
        {"bar 1.2 mil wide", dumbbell(1.2), 1, barEdges(1.2)},
        // Necks thinner than the thin stroke: a triangle's 13-degree point
        // 2.35 mil inside a square's edge (another random board), bars.
        {"triangle's point just inside a square",
         {{{213.4, 132.6}, {262.8, 56.0}, {244.6, 47.0}},
          {{138.9, 130.8}, {187.5, 94.2}, {224.0, 142.8}, {175.4, 179.4}}},
         1},
        {"bar 0.5 mil wide", dumbbell(0.5), 1, barEdges(0.5)},
        {"bar 0.15 mil wide", dumbbell(0.15), 1, barEdges(0.15)},
        // The sliver is a piece of its own, which the strokes lost whole.
        {"square and a sliver 2 mil wide beside it", {rect(0, 0, 20, 20), rect(25, 0, 27, 20)}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAreaSet area;
        for (const CRing& ring : c.rings)
            ASSERT_TRUE(area.AddRing(ring));  // each a region of its own
        std::size_t pieces = 0;
        area.ForEachPiece([&](const CAreaSet&) { ++pieces; });
        ASSERT_EQ(pieces, c.pieces);
        CContour fill;
        ASSERT_TRUE(fill.ComputeFill(area));
        const auto& strokes = fill.m_DrawRecords;
        ASSERT_FALSE(strokes.empty());

        // Strokes that overlap are one copper: the fill is one piece.
        CDisjointSets<std::size_t> joined(strokes.size());
        for (std::size_t i = 0; i < strokes.size(); ++i)
            for (std::size_t j = i + 1; j < strokes.size(); ++j) {
                const CContourStroke &a = strokes[i], &b = strokes[j];
                if (SegmentSegmentDistance({a.x1, a.y1}, {a.x2, a.y2}, {b.x1, b.y1}, {b.x2, b.y2}) <=
                    (a.width + b.width) / 2.0)
                    joined.Join(i, j);
            }
        std::size_t groups = 0;
        for (std::size_t i = 0; i < strokes.size(); ++i)
            groups += joined.Root(i) == i;
        EXPECT_EQ(groups, c.pieces);
        for (const CDPoint& p : c.inked)
            EXPECT_TRUE(std::any_of(strokes.begin(), strokes.end(), [&](const CContourStroke& t) {
                return SegmentDistance(p, {t.x1, t.y1}, {t.x2, t.y2}) <= t.width / 2.0;
            })) << "no ink at " << p.x << ", " << p.y;

        ExpectInkInside(area, strokes);
    }
}

// Copper thinner than the fill's strokes that hangs off a wider piece
// (neither a piece of its own nor a neck between two) keeps thin strokes
// along it: strips off a square's side, one thinner than the thin stroke,
// a strip left along a pour's edge by a clear region just inside it, and a
// crescent of pour between a straight edge and a pad's clearance
// (the largest corpus board has hundreds). Before, only the ends the wider
// strokes reach had ink, and the cutter took the rest away. Every point of
// the copper now lies within 0.7 mil of ink (a right angle's point lies
// 0.62 mil from the stroke that rounds it), and no ink lies outside it.
TEST(Contour, CopperThinnerThanAStrokeOffAWiderPieceKeepsItsInk)
{
    auto rect = [](double x0, double y0, double x1, double y1) {
        return CRing{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    CRing crescent = {{911.2, 536.5}, {912.1, 538.3}, {913, 540.9},   {913.7, 543.5}, {914.2, 546.2},
                      {914.4, 548.9}, {914.4, 551.6}, {914.1, 554.3}, {913.6, 556.9}, {912.9, 559.5},
                      {911.9, 562.1}, {911.2, 563.4}};
    struct Case {
        const char* what;
        std::vector<CRing> dark, clear;
    } cases[] = {
        {"strip 2 mil wide off a square", {rect(0, 0, 20, 20), rect(19, 9, 40, 11)}, {}},
        {"strip 0.6 mil wide off a square", {rect(0, 0, 20, 20), rect(19, 9.7, 40, 10.3)}, {}},
        {"strip along a pour's edge", {rect(0, 0, 100, 40)}, {rect(10, 1.8, 90, 30)}},
        {"crescent beside a clearance", {crescent}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAreaSet area, clear;
        for (const CRing& ring : c.dark)
            ASSERT_TRUE(area.AddRing(ring));
        for (const CRing& ring : c.clear)
            ASSERT_TRUE(clear.AddRing(ring));
        area.Subtract(clear);
        CContour fill;
        ASSERT_TRUE(fill.ComputeFill(area));
        const auto& strokes = fill.m_DrawRecords;
        const CAreaBox& box = area.Box();
        int bare = 0;
        for (double y = box.minY + 0.05; y < box.maxY; y += 0.1)
            for (double x = box.minX + 0.05; x < box.maxX; x += 0.1) {
                const CDPoint p(x, y);
                if (!area.Contains(p) || std::any_of(strokes.begin(), strokes.end(), [&](const CContourStroke& t) {
                        return SegmentDistance(p, {t.x1, t.y1}, {t.x2, t.y2}) <= t.width / 2.0 + 0.7;
                    }))
                    continue;
                if (bare++ == 0)
                    ADD_FAILURE() << "no ink near " << x << ", " << y;
            }
        EXPECT_EQ(bare, 0);
        ExpectInkInside(area, strokes);
    }
}

TEST(Contour, ColumnsWithMoreThanAHundredCrossingsAreFilled)
{
    // A comb of 60 teeth, 4 high with gaps of 2: every column through the
    // teeth crosses 120 edges and draws a stroke in each tooth.
    const int teeth = 60;
    CContour c = Comb(teeth, 4, 2, 50);
    c.ComputeFill();

    std::map<float, int> onColumn;
    for (const CContourStroke* t : Strokes(c, 1))
        if (t->x1 > 10 && t->x1 < 40)
            ++onColumn[t->x1];
    ASSERT_FALSE(onColumn.empty());
    for (auto [x, count] : onColumn)
        EXPECT_EQ(count, teeth) << x;

    EXPECT_EQ(c.IsPointInside(20, 6.0 * 30 + 2), 1);
    EXPECT_EQ(c.IsPointInside(20, 6.0 * 30 + 5), 0);
}

TEST(Contour, OnlyALongFillReportsItsProgress)
{
    // A comb of 400 teeth across 8000 mil: every column crosses 800 edges.
    CContour comb = Comb(400, 4, 3, 8000);
    std::vector<int> shares;
    EXPECT_TRUE(comb.ComputeFill([&](int percent) { shares.push_back(percent); }));
    ASSERT_FALSE(shares.empty());
    for (std::size_t i = 0; i < shares.size(); ++i) {
        EXPECT_GT(shares[i], i ? shares[i - 1] : 0);
        EXPECT_LE(shares[i], 100);
    }

    CContour square = Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    EXPECT_TRUE(square.ComputeFill([&](int) { ADD_FAILURE() << "a short fill reported"; }));
}

TEST(Contour, AFillPastItsBoundsMakesOnlyTheOutline)
{
    // Wider than the size the caller allows, not finite, beyond any board,
    // or crossed by its columns more often than any board's area: outlined
    // on its corners, never walked.
    struct Case {
        CContour area;
        double maxSize;
        bool filled;
    } cases[] = {
        {Polygon({{0, 0}, {1000, 0}, {1000, 50}, {0, 50}}), 1000.0, true},
        {Polygon({{0, 0}, {1000, 0}, {1000, 50}, {0, 50}}), 999.0, false},
        {Polygon({{0, 0}, {50, 0}, {50, 1000}, {0, 1000}}), 999.0, false},
        {Polygon({{0, 0}, {1e6, 0}, {1e6, 10}, {0, 10}}), CContour::kMaxFillSize, false},
        {Polygon({{0, 0}, {INFINITY, 0}, {0, 10}}), CContour::kMaxFillSize, false},
        {Polygon({{1e17, 0}, {1e17 + 64, 0}, {1e17 + 64, 10}, {1e17, 10}}), CContour::kMaxFillSize, false},
        {Comb(1000, 4, 1, 2000), CContour::kMaxFillSize, true},
        {Comb(2200, 4, 1, 2000), CContour::kMaxFillSize, false},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.area.ComputeFill({}, c.maxSize), c.filled);
        if (c.filled)
            continue;
        EXPECT_TRUE(Strokes(c.area, 1).empty());
        EXPECT_EQ(Strokes(c.area, 0).size(), c.area.m_Vertices.size());
        for (const CContourStroke* t : Strokes(c.area, 0))
            EXPECT_EQ(t->width, 1.0f);
    }
}

TEST(Contour, EvenOddInsideTest)
{
    CContour square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    struct Case {
        double x, y;
        int inside;
    } cases[] = {
        {5, 5, 1},
        {-1, 5, 0},
        {11, 5, 0},
        {5, -0.5, 0},
        {5, 0, 1},      // a vertex on the row counts as below it
        {5, 10, 0},
        {9.999, 9.999, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(square.IsPointInside(c.x, c.y), c.inside) << c.x << "," << c.y;

    CContour empty;
    EXPECT_EQ(empty.IsPointInside(0, 0), 0);

    // A concave outline: the notch is outside.
    CContour u = Polygon({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}});
    EXPECT_EQ(u.IsPointInside(15, 20), 0);
    EXPECT_EQ(u.IsPointInside(15, 5), 1);
    EXPECT_EQ(u.IsPointInside(25, 20), 1);
}

TEST(Contour, CornersFromAChainOfSegments)
{
    // Segments in either direction; a joint within 1.0 meets.
    COwnedList<CPathSegment> chain;
    chain.push_back(Segment(0, 0, 10, 0));
    chain.push_back(Segment(10, 10, 10, 0));       // reversed
    chain.push_back(Segment(10.5, 10, 0, 10));     // starts 0.5 from the joint
    chain.push_back(Segment(0, 10, 0, 0));

    CContour c;
    c.AddPoint({99, 99});
    c.SetPoints(chain);
    ASSERT_EQ(c.m_Vertices.size(), 4u);
    CDPoint expected[] = {{10, 0}, {10.5, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.m_Vertices[i], expected[i]) << i;
    EXPECT_EQ(c.m_Max, CDPoint(10.5, 10));
    EXPECT_EQ(c.m_Min, CDPoint(0, 0));

    // Arcs add no corner; a reference list works as well as an owning one.
    auto arc = Segment(10, 0, 10, 10, 1);
    CRefList<CPathSegment> withArc = {chain[0].get(), arc.get(), chain[2].get(), chain[3].get()};
    c.SetPoints(withArc);
    EXPECT_EQ(c.m_Vertices.size(), 3u);

    // Fewer than two segments give no corners.
    CRefList<CPathSegment> single = {chain[0].get()};
    c.SetPoints(single);
    EXPECT_TRUE(c.m_Vertices.empty());
}
