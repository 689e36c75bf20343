// Random drawings through DXF to Gerber, judged by the reference renderer:
// each drawing mixes every entity the conversion takes (LINE, ARC, CIRCLE,
// wide and zero-width LWPOLYLINEs and POLYLINEs with bulges of both signs,
// open and closed, widths given once or vertex by vertex, spline-fitted
// POLYLINEs, pads drawn as polylines, SOLIDs, some seen from below), on the
// top layer and its sub-layers, in mil, mm or inch, by the origin or far
// from it, with holes on a drill layer and entities on layers no role takes.
// gerbv must read the written .top and .drl clean, and its pictures of them
// must be the drawing's own, painted here from the DXF meaning of each
// entity, to within two pixels (gerbv snaps the ends of strokes to whole
// pixels).
//
// What the drawing means, where the conversion makes a choice of its own: a
// wide polyline is a round stroke (round ends and joins, as a track of a
// round aperture), each segment as wide as its vertex gives (a width of 0
// there gives way to the polyline's), a segment of no width in it and a
// LINE or ARC a hairline, a CIRCLE on copper a pad, a closed polyline of no
// width a filled area and an open one a hairline, a SOLID the quadrilateral
// of its corners 1, 2, 4, 3 (two lobes when they make a bow tie). Not drawn,
// because the drawing does not say what copper they are: outlines that
// cross themselves, segments whose width changes along them, arcs between
// equal points, and ARCs that end where they start.
//
// A few drawings by default; ORDUNE_DXF_RANDOM_DRAWINGS=N runs N of them
// (from seed ORDUNE_DXF_RANDOM_SEED, 1 by default), and with
// ORDUNE_DXF_RANDOM_KEEP=<folder> the files of a drawing that fails are
// kept there, with a picture of where the two differ.
#include "exchange_qt/gerbv_fixture.h"
#include "resource_ids.h"
#include "support/env_number.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// The same numbers from a seed on every standard library.
class CRandom {
public:
    explicit CRandom(unsigned seed) : m_Engine(seed) {}
    double Uniform(double a, double b) { return a + (b - a) * (double(m_Engine()) / 4294967296.0); }
    int Below(int n) { return int(m_Engine() % std::uint32_t(n)); }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    double Sign() { return Chance(0.5) ? 1.0 : -1.0; }

private:
    std::mt19937 m_Engine;
};

struct CUnit {
    const char* name;   // as the settings dialog offers it
    double milPerUnit;
    int decimals;       // written to 1/1000 mil or finer
};
const CUnit kUnits[] = {{"mil", 1.0, 3}, {"mm", 39.37007874, 5}, {"Inch", 1000.0, 6}};

using CPath = std::vector<CMilPoint>;

// A part of what a file must show, and where, for the failure report.
struct CShape {
    std::string what;
    double x0, y0, x1, y1;
    std::function<void(CReferencePicture&)> paint;
};

CShape MakeShape(const std::string& what, const CPath& extent, double margin,
                 std::function<void(CReferencePicture&)> paint)
{
    CShape s{what, 1e300, 1e300, -1e300, -1e300, std::move(paint)};
    for (const CMilPoint& p : extent) {
        s.x0 = std::min(s.x0, p.x - margin);
        s.y0 = std::min(s.y0, p.y - margin);
        s.x1 = std::max(s.x1, p.x + margin);
        s.y1 = std::max(s.y1, p.y + margin);
    }
    return s;
}

// The points of the arc of a DXF bulge from p to q (p and q included): its
// included angle is 4 atan(bulge), counter-clockwise for a positive bulge.
// Without a bulge, or between equal points, the straight segment. Points
// close enough that no chord strays `stray` mil from the arc.
CPath BulgePath(CMilPoint p, CMilPoint q, double bulge, double stray = 0.02)
{
    const double dx = q.x - p.x, dy = q.y - p.y, chord = std::hypot(dx, dy);
    if (bulge == 0.0 || chord == 0.0)
        return {p, q};
    const double sweep = 4.0 * std::atan(bulge);
    // The centre lies on the chord's left for a counter-clockwise arc of
    // less than half a turn: (chord / 2) cot(sweep / 2) along the normal.
    const double along = chord / 2.0 / std::tan(sweep / 2.0);
    const CMilPoint c{(p.x + q.x) / 2.0 - dy / chord * along,
                      (p.y + q.y) / 2.0 + dx / chord * along};
    const double r = std::hypot(p.x - c.x, p.y - c.y);
    const double a0 = std::atan2(p.y - c.y, p.x - c.x);
    const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - stray / r));
    const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / step)));
    CPath path{p};
    for (int k = 1; k < pieces; ++k) {
        const double a = a0 + sweep * k / pieces;
        path.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    path.push_back(q);
    return path;
}

CPath CirclePath(CMilPoint c, double r, double from, double sweep)
{
    const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - 0.02 / r));
    const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / step)));
    CPath path;
    for (int k = 0; k <= pieces; ++k) {
        const double a = from + sweep * k / pieces;
        path.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return path;
}

// Whether two segments come closer than `gap`.
bool SegmentsNear(CMilPoint a, CMilPoint b, CMilPoint c, CMilPoint d, double gap)
{
    auto cross = [](CMilPoint o, CMilPoint p, CMilPoint q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)))
        return true;
    auto toSegment = [](CMilPoint p, CMilPoint s, CMilPoint e) {
        const double dx = e.x - s.x, dy = e.y - s.y, len2 = dx * dx + dy * dy;
        const double t =
            len2 > 0 ? std::clamp(((p.x - s.x) * dx + (p.y - s.y) * dy) / len2, 0.0, 1.0) : 0;
        return std::hypot(p.x - (s.x + t * dx), p.y - (s.y + t * dy));
    };
    return std::min({toSegment(a, c, d), toSegment(b, c, d), toSegment(c, a, b),
                     toSegment(d, a, b)}) < gap;
}

// Whether a closed outline keeps `gap` between any two of its parts that
// lie more than 30 mil apart along it: one that crosses or nearly touches
// itself has no one inside.
bool KeepsClear(const CPath& outline, double gap)
{
    const std::size_t n = outline.size();
    std::vector<double> along{0.0};
    for (std::size_t k = 0; k < n; ++k) {
        const CMilPoint& p = outline[k];
        const CMilPoint& q = outline[(k + 1) % n];
        along.push_back(along.back() + std::hypot(q.x - p.x, q.y - p.y));
    }
    const double round = along.back();
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t l = k + 2; l < n; ++l) {
            if (k == 0 && l == n - 1)
                continue;
            // Parts close along the outline only must not cross.
            const double between =
                std::min(along[l] - along[k + 1], round - along[l + 1] + along[k]);
            if (SegmentsNear(outline[k], outline[k + 1], outline[l], outline[(l + 1) % n],
                             between > 30.0 ? gap : 0.0))
                return false;
        }
    return true;
}

struct CRandomDrawing {
    std::string unit;
    CBoardWindow window;   // 1200 by 1000 mil, where the drawing lies
    std::vector<std::string> entities;
    std::vector<CShape> top, holes;
};

class CDrawingMaker {
public:
    explicit CDrawingMaker(unsigned seed) : m_Random(seed), m_Unit(kUnits[seed % 3]) {}

    CRandomDrawing Make()
    {
        m_Drawing.unit = m_Unit.name;
        // Mostly by the origin; now and then across it, or some way off.
        const double offsets[] = {0, 0, -600, 25000, -31000};
        const double left = offsets[m_Random.Below(5)], bottom = offsets[m_Random.Below(5)];
        m_Drawing.window = {left, bottom, 1200, 1000, 500};
        Circle("TOP", true);
        for (int k = m_Random.Below(4); k > 0; --k)
            Line(TopLayer(), true);
        if (m_Random.Chance(0.4))
            LineChain();
        for (int k = m_Random.Below(4); k > 0; --k)
            Arc(TopLayer(), true);
        for (int k = m_Random.Below(4); k > 0; --k)
            Circle(TopLayer(), true);
        for (int k = m_Random.Below(4); k > 0; --k)
            WidePolyline(TopLayer(), false, true);
        for (int k = m_Random.Below(3); k > 0; --k)
            WidePolyline(TopLayer(), true, true);
        for (int k = m_Random.Below(3); k > 0; --k)
            Outline(TopLayer(), false, true);
        for (int k = m_Random.Below(2); k > 0; --k)
            Outline(TopLayer(), true, true);
        for (int k = m_Random.Below(3); k > 0; --k)
            Solid(TopLayer(), true);
        // Nothing of the layers no role takes reaches the top copper.
        for (int k = m_Random.Below(3); k > 0; --k) {
            const char* layers[] = {"NOTES", "BOT", "TOP_11", "DRILL"};
            const std::string layer = layers[m_Random.Below(4)];
            switch (m_Random.Below(5)) {
            case 0: Line(layer, false); break;
            case 1: Arc(layer, false); break;
            case 2: WidePolyline(layer, m_Random.Chance(0.5), false); break;
            case 3: Outline(layer, m_Random.Chance(0.5), false); break;
            default: Solid(layer, false); break;
            }
        }
        Holes();
        // In an order of their own.
        auto& e = m_Drawing.entities;
        for (std::size_t k = e.size(); k > 1; --k)
            std::swap(e[k - 1], e[std::size_t(m_Random.Below(int(k)))]);
        return std::move(m_Drawing);
    }

private:
    // A number as the drawing writes it, and its value as read back: for a
    // length, the mil it stands for.
    struct CNumber {
        std::string text;
        double value;
    };
    CNumber Length(double mil)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", m_Unit.decimals, mil / m_Unit.milPerUnit);
        return {text, std::strtod(text, nullptr) * m_Unit.milPerUnit};
    }
    static CNumber Plain(double value, int decimals)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        return {text, std::strtod(text, nullptr)};
    }

    std::string TopLayer()
    {
        return m_Random.Chance(0.25) ? "TOP_" + std::to_string(1 + m_Random.Below(10)) : "TOP";
    }

    CMilPoint Somewhere(double margin = 150)
    {
        const CBoardWindow& w = m_Drawing.window;
        return {w.left + m_Random.Uniform(margin, w.width - margin),
                w.bottom + m_Random.Uniform(margin, w.height - margin)};
    }
    CMilPoint Inside(CMilPoint p, double margin = 100)
    {
        const CBoardWindow& w = m_Drawing.window;
        return {std::clamp(p.x, w.left + margin, w.left + w.width - margin),
                std::clamp(p.y, w.bottom + margin, w.bottom + w.height - margin)};
    }

    // An entity seen from below (extrusion 0, 0, -1) has its x mirrored: its
    // own coordinates are written with -x, and its picture is theirs
    // mirrored back.
    static void AddExtrusion(DxfPairs& pairs, bool below)
    {
        if (below)
            pairs.insert(pairs.end(), {{210, "0.0"}, {220, "0.0"}, {230, "-1.0"}});
    }
    static CPath Seen(CPath path, bool below)
    {
        if (below)
            for (CMilPoint& p : path)
                p.x = -p.x;
        return path;
    }

    void Top(bool shown, CShape shape)
    {
        if (shown)
            m_Drawing.top.push_back(std::move(shape));
    }

    void Hairline(bool shown, const std::string& what, const CPath& path)
    {
        Top(shown, MakeShape(what, path, 2, [path](CReferencePicture& p) { p.Stroke(path, 1.0); }));
    }

    void Line(const std::string& layer, bool shown)
    {
        const CMilPoint a = Somewhere();
        const double angle = m_Random.Uniform(0, 2 * kPi), length = m_Random.Uniform(20, 600);
        LineFromTo(layer, shown, a,
                   {a.x + length * std::cos(angle), a.y + length * std::sin(angle)});
    }

    void LineFromTo(const std::string& layer, bool shown, CMilPoint a, CMilPoint b)
    {
        const CNumber x1 = Length(a.x), y1 = Length(a.y), x2 = Length(b.x), y2 = Length(b.y);
        DxfPairs pairs{{8, layer}, {10, x1.text}, {20, y1.text}, {30, "0"},
                       {11, x2.text}, {21, y2.text}, {31, "0"}};
        // A LINE's ends are the drawing's, whatever its extrusion.
        AddExtrusion(pairs, m_Random.Chance(0.1));
        m_Drawing.entities.push_back(DxfEntity("LINE", pairs));
        Hairline(shown, "LINE on " + layer, {{x1.value, y1.value}, {x2.value, y2.value}});
    }

    // Lines of a sub-layer that meet end to end, one of them also drawn
    // again the other way round, one ending a hair short of the next.
    void LineChain()
    {
        const std::string layer = "TOP_" + std::to_string(1 + m_Random.Below(10));
        CMilPoint at = Somewhere(250);
        std::vector<std::pair<CMilPoint, CMilPoint>> lines;
        for (int k = 2 + m_Random.Below(4); k > 0; --k) {
            const double angle = m_Random.Uniform(0, 2 * kPi), length = m_Random.Uniform(30, 200);
            const CMilPoint next{at.x + length * std::cos(angle), at.y + length * std::sin(angle)};
            lines.push_back({at, next});
            at = next;
        }
        if (m_Random.Chance(0.5)) {
            const auto& again = lines[std::size_t(m_Random.Below(int(lines.size())))];
            lines.push_back({again.second, again.first});
        }
        if (m_Random.Chance(0.5))
            lines.back().second.x += 0.5;
        for (const auto& [a, b] : lines)
            LineFromTo(layer, true, a, b);
    }

    void Arc(const std::string& layer, bool shown)
    {
        const bool below = m_Random.Chance(0.15);
        CMilPoint c = Somewhere();
        double radius = m_Random.Uniform(20, 300);
        double from = m_Random.Uniform(0, 360), sweep = m_Random.Uniform(3, 357);
        // Now and then a sweep too short to see: a tiny arc.
        if (m_Random.Chance(0.05))
            sweep = std::pow(10.0, -m_Random.Uniform(3, 6));
        // Now and then a little of a large circle whose centre lies off the
        // window, through a point of it. (Not farther off: the job loader
        // refuses an arc whose centre lies 2 inches beyond the board.)
        if (m_Random.Chance(0.2)) {
            radius = m_Random.Uniform(500, 1800);
            sweep = m_Random.Uniform(200, 1000) / radius * 180 / kPi;
            const double at = m_Random.Uniform(0, 360);
            c = {c.x - radius * std::cos(at * kPi / 180), c.y - radius * std::sin(at * kPi / 180)};
            from = std::fmod(at - sweep * m_Random.Uniform(0, 1) + 360.0, 360.0);
        }
        const CNumber cx = Length(below ? -c.x : c.x), cy = Length(c.y);
        const CNumber r = Length(radius);
        // Angles as writers give them: mostly within a turn, some not.
        double a1 = from, a2 = std::fmod(from + sweep, 360.0);
        if (m_Random.Chance(0.2))
            a2 = from + sweep;
        if (m_Random.Chance(0.1)) {
            a1 -= 360.0;
            a2 -= 360.0;
        }
        const CNumber start = Plain(a1, 9), end = Plain(a2, 9);
        DxfPairs pairs{{8, layer}, {10, cx.text}, {20, cy.text}, {30, "0"}, {40, r.text},
                       {50, start.text}, {51, end.text}};
        AddExtrusion(pairs, below);
        m_Drawing.entities.push_back(DxfEntity("ARC", pairs));
        double turn = std::fmod(end.value - start.value, 360.0);
        if (turn < 0)
            turn += 360.0;
        Hairline(shown, "ARC on " + layer,
                 Seen(CirclePath({cx.value, cy.value}, r.value, start.value * kPi / 180,
                                 turn * kPi / 180),
                      below));
    }

    void Circle(const std::string& layer, bool shown)
    {
        const bool below = m_Random.Chance(0.15);
        const CMilPoint c = Somewhere();
        const CNumber cx = Length(below ? -c.x : c.x), cy = Length(c.y);
        const CNumber r = Length(m_Random.Uniform(6, 60));
        DxfPairs pairs{{8, layer}, {10, cx.text}, {20, cy.text}, {30, "0"}, {40, r.text}};
        AddExtrusion(pairs, below);
        m_Drawing.entities.push_back(DxfEntity("CIRCLE", pairs));
        const CMilPoint centre = Seen({{cx.value, cy.value}}, below)[0];
        const double radius = r.value;
        Top(shown, MakeShape("CIRCLE on " + layer, {centre}, radius,
                             [=](CReferencePicture& p) { p.Disc(centre, radius); }));
    }

    struct CVertex {
        CNumber x, y, bulge;
        CNumber width;   // given at the vertex (40 and 41) when it has a text
    };

    CVertex Vertex(CMilPoint p, double bulge, bool below)
    {
        return {Length(below ? -p.x : p.x), Length(p.y), Plain(bulge, 8), {}};
    }

    // A pad as CAD programs draw one with a polyline about `c`: a circle of
    // two half turns, or an oblong with round ends; either way round.
    std::vector<CVertex> Pad(CMilPoint c, bool below)
    {
        const double r = m_Random.Uniform(10, 80), half = m_Random.Uniform(10, 100);
        const double a = m_Random.Uniform(0, 2 * kPi), turn = m_Random.Sign();
        const CMilPoint u{std::cos(a), std::sin(a)}, n{-u.y * turn, u.x * turn};
        auto at = [&](double along, double across) {
            return CMilPoint{c.x + u.x * along + n.x * across, c.y + u.y * along + n.y * across};
        };
        if (m_Random.Chance(0.5))
            return {Vertex(at(-r, 0), turn, below), Vertex(at(r, 0), turn, below)};
        return {Vertex(at(-half, -r), 0, below), Vertex(at(half, -r), turn, below),
                Vertex(at(half, r), 0, below), Vertex(at(-half, r), turn, below)};
    }

    // The vertices in the entity's own coordinates, `below` mirrored.
    std::vector<CVertex> Vertices(const CPath& points, bool below, double bulgeChance, double most)
    {
        std::vector<CVertex> vertices;
        for (const CMilPoint& p : points) {
            // Now and then an arc of nearly a whole turn, or one that is
            // all but straight.
            const double size = !m_Random.Chance(bulgeChance) ? 0.0
                                : m_Random.Chance(0.1)        ? m_Random.Uniform(2, 8)
                                : m_Random.Chance(0.05)       ? m_Random.Uniform(1e-6, 0.01)
                                                              : m_Random.Uniform(0.05, most);
            const double b = size * m_Random.Sign();
            vertices.push_back(Vertex(p, b, below));
        }
        return vertices;
    }

    // The path through the vertices, segment after segment, each with the
    // bulge of the vertex it leaves, and back to the first when closed.
    static CPath VertexPath(const std::vector<CVertex>& v, bool closed, bool below,
                            double stray = 0.02)
    {
        CPath path;
        const std::size_t n = v.size(), segments = closed ? n : n - 1;
        for (std::size_t k = 0; k < segments; ++k) {
            const CVertex& p = v[k];
            const CVertex& q = v[(k + 1) % n];
            CPath piece =
                BulgePath({p.x.value, p.y.value}, {q.x.value, q.y.value}, p.bulge.value, stray);
            path.insert(path.end(), piece.begin() + (path.empty() ? 0 : 1), piece.end());
        }
        return Seen(path, below);
    }

    // The entity: an LWPOLYLINE with `width` as its constant width (none
    // when empty), or a POLYLINE and its VERTEXes with `width` as the
    // default width; the vertices' own widths where they have one.
    void AddPolyline(bool heavy, const std::string& layer, int flags, const std::string& width,
                     const std::vector<CVertex>& v, bool below)
    {
        if (!heavy) {
            DxfPairs pairs{{8, layer}, {90, std::to_string(v.size())}, {70, std::to_string(flags)}};
            if (!width.empty())
                pairs.push_back({43, width});
            for (const CVertex& p : v) {
                pairs.insert(pairs.end(), {{10, p.x.text}, {20, p.y.text}});
                if (!p.width.text.empty())
                    pairs.insert(pairs.end(), {{40, p.width.text}, {41, p.width.text}});
                if (p.bulge.value != 0.0)
                    pairs.push_back({42, p.bulge.text});
            }
            AddExtrusion(pairs, below);
            m_Drawing.entities.push_back(DxfEntity("LWPOLYLINE", pairs));
            return;
        }
        // Now and then spline-fitted (flags 4): its vertices (70 = 8) among
        // the control points of its frame (70 = 16), which are not drawn.
        const bool frame = m_Random.Chance(0.15);
        DxfPairs header{{8, layer}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}};
        if (!width.empty())
            header.insert(header.end(), {{40, width}, {41, width}});
        header.push_back({70, std::to_string(frame ? flags | 4 : flags)});
        AddExtrusion(header, below);
        std::string text = DxfEntity("POLYLINE", header);
        for (const CVertex& p : v) {
            if (frame && m_Random.Chance(0.5)) {
                const CMilPoint c = Somewhere();
                text += DxfEntity("VERTEX", {{8, layer}, {10, Length(below ? -c.x : c.x).text},
                                             {20, Length(c.y).text}, {30, "0"}, {70, "16"}});
            }
            DxfPairs vertex{{8, layer}, {10, p.x.text}, {20, p.y.text}, {30, "0"}};
            if (frame)
                vertex.push_back({70, "8"});
            if (!p.width.text.empty())
                vertex.insert(vertex.end(), {{40, p.width.text}, {41, p.width.text}});
            if (p.bulge.value != 0.0 || m_Random.Chance(0.3))
                vertex.push_back({42, p.bulge.text});
            text += DxfEntity("VERTEX", vertex);
        }
        m_Drawing.entities.push_back(text + DxfEntity("SEQEND", {{8, layer}}));
    }

    // A stroke through 2 to 6 points, open or closed (flags 0, 1, 128, 129),
    // arcs bulging either way, now and then a point given twice (straight
    // to it: an arc between equal points is none). Its width given once,
    // or now and then at each vertex: each segment as wide as the vertex it
    // leaves, some of them of no width (a thin line, as a LINE); now and
    // then open and of no width at all, a thin line through its points.
    void WidePolyline(const std::string& layer, bool heavy, bool shown)
    {
        const bool below = m_Random.Chance(0.15);
        CPath points{Somewhere()};
        for (int k = 1 + m_Random.Below(5); k > 0; --k) {
            const double angle = m_Random.Uniform(0, 2 * kPi), length = m_Random.Uniform(30, 250);
            const CMilPoint& at = points.back();
            points.push_back(m_Random.Chance(0.05)
                                 ? at
                                 : Inside({at.x + length * std::cos(angle),
                                           at.y + length * std::sin(angle)}));
        }
        int flags = (m_Random.Chance(0.5) ? 1 : 0) | (m_Random.Chance(0.3) ? 128 : 0);
        std::vector<CVertex> v = Vertices(points, below, 0.5, 2.0);
        for (std::size_t k = 0; k + 1 < points.size(); ++k)
            if (points[k].x == points[k + 1].x && points[k].y == points[k + 1].y)
                v[k].bulge = Plain(0, 8);
        // Now and then the ring round a pad.
        if (m_Random.Chance(0.1)) {
            v = Pad(points[0], below);
            flags |= 1;
        }
        const bool closed = flags & 1;
        const std::size_t n = v.size(), segments = closed ? n : n - 1;
        const CNumber width = Length(m_Random.Uniform(6, 60));
        // Now and then an open one of no width at all: a thin line.
        const bool thin = !closed && m_Random.Chance(0.15);
        const bool perVertex = !thin && m_Random.Chance(0.25);
        // With widths at the vertices, a POLYLINE may still give its default
        // width for the vertices that give none; an LWPOLYLINE's is 0.
        const bool withDefault = perVertex && heavy && m_Random.Chance(0.5);
        if (perVertex) {
            const CNumber other = Length(m_Random.Uniform(6, 60)), none = Length(0);
            for (std::size_t k = 0; k < n; ++k) {
                const int pick = k == 0 ? 0 : m_Random.Below(5);
                v[k].width = pick <= 1 ? width : pick == 2 ? other : pick == 3 ? none : CNumber{};
            }
        }
        AddPolyline(heavy, layer, flags,
                    thin ? (m_Random.Chance(0.5) ? "" : "0") : !perVertex || withDefault ? width.text : "", v,
                    below);
        // A vertex width of 0 gives way to the polyline's own width.
        auto widthOf = [&](const CVertex& p) {
            return thin                          ? 0.0
                   : perVertex && p.width.value > 0 ? p.width.value
                   : !perVertex || withDefault  ? width.value
                                                : 0.0;
        };
        std::vector<std::pair<CPath, double>> strokes;
        CPath extent;
        for (std::size_t k = 0; k < segments; ++k) {
            const CVertex& p = v[k];
            const CVertex& q = v[(k + 1) % n];
            const CPath piece = Seen(
                BulgePath({p.x.value, p.y.value}, {q.x.value, q.y.value}, p.bulge.value), below);
            const double w = widthOf(p);
            strokes.push_back({piece, w > 0 ? w / 2 : 1.0});
            extent.insert(extent.end(), piece.begin(), piece.end());
        }
        Top(shown, MakeShape(std::string(heavy ? "POLYLINE" : "LWPOLYLINE") + " flags " +
                                 std::to_string(flags) + (perVertex ? " vertex widths" : "") +
                                 " on " + layer,
                             extent, 30, [strokes](CReferencePicture& p) {
                                 for (const auto& [path, r] : strokes)
                                     p.Stroke(path, r);
                             }));
    }

    // A closed outline of no width round a point, 3 to 8 corners, arcs
    // bulging either way; drawn again until it keeps clear of itself.
    void Outline(const std::string& layer, bool heavy, bool shown)
    {
        const bool below = m_Random.Chance(0.15);
        const CMilPoint c = Somewhere(200);
        const int n = 3 + m_Random.Below(6);
        std::vector<CVertex> v;
        if (m_Random.Chance(0.25))
            v = Pad(c, below);
        for (int attempt = 0; v.empty(); ++attempt) {
            CPath points;
            std::vector<double> angles;
            for (int k = 0; k < n; ++k)
                angles.push_back(m_Random.Uniform(0, 2 * kPi));
            std::sort(angles.begin(), angles.end());
            const bool clockwise = m_Random.Chance(0.5);
            for (int k = 0; k < n; ++k) {
                const double a = clockwise ? -angles[std::size_t(k)] : angles[std::size_t(k)];
                const double r = m_Random.Uniform(40, 200);
                points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
            }
            v = Vertices(points, below, attempt < 20 ? 0.5 : 0.0, 1.2);
            if (!KeepsClear(VertexPath(v, true, below, 0.5), 3.0))
                v.clear();
        }
        const int flags = m_Random.Chance(0.7) ? 1 : 129;
        // No width, or one of 0 given.
        AddPolyline(heavy, layer, flags, m_Random.Chance(0.5) ? "0" : "", v, below);
        const CPath path = VertexPath(v, true, below);
        const std::string what = heavy ? "POLYLINE" : "LWPOLYLINE";
        Top(shown, MakeShape(what + " outline on " + layer, path, 0,
                             [path](CReferencePicture& p) { p.Area(path); }));
    }

    // Corners 1 to 4, 3 and 4 crosswise; now and then a triangle (3 and 4
    // the same), or corners in any order (a bow tie's two lobes).
    void Solid(const std::string& layer, bool shown)
    {
        const bool below = m_Random.Chance(0.15);
        const CMilPoint c = Somewhere(200);
        const double w = m_Random.Uniform(20, 150), h = m_Random.Uniform(20, 150);
        auto jitter = [&] { return m_Random.Uniform(-0.3, 0.3); };
        CPath corners{{c.x - w * (1 + jitter()), c.y - h * (1 + jitter())},
                      {c.x + w * (1 + jitter()), c.y - h * (1 + jitter())},
                      {c.x - w * (1 + jitter()), c.y + h * (1 + jitter())},
                      {c.x + w * (1 + jitter()), c.y + h * (1 + jitter())}};
        if (m_Random.Chance(0.2))
            corners[3] = corners[2];
        else if (m_Random.Chance(0.2))
            std::swap(corners[std::size_t(m_Random.Below(4))],
                      corners[std::size_t(m_Random.Below(4))]);
        DxfPairs pairs{{8, layer}};
        CPath mil;
        for (int k = 0; k < 4; ++k) {
            const CMilPoint& corner = corners[std::size_t(k)];
            const CNumber x = Length(below ? -corner.x : corner.x), y = Length(corner.y);
            pairs.insert(pairs.end(), {{10 + k, x.text}, {20 + k, y.text}, {30 + k, "0"}});
            mil.push_back({x.value, y.value});
        }
        AddExtrusion(pairs, below);
        m_Drawing.entities.push_back(DxfEntity("SOLID", pairs));
        const CPath quad = Seen({mil[0], mil[1], mil[3], mil[2]}, below);
        Top(shown, MakeShape("SOLID on " + layer, quad, 0,
                             [quad](CReferencePicture& p) { p.Area(quad); }));
    }

    // 2 to 6 holes apart from each other, some of one size.
    void Holes()
    {
        std::vector<std::pair<CMilPoint, double>> placed;
        const double common = m_Random.Uniform(8, 30);
        for (int k = 2 + m_Random.Below(5); k > 0; --k) {
            const double r = m_Random.Chance(0.4) ? common : m_Random.Uniform(8, 30);
            CMilPoint c{};
            bool apart = false;
            for (int attempt = 0; attempt < 50 && !apart; ++attempt) {
                c = Somewhere(100);
                apart = true;
                for (const auto& [o, s] : placed)
                    apart = apart && std::hypot(c.x - o.x, c.y - o.y) > r + s + 10;
            }
            if (!apart)
                continue;
            placed.push_back({c, r});
            const bool below = m_Random.Chance(0.15);
            const CNumber cx = Length(below ? -c.x : c.x), cy = Length(c.y), radius = Length(r);
            DxfPairs pairs{{8, "DRILL"}, {10, cx.text}, {20, cy.text}, {30, "0"},
                           {40, radius.text}};
            AddExtrusion(pairs, below);
            m_Drawing.entities.push_back(DxfEntity("CIRCLE", pairs));
            const CMilPoint centre = Seen({{cx.value, cy.value}}, below)[0];
            const double hole = radius.value;
            m_Drawing.holes.push_back(MakeShape("hole", {centre}, hole, [=](CReferencePicture& p) {
                p.Disc(centre, hole);
            }));
        }
    }

    CRandom m_Random;
    CUnit m_Unit;
    CRandomDrawing m_Drawing;
};

class GerbvRandomDxfTest : public GerbvDxfTest {
protected:
    // Converts the drawing of `seed`, top copper TOP and drill DRILL; then
    // compares gerbv's pictures of the files with the drawing's. Empty when
    // they agree, else what differs.
    std::string Judge(unsigned seed)
    {
        const CRandomDrawing drawing = CDrawingMaker(seed).Make();
        const std::string name = "drawing" + std::to_string(seed);
        const std::string dxf = WriteTestFile(name + ".dxf", DxfDrawing(drawing.entities));
        TestHost().QueueDialog(
            [&drawing](CDialog& d) {
                d.SetCurSel(IDC_DXF_TOP, d.FindStringExact(IDC_DXF_TOP, "TOP"));
                d.SetCurSel(IDC_DXF_DRILL, d.FindStringExact(IDC_DXF_DRILL, "DRILL"));
                d.SetCurSel(IDC_DXF_UNIT, d.FindStringExact(IDC_DXF_UNIT, drawing.unit));
                d.PressButton(IDOK);
            },
            IDD_DXF_SETTINGS);
        const std::size_t boxes = TestHost().BoxTexts().size();
        std::string verdict;
        if (doc->ConvertDxfToGerber(dxf) != 1)
            verdict += "  the conversion failed\n";
        for (std::size_t k = boxes; k < TestHost().BoxTexts().size(); ++k)
            verdict += "  message: " + TestHost().BoxTexts()[k] + "\n";
        if (verdict.empty()) {
            verdict += JudgeFile(TestDir() + "/" + name + ".top", drawing.top, drawing.window);
            verdict += JudgeFile(TestDir() + "/" + name + ".drl", drawing.holes, drawing.window);
        }
        const auto files = [&] {
            std::vector<std::filesystem::path> mine;
            for (const auto& entry : std::filesystem::directory_iterator(TestDir()))
                if (entry.path().filename().string().rfind(name + ".", 0) == 0)
                    mine.push_back(entry.path());
            return mine;
        }();
        std::error_code ec;
        if (verdict.empty()) {
            // A long hunt leaves no files behind for the drawings that agree.
            for (const auto& file : files)
                std::filesystem::remove(file, ec);
            return verdict;
        }
        char where[80];
        std::snprintf(where, sizeof where, " from (%.0f, %.0f) mil", drawing.window.left,
                      drawing.window.bottom);
        verdict =
            "drawing " + std::to_string(seed) + " in " + drawing.unit + where + ":\n" + verdict;
        if (const char* keep = std::getenv("ORDUNE_DXF_RANDOM_KEEP")) {
            std::filesystem::create_directories(keep, ec);
            for (const auto& file : files)
                std::filesystem::copy_file(file, std::filesystem::path(keep) / file.filename(),
                                           std::filesystem::copy_options::overwrite_existing, ec);
        }
        return verdict;
    }

    // gerbv's complaints about `file`, or where its picture and the shapes'
    // differ beyond two pixels, naming the shapes there; empty when neither.
    std::string JudgeFile(const std::string& file, const std::vector<CShape>& shapes,
                          const CBoardWindow& window)
    {
        const std::string png = file + ".png";
        const std::string complaints = GerbvComplaints(file, png, window);
        if (!complaints.empty())
            return "  gerbv on " + file + ": " + complaints + "\n";
        QImage image(QString::fromStdString(png));
        if (image.isNull())
            return "  no picture of " + file + "\n";
        CReferencePicture mine(window, 4);
        for (const CShape& s : shapes)
            s.paint(mine);
        const CPictureDifference d = ComparePictures(image, mine, window, 2);
        // A few pixels where edges of two shapes lie just so, or at the tip
        // of a sharp corner.
        if (d.far <= 4)
            return {};
        if (std::getenv("ORDUNE_DXF_RANDOM_KEEP")) {
            // Both white, gerbv's only red, the drawing's only blue.
            QImage both = image.convertToFormat(QImage::Format_RGB32);
            for (int j = 0; j < both.height(); ++j)
                for (int i = 0; i < both.width(); ++i) {
                    const bool t = qGray(image.pixel(i, j)) > 127, m = mine.At(i, j);
                    both.setPixel(i, j, t && m ? qRgb(255, 255, 255)
                                        : t    ? qRgb(255, 0, 0)
                                        : m    ? qRgb(0, 128, 255)
                                               : qRgb(0, 0, 0));
                }
            both.save(QString::fromStdString(file + ".diff.png"));
        }
        char line[200];
        std::snprintf(line, sizeof line, "  %s: %ld of %ld pixels differ beyond two pixels\n",
                      file.c_str(), d.far, d.either);
        std::string report = line;
        for (const CMilPoint& p : d.where) {
            std::snprintf(line, sizeof line, "    at (%.0f, %.0f) mil:", p.x, p.y);
            report += line;
            for (const CShape& s : shapes)
                if (p.x >= s.x0 - 2 && p.x <= s.x1 + 2 && p.y >= s.y0 - 2 && p.y <= s.y1 + 2)
                    report += " [" + s.what + "]";
            report += "\n";
        }
        return report;
    }
};

}  // namespace

TEST_F(GerbvRandomDxfTest, RandomDrawingsLookTheSameInTheWrittenFiles)
{
    // By default drawings that showed faults once, in each unit: widths
    // given at the vertices (6, mil; 13, mm), a tiny arc (13, mm;
    // 17, inch), a spline-fitted POLYLINE and an outline cut into pieces
    // 25 inches out (40, mm).
    std::vector<unsigned> seeds{6, 13, 17, 40};
    if (const long count = EnvNumber("ORDUNE_DXF_RANDOM_DRAWINGS", 0); count > 0) {
        const long first = EnvNumber("ORDUNE_DXF_RANDOM_SEED", 1);
        seeds.clear();
        for (long seed = first; seed < first + count; ++seed)
            seeds.push_back(unsigned(seed));
    }
    long failed = 0;
    for (unsigned seed : seeds) {
        const std::string verdict = Judge(seed);
        if (!verdict.empty()) {
            ++failed;
            ADD_FAILURE() << verdict;
        }
    }
    std::printf("  %ld of %zu random drawings differ\n", failed, seeds.size());
}
