// The clipped shapes every drawer sends its pixels through: a shape with a
// coordinate outside -1000..2000 is dropped whole, a line end is clamped to
// -2000..2000. The shape batches apply the same two rules.
#pragma once

#include "view/draw_surface.h"

#include <algorithm>
#include <initializer_list>

// Whether a shape with these coordinates is drawn at all.
inline bool InShapeWindow(std::initializer_list<int> values)
{
    for (int v : values)
        if (v < -1000 || v > 2000)
            return false;
    return true;
}

// A line end clamped.
inline POINT ClampedEnd(int x, int y)
{
    return POINT{std::clamp(x, -2000, 2000), std::clamp(y, -2000, 2000)};
}

void ClippedArc(CDrawSurface& dc, int left, int top, int right, int bottom, int xs, int ys, int xe,
                int ye);
void ClippedEllipse(CDrawSurface& dc, int left, int top, int right, int bottom);
void ClippedRectangle(CDrawSurface& dc, int left, int top, int right, int bottom);
void ClippedMoveTo(CDrawSurface& dc, int x, int y);
void ClippedLineTo(CDrawSurface& dc, int x, int y);
