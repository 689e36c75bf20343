#include "planning/copper_clearance.h"

#include "geometry/point.h"
#include "geometry/segment_distance.h"
#include "planning/cell_buckets.h"
#include "planning/region_clearing_order.h"
#include "records/board_model.h"
#include "records/copper_records.h"

#include <algorithm>
#include <cmath>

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

inline CCopperClearance::Cells CCopperClearance::CellsOf(double x0, double y0, double x1, double y1) const
{
    return {CellIndex(x0, m_MinX, m_PerMil, m_Columns), CellIndex(y0, m_MinY, m_PerMil, m_Rows),
            CellIndex(x1, m_MinX, m_PerMil, m_Columns), CellIndex(y1, m_MinY, m_PerMil, m_Rows)};
}

inline CCopperClearance::Cells CCopperClearance::CellsOf(const Shape& s) const
{
    return CellsOf(double(std::min(s.ax, s.bx)) - s.half, double(std::min(s.ay, s.by)) - s.half,
                   double(std::max(s.ax, s.bx)) + s.half, double(std::max(s.ay, s.by)) + s.half);
}

CCopperClearance::CCopperClearance(const CBoardModel& model)
{
    // Each record's shape, on every thread; then, in the records' order, the
    // shapes kept and the box of them all (their width included: a bar's
    // square end reaches no farther than a round one).
    const auto& flashes = model.m_FlashList;
    const auto& tracks = model.m_TrackList;
    std::vector<Shape> shapes(flashes.size() + tracks.size());
    std::vector<std::uint8_t> kept(shapes.size(), 0);
    ForItemRuns(shapes.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (i < flashes.size()) {
                const CFlashRecord& f = *flashes[i];
                if (f.radius > 0.0f && Finite(f.x, f.y, f.x, f.y, f.radius)) {
                    shapes[i] = {f.x, f.y, f.x, f.y, f.radius, false};
                    kept[i] = 1;
                }
                continue;
            }
            const CTrackRecord& t = *tracks[i - flashes.size()];
            if (t.type == kArcRecord || t.type == kArcKindA || t.type == kArcKindB)
                continue;
            if (!(t.width > 0.0f) || !Finite(t.x1, t.y1, t.x2, t.y2, t.width))
                continue;
            const bool bar = t.type == kBarTrack;
            // A bar of no length covers nothing.
            if (bar && t.x1 == t.x2 && t.y1 == t.y2)
                continue;
            shapes[i] = {t.x1, t.y1, t.x2, t.y2, t.width / 2.0f, bar};
            kept[i] = 1;
        }
    });
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    m_Shapes.reserve(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (!kept[i])
            continue;
        const Shape& s = shapes[i];
        const double x0 = double(std::min(s.ax, s.bx)) - s.half, x1 = double(std::max(s.ax, s.bx)) + s.half;
        const double y0 = double(std::min(s.ay, s.by)) - s.half, y1 = double(std::max(s.ay, s.by)) + s.half;
        const bool first = m_Shapes.empty();
        minX = first ? x0 : std::min(minX, x0);
        minY = first ? y0 : std::min(minY, y0);
        maxX = first ? x1 : std::max(maxX, x1);
        maxY = first ? y1 : std::max(maxY, y1);
        m_Shapes.push_back(s);
    }
    m_Seen.assign(m_Shapes.size(), 0);
    if (m_Shapes.empty())
        return;

    const CCellGrid grid = CCellGrid::Over(minX, minY, maxX, maxY, double(m_Shapes.size()),
                                           kShapesPerCell, kCellsPerShape);
    m_MinX = grid.minX;
    m_MinY = grid.minY;
    m_PerMil = 1.0 / grid.side;
    m_Columns = grid.columns;
    m_Rows = grid.rows;
    // A shape over too many cells is left out of them, to be tested always.
    std::vector<CCellSpan> spans(m_Shapes.size());
    ForItemRuns(spans.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const Cells span = CellsOf(m_Shapes[i]);
            if (span.Count() <= kMaxCellsPerShape)
                spans[i] = {std::int32_t(span.c0), std::int32_t(span.r0), std::int32_t(span.c1),
                            std::int32_t(span.r1)};
        }
    });
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (!spans[i].InCells())
            m_Wide.push_back(std::uint32_t(i));
    FillCellBuckets(spans, std::size_t(m_Columns), grid.Cells(), m_CellStart, m_CellItems);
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
            const std::size_t cell = std::size_t(r * m_Columns + c);
            for (std::size_t k = m_CellStart[cell]; k < m_CellStart[cell + 1]; ++k)
                if (offends(m_CellItems[k]))
                    return false;
        }
    return true;
}
