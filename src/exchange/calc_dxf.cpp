// Export and import of calculated paths as DXF R14.
#include "exchange/calc_dxf.h"

#include "exchange/dxf_layers.h"
#include "exchange/dxf_reader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

const char* const kDxfEngineCopperLayer = "ISO_COPPER";
const char* const kDxfEnginePieceLayer = "ISO_PIECES";
const char* const kDxfTemplateMarker = "////////";

namespace {

// The five tool layers of each board side, in the order they are written.
const char* const kToolLayers[] = {"T1ISO", "T1MIL", "T2ISO", "T2MIL", "T3MIL"};

// DXF-CAM layers: side 5, or 6 while a CAM job has set them aside.
bool IsCamSide(int side) { return side == 5 || side == 6; }

// The direction of (dx, dy) in degrees, a turn on: between 180 and 540.
double DirectionPlusTurn(double dx, double dy)
{
    return 360.0 + float(std::atan2(dy, dx) * 180.0 / 3.1415926);
}

// An angle as the file gives it back: to three decimals.
double AsWritten(double degrees)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", degrees);
    return std::strtod(text, nullptr);
}

// Whether the file would give an arc from `start` to `end` (degrees) the
// same angle at both ends: readers take such an ARC for no arc at all, for
// a whole circle, or either.
bool AnglesMeet(double start, double end)
{
    const double apart = std::fmod(std::fabs(AsWritten(start) - AsWritten(end)), 360.0);
    return apart < 1e-6 || apart > 360.0 - 1e-6;
}

}  // namespace

void CDxfEntityWriter::Number(const char* code, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s\n%.3f\n", code, value);
    m_Out += text;
}

void CDxfEntityWriter::Head(const char* type, const std::string& layer, const char* subclass)
{
    char handle[32];
    std::snprintf(handle, sizeof handle, "  %x\n", m_Handle++);
    m_Out += type;
    m_Out += "\n  5\n";
    m_Out += handle;
    m_Out += "100\nAcDbEntity\n  8\n" + layer + "\n100\n" + subclass + "\n";
}

void CDxfEntityWriter::Line(const std::string& layer, double x1, double y1, double x2, double y2)
{
    Head("LINE", layer, "AcDbLine");
    Number(" 10", x1);
    Number(" 20", y1);
    m_Out += " 30\n0.0\n";
    Number(" 11", x2);
    Number(" 21", y2);
    m_Out += " 31\n0.0\n  0\n";
}

void CDxfEntityWriter::Circle(const std::string& layer, double cx, double cy, double r)
{
    Head("CIRCLE", layer, "AcDbCircle");
    Number(" 10", cx);
    Number(" 20", cy);
    m_Out += " 30\n0.0\n";
    Number(" 40", r);
    m_Out += "  0\n";
}

void CDxfEntityWriter::Arc(const std::string& layer, double cx, double cy, double r, double start,
                           double end)
{
    Head("ARC", layer, "AcDbCircle");
    Number(" 10", cx);
    Number(" 20", cy);
    m_Out += " 30\n0.0\n";
    Number(" 40", r);
    m_Out += "100\nAcDbArc\n";
    Number(" 50", start);
    Number(" 51", end);
    m_Out += "  0\n";
}

void WriteDxfLayerItems(CDxfEntityWriter& out, const CPathRecord& layer,
                        const std::string& dxfLayer)
{
    for (const auto& item : layer.items) {
        const CPathSegment& s = *item;
        if (s.type == 0 || s.type == 10) {
            out.Line(dxfLayer, s.x1, s.y1, s.x2, s.y2);
            continue;
        }
        const double r = float(std::hypot(s.x1 - s.cx, s.y1 - s.cy));
        if (s.x1 == s.x2 && s.y1 == s.y2) {
            out.Circle(dxfLayer, s.cx, s.cy, r);
            continue;
        }
        if (s.type != 1 && s.type != 2)
            continue;
        // Counter-clockwise from `start` to `end`, as DXF arcs run.
        const double atStart = DirectionPlusTurn(s.x1 - s.cx, s.y1 - s.cy);
        const double atEnd = DirectionPlusTurn(s.x2 - s.cx, s.y2 - s.cy);
        const double start = s.type == 1 ? atStart : atEnd, end = s.type == 1 ? atEnd : atStart;
        if (!AnglesMeet(start, end)) {
            out.Arc(dxfLayer, s.cx, s.cy, r, start, end);
            continue;
        }
        // Ends closer than the angles' decimals tell apart: an arc of all
        // but a hair of a turn is that circle, a hair's arc the straight
        // piece between its ends. Written as an ARC it came back as nothing
        // or as a whole circle cut across the board. Its sweep is taken
        // from the points: the angles' single precision may have put the
        // ends the other way round.
        double sweep = std::atan2(s.y2 - s.cy, s.x2 - s.cx) - std::atan2(s.y1 - s.cy, s.x1 - s.cx);
        if (s.type == 2)
            sweep = -sweep;
        if (sweep < 0.0)
            sweep += 2.0 * std::numbers::pi;
        if (sweep >= std::numbers::pi)
            out.Circle(dxfLayer, s.cx, s.cy, r);
        else
            out.Line(dxfLayer, s.x1, s.y1, s.x2, s.y2);
    }
}

void WriteDxfToolEntity(CDxfEntityWriter& out, const COwnedList<CPathRecord>& layers,
                        const std::string& toolName)
{
    // The DXF-CAM layers are written once each by their own walk.
    for (const auto& layer : layers)
        if (layer->name == toolName && !IsCamSide(layer->side))
            WriteDxfLayerItems(out, *layer,
                               layer->side == 0   ? "TOP" + toolName
                               : layer->side == 1 ? "BOT" + toolName
                                                  : toolName);
}

void WriteDxfTopIsoEntity(CDxfEntityWriter& out, const CIsoElementPool& elements)
{
    for (const CIsoElement* e : elements.Elements()) {
        const std::string layer =
            e->Class == ISO_SOURCE ? kDxfEngineCopperLayer : kDxfEnginePieceLayer;
        if (e->Kind == ISO_LINE)
            out.Line(layer, e->Pt0.x, e->Pt0.y, e->Pt1.x, e->Pt1.y);
        if (e->Kind != ISO_ARC)
            continue;
        if (!AnglesMeet(e->StartAngle, e->EndAngle)) {
            out.Arc(layer, e->Pt0.x, e->Pt0.y, e->Radius, e->StartAngle, e->EndAngle);
            continue;
        }
        // As for the path items: the engine's arc of a whole turn (its two
        // angles equal) or all but a hair of one is its circle, a hair's arc
        // the line from its start point to its end point.
        double sweep = std::fmod(e->EndAngle - e->StartAngle, 360.0);
        if (sweep <= 0.0)
            sweep += 360.0;
        if (sweep >= 180.0)
            out.Circle(layer, e->Pt0.x, e->Pt0.y, e->Radius);
        else
            out.Line(layer, e->Pt1.x, e->Pt1.y, e->Pt2.x, e->Pt2.y);
    }
}

int BuildCalcPathsDxf(const std::vector<std::string>& templateLines, const CDocumentLists& lists,
                      std::string& text)
{
    text.clear();
    bool marked = false;
    CDxfEntityWriter out(text);
    for (const std::string& line : templateLines) {
        if (line.find(kDxfTemplateMarker) == std::string::npos) {
            text += line + "\n";
            continue;
        }
        marked = true;
        for (const char* tool : kToolLayers)
            WriteDxfToolEntity(out, lists.m_PathLayerList, tool);
        WriteDxfTopIsoEntity(out, lists.m_IsoElements);
        for (const auto& layer : lists.m_PathLayerList)
            if (IsCamSide(layer->side))
                WriteDxfLayerItems(out, *layer, layer->name);
    }
    return marked ? 1 : 0;
}

namespace {

// Two points closer than this in x and in y are one: the export's three
// decimals leave gaps of a thousandth between pieces that met.
bool Joins(const CDPoint& a, double x, double y)
{
    return std::fabs(a.x - x) < 1.0 && std::fabs(a.y - y) < 1.0;
}

}  // namespace

int ReadCalcPathsDxf(const std::string& path, CDocumentLists& into, int& items)
{
    items = 0;
    CDPoint previous(0.0, 0.0);
    return ForEachDxfEntity(path, [&](CDxfReader& reader, const CDxfEntity& e) {
        const bool taken = e.type == "LINE" || e.type == "ARC" || e.type == "CIRCLE";
        if (!taken || !TakeEntity(reader, e))
            return;
        // Seen from below, an arc or a circle has its x the other way, and
        // an arc's counter-clockwise sweep from s to t runs from 180 - t to
        // 180 - s in the drawing.
        const bool mirrored = e.Plane() == EDxfPlane::Mirrored;
        if (e.type == "LINE") {
            double x1 = e.Number(10), y1 = e.Number(20);
            const double x2 = e.Number(11), y2 = e.Number(21);
            if (Joins(previous, x1, y1)) {
                x1 = previous.x;
                y1 = previous.y;
            }
            previous = CDPoint(x2, y2);
            AddCamLine(*into.GetToolPathLayer(e.Layer()), x1, y1, x2, y2);
            ++items;
        } else if (e.type == "ARC") {
            CPathRecord* layer = into.GetToolPathLayer(e.Layer());
            const double cx = mirrored ? -e.Number(10) : e.Number(10);
            const double cy = e.Number(20), r = e.Number(40);
            double s = e.Number(50), t = e.Number(51);
            if (mirrored) {
                const double from = 180.0 - t, to = 180.0 - s;
                s = from;
                t = to;
            }
            if (t < s)
                t += 360.0;
            s = s * 3.1415926 / 180.0;
            t = t * 3.1415926 / 180.0;
            CDPoint end(cx + r * std::cos(t), cy + r * std::sin(t));
            CDPoint start(cx + r * std::cos(s), cy + r * std::sin(s));
            if (Joins(previous, end.x, end.y)) {
                end = previous;
                previous = start;
            }
            // The same arc run clockwise, from its end back to its start.
            CPathSegment* item = AddCamItem(*layer, 2);
            item->x1 = end.x;
            item->y1 = end.y;
            item->x2 = start.x;
            item->y2 = start.y;
            item->cx = cx;
            item->cy = cy;
            item->radius = r;
            ++items;
        } else if (e.type == "CIRCLE") {
            AddCamCircle(*into.GetToolPathLayer(e.Layer()), 2,
                         mirrored ? -e.Number(10) : e.Number(10), e.Number(20), e.Number(40));
            ++items;
        }
    });
}
