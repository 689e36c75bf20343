// The commands of route drawing: arming the route tools (the three drawing
// tools first ask the router diameter), ending and cancelling route work,
// deleting the picked route records and clearing regions, and arming the
// document's two clearing-area rubber bands.
#include "view/velm_view.h"

#include "platform/host.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "ui/cmd_ui.h"
#include "ui/edit_wnd.h"
#include "view/edit_support.h"

void CVelmView::OnRouteLine() { ArmRouteTool(m_RouteLineMode); }
void CVelmView::OnRouteRect() { ArmRouteTool(m_RouteRectMode); }
void CVelmView::OnRouteCircle() { ArmRouteTool(m_RouteCircleMode); }

void CVelmView::ArmRouteTool(int& mode)
{
    // A cancelled or refused answer keeps the diameter the tool had.
    if (const auto mm = AskNumber(LoadResString(IDS_ROUTING_CUTTER_DIAMETER),
                                  FormatText("%g", double(m_SimToolSize)), true))
        m_SimToolSize = float(*mm);
    // `mode` refers to one of these four members, so it has to be set after this reset; set any
    // earlier, the reset would clear it again.
    m_RouteLineMode = m_RouteCircleMode = m_RouteRectMode = m_RouteDraw2Mode = 0;
    m_PressState = 0;
    mode = 1;
}

// Unlike ArmRouteTool, this asks for no diameter and also sets m_RouteStep back to 0, so the
// second drawing tool always starts at its first step.
void CVelmView::OnRouteDraw2()
{
    m_RouteLineMode = m_RouteCircleMode = m_RouteRectMode = m_RouteDraw2Mode = 0;
    m_PressState = 0;
    m_RouteStep = 0;
    m_RouteDraw2Mode = 1;
}

// The drawing modes and press state are cleared, but m_RouteStep and m_RouteDrawMode are left as
// they are.
void CVelmView::OnRouteOrigin()
{
    m_RouteLineMode = m_RouteCircleMode = m_RouteDraw2Mode = m_RouteRectMode = 0;
    m_PressState = 0;
    m_RouteOriginMode = 1;
}

// The command is offered only while g_RouteDataWnd is visible.
void CVelmView::OnUpdateRouteOrigin(CCmdUI& ui) { ui.Enable(g_RouteDataWnd.IsVisible()); }

void CVelmView::OnRouteDraw() { m_RouteDrawMode = 1; }

void CVelmView::OnEndRouteDraw()
{
    m_PressState = m_RouteStep = m_RouteDrawMode = 0;
    // Emptying both pick lists here means a delete that follows finds nothing picked.
    m_SelRouteItems.clear();
    m_SelClearRegions.clear();
    Invalidate();
    g_StatusText = LoadResString(IDS_CANCELLED);
    MessageBeep(0);
}

void CVelmView::OnRouteDelete()
{
    if (Host().MessageBox(LoadResString(IDS_ASK_DELETE_SELECTION), "Are You Sure ?",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Counts each picked record erased from the route layer's tracks, or else from its flashes,
    // and each clear region erased from the document. Picks found nowhere, or route picks when no
    // "route" layer exists, add nothing.
    int deleted = 0;
    if (CNamedLayer* route = m_Doc.FindNamedLayer("route"))
        for (const void* item : m_SelRouteItems)
            if (EraseOwned(route->tracks, item) || EraseOwned(route->flashes, item))
                ++deleted;
    for (const CClearRegion* region : m_SelClearRegions)
        if (EraseOwned(m_Doc.m_ClearRegionList, region))
            ++deleted;
    // The selection message appears only when nothing at all was erased.
    if (deleted == 0)
        Host().MessageBox(LoadResString(IDS_COMMAND_NEEDS_SELECTION), "Try Again !",
                          MB_OK | MB_ICONSTOP);
    // The repaint and the reset of modes and picks happen whatever the count, even after the
    // selection message.
    Invalidate();
    m_PressState = m_RouteStep = m_RouteDrawMode = 0;
    m_SelRouteItems.clear();
    m_SelClearRegions.clear();
    g_StatusText.clear();
    MessageBeep(0);
}

void CVelmView::OnRouteCancel()
{
    // Thirteen flags go to 0 here, covering drill move, range, trim, clear reset and m_HideRoute
    // as well as the route modes.
    for (int* flag : {&m_DrillMoveMode, &m_RouteOriginMode, &m_RangeMode, &m_TrimMode,
                      &m_ResetClearMode, &m_HideRoute, &m_RouteLineMode, &m_RouteCircleMode,
                      &m_RouteRectMode, &m_RouteDraw2Mode, &m_PressState, &m_RouteStep,
                      &m_RouteDrawMode})
        *flag = 0;
    // A rubber figure of the tool goes with it.
    m_RouteShapeShown = 0;
    DropDragsAndPicks();
    Invalidate();
    g_StatusText = LoadResString(IDS_CANCELLED);
    // The offset pick is ended only when m_CopperToRouteMode is set, after the repaint has been
    // asked for.
    if (m_CopperToRouteMode)
        EndOffsetPick();
}

// This raises only the document's flag and resets no view mode.
void CVelmView::OnSetClearArea() { m_Doc.m_ClearAreaFlag = 1; }
void CVelmView::OnAddRectRecord() { m_Doc.m_RectRecordFlag = 1; }

void CVelmView::RegisterRouteCommands()
{
    m_Commands.OnCommand(ID_ROUTE_LINE, [this] { OnRouteLine(); });
    m_Commands.OnCommand(ID_ROUTE_RECT, [this] { OnRouteRect(); });
    m_Commands.OnCommand(ID_ROUTE_CIRCLE, [this] { OnRouteCircle(); });
    m_Commands.OnCommand(ID_ROUTE_DRAW2, [this] { OnRouteDraw2(); });
    // The route point mode of command 33018 is the route origin tool.
    m_Commands.OnCommand(ID_ROUTE_POINT_MODE, [this] { OnRouteOrigin(); });
    // ID_ROUTE_POINT_MODE is the only command given an update handler here.
    m_Commands.OnUpdateCommand(ID_ROUTE_POINT_MODE,
                               [this](CCmdUI& ui) { OnUpdateRouteOrigin(ui); });
    m_Commands.OnCommand(ID_ROUTE_DRAW, [this] { OnRouteDraw(); });
    m_Commands.OnCommand(ID_END_ROUTE_DRAW, [this] { OnEndRouteDraw(); });
    // Always offered: with nothing picked it says so.
    m_Commands.OnCommand(ID_ROUTE_DELETE, [this] { OnRouteDelete(); });
    m_Commands.OnCommand(ID_ROUTE_CANCEL, [this] { OnRouteCancel(); });
    m_Commands.OnCommand(ID_SET_CLEAR_AREA, [this] { OnSetClearArea(); });
    m_Commands.OnCommand(ID_ADD_RECT_RECORD, [this] { OnAddRectRecord(); });
}
