// The drawers' use of the view's surface.
#include "view/draw_context.h"

#include "view/view_window.h"

CDrawingPass::CDrawingPass(const CDrawContext& context)
    : dc(context.surface), m_Window(context.window), m_Painting(context.painting), m_Saver(dc)
{
    dc.BeginDraw();
}

CDrawingPass::~CDrawingPass()
{
    dc.EndDraw();
    // A drawing made outside the paint is shown here; the saver then puts back the found pen,
    // brush and raster operation.
    if (!m_Painting && m_Window)
        m_Window->SurfaceChanged();
}
