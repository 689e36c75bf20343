// The operator's hand at the machine: the height detector touched to the
// tool and let go, as the program's detector test asks before every job.
#include "controller_simulator.h"

void CControllerSimulator::TouchDetector()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Probe = true;
    m_TouchHeld = true;
    AddLog("detector touched");
}

void CControllerSimulator::ProbeReported()
{
    if (!m_TouchHeld)
        return;
    m_TouchHeld = false;
    m_Probe = false;
    AddLog("detector let go");
}
