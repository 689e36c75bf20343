// Moving rings that meet nowhere inwards by a distance, with round corners,
// and untangling where the moved rings cross; the boolean operations
// (area_set.cpp) fall back on the clipping library where this declines.
// Calls the meeting search (ring_meetings.cpp).
#include "geometry/area_set_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace area_set_internal {

namespace {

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

}  // namespace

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

}  // namespace area_set_internal
