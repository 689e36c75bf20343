// The area sets' boolean operations: rings added under the non-zero rule,
// union (at one pass or by halves), difference, the connected pieces, the
// inward shrink, and what a set holds. The polygon work is the clipping
// library's; where edges meet is found by ring_meetings.cpp and a shrink
// of rings that meet nowhere is worked out by ring_shrink.cpp.
#include "geometry/area_set.h"

#include "geometry/area_set_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

using namespace area_set_internal;

namespace area_set_internal {

thread_local std::uint64_t g_MemoAge = 0;

}  // namespace area_set_internal

namespace {

bool ToPath(const CRing& ring, Path& path)
{
    path.clear();
    path.reserve(ring.size());
    for (const CDPoint& p : ring) {
        if (!(std::fabs(p.x) <= CAreaSet::kMaxCoordinate && std::fabs(p.y) <= CAreaSet::kMaxCoordinate))
            return false;
        const IntPoint q(Nearest(p.x * kScale), Nearest(p.y * kScale));
        if (path.empty() || !(path.back() == q))
            path.push_back(q);
    }
    while (path.size() > 1 && path.front() == path.back())
        path.pop_back();
    return true;
}

CRing ToRing(const Path& path)
{
    CRing ring;
    ring.reserve(path.size());
    for (const IntPoint& q : path)
        ring.emplace_back(double(q.X) / kScale, double(q.Y) / kScale);
    return ring;
}

// Runs one clipping operation; the library throws only on coordinates past
// its range, which ToPath keeps out, but a throw must never leave here.
bool Run(ClipperLib::Clipper& clipper, ClipperLib::ClipType type, Paths& out,
         ClipperLib::PolyFillType subjectFill, ClipperLib::PolyFillType clipFill)
{
    try {
        return clipper.Execute(type, out, subjectFill, clipFill);
    } catch (...) {
        out.clear();
        return false;
    }
}

}  // namespace

void CAreaBox::Add(const CAreaBox& o)
{
    if (o.Empty())
        return;
    if (Empty()) {
        *this = o;
        return;
    }
    minX = std::min(minX, o.minX);
    minY = std::min(minY, o.minY);
    maxX = std::max(maxX, o.maxX);
    maxY = std::max(maxY, o.maxY);
}

void CAreaSet::SetPaths(Paths&& paths)
{
    m_Paths = std::move(paths);
    m_Box = CAreaBox();
    // The box of the whole numbers, scaled at the end: the scaling keeps
    // their order.
    bool first = true;
    IntPoint low, high;
    for (const Path& path : m_Paths) {
        if (path.empty())
            continue;
        if (first) {
            low = high = path.front();
            first = false;
        }
        WidenBox(path, low, high);
    }
    if (!first)
        m_Box = {double(low.X) / kScale, double(low.Y) / kScale, double(high.X) / kScale, double(high.Y) / kScale};
}

bool CAreaSet::AddRings(const std::vector<CRing>& rings)
{
    Paths drawn;
    drawn.reserve(rings.size());
    Path path;
    for (const CRing& ring : rings) {
        if (!ToPath(ring, path))
            return false;
        if (path.size() >= 3)
            drawn.push_back(path);
    }
    if (drawn.empty())
        return true;
    // The rings on their own first, under the non-zero rule as drawn; the
    // result is normalised and joins the set under the same rule.
    Paths area;
    if (drawn.size() == 1 && Simple(drawn)) {
        if (DoubleArea(drawn.front()) < 0)
            ClipperLib::ReversePath(drawn.front());
        area = std::move(drawn);
    } else {
        ClipperLib::Clipper own;
        // Rings that enclose nothing (their corners on one line) give the
        // library no edge: they add nothing, as a region of no area draws
        // nothing, rather than fail as a ring beyond any board.
        if (!own.AddPaths(drawn, ClipperLib::ptSubject, true))
            return true;
        if (!Run(own, ClipperLib::ctUnion, area, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
            return false;
    }
    if (m_Paths.empty()) {
        SetPaths(std::move(area));
        return true;
    }
    ClipperLib::Clipper both;
    both.AddPaths(m_Paths, ClipperLib::ptSubject, true);
    both.AddPaths(area, ClipperLib::ptClip, true);
    Paths united;
    if (!Run(both, ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return false;
    SetPaths(std::move(united));
    return true;
}

double UnionSweepCost(const std::vector<CAreaBox>& boxes)
{
    // The library sweeps upwards, holding every edge the sweep line crosses
    // in one list that each set's lowest corner is inserted into by a walk
    // along it: the sets times the most that one line crosses.
    std::vector<std::pair<double, int>> events;
    events.reserve(2 * boxes.size());
    for (const CAreaBox& b : boxes)
        if (!b.Empty()) {
            events.push_back({b.minY, 1});
            events.push_back({b.maxY, -1});
        }
    // A set that ends where another starts still meets its line.
    std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second > b.second);
    });
    long crossed = 0, most = 0;
    for (const auto& e : events)
        most = std::max(most, crossed += e.second);
    return double(events.size() / 2) * double(most);
}

namespace {

bool UniteAtOnePass(const std::vector<const Paths*>& sets, Paths& out)
{
    ClipperLib::Clipper clipper;
    for (const Paths* set : sets)
        clipper.AddPaths(*set, ClipperLib::ptSubject, true);
    return Run(clipper, ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
}

// The union of the sets `order[first, end)` name, by halves: the sets are
// split across the longer side of their boxes, each half united on its own
// and the two results last. Sets that overlap by the hundred, or stand by
// the thousand along the sweep, are mostly inside each other's union: a
// half's union keeps its outline only, which the next union takes up.
bool UniteByHalves(const std::vector<const Paths*>& sets, const std::vector<CAreaBox>& boxes,
                   std::vector<std::size_t>& order, std::size_t first, std::size_t end, Paths& out)
{
    constexpr std::size_t kFewSets = 32;
    if (end - first <= kFewSets) {
        std::vector<const Paths*> few;
        for (std::size_t k = first; k < end; ++k)
            few.push_back(sets[order[k]]);
        return UniteAtOnePass(few, out);
    }
    CAreaBox all;
    for (std::size_t k = first; k < end; ++k)
        all.Add(boxes[order[k]]);
    const bool alongX = all.maxX - all.minX >= all.maxY - all.minY;
    auto centre = [&](std::size_t i) {
        const CAreaBox& b = boxes[i];
        return alongX ? b.minX + b.maxX : b.minY + b.maxY;
    };
    // Ties in the set's order, so the split is the same on every run.
    std::sort(order.begin() + std::ptrdiff_t(first), order.begin() + std::ptrdiff_t(end),
              [&](std::size_t a, std::size_t b) {
                  return centre(a) < centre(b) || (centre(a) == centre(b) && a < b);
              });
    const std::size_t middle = first + (end - first) / 2;
    Paths low, high;
    if (!UniteByHalves(sets, boxes, order, first, middle, low) ||
        !UniteByHalves(sets, boxes, order, middle, end, high))
        return false;
    return UniteAtOnePass({&low, &high}, out);
}

}  // namespace

void CAreaSet::Unite(const std::vector<const CAreaSet*>& others)
{
    std::vector<const Paths*> sets;
    std::vector<CAreaBox> boxes;
    if (!m_Paths.empty()) {
        sets.push_back(&m_Paths);
        boxes.push_back(m_Box);
    }
    bool any = false;
    for (const CAreaSet* other : others)
        if (other && !other->m_Paths.empty()) {
            sets.push_back(&other->m_Paths);
            boxes.push_back(other->m_Box);
            any = true;
        }
    if (!any)
        return;
    Paths united;
    bool done;
    if (UnionSweepCost(boxes) <= kMostUnionSweep) {
        done = UniteAtOnePass(sets, united);
    } else {
        std::vector<std::size_t> order(sets.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        done = UniteByHalves(sets, boxes, order, 0, order.size(), united);
    }
    if (done)
        SetPaths(std::move(united));
}

void CAreaSet::Subtract(const CAreaSet& clear)
{
    if (m_Paths.empty() || clear.m_Paths.empty() || !m_Box.Meets(clear.m_Box))
        return;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(m_Paths, ClipperLib::ptSubject, true);
    clipper.AddPaths(clear.m_Paths, ClipperLib::ptClip, true);
    Paths left;
    if (Run(clipper, ClipperLib::ctDifference, left, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        SetPaths(std::move(left));
}

void CAreaSet::ForEachPiece(const std::function<void(const CAreaSet&)>& visit) const
{
    if (m_Paths.empty())
        return;
    // Without a hole each ring is a piece of its own, and a set of one ring
    // is its own only piece.
    if (std::all_of(m_Paths.begin(), m_Paths.end(), [](const Path& p) { return ClipperLib::Orientation(p); })) {
        if (m_Paths.size() == 1) {
            visit(*this);
            return;
        }
        for (const Path& path : m_Paths) {
            CAreaSet piece;
            piece.SetPaths(Paths{path});
            visit(piece);
        }
        return;
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(m_Paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    try {
        if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
            return;
    } catch (...) {
        return;
    }
    // Outer rings are the tree's even levels; an island inside a hole is a
    // piece of its own.
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        if (node->IsHole())
            continue;
        Paths paths{node->Contour};
        for (const ClipperLib::PolyNode* hole : node->Childs)
            paths.push_back(hole->Contour);
        CAreaSet piece;
        piece.SetPaths(std::move(paths));
        visit(piece);
    }
}

CAreaSet CAreaSet::Shrunk(double distance) const
{
    CAreaSet shrunk;
    if (m_Paths.empty())
        return shrunk;
    // Worked out from the first corner, so that a shape shrinks the same
    // wherever it stands, and one the board repeats is shrunk once. (A set
    // holds no empty ring; were one first, the library would shrink it.)
    struct Moved {
        bool simple;  // the shrink of ShrinkSimple holds
        Paths moved;
    };
    thread_local ShapeMemo<Moved> memo;
    const bool empty = m_Paths.front().empty();
    const IntPoint origin = empty ? IntPoint() : m_Paths.front().front();
    const Moved none{false, {}};
    const Moved& known = empty ? none : memo.Find(m_Paths, distance, [distance](const Paths& shape) {
        Moved m{false, {}};
        m.simple = ShrinkSimple(shape, distance * kScale, m.moved);
        return m;
    });
    if (known.simple) {
        Paths moved = known.moved;
        for (Path& path : moved)
            for (IntPoint& q : path)
                q.X += origin.X, q.Y += origin.Y;
        shrunk.SetPaths(std::move(moved));
        return shrunk;
    }
    ClipperLib::ClipperOffset offset(2.0, kCurveTolerance * kScale);
    offset.AddPaths(m_Paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths out;
    try {
        offset.Execute(out, -distance * kScale);
    } catch (...) {
        out.clear();
    }
    shrunk.SetPaths(std::move(out));
    return shrunk;
}

std::vector<CRing> CAreaSet::Rings() const
{
    std::vector<CRing> rings;
    rings.reserve(m_Paths.size());
    for (const Path& path : m_Paths)
        rings.push_back(ToRing(path));
    return rings;
}

double CAreaSet::AreaSize() const
{
    double area = 0.0;
    for (const Path& path : m_Paths)
        area += ClipperLib::Area(path);
    return area / (kScale * kScale);
}

bool CAreaSet::Contains(const CDPoint& p) const
{
    if (!(std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate))
        return false;
    const IntPoint q(Nearest(p.x * kScale), Nearest(p.y * kScale));
    int winding = 0;
    for (const Path& path : m_Paths)
        if (ClipperLib::PointInPolygon(q, path) != 0)
            winding += ClipperLib::Orientation(path) ? 1 : -1;
    return winding > 0;
}

void ForgetRepeatedShapes() { ++g_MemoAge; }
