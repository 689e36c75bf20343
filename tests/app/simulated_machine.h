// The program's first start against the simulated controller, as the
// simulator program starts it: no settings stored (the model the program
// ships for), the simulator on the test's clock with moves done at once,
// its board under the tool, and COM1 pointed at it as its start-up text
// says.
#pragma once

#include "controller_simulator.h"
#include "link/driven_line.h"
#include "link/link_state.h"
#include "settings/machine_param_dlg.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "support/scripted_host.h"

#include <cstdint>
#include <cstdlib>

// False when the simulator did not start.
inline bool StartSimulatedMachine(CDrivenLine& line, CControllerSimulator& sim,
                                  CControllerSimulator::Kind kind)
{
    CRegistryKey().DeleteKey(HKEY_CURRENT_USER, g_ProgramKeyPath);
    g_MachineParamDlg = CMachineParamDlg();
    SetLineWaits(&line);
    TestHost().OnSleep([&line] { line.Settle(); });
    CScriptedHost* host = &TestHost();
    sim.SetClock([host] { return static_cast<double>(host->GetTickCount()); });
    if (!sim.Start(kind))
        return false;
    line.Attach(sim);
    sim.SetTimeScale(0.0);
    const std::int32_t surface = CControllerSimulator::kProgramBoardSurfaceZ;
    sim.SetSurface(surface);
    sim.SetDrillLevel(surface + 1);
    sim.SetCutLevel(surface + 1);
    ::setenv("ORDUNE_COM1", sim.PortPath().c_str(), 1);
    return true;
}

// After the program has ended: the port closed and the simulator stopped.
inline void StopSimulatedMachine(CControllerSimulator& sim)
{
    g_BinLink.m_Port.Close();
    sim.Stop();
    TestHost().OnSleep(nullptr);
    SetLineWaits(nullptr);
    ::unsetenv("ORDUNE_COM1");
}
