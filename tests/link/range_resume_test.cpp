// A clearing or an outline stopped anywhere, then finished as the operator
// finishes it: the range resume accepted as it proposes, and the job run
// again. The simulator's record of both runs laid over the plan: every
// stroke and route segment of every copy cut, the outline to its full depth
// in every pass it needs, and nothing cut before the range the dialog
// proposed. Random jobs on both controllers; ORDUNE_RANGE_RESUME_JOBS=n
// runs n of them instead of the one of the normal run, from seed
// ORDUNE_RANGE_RESUME_FIRST (default 1); ORDUNE_RANGE_RESUME_TELL=1 prints
// the range proposed after each break.
#include "link_fixture.h"
#include "path_job_settings.h"
#include "sim_runner_view.h"

#include "link/job_codes.h"
#include "link/machine_wait.h"
#include "link/working_depth.h"
#include "machining/job_runner.h"
#include "machining/machine_setup.h"
#include "machining/path_jobs.h"
#include "machining/position_dlg.h"
#include "machining/probe_test_dlg.h"
#include "machining/work_range.h"
#include "records/board_records.h"
#include "records/planner_records.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Kind = CControllerSimulator::Kind;
using Move = CControllerSimulator::ToolPathMove;

constexpr std::int32_t kSurfaceZ = 3000;

// How the run is stopped: the operator's STOP, the emergency stop held and
// let go, the controller reset by a dip in its supply, its line hung up.
enum class EBreak { Stop, EmergencyStop, Reset, LinkLost };

struct CBreak {
    EBreak kind;
    const char* name;
};

const CBreak kBreaks[] = {
    {EBreak::Stop, "STOP"},
    {EBreak::EmergencyStop, "the emergency stop"},
    {EBreak::Reset, "a controller reset"},
    {EBreak::LinkLost, "the link lost"},
};

// One thing the plan cuts: a stroke or a route segment on one copy, in
// machine pulses, and its record number in the range.
struct CPlanned {
    CDPoint from, to;
    int number;
};

bool Matches(const Move& m, const CPlanned& p)
{
    auto at = [](const std::array<std::int32_t, 2>& a, const CDPoint& b) {
        return std::hypot(a[0] - b.x, a[1] - b.y) <= 1.5;
    };
    return (at(m.from, p.from) && at(m.to, p.to)) || (at(m.from, p.to) && at(m.to, p.from));
}

// How often each planned item was cut, and the deepest Z it was cut at
// (Z grows downward; kSurfaceZ when never).
struct CTally {
    std::vector<int> times;
    std::vector<std::int32_t> deepest;
};

CTally Tally(const std::vector<CPlanned>& plan, const std::vector<Move>& moves)
{
    CTally t{std::vector<int>(plan.size(), 0), std::vector<std::int32_t>(plan.size(), kSurfaceZ)};
    for (const Move& m : moves)
        for (std::size_t i = 0; i < plan.size(); ++i)
            if (Matches(m, plan[i])) {
                ++t.times[i];
                t.deepest[i] = std::max(t.deepest[i], m.z);
            }
    return t;
}

int JobsToRun(int normal)
{
    const char* n = std::getenv("ORDUNE_RANGE_RESUME_JOBS");
    return n ? std::max(1, std::atoi(n)) : normal;
}

unsigned FirstSeed()
{
    const char* s = std::getenv("ORDUNE_RANGE_RESUME_FIRST");
    return s ? static_cast<unsigned>(std::atoi(s)) : 1u;
}

class RangeResumeTest : public LinkTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        Connect(GetParam());
        if (GetParam() == Kind::Binary)
            ResetController();  // absolute moves on the binary road
        SetPathJobMachine();
        m_Sim.SetSurface(kSurfaceZ);
        m_Sim.SetCutLevel(kSurfaceZ + 1);
        m_Data.regions = &m_Regions;
        m_Data.layers = &m_Layers;
        RegSetLongValue("OUTLINE_NOW", 0);
        RegSetLongValue("OUTLINE_To", 0);
        RegSetLongValue("MILL_NOW", 0);
        RegSetLongValue("MILL_TO", 0);
        if (GetParam() == Kind::Binary)
            m_View.homeSetUp = ResetController;
    }
    void TearDown() override
    {
        TestHost().OnPump(nullptr);
        TestHost().DropQueuedDialogs();
        LinkTest::TearDown();
    }

    void Poll()
    {
        if (m_View.timer && !g_PositionPollOff)
            ReadPositionReply(0);
    }

    // The controller found again after its line was lost, set up as the
    // operator's next homing sets it up, the board under its tool.
    void Reconnect()
    {
        Connect(GetParam());
        if (GetParam() == Kind::Binary)
            ResetController();
        g_PortState = 0;
        m_Sim.SetSurface(kSurfaceZ);
        m_Sim.SetCutLevel(kSurfaceZ + 1);
    }

    // Runs the job once with every prompt answered; `what` breaks it once
    // the controller has heard `stopAt` of its commands (0: never). Returns
    // the commands the run sent.
    std::size_t Run(unsigned code, std::size_t stopAt, EBreak what = EBreak::Stop)
    {
        bool broken = false;
        m_Sim.ClearLog();
        TestHost().OnPump([this, &broken, stopAt, what](int) {
            Poll();
            if (broken || stopAt == 0 || g_JobCode == JOB_IDLE)
                return;
            Settle();
            if (m_Sim.Log().size() < stopAt)
                return;
            broken = true;
            switch (what) {
            case EBreak::Stop: g_PositionDlg.PressButton(IDC_POS_STOP); break;
            case EBreak::EmergencyStop: m_Sim.SetEmergencyStop(true); break;
            case EBreak::Reset: m_Sim.PowerDip(); break;
            case EBreak::LinkLost: m_Sim.HangUpOnNextFrame(); break;
            }
        });
        TestHost().DropQueuedDialogs();
        for (int i = 0; i < 12; ++i)
            TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_PLUNGE_SPEED);
        g_AbortFlag = 0;
        g_JobCode = static_cast<int>(code);
        if (code == JOB_ROUTE)
            RunOutlineJob(m_View, m_Data);
        else
            RunMillJob(m_View, m_Data, 0);
        TestHost().OnPump([this](int) { Poll(); });
        TestHost().DropQueuedDialogs();
        g_JobCode = JOB_IDLE;
        Settle();
        return m_Sim.Log().size();
    }

    // The range resume accepted as proposed; the range's first record.
    int AcceptRange(unsigned code)
    {
        g_AbortFlag = 0;
        ReleaseMachineHalt();
        std::string from;
        TestHost().QueueDialog(
            [&from](CDialog& dlg) {
                from = dlg.GetDlgItemText(IDC_WR_FROM);
                dlg.PressButton(IDOK);
            },
            IDD_WORK_RANGE);
        CWorkRangeDlg range;
        const bool ok = code == JOB_ROUTE ? ResumeOutlineRange(range, m_Layers, nullptr)
                                          : ResumeClearingRange(range, m_Regions);
        EXPECT_TRUE(ok);
        return std::atoi(from.c_str());
    }

    // No range chosen, no progress kept.
    void ClearRange(unsigned code)
    {
        RegSetLongValue(code == JOB_ROUTE ? "OUTLINE_NOW" : "MILL_NOW", 0);
        RegSetLongValue(code == JOB_ROUTE ? "OUTLINE_To" : "MILL_TO", 0);
        for (const auto& layer : m_Layers)
            for (const auto& s : layer->items)
                s->skip = 0;
        for (const auto& region : m_Regions)
            for (const auto& s : region->strokes)
                s->doneMark = 0;
    }

    // Every item the plan holds on every copy the job cuts.
    std::vector<CPlanned> Plan(unsigned code) const
    {
        std::vector<CPlanned> plan;
        auto add = [&](const CLayoutBlock& block, CDPoint a, CDPoint b, int number) {
            plan.push_back({BoardToMachine(block, a, EAlign::Registration),
                            BoardToMachine(block, b, EAlign::Registration), number});
        };
        int before = 0;
        if (code == JOB_ROUTE) {
            for (const auto& layer : m_Layers) {
                for (const auto& block : m_View.blocks) {
                    int number = before;
                    for (const auto& s : layer->items) {
                        ++number;
                        if (!block->m_Selected && s->flag == 0)
                            add(*block, CDPoint(s->x1, s->y1), CDPoint(s->x2, s->y2), number);
                    }
                }
                before += static_cast<int>(layer->items.size());
            }
        } else {
            for (const auto& region : m_Regions) {
                for (const auto& block : m_View.blocks) {
                    int number = before;
                    for (const auto& s : region->strokes) {
                        ++number;
                        if (s->pen)
                            add(*block, CDPoint(s->x1, s->y1), CDPoint(s->x2, s->y2), number);
                    }
                }
                before += static_cast<int>(region->strokes.size());
            }
        }
        return plan;
    }

    // The job run whole, then stopped at `stops` points spread over its
    // pumps, each finished by the range resume: every item cut, as deep as
    // the whole run cuts it, and nothing below the proposed range cut again.
    void StopAndResumeEverywhere(unsigned code, int stops, const std::string& what, std::size_t breaks = 4)
    {
        for (std::size_t i = 0; i < breaks && i < std::size(kBreaks); ++i)
            BreakAndResumeEverywhere(code, stops, what + ", " + kBreaks[i].name, kBreaks[i].kind);
    }
    void BreakAndResumeEverywhere(unsigned code, int stops, const std::string& what, EBreak kind)
    {
        const std::vector<CPlanned> plan = Plan(code);
        ClearRange(code);
        m_Sim.ClearToolPath();
        const std::size_t heard = Run(code, 0);
        ASSERT_EQ(g_AbortFlag, 0) << what;
        const CTally whole = Tally(plan, m_Sim.ToolPath());
        for (std::size_t i = 0; i < plan.size(); ++i)
            ASSERT_EQ(whole.times[i] > 0, true) << what << ": item " << i << " never cut by the whole run";
        for (int k = 1; k <= stops; ++k) {
            const std::size_t stopAt = std::max<std::size_t>(1, heard * static_cast<std::size_t>(k) /
                                                                    static_cast<std::size_t>(stops + 1));
            const std::string at = what + " after " + std::to_string(stopAt) + " of " +
                                   std::to_string(heard) + " commands";
            ClearRange(code);
            m_Sim.ClearToolPath();
            Run(code, stopAt, kind);
            const bool stopped = g_AbortFlag != 0;
            std::vector<Move> moves = m_Sim.ToolPath();
            // The operator lets the emergency stop go, or finds the
            // controller again; the next job homes the machine.
            if (kind == EBreak::EmergencyStop)
                m_Sim.SetEmergencyStop(false);
            if (kind == EBreak::LinkLost)
                Reconnect();
            if (!stopped)
                continue;  // the break came after the last item
            const CTally first = Tally(plan, moves);
            const int from = AcceptRange(code);
            if (std::getenv("ORDUNE_RANGE_RESUME_TELL"))
                std::printf("%s: range from %d\n", at.c_str(), from), std::fflush(stdout);
            m_Sim.ClearToolPath();
            Run(code, 0);
            EXPECT_EQ(g_AbortFlag, 0) << at;
            const std::vector<Move> second = m_Sim.ToolPath();
            moves.insert(moves.end(), second.begin(), second.end());
            const CTally both = Tally(plan, moves);
            for (std::size_t i = 0; i < plan.size(); ++i) {
                EXPECT_GE(both.times[i], 1) << at << ": item " << i << " (record " << plan[i].number
                                            << ") never cut; range from " << from;
                EXPECT_GE(both.deepest[i], whole.deepest[i] - 1)
                    << at << ": item " << i << " (record " << plan[i].number << ") cut to Z "
                    << both.deepest[i] << " of " << whole.deepest[i] << "; range from " << from;
                if (plan[i].number < from) {
                    EXPECT_EQ(both.times[i], first.times[i])
                        << at << ": item " << i << " below the range cut again";
                }
            }
        }
    }

    CSimRunnerView m_View;
    COwnedList<CClearRegion> m_Regions;
    COwnedList<CPathRecord> m_Layers;
    CPathJobData m_Data;
};

std::unique_ptr<CLayoutBlock> Copy(double cx, double cy, std::uint32_t swap = 0)
{
    auto block = std::make_unique<CLayoutBlock>();
    block->m_Centre = CDPoint(cx, cy);
    block->m_RefCentre = CDPoint(500, 500);
    block->m_Swap = swap;
    return block;
}

std::unique_ptr<CPathRecord> RouteLayer(const char* name, float size, const std::vector<CDPoint>& points)
{
    auto layer = std::make_unique<CPathRecord>();
    layer->name = name;
    layer->side = 5;
    layer->size = size;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        auto s = std::make_unique<CPathSegment>();
        s->x1 = points[i].x, s->y1 = points[i].y, s->x2 = points[i + 1].x, s->y2 = points[i + 1].y;
        AddTail(layer->items, std::move(s));
    }
    return layer;
}

// An outline cut in passes of 0.6, 1.2 and 1.6 mm, stopped in each pass:
// the range resume must bring every segment to the full depth. Before, the
// range started at the record the stop reached in whatever pass, so the
// segments before it never got their deeper passes: a board outline left
// uncut along them, with the job saying it was done.
TEST_P(RangeResumeTest, AnOutlineInPassesStoppedInAnyPassIsCutThroughEverywhere)
{
    AddTail(m_Layers, RouteLayer("ROUTE1.5", 59.0f,
                                 {{400, 400}, {500, 400}, {600, 400}, {600, 500}, {600, 600}, {500, 600},
                                  {400, 600}, {400, 400}}));
    AddTail(m_View.blocks, Copy(1000, 1000));
    StopAndResumeEverywhere(JOB_ROUTE, 3, "one copy, three passes");
}

// A panel of two copies stopped on the first: the range numbers a record
// once for both copies, so a range from the record reached would pass over
// the second copy's records before it, which it never cut. Before, the
// clearing left those strokes and the outline those segments uncut.
TEST_P(RangeResumeTest, StoppedOnTheFirstCopyOfAPanelTheSecondIsStillCutWhole)
{
    auto region = std::make_unique<CClearRegion>();
    region->step = 20;
    for (int i = 0; i < 4; ++i) {
        auto s = std::make_unique<CClearStroke>();
        s->x1 = 300, s->x2 = 600, s->y1 = s->y2 = 300.0f + 40.0f * static_cast<float>(i);
        AddTail(region->strokes, std::move(s));
    }
    AddTail(m_Regions, std::move(region));
    AddTail(m_Layers, RouteLayer("ROUTE1.5", 59.0f, {{400, 400}, {600, 400}, {600, 600}, {400, 600}, {400, 400}}));
    AddTail(m_View.blocks, Copy(1000, 1000));
    AddTail(m_View.blocks, Copy(2500, 1000));
    g_RouteAutoFlag = 0;
    // STOP and the emergency stop: the copies, not the kind of break, are
    // the matter here.
    StopAndResumeEverywhere(JOB_MILL, 3, "two copies, clearing", 2);
    StopAndResumeEverywhere(JOB_ROUTE, 3, "two copies, outline in one pass", 2);
}

TEST_P(RangeResumeTest, RandomClearingsAndOutlinesStoppedAnywhereAreFinishedByTheRangeResume)
{
    const int jobs = JobsToRun(1);
    const unsigned first = FirstSeed();
    for (int n = 0; n < jobs; ++n) {
        const unsigned seed = first + static_cast<unsigned>(n);
        std::mt19937 random(seed);
        auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        m_Layers.clear();
        m_Regions.clear();
        m_View.blocks.clear();
        // One to three copies, the second turned over now and then.
        const int copies = pick(1, 3);
        for (int c = 0; c < copies; ++c)
            AddTail(m_View.blocks, Copy(1000 + 1500 * c, 1000 + 300 * pick(0, 2), c == 1 ? pick(0, 1) : 0));
        // Clearing: regions of two cutter sizes, strokes back and forth,
        // some moved over with the tool lifted.
        const int regions = pick(1, 3);
        for (int r = 0; r < regions; ++r) {
            auto region = std::make_unique<CClearRegion>();
            region->step = pick(0, 1) ? 20 : 40;
            const float x0 = 100.0f + 300.0f * static_cast<float>(r), y0 = static_cast<float>(pick(100, 300));
            const int strokes = pick(1, 6);
            for (int i = 0; i < strokes; ++i) {
                auto s = std::make_unique<CClearStroke>();
                const float y = y0 + 20.0f * static_cast<float>(i);
                const bool back = i % 2 == 1;
                s->x1 = back ? x0 + 200 : x0, s->x2 = back ? x0 : x0 + 200;
                s->y1 = s->y2 = y;
                s->pen = pick(0, 5) == 0 ? 0 : 1;
                AddTail(region->strokes, std::move(s));
            }
            AddTail(m_Regions, std::move(region));
        }
        // The outline: one or two route layers of closed or open outlines,
        // in one pass or in passes, a copy left out now and then.
        const int layers = pick(1, 2);
        for (int l = 0; l < layers; ++l) {
            std::vector<CDPoint> points;
            const int corners = pick(3, 7);
            const double cx = 500 + 200 * l, cy = 500, radius = pick(100, 300);
            for (int i = 0; i <= corners; ++i) {
                const double a = 2 * 3.14159265 * (i % corners) / corners;
                points.push_back(CDPoint(std::round(cx + radius * std::cos(a)), std::round(cy + radius * std::sin(a))));
            }
            if (pick(0, 2) == 0)
                points.pop_back();
            AddTail(m_Layers, RouteLayer(l == 0 ? "ROUTE1.5" : "ROUTE2", l == 0 ? 59.0f : 78.74f, points));
        }
        if (copies > 1 && pick(0, 3) == 0)
            m_View.blocks[static_cast<std::size_t>(pick(0, copies - 1))]->m_Selected = 1;
        g_RouteAutoFlag = pick(0, 2) ? 1 : 0;
        g_RouteDepth = pick(0, 1) ? 1.6f : 2.0f;
        const std::string what = "seed " + std::to_string(seed);
        StopAndResumeEverywhere(JOB_MILL, 3, what + " clearing");
        StopAndResumeEverywhere(JOB_ROUTE, 3, what + " outline");
        g_RouteDepth = 1.6f;
    }
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, RangeResumeTest, ::testing::Values(Kind::Binary, Kind::Ascii),
                         ProtocolName);

}  // namespace
