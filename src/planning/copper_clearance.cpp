#include "planning/copper_clearance.h"

#include "geometry/disjoint_sets.h"
#include "geometry/point.h"
#include "geometry/segment_distance.h"
#include "planning/cell_buckets.h"
#include "planning/region_clearing_order.h"
#include "platform/work_pool.h"
#include "records/board_model.h"
#include "records/copper_records.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <mutex>
#include <utility>

namespace {

// The kinds of stroke the reading makes: 1 has square ends, 8 is an arc
// record whose chords follow it; 3 and 4 are arc kinds no reading makes.
constexpr int kBarTrack = 1;
constexpr int kArcRecord = 8;
constexpr int kArcKindA = 3;
constexpr int kArcKindB = 4;

// The grid: about this many shapes to a cell and never more cells than
// shapes, so that the long strokes of a dense board are not written into
// dozens of cells each; a shape whose box spans more than kMaxCellsPerShape
// cells is tested every time. A link meets a few cells.
constexpr double kShapesPerCell = 8.0;
constexpr double kCellsPerShape = 1.0;
constexpr double kMaxCellsPerShape = 1024.0;
// Cells a run of the search for near pairs takes: small enough that the
// thread serving the window comes back to it well within a frame.
constexpr std::size_t kCellsPerRun = 256;
// How near the boxes of two shapes come for the look at whether they touch:
// a gap worked out to nothing by the rounding of two shapes just apart is a
// touch too, and their boxes may just miss.
constexpr double kTouchReach = 1e-3;
// Two strokes count as side by side when the sine of the angle between them
// is no more than this (30 degrees).
constexpr double kSideBySide = 0.5;

bool Finite(double a, double b, double c, double d, double e)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
           std::isfinite(e);
}

// A coordinate's cell of `count` along one axis; not a number gives 0.
long long CellIndex(double v, double origin, double perMil, long long count)
{
    const double f = (v - origin) * perMil;
    if (!(f > 0.0))
        return 0;
    if (f >= double(count - 1))
        return count - 1;
    return static_cast<long long>(f);
}

}  // namespace

struct CCopperClearance::Index {
    static constexpr std::uint32_t kNoShape = 0xFFFFFFFFu;
    // The records it was made from: how many flashes (the tracks follow),
    // and the shape each record made, kNoShape for one left out.
    std::size_t flashes = 0;
    std::vector<std::uint32_t> shapeOf;
    std::vector<Shape> shapes;
    std::vector<std::uint32_t> wide;
    double minX = 0.0, minY = 0.0, perMil = 1.0;  // the grid: its corner (mil), cells per mil
    long long columns = 0, rows = 0;
    std::vector<std::size_t> cellStart;
    CCellItems cellItems;
    // Set once `nets` holds the nets, which then never change.
    std::atomic<bool> netsFound{false};
    std::mutex netsKeeping;
    std::vector<std::int32_t> nets;
};

CCopperClearance::Cells CCopperClearance::CellsOf(const Index& index, double x0, double y0, double x1, double y1)
{
    return {CellIndex(x0, index.minX, index.perMil, index.columns),
            CellIndex(y0, index.minY, index.perMil, index.rows),
            CellIndex(x1, index.minX, index.perMil, index.columns),
            CellIndex(y1, index.minY, index.perMil, index.rows)};
}

inline CCopperClearance::Cells CCopperClearance::CellsOf(double x0, double y0, double x1, double y1) const
{
    return CellsOf(*m_Index, x0, y0, x1, y1);
}

namespace {

// Two shapes the same to the bit: the index's cells and nets come from the
// shapes alone, so an index over the same shapes is the one a new one would
// be.
template <class Shape>
bool SameShape(const Shape& p, const Shape& q)
{
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    return bits(p.ax) == bits(q.ax) && bits(p.ay) == bits(q.ay) && bits(p.bx) == bits(q.bx) &&
           bits(p.by) == bits(q.by) && bits(p.half) == bits(q.half) && p.bar == q.bar;
}

// The indexes kept while a CKeepIndexes lives (g_Keepers of them), the one
// last made or served first: two, since the steps of a calculation look at
// the working side's copper and at times at other copper between.
constexpr std::size_t kIndexesKept = 2;
std::mutex g_Keeping;
int g_Keepers = 0;
std::vector<std::shared_ptr<void>> g_Kept;

}  // namespace

CCopperClearance::CKeepIndexes::CKeepIndexes()
{
    const std::lock_guard<std::mutex> hold(g_Keeping);
    ++g_Keepers;
}

CCopperClearance::CKeepIndexes::~CKeepIndexes()
{
    std::vector<std::shared_ptr<void>> dropped;
    const std::lock_guard<std::mutex> hold(g_Keeping);
    if (--g_Keepers == 0)
        dropped.swap(g_Kept);
}

void CCopperClearance::KeepIndexOf(const CBoardModel& model)
{
    {
        const std::lock_guard<std::mutex> hold(g_Keeping);
        if (g_Keepers == 0)
            return;
    }
    IndexFor(model);
}

CCopperClearance::CCopperClearance(const CBoardModel& model) : CCopperClearance(IndexFor(model)) {}

CCopperClearance::CCopperClearance(std::shared_ptr<Index> index)
    : m_Index(std::move(index)),
      m_Shapes(m_Index->shapes),
      m_Wide(m_Index->wide),
      m_CellStart(m_Index->cellStart),
      m_CellItems(m_Index->cellItems),
      m_Seen(m_Shapes.size(), 0)
{
}

bool CCopperClearance::ShapeOf(const CBoardModel& model, std::size_t record, Shape& shape)
{
    const auto& flashes = model.m_FlashList;
    if (record < flashes.size()) {
        const CFlashRecord& f = *flashes[record];
        if (!(f.radius > 0.0f && Finite(f.x, f.y, f.x, f.y, f.radius)))
            return false;
        shape = {f.x, f.y, f.x, f.y, f.radius, false};
        return true;
    }
    const CTrackRecord& t = *model.m_TrackList[record - flashes.size()];
    if (t.type == kArcRecord || t.type == kArcKindA || t.type == kArcKindB)
        return false;
    if (!(t.width > 0.0f) || !Finite(t.x1, t.y1, t.x2, t.y2, t.width))
        return false;
    const bool bar = t.type == kBarTrack;
    // A bar of no length covers nothing.
    if (bar && t.x1 == t.x2 && t.y1 == t.y2)
        return false;
    shape = {t.x1, t.y1, t.x2, t.y2, t.width / 2.0f, bar};
    return true;
}

bool CCopperClearance::MadeFrom(const CBoardModel& model, const Index& index)
{
    const std::size_t records = model.m_FlashList.size() + model.m_TrackList.size();
    if (index.flashes != model.m_FlashList.size() || index.shapeOf.size() != records)
        return false;
    std::atomic<bool> differs{false};
    ForItemRuns(records, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && !differs.load(std::memory_order_relaxed); ++i) {
            Shape shape;
            const bool made = ShapeOf(model, i, shape);
            const std::uint32_t at = index.shapeOf[i];
            if (made != (at != Index::kNoShape) || (made && !SameShape(shape, index.shapes[at])))
                differs.store(true, std::memory_order_relaxed);
        }
    });
    return !differs.load();
}

std::shared_ptr<CCopperClearance::Index> CCopperClearance::IndexFor(const CBoardModel& model)
{
    // A kept index serves where each record makes the very shape the index
    // has of it: the records are compared, not trusted, so any change to the
    // copper since it was made makes a new one.
    std::vector<std::shared_ptr<Index>> kept;
    {
        const std::lock_guard<std::mutex> hold(g_Keeping);
        for (const auto& index : g_Kept)
            kept.push_back(std::static_pointer_cast<Index>(index));
    }
    for (const auto& index : kept)
        if (MadeFrom(model, *index)) {
            const std::lock_guard<std::mutex> hold(g_Keeping);
            const auto at = std::find(g_Kept.begin(), g_Kept.end(), index);
            if (at != g_Kept.end())
                std::rotate(g_Kept.begin(), at, at + 1);
            return index;
        }

    // Each record's shape, on every thread; then, in the records' order, the
    // shapes kept and the box of them all (their width included: a bar's
    // square end reaches no farther than a round one).
    const std::size_t records = model.m_FlashList.size() + model.m_TrackList.size();
    std::vector<Shape> shapes(records);
    std::vector<std::uint8_t> made(records, 0);
    ForItemRuns(records, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            made[i] = ShapeOf(model, i, shapes[i]);
    });
    auto index = std::make_shared<Index>();
    index->flashes = model.m_FlashList.size();
    index->shapeOf.assign(records, Index::kNoShape);
    std::vector<Shape>& own = index->shapes;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    own.reserve(records);
    for (std::size_t i = 0; i < records; ++i) {
        if (!made[i])
            continue;
        const Shape& s = shapes[i];
        const double x0 = double(std::min(s.ax, s.bx)) - s.half, x1 = double(std::max(s.ax, s.bx)) + s.half;
        const double y0 = double(std::min(s.ay, s.by)) - s.half, y1 = double(std::max(s.ay, s.by)) + s.half;
        const bool first = own.empty();
        minX = first ? x0 : std::min(minX, x0);
        minY = first ? y0 : std::min(minY, y0);
        maxX = first ? x1 : std::max(maxX, x1);
        maxY = first ? y1 : std::max(maxY, y1);
        index->shapeOf[i] = std::uint32_t(own.size());
        own.push_back(s);
    }
    if (!own.empty()) {
        const CCellGrid grid =
            CCellGrid::Over(minX, minY, maxX, maxY, double(own.size()), kShapesPerCell, kCellsPerShape);
        index->minX = grid.minX;
        index->minY = grid.minY;
        index->perMil = 1.0 / grid.side;
        index->columns = grid.columns;
        index->rows = grid.rows;
        // A shape over too many cells is left out of them, to be tested
        // always.
        std::vector<CCellSpan> spans(own.size());
        ForItemRuns(spans.size(), [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                const Shape& s = own[i];
                const Cells span = CellsOf(*index, double(std::min(s.ax, s.bx)) - s.half,
                                           double(std::min(s.ay, s.by)) - s.half,
                                           double(std::max(s.ax, s.bx)) + s.half,
                                           double(std::max(s.ay, s.by)) + s.half);
                if (span.Count() <= kMaxCellsPerShape)
                    spans[i] = {std::int32_t(span.c0), std::int32_t(span.r0), std::int32_t(span.c1),
                                std::int32_t(span.r1)};
            }
        });
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (!spans[i].InCells())
                index->wide.push_back(std::uint32_t(i));
        FillCellBuckets(spans, std::size_t(grid.columns), grid.Cells(), index->cellStart, index->cellItems);
    }
    std::shared_ptr<void> dropped;
    const std::lock_guard<std::mutex> hold(g_Keeping);
    if (g_Keepers > 0) {
        g_Kept.insert(g_Kept.begin(), index);
        if (g_Kept.size() > kIndexesKept) {
            dropped = std::move(g_Kept.back());
            g_Kept.pop_back();
        }
    }
    return index;
}

double CCopperClearance::Distance(const Shape& s, double x1, double y1, double x2, double y2) const
{
    const CDPoint p(x1, y1), q(x2, y2), a(s.ax, s.ay), b(s.bx, s.by);
    const double half = s.half;
    if (!s.bar)
        return SegmentSegmentDistance(p, q, a, b) - half;
    // A bar: a rectangle about its centre line, reaching no farther than
    // its end points.
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const CDPoint u((b.x - a.x) / length, (b.y - a.y) / length), n(-u.y * half, u.x * half);
    auto inside = [&](const CDPoint& v) {
        const double along = (v.x - a.x) * u.x + (v.y - a.y) * u.y;
        const double across = -(v.x - a.x) * u.y + (v.y - a.y) * u.x;
        return along >= 0.0 && along <= length && std::fabs(across) <= half;
    };
    if (inside(p) || inside(q))
        return 0.0;
    const CDPoint corners[4] = {a + n, b + n, b - n, a - n};
    double nearest = SegmentSegmentDistance(p, q, corners[3], corners[0]);
    for (int k = 0; k < 3; ++k)
        nearest = std::min(nearest, SegmentSegmentDistance(p, q, corners[k], corners[k + 1]));
    return nearest;
}

bool CCopperClearance::KeepsOff(double x1, double y1, double x2, double y2, double clearance) const
{
    if (m_Shapes.empty())
        return true;
    // A stamp that came round again would take a shape for seen.
    if (++m_Stamp == 0) {
        std::fill(m_Seen.begin(), m_Seen.end(), 0);
        m_Stamp = 1;
    }
    auto offends = [&](std::uint32_t i) {
        if (m_Seen[i] == m_Stamp)
            return false;
        m_Seen[i] = m_Stamp;
        return Distance(m_Shapes[i], x1, y1, x2, y2) < clearance;
    };
    for (std::uint32_t i : m_Wide)
        if (offends(i))
            return false;
    if (m_CellStart.empty())
        return true;
    const Cells span = CellsOf(std::min(x1, x2) - clearance, std::min(y1, y2) - clearance,
                               std::max(x1, x2) + clearance, std::max(y1, y2) + clearance);
    for (long long r = span.r0; r <= span.r1; ++r)
        for (long long c = span.c0; c <= span.c1; ++c) {
            const std::size_t cell = std::size_t(r * m_Index->columns + c);
            for (std::size_t k = m_CellStart[cell]; k < m_CellStart[cell + 1]; ++k)
                if (offends(m_CellItems[k]))
                    return false;
        }
    return true;
}

double CCopperClearance::BoxGap(const Shape& s, double x, double y)
{
    const double x0 = double(std::min(s.ax, s.bx)) - s.half, x1 = double(std::max(s.ax, s.bx)) + s.half;
    const double y0 = double(std::min(s.ay, s.by)) - s.half, y1 = double(std::max(s.ay, s.by)) + s.half;
    const double dx = std::max({x0 - x, x - x1, 0.0}), dy = std::max({y0 - y, y - y1, 0.0});
    return std::max(dx, dy);
}

double CCopperClearance::PointDistance(const Shape& s, double x, double y) const
{
    if (s.bar)
        return Distance(s, x, y, x, y);
    const double ax = s.ax, ay = s.ay, dx = double(s.bx) - ax, dy = double(s.by) - ay;
    const double length2 = dx * dx + dy * dy;
    const double f = length2 > 0.0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
    const double ex = x - ax - f * dx, ey = y - ay - f * dy;
    return std::sqrt(ex * ex + ey * ey) - s.half;
}

void CCopperClearance::Nearest(const Shape& s, double& x, double& y)
{
    const double ax = s.ax, ay = s.ay, dx = double(s.bx) - ax, dy = double(s.by) - ay;
    const double length2 = dx * dx + dy * dy;
    const double along = length2 > 0.0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0.0;
    if (s.bar) {
        // A rectangle: the point's place along and across it, held within.
        const double length = std::sqrt(length2);
        const double ux = dx / length, uy = dy / length;
        const double a = std::clamp(along * length, 0.0, length);
        const double c = std::clamp(-(x - ax) * uy + (y - ay) * ux, -double(s.half), double(s.half));
        x = ax + a * ux - c * uy;
        y = ay + a * uy + c * ux;
        return;
    }
    const double f = std::clamp(along, 0.0, 1.0);
    const double cx = ax + f * dx, cy = ay + f * dy;
    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    if (d2 <= double(s.half) * s.half)
        return;
    const double d = std::sqrt(d2);
    x = cx + (x - cx) * s.half / d;
    y = cy + (y - cy) * s.half / d;
}

namespace {

// The nearest points of segments p1-q1 and p2-q2: p1 + s (q1 - p1) and
// p2 + t (q2 - p2).
void NearestOnSegments(const CDPoint& p1, const CDPoint& q1, const CDPoint& p2, const CDPoint& q2, double& s,
                       double& t)
{
    const CDPoint d1(q1.x - p1.x, q1.y - p1.y), d2(q2.x - p2.x, q2.y - p2.y), r(p1.x - p2.x, p1.y - p2.y);
    const double a = d1.x * d1.x + d1.y * d1.y, e = d2.x * d2.x + d2.y * d2.y, f = d2.x * r.x + d2.y * r.y;
    if (a <= 0.0 && e <= 0.0) {
        s = t = 0.0;
        return;
    }
    if (a <= 0.0) {
        s = 0.0;
        t = std::clamp(f / e, 0.0, 1.0);
        return;
    }
    const double c = d1.x * r.x + d1.y * r.y;
    if (e <= 0.0) {
        t = 0.0;
        s = std::clamp(-c / a, 0.0, 1.0);
        return;
    }
    const double b = d1.x * d2.x + d1.y * d2.y, denom = a * e - b * b;
    s = denom > 0.0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
    t = (b * s + f) / e;
    if (t < 0.0) {
        t = 0.0;
        s = std::clamp(-c / a, 0.0, 1.0);
    } else if (t > 1.0) {
        t = 1.0;
        s = std::clamp((b - c) / a, 0.0, 1.0);
    }
}

}  // namespace

double CCopperClearance::Gap(const Shape& a, const Shape& b, CDPoint& p, CDPoint& q)
{
    if (!a.bar && !b.bar) {
        // Two round-ended strokes: the nearest points of their centre lines,
        // each moved out to its edge.
        const CDPoint a1(a.ax, a.ay), a2(a.bx, a.by), b1(b.ax, b.ay), b2(b.bx, b.by);
        double s = 0.0, t = 0.0;
        NearestOnSegments(a1, a2, b1, b2, s, t);
        const CDPoint c1(a1.x + (a2.x - a1.x) * s, a1.y + (a2.y - a1.y) * s);
        const CDPoint c2(b1.x + (b2.x - b1.x) * t, b1.y + (b2.y - b1.y) * t);
        const double reach = double(a.half) + b.half;
        const double centres2 = (c2.x - c1.x) * (c2.x - c1.x) + (c2.y - c1.y) * (c2.y - c1.y);
        if (centres2 <= reach * reach) {
            p = q = c1;
            return 0.0;
        }
        const double centres = std::sqrt(centres2);
        const double gap = centres - reach;
        const double ux = (c2.x - c1.x) / centres, uy = (c2.y - c1.y) / centres;
        p = CDPoint(c1.x + ux * a.half, c1.y + uy * a.half);
        q = CDPoint(c2.x - ux * b.half, c2.y - uy * b.half);
        return gap;
    }
    // A bar among them: the point of each shape nearest to the other's, by
    // turns; both are convex.
    p = CDPoint((double(a.ax) + a.bx) / 2.0, (double(a.ay) + a.by) / 2.0);
    for (int k = 0; k < 60; ++k) {
        q = p;
        Nearest(b, q.x, q.y);
        const CDPoint before = p;
        p = q;
        Nearest(a, p.x, p.y);
        if ((p.x - before.x) * (p.x - before.x) + (p.y - before.y) * (p.y - before.y) < 1e-14)
            break;
    }
    return std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
}

template <class Run, class MakeRun>
std::vector<Run> CCopperClearance::NearPairs(double reach, const MakeRun& makeRun) const
{
    const std::size_t count = m_Shapes.size();
    // Each shape's box widened by half the reach, so that two shapes
    // within reach of each other share a cell; a pair is looked at in the
    // first cell the two share, so once.
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes(count);
    std::vector<CCellSpan> spans(count);
    std::vector<std::uint8_t> wide(count, 0);
    for (std::uint32_t i : m_Wide)
        wide[i] = 1;
    ForItemRuns(count, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const Shape& s = m_Shapes[i];
            const double grow = s.half + reach / 2.0;
            boxes[i] = {float(std::min(s.ax, s.bx) - grow), float(std::min(s.ay, s.by) - grow),
                        float(std::max(s.ax, s.bx) + grow), float(std::max(s.ay, s.by) + grow)};
            const Cells span = CellsOf(boxes[i].x0, boxes[i].y0, boxes[i].x1, boxes[i].y1);
            if (!wide[i] && span.Count() <= kMaxCellsPerShape)
                spans[i] = {std::int32_t(span.c0), std::int32_t(span.r0), std::int32_t(span.c1),
                            std::int32_t(span.r1)};
        }
    });
    // The boxes are widened in float: a pair that only just misses may be
    // looked at, which the run decides on the shapes. The rounding keeps
    // the order of two edges, so no pair whose boxes meet is passed.
    auto near = [&](std::uint32_t i, std::uint32_t j) {
        const Box &a = boxes[i], &b = boxes[j];
        return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
    };
    std::vector<std::uint32_t> aside;
    for (std::size_t i = 0; i < count; ++i)
        if (!spans[i].InCells())
            aside.push_back(std::uint32_t(i));
    std::vector<std::size_t> start;
    CCellItems items;
    FillCellBuckets(spans, std::size_t(m_Index->columns), std::size_t(m_Index->columns * m_Index->rows), start,
                    items);
    // Each run of cells (and then of the shapes kept aside) is a run of its
    // own; the runs are handed back in order, so that what they found does
    // not depend on the number of threads.
    const std::size_t cells = start.empty() ? 0 : start.size() - 1;
    struct Item {
        std::uint32_t shape, group;
        std::int32_t r0, c0;
        float x0, x1, y0, y1;
    };
    std::mutex joining;
    std::vector<std::pair<std::size_t, Run>> runs;
    RunInPieces(cells + aside.size(), kCellsPerRun, [&](std::size_t from, std::size_t to) {
        Run run = makeRun();
        std::vector<Item> here;
        for (std::size_t n = from; n < to; ++n) {
            if (n >= cells) {
                // A shape kept aside meets every other, and another kept
                // aside from the lower of the two.
                const std::uint32_t i = aside[n - cells];
                for (std::uint32_t j = 0; j < count; ++j)
                    if ((spans[j].InCells() || j > i) && near(i, j) && run.Group(j) != run.Group(i))
                        run.Visit(std::min(i, j), std::max(i, j));
                continue;
            }
            const std::int32_t r = std::int32_t(static_cast<long long>(n) / m_Index->columns);
            const std::int32_t c = std::int32_t(static_cast<long long>(n) % m_Index->columns);
            // Swept along x: a shape meets those whose boxes start before
            // its own ends. A cell of one group's shapes holds no pair to
            // look at; a group taken as the cell's shapes are gathered is
            // one still when their pairs are gone through.
            here.clear();
            bool groups = false;
            for (std::size_t k = start[n]; k < start[n + 1]; ++k) {
                const std::uint32_t i = items[k];
                const Box& box = boxes[i];
                here.push_back({i, run.Group(i), spans[i].r0, spans[i].c0, box.x0, box.x1, box.y0, box.y1});
                groups = groups || here.back().group != here.front().group;
            }
            if (!groups)
                continue;
            std::sort(here.begin(), here.end(), [](const Item& a, const Item& b) {
                return a.x0 != b.x0 ? a.x0 < b.x0 : a.shape < b.shape;
            });
            for (std::size_t k = 0; k < here.size(); ++k) {
                Item& a = here[k];
                for (std::size_t l = k + 1; l < here.size() && here[l].x0 <= a.x1; ++l) {
                    Item& b = here[l];
                    if (a.group == b.group || a.y0 > b.y1 || b.y0 > a.y1 || std::max(a.r0, b.r0) != r ||
                        std::max(a.c0, b.c0) != c)
                        continue;
                    // Groups the run has joined since they were taken are
                    // taken again, so that the pairs of shapes since found
                    // one group pass without a look.
                    a.group = run.Group(a.shape);
                    b.group = run.Group(b.shape);
                    if (a.group == b.group)
                        continue;
                    run.Visit(std::min(a.shape, b.shape), std::max(a.shape, b.shape));
                    a.group = run.Group(a.shape);
                    b.group = run.Group(b.shape);
                }
            }
        }
        run.End();
        const std::lock_guard<std::mutex> hold(joining);
        runs.emplace_back(from, std::move(run));
    });
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Run> ordered;
    ordered.reserve(runs.size());
    for (auto& run : runs)
        ordered.push_back(std::move(run.second));
    return ordered;
}

const std::vector<std::int32_t>& CCopperClearance::Nets() const
{
    Index& index = *m_Index;
    if (index.netsFound.load(std::memory_order_acquire))
        return index.nets;
    // The copper's own nets: shapes that touch or overlap are one, whatever
    // numbers their records carry (a reader's fill groups and the net
    // numbering's numbers run side by side, and the offset engine's groups
    // gather copper of many nets). The pairs in the range are then looked
    // for between shapes of two nets only: on a board whose copper lies
    // close within its nets (a ground fill, a text), most pairs near
    // enough for the range lie in one net, and a cell of one net's shapes
    // holds none to look at.
    //
    // Copper drawn as strokes lays them one after another: a region's fill,
    // a track's segments. Each shape is first tested against the one after
    // it, on every thread, so that the search then passes the many pairs of
    // one such piece without working out their gap. Every thread joins into
    // one set of sets that all of them see (a pair some thread has found one
    // net needs no look from the others), whose roots are their lowest
    // shapes whatever the order of the joins: the nets come out the same on
    // any number of threads.
    const std::size_t count = m_Shapes.size();
    std::vector<std::int32_t> nets(count);
    if (count > 0) {
        CSharedDisjointSets<std::uint32_t> joined(count);
        ForItemRuns(count - 1, [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                CDPoint p, q;
                if (Gap(m_Shapes[i], m_Shapes[i + 1], p, q) <= 0.0)
                    joined.Join(std::uint32_t(i), std::uint32_t(i + 1));
            }
        });
        ServeWindow();
        // Then the pairs of shapes whose boxes meet (the search hands a
        // pair over only while its shapes are in two sets).
        struct Touch {
            CSharedDisjointSets<std::uint32_t>* joined;
            const CCopperClearance* copper;

            std::uint32_t Group(std::uint32_t i) { return joined->Root(i); }
            void Visit(std::uint32_t i, std::uint32_t j)
            {
                CDPoint p, q;
                if (Gap(copper->m_Shapes[i], copper->m_Shapes[j], p, q) <= 0.0)
                    joined->Join(i, j);
            }
            void End() {}
        };
        NearPairs<Touch>(kTouchReach, [&] { return Touch{&joined, this}; });
        ServeWindow();
        for (std::size_t i = 0; i < count; ++i)
            nets[i] = std::int32_t(joined.Root(std::uint32_t(i))) + 1;
    }
    // The window served above may have asked for the same nets (another
    // clearance over the same copper): the nets first kept stay, unchanged,
    // for whoever holds them.
    const std::lock_guard<std::mutex> hold(index.netsKeeping);
    if (!index.netsFound.load(std::memory_order_relaxed)) {
        index.nets = std::move(nets);
        index.netsFound.store(true, std::memory_order_release);
    }
    return index.nets;
}

std::vector<CCopperNeck> CCopperClearance::Necks(double nearest, double farthest, double spacing)
{
    std::vector<CCopperNeck> necks;
    if (m_Shapes.empty())
        return necks;
    const std::vector<std::int32_t>& nets = Nets();
    // The pairs of two nets in the range, in the order the cells hand them
    // over.
    struct InRange {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> kept;
        const CCopperClearance* copper;
        const std::vector<std::int32_t>* nets;
        double nearest, farthest;

        std::uint32_t Group(std::uint32_t i) const { return std::uint32_t((*nets)[i]); }
        void Visit(std::uint32_t i, std::uint32_t j)
        {
            CDPoint p, q;
            const double d = Gap(copper->m_Shapes[i], copper->m_Shapes[j], p, q);
            if (d > nearest && d <= farthest)
                kept.emplace_back(i, j);
        }
        void End() {}
    };
    const std::vector<InRange> runs =
        NearPairs<InRange>(farthest, [&] { return InRange{{}, this, &nets, nearest, farthest}; });
    ServeWindow();
    auto add = [&](const CDPoint& p, const CDPoint& q, double d, std::uint32_t a, std::uint32_t b) {
        necks.push_back(
            {(p.x + q.x) / 2.0, (p.y + q.y) / 2.0, (q.x - p.x) / d, (q.y - p.y) / d, d / 2.0, nets[a], nets[b]});
    };
    for (const InRange& run : runs)
        for (const auto& k : run.kept) {
            // The pairs are many on a board of text: the window is served
            // while they are gone through.
            ServeWindow();
            const Shape &a = m_Shapes[k.first], &b = m_Shapes[k.second];
            CDPoint p, q;
            const double d = Gap(a, b, p, q);
            add(p, q, d, k.first, k.second);
            // Two strokes side by side (within a twelfth of a turn of each
            // other, both at least two spacings long) are about as near
            // along all their common length: a neck every `spacing` along
            // it, each the nearest points about a place on either centre
            // line.
            const double ax = double(a.bx) - a.ax, ay = double(a.by) - a.ay;
            const double bx = double(b.bx) - b.ax, by = double(b.by) - b.ay;
            const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            if (la < 2.0 * spacing || lb < 2.0 * spacing || std::fabs(ax * by - ay * bx) > kSideBySide * la * lb)
                continue;
            const std::size_t first = necks.size() - 1;
            for (const Shape* along : {&a, &b}) {
                const Shape& other = along == &a ? b : a;
                const double dx = double(along->bx) - along->ax, dy = double(along->by) - along->ay;
                const int steps = int(std::hypot(dx, dy) / spacing);
                for (int n = 0; n <= steps && steps > 0; ++n) {
                    CDPoint at(along->ax + dx * n / steps, along->ay + dy * n / steps);
                    CDPoint there = at;
                    Nearest(other, there.x, there.y);
                    CDPoint here = there;
                    Nearest(*along, here.x, here.y);
                    const double gap = std::hypot(there.x - here.x, there.y - here.y);
                    if (!(gap > nearest && gap <= farthest))
                        continue;
                    const CDPoint middle((here.x + there.x) / 2.0, (here.y + there.y) / 2.0);
                    bool known = false;
                    for (std::size_t m = first; m < necks.size() && !known; ++m)
                        known = std::hypot(necks[m].x - middle.x, necks[m].y - middle.y) < spacing / 2.0;
                    if (!known)
                        along == &a ? add(here, there, gap, k.first, k.second)
                                    : add(there, here, gap, k.first, k.second);
                }
            }
        }
    return necks;
}

void CCopperClearance::ForShapesIn(double x0, double y0, double x1, double y1,
                                   const std::function<void(std::uint32_t)>& visit) const
{
    for (std::uint32_t i : m_Wide) {
        const Shape& s = m_Shapes[i];
        if (double(std::max(s.ax, s.bx)) + s.half >= x0 && double(std::min(s.ax, s.bx)) - s.half <= x1 &&
            double(std::max(s.ay, s.by)) + s.half >= y0 && double(std::min(s.ay, s.by)) - s.half <= y1)
            visit(i);
    }
    if (m_CellStart.empty())
        return;
    const Cells span = CellsOf(x0, y0, x1, y1);
    for (long long r = span.r0; r <= span.r1; ++r)
        for (long long c = span.c0; c <= span.c1; ++c) {
            const std::size_t cell = std::size_t(r * m_Index->columns + c);
            for (std::size_t k = m_CellStart[cell]; k < m_CellStart[cell + 1]; ++k)
                visit(m_CellItems[k]);
        }
}

double CCopperClearance::NetDistance(double x, double y, std::int32_t net, bool others, double reach) const
{
    const std::vector<std::int32_t>& nets = Nets();
    double nearest = reach;
    ForShapesIn(x - reach, y - reach, x + reach, y + reach, [&](std::uint32_t i) {
        const Shape& s = m_Shapes[i];
        if ((nets[i] == net) != others && BoxGap(s, x, y) < nearest)
            nearest = std::min(nearest, PointDistance(s, x, y));
    });
    return nearest;
}

std::vector<std::uint32_t> CCopperClearance::NetShapes(double x0, double y0, double x1, double y1, std::int32_t a,
                                                       std::int32_t b) const
{
    const std::vector<std::int32_t>& nets = Nets();
    std::vector<std::uint32_t> found;
    if (++m_Stamp == 0) {
        std::fill(m_Seen.begin(), m_Seen.end(), 0);
        m_Stamp = 1;
    }
    ForShapesIn(x0, y0, x1, y1, [&](std::uint32_t i) {
        const Shape& s = m_Shapes[i];
        if (m_Seen[i] == m_Stamp || (nets[i] != a && nets[i] != b))
            return;
        m_Seen[i] = m_Stamp;
        if (double(std::max(s.ax, s.bx)) + s.half >= x0 && double(std::min(s.ax, s.bx)) - s.half <= x1 &&
            double(std::max(s.ay, s.by)) + s.half >= y0 && double(std::min(s.ay, s.by)) - s.half <= y1)
            found.push_back(i);
    });
    return found;
}

double CCopperClearance::NetDistance(const std::vector<std::uint32_t>& shapes, double x, double y,
                                     std::int32_t net, double reach) const
{
    const std::vector<std::int32_t>& nets = Nets();
    double nearest = reach;
    for (std::uint32_t i : shapes)
        if (nets[i] == net && BoxGap(m_Shapes[i], x, y) < nearest)
            nearest = std::min(nearest, PointDistance(m_Shapes[i], x, y));
    return nearest;
}
