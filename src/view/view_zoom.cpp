// Board mils to client pixels and back, the five zooms of the view's
// "視窗" menu with their keys, the 20-slot zoom history, and the rubber band
// of the Window zoom.
#include "view/velm_view.h"

#include "records/board_extent.h"
#include "platform/program_state.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "settings/machine_settings.h"
#include "resource_ids.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// m_Scale is board mils per pixel, since ScrollContentPixels divides mils by it. Zooming in
// divides m_Scale by 1.5 (3 becomes 2) and zooming out multiplies it by 1.5.
constexpr float kZoomStep = 1.5f;
// This is the smallest scale OnWindowAll will set. A fit that needs fewer mils per pixel is
// clamped to it, and IDS_MAX_ZOOM goes to the status text.
constexpr float kSmallestFitScale = 0.05f;

}  // namespace

void CVelmView::DocToScreenD(CDPoint* p) const { Mapping().ToScreenD(p); }

void CVelmView::DocToScreen(POINT* p) const { Mapping().ToScreen(p); }

void CVelmView::ScreenToDocD(CDPoint* p) const { Mapping().ToBoardD(p); }

void CVelmView::ScreenToDoc(POINT* p) const { Mapping().ToBoard(p); }

// The cursor's board point is mapped to the screen before and after the scale change, and the
// origin is shifted by the difference. This keeps the board point under the cursor on the same
// pixel.
static void ZoomAboutCursor(CVelmView& view, float factor)
{
    CDPoint a = view.m_CursorPos;
    view.DocToScreenD(&a);
    view.m_Scale *= factor;
    CDPoint b = view.m_CursorPos;
    view.DocToScreenD(&b);
    view.m_ZoomHistIndex = (view.m_ZoomHistIndex + 1) % ZOOM_HISTORY;
    view.m_Origin = view.m_Origin - (b - a);
    view.Invalidate();
}

void CVelmView::OnZoomIn()
{
    ZoomAboutCursor(*this, 1.0f / kZoomStep);
}

void CVelmView::OnZoomOut()
{
    ZoomAboutCursor(*this, kZoomStep);
}

void CVelmView::OnZoomWindow()
{
    m_ZoomWindowMode = 1;
}

void CVelmView::ZoomToBand(const RECT& band)
{
    RECT b{std::min(band.left, band.right), std::min(band.top, band.bottom),
           std::max(band.left, band.right), std::max(band.top, band.bottom)};
    m_ClientRect = GetClientRect();
    int clientWidth = m_ClientRect.right - m_ClientRect.left;
    int clientHeight = m_ClientRect.bottom - m_ClientRect.top;
    // A band without area, like an abandoned one, leaves the view as it was.
    if (b.right == b.left || b.bottom == b.top || clientWidth <= 0 || clientHeight <= 0) {
        m_ZoomWindowMode = 0;
        return;
    }
    Host().MessageBeep(0);
    m_ZoomHistIndex = (m_ZoomHistIndex + 1) % ZOOM_HISTORY;
    POINT c{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    POINT d = c;
    ScreenToDoc(&d);
    // The whole band must fit: scale by the larger of its two ratios to the
    // client area.
    float ratio = std::max(float(b.right - b.left) / float(clientWidth),
                           float(b.bottom - b.top) / float(clientHeight));
    m_Scale = m_Scale * ratio;
    // The band centre's board point is mapped again at the new scale, and the origin is shifted so
    // that it lands back on the band's old centre pixel.
    POINT moved = d;
    DocToScreen(&moved);
    m_Origin.x -= moved.x - c.x;
    m_Origin.y -= moved.y - c.y;
    Invalidate();
    m_ZoomWindowMode = 0;
}

void CVelmView::OnZoomPrevious()
{
    // Stepping back from slot 0 wraps to slot ZOOM_HISTORY - 1.
    int previous = m_ZoomHistIndex == 0 ? ZOOM_HISTORY - 1 : m_ZoomHistIndex - 1;
    // Nothing was painted in that slot yet: keep the view.
    if (m_ZoomHistScale[previous] <= 0.0f)
        return;
    m_ZoomHistIndex = previous;
    m_Scale = m_ZoomHistScale[previous];
    m_Origin = m_ZoomHistOrigin[previous];
    UpdateScrollSizes();
    Invalidate();
}

void CVelmView::OnWindowAll()
{
    CVelmDoc& doc = *GetDocument();
    doc.m_ViewExtent = CExtent{g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY};
    m_ZoomHistIndex = (m_ZoomHistIndex + 1) % ZOOM_HISTORY;
    int stage = doc.m_WorkStage;
    // Stages 3 and 5 fit the machine table with the origin at 0,0; all other stages fit the
    // document's view extent.
    bool table = stage == 3 || stage == 5;
    double fitWidth, fitHeight;
    if (table) {
        fitWidth = g_TableWidth;
        fitHeight = g_TableHeight;
        m_Origin = CDPoint(0.0, 0.0);
    } else {
        // The partial stage and a document without data fit the work area.
        fitWidth = doc.m_ViewExtent.maxX - doc.m_ViewExtent.minX;
        fitHeight = doc.m_ViewExtent.maxY - doc.m_ViewExtent.minY;
    }
    RECT client = GetClientRect();
    int clientWidth = client.right - client.left;
    int clientHeight = client.bottom - client.top;
    if (clientWidth > 0 && clientHeight > 0) {
        constexpr float unbounded = std::numeric_limits<float>::infinity();
        // A width or height that is not above zero gives an infinite factor, so the other axis
        // decides. Example: a 4000×2000 mil extent in an 800×600 client gives fx 0.2 and fy 0.3,
        // so the scale becomes 5.
        float fx = fitWidth > 0 ? float(clientWidth) / float(fitWidth) : unbounded;
        float fy = fitHeight > 0 ? float(clientHeight) / float(fitHeight) : unbounded;
        m_Scale = 1.0f / std::min(fx, fy);
        // The negated test also catches the case where both factors are infinite, which makes the
        // scale 0, and a NaN scale; both are clamped.
        if (!(m_Scale >= kSmallestFitScale)) {
            m_Scale = kSmallestFitScale;
            g_StatusText = LoadResString(IDS_MAX_ZOOM);
        }
    }
    UpdateScrollSizes();
    if (!table) {
        // The origin is zeroed first so that DocToScreen maps without an offset. The extent's min
        // corner then becomes pixel 0,0.
        m_Origin = CDPoint(0.0, 0.0);
        POINT corner{doc.m_ViewExtent.minX, doc.m_ViewExtent.minY};
        DocToScreen(&corner);
        m_Origin = CDPoint(-corner.x, -corner.y);
    }
    Invalidate();
}

CExtent CVelmView::ScrollContentPixels() const
{
    const CVelmDoc& doc = *const_cast<CVelmView*>(this)->GetDocument();
    const int stage = doc.m_WorkStage;
    // This uses the same table-or-extent choice as OnWindowAll.
    CExtent mil = stage == 3 || stage == 5 ? CExtent{0, 0, int(g_TableWidth), int(g_TableHeight)}
                                           : doc.m_ViewExtent;
    // A scale that is not above zero falls back to 1 so the division below cannot divide by zero.
    // floor and ceil keep partial pixels inside the extent: 10 mils at scale 3 gives 3, and 100
    // mils gives 34.
    const double scale = m_Scale > 0.0f ? double(m_Scale) : 1.0;
    return CExtent{int(std::floor(mil.minX / scale)), int(std::floor(mil.minY / scale)),
                   int(std::ceil(mil.maxX / scale)), int(std::ceil(mil.maxY / scale))};
}

void CVelmView::ScrollBy(double dx, double dy)
{
    // The scroll position is the negated origin.
    ScrollTo(-m_Origin.x + dx, -m_Origin.y + dy);
}

void CVelmView::ScrollTo(double left, double top)
{
    // An unchanged position returns here, leaving the history and the picture untouched.
    if (-m_Origin.x == left && -m_Origin.y == top)
        return;
    m_Origin = CDPoint(-left, -top);
    // Each real scroll takes a new history slot, which the next paint fills.
    m_ZoomHistIndex = (m_ZoomHistIndex + 1) % ZOOM_HISTORY;
    Invalidate();
}
