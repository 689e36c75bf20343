// The simulated machine's clock: each move ramped from rest to rest with the
// acceleration and speed the controller was given (an arc along its circle),
// every character on the line at the controller's baud rate, and the time
// the simulator's own clock passes (the program's pauses, a dwell after a
// plunge). Moves of different axes run side by side; whatever the program
// asks the controller is asked of a machine that has finished its moves.
#include "controller_simulator.h"

#include "link/motion_time.h"

#include <algorithm>
#include <cmath>

double CControllerSimulator::MoveSeconds(const std::array<std::int64_t, 4>& target,
                                         std::array<bool, 4> axes, double now, double speedOverride) const
{
    const auto speed = [&](std::size_t axis) {
        return speedOverride > 0.0 ? speedOverride : m_Speed[axis];
    };
    double seconds = 0.0;
    const double dx = axes[0] ? double(target[0] - PositionOf(0, now)) : 0.0;
    const double dy = axes[1] ? double(target[1] - PositionOf(1, now)) : 0.0;
    if (m_PendingArc && (axes[0] || axes[1])) {
        // An arc runs along its circle, not its chord, at the path speed.
        const double radius = std::hypot(double(PositionOf(0, now)) - m_ArcCentre[0],
                                         double(PositionOf(1, now)) - m_ArcCentre[1]);
        const double length = std::fabs(m_ArcSweep) * 3.14159265358979323846 / 180.0 * radius;
        seconds = RampedMoveSeconds(length, speed(0), m_Acceleration[0]);
    } else if (axes[0] && axes[1]) {
        // Both table axes run together along the line at the X speed.
        seconds = RampedMoveSeconds(std::hypot(dx, dy), speed(0), m_Acceleration[0]);
    } else if (dx != 0.0 || dy != 0.0) {
        const std::size_t axis = dx != 0.0 ? 0 : 1;
        seconds = RampedMoveSeconds(dx != 0.0 ? dx : dy, speed(axis), m_Acceleration[axis]);
    }
    for (std::size_t axis : {std::size_t{2}, std::size_t{3}}) {
        if (axes[axis]) {
            const double d = double(target[axis] - PositionOf(static_cast<int>(axis), now));
            seconds = std::max(seconds, RampedMoveSeconds(d, speed(axis), m_Acceleration[axis]));
        }
    }
    return seconds;
}

void CControllerSimulator::AccountIdle(double now)
{
    if (m_ClockStarted && now > m_ClockMarkMs)
        m_MachineSeconds += (now - m_ClockMarkMs) / 1000.0;
    m_ClockStarted = true;
    m_ClockMarkMs = std::max(m_ClockMarkMs, now);
}

void CControllerSimulator::CountMove(std::array<bool, 4> axes, double seconds, double now)
{
    AccountIdle(now);
    double start = m_MachineSeconds;
    for (std::size_t axis = 0; axis < 4; ++axis)
        if (axes[axis])
            start = std::max(start, m_AxisFreeAt[axis]);
    for (std::size_t axis = 0; axis < 4; ++axis)
        if (axes[axis])
            m_AxisFreeAt[axis] = start + seconds;
}

void CControllerSimulator::CountLine(std::size_t characters, double now)
{
    AccountIdle(now);
    m_MachineSeconds += LineSeconds(static_cast<double>(characters), m_Baud);
}

void CControllerSimulator::AwaitMotion(double now)
{
    AccountIdle(now);
    // Moves the time scale still runs are reported as running: the clock
    // follows them as they go.
    Advance(now);
    if (AnyMoving())
        return;
    for (double end : m_AxisFreeAt)
        m_MachineSeconds = std::max(m_MachineSeconds, end);
}

void CControllerSimulator::StopMotion(double now)
{
    AccountIdle(now);
    for (double& end : m_AxisFreeAt)
        end = std::min(end, m_MachineSeconds);
}

// A clock set anew, or a new run, starts the count of its time afresh.
void CControllerSimulator::RestartClockMarks()
{
    m_ClockStarted = false;
    m_ClockMarkMs = -1e300;
}

double CControllerSimulator::MachineSeconds()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    AccountIdle(NowMs());
    double seconds = m_MachineSeconds;
    for (double end : m_AxisFreeAt)
        seconds = std::max(seconds, end);
    return seconds;
}
