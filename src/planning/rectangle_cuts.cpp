// The cut of a rectangle (a straight track, a piece of an arc) out of the
// lines: its corners, its reach along a line, and its tests on an interval;
// and the rectangles a measuring pass keeps for the bands. Walks its lines
// through CutLines and knows nothing of threads.
#include "planning/scan_raster.h"
#include "planning/scan_raster_bands.h"
#include "planning/scan_raster_shapes.h"

#include "geometry/plane_geometry.h"
#include "records/board_model.h"
#include "records/copper_records.h"
#include "records/track_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace scan_raster_internal {

namespace {

// The lines across that a straight shape misses: those beyond its corners'
// extent across by more than its tests reach.
struct CStraightMiss {
    double low, high;
    bool PassesBelow(float across) const { return double(across) > high; }
    bool PassesAbove(float across) const { return double(across) < low; }
    // About where it starts to pass below, and up to where it passes above.
    double BelowFrom() const { return high; }
    double AboveUpTo() const { return low; }
};

// A straight track or arc piece widened to a rectangle: corners A, B at the
// lower end P, C, D at the other end Q, in order round it.
struct CRectangle {
    CFloatPoint a, b, c, d;
    std::uint8_t tag = ScanTag::kSlopedSide;
    double lowX = 0, highX = 0, lowY = 0, highY = 0;   // the corners' box and its rounding

    void Bound()
    {
        lowX = std::min({a.x, b.x, c.x, d.x}) - kQuadRounding;
        highX = std::max({a.x, b.x, c.x, d.x}) + kQuadRounding;
        lowY = std::min({a.y, b.y, c.y, d.y}) - kQuadRounding;
        highY = std::max({a.y, b.y, c.y, d.y}) + kQuadRounding;
    }

    // Most points a cut asks about lie well off the rectangle; the box
    // spares them the full test.
    bool Holds(float x, float y) const
    {
        if (x < lowX || x > highX || y < lowY || y > highY)
            return false;
        return PointInQuadF(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, x, y) != 0;
    }
};

CRectangle TrackRectangle(const CTrackRecord& t, bool nearlyVerticalIsVertical)
{
    const float h = t.width / 2.0f;
    CFloatPoint p{t.x1, t.y1}, q{t.x2, t.y2};
    if (t.y2 <= t.y1)
        std::swap(p, q);
    CRectangle r;
    bool vertical = nearlyVerticalIsVertical ? std::fabs(p.x - q.x) <= kVerticalTrackSlack
                                             : p.x == q.x;
    if (vertical) {
        r.a = {p.x - h, p.y};
        r.b = {p.x + h, p.y};
        r.c = {p.x + h, q.y};
        r.d = {p.x - h, q.y};
        r.tag = ScanTag::kVerticalSide;
        return r;
    }
    const float m = (p.y - q.y) / (p.x - q.x);
    const float c = p.y - m * p.x;
    // The side lines lie half the width away across the track, which is
    // h / cos of the slope angle along y.
    const float cPlus = float(c + h / std::sin(std::atan2(1.0, double(m))));
    const float cMinus = 2.0f * c - cPlus;
    if (m == 0.0f) {
        r.a = {p.x, p.y - h};
        r.b = {p.x, p.y + h};
        r.c = {q.x, q.y + h};
        r.d = {q.x, q.y - h};
        r.tag = ScanTag::kHorizontalSide;
        return r;
    }
    const float throughP = p.x / m + p.y;
    const float throughQ = q.x / m + q.y;
    PerpendicularFoot(&r.a.x, &r.a.y, m, cPlus, throughP);
    PerpendicularFoot(&r.b.x, &r.b.y, m, cMinus, throughP);
    PerpendicularFoot(&r.c.x, &r.c.y, m, cMinus, throughQ);
    PerpendicularFoot(&r.d.x, &r.d.y, m, cPlus, throughQ);
    r.tag = ScanTag::kSlopedSide;
    return r;
}

// A side of a rectangle as the inside test interpolates it: y at x on the
// line through two corners. Not usable when the corners share their x.
struct CSideLine {
    double x0 = 0, y0 = 0, slope = 0;
    bool usable = false;

    CSideLine() = default;
    CSideLine(CFloatPoint p, CFloatPoint q)
    {
        if (p.x == q.x)
            return;
        x0 = q.x;
        y0 = q.y;
        slope = (double(p.y) - q.y) / (double(p.x) - q.x);
        usable = std::isfinite(slope);
    }
    double At(double x) const { return y0 + (x - x0) * slope; }
};

// Where along one line a rectangle's cut can change an interval, worked out
// from what its tests accept rather than from the corners' box: the points
// of the line that the inside test (PointInQuadF behind CRectangle::Holds)
// can take for inside, and those where the crossing test can meet a side.
// Every bound is widened by `slack` for the float arithmetic of the tests.
class CRectangleReach {
public:
    CRectangleReach() = default;
    // `square`: SquareCorners(rect).
    CRectangleReach(const CRectangle& rect, ScanAxis axis, bool square)
        : m_Rect(rect), m_Rows(axis == ScanAxis::Rows),
          m_Sides{{rect.a, rect.b}, {rect.d, rect.c}, {rect.a, rect.d}, {rect.b, rect.c}}
    {
        const CFloatPoint corners[4] = {rect.a, rect.b, rect.c, rect.d};
        m_Size = 0;
        for (CFloatPoint c : corners)
            m_Size = std::max({m_Size, std::fabs(double(c.x)), std::fabs(double(c.y))});
        // The branches of the inside test, on the same float differences.
        const double d12 = std::fabs(rect.a.x - rect.b.x), d14 = std::fabs(rect.a.x - rect.d.x);
        if (d12 > 0.001 && d14 > 0.001)
            m_Inside = Inside::Sides;
        else if (d14 < 0.001 && !(d12 < 0.001))
            m_Inside = Inside::BoxAB;
        else if (d12 < 0.001)
            m_Inside = Inside::BoxAD;
        else
            m_Inside = Inside::Never;
        m_Square = square;
    }

    // Square corners turning one way: the lines of opposite sides then
    // meet (if at all) far beyond the corners' box, and the inside test
    // holds the rectangle itself, give or take its rounding.
    static bool SquareCorners(const CRectangle& rect)
    {
        const CFloatPoint corners[4] = {rect.a, rect.b, rect.c, rect.d};
        bool square = true;
        int turns = 0;
        for (int k = 0; k < 4; ++k) {
            const CFloatPoint p = corners[k], q = corners[(k + 1) % 4], r = corners[(k + 2) % 4];
            const double ux = double(q.x) - p.x, uy = double(q.y) - p.y;
            const double vx = double(r.x) - q.x, vy = double(r.y) - q.y;
            const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
            if (!(lengths > 0) || !(std::fabs(ux * vx + uy * vy) <= kSquareCorner * lengths))
                square = false;
            turns += ux * vy - uy * vx > 0 ? 1 : -1;
        }
        return square && std::abs(turns) == 4;
    }

    // The along range [lo, hi] on the line lying at `across`; false when
    // the cut can change nothing there. Unknown (non-finite) geometry keeps
    // the whole range.
    bool On(double across, double& lo, double& hi) const
    {
        const double size = std::max(m_Size, std::fabs(across));
        if (!std::isfinite(size)) {
            lo = -INFINITY;
            hi = INFINITY;
            return true;
        }
        const double slack = kLineReachSlack + kLineReachRelative * size;
        lo = INFINITY;
        hi = -INFINITY;
        CrossingsOn(across, slack, lo, hi);
        double insideLo, insideHi;
        if (InsideOn(across, slack, insideLo, insideHi)) {
            lo = std::min(lo, insideLo);
            hi = std::max(hi, insideHi);
        }
        lo -= kCrossingTolerance + slack;
        hi += kCrossingTolerance + slack;
        return lo <= hi;
    }

private:
    enum class Inside { Sides, BoxAB, BoxAD, Never };

    double Along(CFloatPoint p) const { return m_Rows ? p.x : p.y; }
    double Across(CFloatPoint p) const { return m_Rows ? p.y : p.x; }

    // A crossing lies on a side, within the test's tolerance across the
    // line and the rounding of its arithmetic: each side cut to that band.
    void CrossingsOn(double across, double slack, double& lo, double& hi) const
    {
        const double band = kCrossingTolerance + slack;
        const CFloatPoint corners[4] = {m_Rect.a, m_Rect.b, m_Rect.c, m_Rect.d};
        for (int k = 0; k < 4; ++k) {
            const CFloatPoint p = corners[k], q = corners[(k + 1) % 4];
            const double pv = Across(p), qv = Across(q), pu = Along(p), qu = Along(q);
            if (std::max(pv, qv) < across - band || std::min(pv, qv) > across + band)
                continue;
            double from = 0.0, to = 1.0;
            if (pv != qv) {
                double s1 = (across - band - pv) / (qv - pv), s2 = (across + band - pv) / (qv - pv);
                if (s1 > s2)
                    std::swap(s1, s2);
                from = std::max(from, s1);
                to = std::min(to, s2);
            }
            for (double s : {from, to}) {
                const double u = pu + (qu - pu) * s;
                lo = std::min(lo, u);
                hi = std::max(hi, u);
            }
        }
    }

    bool InsideOn(double across, double slack, double& lo, double& hi) const
    {
        const CRectangle& r = m_Rect;
        const double boxLo = m_Rows ? r.lowX : r.lowY, boxHi = m_Rows ? r.highX : r.highY;
        const double crossLo = m_Rows ? r.lowY : r.lowX, crossHi = m_Rows ? r.highY : r.highX;
        if (across < crossLo || across > crossHi)
            return false;
        lo = boxLo;
        hi = boxHi;
        switch (m_Inside) {
        case Inside::Never:
            return false;
        case Inside::BoxAB:
            return BoxOn(across, r.a.x, r.b.x, r.a.y, r.d.y, lo, hi);
        case Inside::BoxAD:
            return BoxOn(across, r.a.x, r.d.x, r.a.y, r.b.y, lo, hi);
        case Inside::Sides:
            break;
        }
        // Between the lines of A-B and D-C, and between those of A-D and
        // B-C, in y at the point's x. A square rectangle's inside lies
        // within its sides, which the crossings' reach covers already.
        if (m_Square)
            return false;
        const CSideLine* sides = m_Sides;
        for (int k = 0; k < 4; ++k) {
            const CSideLine& side = sides[k];
            if (!side.usable)
                return true;
        }
        if (!m_Rows) {
            // A column: x is fixed, so the four lines give four bounds.
            const double y[4] = {sides[0].At(across), sides[1].At(across), sides[2].At(across),
                                 sides[3].At(across)};
            double size = 0;
            for (double v : y)
                size = std::max(size, std::fabs(v));
            const double e = slack + kLineReachRelative * size;
            lo = std::max({lo, std::max(std::min(y[0], y[1]), std::min(y[2], y[3])) - e});
            hi = std::min({hi, std::min(std::max(y[0], y[1]), std::max(y[2], y[3])) + e});
            return lo <= hi;
        }
        // A row: y is fixed and x runs. Whether the row's y lies between two
        // lines (give or take the slack) changes only where a line passes
        // the slack's bounds, so the box is cut at those x and each piece
        // tested at its ends and its middle.
        double at[10];
        int n = 0;
        at[n++] = lo;
        at[n++] = hi;
        for (int k = 0; k < 4; ++k) {
            const CSideLine& side = sides[k];
            if (side.slope == 0.0)
                continue;
            for (double bound : {across - slack, across + slack}) {
                const double x = side.x0 + (bound - side.y0) / side.slope;
                if (x > lo && x < hi)
                    at[n++] = x;
            }
        }
        for (int k = 1; k < n; ++k)
            for (int j = k; j > 0 && at[j] < at[j - 1]; --j)
                std::swap(at[j], at[j - 1]);
        auto between = [&](const CSideLine& p, const CSideLine& q, double x) {
            const double yp = p.At(x), yq = q.At(x);
            return std::min(yp, yq) - slack <= across && across <= std::max(yp, yq) + slack;
        };
        auto holds = [&](double x) {
            return between(sides[0], sides[1], x) && between(sides[2], sides[3], x);
        };
        double from = INFINITY, to = -INFINITY;
        for (int k = 0; k < n; ++k) {
            if (holds(at[k])) {
                from = std::min(from, at[k]);
                to = std::max(to, at[k]);
            }
            if (k + 1 < n && holds((at[k] + at[k + 1]) / 2.0)) {
                from = std::min(from, at[k]);
                to = std::max(to, at[k + 1]);
            }
        }
        lo = from;
        hi = to;
        return lo <= hi;
    }

    // The inside test of a rectangle lying along the axes: x within
    // [x1, x2] and y within [y1, y2].
    bool BoxOn(double across, float x1, float x2, float y1, float y2, double& lo, double& hi) const
    {
        const double crossLo = m_Rows ? std::min(y1, y2) : std::min(x1, x2);
        const double crossHi = m_Rows ? std::max(y1, y2) : std::max(x1, x2);
        if (across < crossLo || across > crossHi)
            return false;
        lo = std::max(lo, double(m_Rows ? std::min(x1, x2) : std::min(y1, y2)));
        hi = std::min(hi, double(m_Rows ? std::max(x1, x2) : std::max(y1, y2)));
        return lo <= hi;
    }

    CRectangle m_Rect;
    bool m_Rows = true;
    CSideLine m_Sides[4];
    double m_Size = 0;
    Inside m_Inside = Inside::Never;
    bool m_Square = false;
};

// Rectangles a piece keeps for the bands, a step: a track's sides and ends
// take two, an arc's pieces many.
constexpr std::size_t kWorkedPerStep = 2;

// A rectangle's corners and whether they are square, which take a few
// calls to the maths library: a banded pass works them out once for all
// its bands. While a thread has a list in t_Worked, the rectangle cutter
// adds each rectangle it works out to it, as long as there is room; while
// it has a run of them in t_Taking, it takes each from there in turn, and
// works out those beyond the run itself.
struct CWorkedRectangle {
    CRectangle rect;
    bool square = false;
};
struct CWorkedRectangles {
    std::vector<CWorkedRectangle>* list = nullptr;
    // How many more it keeps: an arc of millions of pieces in a broken
    // file is cut, not kept.
    std::size_t room = 0;
};
thread_local CWorkedRectangles t_Worked;
struct CTakenRectangles {
    const CWorkedRectangle* next = nullptr;
    const CWorkedRectangle* end = nullptr;
};
thread_local CTakenRectangles t_Taking;

bool TakeWorkedRectangle(CWorkedRectangle& worked)
{
    if (t_Taking.next == t_Taking.end)
        return false;
    worked = *t_Taking.next++;
    return true;
}

// The cut of a rectangle from one line's intervals.
struct CRectangleCut {
    CRectangle rect;
    // The side A-D, the end at P, the side B-C, the end at Q: the order in
    // which the crossings are found decides the split's tie.
    CFloatPoint edges[4][2];
    CEndMark mark;
    ScanAxis axis;
    bool insetRemoval;   // the row cutter of straight tracks
    // The track's net; 0 for a shape that has none (a stroke that only
    // burns a clearing tool's path, the offset engine's own copper), whose
    // cut ends do not point at copper records.
    std::uint32_t net;
    float low, high;     // reach along the line
    float acrossLow, acrossHigh;   // the corners' extent across the lines
    CStraightMiss miss;
    CRectangleReach reach;

    bool Reaches(const CScanInterval& iv) const { return !Beyond(iv, axis, low, high); }

    bool MissesLine(float across) const { return miss.PassesBelow(across) || miss.PassesAbove(across); }

    // Narrows [low, high] to the reach on a line whose intervals all lie
    // at `across`; false when the cut changes nothing there.
    bool ReachOn(float across, float& low, float& high) const
    {
        double lo, hi;
        if (!reach.On(across, lo, hi))
            return false;
        return Narrow(lo, hi, low, high);
    }

    bool Inside(const CScanInterval& iv) const
    {
        return rect.Holds(iv.x1, iv.y1) && rect.Holds(iv.x2, iv.y2);
    }

    bool RemovedInRun(const CScanInterval& iv) const
    {
        if (!insetRemoval)
            return Inside(iv);
        if (!rect.Holds(float(iv.x1 + kRowRemovalInset), iv.y1) ||
            !rect.Holds(float(iv.x2 - kRowRemovalInset), iv.y2))
            return false;
        // A sliver between this track and another net's copper is the only
        // way the line has between the two: pads drawn as outlines leave
        // one a little wider than the tool, bounded by the outline's far
        // stroke. Between copper of one net it may go.
        return !(!rect.Holds(iv.x1, iv.y1) && OtherNet(iv.startTag, iv.startSource)) &&
               !(!rect.Holds(iv.x2, iv.y2) && OtherNet(iv.endTag, iv.endSource));
    }

    // Whether an end was cut by copper of another net than this track's.
    bool OtherNet(std::uint8_t tag, const void* source) const
    {
        std::uint32_t endNet = 0;
        if (net == 0 || (tag & ScanTag::kBoardEdge))
            return false;
        return !EndNet(tag, source, endNet) || endNet != net;
    }

    void Cut(COwnedList<CScanInterval>& line, std::size_t index, CCutRun& run) const
    {
        CScanInterval& iv = *line[index];
        CFloatPoint crossings[4];
        int count = 0;
        for (const auto& e : edges) {
            CFloatPoint x;
            if (IntersectSegmentsTolF(iv.x1, iv.y1, iv.x2, iv.y2, e[0].x, e[0].y, e[1].x, e[1].y,
                                      &x.x, &x.y))
                crossings[count++] = x;
        }
        // A line through a corner meets both edges there: one crossing, or
        // the three found would leave the line uncut across the rectangle.
        // The two are found apart by the crossing tests' rounding only.
        constexpr double kSameCorner = 0.1;
        auto same = [](CFloatPoint p, CFloatPoint q) {
            return std::fabs(p.x - q.x) <= kSameCorner && std::fabs(p.y - q.y) <= kSameCorner;
        };
        if (count > 2) {
            int kept = 0;
            for (int k = 0; k < count; ++k) {
                bool seen = false;
                for (int j = 0; j < kept; ++j)
                    seen = seen || same(crossings[k], crossings[j]);
                if (!seen)
                    crossings[kept++] = crossings[k];
            }
            count = kept;
        }
        // So does an interval that runs out of the rectangle through a
        // corner: it leaves once, where a split at the corner would keep
        // the piece inside the copper. A line that only touches a corner
        // from outside is still split there.
        if (count == 2 && same(crossings[0], crossings[1]) &&
            rect.Holds(iv.x1, iv.y1) != rect.Holds(iv.x2, iv.y2))
            count = 1;
        if (count == 1) {
            if (rect.Holds(iv.x1, iv.y1))
                MarkStart(iv, crossings[0].x, crossings[0].y, mark);
            else if (rect.Holds(iv.x2, iv.y2))
                MarkEnd(iv, crossings[0].x, crossings[0].y, mark);
        } else if (count == 2) {
            SplitInterval(line, index, crossings[0], crossings[1], mark, run);
        }
    }
};

}  // namespace

struct CKeptWork::CStore {
    std::vector<CWorkedRectangle> rectangles;
};

CKeptWork::CKeptWork() : m_Store(std::make_unique<CStore>()) {}
CKeptWork::~CKeptWork() = default;
CKeptWork::CKeptWork(CKeptWork&&) noexcept = default;
CKeptWork& CKeptWork::operator=(CKeptWork&&) noexcept = default;

void CKeptWork::Keep(std::size_t steps) { t_Worked = {&m_Store->rectangles, kWorkedPerStep * steps}; }

void CKeptWork::StopKeeping() { t_Worked = {}; }

std::uint32_t CKeptWork::Kept() const { return std::uint32_t(m_Store->rectangles.size()); }

void CKeptWork::Take(std::uint32_t from, std::uint32_t to) const
{
    const CWorkedRectangle* rectangles = m_Store->rectangles.data();
    t_Taking = {rectangles + from, rectangles + to};
}

void CKeptWork::StopTaking() { t_Taking = {}; }

void CutRectangle(CBoardModel& model, ScanAxis axis, const CTrackRecord& shape, void* source,
                  bool isArcPiece, CCutRun* shared)
{
    CWorkedRectangle worked;
    if (!TakeWorkedRectangle(worked)) {
        worked.rect = TrackRectangle(shape, !isArcPiece);
        worked.square = CRectangleReach::SquareCorners(worked.rect);
        if (t_Worked.room > 0) {
            --t_Worked.room;
            t_Worked.list->push_back(worked);
        }
    }
    const CRectangle& rect = worked.rect;
    const CFloatPoint corners[4] = {rect.a, rect.b, rect.c, rect.d};
    const bool rows = axis == ScanAxis::Rows;
    float acrossLow = rows ? corners[0].y : corners[0].x, acrossHigh = acrossLow;
    float alongLow = rows ? corners[0].x : corners[0].y, alongHigh = alongLow;
    for (const CFloatPoint& c : corners) {
        float across = rows ? c.y : c.x, along = rows ? c.x : c.y;
        acrossLow = std::min(acrossLow, across);
        acrossHigh = std::max(acrossHigh, across);
        alongLow = std::min(alongLow, along);
        alongHigh = std::max(alongHigh, along);
    }
    const CStraightMiss miss{double(acrossLow) - kStraightAcrossReach,
                             double(acrossHigh) + kStraightAcrossReach};
    if (Measuring()) {
        MeasureLines(model, axis, acrossLow, acrossHigh, kStraightLineMargin, miss);
        return;
    }
    // A band's thread sets up no cut for a shape that lies wholly in other
    // bands.
    if (LiesInOtherBands(model, axis, acrossLow, acrossHigh, kStraightLineMargin))
        return;
    CCutRun& run = shared ? *shared : OwnRun();
    CRectangleCut cut;
    cut.rect = rect;
    cut.rect.Bound();
    const CRectangle& r = cut.rect;
    const CFloatPoint edges[4][2] = {{r.a, r.d}, {r.a, r.b}, {r.c, r.b}, {r.c, r.d}};
    std::copy(&edges[0][0], &edges[0][0] + 8, &cut.edges[0][0]);
    cut.mark = {isArcPiece ? ScanTag::kFlash : cut.rect.tag, std::uint32_t(shape.recordNo), source};
    cut.axis = axis;
    cut.insetRemoval = !isArcPiece && axis == ScanAxis::Rows;
    cut.net = source ? static_cast<std::uint32_t>(shape.groupNo) : 0;
    cut.low = alongLow - kStraightReach;
    cut.high = alongHigh + kStraightReach;
    cut.acrossLow = acrossLow;
    cut.acrossHigh = acrossHigh;
    cut.miss = miss;
    cut.reach = CRectangleReach(cut.rect, axis, worked.square);
    CutLines(model, axis, acrossLow, acrossHigh, kStraightLineMargin, cut, run);
}

}  // namespace scan_raster_internal

using namespace scan_raster_internal;

void CutTrack(CBoardModel& model, ScanAxis axis, const CTrackRecord& track, void* source)
{
    CutRectangle(model, axis, track, source, false);
}

void CutArcPiece(CBoardModel& model, ScanAxis axis, const CTrackRecord& piece, void* source)
{
    CutRectangle(model, axis, piece, source, true);
}
