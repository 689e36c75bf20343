// The device-context state shared by every drawing surface.
#include "view/draw_surface.h"

CPen CDrawSurface::SelectPen(const CPen& pen)
{
    CPen old = m_Pen;
    m_Pen = pen;
    return old;
}

CBrush CDrawSurface::SelectBrush(const CBrush& brush)
{
    CBrush old = m_Brush;
    m_Brush = brush;
    return old;
}

int CDrawSurface::SetROP2(int rop)
{
    int old = m_Rop;
    m_Rop = rop;
    return old;
}

void CDrawSurface::LineTo(int x, int y)
{
    POINT to{x, y};
    Line(m_Position, to);
    m_Position = to;
}

void CDrawSurface::Lines(std::span<const POINT> ends)
{
    // An odd last end has no partner and is dropped: five ends draw two lines, 0 to 1 and 2 to 3,
    // and ends[3] becomes the position.
    std::size_t even = ends.size() & ~std::size_t(1);
    if (even == 0)
        return;
    LineBatch(ends.first(even));
    m_Position = ends[even - 1];
}

void CDrawSurface::Polyline(std::span<const POINT> points)
{
    // An empty span leaves the current position as it was.
    if (points.empty())
        return;
    // A single point draws nothing but still becomes the current position.
    if (points.size() > 1) {
        std::vector<POINT> ends;
        // Each inner point is repeated so every segment is a pair of its own: three points give
        // four ends, two separate lines with no join.
        ends.reserve(2 * (points.size() - 1));
        for (std::size_t i = 1; i < points.size(); ++i) {
            ends.push_back(points[i - 1]);
            ends.push_back(points[i]);
        }
        LineBatch(ends);
    }
    m_Position = points.back();
}

void CDrawSurface::LineBatch(std::span<const POINT> ends)
{
    // Ends are taken two at a time, and a trailing odd end is skipped.
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2)
        Line(ends[i], ends[i + 1]);
}

void CDrawSurface::ExactLines(std::span<const POINT> ends, std::span<const CExactLine> exact)
{
    (void)exact;
    // Here the exact lines are ignored and only the whole-pixel ends are drawn; a surface that
    // follows the exact rule overrides this.
    Lines(ends);
}

void CDrawSurface::ExactArc(int left, int top, int right, int bottom, int xStart, int yStart,
                            int xEnd, int yEnd, const CExactArc& exact)
{
    (void)exact;
    Arc(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

void CDrawSurface::Rectangles(std::span<const RECT> boxes)
{
    for (const RECT& b : boxes)
        Rectangle(b.left, b.top, b.right, b.bottom);
}

void CDrawSurface::Ellipses(std::span<const RECT> boxes)
{
    for (const RECT& b : boxes)
        Ellipse(b.left, b.top, b.right, b.bottom);
}
