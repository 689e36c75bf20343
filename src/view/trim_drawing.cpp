// Cutter-wide path groups: the trim list of the path stage and the
// inverting preview of a route being drawn.
#include "view/segment_shapes.h"

namespace {

void DrawGroup(const CBoardMapping& map, CDrawSurface& dc, const CWidthGroup& group,
               COLORREF colour)
{
    CShapeBatch batch(dc);
    batch.SelectPen(SolidPen(PenPixels(float(group.width), map.scale), colour));
    for (const auto& s : group.segments)
        DrawGridSegment(map, batch, *s, nullptr);
}

}  // namespace

void DrawTrimList(const CDrawContext& ctx, const COwnedList<CWidthGroup>& groups, COLORREF colour)
{
    CDrawingPass v(ctx);
    for (const auto& group : groups)
        if (group->width > 0)
            DrawGroup(ctx.map, v.dc, *group, colour);
}

void DrawRouteRubberXor(const CDrawContext& ctx, const CWidthGroup* group, COLORREF colour)
{
    if (!group || group->width == 0)
        return;
    CDrawingPass v(ctx);
    v.dc.SetROP2(R2_NOT);
    DrawGroup(ctx.map, v.dc, *group, colour);
}
