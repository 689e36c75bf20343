// The rings of the shapes the readers draw (circles, strokes with round or
// square ends, a box swept along a line), with their arcs in straight
// pieces close to the curve. Calls none of the area set's operations.
#include "geometry/shape_rings.h"

#include "geometry/area_set_internal.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using area_set_internal::kCurveTolerance;
using area_set_internal::kPi;

// A chord spanning angle s sags r(1 - cos(s/2)) inside the arc, so step is the angle whose sag
// equals kCurveTolerance, and the sweep is cut into that many steps, rounded up.
int ArcPieces(double r, double sweep)
{
    sweep = std::fabs(sweep);
    // A radius not above the tolerance, a non-finite radius, or a zero or NaN sweep takes one
    // piece, which also keeps the acos argument within range.
    if (!(r > kCurveTolerance) || !std::isfinite(r) || !(sweep > 0.0))
        return 1;
    const double step = 2.0 * std::acos(1.0 - kCurveTolerance / r);
    const double pieces = std::ceil(sweep / step);
    return int(std::clamp(pieces, 1.0, 4096.0));
}

void AppendArc(CRing& ring, const CDPoint& centre, double r, double a1, double a2)
{
    const int n = ArcPieces(r, a2 - a1);
    // n pieces give n + 1 corners with both end angles included, and the sign of a2 - a1 sets
    // which way the arc turns.
    for (int k = 0; k <= n; ++k) {
        const double a = a1 + (a2 - a1) * k / n;
        ring.emplace_back(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
    }
}

CRing CircleRing(const CDPoint& centre, double radius)
{
    CRing ring;
    // At least eight corners, so even a tiny radius gives an octagon; k stops before n, so the
    // start corner is not repeated.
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
    // For a = (0,0), b = (10,0) and r = 1, the arc about b runs from (10,-1) through (11,0) to
    // (10,1), then the one about a runs from (0,1) through (-1,0) to (0,-1); the ring's edges
    // between the two arcs are the straight sides.
    AppendArc(ring, b, r, along - kPi / 2, along + kPi / 2);
    AppendArc(ring, a, r, along + kPi / 2, along + 3 * kPi / 2);
    return ring;
}

CRing SquareStrokeRing(const CDPoint& a, const CDPoint& b, double half)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len < 1e-9)
        return {{a.x - half, a.y - half}, {a.x + half, a.y - half}, {a.x + half, a.y + half}, {a.x - half, a.y + half}};
    // (nx, ny) is the left normal scaled to half, so a = (0,0), b = (10,0) and half = 2 give the
    // corners (0,-2), (10,-2), (10,2) and (0,2).
    const double nx = -dy / len * half, ny = dx / len * half;
    return {{a.x - nx, a.y - ny}, {b.x - nx, b.y - ny}, {b.x + nx, b.y + ny}, {a.x + nx, a.y + ny}};
}

CRing SweptBoxRing(const CDPoint& a, const CDPoint& b, double halfX, double halfY)
{
    // The hull of the box's corners at both ends.
    std::vector<CDPoint> corners;
    for (const CDPoint& p : {a, b})
        for (double sx : {-1.0, 1.0})
            for (double sy : {-1.0, 1.0})
                corners.emplace_back(p.x + sx * halfX, p.y + sy * halfY);
    return ConvexHull(std::move(corners));
}

CRing ConvexHull(std::vector<CDPoint> points)
{
    if (points.empty())
        return {};
    // The monotone chain: the lower hull left to right, then the upper one
    // back.
    std::sort(points.begin(), points.end(),
              [](const CDPoint& p, const CDPoint& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    auto turn = [](const CDPoint& o, const CDPoint& p, const CDPoint& q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    CRing hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Popping on a zero turn as well drops collinear and repeated points.
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // Setting lower to k + 1 stops the upper chain from popping corners of the lower one, and i--
    // skips the last point, which already ends the lower chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The upper chain ends back at the first point, so that repeated corner is dropped.
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}
