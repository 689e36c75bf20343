// The view's drilling entries: the drill selection command edits the modes
// of the job's drill tools through the drilling settings window, and the
// drilling jobs are the view's runners of their job codes.
#include "document/velm_doc.h"
#include "link/job_codes.h"
#include "link/link_state.h"
#include "platform/instance_folder.h"
#include "platform/paths.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "support/scripted_host.h"
#include "ui/cmd_ui.h"
#include "ui/command_router.h"
#include "settings/layer_dlg.h"
#include "settings/machine_param_dlg.h"
#include "settings/system_settings_dlg.h"
#include "settings/working_files.h"
#include "support/test_paths.h"
#include "ui/edit_wnd.h"
#include "view/view_runner.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

class DrillCommandsTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        g_ControllerKind = -1;
        g_PositionPollOff = 1;
        g_HoleList.clear();
    }
    void TearDown() override
    {
        g_HoleList.clear();
        ViewTest::TearDown();
    }
};

// Enabled only with drill tools; the window shows the list, OK takes the
// edited markers, Cancel changes nothing.
TEST_F(DrillCommandsTest, DrillSelectionEditsTheModes)
{
    CCmdUI ui(ID_MACHINE_DRILL_SELECTION);
    CommandRouter().UpdateCommandUI(ui);
    EXPECT_FALSE(ui.m_Enabled);

    AddDrillTool(g_HoleList, 1, 20, 1, {CDPoint(10, 10)});
    AddDrillTool(g_HoleList, 11, 40, 1, {CDPoint(20, 20), CDPoint(30, 30)});
    CommandRouter().UpdateCommandUI(ui);
    EXPECT_TRUE(ui.m_Enabled);

    std::string shown;
    TestHost().QueueDialog(
        [&shown](CDialog& dlg) {
            shown = dlg.GetDlgItemText(IDC_DL_TEXT);
            dlg.SetDlgItemText(IDC_DL_TEXT, "T1 (20mil)\r\n#T11 (40mil)(2)[3]\r\n");
            dlg.PressButton(IDOK);
        },
        IDD_DRILL_LIST);
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_DRILL_SELECTION));
    EXPECT_EQ(shown, "T1 (20mil)(0.51mm)(1)[1]\r\nT11 (40mil)(1mm)(2)[1]\r\n");
    EXPECT_EQ(g_HoleList[0]->mode, 1);
    EXPECT_EQ(g_HoleList[1]->mode, (3 << 4) | 3);

    TestHost().QueueDialog(
        [](CDialog& dlg) {
            dlg.SetDlgItemText(IDC_DL_TEXT, ";T1\r\n;T11\r\n");
            dlg.PressButton(IDCANCEL);
        },
        IDD_DRILL_LIST);
    CommandRouter().Dispatch(ID_MACHINE_DRILL_SELECTION);
    EXPECT_EQ(g_HoleList[0]->mode, 1);
    EXPECT_EQ(g_HoleList[1]->mode, (3 << 4) | 3);
}

// The drilling jobs run as the view's runners; with nothing to drill, or
// with the registration-hole window hidden, they end before anything moves
// or any message is shown.
TEST_F(DrillCommandsTest, DrillingJobsAreTheViewsRunners)
{
    for (int code : {JOB_DRILL, JOB_DRILL_REG_HOLES, JOB_ENGRAVE_REG_HOLES, JOB_DRILL_PREVIEW})
        EXPECT_EQ(view->m_JobRunners.count(code), 1u) << code;
    g_HoleDataWnd.ShowWindow(false);
    view->m_LargeHoleMode = 1;
    for (int code : {JOB_DRILL, JOB_DRILL_REG_HOLES, JOB_ENGRAVE_REG_HOLES}) {
        g_JobCode = code;
        view->RunJobRunner(code, 1);
    }
    EXPECT_TRUE(TestHost().BoxTexts().empty());
    EXPECT_TRUE(TestHost().DialogsShown().empty());
    EXPECT_EQ(view->m_LargeHoleMode, 0);
    g_JobCode = 0;
}

// The resume project the drilling job saves is the copy's own: another copy
// on the same system folder that drills its own job (a child process, which
// then dies without cleaning up) leaves this copy's resume project holding
// this copy's board, where both used to write one "temp.prj". Each lies in
// the system folder, named after its copy's working folder, and outlives
// its copy: the crashed one's and this one's once it ends.
TEST_F(DrillCommandsTest, EachCopyDrillsWithItsOwnResumeProject)
{
    BuildBoard();
    g_SystemDir = TestDir() + "/shared/";
    std::filesystem::create_directories(g_SystemDir);
    auto projects = [] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(g_SystemDir))
            if (entry.path().extension() == ".prj")
                names.push_back(entry.path().filename().string());
        return names;
    };
    auto bytes = [](const std::string& name) {
        std::ifstream in(JoinPath(g_SystemDir, name), std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    CViewRunner(*view).SaveResumeProject();
    const std::vector<std::string> own = projects();
    ASSERT_EQ(own.size(), 1u);
    const std::string folder =
        std::filesystem::path(WorkingFolder(g_SystemDir)).parent_path().filename().string();
    EXPECT_EQ(own[0], "temp." + folder.substr(folder.find('.') + 1) + ".prj");
    const auto saved = bytes(own[0]);

    const pid_t child = ::fork();
    if (child == 0) {
        AddDrillTool(g_HoleList, 2, 40, 1, {CDPoint(300, 100)});
        doc->m_ResumeProjectSaved = 0;
        CViewRunner(*view).SaveResumeProject();
        ::_exit(doc->m_ResumeProjectSaved != 0 ? 0 : 1);   // no clean-up: as a crash leaves it
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(projects().size(), 2u);
    EXPECT_EQ(bytes(own[0]), saved);
    {
        CVelmDoc opened;
        ASSERT_EQ(opened.LoadProject(JoinPath(g_SystemDir, own[0])), 1);
        EXPECT_EQ(g_HoleList.size(), 1u);
    }

    // This copy ends: its working folder goes, its resume project stays.
    DropInstanceFolder(g_SystemDir);
    EXPECT_EQ(projects().size(), 2u);
    EXPECT_EQ(bytes(own[0]), saved);
}

// The resume project is what a job continued after a crash starts from:
// saved again by the next job once the machine values, the layers shown or
// the machining data have changed since, and not again while nothing has.
TEST_F(DrillCommandsTest, TheResumeProjectIsSavedAgainOnceWhatItHoldsChanged)
{
    BuildBoard();
    g_SystemDir = TestDir() + "/shared/";
    std::filesystem::create_directories(g_SystemDir);
    const std::string path = JoinPath(g_SystemDir, ResumeProjectName(g_SystemDir));
    auto saves = [this, &path](const std::function<void()>& change) {
        std::filesystem::remove(path);
        change();
        CViewRunner(*view).SaveResumeProject();
        return std::filesystem::exists(path);
    };
    EXPECT_TRUE(saves([] {}));
    EXPECT_FALSE(saves([] {}));
    EXPECT_TRUE(saves([] { g_EngraveDepth += 0.1f; }));
    EXPECT_FALSE(saves([] {}));
    EXPECT_TRUE(saves([] { g_RouteSpeed *= 0.5f; }));
    EXPECT_TRUE(saves([] { g_ShowLayerT1Iso = !g_ShowLayerT1Iso; }));
    EXPECT_TRUE(saves([] { AddDrillTool(g_HoleList, 2, 40, 1, {CDPoint(300, 100)}); }));
    {
        CVelmDoc opened;
        ASSERT_EQ(opened.LoadProject(path), 1);
        EXPECT_EQ(g_HoleList.size(), 2u);
    }
}

}  // namespace
