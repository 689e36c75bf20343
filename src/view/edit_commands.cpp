// The commands of the copper and path editor: arming its modes, the popup's
// cancel, and the edits that act at once on the picked copper (delete, line
// width, offset, T1 path), on the isolation lines (unselect, delete, undo,
// lock) and on the DXF-CAM layer list.
#include "view/velm_view.h"

#include "editing/add_copper.h"
#include "editing/copper_edit.h"
#include "editing/copper_to_path.h"
#include "editing/isolation_edit.h"
#include "editing/path_chain_setup.h"
#include "exchange/dxf_dialogs.h"
#include "machining/job_gate.h"
#include "platform/host.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/work_order_dlg.h"
#include "view/edit_support.h"

#include <cstdio>

namespace {

// Millimetres to mil: OnCopperOffset multiplies the typed offsets by it, so 2.5 entered becomes
// 98.425 mil.
constexpr double MIL_PER_MM = 39.37;
// The prompt of the route and DXF-CAM set-up modes, as the program words it.
const char* const kChainSetupPrompt = "Ctrl(Enabel/Disable)   Shift(CW/CCW)";

// Gives the shortest %g form of a width as the start value of the width question, e.g. 12.5 gives
// "12.5" and 10 gives "10"; 32 characters hold any %g output of a double.
std::string WidthText(float width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(width));
    return text;
}

}  // namespace

// Binds each listed command id to its handler through a member-function pointer, so the table
// alone decides which member a command runs.
void CVelmView::RegisterEditCommands()
{
    const std::pair<unsigned, void (CVelmView::*)()> commands[] = {
        {ID_ADD_COPPER_LINE, &CVelmView::OnAddCopperLine},
        {ID_ADD_COPPER_CIRCLE, &CVelmView::OnAddCopperCircle},
        {ID_ADD_COPPER_RECT, &CVelmView::OnAddCopperRect},
        {ID_COPPER_SELECT, &CVelmView::OnCopperSelect},
        {ID_COPPER_UNSELECT, &CVelmView::OnCopperUnselect},
        {ID_COPPER_DELETE, &CVelmView::OnCopperDelete},
        {ID_COPPER_COPY, &CVelmView::OnCopyPicked},
        {ID_MOVE_COPPER, &CVelmView::OnMoveCopper},
        {ID_COPPER_ALIGN, &CVelmView::OnCopperAlign},
        {ID_DATA_RANGE, &CVelmView::OnDataRange},
        {ID_INPUT_TEXT, &CVelmView::OnInputText},
        {ID_COPPER_LINE_WIDTH, &CVelmView::OnCopperLineWidth},
        {ID_COPPER_OFFSET, &CVelmView::OnCopperOffset},
        {ID_ROUTE_MACHINING_SETUP, &CVelmView::OnRouteMachiningSetup},
        {ID_DXF_CAM_STATE, &CVelmView::OnDxfCamState},
        {ID_DXF_CAM_LAYERS, &CVelmView::OnDxfCamLayers},
        {ID_COPPER_TO_T1_PATH, &CVelmView::OnCopperToT1Path},
        {ID_ISO_SELECT_LINE, &CVelmView::OnIsoSelectLine},
        {ID_ISO_SELECT_AREA, &CVelmView::OnIsoSelectArea},
        {ID_ISO_UNSELECT, &CVelmView::OnIsoUnselect},
        {ID_ISO_DELETE, &CVelmView::OnIsoDelete},
        {ID_ISO_UNDO_DELETE, &CVelmView::OnIsoUndoDelete},
        {ID_ISO_LOCK, &CVelmView::OnIsoLock},
        {ID_ISO_UNLOCK, &CVelmView::OnIsoUnlock},
        {ID_POPUP_CANCEL, &CVelmView::OnPopupCancel},
        {ID_DRILL_ADD, &CVelmView::OnDrillAdd},
        {ID_DRILL_AUTO_ALIGN_MODE, &CVelmView::OnDrillAutoAlignMode},
        {ID_DRILL_ALIGN, &CVelmView::OnDrillAlign},
        {ID_DRILL_FIND, &CVelmView::OnDrillFind},
        {ID_DRILL_MOVE, &CVelmView::OnDrillMove},
        {ID_DRILL_AUTO_ALIGN, &CVelmView::OnDrillAutoAlign},
        {ID_DRILL_ROTATE, &CVelmView::OnDrillRotate},
        {ID_DRILL_MIRROR_X, &CVelmView::OnDrillMirrorX},
        {ID_DRILL_MIRROR_Y, &CVelmView::OnDrillMirrorY},
        {ID_ADD_LOCATING_HOLES, &CVelmView::OnAddDoubleSidedHoles},
    };
    // The handler is copied into the lambda by an init-capture, since a structured binding cannot
    // be captured by name before C++20; each lambda also keeps this, so it calls the member on
    // this view.
    for (const auto& [id, handler] : commands)
        m_Commands.OnCommand(id, [this, handler = handler] { (this->*handler)(); });
}

void CVelmView::OnAddCopperLine()
{
    // Only arms the mode: the presses in OnLButtonDownEdit place the first joint and then one line
    // per click, and OnPopupCancel disarms it.
    m_CopperLineMode = 1;
    g_StatusText = LoadResString(IDS_LINE);
}

void CVelmView::OnAddCopperCircle()
{
    // Two presses follow in OnLButtonDownEdit: the centre, then a point on the edge that sets the
    // radius.
    m_CopperCircleMode = 1;
    g_StatusText = LoadResString(IDS_ROUND);
}

void CVelmView::OnAddCopperRect()
{
    // The first press holds a corner and the second, or a drag released elsewhere, adds the
    // rectangle; either way the mode disarms itself.
    m_CopperRectMode = 1;
    g_StatusText = LoadResString(IDS_SQUARE);
}

void CVelmView::OnCopperSelect()
{
    // Presses now go to SelectPress, which adds copper under the cursor or, with Shift or Ctrl,
    // removes it.
    m_CopperSelectMode = 1;
    g_StatusText = "Select !";
    MessageBeep(0);
}

void CVelmView::OnCopperUnselect()
{
    m_CopperSelectMode = 0;
    // The picks are dropped here, and the redraw from Invalidate shows the copper without its
    // highlight.
    m_SelTracks.clear();
    m_SelFlashes.clear();
    Invalidate();
    g_StatusText = "Cancel Select!";
    MessageBeep(0);
}

void CVelmView::OnCopperDelete()
{
    // Nothing is touched unless the operator answers Yes.
    if (Host().MessageBox(LoadResString(IDS_ASK_DELETE_SELECTION), "Are You Sure ?",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_CopperSelectMode = 0;
    // Taken before the lists are copied and cleared, so the warning can follow the delete.
    const bool nothing = m_SelTracks.empty() && m_SelFlashes.empty();
    // The picks are copied before ForgetDocumentRecords runs, so DeleteCopper gets the records
    // picked at the question however that call leaves the pick lists.
    CRefList<CTrackRecord> tracks = m_SelTracks;
    CRefList<CFlashRecord> flashes = m_SelFlashes;
    ForgetDocumentRecords();
    DeleteCopper(tracks, flashes, m_Doc);
    // An empty selection still runs DeleteCopper with empty lists; only then does the warning
    // appear.
    if (nothing)
        Host().MessageBox(LoadResString(IDS_COMMAND_NEEDS_SELECTION), "Try Again !",
                          MB_OK | MB_ICONSTOP);
    Invalidate();
}

void CVelmView::OnCopyPicked()
{
    // Copy needs something picked; otherwise the mode stays unarmed.
    if (m_SelTracks.empty() && m_SelFlashes.empty()) {
        Host().MessageBox(LoadResString(IDS_COMMAND_NEEDS_SELECTION), "Try Again !",
                          MB_OK | MB_ICONSTOP);
        return;
    }
    m_CopyMode = 1;
    m_CopperSelectMode = 0;
    // Each pick is drawn once more in XOR, toggling its highlight, before the rubber copies follow
    // the cursor; the next press takes the base point and the one after places the copy.
    for (const CFlashRecord* f : m_SelFlashes)
        DrawHoverEllipseXor(f, VIEW_WHITE);
    for (const CTrackRecord* t : m_SelTracks)
        DrawSelectionXor(t, VIEW_WHITE);
    g_StatusText = "COPY: Select Base Point!";
    MessageBeep(0);
}

void CVelmView::OnMoveCopper()
{
    // A second use of the command disarms the move; the trim, trim-block and range modes are
    // cleared either way, so their presses do not act along with the move.
    m_MoveMode = m_MoveMode ? 0 : 1;
    m_TrimBlockMode = 0;
    m_RangeMode = 0;
    m_TrimMode = 0;
}

void CVelmView::OnCopperAlign()
{
    m_CopperAlignMode = 1;
    // A point left held by another mode is not the alignment's first pad.
    m_PressState = 0;
}

// Drops the drag and pick state that points into document records: the panel layout's edit blocks
// and picked segments, the dragged segments and joint, the hovered flash and any rubber band. A
// g_MoveDragKind of -1 tells OnMouseMoveEdit and OnLButtonUpEdit that no move drag is held.
void CVelmView::DropDragsAndPicks()
{
    m_Doc.m_PanelLayout.m_EditBlocks.clear();
    m_Doc.m_PanelLayout.m_PickedSegments.clear();
    m_DragSegments.clear();
    m_DragJoint = nullptr;
    g_MoveDragKind = -1;
    m_EditShapeShown = 0;
    m_HoverFlash = nullptr;
    AbandonRubberBand();
}

// Also clears the panel layout's selections of tracks, route items and flashes; called before
// copper or path records are deleted and after an undo replaces the layers, so no pointer to a
// record that is gone stays held.
void CVelmView::ForgetDocumentRecords()
{
    CPanelLayout& picks = m_Doc.m_PanelLayout;
    picks.m_SelTracks.clear();
    picks.m_SelRouteItems.clear();
    picks.m_SelFlashes.clear();
    m_SelClearRegions.clear();
    DropDragsAndPicks();
}

// Like ForgetDocumentRecords, but leaves the panel layout's track, route item and flash selections
// in place.
void CVelmView::ForgetToolPathRecords()
{
    m_SelClearRegions.clear();
    DropDragsAndPicks();
}

void CVelmView::EndPicks()
{
    // A copper-to-route offset pick still open is ended before its records are forgotten.
    if (m_CopperToRouteMode)
        EndOffsetPick();
    ForgetDocumentRecords();
}

// The same order as EndPicks, with the lighter ForgetToolPathRecords.
void CVelmView::EndToolPathPicks()
{
    if (m_CopperToRouteMode)
        EndOffsetPick();
    ForgetToolPathRecords();
}

// Arms the data range band: the next press starts a rubber band whose release sets the board
// extents in FinishEditBand.
void CVelmView::OnDataRange() { m_DataRangeMode = 1; }

// The next press asks for the font and the text in TextPress.
void CVelmView::OnInputText() { m_TextMode = 1; }

void CVelmView::OnCopperLineWidth()
{
    // With no tracks picked, the mode is armed instead: each later click on a track asks the width
    // of that one track.
    if (m_SelTracks.empty()) {
        m_LineWidthMode = 1;
        return;
    }
    // Cancel, an empty field or a width of zero or less changes nothing: a
    // track without width cannot be cut.
    const auto width = AskNumber(LoadResString(IDS_ENTER_LINE_WIDTH),
                                 WidthText(m_SelTracks.front()->width), true);
    if (!width)
        return;
    SetTrackWidth(m_SelTracks, m_SelFlashes, static_cast<float>(*width));
    // The picks end with the change.
    m_SelTracks.clear();
    m_SelFlashes.clear();
    Invalidate();
}

void CVelmView::OnCopperOffset()
{
    if (m_SelTracks.empty() && m_SelFlashes.empty()) {
        AfxMessageBox(LoadResString(IDS_NOTHING_SELECTED), MB_OK);
        return;
    }
    // Each offset starts at 0 and may be zero or negative; a cancel at either question returns
    // before anything moves.
    const auto dx = AskNumber(LoadResString(IDS_ENTER_X_OFFSET), "0", false);
    if (!dx)
        return;
    const auto dy = AskNumber(LoadResString(IDS_ENTER_Y_OFFSET), "0", false);
    if (!dy)
        return;
    // The entries are taken as millimetres and turned into mil, e.g. dx 1 and dy -0.5 move by
    // (39.37, -19.685).
    MoveCopper(m_SelTracks, m_SelFlashes, CDPoint(*dx * MIL_PER_MM, *dy * MIL_PER_MM));
    Invalidate();
}

void CVelmView::OnRouteMachiningSetup()
{
    // The press handler runs the route set-up while this is set; Ctrl and Shift at the press or
    // band decide what the set-up does.
    m_RouteSetupMode = 1;
    m_PressState = 1;
    g_StatusText = kChainSetupPrompt;
}

void CVelmView::OnDxfCamState()
{
    // The DXF-CAM counterpart of the route set-up: the press handler sets up chains on side 5's
    // non-route layers instead of its visible route layers.
    m_DxfCamMode = 1;
    m_PressState = 1;
    g_StatusText = kChainSetupPrompt;
}

void CVelmView::OnDxfCamLayers()
{
    CDxfLayerDlg dlg;
    // The layer list is shown as text and written back only when the dialog ends with OK.
    dlg.m_strLayers = DxfLayerText(m_Doc.m_PathLayerList);
    if (dlg.DoModal() != IDOK)
        return;
    ApplyDxfLayerText(m_Doc.m_PathLayerList, dlg.m_strLayers);
    Invalidate();
}

void CVelmView::OnCopperToT1Path()
{
    // The picks on the working side are turned into a path with tool 1's width and value, then
    // dropped.
    CopperToT1Path(m_Doc, m_SelTracks, m_SelFlashes, g_CurrentSide, m_Doc.m_ToolWidth1,
                   m_Doc.m_ToolValue1);
    m_SelTracks.clear();
    m_SelFlashes.clear();
    Invalidate();
}

void CVelmView::OnIsoSelectLine()
{
    m_IsoPickMode = 1;
    // m_IsoAreaMode is what tells the ring pick from the area pick under the same m_IsoPickMode.
    m_IsoAreaMode = 0;
    g_StatusText = "Select Isolate Ring!";
    MessageBeep(0);
}

void CVelmView::OnIsoSelectArea()
{
    m_IsoPickMode = 1;
    m_IsoAreaMode = 1;
    g_StatusText = "Select Isolate Area!";
    MessageBeep(0);
}

bool CVelmView::IsEditablePathLayer(const CPathRecord& layer) const
{
    // A path layer is editable only on the working side and with its name visible; every isolation
    // edit below goes through this test.
    return layer.side == g_CurrentSide && IsLayerVisible(layer.name.c_str());
}

namespace {

PathLayerTest EditableLayers(const CVelmView& view)
{
    // The lambda holds the view by reference, so the test is only used within the call it is
    // passed to.
    return [&view](const CPathRecord& layer) { return view.IsEditablePathLayer(layer); };
}

}  // namespace

void CVelmView::OnIsoUnselect()
{
    // Selected segments go back to normal; unlike lock and unlock, no undo snapshot is taken.
    ChangeSegmentStates(m_Doc.m_PathLayerList, EditableLayers(*this), SEGMENT_SELECTED,
                        SEGMENT_NORMAL);
    Invalidate();
}

void CVelmView::OnIsoDelete()
{
    // A machine job cuts the path layers as they stand: none is deleted
    // or replaced under it.
    if (MachineJobRunning())
        return;
    // When the busy guard cannot be entered, the delete is skipped without a message.
    CIsoBusy busy;
    if (!busy.Entered())
        return;
    // The snapshot is taken before the delete, so OnIsoUndoDelete can bring the layers back.
    m_Doc.SaveUndoSnapshot();
    // Picks are dropped first, as the delete removes segments they may point at.
    ForgetDocumentRecords();
    DeleteSelectedSegments(m_Doc.m_PathLayerList, EditableLayers(*this));
    Invalidate();
}

void CVelmView::OnIsoUndoDelete()
{
    if (MachineJobRunning())
        return;
    // The restored layers are new records: nothing may point at the old.
    if (m_Doc.LoadUndoSnapshot())
        ForgetDocumentRecords();
    Invalidate();
}

void CVelmView::OnIsoLock()
{
    // Snapshot first, then selected segments on editable layers become locked; OnIsoUnlock turns
    // locked ones back to normal.
    m_Doc.SaveUndoSnapshot();
    ChangeSegmentStates(m_Doc.m_PathLayerList, EditableLayers(*this), SEGMENT_SELECTED,
                        SEGMENT_LOCKED);
    Invalidate();
}

void CVelmView::OnIsoUnlock()
{
    m_Doc.SaveUndoSnapshot();
    ChangeSegmentStates(m_Doc.m_PathLayerList, EditableLayers(*this), SEGMENT_LOCKED,
                        SEGMENT_NORMAL);
    Invalidate();
}

void CVelmView::SetIsoStateInRegion(std::uint8_t state)
{
    // Gives the segments of editable layers that SetSegmentStatesInContour finds inside the
    // document's pick contour the given state, after an undo snapshot; no redraw is asked for
    // here.
    m_Doc.SaveUndoSnapshot();
    SetSegmentStatesInContour(m_Doc.m_PathLayerList, EditableLayers(*this), m_Doc.m_PickContour,
                              state);
}

void CVelmView::OnPopupCancel()
{
    // Disarms the editor and drill modes and the pick flags and drops drags and the rubber band;
    // the picked copper lists are left as they are.
    MessageBeep(0);
    m_MoveMode = 0;
    m_DataRangeMode = 0;
    m_TextMode = 0;
    m_CopperSelectMode = 0;
    m_IsoPickMode = 0;
    m_RulerActive = 0;
    m_CopperLineMode = 0;
    m_CopperCircleMode = 0;
    m_CopperRectMode = 0;
    m_RouteSetupMode = 0;
    m_DxfCamMode = 0;
    m_LineWidthMode = 0;
    m_CopperAlignMode = 0;
    m_PressState = 0;
    m_IsoAreaMode = 0;
    // The copy is cancelled with the rest: left armed, the next click would
    // place a copy the operator just said not to make.
    m_CopyMode = 0;
    m_PickFlags.fill(0);
    m_RangeMode = 0;
    m_TrimMode = 0;
    m_ResetClearMode = 0;
    m_DrillAddMode = 0;
    m_DrillAlignMode = 0;
    m_DrillFindMode = 0;
    m_DrillMoveMode = 0;
    DropDragsAndPicks();
    Invalidate();
    g_StatusText = "Cancel !";
}
