// Frames of the panel copies: the panel outline placed and turned like each
// copy, settled, dragged (inverting) or just picked, and the unturned
// outline as a mark while a route is drawn.
#include "view/board_drawers.h"
#include "view/clipped_primitives.h"

#include "geometry/board_orientation.h"

#include <vector>

namespace {

// Each outline point is first turned the way the block turns its copy, then mapped with the offset
// added before dividing by the scale. The ends are clamped to -2000..2000 rather than dropped, so
// a frame that runs partly off the window still draws as one polyline.
void Outline(const CBoardMapping& map, CDrawSurface& dc, const COwnedList<POINT>& points,
             const CLayoutBlock& block, CDPoint offset)
{
    std::vector<POINT> line;
    line.reserve(points.size());
    for (const auto& p : points) {
        POINT q = *p;
        ApplyBlockOrientationPt(block, &q);
        line.push_back(ClampedEnd(map.MapX(q.x, offset.x), map.MapY(q.y, offset.y)));
    }
    dc.Polyline(line);
}

}  // namespace

void DrawBlockFrame(const CDrawContext& ctx, const COwnedList<POINT>& outline,
                    const CLayoutBlock* block, COLORREF colour)
{
    if (!block)
        return;
    CDrawingPass v(ctx);
    // A selected block is drawn grey whatever colour is passed.
    v.dc.SelectPen(SolidPen(1, block->m_Selected ? VIEW_GREY : colour));
    Outline(ctx.map, v.dc, outline, *block, block->m_Centre);
}

void DrawBlockFrameXor(const CDrawContext& ctx, const COwnedList<POINT>& outline,
                       const CLayoutBlock* block, COLORREF colour, CDPoint offset)
{
    if (!block)
        return;
    CDrawingPass v(ctx);
    v.dc.SelectPen(SolidPen(1, colour));
    // NOT-XOR applied twice with the same pen gives back the original pixels. Drawing the frame
    // again at its old offset therefore erases it before it is drawn at the new one.
    v.dc.SetROP2(R2_NOTXORPEN);
    // The offset is the drag's displacement, added to the copy's centre in mil.
    Outline(ctx.map, v.dc, outline, *block, block->m_Centre + offset);
}

void DrawBlockFrameXor2(const CDrawContext& ctx, const COwnedList<POINT>& outline,
                        const CLayoutBlock* block, COLORREF colour, CDPoint offset)
{
    // Painted, not inverted: a picked frame stays until the next redraw.
    if (!block)
        return;
    CDrawingPass v(ctx);
    v.dc.SelectPen(SolidPen(1, colour));
    v.dc.SetROP2(R2_COPYPEN);
    Outline(ctx.map, v.dc, outline, *block, block->m_Centre + offset);
}

void DrawBlockMarkXor(const CDrawContext& ctx, const COwnedList<POINT>& outline, COLORREF colour,
                      int dx, int dy)
{
    // Points are neither turned nor moved to a block centre; dx and dy in mil are added before
    // scaling. For example, x 100, dx 20, scale 0.4 and origin x 10 give 120 / 0.4 + 10 = 310.
    const float scale = ctx.map.scale;
    const CDPoint origin = ctx.map.origin;
    CDrawingPass v(ctx);
    // The mark uses a 2-pixel pen, so it stands out from the 1-pixel frames.
    v.dc.SelectPen(SolidPen(2, colour));
    std::vector<POINT> line;
    line.reserve(outline.size());
    for (const auto& p : outline)
        line.push_back(ClampedEnd(TruncToInt((p->x + dx) / double(scale) + origin.x),
                                  TruncToInt((p->y + dy) / double(scale) + origin.y)));
    v.dc.Polyline(line);
}
