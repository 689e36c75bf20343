// The route (board outline) layer: at the board's own place and once per
// panel copy.
#include "view/track_painter.h"

namespace {

void DrawRouteTrack(CTrackPainter& paint, const CBoardModel& board, const CTrackRecord& t)
{
    switch (t.type) {
    case 1: paint.FlatTrack(t, false); break;
    case 3:
    case 4: paint.ArcTrack(t, ArcApertureWidth(board, t)); break;
    default: paint.RoundLine(t); break;
    }
}

// The layer the route drawers show; looked up at each drawing, since the
// messages pumped between the copies of a layout paint may replace it.
const CNamedLayer* RouteLayer(const CBoardModel& board)
{
    for (const auto& layer : board.m_NamedLayerList)
        if (layer->name == "route")
            return layer.get();
    return nullptr;
}

}  // namespace

void DrawRoute(const CDrawContext& ctx, const CBoardModel& board, COLORREF colour)
{
    if (!ctx.layers.Shows("ROUTE"))
        return;
    const CNamedLayer* route = RouteLayer(board);
    if (!route || (route->tracks.empty() && route->flashes.empty()))
        return;
    CDrawingPass v(ctx);
    v.dc.SelectBrush(SolidBrush(colour));
    CTrackPainter paint(ctx.map, v.dc, colour);
    for (const auto& t : route->tracks)
        DrawRouteTrack(paint, board, *t);
    paint.batch.SelectPen(SolidPen(1, colour));
    paint.batch.SelectBrush(SolidBrush(PAD_FILL));
    for (const auto& f : route->flashes)
        paint.Disc(*f, true);
}

void DrawRoutePlaced(const CDrawContext& ctx, const CBoardModel& board, const CLayoutBlock* block,
                     COLORREF colour)
{
    if (!ctx.layers.Shows("ROUTE") || !block)
        return;
    const CNamedLayer* route = RouteLayer(board);
    if (!route || (route->tracks.empty() && route->flashes.empty()))
        return;
    CDrawingPass v(ctx);
    v.dc.SelectPen(SolidPen(1, colour));
    v.dc.SelectBrush(SolidBrush(colour));
    CTrackPainter paint(ctx.map, v.dc, colour, block);
    for (const auto& f : route->flashes)
        paint.Disc(*f, true);
    for (const auto& t : route->tracks)
        DrawRouteTrack(paint, board, *t);
}
