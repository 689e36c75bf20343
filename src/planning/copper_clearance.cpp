#include "planning/copper_clearance.h"

#include "geometry/point.h"
#include "geometry/segment_distance.h"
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

// The grid: about this many shapes to a cell, never more than this many
// cells a shape; a shape whose box spans more cells is tested every time.
constexpr double kShapesPerCell = 2.0;
constexpr double kCellsPerShape = 4.0;
constexpr double kMaxCellsPerShape = 1024.0;

bool Finite(double a, double b, double c, double d, double e)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
           std::isfinite(e);
}

struct CellSpan {
    long long c0, r0, c1, r1;
    double Count() const { return double(c1 - c0 + 1) * double(r1 - r0 + 1); }
};

}  // namespace

CCopperClearance::CCopperClearance(const CBoardModel& model)
{
    for (const auto& f : model.m_FlashList)
        if (f->radius > 0.0f && Finite(f->x, f->y, f->x, f->y, f->radius))
            m_Shapes.push_back({f->x, f->y, f->x, f->y, f->radius, false});
    for (const auto& t : model.m_TrackList) {
        if (t->type == kArcRecord || t->type == kArcKindA || t->type == kArcKindB)
            continue;
        if (!(t->width > 0.0f) || !Finite(t->x1, t->y1, t->x2, t->y2, t->width))
            continue;
        const bool bar = t->type == kBarTrack;
        // A bar of no length covers nothing.
        if (bar && t->x1 == t->x2 && t->y1 == t->y2)
            continue;
        m_Shapes.push_back({t->x1, t->y1, t->x2, t->y2, t->width / 2.0, bar});
    }
    m_Seen.assign(m_Shapes.size(), 0);
    if (m_Shapes.empty())
        return;

    // Each shape's box, its width included (a bar's square end reaches no
    // farther than a round one).
    auto box = [](const Shape& s, double grow, double& x0, double& y0, double& x1, double& y1) {
        x0 = std::min(s.ax, s.bx) - s.half - grow;
        x1 = std::max(s.ax, s.bx) + s.half + grow;
        y0 = std::min(s.ay, s.by) - s.half - grow;
        y1 = std::max(s.ay, s.by) + s.half + grow;
    };
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (std::size_t i = 0; i < m_Shapes.size(); ++i) {
        double x0, y0, x1, y1;
        box(m_Shapes[i], 0.0, x0, y0, x1, y1);
        minX = i ? std::min(minX, x0) : x0;
        minY = i ? std::min(minY, y0) : y0;
        maxX = i ? std::max(maxX, x1) : x1;
        maxY = i ? std::max(maxY, y1) : y1;
    }
    const CCellGrid grid = CCellGrid::Over(minX, minY, maxX, maxY, double(m_Shapes.size()),
                                           kShapesPerCell, kCellsPerShape);
    m_MinX = grid.minX;
    m_MinY = grid.minY;
    m_Side = grid.side;
    m_Columns = grid.columns;
    m_Rows = grid.rows;
    auto spanOf = [&grid, &box](const Shape& s) {
        double x0, y0, x1, y1;
        box(s, 0.0, x0, y0, x1, y1);
        return CellSpan{grid.Column(x0), grid.Row(y0), grid.Column(x1), grid.Row(y1)};
    };
    const std::size_t cells = grid.Cells();
    std::vector<std::size_t> counts(cells + 1, 0);
    std::vector<char> wide(m_Shapes.size(), 0);
    for (std::size_t i = 0; i < m_Shapes.size(); ++i) {
        const CellSpan span = spanOf(m_Shapes[i]);
        if (span.Count() > kMaxCellsPerShape) {
            wide[i] = 1;
            m_Wide.push_back(i);
            continue;
        }
        for (long long r = span.r0; r <= span.r1; ++r)
            for (long long c = span.c0; c <= span.c1; ++c)
                ++counts[grid.Cell(c, r) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        counts[c + 1] += counts[c];
    m_CellStart = counts;
    m_CellItems.resize(counts[cells]);
    for (std::size_t i = 0; i < m_Shapes.size(); ++i) {
        if (wide[i])
            continue;
        const CellSpan span = spanOf(m_Shapes[i]);
        for (long long r = span.r0; r <= span.r1; ++r)
            for (long long c = span.c0; c <= span.c1; ++c)
                m_CellItems[counts[grid.Cell(c, r)]++] = i;
    }
}

double CCopperClearance::Distance(const Shape& s, double x1, double y1, double x2, double y2) const
{
    const CDPoint p(x1, y1), q(x2, y2), a(s.ax, s.ay), b(s.bx, s.by);
    if (!s.bar)
        return SegmentSegmentDistance(p, q, a, b) - s.half;
    // A bar: a rectangle about its centre line, reaching no farther than
    // its end points.
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const CDPoint u((b.x - a.x) / length, (b.y - a.y) / length), n(-u.y * s.half, u.x * s.half);
    auto inside = [&](const CDPoint& v) {
        const double along = (v.x - a.x) * u.x + (v.y - a.y) * u.y;
        const double across = -(v.x - a.x) * u.y + (v.y - a.y) * u.x;
        return along >= 0.0 && along <= length && std::fabs(across) <= s.half;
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
    ++m_Stamp;
    auto offends = [&](std::size_t i) {
        if (m_Seen[i] == m_Stamp)
            return false;
        m_Seen[i] = m_Stamp;
        return Distance(m_Shapes[i], x1, y1, x2, y2) < clearance;
    };
    for (std::size_t i : m_Wide)
        if (offends(i))
            return false;
    if (m_CellStart.empty())
        return true;
    const CCellGrid grid{m_MinX, m_MinY, m_Side, m_Columns, m_Rows};
    const long long c0 = grid.Column(std::min(x1, x2) - clearance);
    const long long c1 = grid.Column(std::max(x1, x2) + clearance);
    const long long r0 = grid.Row(std::min(y1, y2) - clearance);
    const long long r1 = grid.Row(std::max(y1, y2) + clearance);
    for (long long r = r0; r <= r1; ++r)
        for (long long c = c0; c <= c1; ++c) {
            const std::size_t cell = grid.Cell(c, r);
            for (std::size_t k = m_CellStart[cell]; k < m_CellStart[cell + 1]; ++k)
                if (offends(m_CellItems[k]))
                    return false;
        }
    return true;
}
