// Runs of like shapes handed to the surface in one call.
#include "view/shape_batch.h"

#include "view/clipped_primitives.h"

// The batch starts with its own copies of the surface's pen and brush; nothing reaches the surface
// until a run is flushed, and the first shape always starts a run because m_Kind is None.
CShapeBatch::CShapeBatch(CDrawSurface& dc) : m_Dc(dc), m_Pen(dc.Pen()), m_Brush(dc.Brush()) {}

CShapeBatch::~CShapeBatch()
{
    // A run still being collected when the batch goes out of scope is drawn here, so callers need
    // not flush at the end.
    Flush();
}

void CShapeBatch::Restart(Kind kind, bool exact)
{
    Flush();
    m_Kind = kind;
    m_RunExact = exact;
    // The new run remembers the pen and brush in force now; later SelectPen calls change only
    // m_Pen, which Begin compares against these copies.
    m_RunPen = m_Pen;
    m_RunBrush = m_Brush;
}

void CShapeBatch::Flush()
{
    if (m_Kind == Kind::None)
        return;
    // The run's own pen and brush are selected, not the batch's current ones, which may already
    // have changed for the shape that ended the run.
    m_Dc.SelectPen(m_RunPen);
    m_Dc.SelectBrush(m_RunBrush);
    switch (m_Kind) {
    case Kind::Line:
        if (m_RunExact)
            m_Dc.ExactLines(m_Ends, m_Exact);
        else
            m_Dc.Lines(m_Ends);
        break;
    case Kind::Rectangle: m_Dc.Rectangles(m_Boxes); break;
    case Kind::Ellipse: m_Dc.Ellipses(m_Boxes); break;
    case Kind::None: break;
    }
    // Going back to None makes the next shape start a fresh run and makes a second Flush do
    // nothing.
    m_Kind = Kind::None;
    m_Ends.clear();
    m_Exact.clear();
    m_Boxes.clear();
}

void CShapeBatch::ClippedLine(int x1, int y1, int x2, int y2)
{
    Begin(Kind::Line);
    m_Ends.push_back(ClampedEnd(x1, y1));
    m_Ends.push_back(ClampedEnd(x2, y2));
}

void CShapeBatch::ClippedLine(int x1, int y1, int x2, int y2, const CExactLine& exact)
{
    Begin(Kind::Line, true);
    const POINT a = ClampedEnd(x1, y1), b = ClampedEnd(x2, y2);
    m_Ends.push_back(a);
    m_Ends.push_back(b);
    // Where an end is clamped, the line ends at the clamped place on the
    // screen too; a coordinate within the window keeps its fraction.
    CExactLine e = exact;
    auto clamp = [](double& v, int given, int clamped) {
        if (clamped != given)
            v = clamped;
    };
    // For example, if x1 is clamped to a.x, e.x1 becomes a.x as a whole number; an x1 left
    // unclamped keeps its fractional e.x1, such as 120.4.
    clamp(e.x1, x1, a.x);
    clamp(e.y1, y1, a.y);
    clamp(e.x2, x2, b.x);
    clamp(e.y2, y2, b.y);
    m_Exact.push_back(e);
}

void CShapeBatch::Box(Kind kind, const RECT& box, bool clipped)
{
    // Plain boxes are never tested. A clipped box outside the window adds nothing and leaves the
    // current run open.
    if (clipped && !InShapeWindow({box.left, box.top, box.right, box.bottom}))
        return;
    Begin(kind);
    m_Boxes.push_back(box);
}

void CShapeBatch::ClippedArc(int left, int top, int right, int bottom, int xs, int ys, int xe,
                             int ye)
{
    // The collected shapes are drawn first so the drawing order holds; the arc then uses the
    // batch's current pen and brush.
    Flush();
    m_Dc.SelectPen(m_Pen);
    m_Dc.SelectBrush(m_Brush);
    ::ClippedArc(m_Dc, left, top, right, bottom, xs, ys, xe, ye);
}

void CShapeBatch::ClippedArc(int left, int top, int right, int bottom, int xs, int ys, int xe,
                             int ye, const CExactArc& exact)
{
    Flush();
    m_Dc.SelectPen(m_Pen);
    m_Dc.SelectBrush(m_Brush);
    // Nothing is drawn unless the bounding box and both end points pass InShapeWindow.
    if (InShapeWindow({left, top, right, bottom, xs, ys, xe, ye}))
        m_Dc.ExactArc(left, top, right, bottom, xs, ys, xe, ye, exact);
}
