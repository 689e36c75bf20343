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
#include "platform/resources.h"
#include "resource_ids.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"
#include "ui/dialog.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include <string>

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

    // File > New job with these files (empty: none), nothing else changed.
    void NewJob(const std::string& solder, const std::string& drill, const std::string& route)
    {
        TestHost().QueueDialog(
            [&](CDialog& dlg) {
                dlg.SetDlgItemText(IDC_WO_SOLDER_GERBER, solder);
                dlg.SetDlgItemText(IDC_WO_DRILL, drill);
                dlg.SetDlgItemText(IDC_WO_ROUTE, route);
                dlg.PressButton(IDOK);
            },
            IDD_WORK_ORDER);
        Choose(ID_FILE_NEW);
        ASSERT_EQ(TestHost().UnansweredDialogs(), 0);
    }

    // Whether the corpus holds the multivibrator, the small two-layer board
    // the jobs below are run on.
    static bool HaveMultivibrator() { return !CorpusPath("boards/multivibrator/multivibrator.drl").empty(); }

    // File > New job of the multivibrator's solder side and drill file.
    void NewMultivibratorJob()
    {
        const std::string board = CorpusPath("boards/multivibrator") + "/multivibrator";
        NewJob(board + "-B.Cu.gbr", board + ".drl", "");
    }

    // The Detector Test: the detector touched to the tool at the machine,
    // the window looks at it, says so, and OK starts the job. Then every
    // tool prompt is answered with the speed it offers.
    void AnswerTheJob()
    {
        TestHost().DropQueuedDialogs();
        QueueTheJobsAnswers();
    }

    // The same answers after those already queued.
    void QueueTheJobsAnswers()
    {
        TestHost().QueueDialog(
            [this](CDialog& dlg) {
                EXPECT_EQ(dlg.GetDlgItemText(IDC_PT_STATE), LoadResString(IDS_FAILED));
                m_Sim.TouchDetector();
                TestHost().FireTimer(IDD_PROBE_TEST);
                EXPECT_EQ(dlg.GetDlgItemText(IDC_PT_STATE), LoadResString(IDS_SUCCEEDED));
                // The hand has let go: the window has seen that too.
                m_Line.Settle();
                EXPECT_FALSE(m_Sim.GetState().probeTouched);
                dlg.PressButton(IDOK);
            },
            IDD_PROBE_TEST);
        for (int i = 0; i < 8; ++i)
            TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_PLUNGE_SPEED);
    }

    CDrivenLine m_Line{TestHost()};
    CControllerSimulator m_Sim;
    CVelmApp m_App;
    bool m_Started = false;
    CMainFrame* m_Frame = nullptr;
};
