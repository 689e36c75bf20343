// Faults of the machine around the line: a controller that resets, a limit
// switch, the emergency stop.
#include "controller_simulator.h"

// Models the controller resetting. Each counter offset is lowered by its axis's target while the
// target goes to 0, so the counters restart at 0 where the axes stood. Homing is lost, and the
// power-up speeds, acceleration and outputs return.
void CControllerSimulator::PowerDip()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Motion is brought up to now and ended first, so each axis's `to` below is where it actually
    // stopped.
    Advance(NowMs());
    StopMotion(NowMs());
    for (std::size_t i = 0; i < 4; ++i) {
        Axis& a = m_Axes[i];
        m_CounterOffset[i] -= a.to;
        a.from = a.to = 0;
        m_Homing[i] = 0;
        m_Homed[i] = false;
    }
    m_Outputs = 0;
    m_AsciiOutputs.fill(0);
    m_DrivesEnabled = false;
    m_Speed = {{4000.0, 4000.0, 2000.0, 4000.0}};
    m_Acceleration = kPowerUpAcceleration;
    m_HomeSpeed = 4000.0;
    m_ContactStop = false;
    // Queued answers and unread input are dropped along with the rest of the controller's state.
    m_Outgoing.clear();
    m_Input.clear();
    AddLog("reset");
}

void CControllerSimulator::TripLimitSwitch()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    StopAxes();
    ++m_LimitSwitches;
    AddLog("limit switch");
}

// Only arms a flag; the switch trips when the next move arrives.
void CControllerSimulator::TripLimitSwitchOnNextMove()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_LimitOnNextMove = true;
}

void CControllerSimulator::TripLimitSwitchOnNextPlunge()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_LimitOnNextPlunge = true;
}

void CControllerSimulator::SetEmergencyStop(bool held)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_EmergencyStop = held;
    // Releasing only logs; the outputs and drives stay as the stop left them.
    if (!held) {
        AddLog("emergency stop released");
        return;
    }
    StopAxes();
    // The drives' disable bits set, every other output off.
    m_Outputs = 0x0111;
    m_AsciiOutputs.fill(0);
    m_DrivesEnabled = false;
    AddLog("emergency stop");
}
