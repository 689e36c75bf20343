// Contours: corners, the even-odd inside test and the fill strokes.
#include "geometry/contour.h"

#include "geometry/area_set.h"
#include "geometry/plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace {

// Starting corners: any point widens them, also at negative coordinates.
const double kInfinity = std::numeric_limits<double>::infinity();

bool Meets(double x1, double y1, double x2, double y2)
{
    return Distance(x1, y1, x2, y2) < 1.0;
}

CContourStroke Stroke(float x1, float y1, float x2, float y2, float width, int groupNo)
{
    return CContourStroke{x1, y1, x2, y2, width, groupNo};
}

// The width of every outline and fill stroke, mil, and of the outline of an
// area too thin for them.
constexpr double kStrokeWidth = 3.0;
constexpr double kThinStrokeWidth = 1.0;

// Crossings between two calls of the progress callback.
constexpr std::size_t kProgressWork = std::size_t(1) << 21;

// A photoplot draws a region's corners sharp; a stroke's round end leaves
// radius (1 / sin(a / 2) - 1) of a corner of angle a bare, 1.5 mil at 60
// degrees, which isolation then cuts through. Narrower strokes go on into
// the tip until no more than this is left bare (mil), at the tip and along
// the edges beside it: one stroke for a right angle, none for the corners
// of an octagon.
constexpr double kCornerTipLoss = 0.25;
constexpr int kMaxCornerSteps = 16;
// Where the edges beside a corner lie bare is found by this many samples
// along them, and a stroke's width by this many halvings.
constexpr int kBareSamples = 24;
constexpr int kWidthHalvings = 12;
// A pair of strokes along the edges keeps this share of the width before
// more than the least that leaves no gap between them (below).
constexpr double kCornerStepGap = 0.05;
// A corner's moved point must be a corner of the shrunk ring to this (mil):
// where edges between vanished in the shrinking, the corner is not the one
// the moved edges meet at.
constexpr double kCornerMatch = 0.01;

// The shrunk rings' corners, by cells of kCornerMatch.
class CCornerCells {
public:
    explicit CCornerCells(const std::vector<CRing>& rings)
    {
        for (const CRing& ring : rings)
            for (const CDPoint& p : ring)
                m_Cells.insert(Key(Cell(p.x), Cell(p.y)));
    }
    bool Near(const CDPoint& p) const
    {
        const std::int64_t cx = Cell(p.x), cy = Cell(p.y);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                if (m_Cells.count(Key(cx + dx, cy + dy)))
                    return true;
        return false;
    }

private:
    static std::int64_t Cell(double v) { return std::int64_t(std::floor(v / kCornerMatch)); }
    static std::uint64_t Key(std::int64_t x, std::int64_t y)
    {
        return std::uint64_t(x) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(y);
    }
    std::unordered_set<std::uint64_t> m_Cells;
};

// How far the edges beside a corner (sin and cos of half its angle) lie
// bare between two round ends inscribed in it, of radius `small` nearer the
// tip and `large`, that a stroke of radius `small` along the bisector
// joins. In the edge's frame the corner is at the origin, the edge runs
// along x and an end of radius c stands at (c cot, c).
double BareBetween(double small, double large, double sinHalf, double cosHalf)
{
    const double cot = cosHalf / sinHalf, x0 = small * cot, x1 = large * cot;
    auto end = [&](double x, double c) {
        const double dx = x - c * cot;
        return std::fabs(dx) <= c ? c - std::sqrt(c * c - dx * dx) : kInfinity;
    };
    double worst = 0.0;
    for (int k = 1; k < kBareSamples; ++k) {
        const double x = x0 + (x1 - x0) * k / kBareSamples;
        // The stroke's side nearer the edge runs `small` from the bisector.
        double side = std::max((x * sinHalf - small) / cosHalf, 0.0);
        const double along = x * cosHalf + side * sinHalf;
        if (along < small / sinHalf || along > large / sinHalf)
            side = kInfinity;
        worst = std::max(worst, std::min({end(x, small), end(x, large), side}));
    }
    return worst;
}

// Strokes into the sharp corners of `area` (its rings normalised: the area
// on the left of each) that the outline strokes of `radius` along `shrunk`
// round off. Each step narrows the round end nearest the tip: mostly one
// stroke along the bisector from the wider end to a narrower one, as
// narrow as leaves the edges between them bare by no more than
// kCornerTipLoss; where that gains little (a corner so blunt that the
// stroke's sides stand off the edges), a pair of strokes along the two
// edges, their sides on the edges, from the narrower end back to where the
// wider one stands. A pair of radius q r after an end of radius r leaves no
// gap while 2 q >= 1 - sin(a / 2): its strokes then reach the wider end
// along the bisector.
void AppendCornerStrokes(const std::vector<CRing>& area, const std::vector<CRing>& shrunk, double radius,
                         std::vector<CContourStroke>& out)
{
    const CCornerCells corners(shrunk);
    for (const CRing& ring : area) {
        const std::size_t n = ring.size();
        if (n < 3)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            const CDPoint& v = ring[i];
            const CDPoint& a = ring[(i + n - 1) % n];
            const CDPoint& b = ring[(i + 1) % n];
            const double la = Distance(v.x, v.y, a.x, a.y), lb = Distance(v.x, v.y, b.x, b.y);
            if (!(la > 0.0 && lb > 0.0))
                continue;
            // Only a turn to the left, into the area, is a corner of copper.
            if ((v.x - a.x) * (b.y - v.y) - (v.y - a.y) * (b.x - v.x) <= 0.0)
                continue;
            const CDPoint ua((a.x - v.x) / la, (a.y - v.y) / la), ub((b.x - v.x) / lb, (b.y - v.y) / lb);
            const double cosine = std::clamp(ua.x * ub.x + ua.y * ub.y, -1.0, 1.0);
            const double sinHalf = std::sqrt((1.0 - cosine) / 2.0), cosHalf = std::sqrt((1.0 + cosine) / 2.0);
            if (!(sinHalf > 0.0) || !(radius * (1.0 / sinHalf - 1.0) > kCornerTipLoss))
                continue;
            const double cot = cosHalf / sinHalf;
            // The strokes stay on the corner's own two edges.
            if (la < radius * cot || lb < radius * cot)
                continue;
            const double lm = Distance(0.0, 0.0, ua.x + ub.x, ua.y + ub.y);
            const CDPoint in((ua.x + ub.x) / lm, (ua.y + ub.y) / lm);
            if (!corners.Near(CDPoint(v.x + in.x * radius / sinHalf, v.y + in.y * radius / sinHalf)))
                continue;
            // The widest end that leaves no more than kCornerTipLoss bare.
            const double enough = kCornerTipLoss * sinHalf / (1.0 - sinHalf);
            auto at = [&](double end) { return CDPoint(v.x + in.x * end / sinHalf, v.y + in.y * end / sinHalf); };
            double r = radius;
            for (int step = 0; step < kMaxCornerSteps && r > enough; ++step) {
                double next = enough;
                if (BareBetween(next, r, sinHalf, cosHalf) > kCornerTipLoss) {
                    double lo = enough, hi = r;
                    for (int k = 0; k < kWidthHalvings; ++k) {
                        const double mid = (lo + hi) / 2.0;
                        (BareBetween(mid, r, sinHalf, cosHalf) > kCornerTipLoss ? lo : hi) = mid;
                    }
                    next = hi;
                }
                if (next < r * (1.0 - kCornerStepGap)) {
                    const CDPoint p = at(next), q = at(r);
                    out.push_back(Stroke(float(p.x), float(p.y), float(q.x), float(q.y), float(2.0 * next), 0));
                } else {
                    next = std::max(r * ((1.0 - sinHalf) / 2.0 + kCornerStepGap), enough);
                    const CDPoint e = at(next);
                    for (const CDPoint& u : {ua, ub})
                        out.push_back(Stroke(float(e.x), float(e.y), float(e.x + u.x * (r - next) * cot),
                                             float(e.y + u.y * (r - next) * cot), float(2.0 * next), 0));
                }
                r = next;
            }
        }
    }
}

}  // namespace

CContour::CContour() : m_Max(-kInfinity, -kInfinity), m_Min(kInfinity, kInfinity) {}

void CContour::AddPoint(CDPoint p)
{
    m_Vertices.push_back(p);
    m_Min.x = std::min(m_Min.x, p.x);
    m_Min.y = std::min(m_Min.y, p.y);
    m_Max.x = std::max(m_Max.x, p.x);
    m_Max.y = std::max(m_Max.y, p.y);
}

void CContour::EndRing()
{
    const std::size_t start = m_RingEnds.empty() ? 0 : m_RingEnds.back();
    if (m_Vertices.size() > start)
        m_RingEnds.push_back(m_Vertices.size());
}

std::vector<std::vector<CDPoint>> CContour::Rings() const
{
    std::vector<std::vector<CDPoint>> rings;
    std::size_t start = 0;
    for (std::size_t end : m_RingEnds) {
        rings.emplace_back(m_Vertices.begin() + std::ptrdiff_t(start), m_Vertices.begin() + std::ptrdiff_t(end));
        start = end;
    }
    if (start < m_Vertices.size())
        rings.emplace_back(m_Vertices.begin() + std::ptrdiff_t(start), m_Vertices.end());
    return rings;
}

void CContour::Clear()
{
    m_Normalised = false;
    m_Vertices.clear();
    m_RingEnds.clear();
    m_DrawRecords.clear();
    m_Max = CDPoint(-kInfinity, -kInfinity);
    m_Min = CDPoint(kInfinity, kInfinity);
}

void CContour::SetPointsFrom(const std::vector<Edge>& segments)
{
    Clear();
    if (segments.size() < 2)
        return;
    const Edge* prev = &segments.front();
    // Each following segment, and last the pair (last, first) closing the chain.
    for (std::size_t i = 1; i <= segments.size(); ++i) {
        const Edge* s = &segments[i % segments.size()];
        bool startJoins = Meets(s->x1, s->y1, prev->x1, prev->y1) ||
                          Meets(s->x1, s->y1, prev->x2, prev->y2);
        if (s->type == 0)
            AddPoint(startJoins ? CDPoint(s->x1, s->y1) : CDPoint(s->x2, s->y2));
        prev = s;
    }
}

int CContour::IsPointInside(double x, double y) const
{
    if (m_Vertices.empty())
        return 0;
    float fx = float(x), fy = float(y);
    int inside = 0;
    std::size_t ring = 0, ringStart = 0;
    for (std::size_t k = 0; k < m_Vertices.size(); ++k) {
        if (ring < m_RingEnds.size() && k == m_RingEnds[ring])
            ringStart = m_RingEnds[ring++];
        const std::size_t ringEnd = ring < m_RingEnds.size() ? m_RingEnds[ring] : m_Vertices.size();
        const CDPoint& vertex = m_Vertices[k];
        const CDPoint* prev = &m_Vertices[k == ringStart ? ringEnd - 1 : k - 1];
        float vx = float(vertex.x), vy = float(vertex.y);
        float px = float(prev->x), py = float(prev->y);
        // A vertex within 0.001 of the row counts as lying below it.
        bool vBelow = vy < fy || std::fabs(vy - fy) < 0.001;
        bool pBelow = py < fy || std::fabs(py - fy) < 0.001;
        bool crosses = (vBelow && fy < py) || (pBelow && fy < vy);
        if (crosses && fx < (fy - vy) * (px - vx) / (py - vy) + vx)
            inside = !inside;
    }
    return inside;
}

void CContour::OutlineRing(const std::vector<CDPoint>& ring, float width)
{
    const CDPoint* prev = &ring.back();
    for (const CDPoint& vertex : ring) {
        m_DrawRecords.push_back(Stroke(float(prev->x), float(prev->y), float(vertex.x), float(vertex.y), width, 0));
        prev = &vertex;
    }
}

bool CContour::ComputeFill(const std::function<void(int percent)>& progress, double maxSize)
{
    if (m_Vertices.empty())
        return true;

    // A corner at infinity, or an area no board has, would make the column
    // walk endless.
    if (!std::isfinite(m_Min.x) || !std::isfinite(m_Max.x) || !std::isfinite(m_Min.y) ||
        !std::isfinite(m_Max.y) || !(m_Max.x - m_Min.x <= std::min(maxSize, kMaxFillSize)) ||
        !(m_Max.y - m_Min.y <= std::min(maxSize, kMaxFillSize))) {
        for (const std::vector<CDPoint>& ring : Rings())
            OutlineRing(ring, 1.0f);
        return false;
    }

    // The strokes' centre lines run in the area shrunk by their radius, so
    // no stroke reaches past an edge: the outline follows the shrunk rings
    // and reaches back out to the edges, and columns every 2 mil fill what
    // lies inside it. A point the columns miss lies within a column's step
    // of a shrunk ring, where the outline covers it.
    CAreaSet area;
    if (m_Normalised)
        area = CAreaSet::Normalised(Rings());
    else if (!area.AddRings(Rings())) {
        for (const std::vector<CDPoint>& ring : Rings())
            OutlineRing(ring, 1.0f);
        return false;
    }
    const double radius = kStrokeWidth / 2.0, step = kStrokeWidth - 1.0;
    const std::vector<CRing> rings = area.Shrunk(radius).Rings();
    if (rings.empty()) {
        // An area too thin for the fill keeps what a thinner stroke draws.
        const std::vector<CRing> thin = area.Shrunk(kThinStrokeWidth / 2.0).Rings();
        for (const CRing& ring : thin)
            OutlineRing(ring, float(kThinStrokeWidth));
        AppendCornerStrokes(area.Rings(), thin, kThinStrokeWidth / 2.0, m_DrawRecords);
        return true;
    }
    const std::size_t before = m_DrawRecords.size();
    for (const CRing& ring : rings)
        OutlineRing(ring, float(kStrokeWidth));
    AppendCornerStrokes(area.Rings(), rings, radius, m_DrawRecords);

    // The columns are counted, so far from the origin, where adding a step
    // to a double may change nothing, the walk still ends; their x never
    // decreases.
    double minX = kInfinity, maxX = -kInfinity;
    for (const CRing& ring : rings)
        for (const CDPoint& p : ring) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
    std::vector<double>& columns = m_Columns;
    columns.clear();
    for (long k = 0;; ++k) {
        const double c = minX + step / 2 + double(k) * step;
        if (!(c < maxX))
            break;
        columns.push_back(c);
    }
    if (columns.empty())
        return true;

    // The edge table: each edge with the run of columns it crosses. An edge
    // counts for the columns from its left end up to, not including, its
    // right end, whichever way it runs: a column through a corner counts
    // the corner once on each side it goes on to, and vertical edges never
    // count.
    std::vector<ColumnEdge>& table = m_Table;
    table.clear();
    for (const CRing& ring : rings) {
        const CDPoint* prev = &ring.back();
        for (const CDPoint& v : ring) {
            const CDPoint& p = *prev;
            prev = &v;
            const double left = std::min(p.x, v.x), right = std::max(p.x, v.x);
            const std::size_t first =
                std::size_t(std::lower_bound(columns.begin(), columns.end(), left) - columns.begin());
            const std::size_t end =
                std::size_t(std::lower_bound(columns.begin(), columns.end(), right) - columns.begin());
            if (first < end) {
                const double m = (p.y - v.y) / (p.x - v.x);
                table.push_back({first, end, m, v.y - m * v.x});
            }
        }
    }
    // Every crossing costs the walk a step and may make half a stroke:
    // counted before any is made, an area of too many is left unfilled.
    std::size_t total = 0;
    for (const ColumnEdge& e : table)
        total += e.end - e.first;
    if (total > kMaxFillCrossings) {
        m_DrawRecords.resize(before);
        for (const std::vector<CDPoint>& ring : Rings())
            OutlineRing(ring, 1.0f);
        return false;
    }
    std::sort(table.begin(), table.end(),
              [](const ColumnEdge& a, const ColumnEdge& b) { return a.first < b.first; });

    std::vector<const ColumnEdge*>& active = m_Active;
    std::vector<double>& crossings = m_Crossings;  // grows with the column, within the bound
    active.clear();
    std::size_t next = 0, work = 0;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const double c = columns[k];
        while (next < table.size() && table[next].first == k)
            active.push_back(&table[next++]);
        std::erase_if(active, [k](const ColumnEdge* e) { return e->end <= k; });
        if (active.size() % 2 != 0)
            continue;

        crossings.clear();
        for (const ColumnEdge* e : active)
            crossings.push_back(e->m * c + e->b);
        std::sort(crossings.begin(), crossings.end());
        // The shrunk rings never cross, so inside and outside alternate.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
            m_DrawRecords.push_back(Stroke(float(c), float(crossings[i + 1]), float(c), float(crossings[i]),
                                           float(kStrokeWidth), 1));

        work += crossings.size() + 1;
        if (progress && work >= kProgressWork) {
            work = 0;
            progress(int((k + 1) * 100 / columns.size()));
        }
    }
    return true;
}
