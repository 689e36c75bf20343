// The time estimate against the simulated machine's clock: the engraving of
// the side in work run through the view's command, and the machine's
// seconds laid beside what the estimate said for the same job, for random
// boards of lines and arcs in one or two tools on one to three copies; and
// after a STOP, the estimate the report shows is that of what Continue cuts.
// ORDUNE_ESTIMATE_CLOCK_JOBS=n runs n random boards instead of the few of
// the normal run, from seed ORDUNE_ESTIMATE_CLOCK_FIRST (default 1);
// ORDUNE_ESTIMATE_CLOCK_TELL=1 prints each board's estimate and clock.
#include "view_job_fixture.h"

#include "link/job_codes.h"
#include "machining/machining_report.h"
#include "machining/position_dlg.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "records/planner_records.h"
#include "resource_ids.h"
#include "settings/layer_dlg.h"
#include "settings/registry.h"
#include "support/record_makers.h"
#include "ui/command_router.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Kind = CControllerSimulator::Kind;

class EstimateClockTest : public ViewJobTest {
protected:
    void SetUp() override
    {
        ViewJobTest::SetUp();
        g_ShowLayerT1Iso = 1;
        g_ShowLayerT2Iso = 1;
        RegSetString("WORK", "");
        RegSetLongValue("count", 0);
    }
    void TearDown() override
    {
        TestHost().OnPump(nullptr);
        TestHost().DropQueuedDialogs();
        ViewJobTest::TearDown();
    }


    // The machine's seconds over `command`, STOP pressed once the job's
    // progress "count" reads `stopAt` (0: never).
    double Run(unsigned command, int stopAt)
    {
        TestHost().OnPump([stopAt, pressed = false](int) mutable {
            std::int32_t count = 0;
            RegGetLong("count", count);
            if (!pressed && stopAt > 0 && count == stopAt && g_JobCode != JOB_IDLE) {
                pressed = true;
                g_PositionDlg.PressButton(IDC_POS_STOP);
            }
        });
        AnswerEveryDialog();
        g_AbortFlag = 0;
        Settle();
        const double before = m_Sim.MachineSeconds();
        CommandRouter().Dispatch(command);
        Settle();
        TestHost().OnPump(nullptr);
        TestHost().DropQueuedDialogs();
        return m_Sim.MachineSeconds() - before;
    }

    CEstimateInput Input(int resume)
    {
        CEstimateInput input;
        input.pathLayers = &doc->m_PathLayerList;
        input.blocks = &view->m_BlockList;
        input.drillTools = &g_HoleList;
        input.resumeCount = resume;
        input.layerVisible = [this](const std::string& name) { return view->IsLayerVisible(name.c_str()) != 0; };
        return input;
    }

    // The report's lines after the view's estimate command.
    std::vector<std::string> Report()
    {
        CommandRouter().Dispatch(ID_WINDOW_TIME_ESTIMATE);
        std::vector<std::string> lines;
        for (int i = 0; i < g_ReportDlg.m_ReportText.GetLineCount(); ++i)
            lines.push_back(g_ReportDlg.m_ReportText.GetLineText(i));
        return lines;
    }

    void AddCopy(double cx, double cy)
    {
        auto block = std::make_unique<CLayoutBlock>(0, 0, 400, 300);
        block->m_Centre = CDPoint(cx, cy);
        block->m_RefCentre = CDPoint(200, 150);
        view->m_BlockList.push_back(std::move(block));
    }
};

// The estimate is the model's: the machine's clock may differ by its
// simplifications, never by a factor. (The binary controller's job start
// takes some 5 s more than the model gives it, whatever the job.)
void ExpectNear(double estimated, double machine, const std::string& what)
{
    EXPECT_NEAR(estimated, machine, 0.1 * machine + 6.0) << what;
}

int Jobs()
{
    const char* n = std::getenv("ORDUNE_ESTIMATE_CLOCK_JOBS");
    return n ? std::max(1, std::atoi(n)) : 3;
}

unsigned FirstSeed()
{
    const char* s = std::getenv("ORDUNE_ESTIMATE_CLOCK_FIRST");
    return s ? static_cast<unsigned>(std::atoi(s)) : 1u;
}

TEST_P(EstimateClockTest, RandomEngravingsTakeTheTimeTheirEstimateSays)
{
    for (int n = 0; n < Jobs(); ++n) {
        const unsigned seed = FirstSeed() + static_cast<unsigned>(n);
        std::mt19937 random(seed);
        auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        doc->m_PathLayerList.clear();
        view->m_BlockList.clear();
        const int copies = pick(1, 3);
        for (int c = 0; c < copies; ++c)
            AddCopy(1000 + 600 * c, 1000 + 400 * pick(0, 1));
        const char* names[] = {"T1ISO", "T2ISO"};
        const float sizes[] = {7.874016f, 19.68504f};
        const int layers = pick(1, 2);
        for (int l = 0; l < layers; ++l) {
            CPathRecord* layer = doc->AddPathLayer(names[l], sizes[l], 0, 0, RGB(170, 170, 220));
            double x = pick(20, 380), y = pick(20, 280);
            const int segments = pick(2, 12);
            for (int i = 0; i < segments; ++i) {
                if (pick(0, 3) == 0) {
                    // Lift and start elsewhere.
                    x = pick(20, 380), y = pick(20, 280);
                }
                if (pick(0, 3) == 0) {
                    // A half or a whole turn about a centre beside the tool.
                    const double r = pick(10, 60);
                    const bool whole = pick(0, 2) == 0;
                    const double ex = whole ? x : x + 2 * r;
                    AddSegment(*layer, pick(1, 2), x, y, ex, y, x + r, y);
                    x = ex;
                } else {
                    const double nx = std::clamp(x + pick(-150, 150), 0.0, 400.0);
                    const double ny = std::clamp(y + pick(-100, 100), 0.0, 300.0);
                    AddSegment(*layer, 0, x, y, nx, ny);
                    x = nx, y = ny;
                }
            }
        }
        if (copies > 1 && pick(0, 2) == 0)
            view->m_BlockList[static_cast<std::size_t>(pick(0, copies - 1))]->m_Selected = 1;
        const double estimated = EstimateJob(Input(0)).TotalSeconds();
        const double machine = Run(ID_MACHINE_ENGRAVE, 0);
        ASSERT_EQ(g_AbortFlag, 0);
        char what[160];
        std::snprintf(what, sizeof what, "seed %u: %d copies, %d layers: estimated %.2f s, the machine took %.2f s",
                      seed, copies, layers, estimated, machine);
        if (std::getenv("ORDUNE_ESTIMATE_CLOCK_TELL"))
            std::printf("%s\n", what), std::fflush(stdout);
        ExpectNear(estimated, machine, what);
    }
}

// An engraving stopped half way: the report shows the time of what
// Continue cuts, says from which record, and Continue takes about that
// long. Before, the resume count the estimate reads is 0 between jobs, and
// the report showed the whole side again.
TEST_P(EstimateClockTest, AfterAStopTheReportEstimatesWhatContinueCuts)
{
    CPathRecord* layer = doc->AddPathLayer("T1ISO", 7.874016f, 0, 0, RGB(170, 170, 220));
    for (int i = 0; i < 8; ++i)
        AddSegment(*layer, 0, 20 + 45 * i, 20, 20 + 45 * i, 280);
    AddCopy(1600, 1000);
    Report();
    const double whole = AddMachineSeconds("T1ISO", 0.0f);
    // STOP at the second copy's third line: 10 of the 16 lines are done.
    Run(ID_MACHINE_ENGRAVE, 10);
    ASSERT_NE(g_AbortFlag, 0);
    std::int32_t done = 0;
    RegGetLong("count", done);
    ASSERT_EQ(done, 10);
    const std::vector<std::string> lines = Report();
    const double rest = AddMachineSeconds("T1ISO", 0.0f);
    EXPECT_LT(rest, whole);
    const CJobEstimate resumed = EstimateJob(Input(done));
    EXPECT_NEAR(rest, AddMachineSeconds("T1ISO", 0.0f), 1e-3);
    char note[200];
    std::snprintf(note, sizeof note, LoadResString(IDS_ESTIMATE_CONTINUED).c_str(), static_cast<long>(done) + 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(note)), lines.end());

    // The operator homes the machine, which the STOP left where it stood,
    // then continues.
    g_AbortFlag = 0;
    CommandRouter().Dispatch(ID_MACHINE_HOME);
    const double machine = Run(ID_MACHINE_CONTINUE, 0);
    EXPECT_EQ(g_AbortFlag, 0);
    ExpectNear(resumed.TotalSeconds(), machine, "the rest after the stop");
    // Done: the next report is the whole side's again.
    Report();
    EXPECT_NEAR(AddMachineSeconds("T1ISO", 0.0f), whole, 1e-3);
}

// The isolation and clearing jobs of the side in work are not timed: the
// report names them with what they hold, so its total is not taken for the
// whole job. Before, a board of clearing regions and isolation segments
// read "nothing to machine", a total of 0.
TEST_P(EstimateClockTest, TheJobsItCannotTimeAreNamed)
{
    CClearRegion* region = AddClearRegion(doc->m_ClearRegionList);
    region->step = 20;
    AddClearStroke(*region, 20, 20, 120, 20);
    AddClearStroke(*region, 120, 40, 20, 40);
    for (int i = 0; i < 3; ++i)
        AddGridSegment(doc->m_GridPathList, 0, 60 + 100 * i, 180, 60 + 100 * i, 260);
    const std::vector<std::string> lines = Report();
    auto named = [](unsigned id, long items) {
        char name[96], line[160];
        std::snprintf(name, sizeof name, LoadResString(id).c_str(), items);
        std::snprintf(line, sizeof line, LoadResString(IDS_ESTIMATE_NOT_COVERED).c_str(), name);
        return std::string(line);
    };
    for (const std::string& expected : {named(IDS_ESTIMATE_ISOLATION_JOB, 3), named(IDS_ESTIMATE_CLEARING_JOB, 2)})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    EXPECT_EQ(std::find(lines.begin(), lines.end(), LoadResString(IDS_ESTIMATE_NOTHING)), lines.end());
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, EstimateClockTest, ::testing::Values(Kind::Ascii, Kind::Binary),
                         ProtocolName);

}  // namespace
