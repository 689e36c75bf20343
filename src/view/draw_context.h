// What a drawer of the board view draws with, and nothing more of the view:
// the surface and its client area, the mapping from board mil to pixels,
// which layers show and the work stage. The view makes one for each drawing
// (CVelmView::DrawContext); a drawer takes the surface for its shapes through
// a CDrawingPass. Also the colours the stages draw in.
#pragma once

#include "records/board_model.h"
#include "view/board_mapping.h"
#include "view/draw_surface.h"
#include "view/visible_layers.h"

class CViewWindow;

// Colours of the stage drawing.
constexpr COLORREF VIEW_GREEN = RGB(0, 255, 0);
constexpr COLORREF VIEW_TEAL = RGB(0, 196, 196);
constexpr COLORREF VIEW_CYAN = RGB(0, 255, 255);
constexpr COLORREF VIEW_WHITE = RGB(255, 255, 255);
constexpr COLORREF VIEW_LIGHT_GREEN = RGB(169, 233, 105);
constexpr COLORREF VIEW_MAGENTA = RGB(255, 0, 255);
constexpr COLORREF VIEW_GREY = RGB(128, 128, 128);
constexpr COLORREF VIEW_YELLOW = RGB(255, 255, 0);
constexpr COLORREF VIEW_SILVER = RGB(192, 192, 192);
constexpr COLORREF PAD_FILL = RGB(100, 80, 100);

struct CDrawContext {
    CDrawSurface& surface;
    RECT client{};
    CBoardMapping map;
    WorkStage stage = WorkStage::Edit;
    CVisibleLayers layers;
    // The window shown a drawing made outside the paint (none: no window).
    CViewWindow* window = nullptr;
    // The view is painting: the paint shows the surface once it is done.
    bool painting = false;
};

// One drawer's use of the surface: begun at construction; at destruction the
// use ends, a drawing outside the paint is shown, and the pen, brush and
// raster operation found are put back.
class CDrawingPass {
public:
    explicit CDrawingPass(const CDrawContext& context);
    ~CDrawingPass();
    CDrawingPass(const CDrawingPass&) = delete;
    CDrawingPass& operator=(const CDrawingPass&) = delete;
    CDrawSurface& dc;

private:
    CViewWindow* m_Window;
    bool m_Painting;
    CSurfaceStateSaver m_Saver;
};
