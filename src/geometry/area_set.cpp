// The area sets and the rings of the readers' shapes.
#include "geometry/area_set.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Whole numbers per mil.
constexpr double kScale = 1000.0;
// The largest error of a curve drawn in straight pieces, mil.
constexpr double kCurveTolerance = 0.02;
constexpr double kPi = 3.14159265358979323846;

// The whole number nearest v, halves away from zero. Inline, where the
// library's rounding is a call: every corner of every area passes here.
inline cInt Nearest(double v) { return cInt(v < 0.0 ? v - 0.5 : v + 0.5); }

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

// Twice the signed area of a path (positive counter-clockwise).
double DoubleArea(const Path& path)
{
    double sum = 0.0;
    for (std::size_t i = 0, j = path.size() - 1; i < path.size(); j = i++)
        sum += double(path[j].X) * double(path[i].Y) - double(path[i].X) * double(path[j].Y);
    return sum;
}

// The side of the line a->b that c lies on: 1 left, -1 right, 0 on it;
// exact for any whole-number coordinates the paths can hold.
__extension__ using Wide = __int128;

int Side(const IntPoint& a, const IntPoint& b, const IntPoint& c)
{
    const cInt ux = b.X - a.X, uy = b.Y - a.Y, vx = c.X - a.X, vy = c.Y - a.Y;
    // Differences under 2^31, as on any board, keep both products and their
    // difference within 64 bits.
    constexpr cInt kSmall = cInt(1) << 31;
    if (ux < kSmall && ux > -kSmall && uy < kSmall && uy > -kSmall && vx < kSmall && vx > -kSmall &&
        vy < kSmall && vy > -kSmall) {
        const cInt cross = ux * vy - uy * vx;
        return cross > 0 ? 1 : cross < 0 ? -1 : 0;
    }
    const Wide cross = Wide(ux) * vy - Wide(uy) * vx;
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// Whether c lies on the line a->b, for points known to differ by less
// than 2^31 on either axis: the test of Side without its range checks.
bool NarrowOnLine(const IntPoint& a, const IntPoint& b, const IntPoint& c)
{
    return (b.X - a.X) * (c.Y - a.Y) == (b.Y - a.Y) * (c.X - a.X);
}

// Widens the box from `low` to `high` to hold every corner of `path`.
void WidenBox(const Path& path, IntPoint& low, IntPoint& high)
{
    for (const IntPoint& q : path) {
        low.X = std::min(low.X, q.X);
        low.Y = std::min(low.Y, q.Y);
        high.X = std::max(high.X, q.X);
        high.Y = std::max(high.Y, q.Y);
    }
}

bool Within(cInt a, cInt b, cInt c)
{
    return std::min(a, b) <= c && c <= std::max(a, b);
}

// Whether segments ab and cd have a point in common.
bool Meet(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d)
{
    const int s1 = Side(a, b, c), s2 = Side(a, b, d), s3 = Side(c, d, a), s4 = Side(c, d, b);
    if (s1 * s2 < 0 && s3 * s4 < 0)
        return true;
    return (s1 == 0 && Within(a.X, b.X, c.X) && Within(a.Y, b.Y, c.Y)) ||
           (s2 == 0 && Within(a.X, b.X, d.X) && Within(a.Y, b.Y, d.Y)) ||
           (s3 == 0 && Within(c.X, d.X, a.X) && Within(c.Y, d.Y, a.Y)) ||
           (s4 == 0 && Within(c.X, d.X, b.X) && Within(c.Y, d.Y, b.Y));
}

// Where edge `e` of one ring crosses edge `f` (each an index into the
// list of every ring's edges, counted ring after ring), at `te` and `tf`
// along them from their starts.
struct Crossing {
    std::size_t e, f;
    double te, tf;
};

enum class Meeting { kNone, kCrossings, kUnknown };

// An edge as the meeting search sweeps it: its extent along the sweep and
// across it, from the rings' least corner; its number among the edges of
// all the rings, counted ring after ring, which is also where its start
// stands in the corners; and the number of the edge after it in its ring.
template <class Coord>
struct SweepEdge {
    Coord lo, hi, crossLo, crossHi;
    std::uint32_t id, next;
};

// Sorts the edges, listed ring by ring, by where they start along the
// sweep. Along a ring the edges come in runs that start ever later or ever
// earlier, one for each stretch the ring goes one way along the sweep: a
// few runs on most rings, whose merging costs far less than a sort.
template <class Edge>
void SortBySweep(std::vector<Edge>& edges)
{
    thread_local std::vector<Edge> merged;
    thread_local std::vector<std::size_t> ends, mergedEnds;
    const std::size_t n = edges.size();
    ends.clear();
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1;
        if (end < n && edges[end].lo < edges[start].lo) {
            while (end < n && edges[end].lo <= edges[end - 1].lo)
                ++end;
            std::reverse(edges.begin() + std::ptrdiff_t(start), edges.begin() + std::ptrdiff_t(end));
        } else {
            while (end < n && edges[end].lo >= edges[end - 1].lo)
                ++end;
        }
        ends.push_back(end);
        start = end;
    }
    const auto earlier = [](const Edge& a, const Edge& b) { return a.lo < b.lo; };
    merged.resize(n);
    while (ends.size() > 1) {
        mergedEnds.clear();
        std::size_t start = 0;
        for (std::size_t r = 0; r < ends.size(); r += 2) {
            const auto first = edges.begin() + std::ptrdiff_t(start);
            const auto middle = edges.begin() + std::ptrdiff_t(ends[r]);
            const std::size_t end = r + 1 < ends.size() ? ends[r + 1] : ends[r];
            std::merge(first, middle, middle, edges.begin() + std::ptrdiff_t(end),
                       merged.begin() + std::ptrdiff_t(start), earlier);
            mergedEnds.push_back(end);
            start = end;
        }
        edges.swap(merged);
        ends.swap(mergedEnds);
    }
}

// Whether edges e and f, whose boxes meet, may both stand as they are:
// false for a touch or an overlap along a line (or any meeting, without
// `crossings`); a crossing is listed, and `found` tells of it.
template <class Edge>
bool PairMeeting(const Edge& e, const Edge& f, const IntPoint* corners, std::vector<Crossing>* crossings,
                 Meeting& found)
{
    if (e.next == f.id || f.next == e.id)
        return true;  // neighbours share a corner; spikes were caught before
    const IntPoint &a = corners[e.id], &b = corners[e.next], &c = corners[f.id], &d = corners[f.next];
    if (!Meet(a, b, c, d))
        return true;
    if (!crossings || Side(a, b, c) * Side(a, b, d) >= 0 || Side(c, d, a) * Side(c, d, b) >= 0)
        return false;
    const double ex = double(b.X - a.X), ey = double(b.Y - a.Y);
    const double fx = double(d.X - c.X), fy = double(d.Y - c.Y);
    const double det = ex * fy - ey * fx;
    const double cx = double(c.X - a.X), cy = double(c.Y - a.Y);
    crossings->push_back({e.id, f.id, (cx * fy - cy * fx) / det, (cx * ey - cy * ex) / det});
    found = Meeting::kCrossings;
    return true;
}

// The meeting search of Sweep by squares, for edges that stand by the
// hundred across the sweep: each edge is listed in the squares its box
// covers, about as many squares as edges, and compared with the edges of
// those squares; a pair is judged in the square of the lowest corner their
// boxes share. kUnknown when the edges would fill the squares too densely.
template <class Edge>
Meeting MeetingsBySquares(const std::vector<Edge>& edges, const IntPoint* corners, std::vector<Crossing>* crossings)
{
    const std::size_t count = edges.size();
    double hi = 1.0, crossHi = 1.0;
    for (const Edge& e : edges) {
        hi = std::max(hi, double(e.hi));
        crossHi = std::max(crossHi, double(e.crossHi));
    }
    const double side = std::max(1.0, std::ceil(std::sqrt(hi * crossHi / double(count))));
    const auto columns = std::uint64_t(hi / side) + 1;
    thread_local std::vector<std::pair<std::uint64_t, std::uint32_t>> listed;
    listed.clear();
    const std::size_t most = 16 * count + 4096;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Edge& e = edges[i];
        const auto c0 = std::uint64_t(double(e.lo) / side), c1 = std::uint64_t(double(e.hi) / side);
        const auto r0 = std::uint64_t(double(e.crossLo) / side), r1 = std::uint64_t(double(e.crossHi) / side);
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > most - listed.size())
            return Meeting::kUnknown;
        for (std::uint64_t r = r0; r <= r1; ++r)
            for (std::uint64_t c = c0; c <= c1; ++c)
                listed.push_back({r * columns + c, i});
    }
    std::sort(listed.begin(), listed.end());
    std::size_t budget = 64 * count + 4096;
    Meeting found = Meeting::kNone;
    for (std::size_t first = 0; first < listed.size();) {
        std::size_t end = first + 1;
        while (end < listed.size() && listed[end].first == listed[first].first)
            ++end;
        const std::uint64_t square = listed[first].first;
        for (std::size_t k = first; k < end; ++k)
            for (std::size_t m = k + 1; m < end; ++m) {
                if (--budget == 0)
                    return Meeting::kUnknown;
                const Edge& e = edges[listed[k].second];
                const Edge& f = edges[listed[m].second];
                if (f.hi < e.lo || e.hi < f.lo || f.crossHi < e.crossLo || e.crossHi < f.crossLo)
                    continue;
                const auto c = std::uint64_t(double(std::max(e.lo, f.lo)) / side);
                const auto r = std::uint64_t(double(std::max(e.crossLo, f.crossLo)) / side);
                if (r * columns + c != square)
                    continue;
                if (!PairMeeting(e, f, corners, crossings, found))
                    return Meeting::kUnknown;
            }
        first = end;
    }
    return found;
}

// The sweep of FindMeetings over edges of one coordinate type: on a board
// they fit in 32 bits, which makes the edges smaller to sort.
template <class Coord>
Meeting Sweep(const Paths& paths, std::size_t total, bool alongY, cInt minX, cInt minY,
              std::vector<Crossing>* crossings)
{
    using Edge = SweepEdge<Coord>;
    // Asked for every area a reader fills: the lists are kept from call to
    // call.
    thread_local std::vector<Edge> edges;
    thread_local Path joined;
    // The corners of all the rings in one list, where the edges' numbers
    // find them.
    const IntPoint* corners = paths.front().data();
    if (paths.size() > 1) {
        joined.clear();
        for (const Path& path : paths)
            joined.insert(joined.end(), path.begin(), path.end());
        corners = joined.data();
    }
    // Coordinates that fit in 32 bits differ by less than 2^31.
    constexpr bool kNarrow = std::is_same_v<Coord, std::int32_t>;
    edges.resize(total);
    std::uint32_t id = 0;
    for (const Path& path : paths) {
        const std::uint32_t first = id, n = std::uint32_t(path.size());
        const IntPoint* const p = path.data();
        for (std::uint32_t i = 0; i < n; ++i, ++id) {
            const IntPoint& a = p[i];
            const IntPoint& b = p[i + 1 < n ? i + 1 : 0];
            const IntPoint& c = p[i + 2 < n ? i + 2 : i + 2 - n];
            if (a == b)
                return Meeting::kUnknown;
            // A spike: the next edge goes back along this one.
            if ((kNarrow ? NarrowOnLine(a, b, c) : Side(a, b, c) == 0) &&
                (b.X - a.X) * double(c.X - b.X) + (b.Y - a.Y) * double(c.Y - b.Y) <= 0)
                return Meeting::kUnknown;
            const Coord x0 = Coord(std::min(a.X, b.X) - minX), x1 = Coord(std::max(a.X, b.X) - minX);
            const Coord y0 = Coord(std::min(a.Y, b.Y) - minY), y1 = Coord(std::max(a.Y, b.Y) - minY);
            const std::uint32_t next = i + 1 < n ? id + 1 : first;
            edges[id] = alongY ? Edge{y0, y1, x0, x1, id, next} : Edge{x0, x1, y0, y1, id, next};
        }
    }
    SortBySweep(edges);
    const Edge* const sorted = edges.data();
    const std::size_t count = edges.size();
    const std::size_t listed = crossings ? crossings->size() : 0;
    std::size_t budget = 64 * count + 4096;
    Meeting found = Meeting::kNone;
    for (std::size_t k = 0; k < count; ++k) {
        const Edge& e = sorted[k];
        for (std::size_t m = k + 1; m < count && sorted[m].lo <= e.hi; ++m) {
            if (--budget == 0) {
                // Many edges side by side across the sweep (the teeth of a
                // comb): squares find the edges near each other instead.
                if (crossings)
                    crossings->resize(listed);
                return MeetingsBySquares(edges, corners, crossings);
            }
            const Edge& f = sorted[m];
            if (f.crossHi < e.crossLo || e.crossHi < f.crossLo)
                continue;
            if (!PairMeeting(e, f, corners, crossings, found))
                return Meeting::kUnknown;
        }
    }
    return found;
}

// The meeting search of FindMeetings, each time anew.
Meeting SearchMeetings(const Paths& paths, std::vector<Crossing>* crossings)
{
    // The edges are swept along the longer side of their box, so that the
    // edges of a long thin ring seldom overlap along the sweep.
    IntPoint low, high;
    std::size_t total = 0;
    for (const Path& path : paths) {
        if (path.size() < 3)
            return Meeting::kUnknown;
        if (total == 0)
            low = high = path[0];
        total += path.size();
        WidenBox(path, low, high);
    }
    const cInt minX = low.X, maxX = high.X, minY = low.Y, maxY = high.Y;
    if (total == 0)
        return Meeting::kNone;
    // The edges are numbered in 32 bits.
    if (total > std::numeric_limits<std::uint32_t>::max())
        return Meeting::kUnknown;
    const bool alongY = maxY - minY > maxX - minX;
    constexpr cInt kNarrow = cInt(1) << 31;
    if (maxX - minX < kNarrow && maxY - minY < kNarrow)
        return Sweep<std::int32_t>(paths, total, alongY, minX, minY, crossings);
    return Sweep<cInt>(paths, total, alongY, minX, minY, crossings);
}

// Raised to forget every memo's shapes on this thread (see
// ForgetRepeatedShapes): a memo that finds it raised starts again.
thread_local std::uint64_t g_MemoAge = 0;

// Results worked out for shapes, by their corners counted from the first
// one. A board repeats the shapes of its areas (pads of one kind by the
// hundred), and what is worked out from a shape's corners counted so holds
// wherever the shape stands.
template <class Result>
class ShapeMemo {
public:
    // The result for the shape of `paths` and `tag` (which tells apart
    // results of one shape, such as shrinks by different distances): the
    // first time it is asked for, `work` works it out from the shape's
    // corners counted from the first one.
    template <class Work>
    const Result& Find(const Paths& paths, double tag, const Work& work)
    {
        if (m_Age != g_MemoAge) {
            m_Entries.clear();
            m_Corners = 0;
            m_Age = g_MemoAge;
        }
        const IntPoint origin = paths.front().front();
        std::uint64_t hash = std::hash<double>()(tag) ^ paths.size();
        std::size_t corners = 0;
        for (const Path& path : paths) {
            hash = (hash ^ path.size()) * kPrime;
            corners += path.size();
            for (const IntPoint& q : path) {
                hash = (hash ^ std::uint64_t(q.X - origin.X)) * kPrime;
                hash = (hash ^ std::uint64_t(q.Y - origin.Y)) * kPrime;
            }
        }
        for (auto [it, end] = m_Entries.equal_range(hash); it != end; ++it)
            if (it->second.tag == tag && Same(it->second.shape, paths, origin))
                return it->second.result;
        Entry entry{tag, paths, {}};
        for (Path& path : entry.shape)
            for (IntPoint& q : path)
                q.X -= origin.X, q.Y -= origin.Y;
        entry.result = work(static_cast<const Paths&>(entry.shape));
        if (m_Corners + corners > kMostCorners) {
            m_Entries.clear();
            m_Corners = 0;
        }
        m_Corners += corners;
        return m_Entries.emplace(hash, std::move(entry))->second.result;
    }

private:
    // Past this many corners of shapes kept it starts again.
    static constexpr std::size_t kMostCorners = std::size_t(1) << 18;
    static constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    struct Entry {
        double tag;
        Paths shape;  // corners counted from the first
        Result result;
    };
    static bool Same(const Paths& shape, const Paths& paths, const IntPoint& origin)
    {
        if (shape.size() != paths.size())
            return false;
        for (std::size_t r = 0; r < shape.size(); ++r) {
            const Path &a = shape[r], &b = paths[r];
            if (a.size() != b.size())
                return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (a[i].X != b[i].X - origin.X || a[i].Y != b[i].Y - origin.Y)
                    return false;
        }
        return true;
    }
    std::unordered_multimap<std::uint64_t, Entry> m_Entries;
    std::size_t m_Corners = 0;
    std::uint64_t m_Age = 0;
};

// Whether the rings' edges meet: no two of them, but neighbours of one
// ring at their shared corner, and no ring turning back on itself (kNone);
// only edges that cross each other at a point inside both, no two at one
// point of an edge, listed in `crossings` when it is given (kCrossings);
// anything else, or finding out would take long (kUnknown). The edges
// meet, and cross where along them, the same wherever the rings stand.
Meeting FindMeetings(const Paths& paths, std::vector<Crossing>* crossings)
{
    if (paths.empty() || paths.front().empty())
        return SearchMeetings(paths, crossings);
    struct Found {
        Meeting meeting;
        std::vector<Crossing> crossings;
    };
    thread_local ShapeMemo<Found> memo;
    // Searched with the crossings listed, which answers the search without
    // them too.
    const Found& found = memo.Find(paths, 0.0, [](const Paths& shape) {
        Found f{Meeting::kNone, {}};
        f.meeting = SearchMeetings(shape, &f.crossings);
        return f;
    });
    if (!crossings)  // the first meeting would have ended the search
        return found.meeting == Meeting::kNone ? Meeting::kNone : Meeting::kUnknown;
    if (found.meeting == Meeting::kCrossings)
        crossings->insert(crossings->end(), found.crossings.begin(), found.crossings.end());
    return found.meeting;
}

// Whether rings bound their area as they stand: no two edges meet.
bool Simple(const Paths& paths)
{
    return FindMeetings(paths, nullptr) == Meeting::kNone;
}

// The winding number of a ring of n corners about a point.
int Winding(const IntPoint* path, std::size_t n, double x, double y)
{
    int winding = 0;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double ax = double(path[j].X), ay = double(path[j].Y);
        const double bx = double(path[i].X), by = double(path[i].Y);
        const double side = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        if (ay <= y) {
            if (by > y && side > 0)
                ++winding;
        } else if (by <= y && side < 0) {
            --winding;
        }
    }
    return winding;
}

// The rings of the area where rings that cross each other wind round at
// least once (as a moved ring that has parted at a neck means it): each
// crossing is undone by going on along the other edge there, which leaves
// rings that only touch where the crossings were; of those, a ring
// counter-clockwise with nothing winding round it bounds a part of the
// area, a clockwise one inside a single winding a hole in it, and every
// other lies where nothing or more than one winding is. False when the
// crossings are too near to tell apart.
bool Untangle(const Paths& paths, const std::vector<Crossing>& crossings, Paths& out)
{
    // The corners in ring order with each crossing put on both its edges:
    // `other` is where a crossing's corner stands on the other edge.
    struct Corner {
        IntPoint at;
        std::size_t next, other;
    };
    constexpr std::size_t kNone = std::size_t(-1);
    // Both ends of each crossing, in order of edge and of position along it.
    struct End {
        std::size_t edge;
        double at;
        std::size_t crossing;
        bool second;
        bool operator<(const End& o) const { return edge < o.edge || (edge == o.edge && at < o.at); }
    };
    // A loop of the corners walked, in `walked` from `first` on, with its box
    // and twice its area.
    struct Loop {
        std::size_t first, end;
        IntPoint low, high;
        double area;
    };
    // Asked for every area whose shrinking parts it: the lists are kept from
    // call to call.
    thread_local std::vector<End> ends;
    thread_local std::vector<Corner> corners;
    thread_local std::vector<std::size_t> placed;
    thread_local std::vector<char> reached;
    thread_local Path walked, loop;
    thread_local std::vector<Loop> loops;
    ends.clear();
    for (std::size_t k = 0; k < crossings.size(); ++k) {
        ends.push_back({crossings[k].e, crossings[k].te, k, false});
        ends.push_back({crossings[k].f, crossings[k].tf, k, true});
    }
    std::sort(ends.begin(), ends.end());
    corners.clear();
    placed.assign(2 * crossings.size(), kNone);
    std::size_t edge = 0, nextEnd = 0;
    for (const Path& path : paths) {
        const std::size_t first = corners.size();
        for (std::size_t i = 0; i < path.size(); ++i, ++edge) {
            corners.push_back({path[i], corners.size() + 1, kNone});
            const IntPoint& a = path[i];
            const IntPoint& b = path[i + 1 < path.size() ? i + 1 : 0];
            for (; nextEnd < ends.size() && ends[nextEnd].edge == edge; ++nextEnd) {
                const End& end = ends[nextEnd];
                if (nextEnd > 0 && ends[nextEnd - 1].edge == edge && ends[nextEnd - 1].at == end.at)
                    return false;
                const IntPoint at(Nearest(double(a.X) + end.at * double(b.X - a.X)),
                                  Nearest(double(a.Y) + end.at * double(b.Y - a.Y)));
                placed[2 * end.crossing + (end.second ? 1 : 0)] = corners.size();
                corners.push_back({at, corners.size() + 1, kNone});
            }
        }
        corners.back().next = first;
    }
    for (std::size_t k = 0; k < crossings.size(); ++k) {
        corners[placed[2 * k]].other = placed[2 * k + 1];
        corners[placed[2 * k + 1]].other = placed[2 * k];
    }
    // Arriving at a crossing on one edge, go on along the other.
    reached.assign(corners.size(), 0);
    walked.clear();
    loops.clear();
    for (std::size_t start = 0; start < corners.size(); ++start) {
        if (reached[start])
            continue;
        loop.clear();
        std::size_t k = start;
        while (!reached[k]) {
            reached[k] = 1;
            const Corner& c = corners[k];
            if (loop.empty() || !(loop.back() == c.at))
                loop.push_back(c.at);
            k = c.other == kNone ? c.next : corners[c.other].next;
        }
        if (k != start)
            return false;
        while (loop.size() > 1 && loop.front() == loop.back())
            loop.pop_back();
        if (loop.size() < 3)
            continue;
        const double area = DoubleArea(loop);
        if (area == 0.0)
            continue;
        Loop l{walked.size(), walked.size() + loop.size(), loop.front(), loop.front(), area};
        WidenBox(loop, l.low, l.high);
        walked.insert(walked.end(), loop.begin(), loop.end());
        loops.push_back(l);
    }
    out.clear();
    for (std::size_t l = 0; l < loops.size(); ++l) {
        const IntPoint* const p = walked.data() + loops[l].first;
        const std::size_t n = loops[l].end - loops[l].first;
        // A point on the loop away from its corners tells what winds round it.
        std::size_t i = 0;
        double best = -1.0;
        for (std::size_t j = 0; j < n; ++j) {
            const IntPoint& a = p[j];
            const IntPoint& b = p[j + 1 < n ? j + 1 : 0];
            const double ex = double(b.X - a.X), ey = double(b.Y - a.Y), len = std::sqrt(ex * ex + ey * ey);
            if (len > best) {
                best = len;
                i = j;
            }
        }
        const IntPoint& a = p[i];
        const IntPoint& b = p[i + 1 < n ? i + 1 : 0];
        const double x = (double(a.X) + double(b.X)) / 2, y = (double(a.Y) + double(b.Y)) / 2;
        int around = 0;
        for (std::size_t m = 0; m < loops.size(); ++m) {
            const Loop& o = loops[m];
            if (m != l && double(o.low.X) <= x && x <= double(o.high.X) && double(o.low.Y) <= y &&
                y <= double(o.high.Y))
                around += Winding(walked.data() + o.first, o.end - o.first, x, y);
        }
        const bool counterClockwise = loops[l].area > 0;
        if ((counterClockwise && around == 0) || (!counterClockwise && around == 1))
            out.emplace_back(p, p + n);
    }
    return Simple(out);
}

// Rings that bound their area as they stand (see Simple), each moved `d`
// (whole numbers) to its left, into the area. The moved ring is a chain
// of the edges' moved lines and, round each corner that turns right, a
// circle of radius d about the corner. Where the move makes a piece
// vanish (a short edge between sharp corners, an edge or a rounded corner
// cut off by a neighbour), the piece drops out and its neighbours meet,
// the piece that vanished furthest first; a ring whose corners all turn
// left may vanish whole. Moved rings that cross, where the area parts at
// a neck or a hole breaks out, are untangled. False when the moved rings
// would not bound the area left (two rounded corners meet, a ring with a
// right turn vanishes, rings touch); the clipping library then handles
// them.
bool ShrinkSimple(const Paths& paths, double d, Paths& out)
{
    out.clear();
    const double tolerance = kCurveTolerance * kScale;
    const double step = d > tolerance ? 2.0 * std::acos(1.0 - tolerance / d) : kPi / 2;
    // The cosine of half the largest right turn whose moved lines meet
    // within the tolerance of the circle about the corner.
    const double mitreCos = d / (d + tolerance);
    struct Line {
        double px, py;  // a point of the edge
        double ux, uy;  // its direction, of length 1
        double mx, my;  // the point moved to the moved line
    };
    // A piece of the moved ring: an edge's moved line, or a circle about
    // a corner.
    struct Piece {
        bool circle;
        std::size_t edge;  // the line's edge, or the edge that starts at the corner
    };
    // Every area a reader fills is shrunk: the working lists are kept from
    // call to call.
    thread_local Path path;
    thread_local std::vector<int> turns;
    thread_local std::vector<Line> lines;
    thread_local std::vector<Piece> pieces;
    thread_local std::vector<CDPoint> joints;
    thread_local std::vector<std::size_t> prev, next;
    thread_local std::vector<double> runs;
    thread_local std::vector<unsigned> version;
    using Entry = std::pair<double, std::pair<unsigned, std::size_t>>;
    thread_local std::vector<Entry> queue;
    for (const Path& drawn : paths) {
        // Corners that go straight on are no corners. The way the ring
        // turns at each corner kept holds for the ring they make when none
        // is dropped.
        path.clear();
        turns.clear();
        const std::size_t corners = drawn.size();
        for (std::size_t i = 0; i < corners; ++i) {
            const IntPoint& a = drawn[i > 0 ? i - 1 : corners - 1];
            const IntPoint& p = drawn[i];
            const IntPoint& b = drawn[i + 1 < corners ? i + 1 : 0];
            const int side = Side(a, p, b);
            if (side != 0 || double(p.X - a.X) * double(b.X - p.X) + double(p.Y - a.Y) * double(b.Y - p.Y) < 0) {
                path.push_back(p);
                turns.push_back(side);
            }
        }
        const std::size_t n = path.size();
        if (n < 3)
            return false;
        const bool allKept = n == corners;
        lines.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const IntPoint& a = path[i];
            const IntPoint& b = path[i + 1 < n ? i + 1 : 0];
            const double dx = double(b.X - a.X), dy = double(b.Y - a.Y), len = std::sqrt(dx * dx + dy * dy);
            const double ux = dx / len, uy = dy / len;
            lines[i] = {double(a.X), double(a.Y), ux, uy, double(a.X) - uy * d, double(a.Y) + ux * d};
        }
        pieces.clear();
        bool allLeft = true;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t before = i > 0 ? i - 1 : n - 1;
            const int turn = allKept ? turns[i] : Side(path[before], path[i], path[i + 1 < n ? i + 1 : 0]);
            if (turn == 0)
                return false;  // the ring turns back on itself
            if (turn < 0) {
                // A corner that turns right by so little that the moved
                // lines meet within the curve tolerance of the circle keeps
                // that meeting point (as a ring drawn in short pieces along
                // a curve has them by the hundred) instead of two.
                const Line& u = lines[before];
                const Line& v = lines[i];
                if (std::sqrt((1.0 + u.ux * v.ux + u.uy * v.uy) / 2.0) < mitreCos)
                    pieces.push_back({true, i});
                allLeft = false;
            }
            pieces.push_back({false, i});
        }
        auto centre = [&](const Piece& c) { return CDPoint(double(path[c.edge].X), double(path[c.edge].Y)); };
        // The moved line's point at distance s along it.
        auto along = [&](std::size_t e, double s) {
            const Line& l = lines[e];
            return CDPoint(l.mx + s * l.ux, l.my + s * l.uy);
        };
        auto position = [&](std::size_t e, const CDPoint& q) {
            const Line& l = lines[e];
            return (q.x - l.px) * l.ux + (q.y - l.py) * l.uy;
        };
        // Where the moved line of edge e meets the circle about c: the
        // first meeting along the line when it enters the circle, the
        // second when it leaves.
        auto lineCircle = [&](std::size_t e, const Piece& c, bool entering, CDPoint& at) {
            const CDPoint p = centre(c);
            const double s0 = position(e, p);
            const CDPoint foot = along(e, s0);
            const double h2 = d * d - ((foot.x - p.x) * (foot.x - p.x) + (foot.y - p.y) * (foot.y - p.y));
            if (h2 < 0.0)
                return false;
            at = along(e, entering ? s0 - std::sqrt(h2) : s0 + std::sqrt(h2));
            return true;
        };
        // The point where piece a passes into piece b.
        auto joint = [&](const Piece& a, const Piece& b, CDPoint& at) {
            if (a.circle && b.circle)
                return false;
            if (!a.circle && !b.circle) {
                const Line& u = lines[a.edge];
                const Line& v = lines[b.edge];
                const double det = u.ux * v.uy - u.uy * v.ux;
                // Only corners that turn left meet at a point, but for the
                // slight right turns of the drawn ring.
                if (!(det > 1e-12) && !((a.edge + 1 < n ? a.edge + 1 : 0) == b.edge && det < -1e-12))
                    return false;
                const CDPoint pa = along(a.edge, 0.0), pb = along(b.edge, 0.0);
                const double k = ((pb.x - pa.x) * v.uy - (pb.y - pa.y) * v.ux) / det;
                at = along(a.edge, k);
                return true;
            }
            if (b.circle) {
                if ((a.edge + 1 < n ? a.edge + 1 : 0) == b.edge) {
                    at = along(a.edge, position(a.edge, centre(b)));
                    return true;
                }
                return lineCircle(a.edge, b, true, at);
            }
            if (a.edge == b.edge) {
                at = along(b.edge, 0.0);
                return true;
            }
            return lineCircle(b.edge, a, false, at);
        };
        // How far each piece runs from its start to its end (a circle's
        // piece in length along it, clockwise); below zero it vanished.
        auto extent = [&](const Piece& p, const CDPoint& from, const CDPoint& to) {
            if (!p.circle)
                return position(p.edge, to) - position(p.edge, from);
            const CDPoint c = centre(p);
            const double fx = from.x - c.x, fy = from.y - c.y, tx = to.x - c.x, ty = to.y - c.y;
            return -std::atan2(fx * ty - fy * tx, fx * tx + fy * ty) * d;
        };
        // The pieces as a ring of links; joints[k] is where piece k starts.
        const std::size_t count = pieces.size();
        prev.resize(count);
        next.resize(count);
        runs.resize(count);
        version.assign(count, 0);
        joints.resize(count);
        bool unjoined = false;  // two moved pieces that do not meet where they should
        for (std::size_t k = 0; k < count && !unjoined; ++k) {
            prev[k] = k > 0 ? k - 1 : count - 1;
            next[k] = k + 1 < count ? k + 1 : 0;
            unjoined = !joint(pieces[prev[k]], pieces[k], joints[k]);
        }
        // The pieces that vanished, the furthest gone first: a heap with
        // the smallest run on top.
        queue.clear();
        const std::greater<Entry> later;
        auto measure = [&](std::size_t k) {
            runs[k] = extent(pieces[k], joints[k], joints[next[k]]);
            ++version[k];
            if (runs[k] <= 0.0) {
                queue.push_back({runs[k], {version[k], k}});
                std::push_heap(queue.begin(), queue.end(), later);
            }
        };
        for (std::size_t k = 0; k < count && !unjoined; ++k)
            measure(k);
        std::size_t left = count;
        bool vanished = false;
        std::size_t first = 0;
        while (!queue.empty() && !unjoined) {
            std::pop_heap(queue.begin(), queue.end(), later);
            const Entry top = queue.back();
            queue.pop_back();
            const std::size_t k = top.second.second;
            if (top.second.first != version[k])
                continue;  // dropped, or measured again since
            if (left <= 3) {
                vanished = true;
                break;
            }
            const std::size_t a = prev[k], b = next[k];
            next[a] = b;
            prev[b] = a;
            version[k] = 0;  // no entry of k is current any more
            --left;
            first = a;
            if (!joint(pieces[a], pieces[b], joints[b])) {
                unjoined = true;
                break;
            }
            measure(a);
            measure(b);
        }
        if (unjoined) {
            if (!allLeft)
                return false;
            // A convex ring is what every edge's moved line keeps of it, and
            // a piece drops out only when its neighbours' lines keep less
            // than its own: lines that still bound something turn less than
            // half a turn from one to the next, so ones that do not meet
            // bound nothing.
            continue;
        }
        if (vanished) {
            if (!allLeft)
                return false;
            continue;
        }
        Path moved;
        moved.reserve(left + left / 2);
        auto add = [&](const CDPoint& q) {
            const IntPoint i(Nearest(q.x), Nearest(q.y));
            if (moved.empty() || !(moved.back() == i))
                moved.push_back(i);
        };
        std::size_t k = first;
        do {
            add(joints[k]);
            if (pieces[k].circle) {
                const CDPoint c = centre(pieces[k]);
                const double a0 = std::atan2(joints[k].y - c.y, joints[k].x - c.x);
                const double sweep = -runs[k] / d;
                const int parts = std::max(1, int(std::ceil(-sweep / step)));
                for (int j = 1; j < parts; ++j) {
                    const double angle = a0 + sweep * j / parts;
                    add(CDPoint(c.x + std::cos(angle) * d, c.y + std::sin(angle) * d));
                }
            }
            k = next[k];
        } while (k != first);
        if (moved.size() > 1 && moved.front() == moved.back())
            moved.pop_back();
        if (moved.size() < 3 || (DoubleArea(moved) > 0) != (DoubleArea(path) > 0))
            return false;
        out.push_back(std::move(moved));
    }
    std::vector<Crossing> crossings;
    switch (FindMeetings(out, &crossings)) {
    case Meeting::kNone:
        return true;
    case Meeting::kCrossings: {
        // Where the area parts at a neck, the two sides' moved lines cross.
        const Paths tangled = std::move(out);
        return Untangle(tangled, crossings, out);
    }
    case Meeting::kUnknown:
        break;
    }
    return false;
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

int ArcPieces(double r, double sweep)
{
    sweep = std::fabs(sweep);
    if (!(r > kCurveTolerance) || !std::isfinite(r) || !(sweep > 0.0))
        return 1;
    const double step = 2.0 * std::acos(1.0 - kCurveTolerance / r);
    const double pieces = std::ceil(sweep / step);
    return int(std::clamp(pieces, 1.0, 4096.0));
}

void AppendArc(CRing& ring, const CDPoint& centre, double r, double a1, double a2)
{
    const int n = ArcPieces(r, a2 - a1);
    for (int k = 0; k <= n; ++k) {
        const double a = a1 + (a2 - a1) * k / n;
        ring.emplace_back(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
    }
}

void ForgetRepeatedShapes() { ++g_MemoAge; }

CRing CircleRing(const CDPoint& centre, double radius)
{
    CRing ring;
    const int n = std::max(8, ArcPieces(radius, 2 * kPi));
    ring.reserve(std::size_t(n));
    for (int k = 0; k < n; ++k) {
        const double a = 2 * kPi * k / n;
        ring.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    return ring;
}

CRing RoundStrokeRing(const CDPoint& a, const CDPoint& b, double r)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (std::hypot(dx, dy) < 1e-9)
        return CircleRing(a, r);
    const double along = std::atan2(dy, dx);
    CRing ring;
    AppendArc(ring, b, r, along - kPi / 2, along + kPi / 2);
    AppendArc(ring, a, r, along + kPi / 2, along + 3 * kPi / 2);
    return ring;
}

CRing SquareStrokeRing(const CDPoint& a, const CDPoint& b, double half)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len < 1e-9)
        return {{a.x - half, a.y - half}, {a.x + half, a.y - half}, {a.x + half, a.y + half}, {a.x - half, a.y + half}};
    const double nx = -dy / len * half, ny = dx / len * half;
    return {{a.x - nx, a.y - ny}, {b.x - nx, b.y - ny}, {b.x + nx, b.y + ny}, {a.x + nx, a.y + ny}};
}

CRing SweptBoxRing(const CDPoint& a, const CDPoint& b, double halfX, double halfY)
{
    // The hull of the box's corners at both ends, by the monotone chain.
    std::vector<CDPoint> corners;
    for (const CDPoint& p : {a, b})
        for (double sx : {-1.0, 1.0})
            for (double sy : {-1.0, 1.0})
                corners.emplace_back(p.x + sx * halfX, p.y + sy * halfY);
    std::sort(corners.begin(), corners.end(),
              [](const CDPoint& p, const CDPoint& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    auto turn = [](const CDPoint& o, const CDPoint& p, const CDPoint& q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    CRing hull(2 * corners.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], corners[i]) <= 0)
            --k;
        hull[k++] = corners[i];
    }
    for (std::size_t i = corners.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], corners[i]) <= 0)
            --k;
        hull[k++] = corners[i];
    }
    hull.resize(k - 1);
    return hull;
}
