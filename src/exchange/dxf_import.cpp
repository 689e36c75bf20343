// DXF to CAM and the machining-layer import.
#include "exchange/dxf_import.h"

#include "exchange/bulge_arcs.h"
#include "exchange/dxf_layers.h"
#include "exchange/dxf_reader.h"
#include "exchange/path_chaining.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A bulge segment shorter than this makes no arc.
constexpr double kShortestBulgeChord = 0.001;

// The entities the drawing imports take.
bool IsCamEntity(const CDxfEntity& entity)
{
    return entity.type == "LWPOLYLINE" || entity.type == "LINE" || entity.type == "CIRCLE" ||
           entity.type == "ARC";
}

// The first layer of exactly that name wins. Null means the caller drops the entity's path.
CPathRecord* FindLayer(COwnedList<CPathRecord>& layers, const std::string& name)
{
    for (auto& layer : layers)
        if (layer->name == name)
            return layer.get();
    return nullptr;
}

// Sends each taken entity into `m_Out`'s path layers and widens its bounds. Line, Circle and Arc
// widen before the layer look-up, so they count in the extent even on a layer not in the list.
// Polyline widens only once its layer is found.
class CCamReader {
public:
    explicit CCamReader(CDxfCamImport& out) : m_Out(out) {}

    void Widen(double x, double y) { m_Out.Widen(x, y); }

    // The arc counter-clockwise from `start` to `end` (radians, end >= start):
    // its end points and the axis points it passes.
    void WidenArc(double cx, double cy, double r, double start, double end)
    {
        Widen(cx + r * std::cos(start), cy + r * std::sin(start));
        Widen(cx + r * std::cos(end), cy + r * std::sin(end));
        // Starts at the first multiple of pi/2 at or above `start` and widens at each one below
        // `end`. For example, start 0.3 and end 2.0 give only q = pi/2 (about 1.571), the arc's
        // top, since pi is past the end.
        for (double q = std::ceil(start / (std::numbers::pi / 2)) * (std::numbers::pi / 2);
             q < end; q += std::numbers::pi / 2)
            Widen(cx + r * std::cos(q), cy + r * std::sin(q));
    }

    void LwPolyline(const CDxfEntity& entity) { Polyline(ReadLwPolyline(entity)); }

    void Polyline(const CDxfPolyline& poly)
    {
        CPathRecord* layer = FindLayer(m_Out.layers, poly.layer);
        if (!layer || poly.layer.empty() || poly.vertices.empty())
            return;
        // The first vertex is widened here. After that each straight segment widens only its end
        // point, and each arc widens through WidenArc.
        Widen(poly.vertices[0].x, poly.vertices[0].y);
        poly.ForEachSegment(poly.width, [&](const CDxfVertex& p, const CDxfVertex& q,
                                            double width) {
            if (p.bulge == 0.0) {
                AddCamLine(*layer, p.x, p.y, q.x, q.y, width);
                Widen(q.x, q.y);
                ++m_Out.items;
                return;
            }
            CBulgeArc arc;
            // A chord of at most 0.001, or a bulge with no geometry, drops the segment entirely.
            // No line takes its place and `items` is not counted.
            if (std::hypot(q.x - p.x, q.y - p.y) <= kShortestBulgeChord ||
                !BulgeArcGeometry(CDPoint(p.x, p.y), CDPoint(q.x, q.y), p.bulge, arc))
                return;
            // Always counter-clockwise: a clockwise bulge runs from Q to P.
            const CDPoint& c = arc.centre;
            const double r = arc.radius;
            AddCamArc(*layer, 1, CDPoint(c.x + r * std::cos(arc.start), c.y + r * std::sin(arc.start)),
                      CDPoint(c.x + r * std::cos(arc.end), c.y + r * std::sin(arc.end)), c, r);
            WidenArc(arc.centre.x, arc.centre.y, arc.radius, arc.start, arc.end);
            ++m_Out.items;
        });
    }

    void Line(const CDxfEntity& entity)
    {
        const double x1 = entity.Number(10), y1 = entity.Number(20);
        const double x2 = entity.Number(11), y2 = entity.Number(21);
        Widen(x1, y1);
        Widen(x2, y2);
        if (CPathRecord* layer = FindLayer(m_Out.layers, entity.Layer())) {
            AddCamLine(*layer, x1, y1, x2, y2, 0.0);
            ++m_Out.items;
        }
    }

    void Circle(const CDxfEntity& entity)
    {
        // The circle's bounding box corners give its extent.
        const auto [cx, cy, r] = ReadCircle(entity);
        Widen(cx - r, cy - r);
        Widen(cx + r, cy + r);
        const std::string name = entity.Layer();
        if (CPathRecord* layer = FindLayer(m_Out.layers, name)) {
            AddCamCircle(*layer, 2, cx, cy, r);
            ++m_Out.items;
        }
        // Any layer whose name holds "HOLE" also yields a drill hole of diameter 2r, whether or
        // not a path layer took the circle. Such a circle is then counted in `items` twice.
        if (name.find("HOLE") != std::string::npos)
            Hole(cx, cy, float(2.0 * r));
    }

    void Hole(double x, double y, float diameter)
    {
        CDrillTool* tool = nullptr;
        // Diameters within 0.01 share the first matching tool: 0.8 and 0.805 go to one tool.
        for (auto& t : m_Out.holes)
            if (std::fabs(t->diameter - diameter) < 0.01f) {
                tool = t.get();
                break;
            }
        if (!tool) {
            auto added = std::make_unique<CDrillTool>();
            added->diameter = diameter;
            // Tools are numbered 1, 2, 3 … in the order their diameters first appear.
            added->toolNumber = int(m_Out.holes.size()) + 1;
            added->mode = 1;
            tool = AddTail(m_Out.holes, std::move(added));
        }
        AddTail(tool->holes, std::make_unique<CDPoint>(x, y));
        ++m_Out.items;
    }

    // Drawn clockwise from the end angle back to the start angle.
    void Arc(const CDxfEntity& entity)
    {
        // The angles go straight into cos and sin here and in WidenArc, so they are used as
        // radians.
        const CDxfArc a = ReadArc(entity);
        const double cx = a.cx, cy = a.cy, r = a.r, a1 = a.start, a2 = a.end;
        // Widened before the look-up, so an arc on an unlisted layer still sets the extent.
        WidenArc(cx, cy, r, a1, a2);
        CPathRecord* layer = FindLayer(m_Out.layers, entity.Layer());
        if (!layer)
            return;
        AddCamArc(*layer, 2, CDPoint(cx + r * std::cos(a2), cy + r * std::sin(a2)),
                  CDPoint(cx + r * std::cos(a1), cy + r * std::sin(a1)), CDPoint(cx, cy), r);
        ++m_Out.items;
    }

private:
    CDxfCamImport& m_Out;
};

}  // namespace

void CDxfCamImport::Widen(double x, double y)
{
    // The bounds are kept as floats, so extremes are rounded to single precision.
    minX = std::min(minX, float(x));
    minY = std::min(minY, float(y));
    maxX = std::max(maxX, float(x));
    maxY = std::max(maxY, float(y));
}

int ReadDxfToPathLayers(const std::string& path, const std::string& layerList,
                        CDxfCamImport& out)
{
    // Everything from an earlier call is reset: layers, holes, counts, bounds and unread kinds.
    out = CDxfCamImport();
    out.layerList = layerList;
    // Fills `out.layerList` with the layer names carrying these entity kinds, and gives up with 0
    // when the scan fails.
    if (!ScanDxfLayerNames(path, {"LWPOLYLINE", "POLYLINE", "LINE", "CIRCLE", "ARC"}, false, out.layerList))
        return 0;
    int place = 0;
    // Each layer is colour-numbered from 1 by its place in the list. AddHead puts each one at the
    // front, so `out.layers` ends up in the reverse of the list order.
    for (const std::string& name : SplitLayerList(out.layerList))
        AddHead(out.layers, NewCamLayer(name, DxfLayerColour(++place)));

    CCamReader cam(out);
    CDxfUnreadKinds unread;
    const int read = ForEachDxfEntity(path, [&](CDxfReader& reader, const CDxfEntity& entity) {
        const bool taken = IsCamEntity(entity) || entity.type == "POLYLINE";
        // Notes each entity kind that is not taken, for `out.unread`.
        unread.Meet(entity, !taken);
        if (!taken || !TakeEntity(reader, entity))
            return;
        if (entity.type == "POLYLINE")
            cam.Polyline(ReadPolyline(reader, entity));
        else if (entity.type == "LWPOLYLINE")
            cam.LwPolyline(entity);
        else if (entity.type == "LINE")
            cam.Line(entity);
        else if (entity.type == "CIRCLE")
            cam.Circle(entity);
        else if (entity.type == "ARC")
            cam.Arc(entity);
    });
    // On a failed read, 0 is returned with the layers built but not chained and `unread` left
    // empty.
    if (!read)
        return 0;
    // Chaining waits until every entity is in, because pieces from different entities may join.
    for (auto& layer : out.layers)
        ChainPathLayer(*layer);
    out.unread = unread.Kinds();
    return 1;
}

int ReadDxfMachiningLayer(const std::string& path, const std::string& name,
                          const CDxfPlacement& placement, std::string& layerList,
                          std::unique_ptr<CPathRecord>& result)
{
    // Works on a copy: `layerList` and `result` change only when the whole read succeeds.
    std::string list = layerList;
    if (!ScanDxfLayerNames(path, {"POLYLINE", "LWPOLYLINE", "LINE", "CIRCLE", "ARC"}, false,
                           list))
        return 0;
    const std::vector<std::string> names = SplitLayerList(list);
    const auto place = std::find(names.begin(), names.end(), name);
    // A name missing from the list gets place names.size(), so its colour number is one past the
    // last layer's.
    auto layer = NewCamLayer(name, DxfLayerColour(int(place - names.begin()) + 1));

    const double f = placement.factor;
    // Scales first, then subtracts the origin. With factor 25.4, origin 10 and x = 2, the result
    // is 40.8.
    auto bx = [&](double x) { return x * f - placement.originX; };
    auto by = [&](double y) { return y * f - placement.originY; };

    const int read = ForEachDxfEntity(path, [&](CDxfReader& reader, const CDxfEntity& entity) {
        // Only entities on the requested layer are read. Unlike the CAM import, nothing here
        // counts items or widens bounds.
        if (entity.Layer() != name || (!IsCamEntity(entity) && entity.type != "POLYLINE") ||
            !TakeEntity(reader, entity))
            return;
        if (entity.type == "LWPOLYLINE" || entity.type == "POLYLINE") {
            CDxfPolyline poly = entity.type == "POLYLINE" ? ReadPolyline(reader, entity) : ReadLwPolyline(entity);
            // A POLYLINE without a width of its own is as thin as such an
            // LWPOLYLINE.
            if (entity.type == "POLYLINE" && !poly.hasWidth)
                poly.width = 0.1;
            // A polyline with width 0, negative or NaN is dropped entirely, as is one with no
            // vertices. A zero-width LWPOLYLINE therefore never imports.
            if (!(poly.width > 0.0) || poly.vertices.empty())
                return;
            poly.ForEachSegment(poly.width, [&](const CDxfVertex& p, const CDxfVertex& q,
                                                double width) {
                // A bulge is followed by chords, the drawing's width kept.
                if (p.bulge != 0.0)
                    BulgeArcToSegments(float(bx(p.x)), float(by(p.y)), float(bx(q.x)),
                                       float(by(q.y)), float(p.bulge), float(width), *layer, 0);
                else
                    AddCamLine(*layer, bx(p.x), by(p.y), bx(q.x), by(q.y), width);
            });
        } else if (entity.type == "LINE") {
            AddCamLine(*layer, bx(entity.Number(10)), by(entity.Number(20)), bx(entity.Number(11)),
                    by(entity.Number(21)), 0.0);
        } else if (entity.type == "CIRCLE") {
            const auto [cx, cy, r] = ReadCircle(entity);
            // Only the radius is scaled; the origin shift applies to positions alone.
            AddCamCircle(*layer, 2, bx(cx), by(cy), r * f);
        } else if (entity.type == "ARC") {
            const CDxfArc arc = ReadArc(entity);
            const double cx = arc.cx, cy = arc.cy, r = arc.r;
            auto chord = [&](double a, double b) {
                AddCamLine(*layer, bx(cx + r * std::cos(a)), by(cy + r * std::sin(a)),
                        bx(cx + r * std::cos(b)), by(cy + r * std::sin(b)), 0.0);
            };
            double a = arc.start;
            // Cuts the arc into chords of 0.05 rad, with a last chord for the remainder. For
            // example, 0 to 0.12 gives 0–0.05, 0.05–0.10 and 0.10–0.12. An arc of at most 0.05
            // becomes a single chord.
            for (; a + 0.05 < arc.end; a += 0.05)
                chord(a, a + 0.05);
            chord(a, arc.end);
        }
    });
    if (!read)
        return 0;
    // The layer is chained before being handed over, joining the chords and segments into paths.
    ChainPathLayer(*layer);
    layerList = list;
    result = std::move(layer);
    return 1;
}
