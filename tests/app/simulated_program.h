// The program started on the simulated controller, for the tests that drive
// it through its window: the simulator as `ordune-simulator` starts it, the
// program's first start on it, and a menu item chosen as the operator
// chooses it.
#pragma once

#include "app/main_frame.h"
#include "app/qt_test_app.h"
#include "app/simulated_machine.h"
#include "app/velm_app.h"
#include "controller_simulator.h"
#include "link/driven_line.h"
#include "support/scripted_host.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

template <class Param>
class SimulatedProgramTest : public testing::TestWithParam<Param> {
protected:
    // A fatal failure when the simulator or the program did not start.
    void StartProgram(CControllerSimulator::Kind kind)
    {
        ASSERT_TRUE(StartSimulatedMachine(m_Line, m_Sim, kind));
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

    // A menu item chosen as the operator chooses it: only while it is
    // enabled.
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
    bool m_Started = false;
    CMainFrame* m_Frame = nullptr;
};
