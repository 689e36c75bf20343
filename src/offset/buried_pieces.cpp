// Buried offset pieces, found through a grid of the sources' bands.
#include "offset/buried_pieces.h"

#include "offset/box_grid.h"
#include "offset/copper_distance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The band of a source: the points within `reach` of segment a-b (a point
// when a == b).
struct CBand {
    const CIsoElement* source;
    CDPoint a, b;
    double reach;
};

bool BandOf(const CIsoElement& s, float d, CBand& band)
{
    if (s.Kind == ISO_LINE)
        band = {&s, s.Pt0, s.Pt1, (double(d) + s.Radius) / 2.0};
    else if (s.Kind == ISO_CIRCLE)
        band = {&s, s.Pt0, s.Pt0, s.Radius + double(d) / 2.0};
    else
        return false;
    return band.reach > 0.0;
}

double Gap(const CDPoint& p, const CDPoint& q) { return std::hypot(p.x - q.x, p.y - q.y); }

// The whole circle of arc p lies within the band, and is not the circle of
// one of the band's round ends.
bool HeldCircle(const CIsoElement& p, const CBand& band)
{
    if (p.Source == band.source)
        return false;
    if (PointSegmentDistance(p.Pt0, band.a, band.b) + p.Radius > band.reach + ISO_HELD_SLACK)
        return false;
    const bool endCircle = std::fabs(p.Radius - band.reach) <= ISO_HELD_SLACK &&
                           (Gap(p.Pt0, band.a) <= ISO_HELD_SLACK ||
                            Gap(p.Pt0, band.b) <= ISO_HELD_SLACK);
    return !endCircle;
}

// Points whose convex hull holds the piece: a line's ends; an arc's ends,
// its points at most a quarter turn apart and, between each two of them,
// where their tangents meet. A band is convex: a piece whose points all lie
// in it lies in it whole.
constexpr int kMaxHullPoints = 11;

int HullPoints(const CIsoElement& p, CDPoint out[kMaxHullPoints])
{
    if (p.Kind == ISO_LINE) {
        out[0] = p.Pt0;
        out[1] = p.Pt1;
        return 2;
    }
    double sweep = p.EndAngle - p.StartAngle;
    if (sweep <= 0.0)
        sweep += 360.0;
    if (!(sweep > 0.0 && sweep <= 360.0) || !(p.Radius > 0.0))
        return 0;
    const int steps = int(std::ceil(sweep / 90.0));
    const double step = sweep / steps * M_PI / 180.0, start = p.StartAngle * M_PI / 180.0;
    const double corner = p.Radius / std::cos(step / 2.0);
    auto at = [&](double r, double a) {
        return CDPoint(p.Pt0.x + r * std::cos(a), p.Pt0.y + r * std::sin(a));
    };
    int n = 0;
    out[n++] = p.Pt1;
    out[n++] = p.Pt2;
    for (int i = 0; i <= steps; ++i)
        out[n++] = at(p.Radius, start + i * step);
    for (int i = 0; i < steps; ++i)
        out[n++] = at(corner, start + (i + 0.5) * step);
    return n;
}

bool DeepIn(const CDPoint* hull, int n, const CBand& band)
{
    const double deep = band.reach - ISO_BURIED_DEPTH;
    return std::all_of(hull, hull + n, [&](const CDPoint& q) {
        return PointSegmentDistance(q, band.a, band.b) < deep;
    });
}

CBox BoxOf(const CDPoint* points, int n)
{
    CBox box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < n; ++i)
        box = box.United(CBox{points[i].x, points[i].y, points[i].x, points[i].y});
    return box;
}

}  // namespace

void DropBuriedPieces(CIsoElementPool& pool, const CRefList<CIsoElement>& sources,
                      CRefList<CIsoElement>& pieces, float d)
{
    std::vector<CBand> bands;
    std::vector<CBox> boxes;
    for (const CIsoElement* s : sources) {
        CBand band;
        if (!BandOf(*s, d, band))
            continue;
        bands.push_back(band);
        boxes.push_back(CBox{std::min(band.a.x, band.b.x), std::min(band.a.y, band.b.y),
                             std::max(band.a.x, band.b.x), std::max(band.a.y, band.b.y)}
                            .Grown(band.reach));
    }
    if (bands.empty())
        return;
    CBoxGrid grid(boxes);
    std::vector<std::uint32_t> near;
    CDPoint hull[kMaxHullPoints];
    auto buried = [&](const CIsoElement& p) {
        if (p.Kind != ISO_LINE && p.Kind != ISO_ARC)
            return false;
        const int n = HullPoints(p, hull);
        if (n == 0)
            return false;
        CBox box = BoxOf(hull, n);
        if (p.Kind == ISO_ARC)
            box = box.United(CBox{p.Pt0.x - p.Radius, p.Pt0.y - p.Radius, p.Pt0.x + p.Radius,
                                  p.Pt0.y + p.Radius});
        grid.Find(box, 0, near);
        return std::any_of(near.begin(), near.end(), [&](std::uint32_t k) {
            return (p.Kind == ISO_ARC && HeldCircle(p, bands[k])) || DeepIn(hull, n, bands[k]);
        });
    };
    std::erase_if(pieces, [&](CIsoElement* p) {
        if (!buried(*p))
            return false;
        pool.Delete(p);
        return true;
    });
}
