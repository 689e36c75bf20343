// Private to the area set's files: the whole-number paths they share and
// how each reaches the others' work. area_set.cpp holds the set's boolean
// operations (union, difference, pieces, shrink) and calls the other two;
// ring_meetings.cpp finds where a set's edges meet; ring_shrink.cpp moves
// rings that meet nowhere inwards itself and may call the meeting search;
// shape_rings.cpp builds the rings of the readers' shapes and calls none of
// them. Nothing outside geometry/ includes this.
#pragma once

#include "geometry/area_set.h"

#include <clipper.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace area_set_internal {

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

// Twice the signed area of a path (positive counter-clockwise).
inline double DoubleArea(const Path& path)
{
    double sum = 0.0;
    for (std::size_t i = 0, j = path.size() - 1; i < path.size(); j = i++)
        sum += double(path[j].X) * double(path[i].Y) - double(path[i].X) * double(path[j].Y);
    return sum;
}

// The side of the line a->b that c lies on: 1 left, -1 right, 0 on it;
// exact for any whole-number coordinates the paths can hold.
__extension__ using Wide = __int128;

inline int Side(const IntPoint& a, const IntPoint& b, const IntPoint& c)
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

// Widens the box from `low` to `high` to hold every corner of `path`.
inline void WidenBox(const Path& path, IntPoint& low, IntPoint& high)
{
    for (const IntPoint& q : path) {
        low.X = std::min(low.X, q.X);
        low.Y = std::min(low.Y, q.Y);
        high.X = std::max(high.X, q.X);
        high.Y = std::max(high.Y, q.Y);
    }
}

// Where edge `e` of one ring crosses edge `f` (each an index into the
// list of every ring's edges, counted ring after ring), at `te` and `tf`
// along them from their starts.
struct Crossing {
    std::size_t e, f;
    double te, tf;
};

enum class Meeting { kNone, kCrossings, kUnknown };

// ---- The meeting search (ring_meetings.cpp) ----

// Whether the rings' edges meet: no two of them, but neighbours of one
// ring at their shared corner, and no ring turning back on itself (kNone);
// only edges that cross each other at a point inside both, no two at one
// point of an edge, listed in `crossings` when it is given (kCrossings);
// anything else, or finding out would take long (kUnknown). The edges
// meet, and cross where along them, the same wherever the rings stand.
Meeting FindMeetings(const Paths& paths, std::vector<Crossing>* crossings);
// Whether rings bound their area as they stand: no two edges meet.
bool Simple(const Paths& paths);

// ---- The inward move (ring_shrink.cpp) ----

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
bool ShrinkSimple(const Paths& paths, double d, Paths& out);

// ---- Results kept for repeated shapes (the memo's age: area_set.cpp) ----

// Raised to forget every memo's shapes on this thread (see
// ForgetRepeatedShapes): a memo that finds it raised starts again.
extern thread_local std::uint64_t g_MemoAge;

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

}  // namespace area_set_internal
