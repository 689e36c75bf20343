// How a flash, a stroke or an arc places its aperture about the aperture's
// origin: the file's mirroring, scale and rotation of its apertures (%LM,
// %LS, %LR), and with a flashed aperture block the block's own placing.
#pragma once

#include "geometry/point.h"

#include <cmath>

struct CApertureTransform {
    // x' = a x + b y, y' = c x + d y
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0;

    // The aperture mirrored (x for %LMX, y for %LMY), then scaled, then
    // turned counter-clockwise by `degrees`. Quarter turns are exact, so
    // that a rectangle turned by them stays one along the axes.
    static CApertureTransform Of(bool mirrorX, bool mirrorY, double scale, double degrees)
    {
        double cs = 0.0, sn = 0.0;
        const double turn = std::fmod(degrees, 360.0);
        if (turn == 0.0) {
            cs = 1.0;
        } else if (std::fabs(turn) == 180.0) {
            cs = -1.0;
        } else if (turn == 90.0 || turn == -270.0) {
            sn = 1.0;
        } else if (turn == -90.0 || turn == 270.0) {
            sn = -1.0;
        } else {
            const double r = turn * 3.14159265358979323846 / 180.0;
            cs = std::cos(r);
            sn = std::sin(r);
        }
        const double mx = mirrorX ? -scale : scale, my = mirrorY ? -scale : scale;
        return {cs * mx, -sn * my, sn * mx, cs * my};
    }

    bool Identity() const { return a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0; }
    bool operator==(const CApertureTransform& o) const
    {
        return a == o.a && b == o.b && c == o.c && d == o.d;
    }
    CDPoint Apply(const CDPoint& v) const { return CDPoint(a * v.x + b * v.y, c * v.x + d * v.y); }
    // This transform after `inner`.
    CApertureTransform operator*(const CApertureTransform& inner) const
    {
        return {a * inner.a + b * inner.c, a * inner.b + b * inner.d, c * inner.a + d * inner.c,
                c * inner.b + d * inner.d};
    }
    double Determinant() const { return a * d - b * c; }
    // Lengths grow by this factor (the transform keeps shapes).
    double Scale() const { return std::sqrt(std::fabs(Determinant())); }
    // Mirrored: rings come out turning the other way, arcs too.
    bool Mirrored() const { return Determinant() < 0.0; }
    // The axes go to the axes (a quarter turn, a mirror): a rectangle stays
    // one along them, `swapped` when its sides change places.
    bool AlongAxes(bool& swapped) const
    {
        swapped = a == 0.0 && d == 0.0;
        return swapped || (b == 0.0 && c == 0.0);
    }
};
