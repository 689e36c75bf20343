// The board view's construction and destruction, its window, invalidation and
// the restartable redraw, the small list functions the editing modes share,
// and the view's command table.
#include "view/velm_view.h"

#include "editing/block_layout.h"
#include "machining/job_gate.h"
#include "platform/program_state.h"
#include "settings/machine_param_dlg.h"
#include "settings/vision_targets.h"
#include "platform/host.h"
#include "platform/message_pump.h"
#include "resource_ids.h"
#include "ui/cmd_ui.h"
#include "settings/layer_dlg.h"
#include "view/view_window.h"

#include <algorithm>
#include <cmath>

namespace {

// A planning walk marks its steps in this colour while it runs.
constexpr COLORREF kWalkStepColour = VIEW_YELLOW;

// The right-button menus, in the order the view keeps them.
constexpr unsigned kPopupMenuIds[7] = {IDR_POPUP_EDIT,    IDR_POPUP_PATHS,  IDR_POPUP_MACHINING,
                                       IDR_POPUP_LAYOUT,  IDR_POPUP_LAYOUT, IDR_POPUP_PARTIAL,
                                       IDR_POPUP_SPARE};

// Returns 1 when the list holds `item`, compared by address only, else 0; the int result is what
// the IsInSelList members hand back as they stand.
template <class T>
int Contains(const CRefList<T>& list, const void* item)
{
    return std::find(list.begin(), list.end(), item) != list.end() ? 1 : 0;
}

// Only the first entry equal to `item` is erased, so a pointer listed twice stays once; 1 when
// something went, 0 when the list did not hold it.
template <class T>
int RemoveFirst(CRefList<T>& list, const void* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return 0;
    list.erase(it);
    return 1;
}

}  // namespace

// The list members are references into the document's panel layout, so the view's selections,
// picked copies and outline points are the document's own lists; clearing them there clears them
// here. The initialisers use the `doc` parameter, not m_Doc.
CVelmView::CVelmView(CVelmDoc& doc)
    : m_SelTracks(doc.m_PanelLayout.m_SelTracks),
      m_SelRouteItems(doc.m_PanelLayout.m_SelRouteItems),
      m_SelFlashes(doc.m_PanelLayout.m_SelFlashes),
      m_EditList(doc.m_PanelLayout.m_EditBlocks),
      m_PickedSegments(doc.m_PanelLayout.m_PickedSegments),
      m_BlockList(doc.m_PanelLayout.m_BlockList),
      m_OutlinePoints(doc.m_PanelLayout.m_OutlinePoints),
      m_SimToolSize(g_SimToolSize),
      m_Doc(doc)
{
    g_StatusText = "ORDUNE Message ....";
    g_TargetCount = 0;
    // kPopupMenuIds has one id per slot of m_PopupMenus, seven each; slots 3 and 4 both load the
    // layout popup.
    for (std::size_t i = 0; i < m_PopupMenus.size(); ++i)
        m_PopupMenus[i] = LoadMenuTree(kPopupMenuIds[i]);
    // The command table is filled before it is attached to the router at the end, so the router
    // never sees it half-built.
    RegisterCommands();
    doc.m_ViewHooks.zoomToFit = [this] { OnWindowAll(); };
    doc.m_ViewHooks.updateAllViews = [this] { OnUpdate(nullptr); };
    doc.m_ViewHooks.showDrills = [this] { m_ShowDrill = 1; };
    doc.m_ViewHooks.showRoute = [this] { m_ShowRoute = 1; };
    // A planning walk draws its steps through this hook, always in kWalkStepColour.
    doc.m_ViewHooks.drawSegmentNow = [this](float x, float y) {
        DrawSegmentNow(x, y, kWalkStepColour);
    };
    // Display style 2 is the one the document asks for once paths exist.
    doc.m_ViewHooks.showPaths = [this] {
        m_DisplayStyle = 2;
        Invalidate();
    };
    doc.m_ViewHooks.endPicks = [this] { EndPicks(); };
    doc.m_ViewHooks.endToolPathPicks = [this] { EndToolPathPicks(); };
    // The document calls these when it drops or replaces records, so the view lets go of its
    // pointers into them before they dangle.
    doc.m_PanelLayout.m_OnSelectionsCleared = [this] { ForgetDocumentRecords(); };
    doc.m_PanelLayout.m_OnToolPathsReplaced = [this] { ForgetToolPathRecords(); };
    CommandRouter().Attach(CommandLevel::View, &m_Commands);
}

// Every callback and hook that points at this view is cleared, and the table detached, so neither
// the document nor the router calls into a destroyed view.
CVelmView::~CVelmView()
{
    m_Doc.m_PanelLayout.m_OnSelectionsCleared = nullptr;
    m_Doc.m_PanelLayout.m_OnToolPathsReplaced = nullptr;
    ClearLists();
    // The timer is killed only when the view recorded it as running.
    if (m_TimerRunning)
        Host().KillTimer(m_TimerId);
    m_TrimList.clear();
    m_Doc.m_ViewHooks.zoomToFit = nullptr;
    m_Doc.m_ViewHooks.updateAllViews = nullptr;
    m_Doc.m_ViewHooks.showDrills = nullptr;
    m_Doc.m_ViewHooks.showRoute = nullptr;
    m_Doc.m_ViewHooks.drawSegmentNow = nullptr;
    m_Doc.m_ViewHooks.showPaths = nullptr;
    m_Doc.m_ViewHooks.blockLayout = nullptr;
    m_Doc.m_ViewHooks.endPicks = nullptr;
    m_Doc.m_ViewHooks.endToolPathPicks = nullptr;
    CommandRouter().Detach(&m_Commands);
}

void CVelmView::SetWindow(CViewWindow* window)
{
    m_Window = window;
}

CDrawSurface& CVelmView::Surface()
{
    // Without a window the drawing goes to m_NullSurface, so a redraw before SetWindow draws
    // nowhere.
    return m_Window ? m_Window->Surface() : m_NullSurface;
}

RECT CVelmView::GetClientRect() const
{
    // A detached view reports an all-zero client rectangle.
    return m_Window ? m_Window->ClientRect() : RECT{};
}

// The scroll sizes come before the zoom to fit, and the status greeting follows.
void CVelmView::OnInitialUpdate()
{
    UpdateScrollSizes();
    OnWindowAll();
    g_StatusText = "Welcome to the " + g_MachineModel;
}

void CVelmView::OnUpdate(const RECT* /*hint*/)
{
    // The whole area is painted again in every case: the backing image is
    // redrawn as a whole, so a smaller rectangle would save nothing.
    Invalidate();
}

void CVelmView::UpdateScrollSizes()
{
    // The scroll size is always the client size: the view never scrolls,
    // panning moves m_Origin.
}

void CVelmView::Invalidate()
{
    // Every call is counted, deferred ones included.
    ++m_InvalidateCount;
    // While OnDraw runs, only the pending flag is set; Redraw's loop then draws once more instead
    // of the window being asked mid-draw.
    if (m_Drawing) {
        m_RedrawPending = true;
        return;
    }
    if (m_Window)
        m_Window->RequestRedraw();
}

// A call made while drawing only flags a repeat. Otherwise OnDraw runs in a loop: if message
// pumping during a pass calls Invalidate, m_RedrawPending turns true and a second full pass
// follows; SurfaceChanged fires once, after the last pass.
void CVelmView::Redraw()
{
    if (m_Drawing) {
        m_RedrawPending = true;
        return;
    }
    CDrawSurface& dc = Surface();
    do {
        // Reset at the start of each pass, so only requests made during this pass cause another.
        m_RedrawPending = false;
        m_Drawing = true;
        dc.BeginDraw();
        OnDraw(dc);
        dc.EndDraw();
        m_Drawing = false;
    } while (m_RedrawPending);
    if (m_Window)
        m_Window->SurfaceChanged();
}

// The true result lets a long layout paint stop early, since the loop in Redraw will start it
// again.
bool CVelmView::PumpDuringDraw()
{
    PumpMessages();
    return m_RedrawPending;
}

RECT CVelmView::CalcPointListBounds(const COwnedList<POINT>& points)
{
    return PointListBounds(points);
}

void CVelmView::ClearLists()
{
    m_Doc.m_PanelLayout.ClearLists();
}

int CVelmView::IsInSelListA(const CTrackRecord* item) const { return Contains(m_SelTracks, item); }
int CVelmView::IsInSelListB(const void* item) const { return Contains(m_SelRouteItems, item); }
int CVelmView::IsInSelListC(const CFlashRecord* item) const { return Contains(m_SelFlashes, item); }
int CVelmView::IsInSelListD(const CClearRegion* item) const { return Contains(m_SelClearRegions, item); }
int CVelmView::IsInEditList(const void* item) const { return Contains(m_EditList, item); }
int CVelmView::RemoveFromSelListA(const CTrackRecord* item) { return RemoveFirst(m_SelTracks, item); }
int CVelmView::RemoveFromSelListB(const void* item) { return RemoveFirst(m_SelRouteItems, item); }
int CVelmView::RemoveFromSelListC(const CFlashRecord* item) { return RemoveFirst(m_SelFlashes, item); }
int CVelmView::RemoveFromSelListD(const CClearRegion* item)
{
    return RemoveFirst(m_SelClearRegions, item);
}

// The match is exact in both coordinates, with no tolerance; 1 on the first hit.
int CVelmView::HitTestPointMarkers(int x, int y) const
{
    for (const auto& marker : m_MarkerList)
        if (marker->m_Point.x == x && marker->m_Point.y == y)
            return 1;
    return 0;
}

// Work stage 2 gives the paths popup, 3 the layout one, 4 the partial one, 5 the machining one;
// any other stage, 0 and 1 included, gets the edit popup.
const CMenuNode& CVelmView::PopupMenuForStage() const
{
    switch (m_Doc.m_WorkStage) {
    case 2: return m_PopupMenus[1];
    case 3: return m_PopupMenus[3];
    case 4: return m_PopupMenus[5];
    case 5: return m_PopupMenus[2];
    default: return m_PopupMenus[0];
    }
}

int CVelmView::IsLayerVisible(const char* name) const
{
    // A null name counts as not visible.
    return name ? ::IsLayerVisible(std::string(name)) : 0;
}

CVisibleLayers CVelmView::VisibleLayers()
{
    return CVisibleLayers{&::IsLayerVisible};
}

void CVelmView::OnLayerControl()
{
    // Not while a job runs: the layers decide what the job machines.
    if (MachineJobRunning())
        return;
    // The copper highlight is dropped before the dialog, since the layer choice may hide it.
    m_CopperHighlight = 0;
    g_LayerDlg.DoModal();
    Invalidate();
}

void CVelmView::OnDisplayStyle()
{
    // The style cycles through 0 to 3; after 3 comes 0.
    m_DisplayStyle = (m_DisplayStyle + 1) % 4;
    Invalidate();
}

void CVelmView::RegisterCommands()
{
    m_Commands.OnCommand(ID_ZOOM_IN, [this] { OnZoomIn(); });
    m_Commands.OnCommand(ID_ZOOM_OUT, [this] { OnZoomOut(); });
    m_Commands.OnCommand(ID_ZOOM_WINDOW, [this] { OnZoomWindow(); });
    m_Commands.OnCommand(ID_ZOOM_PREVIOUS, [this] { OnZoomPrevious(); });
    m_Commands.OnCommand(ID_WINDOW_ALL, [this] { OnWindowAll(); });
    m_Commands.OnCommand(ID_LAYER_CONTROL, [this] { OnLayerControl(); });
    m_Commands.OnCommand(ID_DISPLAY_STYLE, [this] { OnDisplayStyle(); });
    m_Commands.OnCommand(ID_ADD_FULL_CLEAR_AREA, [this] { OnAddFullClearArea(); });
    m_Commands.OnCommand(ID_RESET_CLEAR_DONE, [this] { OnResetClearDone(); });
    m_Commands.OnCommand(ID_DRILL_TOOL_SIZES, [this] { OnDrillToolSize(); });
    // `!` keeps the mark at 0 or 1, which is what SetCheck is given.
    m_Commands.OnCommand(ID_MARK_ONE, [this] { m_Mark1Checked = !m_Mark1Checked; });
    m_Commands.OnUpdateCommand(ID_MARK_ONE, [this](CCmdUI& ui) { ui.SetCheck(m_Mark1Checked); });
    m_Commands.OnCommand(ID_MARK_TWO, [this] { m_Mark2Checked = !m_Mark2Checked; });
    m_Commands.OnUpdateCommand(ID_MARK_TWO, [this](CCmdUI& ui) { ui.SetCheck(m_Mark2Checked); });
    // Undo of isolation-line edits is a key of its own; the menu item is
    // taken here so it does nothing.
    m_Commands.OnCommand(ID_EDIT_UNDO, [] {});
    m_Commands.OnUpdateCommand(ID_INDICATOR_POSITION, [this](CCmdUI& ui) { OnUpdateCursorPos(ui); });
    m_Commands.OnUpdateCommand(ID_INDICATOR_STATUS, [this](CCmdUI& ui) { OnUpdateStatusText(ui); });
    // The families register after the view's own commands; each adds its ids to the same table.
    RegisterMachineCommands();
    RegisterHomingCommands();
    RegisterRegistrationHoleCommands();
    RegisterVisionCommands();
    RegisterUploadCommands();
    RegisterStageCommands();
    RegisterBlockCommands();
    RegisterEditCommands();
    RegisterRangeCommands();
    RegisterRouteCommands();
    RegisterCopperRouteCommands();
}
