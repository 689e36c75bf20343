// The view's hit tests (client pixels in, the searches of editing/
// hit_tests.h on the document's records) and the workers of the two-point
// family of the mouse dispatch: adding holes by hand, aligning the holes to
// a pad by two clicks, and the hover marks that show what a click would take.
#include "view/velm_view.h"

#include "editing/band_cuts.h"
#include "editing/hit_tests.h"
#include "editing/isolation_edit.h"
#include "editing/path_chain_setup.h"
#include "geometry/plane_geometry.h"
#include "platform/host.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "records/track_geometry.h"
#include "resource_ids.h"
#include "settings/work_order_dlg.h"
#include "ui/message_dlg.h"
#include "view/board_picks.h"
#include "view/edit_support.h"

#include <algorithm>

namespace {

// Hole marks are erased by redrawing them with R2_XORPEN, which restores the pixels only when the
// same colour is used for both draws.
constexpr COLORREF kHoleMarkColour = VIEW_LIGHT_GREEN;


// FindDrillNear's (0, 0) result is read as "no hole", so a hole lying exactly at the origin reads
// the same way.
bool IsNothing(const CDPoint& p) { return p.x == 0.0 && p.y == 0.0; }

}  // namespace

// The client point is converted to mil before the search. The search writes its tolerance through
// the pointer, and TrackHover uses that as the marker radius.
CDPoint CVelmView::FindDrillNear(POINT point, int* tolerance) const
{
    return ::FindDrillNear(g_HoleList, ToMil(*this, point), tolerance);
}

CDPoint CVelmView::FindPanelHoleAt(CDPoint point) const
{
    return ::FindPanelHoleAt(m_BlockList, g_HoleList, point);
}

// ScreenToDoc converts the copy in place. The flash list is searched before m_PadList2, so a flash
// wins when both lie under the point.
const CFlashRecord* CVelmView::HitItemAt(POINT point) const
{
    POINT mil = point;
    ScreenToDoc(&mil);
    if (const CFlashRecord* f = FlashAt(m_Doc.m_FlashList, mil))
        return f;
    return FlashAt(m_Doc.m_PadList2, mil);
}

CLayoutBlock* CVelmView::FindBlockAt(CDPoint point) const
{
    return BlockAt(m_BlockList, point);
}

// Returns 1 whether or not anything was added. Every pad in either list for which
// PadTouchesTrackEnd holds is added once, since IsInSelListC skips pads already selected. Each
// added pad is marked with a copy-pen ellipse.
int CVelmView::AddCopperPickToSel(const CTrackRecord* track)
{
    if (!track || !IsLayerVisible("COPPER"))
        return 1;
    for (const auto* list : {&m_Doc.m_FlashList, &m_Doc.m_PadList2})
        for (const auto& pad : *list)
            if (PadTouchesTrackEnd(*pad, *track) && !IsInSelListC(pad.get())) {
                m_SelFlashes.push_back(pad.get());
                DrawPickEllipse(pad.get(), VIEW_WHITE);
            }
    return 1;
}

// Copper tracks bring their touching pads into the selection through take. Route tracks are only
// drawn white. Only the first layer whose name is exactly "route" is searched.
int CVelmView::PickConnectedItem(const CTrackRecord* track)
{
    if (!track)
        return 1;
    auto take = [this](const CTrackRecord& t) {
        AddCopperPickToSel(&t);
        DrawElement(&t, VIEW_WHITE);
    };
    if (IsLayerVisible("COPPER"))
        CollectConnectedTracks(&m_Doc.m_TrackList, *track, m_SelTracks, take);
    if (IsLayerVisible("ROUTE"))
        for (const auto& layer : m_Doc.m_NamedLayerList)
            if (layer->name == "route") {
                CollectConnectedTracks(&layer->tracks, *track, m_SelTracks,
                                       [this](const CTrackRecord& t) { DrawElement(&t, VIEW_WHITE); });
                break;
            }
    return 1;
}

// Only segments on layers of the current side whose visible flag is set are considered.
void CVelmView::RemoveRoutePoint(const CPathSegment* item)
{
    RemovePathItem(m_Doc.m_PathLayerList,
                   [this](const CPathRecord& layer) {
                       return layer.side == g_CurrentSide && layer.visible;
                   },
                   item);
}

// Unlike RemoveRoutePoint, a layer's visibility is judged by IsLayerVisible on its name, not by
// its own flag.
void CVelmView::SnapToRoutePoint(CDPoint* p1, CDPoint* p2) const
{
    SnapSegmentEnds(m_Doc.m_PathLayerList,
                    [this](const CPathRecord& layer) {
                        return layer.side == g_CurrentSide && IsLayerVisible(layer.name.c_str());
                    },
                    p1, p2);
}

// Returns 1 only when the point lands inside a flash, taking the first one in list order and
// moving the point to its centre. A move to the nearest visible end still returns 0.
int CVelmView::SnapToNearestPoint(CDPoint& point)
{
    for (const auto& f : m_Doc.m_FlashList)
        if (PointInCircle(*f, point)) {
            point = CDPoint(f->x, f->y);
            DrawPickEllipse(f.get(), VIEW_WHITE);
            return 1;
        }
    // Nothing to snap to: the point stays where the operator put it rather
    // than jumping to the origin.
    if (const std::optional<CDPoint> end = NearestEnd(m_Doc, VisibleLayers(), point))
        point = *end;
    return 0;
}

// g_IsoDeleteBusy keeps the pick from re-entering; a call made while it is set returns at once.
// The return is 0 in every case. Ctrl makes the pick deselect (SEGMENT_NORMAL) instead of select.
// With m_Scale 2.5 the reach is 20 and the second tolerance int(10.0) = 10.
int CVelmView::SelectPathsInArea(CDPoint point)
{
    if (g_IsoDeleteBusy)
        return 0;
    g_IsoDeleteBusy = 1;
    const int state = m_KeyCtrl ? SEGMENT_NORMAL : SEGMENT_SELECTED;
    const double reach = m_Scale * 8.0;
    for (auto& layer : m_Doc.m_PathLayerList) {
        if (!IsEditablePathLayer(*layer))
            continue;
        for (auto& s : layer->items) {
            // Segments in any other state, such as locked ones, cannot be hit and are passed over.
            if (s->flag != SEGMENT_NORMAL && s->flag != SEGMENT_SELECTED)
                continue;
            // A line drawn by hand with Ctrl (type 10) is straight too: as
            // an arc about (0, 0) it would be hit far away from where it lies.
            const bool straight = IsStraightSegment(s->type);
            if (!PathSegmentHit(*s, point, reach, int(m_Scale * 4.0)))
                continue;
            std::vector<CPathSegment*> chain{s.get()};
            // Shift takes only the segment hit; otherwise the whole chain from it is collected.
            if (!m_KeyShift) {
                // A long path takes a while to follow: say so meanwhile. The
                // notice serves the window, and a command run then (a path
                // calculation, another job) would free the layer followed.
                CMainWindowInputHold input;
                CMessageDlg notice;
                if (straight)
                    notice.ShowId(IDS_SEARCHING_CONNECTIONS);
                chain = CollectChain(*layer, s.get());
            }
            for (CPathSegment* c : chain)
                if (c->flag != SEGMENT_LOCKED) {
                    c->flag = state;
                    m_PickedSegments.push_back(c);
                }
            // In area mode a straight hit turns the chain into the pick contour, and the state is
            // then applied to the region it encloses.
            if (m_IsoAreaMode && straight) {
                CRefList<CPathSegment> ring(chain.begin(), chain.end());
                m_Doc.m_PickContour.SetPoints(ring);
                // The region's own pass runs under the guard this pick holds.
                g_IsoDeleteBusy = 0;
                SetIsoStateInRegion(static_cast<std::uint8_t>(state));
                g_IsoDeleteBusy = 1;
            }
            // Only the first segment hit is handled. The guard is cleared on this return and on
            // the one after the loops.
            Invalidate();
            g_IsoDeleteBusy = 0;
            return 0;
        }
    }
    g_IsoDeleteBusy = 0;
    return 0;
}

// Builds a temporary flash record at p so the edit-drag ellipse can be reused. Under R2_XORPEN,
// drawing the same point, radius and colour again erases it.
void CVelmView::DrawHoleMarkerXor(CDPoint p, double radius, COLORREF colour)
{
    CFlashRecord marker;
    marker.x = static_cast<float>(p.x);
    marker.y = static_cast<float>(p.y);
    marker.radius = static_cast<float>(radius);
    DrawEditEllipseXor(&marker, 0.0, 0.0, colour);
}

// A hole is added only after TrackHover has set m_BlockPicking in add mode. The mark is drawn with
// the copy pen, so it stays until a repaint.
void CVelmView::PickTwoPoints(unsigned, POINT point)
{
    const CDPoint mil = ToMil(*this, point);
    if (m_DrillAddMode && m_BlockPicking) {
        // A hole without a size would make a tool of size 0.
        if (!(m_NewDrillDiameter > 0.0f)) {
            MessageBeep(0);
            return;
        }
        CFlashRecord mark;
        mark.x = static_cast<float>(mil.x);
        mark.y = static_cast<float>(mil.y);
        mark.radius = m_NewDrillDiameter / 2.0f;
        DrawPickEllipse(&mark, kHoleMarkColour);
        AddHandDrill(g_HoleList, g_ToolSizes, m_NewDrillDiameter, mil);
        return;
    }
    if (m_DrillAlignMode)
        DrillAlignPress(point);
}

void CVelmView::TrackHover(unsigned, POINT point)
{
    const CDPoint mil = ToMil(*this, point);
    m_CursorPos = mil;
    // The old pad mark is erased only when it was drawn on the side now current; otherwise the new
    // one is simply drawn.
    if (m_DrillAlignMode && m_PressState) {
        const CFlashRecord* pad = HitItemAt(point);
        if (pad != m_HoverFlash || m_HoverSide != g_CurrentSide) {
            if (m_HoverFlash && m_HoverSide == g_CurrentSide)
                DrawHoverEllipseXor(m_HoverFlash, VIEW_WHITE);
            if (pad)
                DrawHoverEllipseXor(pad, VIEW_WHITE);
            m_HoverFlash = pad;
            m_HoverSide = g_CurrentSide;
        }
    } else if (m_DrillAlignMode || m_DrillFindMode) {
        int reach = 0;
        const CDPoint hole = FindDrillNear(point, &reach);
        const bool found = !IsNothing(hole);
        // The marks are redrawn when none is shown, nothing is near, or the cursor moved to
        // another hole. Staying over the same hole leaves the existing mark alone. The old mark is
        // erased with its stored radius, and the new one takes the tolerance just found.
        if (!m_HoverShown || !found || !(hole == m_HoverPoint)) {
            if (m_HoverShown)
                DrawHoleMarkerXor(m_HoverPoint, m_HoverRadius, kHoleMarkColour);
            m_HoverShown = 0;
            if (found) {
                DrawHoleMarkerXor(hole, reach, kHoleMarkColour);
                m_HoverShown = 1;
                m_HoverPoint = hole;
                m_HoverRadius = reach;
            }
        }
    }
    // The follower mark is erased at its last point and drawn at the cursor. m_BlockPicking is set
    // so that the next click adds a hole there.
    if (m_DrillAddMode) {
        const double r = m_NewDrillDiameter / 2.0;
        if (m_MarkerShown)
            DrawHoleMarkerXor(m_AddMarkerPoint, r, kHoleMarkColour);
        DrawHoleMarkerXor(mil, r, kHoleMarkColour);
        m_AddMarkerPoint = mil;
        m_BlockPicking = 1;
    }
    m_MarkerShown = m_BlockPicking;
}

void CVelmView::OnLButtonUpOther(unsigned, POINT) {}

void CVelmView::CancelEditMode(unsigned, POINT)
{
    // Add mode ends on its own, whatever m_PressState holds. The repaint removes any XOR marks
    // left behind.
    if (m_DrillAddMode) {
        m_BlockPicking = 0;
        m_DrillAddMode = 0;
        m_PressState = 0;
        Invalidate();
        return;
    }
    // Outside add mode, cancelling acts only while a press is active. It then clears every drill
    // mode, drops drags and picks, and reports the cancel.
    if (!m_PressState)
        return;
    m_PressState = 0;
    m_DrillAlignMode = m_DrillMoveMode = m_DrillFindMode = m_DrillAddMode = m_BlockPicking = 0;
    DropDragsAndPicks();
    Invalidate();
    g_StatusText = LoadResString(IDS_CANCELLED);
}
