// Round things: the drill holes (once, or once per panel copy), the
// positioning holes of the registration-hole text, the point marker with its
// cross, and the inverting origin mark.
#include "view/board_drawers.h"
#include "view/clipped_primitives.h"
#include "view/shape_batch.h"

#include "records/board_records.h"
#include "settings/drill_format_dlg.h"
#include "import/drill_reader.h"
#include "ui/edit_wnd.h"

#include <cstdio>

namespace {

// The current tool's colour takes precedence over its mode. Modes 0, 2 and 3 have fixed colours,
// and any other mode uses the caller's colour.
CBrush HoleBrush(const CDrillTool& tool, int currentTool, COLORREF colour)
{
    if (tool.toolNumber == currentTool)
        return SolidBrush(RGB(125, 34, 255));
    switch (tool.mode) {
    case 0: return SolidBrush(VIEW_GREY);
    case 2: return SolidBrush(RGB(255, 0, 255));
    case 3: return SolidBrush(RGB(255, 0, 0));
    default: return SolidBrush(colour);
    }
}

// Diameters under 4 are drawn with radius 40 so that tiny or unsized tools stay visible. A
// diameter of 3 gives 40, and a diameter of 32 gives 16.
double HoleRadius(const CDrillTool& tool)
{
    double r = tool.diameter / 2.0;
    return r < 2.0 ? 40.0 : r;
}

}  // namespace

// Draws nothing while the DRILL layer is hidden. The brush changes once per tool and every hole
// shares the white outline.
void DrawDrillHoles(const CDrawContext& ctx, COLORREF colour, int currentTool)
{
    if (!ctx.layers.Shows("DRILL"))
        return;
    const CBoardMapping& map = ctx.map;
    CDrawingPass v(ctx);
    CShapeBatch batch(v.dc);
    batch.SelectPen(SolidPen(1, VIEW_WHITE));
    for (const auto& tool : g_HoleList) {
        batch.SelectBrush(HoleBrush(*tool, currentTool, colour));
        double r = HoleRadius(*tool);
        for (const auto& h : tool->holes)
            batch.ClippedEllipse(map.MapX(h->x - r), map.MapY(h->y - r), map.MapX(h->x + r),
                                 map.MapY(h->y + r));
    }
}

// Each hole is placed through the block before mapping, and the block centre is passed to MapX and
// MapY with each coordinate. A null block draws nothing.
void DrawDrillHolesPlaced(const CDrawContext& ctx, const CLayoutBlock* block, COLORREF colour,
                          int currentTool)
{
    if (!ctx.layers.Shows("DRILL") || !block)
        return;
    const CBoardMapping& map = ctx.map;
    CDrawingPass v(ctx);
    CShapeBatch batch(v.dc);
    batch.SelectPen(SolidPen(1, VIEW_WHITE));
    const CDPoint& d = block->m_Centre;
    for (const auto& tool : g_HoleList) {
        batch.SelectBrush(HoleBrush(*tool, currentTool, colour));
        double r = HoleRadius(*tool);
        for (const auto& h : tool->holes) {
            CDPoint p = PlacePoint(*block, h->x, h->y);
            batch.Ellipse(map.MapX(p.x - r, d.x), map.MapY(p.y - r, d.y), map.MapX(p.x + r, d.x),
                          map.MapY(p.y + r, d.y));
        }
    }
}

// Returns false without drawing when the hole data window does not exist. Its text is read block
// by block: each position draws a circle of radius 70, and each tool block fills text. Several
// tool blocks leave the last one in text. The result is true only if some tool block was read.
bool DrawPositioningHoles(const CDrawContext& ctx, COLORREF colour, CPositioningHoleText& text)
{
    if (!g_HoleDataWnd.m_Created)
        return false;
    const CBoardMapping& map = ctx.map;
    bool named = false;
    CDrawingPass v(ctx);
    v.dc.SelectPen(SolidPen(1, VIEW_WHITE));
    v.dc.SelectBrush(SolidBrush(colour));
    // The registration-hole text is metric whatever the drill format says.
    CMetricDrillUnits metric(CMetricDrillUnits::EScope::Coordinates);
    CDrillReader reader;
    reader.Attach(&g_HoleDataWnd);
    reader.ReadHeader();
    constexpr double r = 70.0;
    for (int code = reader.ReadNextBlock(); code != DRILL_END; code = reader.ReadNextBlock()) {
        if (code == DRILL_POSITION) {
            double x = reader.m_OutX, y = reader.m_OutY;
            ClippedEllipse(v.dc, map.MapX(x - r), map.MapY(y - r), map.MapX(x + r),
                           map.MapY(y + r));
        } else if (code == DRILL_TOOL) {
            char name[16];
            std::snprintf(name, sizeof name, "T%d", reader.m_ToolNumber);
            text.name = name;
            text.kind = "D-TYPE";
            text.size = reader.m_ToolSize + 2.0f;
            named = true;
        }
    }
    return named;
}

// Draws a disc of radius r and then a cross whose arms reach 30 beyond it. With r = 20 the disc
// has radius 20 and the diagonals run to ±50 from the centre.
void DrawPointMarker(const CDrawContext& ctx, double x, double y, double r, COLORREF colour,
                     CDPoint offset)
{
    const CBoardMapping& map = ctx.map;
    CDrawingPass v(ctx);
    v.dc.SelectPen(SolidPen(1, VIEW_WHITE));
    v.dc.SelectBrush(SolidBrush(colour));
    double cx = x + offset.x, cy = y + offset.y;
    ClippedEllipse(v.dc, map.MapX(cx - r), map.MapY(cy - r), map.MapX(cx + r), map.MapY(cy + r));
    r += 30.0;
    ClippedMoveTo(v.dc, map.MapX(cx - r), map.MapY(cy - r));
    ClippedLineTo(v.dc, map.MapX(cx + r), map.MapY(cy + r));
    ClippedMoveTo(v.dc, map.MapX(cx - r), map.MapY(cy + r));
    ClippedLineTo(v.dc, map.MapX(cx + r), map.MapY(cy - r));
}

void DrawOriginMarkXor(const CDrawContext& ctx, double x, double y, double r, COLORREF colour,
                       CDPoint offset)
{
    const CBoardMapping& map = ctx.map;
    CDrawingPass v(ctx);
    v.dc.SelectPen(SolidPen(1, 0));
    v.dc.SelectBrush(SolidBrush(colour));
    // R2_NOTXORPEN restores the pixels when the same mark is drawn a second time.
    v.dc.SetROP2(R2_NOTXORPEN);
    double cx = x + offset.x, cy = y + offset.y;
    ClippedEllipse(v.dc, map.MapX(cx - r), map.MapY(cy - r), map.MapX(cx + r), map.MapY(cy + r));
}
