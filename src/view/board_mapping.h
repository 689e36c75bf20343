// The board view's mapping from board mil to client pixels and back (a
// scale in mil per pixel and the pixel of the board origin), with the
// truncations every drawer and pick relies on, and where a panel copy puts
// a point of the board.
#pragma once

#include "geometry/point.h"
#include "platform/win_types.h"

#include <limits>

class CLayoutBlock;

// Truncation toward zero of a double into an int, saturating far outside
// the range (coordinates that far away are dropped by the clipping anyway).
inline int TruncToInt(double v)
{
    // Far outside every window; keeps the conversion defined.
    constexpr double limit = 1.0e9;
    if (!(v == v))
        return std::numeric_limits<int>::min() / 2;
    if (v > limit)
        return static_cast<int>(limit);
    if (v < -limit)
        return static_cast<int>(-limit);
    return static_cast<int>(v);
}

// A pen width in pixels for a width in mil: the division is made in single
// precision, so 8 mil at 0.4 mil per pixel is 20 pixels, not 19.
inline int PenPixels(float mil, float scale) { return TruncToInt(mil / scale); }

struct CBoardMapping {
    CDPoint origin;      // the client pixel of the board origin
    float scale = 0.4f;  // mil per pixel

    // Board point to pixel with an offset, trunc((v + d) / scale + origin).
    // Inline: every record of a redraw goes through them.
    int MapX(double x, double dx = 0.0) const { return TruncToInt((x + dx) / scale + origin.x); }
    int MapY(double y, double dy = 0.0) const { return TruncToInt((y + dy) / scale + origin.y); }

    // In place, unrounded (the D forms) or in whole units with each term
    // truncated on its own, as the mouse and the zooms have always done.
    void ToScreenD(CDPoint* p) const
    {
        p->x = p->x / scale + origin.x;
        p->y = p->y / scale + origin.y;
    }
    void ToScreen(POINT* p) const
    {
        p->x = TruncToInt(p->x / double(scale)) + TruncToInt(origin.x);
        p->y = TruncToInt(p->y / double(scale)) + TruncToInt(origin.y);
    }
    void ToBoardD(CDPoint* p) const
    {
        p->x = (p->x - origin.x) * scale;
        p->y = (p->y - origin.y) * scale;
    }
    void ToBoard(POINT* p) const
    {
        p->x = TruncToInt((p->x - TruncToInt(origin.x)) * double(scale));
        p->y = TruncToInt((p->y - TruncToInt(origin.y)) * double(scale));
    }
    // A client pixel as a board point in mil, unrounded.
    CDPoint PixelToBoard(POINT pixel) const
    {
        CDPoint p(pixel.x, pixel.y);
        ToBoardD(&p);
        return p;
    }
};

// A block mirrors the board when exactly one of these holds: x and y are
// exchanged; the sign pair mixes +1 and -1. Arcs then turn the other way.
bool BlockMirrors(const CLayoutBlock& block);
// A board point of a panel copy: made relative to the copy's reference
// centre and turned with it (the current centre is added by the mapping).
CDPoint PlacePoint(const CLayoutBlock& block, double x, double y);
