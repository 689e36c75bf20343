// The shaped board surface of the simulator and the record of the depths
// the tool went below it.
#include "controller_simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Adds a tilted plane to a warp that is 0 along x=0, y=0, x=spanX and y=spanY, and largest midway.
// Beyond the spans, u and v clamp to 0 or 1, so the warp is 0 there while the plane keeps sloping.
// Example: with spanX=spanY=1000 and warp=20, the point (500, 500) gets sin·sin=1, which adds 20.
double CSimSurface::At(double x, double y) const
{
    constexpr double kPi = 3.14159265358979323846;
    const double u = std::clamp(x / spanX, 0.0, 1.0), v = std::clamp(y / spanY, 0.0, 1.0);
    return z0 + slopeX * x + slopeY * y + warp * std::sin(kPi * u) * std::sin(kPi * v);
}

void CControllerSimulator::SetSurfaceShape(const CSimSurface& shape)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A shape also turns on the surface that the cut and still-tool records depend on.
    m_HasSurface = true;
    m_HasShape = true;
    m_Shape = shape;
}

std::vector<CSimCut> CControllerSimulator::Cuts()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Cuts;
}

double CControllerSimulator::SurfaceAt(double x, double y) const
{
    // Without a shape, the surface is the flat level m_SurfaceZ.
    return m_HasShape ? m_Shape.At(x, y) : double(m_SurfaceZ);
}

// Rounds up, so a surface at 12.3 pulses reads 13; Z grows downward.
std::int32_t CControllerSimulator::SurfaceZHere(double now) const
{
    // The probe stops at the first whole pulse that reaches the surface.
    return static_cast<std::int32_t>(std::ceil(SurfaceAt(PositionOf(0, now), PositionOf(1, now))));
}

std::vector<CControllerSimulator::StillToolMove> CControllerSimulator::StillToolMoves()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_StillToolMoves;
}

void CControllerSimulator::RecordStillTool(double now, const std::array<std::int64_t, 4>& target,
                                           const std::array<bool, 4>& axes)
{
    // Only moves made with the spindle stopped over a known surface are recorded.
    if (!m_HasSurface || SpindleRunning())
        return;
    StillToolMove move;
    for (std::size_t i = 0; i < 3; ++i) {
        move.from[i] = PositionOf(static_cast<int>(i), now);
        move.to[i] = axes[i] ? static_cast<std::int32_t>(target[i]) : move.from[i];
    }
    // Depth is the deeper of the two ends below the surface. A move is kept only if an end lies
    // below the surface and the position changes. logLine holds the log's length at that moment.
    move.depth = std::max(move.from[2] - SurfaceAt(move.from[0], move.from[1]),
                          move.to[2] - SurfaceAt(move.to[0], move.to[1]));
    move.logLine = m_Log.size();
    if (move.depth > 0.0 && move.from != move.to)
        m_StillToolMoves.push_back(move);
}

void CControllerSimulator::RecordCut(double now, const std::array<std::int64_t, 4>& target,
                                     const std::array<bool, 4>& axes, bool touched)
{
    // Only moves with a Z target count. The Z target is compared with the surface at the XY the
    // move ends on, and a positive depth means below the surface.
    if (!axes[2] || !m_HasSurface)
        return;
    const auto x = static_cast<std::int32_t>(axes[0] ? target[0] : PositionOf(0, now));
    const auto y = static_cast<std::int32_t>(axes[1] ? target[1] : PositionOf(1, now));
    const auto z = static_cast<std::int32_t>(target[2]);
    const double depth = z - SurfaceAt(x, y);
    if (depth > 0.0)
        m_Cuts.push_back(CSimCut{x, y, z, depth, touched});
}

bool ParseSurface(const char* text, CSimSurface& surface)
{
    // The defaults match CSimSurface's, so with three numbers the warp stays 0 and both spans stay
    // 1.
    double v[6] = {0.0, 0.0, 0.0, 0.0, 1.0, 1.0};
    int count = 0;
    const char* at = text;
    while (count < 6) {
        char* end = nullptr;
        v[count] = std::strtod(at, &end);
        if (end == at)
            return false;
        ++count;
        // Text ending after a number stops the loop. Any separator other than a comma is rejected,
        // and so is a trailing comma, since strtod then reads nothing.
        if (*end == '\0')
            break;
        if (*end != ',')
            return false;
        at = end + 1;
    }
    // Four or five numbers are rejected, and `!(v > 0.0)` also rejects NaN spans.
    if ((count != 3 && count != 6) || !(v[4] > 0.0) || !(v[5] > 0.0))
        return false;
    surface = CSimSurface{v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
}
