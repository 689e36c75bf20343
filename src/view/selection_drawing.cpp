// The selected copper, drawn over the copper in a colour of its own.
#include "view/track_painter.h"

void DrawSelection(const CDrawContext& ctx, const CBoardModel& board,
                   const CRefList<CTrackRecord>& tracks, const CRefList<CFlashRecord>& flashes,
                   COLORREF colour)
{
    if (flashes.empty() && tracks.empty())
        return;
    CDrawingPass v(ctx);
    v.dc.SelectPen(SolidPen(1, colour));
    v.dc.SelectBrush(SolidBrush(colour));
    CTrackPainter paint(ctx.map, v.dc, colour);
    for (const CFlashRecord* f : flashes)
        paint.Disc(*f, true);
    for (const CTrackRecord* t : tracks) {
        switch (t->type) {
        case 0: paint.RoundLine(*t); break;
        case 1: paint.FlatTrack(*t, false); break;
        case 3:
        case 4: paint.ArcTrack(*t, ArcApertureWidth(board, *t)); break;
        default: break;  // the other kinds are not highlighted
        }
    }
}
