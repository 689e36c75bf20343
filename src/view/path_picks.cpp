// Path-data picks by point and rubber band on the path layers and the
// drill holes: deleting the path under a click, copying what a band holds
// into selection layers ("-S") and taking it out again, trimming the path
// layers by a band, and deleting the holes a band holds: the rubber bands,
// the undo snapshot and the redraws. What each takes of the records is
// board_picks.h; the clipping itself is editing/band_cuts.h.
#include "view/velm_view.h"

#include "editing/band_cuts.h"
#include "editing/isolation_edit.h"
#include "machining/depth_dlg.h"
#include "platform/host.h"
#include "platform/program_state.h"
#include "resource_ids.h"
#include "settings/work_order_dlg.h"
#include "ui/line_store.h"
#include "view/board_picks.h"

int CVelmView::DeletePathAt(CDPoint point)
{
    CIsoBusy busy;
    if (!busy.Entered())
        return 0;
    const auto editable = [this](const CPathRecord& layer) { return IsEditablePathLayer(layer); };
    if (const std::optional<CPathHit> hit = PathSegmentAt(m_Doc.m_PathLayerList, editable, point)) {
        m_Doc.SaveUndoSnapshot();
        ForgetDocumentRecords();
        DeletePathHit(*hit, m_KeyShift != 0, m_KeyCtrl != 0);
        Invalidate();
    }
    return 0;
}

int CVelmView::StartPathBand(CDPoint start, std::function<void(const CBandRect& band)> done)
{
    CDPoint pixel = start;
    DocToScreenD(&pixel);
    TrackRubberBand(POINT{TruncToInt(pixel.x), TruncToInt(pixel.y)},
                    [this, done = std::move(done)](const RECT& band) {
                        // A click without a drag holds nothing: as abandoned.
                        if (band.left == band.right || band.top == band.bottom)
                            return;
                        POINT a{band.left, band.top}, b{band.right, band.bottom};
                        ScreenToDoc(&a);
                        ScreenToDoc(&b);
                        done(CBandRect(a.x, a.y, b.x, b.y));
                    });
    return 1;
}

int CVelmView::SelectDataInBand(CDPoint start)
{
    return StartPathBand(start, [this](const CBandRect& band) {
        CEngraveDepthDlg depthDlg;
        depthDlg.m_Depth = DefaultEngraveDepthPulses();
        depthDlg.DoModal();
        const int depth = depthDlg.m_Depth;
        MessageBeep(0);
        const int count = CopyIntoSelectionLayers(
            m_Doc.m_PathLayerList, m_BlockList,
            [this](const CPathRecord& layer) { return IsEditablePathLayer(layer); }, band, depth);
        Invalidate();
        g_StatusText = FormatResText(IDS_SELECTED_COUNT, count);
    });
}

int CVelmView::DeselectDataInBand(CDPoint start)
{
    return StartPathBand(start, [this](const CBandRect& band) {
        // A selection layer follows the visibility of the layer it was
        // taken from (its name up to the first "-").
        auto takes = [this](const CPathRecord& layer) {
            return layer.side == g_CurrentSide && IsSelectionLayer(layer) &&
                   IsLayerVisible(layer.name.substr(0, layer.name.find('-')).c_str());
        };
        const int count = CutPathLayersByBand(m_Doc.m_PathLayerList, takes, band,
                                              [this] { ForgetDocumentRecords(); });
        Invalidate();
        g_StatusText = FormatResText(IDS_SELECTED_COUNT, count);
    });
}

void CVelmView::TrimPathLayers(const CBandRect& band, bool otherSide)
{
    MessageBeep(0);
    const bool everySide = m_KeyCtrl != 0;
    auto takes = [this, otherSide, everySide](const CPathRecord& layer) {
        if (!IsLayerVisible(layer.name.c_str()))
            return false;
        return otherSide ? layer.side == 5 : everySide || layer.side == g_CurrentSide;
    };
    const int count = CutPathLayersByBand(m_Doc.m_PathLayerList, takes, band,
                                          [this] { ForgetDocumentRecords(); });
    Invalidate();
    g_StatusText = FormatResText(IDS_SELECTED_COUNT, count);
}

int CVelmView::CutPathsInBand(CDPoint start)
{
    if (g_IsoDeleteBusy)
        return 0;
    return StartPathBand(start, [this](const CBandRect& band) {
        CIsoBusy busy;
        if (!busy.Entered())
            return;
        m_Doc.SaveUndoSnapshot();
        TrimPathLayers(band, false);
    });
}

int CVelmView::CutOtherPathsInBand(CDPoint start)
{
    return StartPathBand(start, [this](const CBandRect& band) { TrimPathLayers(band, true); });
}

int CVelmView::DeleteHolesInBand(CDPoint start)
{
    return StartPathBand(start, [this](const CBandRect& band) {
        const int count = ::DeleteHolesInBand(g_HoleList, band, [this] { Invalidate(); });
        g_StatusText = FormatResText(IDS_SELECTED_COUNT, count);
    });
}
