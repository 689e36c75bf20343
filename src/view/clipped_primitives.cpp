// The clipped shapes of the drawers, one call on the surface each, and the
// thin board line of the work-area and table frames.
#include "view/clipped_primitives.h"

#include "view/board_drawers.h"

// The arc is skipped whole if any of its eight values lies outside -1000..2000, the start and end
// points included, even when part of the arc would show.
void ClippedArc(CDrawSurface& dc, int left, int top, int right, int bottom, int xs, int ys, int xe,
                int ye)
{
    if (InShapeWindow({left, top, right, bottom, xs, ys, xe, ye}))
        dc.Arc(left, top, right, bottom, xs, ys, xe, ye);
}

void ClippedEllipse(CDrawSurface& dc, int left, int top, int right, int bottom)
{
    if (InShapeWindow({left, top, right, bottom}))
        dc.Ellipse(left, top, right, bottom);
}

void ClippedRectangle(CDrawSurface& dc, int left, int top, int right, int bottom)
{
    if (InShapeWindow({left, top, right, bottom}))
        dc.Rectangle(left, top, right, bottom);
}

// Move and line ends are clamped, not dropped, so a line leaving the window is still drawn toward
// its clamped end.
void ClippedMoveTo(CDrawSurface& dc, int x, int y)
{
    POINT p = ClampedEnd(x, y);
    dc.MoveTo(p.x, p.y);
}

void ClippedLineTo(CDrawSurface& dc, int x, int y)
{
    POINT p = ClampedEnd(x, y);
    dc.LineTo(p.x, p.y);
}

// The ends are in board mil with no offset, truncated toward zero by MapX and MapY.
void DrawLine(const CDrawContext& ctx, int x1, int y1, int x2, int y2, COLORREF colour)
{
    const CBoardMapping& map = ctx.map;
    CDrawingPass v(ctx);
    v.dc.SelectPen(SolidPen(1, colour));
    ClippedMoveTo(v.dc, map.MapX(x1), map.MapY(y1));
    ClippedLineTo(v.dc, map.MapX(x2), map.MapY(y2));
}
