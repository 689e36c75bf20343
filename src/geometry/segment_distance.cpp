/*
 * Measures and compares plane distances between points and line segments in double precision, and
 * finds the stretch of one segment that lies within a distance of another. The private helpers
 * give a squared point-to-segment distance, a signed-area side test and a test for whether two
 * segments meet. The public functions answer zero or true at once when the segments meet;
 * otherwise they take the least of the four end-to-segment distances. CompareSegmentDistance tries
 * box gaps and squared distances first and takes square roots only near the boundary.
 */
#include "geometry/segment_distance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

double Dist(const CDPoint& a, const CDPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double SquaredDistance(const CDPoint& p, const CDPoint& a, const CDPoint& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // Here t is p's projection onto a-b as a fraction of the segment, clamped to [0,1] so the foot
    // stays on it: a=(0,0), b=(2,0), p=(3,1) gives t=1.5, clamped to 1, so the result is 1. A
    // zero-length segment measures from a.
    const double t = len2 == 0.0 ? 0.0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

double Cross(const CDPoint& o, const CDPoint& a, const CDPoint& b)
{
    // Twice the signed area of o, a, b, above zero when b lies left of the ray from o through a.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether p, on the line of a-b, lies within the segment's box.
bool OnSegment(const CDPoint& p, const CDPoint& a, const CDPoint& b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

bool SegmentsMeet(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d)
{
    double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    // The segments cross properly when each one's ends lie strictly on opposite sides of the
    // other's line.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // An end on the other's line counts only inside that segment's box, which catches touching and
    // overlapping collinear segments.
    return (d1 == 0 && OnSegment(a, c, d)) || (d2 == 0 && OnSegment(b, c, d)) ||
           (d3 == 0 && OnSegment(c, a, b)) || (d4 == 0 && OnSegment(d, a, b));
}

}  // namespace

double PointSegmentDistance(const CDPoint& p, const CDPoint& a, const CDPoint& b)
{
    double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    if (len2 == 0.0)
        return Dist(p, a);
    double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return Dist(p, {a.x + t * dx, a.y + t * dy});
}

double SegmentSegmentDistance(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d)
{
    if (SegmentsMeet(a, b, c, d))
        return 0.0;
    // Segments that do not meet are nearest at an end of one of them, so the least of the four end
    // distances is the distance.
    return std::min({PointSegmentDistance(a, c, d), PointSegmentDistance(b, c, d),
                     PointSegmentDistance(c, a, b), PointSegmentDistance(d, a, b)});
}

bool SegmentsWithin(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d, double distance)
{
    // Boxes farther apart than distance on either axis answer false without any distance work.
    if (std::max(a.x, b.x) + distance < std::min(c.x, d.x) || std::max(c.x, d.x) + distance < std::min(a.x, b.x) ||
        std::max(a.y, b.y) + distance < std::min(c.y, d.y) || std::max(c.y, d.y) + distance < std::min(a.y, b.y))
        return false;
    if (SegmentsMeet(a, b, c, d))
        return distance >= 0.0;
    const double squared = distance * distance;
    // Squares are compared to avoid roots. A negative distance always answers false, even for
    // segments that meet.
    return distance >= 0.0 && (SquaredDistance(a, c, d) <= squared || SquaredDistance(b, c, d) <= squared ||
                               SquaredDistance(c, a, b) <= squared || SquaredDistance(d, a, b) <= squared);
}

int CompareSegmentDistance(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d, double distance)
{
    // Away from `distance` by more than the roots' rounding could move the
    // distance, the squares answer; nearer, the distance itself does.
    const double hair = std::fabs(distance) * 1e-9 + 1e-12;
    auto exact = [&] {
        const double between = SegmentSegmentDistance(a, b, c, d);
        return between < distance ? -1 : between > distance ? 1 : 0;
    };
    // Gap is the widest separation of the two boxes along x or y, which is never more than the
    // true distance. A gap beyond distance plus hair therefore settles the answer as 1.
    const double gap = std::max({std::min(c.x, d.x) - std::max(a.x, b.x), std::min(a.x, b.x) - std::max(c.x, d.x),
                                 std::min(c.y, d.y) - std::max(a.y, b.y), std::min(a.y, b.y) - std::max(c.y, d.y)});
    if (gap > distance + hair)
        return 1;
    if (SegmentsMeet(a, b, c, d))
        return exact();
    const double squared = std::min({SquaredDistance(a, c, d), SquaredDistance(b, c, d), SquaredDistance(c, a, b),
                                     SquaredDistance(d, a, b)});
    // Below is floored at zero, so that squaring a negative lower bound cannot give a positive
    // one.
    const double below = std::max(0.0, distance - hair), above = distance + hair;
    if (squared < below * below)
        return -1;
    if (squared > above * above)
        return 1;
    return exact();
}

bool SegmentWholeWithin(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d, double distance)
{
    const double squared = distance * distance;
    // Distance to c-d is convex along a-b, so both ends being within the distance puts the whole
    // segment within it.
    return distance >= 0.0 && SquaredDistance(a, c, d) <= squared && SquaredDistance(b, c, d) <= squared;
}

bool SegmentPartWithin(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d, double distance,
                       double& from, double& to)
{
    const double vx = b.x - a.x, vy = b.y - a.y, vv = vx * vx + vy * vy;
    if (!(distance >= 0.0))
        return false;
    // A zero-length a-b is within as a whole or not at all, reported as the full range 0 to 1.
    if (vv == 0.0) {
        from = 0.0;
        to = 1.0;
        return PointSegmentDistance(a, c, d) <= distance;
    }
    // The reach of c-d is the discs about its ends and the band along it:
    // the line's run in it is the runs in those three, put together.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    auto disc = [&](const CDPoint& centre) {
        const double ox = a.x - centre.x, oy = a.y - centre.y;
        // Solves |a + t v - centre|^2 = distance^2, which is vv t^2 + 2 half t + rest = 0. Its
        // roots are (-half ± root)/vv, with the discriminant taken as a quarter.
        const double half = vx * ox + vy * oy, rest = ox * ox + oy * oy - distance * distance;
        const double discriminant = half * half - vv * rest;
        if (discriminant < 0.0)
            return;
        const double root = std::sqrt(discriminant);
        low = std::min(low, (-half - root) / vv);
        high = std::max(high, (-half + root) / vv);
    };
    disc(c);
    disc(d);
    const double ux = d.x - c.x, uy = d.y - c.y, uu = ux * ux + uy * uy;
    if (uu > 0.0) {
        // Along the band: -distance |u| <= u x (p - c) <= distance |u| and
        // 0 <= u . (p - c) <= |u|^2, each linear in t.
        double bandLow = -std::numeric_limits<double>::infinity(), bandHigh = -bandLow;
        bool none = false;
        auto keep = [&](double at0, double slope, double lowest, double highest) {
            if (slope == 0.0) {
                none = none || at0 < lowest || at0 > highest;
                return;
            }
            double t0 = (lowest - at0) / slope, t1 = (highest - at0) / slope;
            if (t0 > t1)
                std::swap(t0, t1);
            bandLow = std::max(bandLow, t0);
            bandHigh = std::min(bandHigh, t1);
        };
        const double ox = a.x - c.x, oy = a.y - c.y, across = distance * std::sqrt(uu);
        // The first bound keeps the signed offset across c-d's line; the second keeps the
        // projection onto c-d within the segment. A zero slope means a-b runs parallel to that
        // bound, so the bound holds at every t or at none.
        keep(ux * oy - uy * ox, ux * vy - uy * vx, -across, across);
        keep(ux * ox + uy * oy, ux * vx + uy * vy, 0.0, uu);
        if (!none && bandLow <= bandHigh) {
            low = std::min(low, bandLow);
            high = std::max(high, bandHigh);
        }
    }
    // The run is cut to a-b itself. When the whole reach lies outside [0,1], or no disc or band
    // was reached, from ends above to and the result is false.
    from = std::max(low, 0.0);
    to = std::min(high, 1.0);
    return from <= to;
}
