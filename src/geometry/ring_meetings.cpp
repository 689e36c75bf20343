// Where the edges of a set's rings meet: a sweep along the rings' longer
// side, or squares where the edges stand side by side, with what was found
// kept for shapes a board repeats. Calls nothing of the other area files.
#include "geometry/area_set_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace area_set_internal {

namespace {

// Whether c lies on the line a->b, for points known to differ by less
// than 2^31 on either axis: the test of Side without its range checks.
bool NarrowOnLine(const IntPoint& a, const IntPoint& b, const IntPoint& c)
{
    return (b.X - a.X) * (c.Y - a.Y) == (b.Y - a.Y) * (c.X - a.X);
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

}  // namespace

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

bool Simple(const Paths& paths)
{
    return FindMeetings(paths, nullptr) == Meeting::kNone;
}

}  // namespace area_set_internal
