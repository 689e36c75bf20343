// Contours: corners, the even-odd inside test and the fill strokes.
#include "geometry/contour.h"

#include "geometry/area_set.h"
#include "geometry/disjoint_sets.h"
#include "geometry/plane_geometry.h"
#include "geometry/ring_edge_boxes.h"
#include "geometry/segment_distance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Starting corners: any point widens them, also at negative coordinates.
const double kInfinity = std::numeric_limits<double>::infinity();

bool Meets(double x1, double y1, double x2, double y2)
{
    return Distance(x1, y1, x2, y2) < 1.0;
}

CContourStroke Stroke(float x1, float y1, float x2, float y2, float width, int groupNo)
{
    return CContourStroke{x1, y1, x2, y2, width, groupNo, false};
}

// The width of every outline and fill stroke, mil, and of the outline of an
// area too thin for them.
constexpr double kStrokeWidth = 3.0;
constexpr double kThinStrokeWidth = 1.0;

// Crossings between two calls of the progress callback.
constexpr std::size_t kProgressWork = std::size_t(1) << 21;

// A corner of the area narrower than this (the sine of half its angle,
// 88 degrees) loses more than two thirds of a mil to the outline stroke's
// round end, up to most of its point; a right angle loses 0.62 mil, as
// the stroke rounds it.
constexpr double kSharpCornerSine = 0.695;
// Each stroke into a sharp corner is this much thinner than the one before,
// until the point it leaves is shorter than the last (mil) or the stroke the
// thinnest.
constexpr double kTipStrokeRatio = 0.5;
constexpr double kTipLeft = 0.5;
constexpr double kThinnestTipRadius = 0.04;
// A strip's edge within this much (mil) of the thin stroke's reach of a
// stroke piece's ring touches that piece (the rings' curves are polygons).
constexpr double kStripTouch = 0.05;
// The strips' strokes: the thin stroke, then thinner ones for a neck it
// cannot enter, down to about the thinnest stroke into a sharp corner.
constexpr double kStripStrokeWidths[] = {kThinStrokeWidth, 0.25, 0.08};
// The edges of a thin ring that share one look for the pieces near them.
constexpr std::size_t kEdgeRun = 16;

// How much farther than its stroke's radius from an edge the ink may stop
// at a corner without the corner's copper counting as lost: the outline's
// round end leaves 0.66 mil of an 88-degree point, the sharpest it fills
// alone. A stretch of an edge shorter than kBareLength (mil) with no ink
// within that reach is no copper lost.
constexpr double kCornerLoss = 0.7;
constexpr double kBareLength = 0.05;
// A look for the strokes or edges near an edge of a ring first tries the
// one found for the edge before it and this many after that one, before
// it looks at all near it: rings that run side by side meet edge by edge.
constexpr std::size_t kStrokesAhead = 4;

// The pieces of an area among its rings: its outer rings, which run
// counter-clockwise (holes run the other way).
std::size_t OuterRings(const std::vector<CRing>& rings)
{
    std::size_t outer = 0;
    for (const CRing& ring : rings) {
        if (ring.empty())
            continue;
        double twice = 0.0;
        const CDPoint* prev = &ring.back();
        for (const CDPoint& v : ring) {
            twice += prev->x * v.y - v.x * prev->y;
            prev = &v;
        }
        outer += twice > 0.0;
    }
    return outer;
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

bool CContour::Fillable(const CDPoint& min, const CDPoint& max, double maxSize)
{
    // A corner at infinity, or an area no board has, would make the column
    // walk endless.
    return std::isfinite(min.x) && std::isfinite(max.x) && std::isfinite(min.y) && std::isfinite(max.y) &&
           max.x - min.x <= std::min(maxSize, kMaxFillSize) && max.y - min.y <= std::min(maxSize, kMaxFillSize);
}

bool CContour::ComputeFill(const std::function<void(int percent)>& progress, double maxSize)
{
    if (m_Vertices.empty())
        return true;
    auto outline = [this] {
        for (const std::vector<CDPoint>& ring : Rings())
            OutlineRing(ring, 1.0f);
        return false;
    };
    if (!Fillable(m_Min, m_Max, maxSize))
        return outline();
    CAreaSet area;
    if (!area.AddRings(Rings()))
        return outline();
    return FillArea(area, progress) || outline();
}

bool CContour::ComputeFill(const CAreaSet& area, const std::function<void(int percent)>& progress, double maxSize)
{
    if (area.Empty())
        return true;
    const CAreaBox& box = area.Box();
    if (Fillable(CDPoint(box.minX, box.minY), CDPoint(box.maxX, box.maxY), maxSize) && FillArea(area, progress))
        return true;
    for (const CRing& ring : area.Rings())
        OutlineRing(ring, 1.0f);
    return false;
}

bool CContour::FillArea(const CAreaSet& area, const std::function<void(int percent)>& progress)
{
    // The strokes' centre lines run in the area shrunk by their radius, so
    // no stroke reaches past an edge: the outline follows the shrunk rings
    // and reaches back out to the edges, and columns every 2 mil fill what
    // lies inside it. A point the columns miss lies within a column's step
    // of a shrunk ring, where the outline covers it.
    const double radius = kStrokeWidth / 2.0, step = kStrokeWidth - 1.0;
    const CAreaSet inner = area.Shrunk(radius);
    const std::vector<CRing> rings = inner.Rings();
    if (rings.empty()) {
        // An area too thin for the fill keeps what a thinner stroke draws.
        for (const CRing& ring : area.Shrunk(kThinStrokeWidth / 2.0).Rings())
            OutlineRing(ring, float(kThinStrokeWidth));
        return true;
    }
    const std::size_t before = m_DrawRecords.size();
    for (const CRing& ring : rings)
        OutlineRing(ring, float(kStrokeWidth));
    const std::vector<CRing> edges = area.Rings();
    // Where a piece narrows to less than a stroke, the shrink parts it (or
    // loses a piece thinner than a stroke).
    if (const std::size_t pieces = OuterRings(edges); OuterRings(rings) != pieces)
        JoinStrips(area, pieces, inner, radius);
    FillSharpCorners(edges, radius);
    InkBareEdges(area, edges, before);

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

void CContour::JoinStrips(const CAreaSet& area, std::size_t areaPieces, const CAreaSet& inner, double radius)
{
    // The pieces of the strokes, with their rings' edges boxed piece by
    // piece: a piece's own edges are never looked at for it.
    std::vector<std::vector<CRing>> rings;
    inner.ForEachPiece([&](const CAreaSet& piece) { rings.push_back(piece.Rings()); });
    const std::size_t pieces = rings.size();
    std::vector<CRingEdgeBoxes> boxes;
    boxes.reserve(pieces);
    for (const std::vector<CRing>& own : rings)
        boxes.emplace_back(own);
    // An edge or a ring looks only at the pieces whose box comes near it:
    // a pour's area has hundreds.
    using Box = CRingEdgeBoxes::Box;
    // The pieces, in order, whose box comes within `distance` of `box`.
    auto piecesNear = [&](const Box& box, double distance, std::size_t from = 0) {
        std::vector<std::size_t> found;
        for (std::size_t q = from; q < pieces; ++q)
            if (boxes[q].Bounds().Meets(box.lowX - distance, box.lowY - distance, box.highX + distance,
                                        box.highY + distance))
                found.push_back(q);
        return found;
    };
    // Whether an edge of piece q's rings comes within `distance` of a-b.
    // A thin ring runs along a piece's ring the same way round, so the
    // edge of q found near the last edge asked, or one of the few after
    // it, is mostly near the next one too: they are asked first.
    std::vector<std::pair<std::size_t, std::size_t>> lastNear(pieces, {0, 0});
    auto near = [&](std::size_t q, const CDPoint& a, const CDPoint& b, double distance) {
        auto& [r0, e0] = lastNear[q];
        if (r0 < rings[q].size()) {
            const CRing& last = rings[q][r0];
            for (std::size_t e = e0; e < std::min(last.size(), e0 + kStrokesAhead); ++e)
                if (SegmentsWithin(a, b, last[e], last[(e + 1) % last.size()], distance)) {
                    e0 = e;
                    return true;
                }
        }
        return boxes[q].AnyNear(std::min(a.x, b.x) - distance, std::min(a.y, b.y) - distance,
                                std::max(a.x, b.x) + distance, std::max(a.y, b.y) + distance,
                                [&](std::size_t r, std::size_t e) {
                                    const CRing& ring = rings[q][r];
                                    if (!SegmentsWithin(a, b, ring[e], ring[(e + 1) % ring.size()], distance))
                                        return false;
                                    lastNear[q] = {r, e};
                                    return true;
                                });
    };
    // Pieces whose strokes overlap are one copper: their rings come closer
    // than two strokes' radius. What is left apart is joined only through a
    // strip too narrow for a stroke, if at all.
    CDisjointSets<std::size_t> joined(pieces);
    std::size_t apart = pieces;
    for (std::size_t p = 0; p < pieces && apart > areaPieces; ++p) {
        const std::vector<std::size_t> others = piecesNear(boxes[p].Bounds(), 2.0 * radius, p + 1);
        for (const CRing& ring : rings[p])
            for (std::size_t e = 0; e < ring.size() && apart > areaPieces; ++e)
                for (const std::size_t q : others)
                    if (joined.Root(q) != joined.Root(p) &&
                        near(q, ring[e], ring[(e + 1) % ring.size()], 2.0 * radius)) {
                        joined.Join(q, p);
                        --apart;
                    }
    }
    if (apart == areaPieces)
        return;
    // The thin strokes' centres may run anywhere in the area shrunk by
    // their radius. An edge of its rings that comes within the thin
    // stroke's reach of a piece's ring meets that piece's ink; where a ring
    // runs on from one piece's ink to another's, thin strokes along it join
    // them. Every such run is drawn, both sides of a strip, so that the
    // cutter keeps off the strip's width as the photoplot has it. A ring
    // that meets no piece's ink is a piece the strokes lost whole.
    //
    // A neck thinner than the thin stroke (the point of one region just
    // inside another's edge) is lost by that shrink too: thinner strokes
    // then join what is still apart, and only that. Each pass reads the
    // copper as the passes before it left it joined.
    constexpr std::size_t kNone = ~std::size_t(0);
    std::size_t lost = 0;
    bool firstPass = true;
    for (const double width : kStripStrokeWidths) {
        CDisjointSets<std::size_t> linked = joined;
        const double reach = radius - width / 2.0 + kStripTouch;
        for (const CRing& ring : area.Shrunk(width / 2.0).Rings()) {
            const std::size_t n = ring.size();
            Box ringBox = CRingEdgeBoxes::Empty();
            for (const CDPoint& v : ring)
                CRingEdgeBoxes::Widen(ringBox, v);
            const std::vector<std::size_t> candidates = piecesNear(ringBox, reach);
            // A ring near the ink of one copper at most has no run to draw
            // and joins nothing: the first pass only asks whether it meets
            // any ink, and the thinner ones pass it.
            const bool oneCopper = std::all_of(candidates.begin(), candidates.end(), [&](std::size_t q) {
                return joined.Root(q) == joined.Root(candidates.front());
            });
            if (oneCopper && !firstPass)
                continue;
            // An edge that meets two pieces' ink ends the runs on both its
            // sides too: each edge is drawn once.
            std::vector<bool> drawn(n, false);
            auto stroke = [&](std::size_t k) {
                if (drawn[k])
                    return;
                drawn[k] = true;
                const CDPoint &a = ring[k], &b = ring[(k + 1) % n];
                m_DrawRecords.push_back(Stroke(float(a.x), float(a.y), float(b.x), float(b.y), float(width), 0));
            };
            // The copper (a root of `joined`) whose ink each edge meets; an
            // edge that meets the ink of two is a strip of its own.
            std::vector<std::size_t> ink(n, kNone);
            std::size_t first = kNone;
            // The pieces near each run of edges, in the candidates' order:
            // an edge then looks only at those, not at every piece near
            // the ring (a pour's ring is near hundreds).
            std::vector<std::size_t> runCandidates;
            for (std::size_t k = 0; k < n && !(oneCopper && first != kNone); ++k) {
                if (k % kEdgeRun == 0) {
                    Box run = CRingEdgeBoxes::Empty();
                    for (std::size_t m = k; m <= std::min(n, k + kEdgeRun); ++m)
                        CRingEdgeBoxes::Widen(run, ring[m % n]);
                    runCandidates.clear();
                    for (const std::size_t q : candidates)
                        if (boxes[q].Bounds().Meets(run.lowX - reach, run.lowY - reach, run.highX + reach,
                                                    run.highY + reach))
                            runCandidates.push_back(q);
                }
                const CDPoint &a = ring[k], &b = ring[(k + 1) % n];
                const double lowX = std::min(a.x, b.x) - reach, lowY = std::min(a.y, b.y) - reach;
                const double highX = std::max(a.x, b.x) + reach, highY = std::max(a.y, b.y) + reach;
                bool both = false;
                for (std::size_t c = 0; c < runCandidates.size() && !both; ++c) {
                    const std::size_t q = runCandidates[c];
                    if (!boxes[q].Bounds().Meets(lowX, lowY, highX, highY))
                        continue;
                    const std::size_t root = joined.Root(q);
                    if (root == ink[k] || !near(q, a, b, reach))
                        continue;
                    both = ink[k] != kNone;
                    if (both)
                        linked.Join(ink[k], root);
                    ink[k] = root;
                }
                if (both)
                    stroke(k);
                if (ink[k] != kNone && first == kNone)
                    first = k;
            }
            if (first == kNone) {
                // The thinner passes keep to joining: the first one
                // outlined what the strokes lost.
                if (firstPass) {
                    OutlineRing(ring, float(width));
                    ++lost;
                }
                continue;
            }
            if (oneCopper)
                continue;
            // Round the ring from its first edge with ink back to it.
            std::size_t from = first;
            for (std::size_t step = 1; step <= n; ++step) {
                const std::size_t k = (first + step) % n;
                if (ink[k] == kNone)
                    continue;
                if (ink[k] != ink[from]) {
                    linked.Join(ink[k], ink[from]);
                    for (std::size_t m = from;; m = (m + 1) % n) {
                        stroke(m);
                        if (m == k)
                            break;
                    }
                }
                from = k;
            }
        }
        // Done once the copper left apart is no more than the area's
        // pieces, less those the strokes lost whole.
        joined = linked;
        firstPass = false;
        apart = 0;
        for (std::size_t p = 0; p < pieces; ++p)
            apart += joined.Root(p) == p;
        if (apart + lost <= areaPieces)
            return;
    }
}

void CContour::InkBareEdges(const CAreaSet& area, const std::vector<CRing>& edges, std::size_t first)
{
    // A stretch a-b of an edge.
    struct Stretch {
        CDPoint a, b;
    };
    // A stroke's reach, `less` short of kCornerLoss beyond its radius, and
    // the box of that reach.
    auto reachOf = [](const CContourStroke& s, double less) { return s.width / 2.0 + kCornerLoss - less; };
    auto boxOf = [](const CContourStroke& s, double reach) {
        return CRunBoxes::Box{std::min(s.x1, s.x2) - reach, std::min(s.y1, s.y2) - reach,
                              std::max(s.x1, s.x2) + reach, std::max(s.y1, s.y2) + reach};
    };
    // The strokes from `from` on, boxed with their reach.
    auto inkFrom = [&](std::size_t from, double less) {
        return CRunBoxes(m_DrawRecords.size() - from, [&, from, less](std::size_t i) {
            const CContourStroke& s = m_DrawRecords[from + i];
            return boxOf(s, reachOf(s, less));
        });
    };
    // Adds to `out` the stretches of a-b farther from the ink (the strokes
    // from `from` on that `ink` boxes) than each stroke's radius and
    // kCornerLoss, less `less`.
    std::vector<std::pair<double, double>> runs;
    std::size_t last = 0;  // the stroke that last held an edge whole
    auto bare = [&](const CDPoint& a, const CDPoint& b, const CRunBoxes& ink, std::size_t from, double less,
                    std::vector<Stretch>& out) {
        // Most edges lie wholly within one stroke's reach: the outline's
        // stroke along the edge a stroke's radius inside it, which for the
        // next edge round the ring is mostly the same one or one of the
        // few after it (the shrink rounds the corners that turn inwards).
        const double lowX = std::min(a.x, b.x), lowY = std::min(a.y, b.y);
        const double highX = std::max(a.x, b.x), highY = std::max(a.y, b.y);
        // Whether stroke i's reach holds a-b whole; the part it holds is
        // kept in `runs` when `parts` is asked.
        auto holds = [&](std::size_t i, bool parts) {
            const CContourStroke& s = m_DrawRecords[from + i];
            const double reach = reachOf(s, less);
            const CRunBoxes::Box box = boxOf(s, reach);
            // Only an edge inside the box of the stroke's reach lies wholly
            // within it, and only one that meets the box partly.
            if (lowX >= box.lowX && highX <= box.highX && lowY >= box.lowY && highY <= box.highY &&
                SegmentWholeWithin(a, b, {s.x1, s.y1}, {s.x2, s.y2}, reach)) {
                last = i;
                return true;
            }
            double t0 = 0.0, t1 = 0.0;
            if (parts && box.Meets(lowX, lowY, highX, highY) &&
                SegmentPartWithin(a, b, {s.x1, s.y1}, {s.x2, s.y2}, reach, t0, t1))
                runs.emplace_back(t0, t1);
            return false;
        };
        for (std::size_t i = last; i < std::min(ink.Count(), last + kStrokesAhead); ++i)
            if (holds(i, false))
                return;
        runs.clear();
        if (ink.AnyNear(lowX, lowY, highX, highY, [&](std::size_t i) { return holds(i, true); }))
            return;
        const double length = Distance(a.x, a.y, b.x, b.y);
        std::sort(runs.begin(), runs.end());
        double reached = 0.0;
        auto gap = [&](double until) {
            if ((until - reached) * length > kBareLength)
                out.push_back({{a.x + (b.x - a.x) * reached, a.y + (b.y - a.y) * reached},
                               {a.x + (b.x - a.x) * until, a.y + (b.y - a.y) * until}});
        };
        for (const auto& [t0, t1] : runs) {
            if (t0 > reached)
                gap(t0);
            reached = std::max(reached, t1);
        }
        if (reached < 1.0)
            gap(1.0);
    };
    std::vector<Stretch> stretches;
    {
        const CRunBoxes ink = inkFrom(first, 0.0);
        for (const CRing& ring : edges)
            for (std::size_t k = 0; k < ring.size(); ++k)
                bare(ring[k], ring[(k + 1) % ring.size()], ink, first, 0.0, stretches);
    }
    // Thin strokes run along the area shrunk by their radius wherever it
    // comes near a bare stretch and has no ink near; thinner ones where
    // that shrink loses a strip too narrow for them, as for a neck.
    for (const double width : kStripStrokeWidths) {
        if (stretches.empty())
            return;
        const CRunBoxes near(stretches.size(),
                             [&](std::size_t i) { return CRunBoxes::Of(stretches[i].a, stretches[i].b); });
        const double half = width / 2.0, touch = half + kStripTouch;
        const CRunBoxes ink = inkFrom(first, half);
        const std::size_t drawn = m_DrawRecords.size();
        std::vector<Stretch> thin;
        for (const CRing& ring : area.Shrunk(half).Rings())
            for (std::size_t k = 0; k < ring.size(); ++k) {
                const CDPoint &a = ring[k], &b = ring[(k + 1) % ring.size()];
                if (!near.AnyNear(std::min(a.x, b.x) - touch, std::min(a.y, b.y) - touch, std::max(a.x, b.x) + touch,
                                  std::max(a.y, b.y) + touch, [&](std::size_t i) {
                                      return SegmentsWithin(a, b, stretches[i].a, stretches[i].b, touch);
                                  }))
                    continue;
                thin.clear();
                bare(a, b, ink, first, half, thin);
                for (const Stretch& t : thin)
                    m_DrawRecords.push_back(
                        Stroke(float(t.a.x), float(t.a.y), float(t.b.x), float(t.b.y), float(width), 0));
            }
        // What the pass left bare is for the next, thinner one.
        if (m_DrawRecords.size() == drawn)
            continue;
        const CRunBoxes added = inkFrom(drawn, 0.0);
        std::vector<Stretch> left;
        for (const Stretch& s : stretches)
            bare(s.a, s.b, added, drawn, 0.0, left);
        stretches = std::move(left);
    }
}

void CContour::FillSharpCorners(const std::vector<CRing>& rings, double radius)
{
    // Boxed at the first corner that asks: most areas have none.
    std::optional<CRingEdgeBoxes> edges;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const CRing& ring = rings[r];
        const std::size_t n = ring.size();
        // Each corner with the points before and after it, round the ring
        // without a division a corner.
        for (std::size_t k = 0; n >= 3 && k < n; ++k) {
            const CDPoint& prev = ring[k == 0 ? n - 1 : k - 1];
            const CDPoint& v = ring[k];
            const CDPoint& next = ring[k + 1 == n ? 0 : k + 1];
            const double inX = prev.x - v.x, inY = prev.y - v.y, outX = next.x - v.x, outY = next.y - v.y;
            // The area lies left of every edge: a corner where the ring
            // turns left points out of the area. A corner of a right angle
            // or more is no sharp one: most corners end here, before any
            // length is worked out.
            if (inX * outY - inY * outX >= 0.0 || !(inX * outX + inY * outY > 0.0))
                continue;
            const double inLength = std::sqrt(inX * inX + inY * inY), outLength = std::sqrt(outX * outX + outY * outY);
            if (!(inLength > 0.0 && outLength > 0.0))
                continue;
            double ux = inX / inLength + outX / outLength, uy = inY / inLength + outY / outLength;
            const double bisector = std::sqrt(ux * ux + uy * uy);
            if (!(bisector > 0.0))
                continue;
            ux /= bisector;
            uy /= bisector;
            // The sine of half the corner's angle.
            const double sine = std::fabs(ux * outY / outLength - uy * outX / outLength);
            if (!(sine < kSharpCornerSine) || !(sine > 0.0))
                continue;
            // Where the outline stroke's round end stops, along the bisector:
            // the strokes run from there into the corner.
            const double reach = radius / sine;
            const CDPoint inner(v.x + ux * reach, v.y + uy * reach);
            // Another edge within a stroke's width of the corner's middle
            // might lie in the corner: it keeps the outline's rounding. A
            // corner with an edge shorter than that (a point of one region
            // standing out past another's edge) has no outline in it at
            // all: its strokes go in wherever the other edges leave room
            // for the widest of them.
            const double clear = reach >= std::min(inLength, outLength) ? radius * kTipStrokeRatio : radius;
            if (!edges)
                edges.emplace(rings);
            // Whether an edge but the corner's own lies nearer to a-b than
            // `within`, or no farther with `orAt`.
            auto nearOther = [&](const CDPoint& a, const CDPoint& b, double within, bool orAt) {
                return edges->AnyNear(std::min(a.x, b.x) - within, std::min(a.y, b.y) - within,
                                      std::max(a.x, b.x) + within, std::max(a.y, b.y) + within,
                                      [&](std::size_t o, std::size_t e) {
                                          const CRing& other = rings[o];
                                          const std::size_t f = (e + 1) % other.size();
                                          if (o == r && (e == k || f == k))
                                              return false;
                                          const int d = CompareSegmentDistance(a, b, other[e], other[f], within);
                                          return orAt ? d <= 0 : d < 0;
                                      });
            };
            const bool crowded = nearOther(v, inner, clear, false);
            // A stroke of radius r reaches to r / sine from the corner,
            // leaving r / sine - r of its point; each runs on from where
            // the one before it ends.
            std::vector<CContourStroke>& strokes = m_TipStrokes;
            strokes.clear();
            CDPoint from = inner;
            for (double tip = radius; tip / sine - tip > kTipLeft;) {
                tip *= kTipStrokeRatio;
                if (tip < kThinnestTipRadius)
                    break;
                const CDPoint to(v.x + ux * tip / sine, v.y + uy * tip / sine);
                CContourStroke stroke = Stroke(float(from.x), float(from.y), float(to.x), float(to.y), float(2 * tip), 0);
                stroke.startCovered = true;
                strokes.push_back(stroke);
                from = to;
            }
            // Where other edges crowd the corner, its point keeps the
            // strokes that fit in it (a spike of one region just past
            // another's edge), where before it lost them all: from the tip
            // inwards, as long as no edge but the corner's own comes within
            // a stroke's radius of it. The corner's edges keep them inside
            // on their side, and the way from the tip is clear of the rest.
            std::size_t kept = strokes.size();
            if (crowded) {
                kept = 0;
                if (!strokes.empty() && !nearOther(v, {strokes.back().x2, strokes.back().y2}, 0.0, true))
                    while (kept < strokes.size()) {
                        const CContourStroke& t = strokes[strokes.size() - 1 - kept];
                        if (nearOther({t.x1, t.y1}, {t.x2, t.y2}, t.width / 2.0, true))
                            break;
                        ++kept;
                    }
            }
            for (std::size_t i = strokes.size() - kept; i < strokes.size(); ++i) {
                CContourStroke stroke = strokes[i];
                // The outline's round end covers the first stroke's start,
                // but not in a crowded corner, nor where the stroke before
                // was left out.
                if (i == strokes.size() - kept && crowded)
                    stroke.startCovered = false;
                m_DrawRecords.push_back(stroke);
            }
        }
    }
}
