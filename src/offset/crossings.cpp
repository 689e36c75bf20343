// Crossing and polygon tests of the removal passes.
#include "offset/crossings.h"

#include "geometry/plane_geometry.h"
#include "geometry/small_utils.h"
#include "offset/element_predicates.h"
#include "offset/offset_constants.h"
#include "offset/rect_frame.h"

#include <algorithm>
#include <cmath>

using namespace offset;

namespace {

// Angles compared in single precision.
bool InsideRangeF(const CIsoElement& arc, double x, double y, double margin)
{
    // The direction is measured with kPi, then it and both range ends are rounded to float;
    // IsStrictlyInsideRange then needs theta to clear the end of the range by margin degrees.
    float theta = float(AngleAbout(arc.Pt0.x, arc.Pt0.y, x, y, kPi));
    return IsStrictlyInsideRange(float(arc.StartAngle), float(arc.EndAngle), theta, margin);
}

// The first crossing of two circles that lies in `inAngles`'s angles and
// strictly inside `inRange`'s range.
int CirclesCrossWithin(double c1x, double c1y, double r1, double c2x, double c2y, double r2,
                       const CIsoElement& inAngles, const CIsoElement& inRange)
{
    double x[2], y[2];
    // The tangent and level-centre branches of IntersectCircles write both slots, so both are
    // tested even when there is one crossing; a count of zero or less leaves nothing to test.
    if (IntersectCircles(c1x, c1y, r1, c2x, c2y, r2, &x[0], &y[0], &x[1], &y[1]) <= 0)
        return 0;
    // The angle test takes IsAngleInArc's slack on inAngles, while the range test needs
    // kTrimArcArcAngle of clearance inside inRange; the first point passing both decides.
    for (int i = 0; i < 2; ++i)
        if (IsAngleInArc(inAngles, x[i], y[i]) &&
            InsideRangeF(inRange, x[i], y[i], kTrimArcArcAngle))
            return 1;
    return 0;
}

}  // namespace

int ArcArcCrossingA(const CIsoElement& s, const CIsoElement& p, float d)
{
    double half = d / 2.0;
    // The 0.01 goes on the smaller circle's side: on S's grown circle when S's radius is no
    // larger, else on P's circle, with S's grown radius then rounded to float. Example: d 10, S
    // radius 20, P radius 30 compares radius 25.01 about S with 30 about P.
    if (s.Radius <= p.Radius)
        return CirclesCrossWithin(s.Pt0.x, s.Pt0.y, half + s.Radius + 0.01, p.Pt0.x, p.Pt0.y,
                                  p.Radius, s, p);
    return CirclesCrossWithin(s.Pt0.x, s.Pt0.y, float(half + s.Radius), p.Pt0.x, p.Pt0.y,
                              p.Radius + 0.01, s, p);
}

int ArcArcCrossingB(const CIsoElement& s, const CIsoElement& p, float d)
{
    // S keeps both roles of ArcArcCrossingA: the crossing must lie in S's angles and strictly
    // inside P's range.
    return CirclesCrossWithin(s.Pt0.x, s.Pt0.y, s.Radius, p.Pt0.x, p.Pt0.y,
                              d / 2.0 + p.Radius + 0.01, s, p);
}

int ArcArcCrossingC(const CIsoElement& s, double ex, double ey, float d)
{
    // S takes both roles here: the crossing must lie in S's angles with slack and strictly inside
    // S's range. Example: d 10 gives a circle of radius 4 about (ex, ey).
    return CirclesCrossWithin(s.Pt0.x, s.Pt0.y, s.Radius, ex, ey, d / 2.0 - 1.0, s, s);
}

int ArcLineCrossing(const CIsoElement& s, const CIsoElement& p, float e, CArcEnds ends)
{
    // Only line pieces are tested; any other kind gives 0.
    if (p.Kind != ISO_LINE)
        return 0;
    const double grown = s.Radius + 0.008 + e;
    double x[2], y[2];
    if (IntersectSegmentCircle(s.Pt0.x, s.Pt0.y, grown, p.Pt0.x, p.Pt0.y, p.Pt1.x, p.Pt1.y, &x[0],
                               &y[0], &x[1], &y[1]) <= 0)
        return 0;
    const double widen = 0.5;
    for (int i = 0; i < 2; ++i) {
        // A crossing counts only inside the piece's box widened by kBoxSlack.
        if (!IsPointInSegmentBox(&x[i], &y[i], p.Pt0.x, p.Pt0.y, p.Pt1.x, p.Pt1.y))
            continue;
        double theta = AngleAbout(s.Pt0.x, s.Pt0.y, x[i], y[i], kPi);
        double a1 = s.StartAngle, a2 = s.EndAngle;
        // The range widened by `by` degrees at both ends; when a1 is not below a2 the range wraps
        // through 180.
        auto inside = [&](double by) {
            return a1 < a2 ? a1 - by < theta && theta < a2 + by : theta > a1 - by || theta < a2 + by;
        };
        if (!inside(widen))
            continue;
        // A bare curve grown by e reaches past its ends only as far as e
        // from them: on a large circle half a degree is more than that, and
        // a piece trimmed where it meets a track's offset would be taken
        // for one reaching into the track's copper.
        if (ends == CArcEnds::Bare && !inside(0.0) && e > 0.0f &&
            std::min(Distance(x[i], y[i], s.Pt1.x, s.Pt1.y), Distance(x[i], y[i], s.Pt2.x, s.Pt2.y)) >
                grown - s.Radius)
            continue;
        // Any kept crossing decides; with Round ends the half-degree widening alone is enough.
        return 1;
    }
    return 0;
}

int IsCloserThan(const CDPoint& a, float t, const CDPoint& b)
{
    // The distance is rounded to float before the comparison, and a distance equal to t counts.
    return float(Distance(a.x, a.y, b.x, b.y)) <= t ? 1 : 0;
}

int IsPointInPolygon(const CIsoPolygon& polygon, double x, double y)
{
    // Fewer than three vertices enclose nothing.
    if (polygon.size() < 3)
        return 0;
    float px = float(x), py = float(y);
    int inside = 0;
    // prev starts at the last vertex, so the closing edge from the last vertex back to the first
    // is tested too.
    std::size_t prev = polygon.size() - 1;
    for (std::size_t i = 0; i < polygon.size(); prev = i++) {
        float ux = float(polygon[i].x), uy = float(polygon[i].y);
        float vx = float(polygon[prev].x), vy = float(polygon[prev].y);
        // An edge spans py over [low y, high y); a horizontal edge never spans, so the division
        // below never sees vy equal to uy.
        bool spans = (uy <= py && py < vy) || (vy <= py && py < uy);
        // Each edge crossing to the right of the point flips inside. Example: square (0,0),
        // (10,0), (10,10), (0,10) and point (5,5): the edges at x 0 and x 10 span y 5, only x 10
        // lies right of 5, so the result is 1.
        if (spans && px < (py - uy) * (vx - ux) / (vy - uy) + ux)
            inside ^= 1;
    }
    return inside;
}

void BuildTrackOutline(CIsoPolygon& polygon, double x1, double y1, double x2, double y2,
                       float w)
{
    float h = w / 2.0f;
    float theta = float(std::atan2(float(y2) - float(y1), float(x2) - float(x1)));
    float nx = -h * std::sin(theta), ny = h * std::cos(theta);
    // Near-vertical or near-horizontal tracks (within 0.001 in float) take an exact axis-aligned
    // normal whose sign follows theta. Example: (0,0) to (0,10), w 4: theta is positive, the
    // normal is (-2, 0), giving (-2,0), (-2,10), (2,10), (2,0).
    if (std::fabs(float(x1) - float(x2)) < 0.001f) {
        nx = theta > 0.0f ? -h : h;
        ny = 0.0f;
    } else if (std::fabs(float(y1) - float(y2)) < 0.001f) {
        nx = 0.0f;
        ny = theta > 0.0f ? -h : h;
    }
    float ax = float(x1), ay = float(y1), bx = float(x2), by = float(y2);
    // Along one side and back down the other, so the four vertices close into the band without
    // crossing.
    polygon.emplace_back(ax + nx, ay + ny);
    polygon.emplace_back(bx + nx, by + ny);
    polygon.emplace_back(bx - nx, by - ny);
    polygon.emplace_back(ax - nx, ay - ny);
}

void BuildRectOutline(CIsoPolygon& polygon, const CIsoElement& rect, float g)
{
    CRectFrame f(rect);
    float hw = float(f.hx), hh = float(f.hy), m = g / 2.0f;
    // Counter-clockwise from the top right: each side is pushed out by m, and at each corner the
    // outline steps in to the rectangle's own corner, leaving out the m-by-m corner squares.
    // Example: hw 5, hh 3, g 2: top edge at y 4 from x 5 to -5, then (-5, 3), then the left edge
    // at x -6.
    const float local[12][2] = {
        {hw, hh + m},  {-hw, hh + m},  {-hw, hh},      {-hw - m, hh},
        {-hw - m, -hh}, {-hw, -hh},    {-hw, -hh - m}, {hw, -hh - m},
        {hw, -hh},     {hw + m, -hh},  {hw + m, hh},   {hw, hh},
    };
    for (const auto& v : local) {
        CDPoint p = f.At(v[0], v[1]);
        polygon.emplace_back(float(p.x), float(p.y));
    }
}

int ArcCrossesLine(double x1, double y1, double x2, double y2, double cx, double cy, float r,
                   float a1, float a2)
{
    float x[2], y[2];
    if (IntersectSegmentCircleF(float(cx), float(cy), r, float(x1), float(y1), float(x2),
                                float(y2), &x[0], &y[0], &x[1], &y[1], 0) <= 0)
        return 0;
    for (int i = 0; i < 2; ++i) {
        // A crossing outside the segment's box is skipped; one within 0.1 of an end is moved onto
        // that end before its angle is taken.
        if (!SnapPointToSegmentBox(&x[i], &y[i], float(x1), float(y1), float(x2), float(y2)))
            continue;
        float theta = float(AngleAbout(cx, cy, x[i], y[i], kPi));
        // Inclusive at both ends for a non-wrapping range; strict at both ends for one that wraps
        // through 180.
        bool within = a1 <= a2 ? a1 <= theta && theta <= a2 : theta > a1 || theta < a2;
        if (within)
            return 1;
    }
    return 0;
}

CDPoint ArcMiddlePoint(const CIsoElement& arc)
{
    float a1 = float(arc.StartAngle), a2 = float(arc.EndAngle);
    // A wrapping range is unrolled so the middle lies on the arc. Example: 170 to -170 becomes 170
    // to 190, middle 180.
    if (a2 < a1)
        a2 += 360.0f;
    float am = (a1 + a2) / 2.0f * float(kPiShort) / 180.0f;
    return {float(arc.Pt0.x + arc.Radius * std::cos(am)),
            float(arc.Pt0.y + arc.Radius * std::sin(am))};
}

int IsPieceInsidePolygon(const CIsoElement& s, const CIsoPolygon& polygon,
                         const CIsoElement& p, float d)
{
    if (p.Kind == ISO_LINE) {
        // A line piece cut from S itself is never judged against S's outline; any other counts
        // when either end is inside.
        if (p.Source == &s)
            return 0;
        return IsPointInPolygon(polygon, p.Pt0.x, p.Pt0.y) ||
               IsPointInPolygon(polygon, p.Pt1.x, p.Pt1.y);
    }
    if (p.Kind != ISO_ARC)
        return 0;
    auto nearerEnd = [&](const CDPoint& q) {
        return float(MinD(Distance(q.x, q.y, s.Pt0.x, s.Pt0.y),
                          Distance(q.x, q.y, s.Pt1.x, s.Pt1.y)));
    };
    bool in1 = IsPointInPolygon(polygon, p.Pt1.x, p.Pt1.y);
    bool in2 = IsPointInPolygon(polygon, p.Pt2.x, p.Pt2.y);
    float half = d / 2.0f;
    // An arc end outside the outline that lies more than 0.1 beyond d/2 from both ends of S clears
    // the arc. Example: d 10, an end outside and 5.2 from S's nearer end: 5 <= 5.1, so 0.
    if ((!in1 && half <= nearerEnd(p.Pt1) - 0.1f) || (!in2 && half <= nearerEnd(p.Pt2) - 0.1f))
        return 0;
    CDPoint q = ArcMiddlePoint(p);
    // Otherwise the middle decides: inside the outline, or nearer an end of S than d/2.01, a
    // little less than d/2.
    return IsPointInPolygon(polygon, q.x, q.y) || nearerEnd(q) < d / 2.01f;
}

int IsPieceInsidePolygon2(const CIsoElement& s, const CIsoPolygon& polygon,
                          const CIsoElement& p)
{
    if (p.Kind == ISO_LINE) {
        // S's own line pieces are skipped as in IsPieceInsidePolygon, but both ends must be inside
        // here.
        if (p.Source == &s)
            return 0;
        return IsPointInPolygon(polygon, p.Pt0.x, p.Pt0.y) &&
               IsPointInPolygon(polygon, p.Pt1.x, p.Pt1.y);
    }
    if (p.Kind != ISO_ARC)
        return 0;
    // An arc counts only when its two ends and its middle all lie inside; no other point of it is
    // sampled.
    CDPoint q = ArcMiddlePoint(p);
    return IsPointInPolygon(polygon, p.Pt1.x, p.Pt1.y) &&
           IsPointInPolygon(polygon, p.Pt2.x, p.Pt2.y) && IsPointInPolygon(polygon, q.x, q.y);
}
