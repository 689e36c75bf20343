// The copper of an aperture moved by a photoplot: flashes, strokes and arcs
// of round, rectangular, oval, polygon and macro apertures, for the copper
// layer readers and the route reader alike.
#include "import/aperture_stroke.h"

#include "geometry/plane_geometry.h"
#include "import/aperture_table.h"
#include "import/gerber_blocks.h"
#include "import/gerber_reader_state.h"
#include "import/macro_expression.h"
#include "records/aperture_records.h"
#include "records/copper_records.h"
#include "settings/gerber_format_dlg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Polygons of a macro have 3 to 12 corners; a larger count is a broken file.
constexpr int kMaxPolygonVertices = 1000;
// Nor does a moire have more rings than this, nor a flash worked out as an
// area more corners: a shape past them is drawn cut short, so that any
// macro flashes in a bounded time.
constexpr int kMaxMoireRings = 1000;
constexpr std::size_t kMaxFlashVertices = 20000;
// The chords and pads of an arc are marked as such.
constexpr int kChordMark = 100;

// A number of a primitive that is no length (a count, an exposure, an
// angle in degrees): the operand as written, whatever the unit.
double Plain(const std::vector<std::string>& f, std::size_t n, const std::vector<double>& params)
{
    return n < f.size() ? EvalMacroExpression(f[n], params) : 0.0;
}

// A length: worked out in the file's unit, then made mil.
double Value(const std::vector<std::string>& f, std::size_t n, const std::vector<double>& params)
{
    return Plain(f, n, params) * MilPerMacroUnit();
}

// The route's stroke of a rectangle: the track lengthened by half the
// height beyond both ends, along the stroke.
void LengthenSquareEnds(const CDPoint& from, const CDPoint& to, float h, CDPoint& start, CDPoint& end)
{
    const double a = std::atan2(from.y - to.y, from.x - to.x);
    start = from;
    end = to;
    // Each end moves away from the other on each axis.
    auto lengthen = [](double& s, double& e, double by) {
        const double away = s >= e ? by : -by;
        s += away;
        e -= away;
    };
    lengthen(start.x, end.x, std::fabs(std::cos(a) * h / 2));
    lengthen(start.y, end.y, std::fabs(std::sin(a) * h / 2));
}

// The aperture an aperture transformation makes of `a` where that is again
// one along the axes (any circle; an oval or a rectangle turned by quarter
// turns or mirrored): its sizes scaled, and exchanged by a quarter turn.
bool PlacedAlongAxes(const CStrokeAperture& a, CStrokeAperture& placed)
{
    bool swapped = false;
    const bool circle = a.shape == 0 || ((a.shape == 2) && a.width == a.height);
    if (!circle && !a.transform.AlongAxes(swapped))
        return false;
    const double s = a.transform.Scale();
    placed = a;
    placed.transform = CApertureTransform();
    placed.width = float(s * (swapped ? a.height : a.width));
    placed.height = float(s * (swapped ? a.width : a.height));
    return true;
}

// The corners of a w by h rectangle placed by `t` about the origin.
std::vector<CDPoint> TurnedBox(const CApertureTransform& t, double w, double h)
{
    std::vector<CDPoint> corners;
    for (const CDPoint& c : {CDPoint(-w / 2, -h / 2), CDPoint(w / 2, -h / 2), CDPoint(w / 2, h / 2),
                             CDPoint(-w / 2, h / 2)})
        corners.push_back(t.Apply(c));
    return corners;
}

// What a convex shape of `corners` (about the origin) covers moved from p
// to q: the hull of the shape at both ends, counter-clockwise.
CRing SweptCornersRing(const CDPoint& p, const CDPoint& q, const std::vector<CDPoint>& corners)
{
    std::vector<CDPoint> points;
    for (const CDPoint& c : corners) {
        points.push_back(p + c);
        points.push_back(q + c);
    }
    return ConvexHull(std::move(points));
}

}  // namespace

CStrokeAperture LookUpStrokeAperture(CApertureTable& table, const std::string& code, int shape)
{
    CStrokeAperture a;
    a.shape = shape;
    a.record = table.LookUp(code, a.width, a.height, a.index);
    return a;
}

// ---- arcs cut into chords ----

// How far a copper arc's chords may lie inside the arc, mil.
constexpr double kChordSag = 0.1;

CArcChords::CArcChords(const CDPoint& start, const CDPoint& end, const CDPoint& c, bool counterClockwise,
                       bool route)
    : centre(c), ccw(counterClockwise)
{
    if (!route) {
        radius = DistanceF(float(c.x), float(c.y), float(start.x), float(start.y));
        step = radius > 1000 ? 0.01 : radius > 200 ? 0.05 : radius > 100 ? 0.1 : 0.2;
        // A chord's stroke reaches less far out than the arc's by the
        // chord's sag: half a mil at a radius of 100 in steps of 0.2, which
        // the isolation, planned round the strokes, would cut into the
        // copper. The steps stay as they were where they sag less.
        if (radius > kChordSag)
            step = std::min(step, 2.0 * std::acos(1.0 - kChordSag / radius));
        a1 = std::atan2(start.y - c.y, start.x - c.x);
        a2 = std::atan2(end.y - c.y, end.x - c.x);
        if (ccw) {
            const double twoPi = 2 * 3.1415925;
            if (a1 <= 0)
                a1 += twoPi;
            if (a2 <= 0)
                a2 += twoPi;
            if (a2 <= a1)
                a2 += twoPi;  // start = end: the full circle
            if (a1 == 0 && a2 == 0)
                a2 = 6.283185;
        } else {
            const double twoPi = 2 * 3.1415927;
            if (a1 > 0)
                a1 -= twoPi;
            if (a2 > 0)
                a2 -= twoPi;
            // start = end is the full circle, as it is counter-clockwise.
            if (a1 <= a2)
                a2 -= twoPi;
            if (a1 == 0 && a2 == 0)
                a2 = -6.283185;
        }
        return;
    }
    radius = DistanceF(float(c.x), float(c.y), float(end.x), float(end.y));
    step = radius > 1000 ? 0.02 : radius > 200 ? 0.05 : radius > 100 ? 0.1 : 0.2;
    float f1 = float(std::atan2(start.y - c.y, start.x - c.x));
    float f2 = float(std::atan2(end.y - c.y, end.x - c.x));
    // Start = end is a full circle in both directions.
    if (ccw) {
        const float twoPi = float(2 * 3.1415925);
        if (f1 < 0)
            f1 += twoPi;
        if (f2 < 0)
            f2 += twoPi;
        if (f1 >= f2)
            f2 += twoPi;
    } else {
        const float twoPi = float(2 * 3.1415927);
        if (f1 > 0)
            f1 -= twoPi;
        if (f2 > 0)
            f2 -= twoPi;
        if (f2 >= f1)
            f2 -= twoPi;
    }
    a1 = f1;
    a2 = f2;
}

void CArcChords::Closely()
{
    step = std::min(step, 2 * kPi / ArcPieces(radius, 2 * kPi));
}

CDPoint CArcChords::At(double a) const
{
    return CDPoint(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
}

// ---- strokes and flashes ----

float CApertureStroke::EndPadRadius(float width) const
{
    if (m_Style.padShrink == 0.0f)
        return width / 2.0f;
    return width / 2.0f - std::min(m_Style.padShrink, width / 4.0f);
}

void CApertureStroke::Mark(CTrackRecord* t) const
{
    if (t && m_Style.fillMarks)
        t->joined = 1;
}

void CApertureStroke::Mark(CFlashRecord* f) const
{
    if (f && m_Style.fillMarks)
        f->spare40 = 1;
}

bool CApertureStroke::Line(const CStrokeAperture& a, const CDPoint& from, const CDPoint& to, bool startPad)
{
    if (!a.transform.Identity() && a.shape != 3) {
        CStrokeAperture placed;
        if (PlacedAlongAxes(a, placed))
            return Line(placed, from, to, startPad);
        if (to == from) {
            Flash(a, to);
            return false;
        }
        if (a.shape == 1) {
            // A rectangle turned off the axes sweeps the hull of its two ends.
            if (a.width > 0.0f && a.height > 0.0f) {
                CAreaSet area;
                area.AddRing(SweptCornersRing(from, to, TurnedBox(a.transform, a.width, a.height)));
                m_Out.Area(std::move(area));
            }
            m_Out.NextRecord();
            return false;
        }
        // An oval strokes as a circle of its width, turned or not.
        placed = a;
        placed.transform = CApertureTransform();
        placed.width = float(a.width * a.transform.Scale());
        placed.height = float(a.height * a.transform.Scale());
        return Line(placed, from, to, startPad);
    }
    const float w = a.width, h = a.height;
    const int shape = a.shape;
    const double x = to.x, y = to.y;
    if (to == from) {
        if (shape == 0 || shape == 2) {
            const float d = w - h;
            if (d == 0.0f)
                Mark(m_Out.Pad(to, w / 2.0f, shape, true, false));
            else if (d > 0.0f)
                m_Out.Track({x - d / 2, y}, {x + d / 2, y}, h, shape, true, false);
            else
                m_Out.Track({x, y + d / 2}, {x, y - d / 2}, w, shape, true, false);
        } else if (shape == 1) {
            m_Out.Track({x, y - h / 2}, {x, y + h / 2}, w, 1, true, false);
        }
        return false;
    }
    if (shape == 0 || shape == 2) {
        Mark(m_Out.Track(from, to, w, shape, false, false));
        m_Out.NextRecord();
        const float r = EndPadRadius(w);
        if (startPad)
            Mark(m_Out.Pad(from, r, 3, true, false));
        Mark(m_Out.Pad(to, r, 3, true, false));
        return true;
    }
    if (shape == 1) {
        StrokeRectangle(a, from, to);
        m_Out.NextRecord();
    }
    return false;
}

// A rectangle of w by h moved from one point to another covers a rectangle
// along either axis, a hexagon along any other line: the one a square-ended
// track, the other an area.
void CApertureStroke::StrokeRectangle(const CStrokeAperture& a, const CDPoint& from, const CDPoint& to)
{
    const float w = a.width, h = a.height;
    if (m_Style.route) {
        CDPoint s, e;
        LengthenSquareEnds(from, to, h, s, e);
        m_Out.Track(s, e, w, 1, false, false);
        return;
    }
    const bool alongX = std::fabs(to.y - from.y) < 0.001, alongY = std::fabs(to.x - from.x) < 0.001;
    if (!alongX && !alongY) {
        if (w > 0.0f && h > 0.0f) {
            CAreaSet area;
            area.AddRing(SweptBoxRing(from, to, w / 2.0, h / 2.0));
            m_Out.Area(std::move(area));
        }
        return;
    }
    // The track runs the way the stroke does, each end lengthened by half
    // the box.
    const double ex = alongX ? std::copysign(w / 2.0, to.x - from.x) : 0.0;
    const double ey = alongX ? 0.0 : std::copysign(h / 2.0, to.y - from.y);
    Mark(m_Out.Track({from.x - ex, from.y - ey}, {to.x + ex, to.y + ey}, alongX ? h : w, 1, false, false));
}

void CApertureStroke::Flash(const CStrokeAperture& a, const CDPoint& at)
{
    m_T = a.transform;
    if (FlashAsArea(a, at))
        return;
    if (!m_T.Identity() && a.shape != 3) {
        CStrokeAperture placed;
        if (PlacedAlongAxes(a, placed))
            Flash(placed, at);
        else
            FlashTurned(a, at);
        return;
    }
    const float w = a.width, h = a.height;
    const int shape = a.shape;
    const double x = at.x, y = at.y;
    if (shape == 0 || shape == 2) {
        const float d = w - h;
        const int type = m_Style.fillMarks || m_Style.route ? shape : 0;
        if (d == 0.0f) {
            const float r = w / 2.0f;
            if (r > 0.0f)
                Mark(m_Out.Pad(at, r, type, false, false));
            m_Out.NextRecord();
            KeepLongestRunValue(r);
        } else {
            CTrackRecord* t = d > 0 ? m_Out.Track({x - d / 2, y}, {x + d / 2, y}, h, type, true, false)
                                    : m_Out.Track({x, y + d / 2}, {x, y - d / 2}, w, type, true, false);
            m_Out.NextRecord();
            MarkOvalTrack(t);
        }
    } else if (shape == 1) {
        Mark(m_Out.Track({x, y - h / 2}, {x, y + h / 2}, w, 1, true, false));
        m_Out.NextRecord();
    } else if (shape == 3) {
        FlashMacro(a, x, y);
    }
}

void CApertureStroke::FlashTurned(const CStrokeAperture& a, const CDPoint& at)
{
    const double w = a.width, h = a.height, s = m_T.Scale();
    auto place = [&](double x, double y) { return at + m_T.Apply(CDPoint(x, y)); };
    if (a.shape == 1) {
        Mark(m_Out.Track(place(0, -h / 2), place(0, h / 2), float(w * s), 1, true, false));
        m_Out.NextRecord();
        return;
    }
    // An oval: a round-ended track along its longer side.
    const int type = m_Style.fillMarks || m_Style.route ? a.shape : 0;
    const double d = w - h;
    CTrackRecord* t = d > 0 ? m_Out.Track(place(-d / 2, 0), place(d / 2, 0), float(h * s), type, true, false)
                            : m_Out.Track(place(0, d / 2), place(0, -d / 2), float(w * s), type, true, false);
    m_Out.NextRecord();
    MarkOvalTrack(t);
}

void CApertureStroke::MarkOvalTrack(CTrackRecord* t)
{
    // An oval's track with the pads of its round ends.
    if (!t)
        return;
    Mark(t);
    const float r = m_Style.fillMarks ? EndPadRadius(t->width) : t->width / 2;
    for (auto [px, py] : {std::pair{t->x1, t->y1}, std::pair{t->x2, t->y2}})
        Mark(m_Out.Pad({px, py}, r, 3, true, false));
}

void CApertureStroke::Place(CRing& ring, const CDPoint& at) const
{
    if (m_T.Identity())
        return;
    for (CDPoint& p : ring)
        p = at + m_T.Apply(p - at);
    if (m_T.Mirrored())
        std::reverse(ring.begin(), ring.end());
}

CDPoint CApertureStroke::PlaceAt(double x, double y, const CDPoint& local) const
{
    const CDPoint v = m_T.Apply(local);
    return CDPoint(x + v.x, y + v.y);
}

CDPoint CApertureStroke::Arc(const CStrokeAperture& ap, const CDPoint& start, const CDPoint& end,
                             const CDPoint& centre, bool ccw)
{
    if (!ap.transform.Identity() && ap.shape != 3) {
        CStrokeAperture placed;
        if (!PlacedAlongAxes(ap, placed) && ap.shape == 1 && !m_Style.route) {
            // A rectangle turned off the axes sweeps the hulls of its chords.
            m_T = ap.transform;
            CArcChords chords(start, end, centre, ccw);
            SweepRectangle(ap, chords);
            return chords.At(chords.a2);
        }
        if (!PlacedAlongAxes(ap, placed)) {
            placed = ap;
            placed.transform = CApertureTransform();
            placed.width = float(ap.width * ap.transform.Scale());
            placed.height = float(ap.height * ap.transform.Scale());
        }
        return Arc(placed, start, end, centre, ccw);
    }
    m_T = CApertureTransform();
    const float w = ap.width;
    const bool clear = m_Out.DrawnClear();
    CArcChords chords(start, end, centre, ccw, m_Style.route);
    if (ap.shape == 1 && !m_Style.route) {
        SweepRectangle(ap, chords);
        return chords.At(chords.a2);
    }
    // A macro aperture strokes no copper, along an arc as along a line (the
    // format strokes with circles and rectangles alone, and gerbv draws
    // nothing there either).
    if (ap.shape == 3)
        return chords.At(chords.a2);
    // A clear cut follows the arc closely: the chords of a copper track are
    // covered by its width, those of a cut are its edge.
    if (clear)
        chords.Closely();
    if (!m_Style.route && !clear) {
        m_Out.NextRecord();
        auto arc = std::make_unique<CTrackRecord>();
        arc->type = 8;
        arc->x1 = float(centre.x);
        arc->y1 = float(centre.y);
        // The raw angles, so the pair always runs counter-clockwise.
        const double rawA1 = std::atan2(start.y - centre.y, start.x - centre.x);
        const double rawA2 = std::atan2(end.y - centre.y, end.x - centre.x);
        arc->x2 = float(ccw ? rawA1 : rawA2);
        arc->y2 = float(ccw ? rawA2 : rawA1);
        arc->width = float(chords.radius);
        arc->arcHalfWidth = w / 2.0f;
        m_Out.ArcRecord(std::move(arc));
    }
    // The route numbers each chord and keeps its pads whatever their size;
    // the layers number the arc and mark its chords and pads as an arc's.
    const bool route = m_Style.route;
    auto chord = [&](const CDPoint& p, const CDPoint& q) {
        CTrackRecord* t = m_Out.Track(p, q, w, ap.shape, false, true);
        SetApertureIndex(t, ap.index);
        if (t && !route)
            t->chordMark = kChordMark;
        if (route)
            m_Out.NextRecord();
    };
    auto chordPad = [&](const CDPoint& p, float radius) {
        CFlashRecord* f = m_Out.Pad(p, radius, 3, true, route);
        SetApertureIndex(f, ap.index);
        if (f && !route)
            f->arcMark = kChordMark;
    };
    const float pad = EndPadRadius(w);
    double a = chords.a1;
    bool first = true;
    while (chords.More(a)) {
        const double b = chords.Next(a);
        chord(chords.At(a), chords.At(b));
        // The layers' pads between the chords of a counter-clockwise arc
        // are half the width.
        chordPad(chords.At(a), ccw && !first && !route ? w / 2.0f : pad);
        first = false;
        a = b;
    }
    const CDPoint last = chords.At(chords.a2);
    chord(chords.At(a), last);
    chordPad(chords.At(a), pad);
    chordPad(last, pad);
    if (route)
        return end;
    if (!clear)
        m_Out.NextRecord();
    return last;
}

// An arc of a rectangle covers what the rectangle sweeps along it: the
// hexagons it sweeps along chords that keep within a fraction of a mil of
// the curve, each with the rectangle at both its ends.
void CApertureStroke::SweepRectangle(const CStrokeAperture& a, const CArcChords& arc)
{
    const double halfX = a.width / 2.0, halfY = a.height / 2.0;
    if (halfX > 0 && halfY > 0) {
        CArcChords chords = arc;
        chords.Closely();
        std::vector<CRing> rings;
        const std::vector<CDPoint> corners = TurnedBox(m_T, a.width, a.height);
        auto swept = [&](const CDPoint& p, const CDPoint& q) {
            return m_T.Identity() ? SweptBoxRing(p, q, halfX, halfY) : SweptCornersRing(p, q, corners);
        };
        double at = chords.a1;
        while (chords.More(at)) {
            const double next = chords.Next(at);
            rings.push_back(swept(chords.At(at), chords.At(next)));
            at = next;
        }
        rings.push_back(swept(chords.At(at), chords.At(chords.a2)));
        CAreaSet area;
        area.AddRings(rings);
        m_Out.Area(std::move(area));
    }
    m_Out.NextRecord();
}

// ---- holes, polygons and macros ----

// A flash of a standard aperture with a hole (the aperture less its
// hole), or of a regular polygon, as an area. False for any other flash.
bool CApertureStroke::FlashAsArea(const CStrokeAperture& aperture, const CDPoint& at)
{
    const CApertureRecord* a = aperture.record;
    if (m_Style.route || !a || a->macro)
        return false;
    const std::string& shape = a->shape;
    const std::vector<float>& v = a->params;
    // The hole's values follow the size: after the diameter of a circle,
    // after the sides of a rectangle or an obround, after the corners
    // and the rotation of a polygon. Two values are a square hole.
    const bool polygon = a->polygon;
    const std::size_t first = polygon ? 3 : shape == "ROUND" ? 1 : 2;
    const double hx = v.size() > first ? double(v[first]) * 1000.0 : 0.0;
    const double hy = v.size() > first + 1 ? double(v[first + 1]) * 1000.0 : 0.0;
    if (!(hx > 0) && !polygon)
        return false;
    const double w = a->width, h = a->height;
    CRing outer;
    if (polygon) {
        // The corner count and the rotation were read as lengths.
        auto plain = [&](std::size_t n) {
            const double value = v.size() > n ? double(v[n]) : 0.0;
            return g_GerberFormatDlg.InchMM == 1 ? value / (39.37 / 1000.0) : value;
        };
        const long n = std::lround(plain(1));
        if (n < 3 || n > kMaxPolygonVertices)
            return false;
        const double rot = plain(2) * kPi / 180.0;
        for (long k = 0; k < n; ++k) {
            const double angle = rot + 2 * kPi * double(k) / double(n);
            outer.emplace_back(at.x + w / 2 * std::cos(angle), at.y + w / 2 * std::sin(angle));
        }
        if (!(hx > 0)) {
            Place(outer, at);
            CAreaSet area;
            area.AddRing(outer);
            m_Out.Area(std::move(area));
            m_Out.NextRecord();
            return true;
        }
    } else if (shape == "RECT") {
        outer = SquareStrokeRing({at.x, at.y - h / 2}, {at.x, at.y + h / 2}, w / 2);
    } else if (shape == "ROUND" || w == h) {
        outer = CircleRing(at, w / 2);
    } else if (w > h) {
        outer = RoundStrokeRing({at.x - (w - h) / 2, at.y}, {at.x + (w - h) / 2, at.y}, h / 2);
    } else {
        outer = RoundStrokeRing({at.x, at.y - (h - w) / 2}, {at.x, at.y + (h - w) / 2}, w / 2);
    }
    CRing hole = hy > 0 ? SquareStrokeRing({at.x, at.y - hy / 2}, {at.x, at.y + hy / 2}, hx / 2)
                        : CircleRing(at, hx / 2);
    std::reverse(hole.begin(), hole.end());
    Place(outer, at);
    Place(hole, at);
    CAreaSet area;
    area.AddRings({outer, hole});
    m_Out.Area(std::move(area));
    m_Out.NextRecord();
    return true;
}

// The records of the file drawn since the last clear shapes, in the

// One primitive of a macro with the parameters in force where it
// stands (assignments change them for the primitives after them).
struct CApertureStroke::CMacroPrimitive {
    int code;
    std::vector<std::string> fields;
    std::vector<double> params;  // the file's units
};

// Exposure 0 clears, any other value draws.
bool CApertureStroke::Exposed(const CMacroPrimitive& p)
{
    return std::lround(Plain(p.fields, 1, p.params)) != 0;
}

void CApertureStroke::FlashMacro(const CStrokeAperture& a, double x, double y)
{
    const CApertureRecord* aperture = a.record;
    if (!aperture || !aperture->macro)
        return;
    std::vector<double> params = MacroVariables(aperture->params);
    const std::string& body = aperture->macro->body;
    std::vector<CMacroPrimitive> primitives;
    std::size_t pos = 0;
    while (pos < body.size()) {
        std::size_t end = body.find('*', pos);
        if (end == std::string::npos)
            end = body.size();
        std::string primitive = body.substr(pos, end - pos);
        pos = end + 1;
        if (ApplyMacroAssignment(primitive, params))
            continue;
        std::vector<std::string> fields;
        std::size_t fp = 0;
        std::string field;
        while (fp < primitive.size()) {
            fp = CopyGerberField(primitive, fp, field);
            fields.push_back(field);
        }
        if (fields.empty())
            continue;
        std::string first = fields[0];
        first.erase(0, first.find_first_not_of(" \t\r\n"));
        if (first.empty() || !std::isdigit(static_cast<unsigned char>(first[0])))
            continue;
        primitives.push_back({std::atoi(first.c_str()), std::move(fields), params});
    }
    // A macro of copper shapes alone is drawn as the readers always drew
    // it; one that clears part of itself, or draws a thermal or a moire,
    // is worked out as an area and filled.
    bool area = m_Out.DrawnClear();
    for (const CMacroPrimitive& p : primitives)
        area = area || p.code == 6 || p.code == 7 || (p.code != 0 && !Exposed(p));
    if (!area) {
        for (const CMacroPrimitive& p : primitives)
            Primitive(p, x, y);
        return;
    }
    CAreaSet shape;
    std::size_t budget = kMaxFlashVertices;
    bool cutShort = false;
    for (const CMacroPrimitive& p : primitives) {
        if (budget == 0) {
            cutShort = true;
            break;
        }
        std::vector<CRing> rings;
        if (!PrimitiveRings(p, x, y, rings, budget, cutShort))
            continue;
        if (p.code == 6 || p.code == 7 || Exposed(p)) {
            shape.AddRings(rings);
        } else {
            CAreaSet off;
            off.AddRings(rings);
            shape.Subtract(off);
        }
    }
    m_Out.Area(std::move(shape));
    m_Out.NextRecord();
    if (cutShort)
        m_Out.MacroCutShort();
}


// The rings of one primitive placed at the flash (mil), counter-
// clockwise, the holes of a ring or a moire clockwise; false for a
// primitive that draws nothing or is not known. The corners made are
// taken from `budget`; a moire that would take more than is left
// keeps its outer rings and sets `cutShort`.
bool CApertureStroke::PrimitiveRings(const CMacroPrimitive& p, double x, double y, std::vector<CRing>& rings,
                    std::size_t& budget, bool& cutShort)
{
    const bool made = PrimitiveRingsWithin(p, x, y, rings, budget, cutShort);
    std::size_t corners = 0;
    for (const CRing& ring : rings)
        corners += ring.size();
    budget -= std::min(budget, corners);
    return made;
}

bool CApertureStroke::PrimitiveRingsWithin(const CMacroPrimitive& p, double x, double y, std::vector<CRing>& rings,
                          std::size_t budget, bool& cutShort)
{
    const std::vector<std::string>& f = p.fields;
    auto value = [&](std::size_t n) { return Value(f, n, p.params); };
    auto plain = [&](std::size_t n) { return Plain(f, n, p.params); };
    auto place = [&](CRing ring, double degrees) {
        const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
        for (CDPoint& q : ring)
            q = m_T.Identity() ? CDPoint(x + q.x * c - q.y * s, y + q.x * s + q.y * c)
                               : PlaceAt(x, y, CDPoint(q.x * c - q.y * s, q.x * s + q.y * c));
        if (m_T.Mirrored())
            std::reverse(ring.begin(), ring.end());
        rings.push_back(std::move(ring));
    };
    auto box = [](double x1, double y1, double x2, double y2) {
        return CRing{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    };
    auto hole = [](CRing ring) {
        std::reverse(ring.begin(), ring.end());
        return ring;
    };
    switch (p.code) {
    case 0:  // a comment
        return false;
    case 1:
        if (!(value(2) > 0))
            return false;
        place(CircleRing({value(3), value(4)}, value(2) / 2), f.size() > 5 ? plain(5) : 0.0);
        return true;
    case 2:
    case 20:
        if (!(value(2) > 0))
            return false;
        place(SquareStrokeRing({value(3), value(4)}, {value(5), value(6)}, value(2) / 2), plain(7));
        return true;
    case 21:
    case 22: {
        const double w = value(2), h = value(3);
        if (!(w > 0 && h > 0))
            return false;
        const double x1 = p.code == 21 ? value(4) - w / 2 : value(4);
        const double y1 = p.code == 21 ? value(5) - h / 2 : value(5);
        place(box(x1, y1, x1 + w, y1 + h), plain(6));
        return true;
    }
    case 4: {
        const long n = std::lround(plain(2));
        if (n < 1 || n > kMaxPolygonVertices || f.size() < std::size_t(3 + 2 * (n + 1)))
            return false;
        CRing ring;
        for (long k = 0; k <= n; ++k)
            ring.emplace_back(value(std::size_t(3 + 2 * k)), value(std::size_t(4 + 2 * k)));
        place(std::move(ring), plain(std::size_t(3 + 2 * (n + 1))));
        return true;
    }
    case 5: {
        const long n = std::lround(plain(2));
        const double r = value(5) / 2;
        if (n < 3 || n > kMaxPolygonVertices || !(r > 0))
            return false;
        CRing ring;
        for (long k = 0; k < n; ++k)
            ring.emplace_back(value(3) + r * std::cos(2 * kPi * double(k) / double(n)),
                              value(4) + r * std::sin(2 * kPi * double(k) / double(n)));
        place(std::move(ring), plain(6));
        return true;
    }
    case 6: {
        // Rings from the outside in, each `thickness` wide with `gap`
        // between them, and a cross hair over them.
        const CDPoint c(value(1), value(2));
        const double thickness = value(4), gap = value(5);
        const long count = std::lround(plain(6));
        const double cross = value(7), length = value(8), rotation = plain(9);
        double outer = value(3) / 2;
        std::size_t corners = 0;
        for (long k = 0; k < count && outer > 0 && thickness > 0; ++k) {
            CRing ring = CircleRing(c, outer);
            CRing inner = outer - thickness > 0 ? hole(CircleRing(c, outer - thickness)) : CRing();
            corners += ring.size() + inner.size();
            if (k >= kMaxMoireRings || corners > budget) {
                cutShort = true;
                break;
            }
            place(std::move(ring), rotation);
            if (!inner.empty())
                place(std::move(inner), rotation);
            outer -= thickness + gap;
        }
        if (cross > 0 && length > 0) {
            place(box(c.x - length / 2, c.y - cross / 2, c.x + length / 2, c.y + cross / 2), rotation);
            place(box(c.x - cross / 2, c.y - length / 2, c.x + cross / 2, c.y + length / 2), rotation);
        }
        return !rings.empty();
    }
    case 7: {
        // A ring cut into four by a cross of the gap's width.
        const CDPoint c(value(1), value(2));
        const double outer = value(3) / 2, inner = value(4) / 2, gap = value(5) / 2;
        const double rotation = plain(6);
        if (!(outer > inner && inner >= 0 && gap >= 0))
            return false;
        CAreaSet ring, cut;
        ring.AddRings({CircleRing(c, outer), hole(CircleRing(c, std::max(inner, 0.0)))});
        cut.AddRings({box(c.x - outer, c.y - gap, c.x + outer, c.y + gap),
                      box(c.x - gap, c.y - outer, c.x + gap, c.y + outer)});
        ring.Subtract(cut);
        for (CRing& piece : ring.Rings())
            place(std::move(piece), rotation);
        return !rings.empty();
    }
    default:
        break;
    }
    m_Out.UnsupportedPrimitive(p.code);
    return false;
}


void CApertureStroke::Primitive(const CMacroPrimitive& p, double x, double y)
{
    const int code = p.code;
    const std::vector<std::string>& f = p.fields;
    const std::vector<double>& params = p.params;
    // Rotation is in degrees about the macro origin (the flash point).
    auto angle = [&](std::size_t n) { return Plain(f, n, params) * kPi / 180.0; };
    auto place = [&](double px, double py, double rot) {
        const double c = std::cos(rot), s = std::sin(rot);
        if (!m_T.Identity())
            return PlaceAt(x, y, CDPoint(px * c - py * s, px * s + py * c));
        return CDPoint(x + px * c - py * s, y + px * s + py * c);
    };
    // Sizes grow with the aperture's scale.
    const double scale = m_T.Identity() ? 1.0 : m_T.Scale();
    auto outline = [&](std::vector<CDPoint>& points) {
        if (m_T.Mirrored())
            std::reverse(points.begin(), points.end());
        m_Out.Outline(points);
    };
    switch (code) {
    case 0:  // comment
        return;
    case 1: {
        const CDPoint at = place(Value(f, 3, params), Value(f, 4, params), angle(5));
        const float r = float(Value(f, 2, params) / 2 * scale);
        if (r > 0.0f) {
            m_Out.Pad(at, r, 0, false, false);
        }
        m_Out.NextRecord();
        return;
    }
    case 2:
    case 20: {
        const double rot = angle(7);
        const CDPoint a = place(Value(f, 3, params), Value(f, 4, params), rot);
        const CDPoint b = place(Value(f, 5, params), Value(f, 6, params), rot);
        m_Out.Track(a, b, float(Value(f, 2, params) * scale), 1, false, false);
        return;
    }
    case 21:
    case 22: {
        // A centre line, or a line by its lower left corner.
        const double rot = angle(6);
        const double w = Value(f, 2, params), h = Value(f, 3, params);
        const double cx = Value(f, 4, params) + (code == 22 ? w / 2 : 0.0);
        const double cy = Value(f, 5, params) + (code == 22 ? h / 2 : 0.0);
        const CDPoint a = place(cx - w / 2, cy, rot);
        const CDPoint b = place(cx + w / 2, cy, rot);
        m_Out.Track(a, b, float(h * scale), 1, false, false);
        return;
    }
    case 4: {
        const int n = int(Plain(f, 2, params) + 0.5);
        if (n < 1 || n > kMaxPolygonVertices || f.size() < std::size_t(3 + 2 * (n + 1)))
            break;
        const double rot = angle(std::size_t(3 + 2 * (n + 1)));
        std::vector<CDPoint> points;
        for (int k = 0; k <= n; ++k)
            points.push_back(place(Value(f, std::size_t(3 + 2 * k), params),
                                   Value(f, std::size_t(4 + 2 * k), params), rot));
        outline(points);
        return;
    }
    case 5: {
        // A regular polygon: made an outline like primitive 4.
        const int n = int(Plain(f, 2, params) + 0.5);
        if (n < 3 || n > kMaxPolygonVertices)
            break;
        const double cx = Value(f, 3, params), cy = Value(f, 4, params);
        const double r = Value(f, 5, params) / 2;
        const double rot = angle(6);
        std::vector<CDPoint> points;
        for (int k = 0; k <= n; ++k) {
            const double a = 2 * 3.14159265358979 * k / n;
            points.push_back(place(cx + r * std::cos(a), cy + r * std::sin(a), rot));
        }
        outline(points);
        return;
    }
    default:
        break;
    }
    m_Out.UnsupportedPrimitive(code);
}

