// The planner's computed isolation segments: at the board's own place, once
// per panel copy, one segment inverted as the isolation job machines it, and
// one path-layer segment redrawn when a pick changes its state.
#include "view/segment_shapes.h"

#include "settings/layer_dlg.h"

#include <cmath>

// With no block the board point is mapped as it is; with a block it is first placed through that
// block and then mapped against the block's centre.
POINT MapPoint(const CBoardMapping& map, const CLayoutBlock* block, double x, double y)
{
    if (!block)
        return POINT{map.MapX(x), map.MapY(y)};
    CDPoint p = PlacePoint(*block, x, y);
    return POINT{map.MapX(p.x, block->m_Centre.x), map.MapY(p.y, block->m_Centre.y)};
}

void DrawGridSegment(const CBoardMapping& map, CShapeBatch& batch, const CGridPathSegment& s,
                     const CLayoutBlock* block)
{
    if (s.type == 0) {
        batch.ClippedLine(MapPoint(map, block, s.x1, s.y1), MapPoint(map, block, s.x2, s.y2));
        return;
    }
    // Any type but 0 is an arc round (cx, cy) whose radius is the start point's distance: a start
    // 3 and 4 from the centre gives r = 5 and a box from cx-5 to cx+5.
    float dx = s.x1 - s.cx, dy = s.y1 - s.cy;
    float r = std::sqrt(dx * dx + dy * dy);
    POINT lo = MapPoint(map, block, s.cx - r, s.cy - r);
    POINT hi = MapPoint(map, block, s.cx + r, s.cy + r);
    POINT start = MapPoint(map, block, s.x1, s.y1);
    POINT end = MapPoint(map, block, s.x2, s.y2);
    // Type 2 keeps its start and end, and other arcs are swapped; a mirroring block swaps once
    // more, so mirrored type 2 arcs are passed end first.
    if (s.type != 2)
        std::swap(start, end);
    if (block && BlockMirrors(*block))
        std::swap(start, end);
    batch.ClippedArc(lo.x, lo.y, hi.x, hi.y, start.x, start.y, end.x, end.y);
}

void DrawIsoPaths(const CDrawContext& ctx, const COwnedList<CGridPathSegment>& segments,
                  const CLayoutBlock* block, COLORREF colour)
{
    CDrawingPass v(ctx);
    CShapeBatch batch(v.dc);
    CPen normal = SolidPen(1, colour);
    CPen done = SolidPen(1, VIEW_GREY);
    for (const auto& s : segments) {
        // A segment with a nonzero doneMark is drawn grey, whatever colour is passed.
        batch.SelectPen(s->doneMark != 0 ? done : normal);
        DrawGridSegment(ctx.map, batch, *s, block);
    }
}

void DrawIsoPathsXor(const CDrawContext& ctx, const CLayoutBlock* block,
                     const CGridPathSegment* segment, COLORREF colour)
{
    // Unlike DrawIsoPaths, nothing is drawn without a block.
    if (!block || !segment)
        return;
    CDrawingPass v(ctx);
    // R2_NOT inverts the pixels under the pen, so drawing the same segment a second time puts the
    // screen back.
    v.dc.SetROP2(R2_NOT);
    CShapeBatch batch(v.dc);
    batch.SelectPen(SolidPen(1, segment->doneMark != 0 ? VIEW_GREY : colour));
    DrawGridSegment(ctx.map, batch, *segment, block);
}

void DrawConnectedPaths(const CDrawContext& ctx, const CPathSegment* segment, float toolSize,
                        COLORREF colour)
{
    if (!segment)
        return;
    const CBoardMapping& map = ctx.map;
    CDrawingPass v(ctx);
    v.dc.SetROP2(R2_COPYPEN);
    CShapeBatch batch(v.dc);
    // In solid-line view the pen is as wide as the tool at this scale; otherwise it is 1 pixel.
    int width = g_SolidLineView ? PenPixels(toolSize, map.scale) : 1;
    batch.SelectPen(SolidPen(width, colour));
    if (segment->type == 0 || segment->type == 10) {
        // A type 10 line ignores the tool width and is drawn 1 pixel wide in yellow.
        if (segment->type == 10)
            batch.SelectPen(SolidPen(1, VIEW_YELLOW));
        batch.ClippedLine(map.MapX(segment->x1), map.MapY(segment->y1), map.MapX(segment->x2),
                          map.MapY(segment->y2));
    } else {
        DrawChordArc(map, batch, *segment, 0.1f, nullptr);
    }
}
