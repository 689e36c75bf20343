// The probed surface over the probed rectangle, shaded by height: each cell
// in its grey, each grid point's cell marked yellow, or red where the point
// stands out of its neighbours.
#include "view/board_drawers.h"
#include "view/clipped_primitives.h"

#include "link/working_depth.h"
#include "machining/plane_data.h"
#include "settings/machine_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// How many grid lines GridLines makes, counted without making them.
std::int64_t GridLineCount(int low, int high, int step)
{
    const std::int64_t span = std::int64_t(high) - low;
    return span / step + (span % step == 0 ? 1 : 2);
}

// The grid lines of the surface map along one axis: from the low edge one
// step at a time, the last exactly on the high edge.
std::vector<int> GridLines(int low, int high, int step)
{
    std::vector<int> lines;
    for (std::int64_t at = low;; at += step) {
        if (at >= high) {
            lines.push_back(high);
            break;
        }
        lines.push_back(static_cast<int>(at));
    }
    return lines;
}

}  // namespace

bool DrawSurfaceMap(const CDrawContext& ctx)
{
    bool plausible = true;
    const CPlaneDetectDlg& grid = g_PlaneDetectDlg;
    const RECT area = grid.m_AreaRect;
    const int step = static_cast<int>(std::min(grid.m_GridSpacing * double(g_XYPulsesPerMM), 1e9));
    const int sub = static_cast<int>(std::min(grid.m_GridSpacing * 20.0, 1e9));
    // A spacing or rectangle from a bad file has no map.
    if (step < 1 || sub < 1 || area.left > area.right || area.top > area.bottom)
        return plausible;
    // Every grid point of the map is a probed point: a rectangle far larger
    // than the points cover (a bad plane-data file, or a project that
    // embeds one) is no surface to draw, and walking its millions of cells
    // would never end. The engraving is then asked about, as for a bad point.
    if (GridLineCount(area.left, area.right, step) * GridLineCount(area.top, area.bottom, step) >
        static_cast<std::int64_t>(grid.m_Points.size()))
        return false;
    const std::vector<int> columns = GridLines(area.left, area.right, step);
    const std::vector<int> rows = GridLines(area.top, area.bottom, step);

    int highest = 0, lowest = 100000;
    int reference = GetSurfaceHeight(area.left, area.top);
    for (int y : rows)
        for (int x : columns) {
            const int h = GetSurfaceHeight(x, y);
            highest = std::max(highest, h);
            lowest = std::min(lowest, h);
            reference = static_cast<int>((std::int64_t(reference) + h) / 2);
        }
    // A flat surface has no shades: every square is mid-grey.
    const float scale = highest != lowest ? 125.0f / float(highest - lowest) : 0.0f;
    const double toMil = 39.37 / g_XYPulsesPerMM;

    const CBoardMapping& map = ctx.map;
    CDrawingPass v(ctx);
    for (int y : rows)
        for (int x : columns)
            for (std::int64_t dy = 0; dy < step && y + dy < area.bottom; dy += sub)
                for (std::int64_t dx = 0; dx < step && x + dx < area.right; dx += sub) {
                    const int px = static_cast<int>(x + dx), py = static_cast<int>(y + dy);
                    const int h = GetSurfaceHeight(px, py);
                    const int shade =
                        std::clamp(static_cast<int>(128.0 - double(h - reference) * scale), 0, 255);
                    const COLORREF grey = RGB(shade, shade, shade);
                    COLORREF fill = grey;
                    if (dx == 0 && dy == 0) {
                        const double average =
                            (double(GetSurfaceHeight(x + step, y)) + GetSurfaceHeight(x + step, y + step) +
                             GetSurfaceHeight(x, y + step) + GetSurfaceHeight(x - step, y - step) +
                             GetSurfaceHeight(x, y - step) + GetSurfaceHeight(x - step, y)) /
                            6.0;
                        if (std::fabs(h - average) > 6.0) {
                            fill = RGB(255, 0, 0);
                            plausible = false;
                        } else {
                            fill = RGB(255, 255, 0);
                        }
                    }
                    v.dc.SelectPen(SolidPen(1, grey));
                    v.dc.SelectBrush(SolidBrush(fill));
                    ClippedRectangle(v.dc, map.MapX(px * toMil), map.MapY(py * toMil),
                                     map.MapX((px + sub) * toMil), map.MapY((py + sub) * toMil));
                }
    return plausible;
}
