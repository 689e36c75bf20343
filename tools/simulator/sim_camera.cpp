/*
 * Finds the hole nearest the point the camera sees, which is the spindle position plus the offset,
 * and reports its offset only when it lies within fieldRadius.
 */
#include "sim_camera.h"

#include <cmath>

bool CSimCamera::HoleOffset(std::int32_t x, std::int32_t y, std::int32_t ax, std::int32_t ay,
                            double* dx, double* dy) const
{
    const double cx = static_cast<double>(x) + ax, cy = static_cast<double>(y) + ay;
    double best = fieldRadius;
    bool found = false;
    for (const Hole& h : holes) {
        const double d = std::hypot(h.x - cx, h.y - cy);
        // With `<=`, a later hole at the same distance replaces an earlier one. A hole exactly at
        // fieldRadius still counts. When none is found, dx and dy are left unwritten.
        if (d <= best) {
            best = d;
            *dx = h.x - cx;
            *dy = h.y - cy;
            found = true;
        }
    }
    return found;
}
