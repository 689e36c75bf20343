// A line or an arc as a reader of a file draws it, and how far two such
// curves lie apart: the judge of the writers' read-back hunts.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

// A line, or an arc counter-clockwise from `from` through `sweep` radians
// (a whole turn for a circle).
struct CCurve {
    bool arc = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // a line's ends
    double cx = 0, cy = 0, r = 0, from = 0, sweep = 0;

    double At(double t, bool y) const
    {
        if (!arc)
            return y ? y1 + t * (y2 - y1) : x1 + t * (x2 - x1);
        const double a = from + t * sweep;
        return y ? cy + r * std::sin(a) : cx + r * std::cos(a);
    }

    // The distance of (x, y) from the curve.
    double Distance(double x, double y) const
    {
        if (!arc) {
            const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp(((x - x1) * dx + (y - y1) * dy) / len2, 0.0, 1.0) : 0.0;
            return std::hypot(x - (x1 + t * dx), y - (y1 + t * dy));
        }
        constexpr double kTurn = 2.0 * std::numbers::pi;
        double a = std::atan2(y - cy, x - cx) - from;
        a -= kTurn * std::floor(a / kTurn);
        if (a <= sweep)
            return std::fabs(std::hypot(x - cx, y - cy) - r);
        return std::min(std::hypot(x - At(0, false), y - At(0, true)),
                        std::hypot(x - At(1, false), y - At(1, true)));
    }
};

// The largest distance of a point of either curve from the other.
inline double Apart(const CCurve& a, const CCurve& b)
{
    double worst = 0;
    for (int k = 0; k <= 64; ++k) {
        const double t = k / 64.0;
        worst = std::max(worst, b.Distance(a.At(t, false), a.At(t, true)));
        worst = std::max(worst, a.Distance(b.At(t, false), b.At(t, true)));
    }
    return worst;
}
