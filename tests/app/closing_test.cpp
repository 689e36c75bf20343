// Closing the program's window against the simulated controller, with the
// spindle switched on by the operator and no job running: the spindle does
// not turn on behind a program that is gone. A controller that cannot be
// reached on the way out is said to be so.
#include "app/simulated_program.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "support/scripted_host.h"
#include "ui/dialog.h"

#include <string>
#include <vector>

namespace {

using Kind = CControllerSimulator::Kind;

enum class SwitchedOn { MachineMenu, JogWindow };

struct CloseCase {
    Kind controller;
    SwitchedOn by;
    bool controllerGone;  // the controller goes away before the window closes
};

std::string CaseName(const testing::TestParamInfo<CloseCase>& info)
{
    const CloseCase& c = info.param;
    return std::string(c.controller == Kind::Binary ? "Binary" : "Ascii") +
           (c.by == SwitchedOn::MachineMenu ? "MachineMenu" : "JogWindow") + (c.controllerGone ? "Gone" : "");
}

class ClosingTheWindow : public SimulatedProgramTest<CloseCase> {
protected:
    void SetUp() override { StartProgram(GetParam().controller); }
};

TEST_P(ClosingTheWindow, SwitchesOffTheSpindleTheOperatorLeftOn)
{
    const CloseCase& c = GetParam();
    Choose(ID_STAGE_MACHINING);
    if (c.by == SwitchedOn::MachineMenu) {
        Choose(ID_SPINDLE_ON);
    } else {
        TestHost().QueueDialog(
            [](CDialog& dlg) {
                dlg.PressButton(IDC_JOG_SPINDLE);
                dlg.PressButton(IDCANCEL);
            },
            IDD_JOG);
        Choose(ID_MACHINE_JOG);
    }
    m_Line.Settle();
    ASSERT_TRUE(m_Sim.GetState().spindleOn);
    if (c.controllerGone)
        m_Sim.HangUpOnNextFrame();

    const std::size_t boxes = TestHost().Boxes().size();
    m_Frame->close();
    m_Line.Settle();
    QApplication::processEvents();

    EXPECT_FALSE(m_Frame->isVisible());
    std::vector<std::string> said = TestHost().BoxTexts();
    said.erase(said.begin(), said.begin() + static_cast<long>(boxes));
    if (c.controllerGone) {
        // Nothing can reach that machine: the operator is told to switch
        // it off at its power switch.
        EXPECT_EQ(said, std::vector<std::string>{LoadResString(IDS_MACHINE_LOST_SPINDLE_UNCONFIRMED)});
    } else {
        EXPECT_FALSE(m_Sim.GetState().spindleOn);
        EXPECT_TRUE(said.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothControllers, ClosingTheWindow,
    testing::Values(CloseCase{Kind::Binary, SwitchedOn::MachineMenu, false},
                    CloseCase{Kind::Ascii, SwitchedOn::MachineMenu, false},
                    CloseCase{Kind::Binary, SwitchedOn::JogWindow, false},
                    CloseCase{Kind::Ascii, SwitchedOn::JogWindow, false},
                    CloseCase{Kind::Binary, SwitchedOn::MachineMenu, true},
                    CloseCase{Kind::Ascii, SwitchedOn::JogWindow, true}),
    CaseName);

}  // namespace
