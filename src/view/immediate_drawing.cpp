// Marks put on the screen from inside long work: where the planner is (a
// walk's steps, drawn a frame's worth at a time), and where the machine is
// during a job. The next redraw covers them.
#include "view/board_drawers.h"
#include "view/clipped_primitives.h"

CStepMark StepMark(const CBoardMapping& map, float x, float y, COLORREF colour)
{
    const float scale = map.scale;
    const CDPoint origin = map.origin;
    return CStepMark{RECT{TruncToInt(x / scale - 1 + origin.x), TruncToInt(y / scale - 1 + origin.y),
                          TruncToInt(x / scale + 1 + origin.x), TruncToInt(y / scale + 1 + origin.y)},
                     colour};
}

void DrawStepMarks(const CDrawContext& ctx, std::span<const CStepMark> marks)
{
    if (marks.empty())
        return;
    CDrawingPass v(ctx);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const CStepMark& m = marks[i];
        if (i == 0 || m.colour != marks[i - 1].colour)
            v.dc.SelectPen(SolidPen(1, m.colour));
        v.dc.Rectangle(m.box.left, m.box.top, m.box.right, m.box.bottom);
    }
}

void DrawDotNow(const CDrawContext& ctx, float x, float y)
{
    const float scale = ctx.map.scale;
    const CDPoint origin = ctx.map.origin;
    CDrawingPass v(ctx);
    v.dc.SelectPen(SolidPen(1, VIEW_CYAN));
    v.dc.SelectBrush(SolidBrush(VIEW_WHITE));
    ClippedEllipse(v.dc, TruncToInt(x / scale + origin.x - 1), TruncToInt(y / scale + origin.y - 1),
                   TruncToInt(x / scale + origin.x + 1), TruncToInt(y / scale + origin.y + 1));
}
