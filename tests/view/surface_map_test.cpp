// The surface map: ten by ten grey squares a probed cell, the last row and
// column of points without squares, and the mark of each point yellow or,
// when it stands more than 6 pulses out of its six neighbours, red (which
// also tells the engraving command that the data may be wrong).
#include "view_fixture.h"

#include "document/velm_doc.h"
#include "platform/paths.h"
#include "view/view_runner.h"

#include "link/link_state.h"
#include "link/working_depth.h"
#include "machining/plane_data.h"
#include "machining/machining_report.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/layer_dlg.h"
#include "ui/cmd_ui.h"
#include "settings/machine_settings.h"
#include "settings/system_settings_dlg.h"
#include "settings/working_files.h"
#include "support/full_disk.h"
#include "support/test_paths.h"

#include <filesystem>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);

class SurfaceMapTest : public ViewTest {
protected:
    // A 1 mm grid (200 pulses) of 3 x 3 points over (0, 0)-(400, 400), flat
    // at 1000 but for the middle point.
    void Grid(int middle)
    {
        g_XYPulsesPerMM = 200.0f;
        CPlaneDetectDlg& grid = g_PlaneDetectDlg;
        grid.m_GridSpacing = 1;
        grid.m_AreaRect = RECT{0, 0, 400, 400};
        grid.m_Points.clear();
        for (int y : {0, 200, 400})
            for (int x : {0, 200, 400})
                grid.m_Points.push_back(CProbePoint{x == 200 && y == 200 ? middle : 1000, x, y});
    }
    std::vector<CDrawCall> Marks()
    {
        std::vector<CDrawCall> marks;
        for (const CDrawCall& c : window.surface.Of("rect"))
            if (c.brush.colour == kRed || c.brush.colour == kYellow)
                marks.push_back(c);
        return marks;
    }
};

TEST_F(SurfaceMapTest, SevenPulsesOutIsRedSixIsYellow)
{
    struct Case {
        int middle;
        COLORREF mark;
        int plausible;
    } cases[] = {{1007, kRed, 0}, {1006, kYellow, 1}, {993, kRed, 0}, {994, kYellow, 1}};
    for (const Case& c : cases) {
        Grid(c.middle);
        Calls().clear();
        view->m_SurfaceDataPlausible = 1 - c.plausible;
        view->DrawSurfaceMap();
        // Four points have cells; each cell is 10 x 10 squares of 20 pulses.
        EXPECT_EQ(window.surface.Of("rect").size(), 400u);
        std::vector<CDrawCall> marks = Marks();
        ASSERT_EQ(marks.size(), 4u);
        // The middle point at (200, 200) pulses is (39.37, 39.37) mil, its
        // square 20 pulses (3.9 mil) on a side, at one mil a pixel.
        const CDrawCall& middle = marks[3];
        EXPECT_EQ(middle.v, (std::vector<int>{39, 39, 43, 43})) << c.middle;
        EXPECT_EQ(middle.brush.colour, c.mark) << c.middle;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(marks[static_cast<std::size_t>(i)].brush.colour, kYellow) << c.middle;
        EXPECT_EQ(view->m_SurfaceDataPlausible, c.plausible) << c.middle;
    }
}

TEST_F(SurfaceMapTest, DrawnWithTheMachiningStageOnlyWhileCompensationIsOn)
{
    BuildBoard();
    Grid(1000);
    doc->m_WorkStage = 5;
    for (int on : {0, 1}) {
        g_SurfaceCompensation = on;
        Calls().clear();
        view->Redraw();
        EXPECT_EQ(Marks().size(), on ? 4u : 0u);
    }
    // The toggle and its check mark.
    view->m_Commands.Run(ID_SURFACE_COMPENSATION);
    EXPECT_EQ(g_SurfaceCompensation, 0);
    // A rectangle from a bad file draws nothing.
    g_SurfaceCompensation = 1;
    g_PlaneDetectDlg.m_GridSpacing = 0;
    Calls().clear();
    view->DrawSurfaceMap();
    EXPECT_TRUE(Marks().empty());
}

// A plane-data rectangle far larger than its points cover (spacing 1 mm,
// +-2e9 pulses, 4 points) is no surface: the machining stage's redraw
// returns at once without a map and the engraving will ask about the data.
TEST_F(SurfaceMapTest, ARectangleItsPointsDoNotCoverHasNoMap)
{
    BuildBoard();
    Grid(1000);
    CPlaneDetectDlg& grid = g_PlaneDetectDlg;
    grid.m_AreaRect = RECT{-2000000000, -2000000000, 2000000000, 2000000000};
    grid.m_Points.resize(4);
    doc->m_WorkStage = 5;
    g_SurfaceCompensation = 1;
    view->m_SurfaceDataPlausible = 1;
    Calls().clear();
    view->Redraw();
    EXPECT_TRUE(Marks().empty());
    EXPECT_EQ(view->m_SurfaceDataPlausible, 0);
    // One point short of a 3 x 3 grid is no map either; the whole grid is.
    Grid(1000);
    grid.m_Points.pop_back();
    Calls().clear();
    view->DrawSurfaceMap();
    EXPECT_TRUE(Marks().empty());
    Grid(1000);
    view->DrawSurfaceMap();
    EXPECT_EQ(Marks().size(), 4u);
    EXPECT_EQ(view->m_SurfaceDataPlausible, 1);
    g_SurfaceCompensation = 0;
}

// The probing window's OK commits the grid and the view is drawn again at
// once, with the map of the surface now in use.
TEST_F(SurfaceMapTest, TheProbingWindowsOkRedrawsTheView)
{
    BuildBoard();
    g_SystemDir = TestDir();
    view->m_Commands.Run(ID_MACHINE_SURFACE_PROBE);
    CPlaneDetectDlg& dlg = g_PlaneDetectDlg;
    ASSERT_TRUE(dlg.IsVisible());
    Grid(1000);
    dlg.m_Valid = 1;
    g_LayoutExtent = RECT{0, 0, 400, 400};
    const int redraws = window.redraws;
    dlg.PressButton(IDOK);
    EXPECT_EQ(g_SurfaceCompensation, 1);
    EXPECT_GT(window.redraws, redraws);
    g_SurfaceCompensation = 0;
}

// The resume project a job writes carries the surface in use when it runs:
// opening the probing window and committing a new surface there (with OK or
// Load) each make the next job write it again.
TEST_F(SurfaceMapTest, TheResumeProjectCarriesTheSurfaceProbedSinceTheLastJob)
{
    BuildBoard();
    g_SystemDir = TestDir();
    CViewRunner job(*view);
    const std::string resume = JoinPath(TestDir(), ResumeProjectName(g_SystemDir));
    auto resumedMiddle = [&] {
        CVelmDoc opened;
        EXPECT_EQ(opened.LoadProject(resume), 1);
        return g_PlaneDetectDlg.m_Points.size() == 9 ? g_PlaneDetectDlg.m_Points[4].z : -1;
    };
    CPlaneDetectDlg& dlg = g_PlaneDetectDlg;
    Grid(1000);
    job.SaveResumeProject();  // a job ran with the first surface
    doc->m_ResumeProjectSaved = 1;
    view->m_Commands.Run(ID_MACHINE_SURFACE_PROBE);
    EXPECT_EQ(doc->m_ResumeProjectSaved, 0);
    job.SaveResumeProject();  // and another, the window left open

    // A new surface probed and committed in the open window.
    Grid(1003);
    dlg.m_Valid = 1;
    g_LayoutExtent = RECT{0, 0, 400, 400};
    dlg.PressButton(IDOK);
    job.SaveResumeProject();
    EXPECT_EQ(resumedMiddle(), 1003);

    // One loaded from a file.
    Grid(1005);
    ASSERT_EQ(dlg.SavePlaneData(JoinPath(TestDir(), "other.pos")), 1);
    Grid(1000);
    TestHost().QueueFileChoice({JoinPath(TestDir(), "other.pos")});
    dlg.PressButton(IDC_PD_LOAD);
    job.SaveResumeProject();
    EXPECT_EQ(resumedMiddle(), 1005);
    g_SurfaceCompensation = 0;
}

// A resume project the disk cannot take (it is full) leaves no resume
// project of an earlier state behind, which a crash would resume in place of
// the job that ran; with room again the next job writes it.
TEST_F(SurfaceMapTest, AResumeProjectThatCannotBeWrittenLeavesNoneOfAnEarlierState)
{
    BuildBoard();
    g_SystemDir = TestDir();
    CViewRunner job(*view);
    const std::string resume = JoinPath(TestDir(), ResumeProjectName(g_SystemDir));
    Grid(1000);
    job.SaveResumeProject();
    ASSERT_TRUE(std::filesystem::exists(resume));

    Grid(1003);
    doc->m_ResumeProjectSaved = 0;
    const std::size_t boxes = TestHost().BoxTexts().size();
    {
        CFullDisk full;
        job.SaveResumeProject();
    }
    EXPECT_GT(TestHost().BoxTexts().size(), boxes);
    EXPECT_FALSE(std::filesystem::exists(resume));
    job.SaveResumeProject();
    CVelmDoc opened;
    ASSERT_EQ(opened.LoadProject(resume), 1);
    ASSERT_EQ(g_PlaneDetectDlg.m_Points.size(), 9u);
    EXPECT_EQ(g_PlaneDetectDlg.m_Points[4].z, 1003);
    g_SurfaceCompensation = 0;
}

TEST_F(SurfaceMapTest, TheProbingWindowAndTheTimeEstimateOpenFromTheirCommands)
{
    BuildBoard();
    g_PulsesPerMil = 5.0f;
    // No port open: the probing window opens with the corners of the two
    // copies' area, in pulses.
    ASSERT_LT(g_PortState, 0);
    view->m_Commands.Run(ID_MACHINE_SURFACE_PROBE);
    ASSERT_TRUE(g_PlaneDetectDlg.IsVisible());
    EXPECT_EQ(g_PlaneDetectDlg.GetDlgItemText(IDC_PD_LEFT_TOP), "0,0");
    EXPECT_EQ(g_PlaneDetectDlg.GetDlgItemText(IDC_PD_RIGHT_BOTTOM), "4500,1500");
    CCmdUI ui(ID_MACHINE_SURFACE_PROBE);
    view->m_Commands.Update(ui);
    EXPECT_FALSE(ui.m_Enabled);  // enabled only with a port open

    // The estimate of the job: the board's one visible layer T1ISO on both
    // copies, under its side, then the total.
    g_ShowLayerT1Iso = 1;
    view->m_Commands.Run(ID_WINDOW_TIME_ESTIMATE);
    ASSERT_TRUE(g_ReportDlg.IsVisible());
    const int lines = g_ReportDlg.m_ReportText.GetLineCount();
    ASSERT_GE(lines, 2);
    EXPECT_EQ(g_ReportDlg.m_ReportText.GetLineText(lines - 2), "-----------( TOTAL )-----------");
    const std::string text = g_ReportDlg.GetDlgItemText(IDC_MR_TEXT);
    const std::size_t side = text.find("[ " + LoadResString(IDS_ESTIMATE_COMPONENT_SIDE) + " ]");
    ASSERT_NE(side, std::string::npos);
    EXPECT_NE(text.find("T1ISO : ", side), std::string::npos);
}

}  // namespace
