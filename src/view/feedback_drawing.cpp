// Transient shapes over the board while the mouse picks, drags and draws
// (most of them erase themselves when drawn again), the ruler and the
// rubber band.
#include "view/track_painter.h"

#include "view/clipped_primitives.h"

#include <algorithm>

namespace {

// A track as the feedback shows it: type 1 flat-ended, any other type a
// round-ended line.
void TrackShape(CTrackPainter& paint, const CTrackRecord& t)
{
    if (t.type == 1)
        paint.FlatTrack(t, false);
    else
        paint.RoundLine(t);
}

// Does nothing for a null record. Otherwise it opens a drawing pass, sets the raster op, and fills
// with a solid brush of the given colour. It then draws the record through a painter shifted by
// offset, so a drag shows where the track would land without moving the record.
void TrackFeedback(const CDrawContext& ctx, const CTrackRecord* t, COLORREF c, int rop,
                   CDPoint offset)
{
    if (!t)
        return;
    CDrawingPass v(ctx);
    // R2_NOT, R2_XORPEN and R2_NOTXORPEN are each their own inverse, so drawing the same shape
    // twice with the same colour and offset restores the pixels. R2_COPYPEN leaves the shape until
    // the next repaint.
    v.dc.SetROP2(rop);
    v.dc.SelectBrush(SolidBrush(c));
    CTrackPainter paint(ctx.map, v.dc, c, nullptr, offset);
    TrackShape(paint, *t);
}

void CircleFeedback(const CDrawContext& ctx, const CFlashRecord* f, CPen pen, CBrush brush, int rop,
                    CDPoint offset)
{
    if (!f)
        return;
    CDrawingPass v(ctx);
    v.dc.SetROP2(rop);
    v.dc.SelectPen(pen);
    v.dc.SelectBrush(brush);
    CTrackPainter paint(ctx.map, v.dc, pen.colour, nullptr, offset);
    paint.Disc(*f, true);
}

// box holds the bounding rectangle (left, top, right, bottom) and then the start and end points,
// all in board units. Each value is mapped to pixels, and the pen width is converted from board
// width at the current scale.
void ArcFeedback(const CDrawContext& ctx, const float box[8], float width, COLORREF c, int rop)
{
    const CBoardMapping& map = ctx.map;
    CDrawingPass v(ctx);
    v.dc.SetROP2(rop);
    v.dc.SelectPen(SolidPen(PenPixels(width, map.scale), c));
    v.dc.SelectBrush(SolidBrush(c));
    ClippedArc(v.dc, map.MapX(box[0]), map.MapY(box[1]), map.MapX(box[2]), map.MapY(box[3]),
               map.MapX(box[4]), map.MapY(box[5]), map.MapX(box[6]), map.MapY(box[7]));
}

}  // namespace

// With R2_NOT every pixel under the shape is inverted, so a second call with the same record
// removes the mark.
void DrawSelectionXor(const CDrawContext& ctx, const CTrackRecord* record, COLORREF colour)
{
    TrackFeedback(ctx, record, colour, R2_NOT, CDPoint());
}

void DrawMouseMoveXor(const CDrawContext& ctx, const CTrackRecord* record, COLORREF colour)
{
    TrackFeedback(ctx, record, colour, R2_NOTXORPEN, CDPoint());
}

// Shows the track displaced by (dx, dy) while it is dragged. Call again with the same displacement
// to erase it before drawing at the next one.
void DrawEditDragXor(const CDrawContext& ctx, const CTrackRecord* record, double dx, double dy,
                     COLORREF colour)
{
    TrackFeedback(ctx, record, colour, R2_XORPEN, CDPoint(dx, dy));
}

// Drawn with the copy raster op, so this mark is not erased by drawing it again; only a repaint
// removes it.
void DrawPickEllipse(const CDrawContext& ctx, const CFlashRecord* flash, COLORREF colour)
{
    CircleFeedback(ctx, flash, SolidPen(1, colour), SolidBrush(colour), R2_COPYPEN, CDPoint());
}

// TrackHover draws and then erases the hovered pad through this call, relying on R2_NOT restoring
// the pixels.
void DrawHoverEllipseXor(const CDrawContext& ctx, const CFlashRecord* flash, COLORREF colour)
{
    CircleFeedback(ctx, flash, SolidPen(2, colour), SolidBrush(colour), R2_NOT, CDPoint());
}

void DrawEditEllipseXor(const CDrawContext& ctx, const CFlashRecord* flash, double dx, double dy,
                        COLORREF colour)
{
    CircleFeedback(ctx, flash, SolidPen(2, colour), SolidBrush(colour), R2_XORPEN,
                   CDPoint(dx, dy));
}

// The outline width follows the route width at the current scale rather than a fixed pixel count.
void DrawRouteEllipseXor(const CDrawContext& ctx, const CFlashRecord* flash, float width,
                         COLORREF colour)
{
    CircleFeedback(ctx, flash, SolidPen(PenPixels(width, ctx.map.scale), colour),
                   SolidBrush(VIEW_WHITE), R2_NOTXORPEN, CDPoint());
}

// Packs the eight coordinates in the order ArcFeedback reads them. The copy raster op makes the
// arc stay until a repaint.
void DrawBlockArc(const CDrawContext& ctx, float left, float top, float right, float bottom,
                  float xs, float ys, float xe, float ye, float width, COLORREF colour)
{
    const float box[8] = {left, top, right, bottom, xs, ys, xe, ye};
    ArcFeedback(ctx, box, width, colour, R2_COPYPEN);
}

void DrawRouteArcXor(const CDrawContext& ctx, float left, float top, float right, float bottom,
                     float xs, float ys, float xe, float ye, float width, COLORREF colour)
{
    const float box[8] = {left, top, right, bottom, xs, ys, xe, ye};
    ArcFeedback(ctx, box, width, colour, R2_NOTXORPEN);
}

// a and b are truncated straight to pixels with no board mapping. Only invert == 1 switches to
// R2_NOT; any other value draws with the pass's initial raster op.
void DrawRuler(const CDrawContext& ctx, CDPoint a, CDPoint b, int invert)
{
    CDrawingPass v(ctx);
    v.dc.SelectPen(SolidPen(1, VIEW_YELLOW));
    if (invert == 1)
        v.dc.SetROP2(R2_NOT);
    // Radius in pixels of the mark at each end. For p = (100.7, 50.2) the box is (95, 45)-(105,
    // 55) and the cross arms run from x 95 to 105 and y 45 to 55.
    constexpr double r = 5.0;
    for (const CDPoint& p : {a, b}) {
        // The arc starts and ends at the same point, (p.x + r, p.y).
        ClippedArc(v.dc, TruncToInt(p.x - r), TruncToInt(p.y - r), TruncToInt(p.x + r),
                   TruncToInt(p.y + r), TruncToInt(p.x + r), TruncToInt(p.y), TruncToInt(p.x + r),
                   TruncToInt(p.y));
        ClippedMoveTo(v.dc, TruncToInt(p.x - r), TruncToInt(p.y));
        ClippedLineTo(v.dc, TruncToInt(p.x + r), TruncToInt(p.y));
        ClippedMoveTo(v.dc, TruncToInt(p.x), TruncToInt(p.y - r));
        ClippedLineTo(v.dc, TruncToInt(p.x), TruncToInt(p.y + r));
    }
    // The joining line is drawn last with its own pen. The raster op set above still applies, so
    // under invert it inverts too.
    v.dc.SelectPen(SolidPen(1, VIEW_SILVER));
    ClippedMoveTo(v.dc, TruncToInt(a.x), TruncToInt(a.y));
    ClippedLineTo(v.dc, TruncToInt(b.x), TruncToInt(b.y));
}

// The corners are ordered first, so a band dragged up or to the left draws the same. The +1 takes
// in the last row and column; for left 50 and right 10 the rectangle spans x 10 to 51. R2_NOT lets
// the same call erase the band.
void DrawRubberBand(const CDrawContext& ctx, const RECT& band)
{
    CDrawingPass v(ctx);
    v.dc.SetROP2(R2_NOT);
    v.dc.SelectPen(SolidPen(1, VIEW_WHITE));
    v.dc.SelectBrush(CBrush{0, true});
    ClippedRectangle(v.dc, std::min(band.left, band.right), std::min(band.top, band.bottom),
                     std::max(band.left, band.right) + 1, std::max(band.top, band.bottom) + 1);
}
