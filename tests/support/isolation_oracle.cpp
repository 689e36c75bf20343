// The isolation oracle: copper and sweep rasters, net labels on runs of
// pixels, and the clearance and isolation checks (see isolation_oracle.h).
#include "support/isolation_oracle.h"

#include "records/board_model.h"
#include "records/copper_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Track type of an arc record; its chords follow it as ordinary tracks.
constexpr std::uint8_t kArcRecord = 8;
// How far the chords of a swept arc may stray from the arc (mil): far below
// any tolerance a check is given.
constexpr double kSweepSag = 0.02;
// How far the strokes that draw an arc's copper may stray from it (mil): a
// fiftieth of the finest pixel.
constexpr double kCopperSag = 0.005;
// Marks a chord of an arc in the track list.
constexpr std::int32_t kChordMark = 100;
// Cells of the clearance index: no smaller than this (mil), and no more of
// them than kMaxIndexCells.
constexpr double kMinIndexCell = 8.0;
// The cap on cells keeps the clearance index's table of starts to a few million entries, however
// large the raster is.
constexpr double kMaxIndexCells = 4.0e6;
// The rasters are drawn in bands of rows of at most this many bits, then
// kept as runs.
constexpr double kBandBits = 1.0 * (1 << 27);
// Longest side of a raster (pixels): 5,000,000 mil at 0.25 mil a pixel.
constexpr double kMaxSide = 2.0e7;

// A band of rows of the raster, a bit per pixel, 64-bit words.
class CBitRaster {
public:
    // Each row takes a whole number of 64-bit words. For example, width 130 gives 3 words per row.
    // Every bit starts clear.
    void Resize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
        m_Words = (width + 63) / 64;
        m_Bits.assign(std::size_t(m_Words) * std::size_t(height), 0);
    }
    void Clear() { std::fill(m_Bits.begin(), m_Bits.end(), 0); }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // y counts from the band's first row. Pixel x is bit x & 63 of word x >> 6, which is the order
    // FindNext relies on.
    const std::uint64_t* Row(int y) const { return m_Bits.data() + std::size_t(y) * m_Words; }
    // Sets pixels x0..x1 (inclusive, clipped) of row y.
    void SetSpan(int y, int x0, int x1)
    {
        if (y < 0 || y >= m_Height)
            return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, m_Width - 1);
        if (x0 > x1)
            return;
        std::uint64_t* row = m_Bits.data() + std::size_t(y) * m_Words;
        // The first mask keeps bits x0 & 63 and up; the last mask keeps bits up to x1 & 63. For
        // example, x0 = 3 and x1 = 70 set bits 3 to 63 of word 0 and bits 0 to 6 of word 1.
        const int w0 = x0 >> 6, w1 = x1 >> 6;
        const std::uint64_t first = ~std::uint64_t(0) << (x0 & 63);
        const std::uint64_t last = ~std::uint64_t(0) >> (63 - (x1 & 63));
        if (w0 == w1) {
            row[w0] |= first & last;
            return;
        }
        row[w0] |= first;
        for (int w = w0 + 1; w < w1; ++w)
            row[w] = ~std::uint64_t(0);
        row[w1] |= last;
    }

private:
    int m_Width = 0;
    int m_Height = 0;
    int m_Words = 0;
    std::vector<std::uint64_t> m_Bits;
};

double Length(const CDPoint& v) { return std::hypot(v.x, v.y); }

// Points along a turn about c from angle a0 through `sweep` (anticlockwise
// when above 0), the radius going evenly from r0 to r1: pieces no longer
// than `step` mil, no farther than `sag` from the curve, and no more than
// an eighth of a half turn. The ends are s and e as given.
std::vector<CDPoint> TurnPoints(const CDPoint& c, const CDPoint& s, const CDPoint& e, double r0, double r1, double a0,
                                double sweep, double step, double sag)
{
    // The piece angle comes from the sag: a chord spanning angle θ at radius R lies at most R(1 -
    // cos(θ/2)) from the arc, which gives θ = 2 acos(1 - sag/R). It is then capped by step/R and
    // by π/8. For example, R = 100 and sag 0.005 give about 0.02 rad. A zero radius, or a sag at
    // least as large as the radius, falls back to the caps.
    const double rMax = std::max(r0, r1);
    double piece = sag < rMax ? 2.0 * std::acos(1.0 - sag / rMax) : kPi / 2;
    piece = std::min({piece, step / rMax, kPi / 8});
    // A zero sweep still gives one piece, so the result always holds at least s and e.
    const int n = std::max(1, int(std::ceil(std::fabs(sweep) / piece)));
    std::vector<CDPoint> points;
    points.reserve(std::size_t(n) + 1);
    points.push_back(s);
    for (int k = 1; k < n; ++k) {
        const double t = double(k) / n;
        const double a = a0 + t * sweep, r = r0 + t * (r1 - r0);
        points.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    points.push_back(e);
    return points;
}

CDPoint OnCircle(const CDPoint& c, double r, double a) { return CDPoint(c.x + r * std::cos(a), c.y + r * std::sin(a)); }

// How far angle a lies anticlockwise of `from`, in [0, 2 pi).
double AngleAfter(double a, double from)
{
    // fmod keeps the sign of a - from, so a negative remainder is moved up one turn. For example,
    // a = -π/2 and from = 0 give 3π/2.
    double d = std::fmod(a - from, 2 * kPi);
    if (d < 0.0)
        d += 2 * kPi;
    return d;
}
// The projection onto a-b is clamped to the segment. A zero-length segment measures to a.
double SegmentDistance(const CDPoint& p, const CDPoint& a, const CDPoint& b)
{
    const CDPoint d = b - a;
    const double l2 = d.x * d.x + d.y * d.y;
    double t = l2 > 0.0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Length(CDPoint(p.x - (a.x + t * d.x), p.y - (a.y + t * d.y)));
}

// Narrows [xl, xh] to the x with lo <= k*x + c <= hi; false when empty.
bool ClipLinear(double k, double c, double lo, double hi, double& xl, double& xh)
{
    // When k is near zero, the bound does not depend on x: the interval is left as it is, and the
    // result is whether c already lies in [lo, hi].
    if (std::fabs(k) < 1e-12)
        return c >= lo && c <= hi;
    double x0 = (lo - c) / k, x1 = (hi - c) / k;
    if (x0 > x1)
        std::swap(x0, x1);
    xl = std::max(xl, x0);
    xh = std::min(xh, x1);
    return xl <= xh;
}

// Where the row at height y crosses the band between the perpendiculars
// through a and b, within `half` of the line a-b.
bool BodySpan(const CDPoint& a, const CDPoint& b, double half, double y, double& xl, double& xh)
{
    // The bar's body, without end caps: points at most half from the line a-b and between the
    // perpendiculars through a and b. A zero-length line covers nothing.
    const double len = Length(b - a);
    if (len <= 0.0)
        return false;
    const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    xl = -std::numeric_limits<double>::infinity();
    xh = std::numeric_limits<double>::infinity();
    // Along the line: (x - a.x) ux + (y - a.y) uy in [0, len].
    if (!ClipLinear(ux, -a.x * ux + (y - a.y) * uy, 0.0, len, xl, xh))
        return false;
    // Across it: -(x - a.x) uy + (y - a.y) ux in [-half, half].
    return ClipLinear(-uy, a.x * uy + (y - a.y) * ux, -half, half, xl, xh);
}

bool DiscSpan(const CDPoint& c, double r, double y, double& xl, double& xh)
{
    // The half-chord at height y. For example, r = 5 and dy = 3 give the span c.x ± 4.
    const double dy = y - c.y;
    if (r <= 0.0 || std::fabs(dy) > r)
        return false;
    const double w = std::sqrt(r * r - dy * dy);
    xl = c.x - w;
    xh = c.x + w;
    return true;
}

// The shape's crossing with the row at height y: one interval, since every
// shape but an arc is convex (an arc is drawn as strokes along it).
bool ShapeSpan(const COracleShape& s, double y, double& xl, double& xh)
{
    // Anything that is not a disc or a bar is drawn as a capsule, the union of two end discs and
    // the body. DrawCopper and DrawSweep pass in only discs, bars and strokes, so ShapeSpan never
    // sees an arc.
    if (s.kind == COracleShape::Kind::Disc)
        return DiscSpan(s.a, s.half, y, xl, xh);
    if (s.kind == COracleShape::Kind::Bar)
        return BodySpan(s.a, s.b, s.half, y, xl, xh);
    bool any = false;
    xl = std::numeric_limits<double>::infinity();
    xh = -std::numeric_limits<double>::infinity();
    double l = 0.0, h = 0.0;
    for (int piece = 0; piece < 3; ++piece) {
        const bool hit = piece == 0   ? DiscSpan(s.a, s.half, y, l, h)
                         : piece == 1 ? DiscSpan(s.b, s.half, y, l, h)
                                      : BodySpan(s.a, s.b, s.half, y, l, h);
        if (hit) {
            any = true;
            xl = std::min(xl, l);
            xh = std::max(xh, h);
        }
    }
    return any;
}

// The box contains the whole shape, including its half width. A bar's square corners lie at most
// half from its ends on each axis, so the ends' box grown by half holds them.
void ShapeBox(const COracleShape& s, double& minX, double& minY, double& maxX, double& maxY)
{
    if (s.kind == COracleShape::Kind::Arc) {
        // The ends, and the circle's extremes the arc passes.
        minX = std::min(s.a.x, s.b.x);
        maxX = std::max(s.a.x, s.b.x);
        minY = std::min(s.a.y, s.b.y);
        maxY = std::max(s.a.y, s.b.y);
        // An axis point is added when its angle falls within the sweep. For example, start 0 and
        // sweep π take the points at 0, π/2 and π, but not 3π/2.
        for (int quarter = 0; quarter < 4; ++quarter)
            if (AngleAfter(quarter * kPi / 2, s.start) <= s.sweep) {
                const CDPoint p = OnCircle(s.centre, s.radius, quarter * kPi / 2);
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        minX -= s.half;
        minY -= s.half;
        maxX += s.half;
        maxY += s.half;
        return;
    }
    minX = std::min(s.a.x, s.b.x) - s.half;
    maxX = std::max(s.a.x, s.b.x) + s.half;
    minY = std::min(s.a.y, s.b.y) - s.half;
    maxY = std::max(s.a.y, s.b.y) + s.half;
}

// Pixel index whose centre is the first at or after (ceil) or the last at or
// before (floor) board coordinate v, clamped into -1..limit.
int FirstPixel(double v, double origin, double pixel, int limit)
{
    // Pixel i's centre lies at origin + (i + 0.5) × pixel, so subtracting 0.5 measures v in centre
    // indices. For example, origin 0, pixel 0.25 and v = 1.0 give 3.5, rounded up to pixel 4.
    // Clamping keeps far values inside int: -1 and limit mean off the raster.
    const double f = std::ceil((v - origin) / pixel - 0.5);
    return int(std::clamp(f, -1.0, double(limit)));
}
int LastPixel(double v, double origin, double pixel, int limit)
{
    const double f = std::floor((v - origin) / pixel - 0.5);
    return int(std::clamp(f, -1.0, double(limit)));
}

// The rows a shape covers, clamped to the raster (first > last: none).
void ShapeRows(const COracleShape& s, const CDPoint& origin, double pixel, int height, int& first, int& last)
{
    double minX, minY, maxX, maxY;
    ShapeBox(s, minX, minY, maxX, maxY);
    // A shape wholly off the raster gets first above last, so callers draw no rows for it.
    first = std::max(0, FirstPixel(minY, origin.y, pixel, height));
    last = std::min(height - 1, LastPixel(maxY, origin.y, pixel, height));
}

// Draws the part of a shape that falls in the band whose first row is
// bandFirst.
void DrawShape(CBitRaster& band, int bandFirst, const COracleShape& s, const CDPoint& origin, double pixel,
               int height)
{
    // Each row in both the shape and the band is cut at its centre line. The pixels whose centres
    // fall in that cut are set, so a pixel counts as copper when its centre lies in the shape.
    int j0, j1;
    ShapeRows(s, origin, pixel, height, j0, j1);
    j0 = std::max(j0, bandFirst);
    j1 = std::min(j1, bandFirst + band.Height() - 1);
    for (int j = j0; j <= j1; ++j) {
        double xl, xh;
        if (ShapeSpan(s, origin.y + (j + 0.5) * pixel, xl, xh))
            band.SetSpan(j - bandFirst, FirstPixel(xl, origin.x, pixel, band.Width()),
                         LastPixel(xh, origin.x, pixel, band.Width()));
    }
}

// The index of the next bit equal to `one` at or after `from`, else width.
int FindNext(const std::uint64_t* row, int width, int from, bool one)
{
    // Bits below from are masked off in the first word, and ctz finds the lowest matching bit. The
    // min with width hides the padding bits past the row's end, which look blank when searching
    // for zeros.
    if (from >= width)
        return width;
    const int words = (width + 63) / 64;
    int w = from >> 6;
    std::uint64_t bits = one ? row[w] : ~row[w];
    bits &= ~std::uint64_t(0) << (from & 63);
    while (bits == 0) {
        if (++w >= words)
            return width;
        bits = one ? row[w] : ~row[w];
    }
    return std::min(width, w * 64 + __builtin_ctzll(bits));
}

// Calls visit(x0, x1) for each run of bits equal to `one`, left to right.
template <class Visit>
void ForEachRun(const std::uint64_t* row, int width, bool one, Visit&& visit)
{
    for (int x = 0;;) {
        const int start = FindNext(row, width, x, one);
        if (start >= width)
            return;
        const int end = FindNext(row, width, start, !one);
        visit(start, end - 1);
        x = end;
    }
}

// Draws `count` items into runs, a band of rows at a time: rowsOf(k, first,
// last) gives the rows item k covers, draw(k, band, bandFirst) draws it.
template <class RowsOf, class Draw>
void DrawInBands(int width, int height, std::size_t count, RowsOf rowsOf, Draw draw, COracleRows& out)
{
    // A band holds about 2^27 bits; for example, width 100,000 gives 1,342 rows. Items are sorted
    // by first row and enter an active list once their first row reaches the band; they leave once
    // their last row is above it. Each band's rows become runs with net 0, and rowStart gets
    // height + 1 entries.
    const int bandRows = int(std::clamp(kBandBits / std::max(1, width), 1.0, double(std::max(1, height))));
    std::vector<std::pair<int, int>> rows(count);
    std::vector<std::size_t> order(count);
    for (std::size_t k = 0; k < count; ++k) {
        rowsOf(k, rows[k].first, rows[k].second);
        order[k] = k;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rows[a].first < rows[b].first; });
    std::vector<std::size_t> active;
    std::size_t next = 0;
    CBitRaster band;
    band.Resize(width, bandRows);
    out.runs.clear();
    out.rowStart.assign(std::size_t(height) + 1, 0);
    for (int first = 0; first < height; first += bandRows) {
        const int last = std::min(height, first + bandRows) - 1;
        band.Clear();
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](std::size_t k) { return rows[k].second < first; }),
                     active.end());
        for (; next < count && rows[order[next]].first <= last; ++next)
            if (rows[order[next]].second >= first && rows[order[next]].first <= rows[order[next]].second)
                active.push_back(order[next]);
        for (std::size_t k : active)
            draw(k, band, first);
        for (int j = first; j <= last; ++j) {
            out.rowStart[std::size_t(j)] = out.runs.size();
            ForEachRun(band.Row(j - first), width, true,
                       [&](int x0, int x1) { out.runs.push_back({x0, x1, 0}); });
        }
    }
    out.rowStart[std::size_t(height)] = out.runs.size();
    out.runs.shrink_to_fit();
}

// Sets of runs joined as they are found; the root of a set is its earliest
// run, so sets numbered by their roots come in scan order.
class CUnionFind {
public:
    // Each run's set number is its index, so runs numbered in scan order give sets in scan order.
    std::uint32_t Add()
    {
        m_Parent.push_back(std::uint32_t(m_Parent.size()));
        return m_Parent.back();
    }
    std::uint32_t Find(std::uint32_t x)
    {
        // Path halving: each step points a node at its grandparent, which shortens later searches.
        while (m_Parent[x] != x) {
            m_Parent[x] = m_Parent[m_Parent[x]];
            x = m_Parent[x];
        }
        return x;
    }
    void Union(std::uint32_t a, std::uint32_t b)
    {
        a = Find(a);
        b = Find(b);
        // The lower root becomes the parent, so a set's root is always its lowest number, which is
        // its earliest run.
        if (a < b)
            m_Parent[b] = a;
        else if (b < a)
            m_Parent[a] = b;
    }
    std::size_t Bytes() const { return m_Parent.capacity() * sizeof(std::uint32_t); }

private:
    std::vector<std::uint32_t> m_Parent;
};

// Joins each run of `cur` to the runs of `prev` it touches: with reach 1 a
// corner counts (8-connected), with 0 only a shared edge (4-connected). Both
// are in x order; firstPrev and firstCur are the set numbers of their first
// runs.
template <class Run>
void LinkRows(const Run* prev, std::size_t prevCount, std::uint32_t firstPrev, const Run* cur,
              std::size_t curCount, std::uint32_t firstCur, int reach, CUnionFind& sets)
{
    // k only moves right, because cur runs go left to right. Previous runs ending before cur's
    // start minus reach are passed; those starting by cur's end plus reach are joined. For
    // example, prev 0..4 and cur 5..7 join at reach 1 (a corner) but not at reach 0.
    std::size_t k = 0;
    for (std::size_t r = 0; r < curCount; ++r) {
        while (k < prevCount && prev[k].x1 + reach < cur[r].x0)
            ++k;
        for (std::size_t q = k; q < prevCount && prev[q].x0 <= cur[r].x1 + reach; ++q)
            sets.Union(firstPrev + std::uint32_t(q), firstCur + std::uint32_t(r));
    }
}

struct CGapRun {
    std::int32_t x0;
    std::int32_t x1;
};

// Calls visit(x0, x1) for each run of a row of `width` pixels that lies in
// neither of two lists of runs (each in x order).
template <class Visit>
void ForEachGap(const COracleRun* a, std::size_t na, const COracleRun* b, std::size_t nb, int width, Visit&& visit)
{
    // x is the first pixel not yet covered. Runs from both lists are taken in x0 order, and
    // overlaps between the lists are harmless because x only grows. For example, width 10 with
    // 2..3 and 3..5 reports 0..1 and 6..9.
    std::size_t ia = 0, ib = 0;
    int x = 0;
    while (ia < na || ib < nb) {
        const bool takeA = ib >= nb || (ia < na && a[ia].x0 <= b[ib].x0);
        const COracleRun& r = takeA ? a[ia++] : b[ib++];
        if (r.x0 > x)
            visit(x, r.x0 - 1);
        x = std::max(x, r.x1 + 1);
    }
    if (x < width)
        visit(x, width - 1);
}

// Empty when `rows` is a raster of width x height: a start per row and
// one past the last, runs inside the row, in x order and apart.
std::string CheckRows(const COracleRows& rows, int width, int height)
{
    // A raster with no pixels, a wrong rowStart length, or a total that disagrees with the run
    // count is rejected before any row is read.
    if (width <= 0 || height <= 0)
        return "the raster has no pixels";
    if (rows.rowStart.size() != std::size_t(height) + 1 || rows.rowStart.front() != 0 ||
        rows.rowStart.back() != rows.runs.size())
        return "the rows do not match the raster's height";
    for (int j = 0; j < height; ++j) {
        const std::size_t r0 = rows.rowStart[std::size_t(j)], r1 = rows.rowStart[std::size_t(j) + 1];
        if (r1 < r0)
            return "the rows are out of order";
        for (std::size_t r = r0; r < r1; ++r) {
            const COracleRun& run = rows.runs[r];
            // Runs in a row must start after the previous run ends. Runs that touch (x0 = previous
            // x1 + 1) pass even though they are not merged.
            if (run.x0 < 0 || run.x1 < run.x0 || run.x1 >= width || (r > r0 && run.x0 <= rows.runs[r - 1].x1)) {
                char text[120];
                std::snprintf(text, sizeof text, "run %d..%d of row %d is out of place", run.x0, run.x1, j);
                return text;
            }
        }
    }
    return "";
}

}  // namespace

// ---- shapes ----

double COracleShape::SignedDistance(const CDPoint& p) const
{
    // Negative inside the shape. For a bar, s is the distance along it and v the distance across
    // it. Outside, the result is the distance to the rectangle; inside, it is minus the smallest
    // margin to a side. For example, a = (0, 0), b = (10, 0), half 2: p = (12, 5) gives √13 ≈
    // 3.61, and p = (5, 1) gives -1.
    switch (kind) {
    case Kind::Disc:
        return Length(p - a) - half;
    case Kind::Stroke:
        return SegmentDistance(p, a, b) - half;
    case Kind::Arc: {
        // Square to the circle where the arc passes p's direction, else
        // from the nearer end.
        const CDPoint d = p - centre;
        // Where p's direction from the centre lies within the sweep, the nearest point is on the
        // circle. Otherwise it is the nearer end; ends have no caps beyond their half width.
        const double along = AngleAfter(std::atan2(d.y, d.x), start) <= sweep
                                 ? std::fabs(Length(d) - radius)
                                 : std::min(Length(p - a), Length(p - b));
        return along - half;
    }
    case Kind::Bar: {
        const double len = Length(b - a);
        const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
        const double s = (p.x - a.x) * ux + (p.y - a.y) * uy;
        const double v = std::fabs(-(p.x - a.x) * uy + (p.y - a.y) * ux);
        const double dx = std::max({-s, s - len, 0.0}), dy = std::max(v - half, 0.0);
        if (dx > 0.0 || dy > 0.0)
            return std::hypot(dx, dy);
        return -std::min({s, len - s, half - v});
    }
    }
    return 0.0;
}

CDPoint COracleShape::Middle() const
{
    // An arc gives the point halfway round its sweep; other shapes give the midpoint of a and b,
    // which for a disc is its centre.
    return kind == Kind::Arc ? OnCircle(centre, radius, start + sweep / 2) : CDPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}

std::string COracleShape::Describe() const
{
    // The width is printed as twice half, while a flash prints half as its radius. snprintf
    // truncates anything past the buffer.
    char text[200];
    if (kind == Kind::Arc)
        std::snprintf(text, sizeof text,
                      "arc #%zu (record %d, group %d) w %.2f r %.2f about (%.2f, %.2f) from (%.2f, %.2f) "
                      "anticlockwise to (%.2f, %.2f)",
                      index, recordNo, groupNo, 2 * half, radius, centre.x, centre.y, a.x, a.y, b.x, b.y);
    else if (flash)
        std::snprintf(text, sizeof text, "flash #%zu (record %d, group %d) r %.2f at (%.2f, %.2f)",
                      index, recordNo, groupNo, half, a.x, a.y);
    else
        std::snprintf(text, sizeof text,
                      "track #%zu (record %d, group %d) %s w %.2f (%.2f, %.2f)-(%.2f, %.2f)", index,
                      recordNo, groupNo, kind == Kind::Bar ? "square" : "round", 2 * half, a.x, a.y,
                      b.x, b.y);
    return text;
}

// ---- runs ----

const COracleRun* COracleRows::Row(int j, std::size_t& count) const
{
    // A row outside the raster, including j = -1, gives no runs, so callers can ask for the rows
    // beside an edge row.
    if (j < 0 || std::size_t(j) + 1 >= rowStart.size()) {
        count = 0;
        return nullptr;
    }
    count = rowStart[std::size_t(j) + 1] - rowStart[std::size_t(j)];
    return runs.data() + rowStart[std::size_t(j)];
}

const COracleRun* COracleRows::RunAt(int i, int j) const
{
    std::size_t count;
    const COracleRun* row = Row(j, count);
    const COracleRun* end = row + count;
    // Finds the last run starting at or before i; i is copper only if it is also at or before that
    // run's end. For example, runs 2..5 and 9..12 with i = 7 give none.
    const COracleRun* it = std::upper_bound(row, end, i, [](int x, const COracleRun& r) { return x < r.x0; });
    if (it == row)
        return nullptr;
    --it;
    return i <= it->x1 ? it : nullptr;
}

std::size_t COracleRows::Bytes() const
{
    return runs.capacity() * sizeof(COracleRun) + rowStart.capacity() * sizeof(std::size_t);
}

// ---- the oracle ----

COracleCopper::COracleCopper(const CBoardModel& model, const std::vector<const CPathRecord*>& layers,
                             const COracleOptions& options)
    : m_Pixel(options.pixel)
{
    // Stops after the layout when the pixel size is not above 0 or the raster is too large,
    // leaving only the error set.
    ReadCopper(model);
    LayOutRaster(layers, options);
    if (!m_Error.empty())
        return;
    DrawCopper();
    LabelNets();
}

COracleCopper::COracleCopper(const CBoardModel& model, const std::vector<const CPathRecord*>& layers,
                             const COracleRenderer& render, const COracleOptions& options)
    : m_Rendered(true), m_Overdraw(options.overdraw), m_Pixel(options.pixel)
{
    // The raster comes from the renderer instead of from the shapes. The shapes are still read,
    // because they set the layout and name the nets.
    ReadCopper(model);
    LayOutRaster(layers, options);
    if (!m_Error.empty())
        return;
    TakeRendered(render);
    if (!m_Error.empty())
        return;
    LabelNets();
}

COracleCopper::COracleCopper(const COracleLayout& layout, COracleRows copper)
    : m_Rendered(true), m_Pixel(layout.pixel), m_Origin(layout.origin), m_Width(layout.width),
      m_Height(layout.height), m_Copper(std::move(copper))
{
    // A raster handed in is checked for shape before it is labelled. No shapes are read here, so
    // nets get no naming shape from them.
    m_Error = CheckRows(m_Copper, m_Width, m_Height);
    if (m_Error.empty())
        LabelNets();
}

CIsolationOracle::CIsolationOracle(const CBoardModel& model, const CPathRecord& layer,
                                   const COracleOptions& options)
    : CIsolationOracle(std::make_shared<COracleCopper>(model, std::vector<const CPathRecord*>{&layer}, options),
                       layer, options.toolRadius)
{
}

CIsolationOracle::CIsolationOracle(std::shared_ptr<const COracleCopper> copper, const CPathRecord& layer,
                                   double toolRadius)
    : m_Copper(std::move(copper)), m_Layer(layer)
{
    // A negative tool radius means half the layer's size.
    m_ToolRadius = toolRadius >= 0.0 ? toolRadius : double(layer.size) / 2.0;
    // On a copper error the sweep is not drawn, and checks report the error instead.
    if (m_Copper->Error().empty())
        DrawSweep();
}

// Flashes with a positive radius become discs. An arc record carries its centre in x1, y1, its
// radius in width, and its start and end angles in x2 and y2. The chord tracks right after an arc
// are skipped, since the arc stands for them. Other tracks become bars (type 1) or round strokes,
// or discs when their ends meet. index keeps the record's place in its own list.
void COracleCopper::ReadCopper(const CBoardModel& model)
{
    for (std::size_t i = 0; i < model.m_FlashList.size(); ++i) {
        const CFlashRecord& f = *model.m_FlashList[i];
        COracleShape s;
        s.kind = COracleShape::Kind::Disc;
        s.a = s.b = CDPoint(f.x, f.y);
        s.half = f.radius;
        s.flash = true;
        s.index = i;
        s.recordNo = f.recordNo;
        s.groupNo = f.groupNo;
        if (s.half > 0.0)
            m_Shapes.push_back(s);
    }
    const auto& tracks = model.m_TrackList;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const CTrackRecord& t = *tracks[i];
        if (t.type == kArcRecord) {
            COracleShape s;
            s.index = i;
            // Its chords follow it, of its record.
            while (i + 1 < tracks.size() && tracks[i + 1]->chordMark == kChordMark &&
                   tracks[i + 1]->recordNo == t.recordNo && tracks[i + 1]->type != kArcRecord)
                ++i;
            s.kind = COracleShape::Kind::Arc;
            s.centre = CDPoint(t.x1, t.y1);
            s.radius = t.width;
            s.half = t.arcHalfWidth;
            s.start = t.x2;
            // Equal angles are a full turn.
            s.sweep = AngleAfter(t.y2, t.x2);
            if (s.sweep == 0.0)
                s.sweep = 2 * kPi;
            s.a = OnCircle(s.centre, s.radius, s.start);
            s.b = OnCircle(s.centre, s.radius, s.start + s.sweep);
            s.recordNo = t.recordNo;
            s.groupNo = t.groupNo;
            if (s.half > 0.0 && s.radius >= 0.0)
                m_Shapes.push_back(s);
            continue;
        }
        if (t.width <= 0.0f)
            continue;
        COracleShape s;
        s.a = CDPoint(t.x1, t.y1);
        s.b = CDPoint(t.x2, t.y2);
        s.half = t.width / 2.0;
        s.index = i;
        s.recordNo = t.recordNo;
        s.groupNo = t.groupNo;
        if (t.type == 1) {
            // A bar of no length covers nothing.
            if (Length(s.b - s.a) <= 0.0)
                continue;
            s.kind = COracleShape::Kind::Bar;
        } else {
            s.kind = Length(s.b - s.a) > 0.0 ? COracleShape::Kind::Stroke : COracleShape::Kind::Disc;
        }
        m_Shapes.push_back(s);
    }
}

// A segment with a nonzero flag gives no points. Types 0 and 10, or a zero radius, give just the
// two ends. Type 1 turns anticlockwise through (0, 2π]; every other type turns clockwise through
// [-2π, 0). Equal angles mean a full turn. The radius runs from the start's to the end's, so ends
// at different distances from the centre give a spiral.
std::vector<CDPoint> CIsolationOracle::CutPolyline(const CPathSegment& seg, double step, double sag)
{
    std::vector<CDPoint> points;
    if (seg.flag != 0)
        return points;
    const CDPoint s(seg.x1, seg.y1), e(seg.x2, seg.y2), c(seg.cx, seg.cy);
    const double r0 = Length(s - c), r1 = Length(e - c);
    if (seg.type == 0 || seg.type == 10 || std::max(r0, r1) <= 1e-9) {
        points = {s, e};
        return points;
    }
    const double a0 = std::atan2(s.y - c.y, s.x - c.x), a1 = std::atan2(e.y - c.y, e.x - c.x);
    double sweep = a1 - a0;
    if (seg.type == 1) {
        if (sweep < 0.0)
            sweep += 2 * kPi;
        if (sweep == 0.0)
            sweep = 2 * kPi;
    } else {
        if (sweep > 0.0)
            sweep -= 2 * kPi;
        if (sweep == 0.0)
            sweep = -2 * kPi;
    }
    return TurnPoints(c, s, e, r0, r1, a0, sweep, step, sag);
}

void COracleCopper::LayOutRaster(const std::vector<const CPathRecord*>& layers, const COracleOptions& options)
{
    // The box is grown by every shape and every cut point, each widened by its layer's tool
    // radius.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    auto grow = [&](double x0, double y0, double x1, double y1) {
        minX = std::min(minX, x0);
        minY = std::min(minY, y0);
        maxX = std::max(maxX, x1);
        maxY = std::max(maxY, y1);
    };
    for (const COracleShape& s : m_Shapes) {
        double x0, y0, x1, y1;
        ShapeBox(s, x0, y0, x1, y1);
        grow(x0, y0, x1, y1);
    }
    double widest = 0.0;
    for (const CPathRecord* layer : layers) {
        const double r = options.toolRadius >= 0.0 ? options.toolRadius : double(layer->size) / 2.0;
        widest = std::max(widest, r);
        for (const auto& seg : layer->items)
            for (const CDPoint& p : CIsolationOracle::CutPolyline(*seg, 1e9, 1.0))
                grow(p.x - r, p.y - r, p.x + r, p.y + r);
    }
    // A full turn's chords stay inside its circle; one more tool radius
    // holds the circle itself.
    if (!(minX <= maxX)) {
        // Nothing grew the box, so it is placed at the origin and the raster gets only the margin.
        minX = minY = 0.0;
        maxX = maxY = 0.0;
    }
    // The margin is widened by the largest tool radius among the layers.
    const double margin = options.margin + widest;
    m_Origin = CDPoint(minX - margin, minY - margin);
    // A NaN pixel also fails this check.
    if (!(m_Pixel > 0.0)) {
        m_Error = "the pixel size must be above 0";
        return;
    }
    // One pixel beyond the span rounded up. For example, a 100 mil span, margin 5 and pixel 0.25
    // give 110 / 0.25 + 1 = 441 pixels.
    const double w = std::ceil((maxX - minX + 2 * margin) / m_Pixel) + 1;
    const double h = std::ceil((maxY - minY + 2 * margin) / m_Pixel) + 1;
    if (w > kMaxSide || h > kMaxSide) {
        char text[160];
        std::snprintf(text, sizeof text, "the raster of %.0f x %.0f pixels is too large", w, h);
        m_Error = text;
        return;
    }
    m_Width = int(w);
    m_Height = int(h);
}

void COracleCopper::DrawCopper()
{
    // An arc is no convex shape: it is drawn as strokes of its width along
    // it, within a fiftieth of a pixel of it.
    std::vector<COracleShape> drawn;
    // Non-arc shapes pass through unchanged.
    drawn.reserve(m_Shapes.size());
    for (const COracleShape& s : m_Shapes) {
        if (s.kind != COracleShape::Kind::Arc) {
            drawn.push_back(s);
            continue;
        }
        const std::vector<CDPoint> points =
            TurnPoints(s.centre, s.a, s.b, s.radius, s.radius, s.start, s.sweep, 1e9, kCopperSag);
        COracleShape piece;
        piece.half = s.half;
        for (std::size_t n = 0; n + 1 < points.size(); ++n) {
            piece.a = points[n];
            piece.b = points[n + 1];
            // A zero-length piece is drawn as a disc.
            piece.kind = Length(piece.b - piece.a) > 0.0 ? COracleShape::Kind::Stroke : COracleShape::Kind::Disc;
            drawn.push_back(piece);
        }
    }
    DrawInBands(
        m_Width, m_Height, drawn.size(),
        [&](std::size_t k, int& first, int& last) { ShapeRows(drawn[k], m_Origin, m_Pixel, m_Height, first, last); },
        [&](std::size_t k, CBitRaster& band, int bandFirst) {
            DrawShape(band, bandFirst, drawn[k], m_Origin, m_Pixel, m_Height);
        },
        m_Copper);
}

void COracleCopper::TakeRendered(const COracleRenderer& render)
{
    // The renderer fills m_Copper for this layout. Its own error comes first, then the shape
    // check.
    m_Error = render(Layout(), m_Copper);
    if (m_Error.empty())
        m_Error = CheckRows(m_Copper, m_Width, m_Height);
    if (!m_Error.empty())
        return;
    // The raster reaches a margin beyond the records' copper: copper drawn
    // out to its edge is copper the records lack, and would be cut off.
    for (int j = 0; j < m_Height; ++j) {
        std::size_t count;
        const COracleRun* row = m_Copper.Row(j, count);
        if (count == 0)
            continue;
        const bool edgeRow = j == 0 || j == m_Height - 1;
        // Copper in the first or last row, or touching the first or last column, is an error. The
        // first such pixel found, scanning upward, is named.
        if (edgeRow || row[0].x0 == 0 || row[count - 1].x1 == m_Width - 1) {
            // On an edge row or at the left edge, the first run's start is named; otherwise the
            // last run's end at the right edge.
            const int i = edgeRow || row[0].x0 == 0 ? row[0].x0 : row[count - 1].x1;
            const CDPoint at = PixelCentre(i, j);
            char text[200];
            std::snprintf(text, sizeof text,
                          "copper drawn at the raster's edge, (%.2f, %.2f), beyond the records' copper and "
                          "the margin",
                          at.x, at.y);
            m_Error = text;
            return;
        }
    }
}

void COracleCopper::LabelNets()
{
    std::vector<COracleRun>& runs = m_Copper.runs;
    const std::vector<std::size_t>& rowStart = m_Copper.rowStart;
    CUnionFind sets;
    for (std::size_t r = 0; r < runs.size(); ++r)
        sets.Add();
    // Runs in adjacent rows are joined when they share an edge or a corner (reach 1). Diagonal
    // copper therefore counts as one net.
    for (int j = 1; j < m_Height; ++j) {
        const std::size_t p0 = rowStart[std::size_t(j - 1)], c0 = rowStart[std::size_t(j)];
        const std::size_t c1 = rowStart[std::size_t(j) + 1];
        LinkRows(runs.data() + p0, c0 - p0, std::uint32_t(p0), runs.data() + c0, c1 - c0, std::uint32_t(c0), 1,
                 sets);
    }
    std::unordered_map<std::uint32_t, std::uint32_t> netOfRoot;
    for (int j = 0; j < m_Height; ++j)
        for (std::size_t r = rowStart[std::size_t(j)]; r < rowStart[std::size_t(j) + 1]; ++r) {
            const std::uint32_t root = sets.Find(std::uint32_t(r));
            // Nets are numbered from 1 in the order their first run is met in scan order. A net's
            // at is the centre of that run's first pixel; 0 is left for blank.
            auto [it, fresh] = netOfRoot.emplace(root, std::uint32_t(m_Nets.size() + 1));
            if (fresh) {
                COracleNet net;
                net.id = int(it->second);
                net.at = PixelCentre(runs[r].x0, j);
                m_Nets.push_back(net);
            }
            runs[r].net = it->second;
            // A net's pixel count is the sum of its runs' lengths.
            m_Nets[it->second - 1].pixels += std::size_t(runs[r].x1 - runs[r].x0 + 1);
        }
    // Name each net by the first shape found in it: its centre, or the middle
    // of a stroke, lies on its own copper.
    for (std::size_t i = 0; i < m_Shapes.size(); ++i) {
        // Shapes are taken in list order, so a net is named by the first shape whose middle lands
        // on it. A middle that falls in no net names nothing.
        const CDPoint middle = m_Shapes[i].Middle();
        const int net = NetAt(middle.x, middle.y);
        if (net > 0 && m_Nets[std::size_t(net - 1)].shape < 0)
            m_Nets[std::size_t(net - 1)].shape = int(i);
    }
}

void CIsolationOracle::DrawSweep()
{
    // The sweep uses the copper's origin, pixel and size, so swept and copper pixels match one to
    // one.
    const auto& items = m_Layer.items;
    const CDPoint origin = m_Copper->Origin();
    const double pixel = m_Copper->Pixel();
    const int width = m_Copper->Width(), height = m_Copper->Height();
    DrawInBands(
        width, height, items.size(),
        [&](std::size_t k, int& first, int& last) {
            // Coarse chords stray up to a mil inside the arc: one more mil.
            const std::vector<CDPoint> points = CutPolyline(*items[k], 1e9, 1.0);
            first = 1;
            last = 0;
            if (points.empty())
                return;
            double low = points[0].y, high = low;
            for (const CDPoint& p : points) {
                low = std::min(low, p.y);
                high = std::max(high, p.y);
            }
            first = std::max(0, FirstPixel(low - m_ToolRadius - 1.0, origin.y, pixel, height));
            last = std::min(height - 1, LastPixel(high + m_ToolRadius + 1.0, origin.y, pixel, height));
        },
        [&](std::size_t k, CBitRaster& band, int bandFirst) {
            // The cut is drawn as strokes of the tool radius along fine chords, with zero-length
            // chords as discs.
            const std::vector<CDPoint> points = CutPolyline(*items[k], 1e9, kSweepSag);
            COracleShape cut;
            cut.half = m_ToolRadius;
            for (std::size_t n = 0; n + 1 < points.size(); ++n) {
                cut.a = points[n];
                cut.b = points[n + 1];
                cut.kind = Length(cut.b - cut.a) > 0.0 ? COracleShape::Kind::Stroke : COracleShape::Kind::Disc;
                DrawShape(band, bandFirst, cut, origin, pixel, height);
            }
        },
        m_Swept);
}

CDPoint COracleCopper::PixelCentre(int i, int j) const
{
    return CDPoint(m_Origin.x + (i + 0.5) * m_Pixel, m_Origin.y + (j + 0.5) * m_Pixel);
}

bool COracleCopper::PixelOf(double x, double y, int& i, int& j) const
{
    // Pixel i covers [origin + i × pixel, origin + (i + 1) × pixel). A point off the raster, or
    // NaN, fails the test.
    const double fi = std::floor((x - m_Origin.x) / m_Pixel), fj = std::floor((y - m_Origin.y) / m_Pixel);
    if (!(fi >= 0 && fj >= 0 && fi < Width() && fj < Height()))
        return false;
    i = int(fi);
    j = int(fj);
    return true;
}

int COracleCopper::NetAt(double x, double y) const
{
    int i, j;
    if (!PixelOf(x, y, i, j))
        return 0;
    const COracleRun* run = m_Copper.RunAt(i, j);
    // 0 means off the raster or blank.
    return run ? int(run->net) : 0;
}

bool COracleCopper::CopperAt(double x, double y) const
{
    int i, j;
    return PixelOf(x, y, i, j) && m_Copper.RunAt(i, j);
}

bool CIsolationOracle::SweptAt(double x, double y) const
{
    int i, j;
    return PixelOf(x, y, i, j) && m_Swept.RunAt(i, j);
}

std::size_t COracleCopper::MemoryBytes() const
{
    // Capacities are counted, not sizes, so reserved room is included.
    return m_Copper.Bytes() + m_Shapes.capacity() * sizeof(COracleShape) + m_Nets.capacity() * sizeof(COracleNet);
}

std::size_t CIsolationOracle::MemoryBytes() const
{
    return m_Copper->MemoryBytes() + m_Swept.Bytes();
}

// ---- (a) clearance ----

namespace {

// The column of the pixel of a row nearest to u that lies in one of its
// runs (false when the row has none).
bool NearestInRuns(const COracleRun* row, std::size_t count, double u, double& column)
{
    const COracleRun* end = row + count;
    // The first run ending at or after u gives its nearest pixel: u itself when inside, rounded.
    // The run before it wins if its end is nearer. For example, runs 0..2 and 10..12 with u = 5.4
    // give 2 (3.4 away) over 10 (4.6 away).
    const COracleRun* it = std::lower_bound(row, end, u, [](const COracleRun& r, double x) { return r.x1 < x; });
    bool found = false;
    if (it != end) {
        column = std::clamp(std::round(u), double(it->x0), double(it->x1));
        found = true;
    }
    if (it != row && (!found || u - (it - 1)->x1 < std::fabs(column - u))) {
        column = (it - 1)->x1;
        found = true;
    }
    return found;
}

// The column of the pixel of a row nearest to u that lies in none of its
// runs; beyond the row every pixel is blank.
double NearestOutsideRuns(const COracleRun* row, std::size_t count, double u)
{
    // The two whole columns around u are tried. A column inside a run moves to the blank just past
    // that run on its own side, which may be -1 or width, beyond the row. For example, run 3..8
    // with u = 5.3 gives 2 (3.3 away) rather than 9.
    const COracleRun* end = row + count;
    double column = 0.0, best = std::numeric_limits<double>::infinity();
    // The nearest blank at or left of u, and at or right of it.
    const double below = std::floor(u);
    for (double c : {below, below + 1.0}) {
        const COracleRun* it =
            std::upper_bound(row, end, c, [](double x, const COracleRun& r) { return x < r.x0; });
        if (it != row && c <= (it - 1)->x1)
            c = c <= u ? (it - 1)->x0 - 1 : (it - 1)->x1 + 1;
        if (std::fabs(c - u) < best) {
            best = std::fabs(c - u);
            column = c;
        }
    }
    return column;
}

// A point's distance from rendered copper, measured to pixel centres and
// taken half a pixel less (see CheckClearance); `centre` is the distance of
// the nearest copper centre itself (below 0 inside: of the nearest blank
// one), `nearest` that centre. Nothing within `reach` (inside the copper,
// four times that, to tell how deep a cut goes): infinity outside the
// copper, -reach inside it.
double PixelDistance(const COracleCopper& copper, const CDPoint& p, double reach, double& centre, CDPoint& nearest)
{
    const double pixel = copper.Pixel();
    const CDPoint o = copper.Origin();
    // u and v are p in pixel-centre index units, so pixel (i, j) has its centre at exactly (i, j).
    const double u = (p.x - o.x) / pixel - 0.5, v = (p.y - o.y) / pixel - 0.5;
    const bool inside = copper.CopperAt(p.x, p.y);
    // Inside copper the search looks for the nearest blank pixel, four times as far.
    if (inside)
        reach *= 4.0;
    const double reachPixels = reach / pixel;
    double best2 = reachPixels * reachPixels;
    bool found = false;
    // Rows outside the raster have no runs: outside copper they are passed over, and inside copper
    // every column counts as blank.
    const int j0 = int(std::ceil(v - reachPixels)), j1 = int(std::floor(v + reachPixels));
    for (int j = j0; j <= j1; ++j) {
        const double dy = j - v;
        // Rows already farther than the best so far are skipped, so each find narrows the rows
        // left to search.
        if (dy * dy > best2)
            continue;
        std::size_t count;
        const COracleRun* row = copper.Copper().Row(j, count);
        double column;
        if (inside)
            column = NearestOutsideRuns(row, count, u);
        else if (!NearestInRuns(row, count, u, column))
            continue;
        const double d2 = (column - u) * (column - u) + dy * dy;
        if (d2 <= best2) {
            best2 = d2;
            found = true;
            nearest = CDPoint(o.x + (column + 0.5) * pixel, o.y + (j + 0.5) * pixel);
        }
    }
    if (!found) {
        nearest = p;
        centre = inside ? -reach : std::numeric_limits<double>::infinity();
        return centre;
    }
    const double d = std::sqrt(best2) * pixel;
    centre = inside ? -d : d;
    // Outside copper, for example, a copper centre 1.0 mil away at pixel 0.25 gives 0.875, with
    // centre 1.0.
    return inside ? -(d - pixel / 2) : d - pixel / 2;
}

}  // namespace

CClearanceReport CheckClearance(const CIsolationOracle& oracle, double required, double tolerance)
{
    // Applies the same tolerance to every segment.
    return CheckClearance(oracle, required, [tolerance](const CPathSegment&) { return tolerance; });
}

CClearanceReport CheckClearance(const CIsolationOracle& oracle, double required,
                                const std::function<double(const CPathSegment&)>& toleranceOf,
                                CClearanceAgainst against)
{
    CClearanceReport report;
    report.required = required;
    report.error = oracle.Error();
    if (!report.error.empty())
        return report;
    // Against the rendered raster, distances come from pixels and the shape index stays empty.
    // Otherwise the shapes' exact signed distances are used.
    const bool rendered = oracle.Rendered() && against == CClearanceAgainst::Copper;
    // Overdraw() scaled by the pixel size, in mil.
    const double overdraw = oracle.Board().Overdraw() * oracle.Pixel();
    const std::vector<COracleShape> noShapes;
    const std::vector<COracleShape>& shapes = rendered ? noShapes : oracle.Shapes();

    // Shapes by cells of a grid over the raster, each in every cell that its
    // box grown by the limit meets: a sample need look only in its own cell.
    // Nearer than `required` is looked for too, for the nearest approach.
    const double reach = std::max(required, 0.0) + oracle.Pixel();
    // The cell size is at least 8 mil and at least the reach, and large enough to keep cells near
    // 4,000,000. For example, a 20,000 × 20,000 raster at 0.25 mil needs only 2.5 mil, so 8 mil is
    // used.
    const double cell = std::max({kMinIndexCell, reach,
                                  std::sqrt(double(oracle.Width()) * oracle.Height() / kMaxIndexCells) *
                                      oracle.Pixel()});
    // The raster's lower-left corner, where cell (0, 0) begins.
    const CDPoint origin = oracle.PixelCentre(0, 0) - CDPoint(oracle.Pixel() / 2, oracle.Pixel() / 2);
    const int nx = int(std::ceil(oracle.Width() * oracle.Pixel() / cell)) + 1;
    const int ny = int(std::ceil(oracle.Height() * oracle.Pixel() / cell)) + 1;
    auto cellRange = [&](const COracleShape& s, int& i0, int& j0, int& i1, int& j1) {
        double x0, y0, x1, y1;
        ShapeBox(s, x0, y0, x1, y1);
        i0 = std::clamp(int(std::floor((x0 - reach - origin.x) / cell)), 0, nx - 1);
        i1 = std::clamp(int(std::floor((x1 + reach - origin.x) / cell)), 0, nx - 1);
        j0 = std::clamp(int(std::floor((y0 - reach - origin.y) / cell)), 0, ny - 1);
        j1 = std::clamp(int(std::floor((y1 + reach - origin.y) / cell)), 0, ny - 1);
    };
    // Counts are stored one slot ahead, so after the prefix sum start[c] to start[c + 1] is cell
    // c's range in members.
    std::vector<std::uint32_t> start(std::size_t(nx) * ny + 1, 0);
    for (const COracleShape& s : shapes) {
        int i0, j0, i1, j1;
        cellRange(s, i0, j0, i1, j1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                ++start[std::size_t(j) * nx + i + 1];
    }
    for (std::size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<std::uint32_t> members(start.back());
    // Each cell's fill cursor starts at its range's start.
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t n = 0; n < shapes.size(); ++n) {
        int i0, j0, i1, j1;
        cellRange(shapes[n], i0, j0, i1, j1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                members[fill[std::size_t(j) * nx + i]++] = std::uint32_t(n);
    }

    // Chords are cut no longer than a pixel, and samples are spaced a pixel apart along each
    // chord.
    const double step = oracle.Pixel();
    const auto& items = oracle.Layer().items;
    for (std::size_t n = 0; n < items.size(); ++n) {
        const double tolerance = toleranceOf(*items[n]);
        report.tolerance = std::max(report.tolerance, tolerance);
        const double limit = required - tolerance;  // a distance below this offends
        const std::vector<CDPoint> points = CIsolationOracle::CutPolyline(*items[n], step, kSweepSag);
        CClearanceViolation worst;
        // Starting at minus infinity makes the first offending sample the worst.
        worst.depth = -std::numeric_limits<double>::infinity();
        bool offends = false;
        // Counts a sample that comes too near; true when it is the worst
        // of the segment so far, noted as such.
        auto worse = [&](const CDPoint& p, double best, bool tooNear) {
            if (!tooNear)
                return false;
            ++report.badSamples;
            if (!(required - best > worst.depth))
                return false;
            worst.segment = n;
            worst.at = p;
            worst.distance = best;
            worst.depth = required - best;
            return true;
        };
        auto sampleRendered = [&](const CDPoint& p) {
            ++report.samples;
            double centre;
            CDPoint copperAt;
            const double best = PixelDistance(oracle.Board(), p, reach, centre, copperAt);
            report.nearest = std::min(report.nearest, best);
            // The test uses the distance between centres, not the half-pixel-reduced one, against
            // the limit less the overdraw. For example, required 10, tolerance 1 and overdraw 0.5
            // flag centres nearer than 8.5.
            if (worse(p, best, centre < limit - overdraw)) {
                worst.copper = copperAt;
                offends = true;
            }
        };
        auto sample = [&](const CDPoint& p) {
            if (rendered)
                return sampleRendered(p);
            ++report.samples;
            // Points beyond the raster clamp to edge cells. Since each shape is filed in every
            // cell its box grown by reach meets, any shape within reach of p is listed in p's
            // cell.
            const int i = std::clamp(int(std::floor((p.x - origin.x) / cell)), 0, nx - 1);
            const int j = std::clamp(int(std::floor((p.y - origin.y) / cell)), 0, ny - 1);
            const std::size_t c = std::size_t(j) * nx + i;
            double best = std::numeric_limits<double>::infinity();
            int nearest = -1;
            for (std::uint32_t m = start[c]; m < start[c + 1]; ++m) {
                const double d = shapes[members[m]].SignedDistance(p);
                if (d < best) {
                    best = d;
                    nearest = int(members[m]);
                }
            }
            report.nearest = std::min(report.nearest, best);
            if (worse(p, best, best < limit)) {
                worst.shape = nearest;
                // A cell with no shapes leaves best infinite, so nothing offends there.
                offends = nearest >= 0;
            }
        };
        // Each chord gives ceil(length / step) samples, starting at its start. The path's very
        // last point is sampled once after the loop.
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            const CDPoint a = points[k], d = points[k + 1] - a;
            const int pieces = std::max(1, int(std::ceil(Length(d) / step)));
            for (int t = 0; t < pieces; ++t)
                sample(CDPoint(a.x + d.x * t / pieces, a.y + d.y * t / pieces));
        }
        if (!points.empty())
            sample(points.back());
        // A segment gives at most one violation, at its deepest sample.
        if (offends)
            report.violations.push_back(worst);
    }
    // Deepest first; ties keep segment order.
    std::stable_sort(report.violations.begin(), report.violations.end(),
                     [](const CClearanceViolation& l, const CClearanceViolation& r) { return l.depth > r.depth; });
    return report;
}

// ---- (b) isolation ----

CIsolationReport CheckIsolation(const CIsolationOracle& oracle)
{
    CIsolationReport report;
    report.error = oracle.Error();
    report.nets = oracle.NetCount();
    if (!report.error.empty())
        return report;
    const int width = oracle.Width(), height = oracle.Height();
    const COracleRows& copper = oracle.Copper();
    const COracleRows& swept = oracle.Swept();

    // The unswept blank (neither copper nor swept) in 4-connected regions;
    // each region remembers the nets whose copper it touches, and where.
    struct CContact {
        std::uint32_t gap;
        std::uint32_t net;
        CDPoint at;
    };
    // Each row's blank runs (neither copper nor swept) become sets. Sets are joined 4-connected to
    // the previous row's runs, and each run notes the nets it touches. A region that touches two
    // nets means the sweep left them joined through blank.
    CUnionFind regions;
    std::vector<std::uint32_t> gapLength;
    std::vector<CContact> contacts;
    std::vector<CGapRun> prev, cur;
    std::uint32_t prevFirst = 0;
    std::vector<std::uint32_t> seen;
    for (int j = 0; j < height; ++j) {
        cur.clear();
        // Ids come from regions.Add in step with gapLength, so this row's first gap gets this
        // number.
        const std::uint32_t curFirst = std::uint32_t(gapLength.size());
        std::size_t runCount[3], sweptCount;
        const COracleRun* rows[3] = {copper.Row(j - 1, runCount[0]), copper.Row(j, runCount[1]),
                                     copper.Row(j + 1, runCount[2])};
        const COracleRun* sweptRow = swept.Row(j, sweptCount);
        auto netAt = [&](int i) {
            const COracleRun* run = copper.RunAt(i, j);
            return run ? run->net : 0u;
        };
        ForEachGap(rows[1], runCount[1], sweptRow, sweptCount, width, [&](int x0, int x1) {
            const std::uint32_t id = regions.Add();
            cur.push_back({x0, x1});
            gapLength.push_back(std::uint32_t(x1 - x0 + 1));
            // Each gap records a net once, however many sides touch it.
            seen.clear();
            auto touch = [&](std::uint32_t net, int i) {
                if (net == 0 || std::find(seen.begin(), seen.end(), net) != seen.end())
                    return;
                seen.push_back(net);
                contacts.push_back({id, net, oracle.PixelCentre(i, j)});
            };
            // The pixel left of the gap is copper or swept, since the gap is a maximal blank run.
            // Swept pixels give net 0 and are ignored.
            if (x0 > 0)
                touch(netAt(x0 - 1), x0);
            if (x1 + 1 < width)
                touch(netAt(x1 + 1), x1);
            // Copper in the rows above and below that shares an edge with the gap. Swept
            // neighbours there are joined through the region links, not here.
            for (int side : {0, 2}) {
                const COracleRun* runs = rows[side];
                const COracleRun* end = runs + runCount[side];
                // The first run that ends at or after x0, then each that
                // starts by x1: the runs above or below sharing an edge.
                const COracleRun* it =
                    std::lower_bound(runs, end, x0, [](const COracleRun& r, int x) { return r.x1 < x; });
                for (; it != end && it->x0 <= x1; ++it)
                    touch(it->net, std::max(x0, int(it->x0)));
            }
        });
        if (j > 0)
            LinkRows(prev.data(), prev.size(), prevFirst, cur.data(), cur.size(), curFirst, 0, regions);
        // Swapping makes this row the next one's previous; cur is cleared at the top of the loop.
        std::swap(prev, cur);
        prevFirst = curFirst;
    }

    // Nets per region, each with the first place it was touched.
    std::unordered_map<std::uint32_t, std::vector<std::pair<std::uint32_t, CDPoint>>> netsOfRegion;
    std::unordered_set<std::uint64_t> known;
    for (const CContact& c : contacts) {
        const std::uint32_t root = regions.Find(c.gap);
        // The key packs region and net, so each net is kept once per region, at its first contact
        // in scan order.
        if (known.insert((std::uint64_t(root) << 32) | c.net).second)
            netsOfRegion[root].emplace_back(c.net, c.at);
    }
    // Area is summed only for regions joining two or more nets.
    std::unordered_map<std::uint32_t, double> area;
    for (const auto& [root, nets] : netsOfRegion)
        if (nets.size() > 1)
            area[root] = 0.0;
    const double pixelArea = oracle.Pixel() * oracle.Pixel();
    for (std::uint32_t g = 0; g < gapLength.size(); ++g) {
        auto it = area.find(regions.Find(g));
        if (it != area.end())
            it->second += gapLength[g] * pixelArea;
    }
    // Keyed by the lower net then the higher net, so joins come out in net order. When several
    // regions join the same pair, the smallest is kept. For example, regions of 2 and 40 mil²
    // joining nets 3 and 7 give the 2 mil² one.
    std::map<std::pair<int, int>, CJoinedNets> joins;
    for (const auto& [root, nets] : netsOfRegion) {
        if (nets.size() < 2)
            continue;
        const double size = area[root];
        for (std::size_t a = 0; a < nets.size(); ++a)
            for (std::size_t b = a + 1; b < nets.size(); ++b) {
                auto first = nets[a], second = nets[b];
                if (second.first < first.first)
                    std::swap(first, second);
                CJoinedNets join{int(first.first), int(second.first), first.second, second.second, size};
                auto [it, fresh] = joins.emplace(std::make_pair(join.netA, join.netB), join);
                if (!fresh && size < it->second.area)
                    it->second = join;
            }
    }
    for (const auto& [key, join] : joins)
        report.joins.push_back(join);
    return report;
}

// ---- grown copper ----

COracleRows GrowCopper(const COracleCopper& copper, double by)
{
    const int width = copper.Width(), height = copper.Height();
    // Grows by a disc of radius by/pixel pixels; a negative amount grows nothing. The 1e-9 keeps
    // an exact radius such as √9 from rounding down.
    const double radius = std::max(0.0, by / copper.Pixel());
    const int reach = int(std::floor(radius + 1e-9));
    // How far a run grows sideways in a row d rows away.
    std::vector<int> sideways(std::size_t(reach) + 1);
    // sideways[d] is the disc's half-width d rows from its centre. For example, radius 3 gives 3,
    // 2, 2, 0.
    for (int d = 0; d <= reach; ++d)
        sideways[std::size_t(d)] = int(std::floor(std::sqrt(std::max(0.0, radius * radius - double(d) * d)) + 1e-9));
    COracleRows out;
    out.rowStart.assign(std::size_t(std::max(height, 0)) + 1, 0);
    std::vector<std::pair<int, int>> spans;
    for (int j = 0; j < height; ++j) {
        out.rowStart[std::size_t(j)] = out.runs.size();
        spans.clear();
        for (int d = -reach; d <= reach; ++d) {
            std::size_t count;
            const COracleRun* row = copper.Copper().Row(j + d, count);
            const int grow = sideways[std::size_t(std::abs(d))];
            for (std::size_t k = 0; k < count; ++k)
                spans.emplace_back(std::max(0, row[k].x0 - grow), std::min(width - 1, row[k].x1 + grow));
        }
        // Spans are sorted and merged, touching ones too, so the output keeps runs apart. Every
        // run's net is 0.
        std::sort(spans.begin(), spans.end());
        for (const auto& [x0, x1] : spans) {
            if (out.runs.size() > out.rowStart[std::size_t(j)] && x0 <= out.runs.back().x1 + 1)
                out.runs.back().x1 = std::max(out.runs.back().x1, x1);
            else
                out.runs.push_back({x0, x1, 0});
        }
    }
    out.rowStart[std::size_t(height)] = out.runs.size();
    return out;
}

// ---- clearing strokes ----

namespace {

// Stroke ends are floats of up to some 100,000 mil: a region's edge is met
// to within their rounding.
constexpr double kRegionSlack = 0.01;

struct CRowStroke {
    double y, low, high;
    std::size_t segment;
};

}  // namespace

// Every segment's points are checked against the region box. For each segment, the point farthest
// outside is reported when it lies beyond the slack, worst first. Straight horizontal strokes are
// then grouped into rows by exact height, and each row is held against the higher rows nearer than
// spacing less tolerance. Strokes within the same row are never compared with each other.
CClearingReport CheckClearingStrokes(const CPathRecord& layer, const CClearingRegion& region, double spacing,
                                     double tolerance)
{
    CClearingReport report;
    report.region = region;
    report.spacing = spacing;
    report.tolerance = tolerance;
    std::vector<CRowStroke> strokes;
    for (std::size_t n = 0; n < layer.items.size(); ++n) {
        const CPathSegment& s = *layer.items[n];
        COutsideStroke worst;
        for (const CDPoint& p : CIsolationOracle::CutPolyline(s, 1.0, kSweepSag)) {
            // How far the point lies beyond the box's farthest side; negative inside.
            const double beyond = std::max({region.minX - p.x, p.x - region.maxX, region.minY - p.y,
                                            p.y - region.maxY});
            if (beyond > worst.overshoot) {
                worst.overshoot = beyond;
                worst.at = p;
            }
        }
        if (worst.overshoot > kRegionSlack) {
            worst.segment = n;
            report.outside.push_back(worst);
        }
        // Only straight, unflagged strokes with equal heights count as rows.
        if (s.type == 0 && s.flag == 0 && s.y1 == s.y2)
            strokes.push_back({s.y1, std::min(s.x1, s.x2), std::max(s.x1, s.x2), n});
    }
    std::sort(report.outside.begin(), report.outside.end(),
              [](const COutsideStroke& a, const COutsideStroke& b) { return a.overshoot > b.overshoot; });

    // Rows by height, strokes of a row from the left; each stroke is held
    // against the strokes of the rows above it that lie nearer than needed.
    std::sort(strokes.begin(), strokes.end(), [](const CRowStroke& a, const CRowStroke& b) {
        return a.y != b.y ? a.y < b.y : a.low < b.low;
    });
    const double needed = spacing - tolerance;
    std::size_t row = 0;
    while (row < strokes.size()) {
        std::size_t rowEnd = row;
        while (rowEnd < strokes.size() && strokes[rowEnd].y == strokes[row].y)
            ++rowEnd;
        ++report.rows;
        // Rows are sorted by height, so the search stops at the first row far enough away.
        for (std::size_t other = rowEnd; other < strokes.size() && strokes[other].y - strokes[row].y < needed;
             ++other) {
            const CRowStroke& b = strokes[other];
            for (std::size_t k = row; k < rowEnd; ++k) {
                const CRowStroke& a = strokes[k];
                // Strokes that overlap in x are apart only by the rows' height difference. For
                // example, with needed 9.5, a stroke over 0..50 at y 0 and one over 40..100 at y 9
                // are 9 apart and crowded; one over 60..100 is √181 ≈ 13.45 away and fine.
                const double gap = std::max({0.0, b.low - a.high, a.low - b.high});
                const double distance = std::hypot(b.y - a.y, gap);
                if (distance < needed)
                    report.crowded.push_back({a.segment, b.segment, distance});
            }
        }
        row = rowEnd;
    }
    std::sort(report.crowded.begin(), report.crowded.end(),
              [](const CCrowdedStrokes& a, const CCrowdedStrokes& b) { return a.distance < b.distance; });
    return report;
}

std::string DescribeClearing(const CPathRecord& layer, const CClearingReport& report, std::size_t limit)
{
    std::ostringstream out;
    char text[240];
    const CClearingRegion& r = report.region;
    // A summary line comes first, then at most limit outside segments and limit crowded pairs, in
    // the reports' order.
    std::snprintf(text, sizeof text,
                  "region (%.2f, %.2f)-(%.2f, %.2f): %zu of %zu segments leave it; spacing %.3f mil less %.3f: "
                  "%zu pairs of strokes nearer, over %zu rows\n",
                  r.minX, r.minY, r.maxX, r.maxY, report.outside.size(), layer.items.size(), report.spacing,
                  report.tolerance, report.crowded.size(), report.rows);
    out << text;
    auto segment = [&](std::size_t n) {
        const CPathSegment& s = *layer.items[n];
        std::snprintf(text, sizeof text, "segment %zu (%.2f, %.2f)-(%.2f, %.2f)", n, s.x1, s.y1, s.x2, s.y2);
        return std::string(text);
    };
    for (std::size_t n = 0; n < report.outside.size() && n < limit; ++n) {
        const COutsideStroke& o = report.outside[n];
        std::snprintf(text, sizeof text, ": at (%.2f, %.2f) %.3f mil outside\n", o.at.x, o.at.y, o.overshoot);
        out << "  " << segment(o.segment) << text;
    }
    for (std::size_t n = 0; n < report.crowded.size() && n < limit; ++n) {
        const CCrowdedStrokes& c = report.crowded[n];
        std::snprintf(text, sizeof text, " %.3f mil apart\n", c.distance);
        out << "  " << segment(c.segmentA) << " and " << segment(c.segmentB) << text;
    }
    return out.str();
}

// ---- text ----

namespace {

std::string NetName(const CIsolationOracle& oracle, int id)
{
    const COracleNet& net = oracle.Net(id);
    char text[120];
    // A net named by a shape also gets that shape's description.
    std::snprintf(text, sizeof text, "net %d (%zu px, at (%.2f, %.2f))", id, net.pixels, net.at.x, net.at.y);
    std::string name = text;
    if (net.shape >= 0)
        name += " " + oracle.Shapes()[std::size_t(net.shape)].Describe();
    return name;
}

}  // namespace

// Violations are listed deepest first, up to limit. In shape mode the nearest shape is named; in
// raster mode the nearest pixel and its net are named.
std::string DescribeClearance(const CIsolationOracle& oracle, const CClearanceReport& report, std::size_t limit)
{
    std::ostringstream out;
    if (!report.error.empty())
        return "clearance not checked: " + report.error + "\n";
    char text[240];
    std::snprintf(text, sizeof text,
                  "clearance %.3f mil less %.3f: %zu of %zu segments offend (%zu of %zu samples)\n",
                  report.required, report.tolerance, report.violations.size(), oracle.Layer().items.size(),
                  report.badSamples, report.samples);
    out << text;
    for (std::size_t n = 0; n < report.violations.size() && n < limit; ++n) {
        const CClearanceViolation& v = report.violations[n];
        const CPathSegment& s = *oracle.Layer().items[v.segment];
        std::snprintf(text, sizeof text,
                      "  segment %zu type %d (%.2f, %.2f)-(%.2f, %.2f): at (%.2f, %.2f) %.3f mil from copper, "
                      "%.3f mil too near; ",
                      v.segment, s.type, s.x1, s.y1, s.x2, s.y2, v.at.x, v.at.y, v.distance, v.depth);
        out << text;
        if (v.shape >= 0) {
            out << oracle.Shapes()[std::size_t(v.shape)].Describe() << "\n";
        } else {
            // Inside the copper the pixel found is the nearest blank one;
            // deep inside, none was looked for that far.
            const bool inside = v.distance < 0.0;
            // PixelDistance leaves the copper point at the sample when it finds no blank pixel, so
            // the distance is how far the search reached.
            if (inside && v.copper.x == v.at.x && v.copper.y == v.at.y)
                std::snprintf(text, sizeof text, "no blank pixel within %.2f mil, in ", -v.distance);
            else
                std::snprintf(text, sizeof text, "%s at (%.2f, %.2f), in ",
                              inside ? "the nearest blank pixel" : "the nearest copper pixel", v.copper.x, v.copper.y);
            // Inside copper the sample's own net is named; outside, the net of the copper pixel
            // found.
            const int net = inside ? oracle.NetAt(v.at.x, v.at.y) : oracle.NetAt(v.copper.x, v.copper.y);
            out << text << (net > 0 ? NetName(oracle, net) : std::string("no net")) << "\n";
        }
    }
    return out.str();
}

std::string DescribeIsolation(const CIsolationOracle& oracle, const CIsolationReport& report, std::size_t limit)
{
    std::ostringstream out;
    if (!report.error.empty())
        return "isolation not checked: " + report.error + "\n";
    out << report.joins.size() << " pairs of " << report.nets << " nets left joined\n";
    char text[200];
    for (std::size_t n = 0; n < report.joins.size() && n < limit; ++n) {
        const CJoinedNets& j = report.joins[n];
        std::snprintf(text, sizeof text, "  through %.1f mil² of blank, touching at (%.2f, %.2f) and (%.2f, %.2f):\n",
                      j.area, j.atA.x, j.atA.y, j.atB.x, j.atB.y);
        out << text << "    " << NetName(oracle, j.netA) << "\n    " << NetName(oracle, j.netB) << "\n";
    }
    return out.str();
}

// ---- picture ----

bool WriteOracleImage(const CIsolationOracle& oracle, const std::string& path, const CClearanceReport* clearance,
                      const CIsolationReport* isolation, const COracleWindow& window)
{
    // Writes a binary PPM of the window, or of the whole raster when the window is empty. Each
    // picture pixel sums the raster pixels under it: red if any copper was swept, orange or purple
    // (joined nets) if at least half is copper, grey if at least half is swept, otherwise white.
    if (!oracle.Error().empty() || oracle.Width() == 0 || oracle.Height() == 0)
        return false;
    const double pixel = oracle.Pixel();
    const CDPoint low = oracle.PixelCentre(0, 0) - CDPoint(pixel / 2, pixel / 2);
    COracleWindow w = window;
    if (w.Empty()) {
        w.minX = low.x;
        w.minY = low.y;
        w.maxX = low.x + oracle.Width() * pixel;
        w.maxY = low.y + oracle.Height() * pixel;
    }
    // Picture pixels are never finer than raster pixels, and the long side is at most maxSide. For
    // example, a 1,000 × 500 mil window with maxSide 2,000 gives 0.5 mil and a 2,000 × 1,000
    // picture.
    const double scale = std::max(pixel, std::max(w.maxX - w.minX, w.maxY - w.minY) / std::max(1, w.maxSide));
    const int iw = std::max(1, int(std::ceil((w.maxX - w.minX) / scale)));
    const int ih = std::max(1, int(std::ceil((w.maxY - w.minY) / scale)));
    std::vector<unsigned char> image(std::size_t(iw) * ih * 3, 255);
    auto put = [&](int u, int v, unsigned char r, unsigned char g, unsigned char b) {
        if (u < 0 || v < 0 || u >= iw || v >= ih)
            return;
        unsigned char* p = &image[(std::size_t(v) * iw + u) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    auto toImage = [&](const CDPoint& p, int& u, int& v) {
        u = int(std::floor((p.x - w.minX) / scale));
        // Picture rows run down from the window's top.
        v = int(std::floor((w.maxY - p.y) / scale));
    };
    std::unordered_set<int> joined;
    if (isolation)
        for (const CJoinedNets& j : isolation->joins) {
            joined.insert(j.netA);
            joined.insert(j.netB);
        }
    // The raster pixels under each picture column: firstPixel[u] up to
    // firstPixel[u + 1] - 1.
    std::vector<int> firstPixel(std::size_t(iw) + 1);
    // The first raster column whose centre is at or after each picture column's left edge, clamped
    // to the raster.
    for (int u = 0; u <= iw; ++u)
        firstPixel[std::size_t(u)] =
            std::clamp(int(std::ceil((w.minX + u * scale - low.x) / pixel - 0.5)), 0, oracle.Width());
    const std::size_t columns = std::size_t(iw);
    std::vector<double> copperCount(columns), sweptCount(columns), cutCount(columns);
    std::vector<int> netOf(columns);
    // Adds the pixels x0..x1 of one raster row to the columns under them.
    auto add = [&](std::vector<double>& count, int x0, int x1, int net) {
        // The picture column holding x0 is found first, then columns are walked while they start
        // by x1. A column keeps the first net added to it.
        auto it = std::upper_bound(firstPixel.begin(), firstPixel.end(), x0);
        for (int u = std::max(0, int(it - firstPixel.begin()) - 1); u < iw && firstPixel[std::size_t(u)] <= x1; ++u) {
            const int lo = std::max(x0, firstPixel[std::size_t(u)]);
            const int hi = std::min(x1, firstPixel[std::size_t(u) + 1] - 1);
            if (hi < lo)
                continue;
            count[std::size_t(u)] += hi - lo + 1;
            if (net && !netOf[std::size_t(u)])
                netOf[std::size_t(u)] = net;
        }
    };
    for (int v = 0; v < ih; ++v) {
        std::fill(copperCount.begin(), copperCount.end(), 0.0);
        std::fill(sweptCount.begin(), sweptCount.end(), 0.0);
        std::fill(cutCount.begin(), cutCount.end(), 0.0);
        std::fill(netOf.begin(), netOf.end(), 0);
        // Raster rows whose centres fall in picture row v's band of heights.
        const int j0 = std::max(0, int(std::ceil((w.maxY - (v + 1) * scale - low.y) / pixel - 0.5)));
        const int j1 = std::min(oracle.Height(), int(std::ceil((w.maxY - v * scale - low.y) / pixel - 0.5))) - 1;
        for (int j = j0; j <= j1; ++j) {
            std::size_t nc, ns;
            const COracleRun* c = oracle.Copper().Row(j, nc);
            const COracleRun* s = oracle.Swept().Row(j, ns);
            for (std::size_t k = 0; k < nc; ++k)
                add(copperCount, c[k].x0, c[k].x1, int(c[k].net));
            for (std::size_t k = 0; k < ns; ++k)
                add(sweptCount, s[k].x0, s[k].x1, 0);
            // Two-pointer overlap of copper and swept runs; the run that ends first moves on.
            for (std::size_t a = 0, b = 0; a < nc && b < ns;) {
                const int lo = std::max(c[a].x0, s[b].x0), hi = std::min(c[a].x1, s[b].x1);
                if (lo <= hi)
                    add(cutCount, lo, hi, 0);
                c[a].x1 < s[b].x1 ? ++a : ++b;
            }
        }
        const double rows = std::max(0, j1 - j0 + 1);
        for (int u = 0; u < iw; ++u) {
            const double total = rows * (firstPixel[std::size_t(u) + 1] - firstPixel[std::size_t(u)]);
            // A picture pixel with no raster pixels under it stays white.
            if (total <= 0)
                continue;
            // A cut counts over copper, and copper over sweep.
            if (cutCount[std::size_t(u)] > 0)
                put(u, v, 220, 0, 0);
            else if (2 * copperCount[std::size_t(u)] >= total)
                joined.count(netOf[std::size_t(u)]) ? put(u, v, 150, 60, 200) : put(u, v, 240, 150, 40);
            else if (2 * sweptCount[std::size_t(u)] >= total)
                put(u, v, 190, 190, 190);
        }
    }
    // Centre lines only where they leave the sweep round them visible.
    for (const auto& seg : oracle.Layer().items) {
        // Centre lines are drawn only when a picture pixel is no wider than the tool radius.
        if (scale > oracle.ToolRadius())
            break;
        const std::vector<CDPoint> points = CIsolationOracle::CutPolyline(*seg, scale, kSweepSag);
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            const CDPoint a = points[k], d = points[k + 1] - a;
            // Points are plotted every half picture pixel, so the line has no gaps.
            const int pieces = std::max(1, int(std::ceil(2 * Length(d) / scale)));
            for (int t = 0; t <= pieces; ++t) {
                int u, v;
                toImage(CDPoint(a.x + d.x * t / pieces, a.y + d.y * t / pieces), u, v);
                put(u, v, 0, 0, 0);
            }
        }
    }
    auto cross = [&](const CDPoint& p, unsigned char r, unsigned char g, unsigned char b) {
        int u, v;
        toImage(p, u, v);
        // A nine-pixel diagonal cross; pixels off the picture are dropped.
        for (int k = -4; k <= 4; ++k) {
            put(u + k, v + k, r, g, b);
            put(u + k, v - k, r, g, b);
        }
    };
    if (clearance)
        for (const CClearanceViolation& v : clearance->violations)
            cross(v.at, 0, 170, 0);
    if (isolation)
        for (const CJoinedNets& j : isolation->joins) {
            cross(j.atA, 0, 60, 255);
            cross(j.atB, 0, 60, 255);
        }
    std::ofstream out(path, std::ios::binary);
    // The PPM header gives width, height and a maximum of 255. The result is false when the open
    // or the write failed.
    out << "P6\n" << iw << " " << ih << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    return bool(out);
}
