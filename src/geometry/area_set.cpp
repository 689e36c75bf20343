// The area sets and the rings of the readers' shapes.
#include "geometry/area_set.h"

#include <algorithm>
#include <cmath>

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

bool ToPath(const CRing& ring, Path& path)
{
    path.clear();
    path.reserve(ring.size());
    for (const CDPoint& p : ring) {
        if (!(std::fabs(p.x) <= CAreaSet::kMaxCoordinate && std::fabs(p.y) <= CAreaSet::kMaxCoordinate))
            return false;
        const IntPoint q(cInt(std::llround(p.x * kScale)), cInt(std::llround(p.y * kScale)));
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

// Whether a path is a convex polygon that turns once round, every corner
// turning the same way: the most common region (a pad, a box), which needs
// no clipping to be normalised or shrunk.
bool Convex(const Path& path)
{
    const std::size_t n = path.size();
    if (n < 3)
        return false;
    int sign = 0;
    double turned = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const IntPoint& a = path[(i + n - 1) % n];
        const IntPoint& b = path[i];
        const IntPoint& c = path[(i + 1) % n];
        const double ux = double(b.X - a.X), uy = double(b.Y - a.Y), vx = double(c.X - b.X), vy = double(c.Y - b.Y);
        const double cross = ux * vy - uy * vx;
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s == 0 || (sign != 0 && s != sign))
            return false;
        sign = s;
        turned += std::atan2(cross, ux * vx + uy * vy);
    }
    return std::fabs(std::fabs(turned) - 2 * kPi) < 1e-6;
}

// A convex counter-clockwise path shrunk by d (whole numbers): each edge
// moved inward, the corners where the moved edges meet. False when an edge
// would vanish or turn round, which the clipping library then handles.
bool ShrinkConvex(const Path& path, double d, Path& out)
{
    const std::size_t n = path.size();
    struct Line {
        double px, py, dx, dy;
    };
    std::vector<Line> lines(n);
    for (std::size_t i = 0; i < n; ++i) {
        const IntPoint& a = path[i];
        const IntPoint& b = path[(i + 1) % n];
        const double dx = double(b.X - a.X), dy = double(b.Y - a.Y), len = std::hypot(dx, dy);
        // The inward normal of a counter-clockwise edge is its left.
        lines[i] = {double(a.X) - dy / len * d, double(a.Y) + dx / len * d, dx, dy};
    }
    out.clear();
    std::vector<CDPoint> corners(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Line& u = lines[(i + n - 1) % n];
        const Line& v = lines[i];
        const double det = u.dx * v.dy - u.dy * v.dx;
        if (det == 0.0)
            return false;
        const double t = ((v.px - u.px) * v.dy - (v.py - u.py) * v.dx) / det;
        corners[i] = CDPoint(u.px + t * u.dx, u.py + t * u.dy);
    }
    // Each moved edge must keep its direction: else it vanished.
    for (std::size_t i = 0; i < n; ++i) {
        const CDPoint& a = corners[i];
        const CDPoint& b = corners[(i + 1) % n];
        if ((b.x - a.x) * lines[i].dx + (b.y - a.y) * lines[i].dy <= 0.0)
            return false;
    }
    for (const CDPoint& c : corners)
        out.emplace_back(cInt(std::llround(c.x)), cInt(std::llround(c.y)));
    return true;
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

CAreaSet CAreaSet::Normalised(const std::vector<CRing>& rings)
{
    CAreaSet set;
    Paths paths;
    Path path;
    for (const CRing& ring : rings)
        if (ToPath(ring, path) && path.size() >= 3)
            paths.push_back(path);
    set.SetPaths(std::move(paths));
    return set;
}

void CAreaSet::SetPaths(Paths&& paths)
{
    m_Paths = std::move(paths);
    m_Box = CAreaBox();
    bool first = true;
    for (const Path& path : m_Paths)
        for (const IntPoint& q : path) {
            const double x = double(q.X) / kScale, y = double(q.Y) / kScale;
            if (first) {
                m_Box = {x, y, x, y};
                first = false;
            }
            m_Box.minX = std::min(m_Box.minX, x);
            m_Box.minY = std::min(m_Box.minY, y);
            m_Box.maxX = std::max(m_Box.maxX, x);
            m_Box.maxY = std::max(m_Box.maxY, y);
        }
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
    if (drawn.size() == 1 && Convex(drawn.front())) {
        if (DoubleArea(drawn.front()) < 0)
            ClipperLib::ReversePath(drawn.front());
        area = std::move(drawn);
    } else {
        ClipperLib::Clipper own;
        own.AddPaths(drawn, ClipperLib::ptSubject, true);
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

void CAreaSet::Unite(const std::vector<const CAreaSet*>& others)
{
    ClipperLib::Clipper clipper;
    bool any = false;
    clipper.AddPaths(m_Paths, ClipperLib::ptSubject, true);
    for (const CAreaSet* other : others)
        if (other && !other->m_Paths.empty()) {
            clipper.AddPaths(other->m_Paths, ClipperLib::ptSubject, true);
            any = true;
        }
    if (!any)
        return;
    Paths united;
    if (Run(clipper, ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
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

std::vector<std::vector<CRing>> CAreaSet::Pieces() const
{
    std::vector<std::vector<CRing>> pieces;
    if (m_Paths.empty())
        return pieces;
    // Without a hole each ring is a piece of its own.
    if (std::all_of(m_Paths.begin(), m_Paths.end(), [](const Path& p) { return ClipperLib::Orientation(p); })) {
        for (const Path& path : m_Paths)
            pieces.push_back({ToRing(path)});
        return pieces;
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(m_Paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    try {
        if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
            return pieces;
    } catch (...) {
        return pieces;
    }
    // Outer rings are the tree's even levels; an island inside a hole is a
    // piece of its own.
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        if (node->IsHole())
            continue;
        std::vector<CRing> piece;
        piece.push_back(ToRing(node->Contour));
        for (const ClipperLib::PolyNode* hole : node->Childs)
            piece.push_back(ToRing(hole->Contour));
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

CAreaSet CAreaSet::Shrunk(double distance) const
{
    CAreaSet shrunk;
    if (m_Paths.empty())
        return shrunk;
    Path convex;
    if (m_Paths.size() == 1 && DoubleArea(m_Paths.front()) > 0 && Convex(m_Paths.front()) &&
        ShrinkConvex(m_Paths.front(), distance * kScale, convex)) {
        shrunk.SetPaths({convex});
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
    const IntPoint q(cInt(std::llround(p.x * kScale)), cInt(std::llround(p.y * kScale)));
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
