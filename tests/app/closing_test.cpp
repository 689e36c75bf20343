// Closing the program's window against the simulated controller, with the
// spindle switched on by the operator and no job running: the spindle does
// not turn on behind a program that is gone. A controller that cannot be
// reached on the way out is said to be so.
#include "app/main_frame.h"
#include "app/qt_test_app.h"
#include "app/simulated_machine.h"
#include "app/velm_app.h"
#include "controller_simulator.h"
#include "link/driven_line.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "support/scripted_host.h"
#include "ui/dialog.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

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

class ClosingTheWindow : public testing::TestWithParam<CloseCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSimulatedMachine(m_Line, m_Sim, GetParam().controller));
        TestQtApp();
        ASSERT_TRUE(m_App.InitInstance({"/nologo"}, false));
        m_Started = true;
        m_Frame = m_App.MainFrame();
        m_Frame->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (m_Started)
            m_App.ExitInstance();
        StopSimulatedMachine(m_Sim);
    }

    void Choose(unsigned id)
    {
        m_Frame->UpdateCommandUI();
        QAction* item = m_Frame->MenuItem(id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
        item->trigger();
        m_Line.Settle();
    }

    CDrivenLine m_Line{TestHost()};
    CControllerSimulator m_Sim;
    CVelmApp m_App;
    CMainFrame* m_Frame = nullptr;
    bool m_Started = false;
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
