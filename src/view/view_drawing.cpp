// OnDraw and the view's drawing members: each makes the drawing context of
// the moment and hands a drawer (board_drawers.h, stage_drawing.h) the
// records and the display state it shows; what a drawer finds out comes
// back into the view's state here.
#include "view/velm_view.h"

#include "machining/position_dlg.h"
#include "view/stage_drawing.h"
#include "view/view_window.h"

// Each call flushes the queued step marks first, then takes the surface, client rect, mapping,
// stage, layers and window as they are at that moment. A context made before a zoom, scroll or
// resize is therefore stale after it, and each drawing member below makes its own context instead
// of keeping one.
CDrawContext CVelmView::DrawContext()
{
    // Whatever is drawn next goes over the steps already made, as it would
    // had each been drawn at once.
    DrawPendingSteps();
    // The document keeps the work stage as a plain int; here it is cast to WorkStage, as in
    // OnDraw.
    return CDrawContext{Surface(),
                        GetClientRect(),
                        Mapping(),
                        static_cast<WorkStage>(m_Doc.m_WorkStage),
                        VisibleLayers(),
                        m_Window,
                        m_Drawing};
}

// Paints the whole view: a black fill, then the work area, then the stage's own drawing, then any
// tracker rectangle and band on top. A paint that follows a move of the position window stops
// after the fill.
void CVelmView::OnDraw(CDrawSurface& dc)
{
    // Making the context here also flushes queued step marks, so the queue is empty before the
    // fill below covers the client area.
    const CDrawContext ctx = DrawContext();
    dc.FillSolidRect(ctx.client, RGB(0, 0, 0));
    // A fresh picture holds none of the mouse's inverted marks.
    m_MarkerShown = m_HoverShown = 0;
    m_HoverFlash = nullptr;
    // The paint after the position window was moved shows no board: dragging
    // that window over the view must not redraw the whole board each time.
    if (g_PositionDlg.m_Moved) {
        // Clearing the flag makes the skip last for one paint only; the next paint draws the board
        // again.
        g_PositionDlg.m_Moved = 0;
        // A band being dragged stays on the screen, as the moves expect.
        if (m_BandActive)
            DrawBand();
        return;
    }

    const auto stage = static_cast<WorkStage>(m_Doc.m_WorkStage);
    // Only a false result from DrawWorkArea resets m_LastPoint; a true result keeps the earlier
    // point.
    if (!DrawWorkArea(ctx, m_Doc, stage))
        m_LastPoint = POINT{0, 0};
    // The current history slot gets the scale and origin that were actually painted. The zoom
    // members only move the index, so a slot is filled by the paint that follows, and
    // OnZoomPrevious treats a slot whose scale is not above zero as never painted.
    m_ZoomHistScale[m_ZoomHistIndex] = m_Scale;
    m_ZoomHistOrigin[m_ZoomHistIndex] = m_Origin;

    // The lambdas let the stage drawer ask for a fresh context, pump messages, draw the table or
    // surface map, and fetch picked blocks whenever it needs them, rather than at the moment the
    // scene is built. anyDisplayCheck is true when at least one of the seven show flags is set.
    const CViewScene scene{
        .board = m_Doc,
        .context = [this] { return DrawContext(); },
        .pump = [this] { return PumpDuringDraw(); },
        .machineTable = [this] { DrawMachineTable(); },
        .surfaceMap = [this] { DrawSurfaceMap(); },
        .pickedBlocks = [this] { return EditListBlocks(); },
        .copperHighlight = m_CopperHighlight,
        .currentDrillTool = m_CurrentDrillTool,
        .subMode = m_SubMode,
        .hideRoute = m_HideRoute,
        .rulerActive = m_RulerActive,
        .pressState = m_PressState,
        .rulerA = m_RulerA,
        .rulerB = m_RulerB,
        .anyDisplayCheck = m_ShowCopper || m_ShowDrill || m_ShowRoute || m_ShowClear ||
                           m_ShowIso || m_ShowItemOne || m_ShowItemTwo,
        .trimList = m_TrimList,
        .selectedRegions = m_SelClearRegions,
    };
    // The tracker rectangle is drawn only when DrawStage returns true.
    if (DrawStage(scene, stage))
        DrawTrackerRect(dc, m_Doc);
    // The band is drawn last so that it lies over everything painted above.
    if (m_BandActive)
        DrawBand();
}

void CVelmView::DrawBand()
{
    DrawRubberBand(DrawContext(), m_Band);
}

void CVelmView::DrawLine(int x1, int y1, int x2, int y2, COLORREF colour)
{
    ::DrawLine(DrawContext(), x1, y1, x2, y2, colour);
}

// Any nonzero m_CopperHighlight counts as highlighting on, both here and in DrawLayersXor.
void CVelmView::DrawCopper(COLORREF colour)
{
    ::DrawCopper(DrawContext(), m_Doc, colour, m_CopperHighlight != 0);
}

void CVelmView::DrawCopperPlaced(const CLayoutBlock* block, COLORREF colour)
{
    ::DrawCopperPlaced(DrawContext(), m_Doc, block, colour);
}

void CVelmView::DrawElement(const CTrackRecord* record, COLORREF colour)
{
    ::DrawElement(DrawContext(), record, colour);
}

void CVelmView::DrawRoute(COLORREF colour)
{
    ::DrawRoute(DrawContext(), m_Doc, colour);
}

void CVelmView::DrawRoutePlaced(const CLayoutBlock* block, COLORREF colour)
{
    ::DrawRoutePlaced(DrawContext(), m_Doc, block, colour);
}

void CVelmView::DrawSelection(COLORREF colour)
{
    ::DrawSelection(DrawContext(), m_Doc, m_SelTracks, m_SelFlashes, colour);
}

void CVelmView::DrawClearArea(const CClearRegion* region, COLORREF colour)
{
    ::DrawClearArea(DrawContext(), region, colour);
}

void CVelmView::DrawClearAreaPlaced(const CLayoutBlock* block, const CClearRegion* region,
                                    COLORREF colour)
{
    ::DrawClearAreaPlaced(DrawContext(), block, region, colour);
}

void CVelmView::DrawClearAreaXor(const CLayoutBlock* block, const CClearStroke* stroke,
                                 COLORREF colour)
{
    ::DrawClearAreaXor(DrawContext(), block, stroke, colour);
}

void CVelmView::DrawDrillHoles(COLORREF colour)
{
    ::DrawDrillHoles(DrawContext(), colour, m_CurrentDrillTool);
}

void CVelmView::DrawDrillHolesPlaced(const CLayoutBlock* block, COLORREF colour)
{
    ::DrawDrillHolesPlaced(DrawContext(), block, colour, m_CurrentDrillTool);
}

void CVelmView::DrawPositioningHoles(COLORREF colour)
{
    // Only a true result points m_HoleNameText at the name stored in m_PositioningHole. A false
    // result leaves m_HoleNameText as it was.
    if (::DrawPositioningHoles(DrawContext(), colour, m_PositioningHole))
        m_HoleNameText = &m_PositioningHole.name;
}

void CVelmView::DrawPointMarker(double x, double y, double r, COLORREF colour, CDPoint offset)
{
    ::DrawPointMarker(DrawContext(), x, y, r, colour, offset);
}

void CVelmView::DrawOriginMarkXor(double x, double y, double r, COLORREF colour, CDPoint offset)
{
    ::DrawOriginMarkXor(DrawContext(), x, y, r, colour, offset);
}

void CVelmView::DrawLayers(const CLayoutBlock* block)
{
    ::DrawLayers(DrawContext(), m_Doc, block);
}

void CVelmView::DrawLayerElements()
{
    ::DrawLayerElements(DrawContext(), m_Doc);
}

void CVelmView::DrawLayersXor()
{
    ::DrawLayersXor(DrawContext(), m_Doc, m_CopperHighlight != 0);
}

// A null block selects the unplaced paths, while DrawIsoPathsPlaced draws nothing at all for a
// null block.
void CVelmView::DrawIsoPaths(COLORREF colour)
{
    ::DrawIsoPaths(DrawContext(), m_Doc.m_GridPathList, nullptr, colour);
}

void CVelmView::DrawIsoPathsPlaced(const CLayoutBlock* block, COLORREF colour)
{
    if (block)
        ::DrawIsoPaths(DrawContext(), m_Doc.m_GridPathList, block, colour);
}

void CVelmView::DrawIsoPathsXor(const CLayoutBlock* block, const CGridPathSegment* segment,
                                COLORREF colour)
{
    ::DrawIsoPathsXor(DrawContext(), block, segment, colour);
}

void CVelmView::DrawConnectedPaths(const CPathSegment* segment, float toolSize, COLORREF colour)
{
    ::DrawConnectedPaths(DrawContext(), segment, toolSize, colour);
}

// Every frame and mark drawer works through the same m_OutlinePoints buffer in the view.
void CVelmView::DrawBlockFrame(const CLayoutBlock* block, COLORREF colour)
{
    ::DrawBlockFrame(DrawContext(), m_OutlinePoints, block, colour);
}

void CVelmView::DrawBlockFrameXor(const CLayoutBlock* block, COLORREF colour, CDPoint offset)
{
    ::DrawBlockFrameXor(DrawContext(), m_OutlinePoints, block, colour, offset);
}

void CVelmView::DrawBlockFrameXor2(const CLayoutBlock* block, COLORREF colour, CDPoint offset)
{
    ::DrawBlockFrameXor2(DrawContext(), m_OutlinePoints, block, colour, offset);
}

void CVelmView::DrawBlockMarkXor(COLORREF colour, int dx, int dy)
{
    ::DrawBlockMarkXor(DrawContext(), m_OutlinePoints, colour, dx, dy);
}

void CVelmView::DrawTrimList(COLORREF colour)
{
    ::DrawTrimList(DrawContext(), m_TrimList, colour);
}

void CVelmView::DrawRouteRubberXor(const CWidthGroup* group, COLORREF colour)
{
    ::DrawRouteRubberXor(DrawContext(), group, colour);
}

void CVelmView::DrawSelectionXor(const CTrackRecord* record, COLORREF colour)
{
    ::DrawSelectionXor(DrawContext(), record, colour);
}

void CVelmView::DrawMouseMoveXor(const CTrackRecord* record, COLORREF colour)
{
    ::DrawMouseMoveXor(DrawContext(), record, colour);
}

void CVelmView::DrawEditDragXor(const CTrackRecord* record, double dx, double dy, COLORREF colour)
{
    ::DrawEditDragXor(DrawContext(), record, dx, dy, colour);
}

void CVelmView::DrawPickEllipse(const CFlashRecord* flash, COLORREF colour)
{
    ::DrawPickEllipse(DrawContext(), flash, colour);
}

void CVelmView::DrawHoverEllipseXor(const CFlashRecord* flash, COLORREF colour)
{
    ::DrawHoverEllipseXor(DrawContext(), flash, colour);
}

void CVelmView::DrawEditEllipseXor(const CFlashRecord* flash, double dx, double dy, COLORREF colour)
{
    ::DrawEditEllipseXor(DrawContext(), flash, dx, dy, colour);
}

void CVelmView::DrawRouteEllipseXor(const CFlashRecord* flash, float width, COLORREF colour)
{
    ::DrawRouteEllipseXor(DrawContext(), flash, width, colour);
}

void CVelmView::DrawBlockArc(float left, float top, float right, float bottom, float xs, float ys,
                             float xe, float ye, float width, COLORREF colour)
{
    ::DrawBlockArc(DrawContext(), left, top, right, bottom, xs, ys, xe, ye, width, colour);
}

void CVelmView::DrawRouteArcXor(float left, float top, float right, float bottom, float xs,
                                float ys, float xe, float ye, float width, COLORREF colour)
{
    ::DrawRouteArcXor(DrawContext(), left, top, right, bottom, xs, ys, xe, ye, width, colour);
}

void CVelmView::DrawRuler(int invert)
{
    ::DrawRuler(DrawContext(), m_RulerA, m_RulerB, invert);
}

void CVelmView::DrawSegmentNow(float x, float y, COLORREF colour)
{
    // The mark is built with the mapping in force when it is queued, not with the mapping at the
    // time it is drawn.
    m_PendingSteps.push_back(StepMark(Mapping(), x, y, colour));
    // Without a window no frame comes to draw them.
    if (!m_Window)
        DrawPendingSteps();
    else if (m_PendingSteps.size() == 1)
        m_Window->SurfaceChanged();
}

// Draws every queued step mark at once and empties the queue.
void CVelmView::DrawPendingSteps()
{
    if (m_PendingSteps.empty())
        return;
    std::vector<CStepMark> marks;
    // The queue must be emptied before DrawContext is called, because DrawContext calls this
    // member again. With the queue already empty, that nested call returns at once; without the
    // swap it would recurse without end.
    marks.swap(m_PendingSteps);
    DrawStepMarks(DrawContext(), marks);
    // The list's room stays for the next frame's steps.
    if (m_PendingSteps.empty()) {
        marks.clear();
        m_PendingSteps.swap(marks);
    }
}

void CVelmView::DrawDotNow(float x, float y)
{
    ::DrawDotNow(DrawContext(), x, y);
}

void CVelmView::DrawMachineTable()
{
    // The positioning holes are drawn in white before the table is drawn, and this can also set
    // m_HoleNameText.
    DrawPositioningHoles(VIEW_WHITE);
    ::DrawMachineTable(DrawContext());
}
