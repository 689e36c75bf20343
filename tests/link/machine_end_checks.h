// What the tests of a job's end off the line share: the faults of the
// machine around the line (a controller that resets, an emergency stop, a
// limit switch) and the window closed during the job, each with the one
// message it must give; and the judgement of the simulator's state after
// the job: the spindle, the drives and the outputs off.
#pragma once

#include "controller_simulator.h"
#include "machining/job_gate.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Whether `text` begins as the string `id` begins, up to its first field.
inline bool StartsAsResText(const std::string& text, unsigned id)
{
    std::string format = LoadResString(id);
    format = format.substr(0, format.find('%'));
    return text.rfind(format, 0) == 0;
}

// The window closed while the job runs, and the operator says yes.
inline void CloseWindowDuringJob()
{
    TestHost().DropQueuedAnswers();
    TestHost().QueueAnswer(IDYES);
    EXPECT_TRUE(StopJobForQuit());
}

struct CMachineFault {
    const char* name;
    std::function<void(CControllerSimulator&)> give;
    unsigned message;  // the string it is told with; 0: the window's question
};

inline const std::vector<CMachineFault>& MachineFaults()
{
    using S = CControllerSimulator;
    static const std::vector<CMachineFault> faults = {
        {"the controller reset", [](S& sim) { sim.PowerDip(); }, IDS_MACHINE_POSITION_LOST},
        {"an emergency stop", [](S& sim) { sim.SetEmergencyStop(true); },
         IDS_MACHINE_EMERGENCY_STOP},
        {"a limit switch", [](S& sim) { sim.TripLimitSwitchOnNextMove(); },
         IDS_MACHINE_POSITION_LOST},
        {"a limit switch on the next plunge", [](S& sim) { sim.TripLimitSwitchOnNextPlunge(); },
         IDS_MACHINE_POSITION_LOST},
        {"the window closed", [](S&) { CloseWindowDuringJob(); }, 0},
    };
    return faults;
}

// `told` is the message `fault` gives.
inline void ExpectToldOf(const CMachineFault& fault, const std::string& told)
{
    if (fault.message) {
        EXPECT_TRUE(StartsAsResText(told, fault.message)) << told;
    } else {
        EXPECT_EQ(told, LoadResString(IDS_JOB_RUNNING_QUIT));
    }
}

// The spindle and the drives off, and on the binary controller the spindle's
// pulses and the signal output too (`outputsToo`: every output a job
// switches; a controller that reset has its power-up word).
inline void ExpectMachineOff(CControllerSimulator& sim, bool outputsToo = false)
{
    const CControllerSimulator::State state = sim.GetState();
    EXPECT_FALSE(state.spindleOn);
    EXPECT_FALSE(state.moving[0] || state.moving[1] || state.moving[2]);
    if (sim.GetKind() == CControllerSimulator::Kind::Ascii) {
        EXPECT_FALSE(state.drivesEnabled);
    } else {
        EXPECT_EQ(state.outputs & 0x0111, 0x0111) << "the drives' disable bits";
        if (outputsToo) {
            EXPECT_EQ(state.outputs & 0x080E, 0) << "spindle, its pulses, the signal output";
        }
    }
}
