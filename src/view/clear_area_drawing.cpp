// Clearing regions: their strokes at the board's own place, once per panel
// copy, and one stroke inverted as the milling job passes over it.
#include "view/board_drawers.h"
#include "view/shape_batch.h"

namespace {

// Red for a stroke the tool moves over lifted, the caller's colour for a
// cut; grey once machined.
CPen StrokePen(const CClearStroke& s, COLORREF colour)
{
    COLORREF c = s.pen == 0 ? RGB(255, 0, 0) : colour;
    if (s.doneMark != 0)
        c = VIEW_GREY;
    return SolidPen(1, c);
}

void PlacedStroke(const CBoardMapping& map, CShapeBatch& batch, const CLayoutBlock& block,
                  const CClearStroke& s)
{
    CDPoint a = PlacePoint(block, s.x1, s.y1);
    CDPoint b = PlacePoint(block, s.x2, s.y2);
    const CDPoint& d = block.m_Centre;
    batch.ClippedLine(map.MapX(a.x, d.x), map.MapY(a.y, d.y), map.MapX(b.x, d.x),
                      map.MapY(b.y, d.y));
}

}  // namespace

void DrawClearArea(const CDrawContext& ctx, const CClearRegion* region, COLORREF colour)
{
    if (!region)
        return;
    const CBoardMapping& map = ctx.map;
    CDrawingPass v(ctx);
    CShapeBatch batch(v.dc);
    for (const auto& s : region->strokes) {
        batch.SelectPen(StrokePen(*s, colour));
        batch.ClippedLine(map.MapX(s->x1), map.MapY(s->y1), map.MapX(s->x2), map.MapY(s->y2));
    }
}

void DrawClearAreaPlaced(const CDrawContext& ctx, const CLayoutBlock* block,
                         const CClearRegion* region, COLORREF colour)
{
    if (!block || !region)
        return;
    CDrawingPass v(ctx);
    CShapeBatch batch(v.dc);
    for (const auto& s : region->strokes) {
        batch.SelectPen(StrokePen(*s, colour));
        PlacedStroke(ctx.map, batch, *block, *s);
    }
}

void DrawClearAreaXor(const CDrawContext& ctx, const CLayoutBlock* block,
                      const CClearStroke* stroke, COLORREF colour)
{
    if (!block || !stroke)
        return;
    CDrawingPass v(ctx);
    v.dc.SetROP2(R2_NOT);
    CShapeBatch batch(v.dc);
    batch.SelectPen(StrokePen(*stroke, colour));
    PlacedStroke(ctx.map, batch, *block, *stroke);
}
