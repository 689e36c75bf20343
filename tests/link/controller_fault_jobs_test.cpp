// Controller faults in the middle of a drilling and an isolation job, on both
// controllers: a refused frame, two, a controller refusing every frame, a
// line of noise, a hang-up, a long silence and one frame unheard, each at
// several points of the job. Either the job recovers and every hole and stroke is cut exactly once
// with the job's own completion, or it stops with one message, the port
// closed and nothing cut after the fault, and Continue (once the controller
// is found again) cuts what is left: nothing is ever skipped. The matrix of
// line faults below takes every job, the surface probing and every program
// upload.
#include "link_fixture.h"
#include "sim_runner_view.h"

#include "link/job_codes.h"
#include "link/program_upload.h"
#include "link/working_depth.h"
#include "machining/drill_job.h"
#include "machining/homing.h"
#include "machining/job_gate.h"
#include "machining/machine_setup.h"
#include "machining/path_jobs.h"
#include "machining/plane_data.h"
#include "machining/position_dlg.h"
#include "machining/probe_test_dlg.h"
#include "machining/surface_probing.h"
#include "machining/upload_commands.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "records/planner_records.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/drill_format_dlg.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "sim_upload.h"
#include "ui/edit_wnd.h"
#include "view/hole_text_walk.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = CControllerSimulator::Kind;

constexpr std::int32_t kSurfaceZ = 3000;

enum class EFault { OneRefusal, TwoRefusals, RefuseEvery, Noise, HangUp, LongSilence, OneUnheard };

// Whether the link gets the frame through and the job goes on, or the job
// stops. A frame unheard is sent again once the controller, asked, shows
// that it never heard it.
enum class EOutcome { Recovers, Stops };

struct CFault {
    EFault fault;
    const char* name;
    EOutcome outcome;
};

const CFault kFaults[] = {
    {EFault::OneRefusal, "one refusal", EOutcome::Recovers},
    {EFault::TwoRefusals, "two refusals", EOutcome::Recovers},
    {EFault::RefuseEvery, "every frame refused", EOutcome::Stops},
    {EFault::Noise, "noise on the line", EOutcome::Stops},
    {EFault::HangUp, "a hang-up", EOutcome::Stops},
    {EFault::LongSilence, "a long silence", EOutcome::Stops},
    {EFault::OneUnheard, "one frame unheard", EOutcome::Recovers},
};

void Inject(CControllerSimulator& sim, EFault fault)
{
    switch (fault) {
    case EFault::OneRefusal: sim.RefuseNext(1); break;
    case EFault::TwoRefusals: sim.RefuseNext(2); break;
    case EFault::RefuseEvery: sim.RefuseNext(1 << 30); break;
    case EFault::Noise: sim.AnswerWithNoise(20240611u); break;
    case EFault::HangUp: sim.HangUpOnNextFrame(); break;
    // Nothing is heard any more: the link's own deadlines, on the test's
    // clock, are what end the waits.
    case EFault::LongSilence: sim.DropNext(1 << 30); break;
    case EFault::OneUnheard: sim.DropNext(1); break;
    }
}

// Where something was cut: a drilled hole, or a tool-down move from, to.
struct CCutItem {
    std::array<double, 4> at{};
};

bool Same(const CCutItem& a, const CCutItem& b)
{
    for (std::size_t i = 0; i < 4; ++i)
        if (std::fabs(a.at[i] - b.at[i]) > 1.0)
            return false;
    return true;
}

std::unique_ptr<CLayoutBlock> Copy(double cx, double cy)
{
    auto block = std::make_unique<CLayoutBlock>();
    block->m_Centre = CDPoint(cx, cy);
    block->m_RefCentre = CDPoint(400, 300);
    return block;
}

void AddTool(int number, float diameter, std::vector<CDPoint> holes)
{
    auto tool = std::make_unique<CDrillTool>();
    tool->toolNumber = number;
    tool->diameter = diameter;
    tool->mode = 1;
    for (const CDPoint& p : holes)
        AddTail(tool->holes, std::make_unique<CDPoint>(p));
    g_ToolSizes[static_cast<std::size_t>(number)] = diameter;
    AddTail(g_HoleList, std::move(tool));
}

// A layer of straight segments from point to point.
std::unique_ptr<CPathRecord> PathLayer(const char* name, int side, float size,
                                       const std::vector<CDPoint>& points)
{
    auto layer = std::make_unique<CPathRecord>();
    layer->name = name;
    layer->side = side;
    layer->size = size;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        auto s = std::make_unique<CPathSegment>();
        s->x1 = points[i].x, s->y1 = points[i].y, s->x2 = points[i + 1].x, s->y2 = points[i + 1].y;
        AddTail(layer->items, std::move(s));
    }
    return layer;
}

void AddIso(COwnedList<CGridPathSegment>& list, CDPoint a, CDPoint b)
{
    auto s = std::make_unique<CGridPathSegment>();
    s->x1 = float(a.x), s->y1 = float(a.y), s->x2 = float(b.x), s->y2 = float(b.y);
    AddTail(list, std::move(s));
}

struct CJob {
    const char* name;
    unsigned command;
    unsigned doneText;  // the job's completion message, 0: none
};

const CJob kJobs[] = {
    {"drilling", ID_MACHINE_DRILL, IDS_DRILLING_DONE},
    {"isolation", ID_MACHINE_ISOLATE, 0},
};

// Every job the view's commands run, for the matrix of line faults: the
// drilling, the isolation, the milling of the clearing regions, both in one,
// the engraving of the component side's layers, the board's outline and the
// surface probing (its window's Start, then the view timer's steps; it says
// nothing when done, the grid is then offered to commit).
const CJob kMatrixJobs[] = {
    {"drilling", ID_MACHINE_DRILL, IDS_DRILLING_DONE},
    {"isolation", ID_MACHINE_ISOLATE, 0},
    {"milling", ID_MACHINE_MILL, 0},
    {"isolation and milling", ID_MACHINE_ISOLATE_MILL, 0},
    {"engraving", ID_MACHINE_ENGRAVE, IDS_ENGRAVING_DONE},
    {"outline", ID_MACHINE_ROUTE, IDS_ROUTING_DONE},
    {"surface probing", ID_MACHINE_SURFACE_PROBE, 0},
};

// The view as the probing window sees it: the homing with the test's
// controller set-up, the timer as a flag, no board copies (the area probed
// is the one the test sets).
class CSimProbingView : public CProbingView {
public:
    std::function<void()> homeSetUp;
    bool timer = false;
    void MachineHome() override { ::MachineHome(homeSetUp); }
    void UpdatePositionDisplay() override {}
    void StartTimer() override { timer = true; }
    const CPanelLayout* Layout() const override { return nullptr; }
};

class ControllerFaultJobTest : public LinkTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        m_View.homeSetUp = ResetController;
        m_Probing.homeSetUp = ResetController;
        g_MachineModel = "KX1100";
        g_ToolChangePosition = 0;
        g_SkipProbeTest = 0;
        g_FixedPlungeMode = 0;
        g_DrillMultiplyDetect = 0;
        g_SimDrillSize = 3.175f;
        g_SimToolSize = 1.0f;
        g_ZTop = 10.0f;
        g_DrillDepth = 2.0f;
        g_EngraveDepth = 0.1f;
        g_LiftHeight = 2.0f;
        g_LiftSpeed = 50.0f;
        g_RapidSpeed = 100.0f;
        g_EngraveSpeed = 10.0f;
        g_PlungeOffsetPulses = 0;
        g_MachineOffset = 0;
        g_SurfaceGrid.m_Points.clear();
        g_LayoutExtent = {0, 0, 20000, 10000};
        g_ToolSizes.fill(0.0f);
        g_HoleList.clear();
        AddTool(1, 40.0f, {{100, 100}, {400, 150}, {300, 300}});
        AddTool(2, 50.0f, {{250, 350}, {150, 250}});
        for (int i = 0; i < 4; ++i) {
            AddIso(m_Iso, {100.0 + 100 * i, 100}, {150.0 + 100 * i, 100});
            AddIso(m_Iso, {150.0 + 100 * i, 100}, {150.0 + 100 * i, 200});
        }
        m_Data.isoSegments = &m_Iso;
        // Two clearing regions of one cutter, a stroke cut backwards from
        // the end of the one before.
        for (float y : {300.0f, 340.0f}) {
            auto region = std::make_unique<CClearRegion>();
            region->step = 20;
            for (const std::array<float, 4>& s :
                 {std::array<float, 4>{100, y, 300, y}, std::array<float, 4>{300, y + 20, 100, y + 20}}) {
                auto stroke = std::make_unique<CClearStroke>();
                stroke->x1 = s[0], stroke->y1 = s[1], stroke->x2 = s[2], stroke->y2 = s[3];
                AddTail(region->strokes, std::move(stroke));
            }
            AddTail(m_Regions, std::move(region));
        }
        m_Data.regions = &m_Regions;
        // Two engraving layers of two sizes on the component side, and the
        // route layer around the board, cut in one pass.
        AddTail(m_Layers, PathLayer("T1ISO", 0, 7.874016f, {{100, 420}, {250, 420}, {400, 420}}));
        AddTail(m_Layers, PathLayer("T2ISO", 0, 19.68504f, {{100, 460}, {250, 460}}));
        AddTail(m_Layers, PathLayer("ROUTE", 5, 59.0f,
                                    {{50, 50}, {450, 50}, {450, 500}, {50, 500}, {50, 50}}));
        m_Data.layers = &m_Layers;
        g_CurrentSide = 0;
        g_ToolDistance = 0;
        g_CheckTime = 0;
        g_RouteDepth = 1.6f;
        g_RouteAutoFlag = 0;
        g_RouteSpeed = 10.0f;
        g_ParamM19 = 5.0f;
        AddTail(m_View.blocks, Copy(1000, 1000));
        AddTail(m_View.blocks, Copy(2500, 1000));
    }
    void TearDown() override
    {
        g_HoleList.clear();
        LinkTest::TearDown();
    }

    // A controller found anew, as the operator's next homing finds it: the
    // faults of its last run gone, the machine set up, STOP cleared.
    void Reconnect()
    {
        Connect(GetParam());
        g_PortState = 0;
        if (GetParam() == Kind::Binary)
            ResetController();  // absolute moves on the binary road
        m_Sim.SetSurface(kSurfaceZ);
        m_Sim.SetDrillLevel(kSurfaceZ + 1);
        m_Sim.SetCutLevel(kSurfaceZ + 1);
        g_AbortFlag = 0;
        g_JobCode = JOB_IDLE;
    }

    // What the simulator has cut since it was last cleared; for the surface
    // probing, the points probed.
    std::vector<CCutItem> CutSoFar(const CJob& job)
    {
        Settle();
        std::vector<CCutItem> items;
        if (job.command == ID_MACHINE_SURFACE_PROBE) {
            for (const CProbePoint& p : g_PlaneDetectDlg.m_Points)
                items.push_back({{double(p.x), double(p.y), 0.0, 0.0}});
        } else if (job.command == ID_MACHINE_DRILL) {
            for (const auto& hole : m_Sim.DrilledPositions())
                items.push_back({{double(hole[0]), double(hole[1]), 0.0, 0.0}});
        } else {
            for (const auto& move : m_Sim.ToolPath())
                items.push_back({{double(move.from[0]), double(move.from[1]),
                                  double(move.to[0]), double(move.to[1])}});
        }
        return items;
    }

    // The view timer's position poll between the runner's polls, and, once
    // the controller has heard `point` commands of the job, the fault.
    void ArmAt(std::size_t point, EFault fault, const CJob& job)
    {
        m_Armed = false;
        TestHost().OnPump([this, point, fault, &job](int) {
            if (!m_Armed && point > 0) {
                Settle();
                if (m_Sim.Log().size() >= point) {
                    m_Armed = true;
                    m_CutWhenArmed = CutSoFar(job).size();
                    Inject(m_Sim, fault);
                }
            }
            if (m_View.timer && !g_PositionPollOff && g_BinLink.m_Port.IsOpen())
                ReadPositionReply(0);
        });
    }

    // Runs `job`'s command from a fresh start; the simulator's log is kept
    // from its start.
    int RunFresh(const CJob& job)
    {
        Reconnect();
        RegSetString("WORK", "");
        RegSetLongValue("count", 0);
        RegSetLongValue("OUTLINE_NOW", 0);
        m_View.resume = 0;
        m_View.request = 0;
        m_Sim.ClearLog();
        m_Sim.ClearDrilledPositions();
        m_Sim.ClearToolPath();
        TestHost().DropQueuedDialogs();
        AnswerPrompts(4);
        if (job.command == ID_MACHINE_SURFACE_PROBE)
            return ProbeSurface();
        return RunJobCommand(job.command, m_Command);
    }

    // The surface probing as the operator runs it: Start in the probing
    // window (the cutter's prompt and the probe test answered), then the
    // view timer's steps until the run ends. A grid of 3 x 2 points.
    int ProbeSurface()
    {
        g_XYPulsesPerMM = 200.0f;
        g_ZPulsesPerMM = 200.0f;
        g_TableWidth = 100000.0;
        g_TableHeight = 100000.0;
        g_LayoutExtent = {1000, 1000, 3000, 2000};
        CPlaneDetectDlg& dlg = g_PlaneDetectDlg;
        dlg.m_View = &m_Probing;
        dlg.CreateModeless();
        dlg.ShowWindow(true);
        dlg.SetDlgItemText(IDC_PD_SPACING, "5");
        TestHost().DropQueuedDialogs();
        AnswerPrompts(1);  // the cutter that carries the probe
        TestHost().QueueDialog(
            [](CDialog& test) {
                g_ProbeTestDlg.m_Success = 1;
                test.PressButton(IDOK);
            },
            IDD_PROBE_TEST);
        dlg.PressButton(IDC_PD_START);
        for (int steps = 0; g_JobCode == JOB_SURFACE_PROBE && steps < 1000; ++steps)
            if (RunProbingStep())
                break;
        return 1;
    }

    void AnswerPrompts(int count)
    {
        for (int i = 0; i < count; ++i)
            TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_PLUNGE_SPEED);
    }

    std::vector<std::string> BoxesSince(std::size_t first)
    {
        std::vector<std::string> texts = TestHost().BoxTexts();
        return std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(first),
                                        texts.end());
    }

    // Whether the job's progress is kept for the operator: the job "WORK"
    // names, or, for the outline, which Continue never resumes, the record
    // its range resume would start from (none before its first item).
    bool ProgressKept(const CJob& job)
    {
        // The probing keeps the points probed, and an unfinished grid is
        // never offered as a surface.
        if (job.command == ID_MACHINE_SURFACE_PROBE)
            return !g_PlaneDetectDlg.m_Valid && g_PlaneDetectDlg.m_Points.size() >= m_CutWhenArmed;
        if (job.command == ID_MACHINE_ROUTE) {
            std::int32_t reached = 0;
            RegGetLong("OUTLINE_NOW", reached);
            return reached > 0 || m_CutWhenArmed == 0;
        }
        std::string work;
        RegGetString("WORK", work);
        return !work.empty();
    }

    CSimRunnerView m_View;
    CSimProbingView m_Probing;
    COwnedList<CGridPathSegment> m_Iso;
    COwnedList<CClearRegion> m_Regions;
    COwnedList<CPathRecord> m_Layers;
    CPathJobData m_Data;
    CSimJobCommands m_Command{m_View, m_Data};
    bool m_Armed = false;
    std::size_t m_CutWhenArmed = 0;
};

// Each item of `expected` is in `cut` exactly once, but for the one that was
// under way when the job stopped (`underWay`, the last item cut before the
// fault), which Continue may cut again: never an item skipped.
void ExpectEachCutOnce(const std::vector<CCutItem>& expected, const std::vector<CCutItem>& cut,
                       const CCutItem* underWay)
{
    EXPECT_GE(cut.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        int times = 0;
        for (const CCutItem& item : cut)
            times += Same(item, expected[i]) ? 1 : 0;
        const bool again = underWay && Same(*underWay, expected[i]);
        EXPECT_GE(times, 1) << "item " << i;
        EXPECT_LE(times, again ? 2 : 1) << "item " << i;
    }
    std::size_t known = 0;
    for (const CCutItem& item : cut)
        for (const CCutItem& e : expected)
            if (Same(item, e)) {
                ++known;
                break;
            }
    EXPECT_EQ(known, cut.size()) << "something was cut that the job does not hold";
}

TEST_P(ControllerFaultJobTest, EveryItemIsCutOnceOrTheJobStopsAndContinueCutsTheRest)
{
    for (const CJob& job : kJobs) {
        SCOPED_TRACE(job.name);
        // The job without a fault: what it cuts and how many commands the
        // controller hears, over which the faults are spread.
        ArmAt(0, EFault::OneRefusal, job);
        std::size_t boxes = TestHost().BoxTexts().size();
        ASSERT_EQ(RunFresh(job), 1);
        ASSERT_EQ(g_AbortFlag, 0);
        const std::vector<CCutItem> expected = CutSoFar(job);
        ASSERT_EQ(expected.size(), job.command == ID_MACHINE_DRILL ? 10u : 16u);
        const std::size_t heard = m_Sim.Log().size();
        if (job.doneText) {
            EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{LoadResString(job.doneText)});
        }

        for (const CFault& fault : kFaults) {
            for (int fifth = 1; fifth <= 4; ++fifth) {
                const std::size_t point = heard * static_cast<std::size_t>(fifth) / 5;
                SCOPED_TRACE(std::string(fault.name) + " after " + std::to_string(point) + " of " +
                             std::to_string(heard) + " commands");
                ArmAt(point, fault.fault, job);
                boxes = TestHost().BoxTexts().size();
                EXPECT_EQ(RunFresh(job), 1);
                ASSERT_TRUE(m_Armed);
                EXPECT_EQ(g_JobCode, JOB_IDLE);
                const std::vector<CCutItem> first = CutSoFar(job);
                if (fault.outcome == EOutcome::Recovers) {
                    EXPECT_EQ(g_AbortFlag, 0);
                    EXPECT_TRUE(g_BinLink.m_Port.IsOpen());
                    const std::vector<std::string> told =
                        job.doneText ? std::vector<std::string>{LoadResString(job.doneText)}
                                     : std::vector<std::string>{};
                    EXPECT_EQ(BoxesSince(boxes), told);
                    ExpectEachCutOnce(expected, first, nullptr);
                    continue;
                }
                // Stopped: told once, the port closed, nothing cut after.
                // A fault after the last item leaves a finished job, which
                // may say so.
                EXPECT_EQ(g_AbortFlag, 1);
                EXPECT_FALSE(g_BinLink.m_Port.IsOpen());
                const bool allCut = m_CutWhenArmed == expected.size();
                // A controller that refuses or garbles everything, or is gone,
                // cannot confirm the spindle off.
                std::vector<std::string> told{LoadResString(IDS_MACHINE_LOST_SPINDLE_UNCONFIRMED)};
                std::vector<std::string> shown = BoxesSince(boxes);
                if (allCut && job.doneText && shown.size() == 2)
                    told.push_back(LoadResString(job.doneText));
                EXPECT_EQ(shown, told);
                EXPECT_EQ(first.size(), m_CutWhenArmed);
                const CCutItem underWay = first.empty() ? CCutItem{} : first.back();

                // The controller found again, Continue going back no records.
                ArmAt(0, fault.fault, job);
                Reconnect();
                TestHost().DropQueuedDialogs();
                TestHost().QueueDialog([](CDialog& dlg) {
                    dlg.Control(1046).text = "0";
                    dlg.PressButton(IDOK);
                });
                AnswerPrompts(4);
                boxes = TestHost().BoxTexts().size();
                std::string work;
                RegGetString("WORK", work);
                const int resumed = Continue(m_Command);
                EXPECT_EQ(g_AbortFlag, 0);
                // Nothing to resume only when the job had finished its work.
                EXPECT_TRUE(resumed || (allCut && work.empty())) << "WORK " << work;
                if (resumed && job.doneText) {
                    EXPECT_EQ(BoxesSince(boxes),
                              std::vector<std::string>{LoadResString(job.doneText)});
                }
                ExpectEachCutOnce(expected, CutSoFar(job), first.empty() ? nullptr : &underWay);
            }
        }
    }
}

// What the line does at the fault of the matrix below, and how the job must
// end: the line works on (a late, noisy, repeated or cut reply) and the job
// completes; the replies are stuck past the stop's time and the job stops
// with the stop carried out but not confirmed; or the controller is gone.
enum class EMatrixEnd { Completes, StopsOffUnconfirmed, StopsUnconfirmed };

struct CLineFault {
    std::string name;
    std::function<void(CControllerSimulator&)> inject;
    EMatrixEnd end;
};

const std::vector<CLineFault>& LineFaults()
{
    using S = CControllerSimulator;
    static const std::vector<CLineFault> faults = {
        {"a reply 0.3 s late", [](S& sim) { sim.DelayNextReply(300); }, EMatrixEnd::Completes},
        {"a reply 0.5 s late", [](S& sim) { sim.DelayNextReply(500); }, EMatrixEnd::Completes},
        {"a reply 1 s late", [](S& sim) { sim.DelayNextReply(1000); }, EMatrixEnd::Completes},
        {"a reply 2.5 s late", [](S& sim) { sim.DelayNextReply(2500); }, EMatrixEnd::Completes},
        {"a reply 10 s late", [](S& sim) { sim.DelayNextReply(10000); },
         EMatrixEnd::StopsOffUnconfirmed},
        {"noise for 10 ms", [](S& sim) { sim.AnswerWithNoiseFor(11u, 10); },
         EMatrixEnd::Completes},
        {"noise for 1 s", [](S& sim) { sim.AnswerWithNoiseFor(11u, 1000); },
         EMatrixEnd::Completes},
        {"a reply repeated", [](S& sim) { sim.DuplicateNextReply(); }, EMatrixEnd::Completes},
        {"a frame cut short", [](S& sim) { sim.TruncateNextAnswer(); }, EMatrixEnd::Completes},
        {"the port vanishing", [](S& sim) { sim.HangUpOnNextFrame(); },
         EMatrixEnd::StopsUnconfirmed},
        {"the controller silent for good", [](S& sim) { sim.DropNext(1 << 30); },
         EMatrixEnd::StopsUnconfirmed},
    };
    return faults;
}

// Every fault of the line that is not the line's death already, followed at
// once by the line dead for good: whatever the fault left, the stop cannot
// be confirmed, and the one message says so.
const std::vector<CLineFault>& FaultsThenDead()
{
    static const std::vector<CLineFault> faults = [] {
        std::vector<CLineFault> then;
        for (const CLineFault& fault : LineFaults())
            if (fault.end != EMatrixEnd::StopsUnconfirmed)
                then.push_back({fault.name + ", then the line dead",
                                [inject = fault.inject](CControllerSimulator& sim) {
                                    inject(sim);
                                    sim.DropNext(1 << 30);
                                },
                                EMatrixEnd::StopsUnconfirmed});
        return then;
    }();
    return faults;
}

// The faults of the matrix: each alone, and each followed by a dead line.
std::vector<const CLineFault*> MatrixFaults()
{
    std::vector<const CLineFault*> all;
    for (const CLineFault& fault : LineFaults())
        all.push_back(&fault);
    for (const CLineFault& fault : FaultsThenDead())
        all.push_back(&fault);
    return all;
}

// The points of a job where a fault comes: after 1/5 .. 4/5 of the commands
// the controller hears in a run without one, and, on the binary controller,
// in the pulse of the signal output a finished job gives, just after the
// word that switched it on.
constexpr int kAtSignal = 0;

std::string PointName(int fifth)
{
    return fifth == kAtSignal ? std::string("in the signal pulse")
                              : "at " + std::to_string(fifth) + "/5";
}

// Where in `log` the job last switched the signal output (the output
// word's group 3 bit 3) on: the count of commands up to that word, 0 when it
// never did. The first pump after it finds the output on.
std::size_t SignalOutputOn(const std::vector<std::string>& log)
{
    std::size_t rise = 0;
    bool on = false;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind("0x1E ", 0) != 0)
            continue;
        const bool now = (std::stoul(log[i].substr(5)) & 0x0800u) != 0;
        if (now && !on)
            rise = i + 1;
        on = now;
    }
    return rise;
}

// The cases of the matrix run by default, beside every fault at 2/5 of the
// drilling and the isolation: every other job meets faults of either end
// and every point; the faults on the way home after the last item (a
// completion said after the loss was told) among them, and a stop in the
// signal pulse, which once left the signal output on. With
// ORDUNE_FAULT_MATRIX=full every job meets every fault at every point.
struct CMatrixCase {
    unsigned command;
    const char* fault;
    int fifth;  // or kAtSignal
};

const CMatrixCase kDefaultCases[] = {
    {ID_MACHINE_DRILL, "the port vanishing", 1},
    {ID_MACHINE_DRILL, "the controller silent for good", 4},
    {ID_MACHINE_ISOLATE, "the port vanishing", 3},
    {ID_MACHINE_MILL, "a reply 0.3 s late", 1},
    {ID_MACHINE_MILL, "noise for 10 ms", 2},
    {ID_MACHINE_MILL, "a reply 10 s late", 3},
    {ID_MACHINE_MILL, "the port vanishing", 4},
    {ID_MACHINE_ISOLATE_MILL, "the controller silent for good", 1},
    {ID_MACHINE_ISOLATE_MILL, "a reply 0.5 s late", 2},
    {ID_MACHINE_ISOLATE_MILL, "noise for 1 s", 3},
    {ID_MACHINE_ISOLATE_MILL, "a reply 10 s late", 4},
    {ID_MACHINE_ENGRAVE, "a reply repeated", 1},
    {ID_MACHINE_ENGRAVE, "a frame cut short", 2},
    {ID_MACHINE_ENGRAVE, "the controller silent for good", 3},
    {ID_MACHINE_ENGRAVE, "a reply 1 s late", 4},
    {ID_MACHINE_ROUTE, "a reply 2.5 s late", 1},
    {ID_MACHINE_ROUTE, "a reply 10 s late", 2},
    {ID_MACHINE_ROUTE, "the port vanishing", 3},
    {ID_MACHINE_ROUTE, "a frame cut short", 3},
    {ID_MACHINE_ROUTE, "the controller silent for good", 4},
    {ID_MACHINE_ROUTE, "a reply 10 s late", kAtSignal},
    {ID_MACHINE_DRILL, "a reply 10 s late", kAtSignal},
    {ID_MACHINE_SURFACE_PROBE, "a reply 1 s late", 1},
    {ID_MACHINE_SURFACE_PROBE, "the port vanishing", 2},
    {ID_MACHINE_SURFACE_PROBE, "a reply 10 s late", 3},
    {ID_MACHINE_SURFACE_PROBE, "the controller silent for good", 4},
    {ID_MACHINE_SURFACE_PROBE, "noise for 1 s, then the line dead", 2},
    {ID_MACHINE_ISOLATE, "a reply 2.5 s late, then the line dead", 3},
    {ID_MACHINE_ENGRAVE, "a reply repeated, then the line dead", 1},
    {ID_MACHINE_ROUTE, "a frame cut short, then the line dead", 4},
};

bool FullMatrix()
{
    const char* full = std::getenv("ORDUNE_FAULT_MATRIX");
    return full && std::string(full) == "full";
}

// The full matrix prints one line a case, for its table: the job, the
// fault, the point, how the run ended and whether it passed.
void NoteCase(const char* job, const char* fault, int fifth, const char* end, bool passed)
{
    if (FullMatrix())
        std::printf("matrix | %s | %s | %s | %s | %s\n", job, fault, PointName(fifth).c_str(), end,
                    passed ? "pass" : "FAIL");
}

bool InMatrix(const CJob& job, const CLineFault& fault, int fifth)
{
    if (FullMatrix())
        return true;
    const bool alone = fault.name.find(", then the line dead") == std::string::npos;
    if ((job.command == ID_MACHINE_DRILL || job.command == ID_MACHINE_ISOLATE) && fifth == 2 && alone)
        return true;
    for (const CMatrixCase& c : kDefaultCases)
        if (c.command == job.command && c.fault == fault.name && c.fifth == fifth)
            return true;
    return false;
}

// Each fault of the line at 1/5, 2/5, 3/5 or 4/5 of every job the view's
// commands run: the job ends with its completion (the isolation and the
// milling have no message) and nothing left to Continue, or it stops with
// exactly one message, which says whether the spindle and the drives were
// confirmed off, the progress kept and nothing cut after the fault. Never a
// stop without a word, never the spindle left running on a line that still
// carries the stop.
TEST_P(ControllerFaultJobTest, FaultMatrixEndsCompleteOrStoppedSafeWithOneMessage)
{
    for (const CMatrixCase& c : kDefaultCases) {
        bool known = false;
        for (const CLineFault* fault : MatrixFaults())
            known = known || c.fault == fault->name;
        ASSERT_TRUE(known) << c.fault;
    }
    for (const CJob& job : kMatrixJobs) {
        SCOPED_TRACE(job.name);
        ArmAt(0, EFault::OneRefusal, job);
        std::size_t boxes = TestHost().BoxTexts().size();
        ASSERT_EQ(RunFresh(job), 1);
        ASSERT_EQ(g_AbortFlag, 0);
        const std::vector<CCutItem> expected = CutSoFar(job);
        ASSERT_FALSE(expected.empty());
        if (job.command == ID_MACHINE_SURFACE_PROBE) {
            ASSERT_EQ(expected.size(), 6u);
            ASSERT_EQ(g_PlaneDetectDlg.m_Valid, 1);
        }
        const std::size_t heard = m_Sim.Log().size();
        const std::vector<std::string> done =
            job.doneText ? std::vector<std::string>{LoadResString(job.doneText)}
                         : std::vector<std::string>{};
        ASSERT_EQ(BoxesSince(boxes), done);

        const std::size_t signalOn = SignalOutputOn(m_Sim.Log());
        for (const CLineFault* matrixFault : MatrixFaults()) {
            const CLineFault& fault = *matrixFault;
            for (int fifth = kAtSignal; fifth <= 4; ++fifth) {
                if ((fifth == kAtSignal && !signalOn) || !InMatrix(job, fault, fifth))
                    continue;
                const std::size_t point = fifth == kAtSignal
                                              ? signalOn
                                              : heard * static_cast<std::size_t>(fifth) / 5;
                SCOPED_TRACE(fault.name + " " + PointName(fifth) + ", after " +
                             std::to_string(point) + " of " + std::to_string(heard) +
                             " commands");
                m_Armed = false;
                TestHost().OnPump([this, point, &fault, &job](int) {
                    if (!m_Armed) {
                        Settle();
                        if (m_Sim.Log().size() >= point) {
                            m_Armed = true;
                            m_CutWhenArmed = CutSoFar(job).size();
                            fault.inject(m_Sim);
                        }
                    }
                    if (m_View.timer && !g_PositionPollOff && g_BinLink.m_Port.IsOpen())
                        ReadPositionReply(0);
                });
                boxes = TestHost().BoxTexts().size();
                const ::testing::TestResult& result =
                    *::testing::UnitTest::GetInstance()->current_test_info()->result();
                const int partsBefore = result.total_part_count();
                struct CNote {
                    std::function<void()> note;
                    ~CNote() { note(); }
                } noted{[&] {
                    const char* end = !g_AbortFlag ? "completed"
                                      : TestHost().BoxTexts().size() == boxes + 1
                                          ? "stopped, one message"
                                          : "stopped";
                    NoteCase(job.name, fault.name.c_str(), fifth, end,
                             result.total_part_count() == partsBefore);
                }};
                EXPECT_EQ(RunFresh(job), 1);
                ASSERT_TRUE(m_Armed);
                EXPECT_EQ(g_JobCode, JOB_IDLE);
                const std::vector<std::string> shown = BoxesSince(boxes);
                const std::vector<CCutItem> cut = CutSoFar(job);
                std::string work;
                RegGetString("WORK", work);
                if (fault.end == EMatrixEnd::Completes) {
                    EXPECT_EQ(g_AbortFlag, 0);
                    EXPECT_TRUE(g_BinLink.m_Port.IsOpen());
                    EXPECT_EQ(shown, done);
                    EXPECT_EQ(work, "");
                    ExpectEachCutOnce(expected, cut, nullptr);
                    if (job.command == ID_MACHINE_SURFACE_PROBE) {
                        EXPECT_EQ(g_PlaneDetectDlg.m_Valid, 1);
                    }
                    continue;
                }
                EXPECT_EQ(g_AbortFlag, 1);
                EXPECT_FALSE(g_BinLink.m_Port.IsOpen());
                EXPECT_EQ(shown, std::vector<std::string>{
                                     LoadResString(IDS_MACHINE_LOST_SPINDLE_UNCONFIRMED)});
                // A fault after the last item, on the way home, leaves
                // nothing to resume.
                const bool allCut = m_CutWhenArmed == expected.size();
                EXPECT_TRUE(allCut || ProgressKept(job))
                    << "WORK " << work << ", " << m_CutWhenArmed << " of " << expected.size()
                    << " items cut at the fault";
                // A command whose answer is late was carried out: the item it
                // began may be in the record, nothing after it.
                EXPECT_LE(cut.size(), m_CutWhenArmed + 1);
                if (fault.end == EMatrixEnd::StopsOffUnconfirmed) {
                    Settle();
                    const CControllerSimulator::State state = m_Sim.GetState();
                    EXPECT_FALSE(state.spindleOn);
                    if (GetParam() == Kind::Ascii) {
                        EXPECT_FALSE(state.drivesEnabled);
                    } else {
                        // Every output off and the drives too (their bits
                        // set), as a finished job leaves them; the words the
                        // controller heard from the fault on, for a stop
                        // that leaves one on.
                        EXPECT_EQ(state.outputs, 0x1111) << [&] {
                            std::string heardSince;
                            const std::vector<std::string> log = m_Sim.Log();
                            for (std::size_t i = point; i < log.size() && i < point + 30; ++i)
                                heardSince += std::to_string(i) + ": " + log[i] + "\n";
                            return heardSince;
                        }();
                    }
                }
            }
        }
    }
}

// The controller given up while the line still carries frames (it refused
// a frame at every attempt of the answer rule, then answers again): before
// the port closes, the axes are stopped and the spindle and the drives
// switched off, and the one message says that the machine confirmed it.
TEST_P(ControllerFaultJobTest, AControllerGivenUpIsStoppedAndTheSpindleConfirmedOff)
{
    const CJob& job = kJobs[0];
    ArmAt(0, EFault::OneRefusal, job);
    ASSERT_EQ(RunFresh(job), 1);
    const std::uint16_t endOutputs = m_Sim.GetState().outputs;
    int spinning = 0;  // the points where the spindle ran at the fault
    // After that many holes of the ten.
    for (std::size_t holes : {2u, 4u, 8u}) {
        SCOPED_TRACE("after " + std::to_string(holes) + " holes");
        m_Armed = false;
        bool spindleWhenArmed = false;
        TestHost().OnPump([&, holes](int) {
            if (m_Armed || g_JobCode == JOB_IDLE)
                return;
            m_CutWhenArmed = CutSoFar(job).size();
            if (m_CutWhenArmed < holes)
                return;
            m_Armed = true;
            spindleWhenArmed = m_Sim.GetState().spindleOn;
            m_Sim.RefuseNext(kFrameAnswerRule.attempts);
        });
        const std::size_t boxes = TestHost().BoxTexts().size();
        EXPECT_EQ(RunFresh(job), 1);
        ASSERT_TRUE(m_Armed);
        spinning += spindleWhenArmed ? 1 : 0;
        EXPECT_EQ(BoxesSince(boxes),
                  std::vector<std::string>{LoadResString(IDS_MACHINE_LOST_STOPPED)});
        EXPECT_EQ(g_AbortFlag, 1);
        EXPECT_FALSE(g_BinLink.m_Port.IsOpen());
        const CControllerSimulator::State state = m_Sim.GetState();
        EXPECT_FALSE(state.spindleOn);
        EXPECT_FALSE(state.moving[0] || state.moving[1] || state.moving[2]);
        if (GetParam() == Kind::Ascii) {
            EXPECT_FALSE(state.drivesEnabled);
        } else {
            EXPECT_EQ(state.outputs, endOutputs);
        }
        EXPECT_EQ(CutSoFar(job).size(), m_CutWhenArmed);
        std::string work;
        RegGetString("WORK", work);
        EXPECT_EQ(work, "DRILL");
    }
    EXPECT_GT(spinning, 0);
}

// ---- The uploads ----
//
// Every upload of the Machine menu goes to the controller family that runs
// programs from its own memory: the drill coordinates, the locating holes,
// the engraving, routing and CAM paths, through the same calls the view's
// commands make, with the board of the jobs above.

using EUploadFault = CUploadControllerSim::EFault;

struct CUploadFault {
    const char* name;
    EUploadFault fault;
    int count;
    bool completes;  // the upload goes through
};

const CUploadFault kUploadFaults[] = {
    {"one answer refused", EUploadFault::Refuse, 1, true},
    {"two answers refused", EUploadFault::Refuse, 2, false},
    {"one packet unanswered", EUploadFault::Ignore, 1, true},
    {"an answer late", EUploadFault::Late, 1, true},
    {"noise for good", EUploadFault::Noise, 1, false},
    {"the port vanishing", EUploadFault::HangUp, 1, false},
    {"the controller silent for good", EUploadFault::Silent, 1, false},
};

struct CUploadJob {
    const char* name;
    unsigned command;
};

const CUploadJob kUploads[] = {
    {"drill upload", ID_UPLOAD_DRILL},
    {"locating-hole upload", ID_UPLOAD_LOCATING_HOLES},
    {"engraving upload", ID_UPLOAD_ENGRAVE_PATHS},
    {"routing upload", ID_UPLOAD_ROUTE_PATHS},
    {"CAM upload", ID_UPLOAD_CAM_PATHS},
};

// Which upload cases run by default (one of each upload, every fault kind
// among them, and a fault followed by a dead line); all with
// ORDUNE_FAULT_MATRIX=full.
struct CUploadCase {
    unsigned command;
    const char* fault;
    int fifth;
    bool thenDead;
};

const CUploadCase kDefaultUploadCases[] = {
    {ID_UPLOAD_DRILL, "the port vanishing", 2, false},
    {ID_UPLOAD_DRILL, "an answer late", 3, false},
    {ID_UPLOAD_LOCATING_HOLES, "two answers refused", 1, false},
    {ID_UPLOAD_ENGRAVE_PATHS, "noise for good", 4, false},
    {ID_UPLOAD_ENGRAVE_PATHS, "one packet unanswered", 2, false},
    {ID_UPLOAD_ROUTE_PATHS, "the port vanishing", 3, false},
    {ID_UPLOAD_ROUTE_PATHS, "an answer late", 1, true},
    {ID_UPLOAD_CAM_PATHS, "the controller silent for good", 4, false},
    {ID_UPLOAD_CAM_PATHS, "one answer refused", 2, true},
};

class UploadFaultTest : public ControllerFaultJobTest {
protected:
    void SetUp() override
    {
        ControllerFaultJobTest::SetUp();
        g_MachineModel = "TQ615";
        // The hole text is in millimetres.
        g_DrillFormatDlg.dInchMM = g_DrillFormatDlg.dInchMMSize = 0;
        g_HoleDataWnd.CreateOnce("holes");
        g_HoleDataWnd.Edit().ClearAll();
        for (const char* line : {"%", "T30C1.25", "X1.000Y2.000", "X3.000Y2.000", "X5.000Y4.000"})
            g_HoleDataWnd.Edit().WriteLine(line);
    }
    void TearDown() override
    {
        g_BinLink.m_Port.Close();
        m_Upload.Stop();
        ControllerFaultJobTest::TearDown();
    }

    // The upload as its command gives it, on a controller started afresh
    // and given `fault` (none when empty); the upload's own answer.
    int Upload(unsigned command, const std::function<void()>& fault = {})
    {
        g_BinLink.m_Port.Close();
        EXPECT_TRUE(m_Upload.Start());
        if (fault)
            fault();
        Attach(m_Upload);
        MapPort(1, m_Upload.PortPath());
        g_ComPortIndex = 0;
        g_AbortFlag = 0;
        TestHost().DropQueuedDialogs();
        TestHost().QueueDialog([](CDialog& d) { d.EndDialog(IDOK); });
        std::vector<const CPathRecord*> engrave, route;
        for (const auto& layer : m_Layers)
            (layer->side == 5 ? route : engrave).push_back(layer.get());
        switch (command) {
        case ID_UPLOAD_DRILL: return UploadDrillCoordinates(m_View.blocks);
        case ID_UPLOAD_LOCATING_HOLES: {
            CDrillTextWalk holes(g_HoleDataWnd, CDrillTextWalk::EUnit::Millimetres);
            return UploadLocatingHoles(holes);
        }
        case ID_UPLOAD_ENGRAVE_PATHS: return UploadEngravePaths(engrave, m_View.blocks);
        case ID_UPLOAD_ROUTE_PATHS: return UploadRoutePaths(route, m_View.blocks);
        case ID_UPLOAD_CAM_PATHS: {
            CCamUploadSettings settings;
            settings.layer = "ROUTE";
            settings.feedText = "6";
            settings.upHeight = 2.0f;
            settings.downHeight = -0.3f;
            settings.diameter = 0.2f;
            return UploadCamPaths(m_Layers, m_View.blocks, settings);
        }
        }
        return 0;
    }

    CUploadControllerSim m_Upload;
};

// Each fault of the upload line at 1/5 .. 4/5 of every upload's packets,
// alone and followed by a dead line: the upload goes through whole and says
// so, or it says once that it failed, stops sending at the fault and never
// starts the program; never a word about a machine it did not run.
TEST_F(UploadFaultTest, EveryUploadEndsWholeOrFailsWithOneMessage)
{
    const std::string ok = "Upload Ok!", fail = "Upload Fail !";
    for (const CUploadJob& upload : kUploads) {
        SCOPED_TRACE(upload.name);
        std::size_t boxes = TestHost().BoxTexts().size();
        ASSERT_EQ(Upload(upload.command), 1);
        ASSERT_EQ(BoxesSince(boxes), std::vector<std::string>{ok});
        const std::vector<CUploadControllerSim::Packet> whole = m_Upload.Packets();
        ASSERT_GE(whole.size(), 5u);
        for (const CUploadFault& fault : kUploadFaults) {
            for (bool thenDead : {false, true}) {
                // A dead line after a fault that ends the upload anyway
                // would try nothing new.
                if (thenDead && !fault.completes)
                    continue;
                for (int fifth = 1; fifth <= 4; ++fifth) {
                    bool wanted = FullMatrix();
                    for (const CUploadCase& c : kDefaultUploadCases)
                        wanted = wanted || (c.command == upload.command && c.fault == std::string(fault.name) &&
                                            c.fifth == fifth && c.thenDead == thenDead);
                    if (!wanted)
                        continue;
                    const std::string name = std::string(fault.name) + (thenDead ? ", then the line dead" : "");
                    const std::size_t point = whole.size() * static_cast<std::size_t>(fifth) / 5;
                    SCOPED_TRACE(name + " after " + std::to_string(point) + " of " +
                                 std::to_string(whole.size()) + " packets");
                    const ::testing::TestResult& result =
                        *::testing::UnitTest::GetInstance()->current_test_info()->result();
                    const int partsBefore = result.total_part_count();
                    boxes = TestHost().BoxTexts().size();
                    const int uploaded = Upload(upload.command, [&] {
                        m_Upload.FaultAfter(point, fault.fault, fault.count, thenDead);
                    });
                    Settle();
                    const std::vector<std::string> shown = BoxesSince(boxes);
                    const std::vector<CUploadControllerSim::Packet> taken = m_Upload.Packets();
                    EXPECT_EQ(m_Upload.RunBytes(), 0);
                    const bool completes = fault.completes && !thenDead;
                    if (completes) {
                        EXPECT_EQ(uploaded, 1);
                        EXPECT_EQ(shown, std::vector<std::string>{ok});
                        // Every record taken, in order; one taken twice
                        // (its late answer) is the same record again.
                        std::vector<std::vector<unsigned char>> records;
                        for (const auto& packet : taken)
                            if (records.empty() || packet.wire != records.back())
                                records.push_back(packet.wire);
                        std::vector<std::vector<unsigned char>> wanted;
                        for (const auto& packet : whole)
                            wanted.push_back(packet.wire);
                        EXPECT_EQ(records, wanted);
                    } else {
                        EXPECT_EQ(uploaded, 0);
                        EXPECT_EQ(shown, std::vector<std::string>{fail});
                        EXPECT_LE(taken.size(), point + 1);
                        for (std::size_t i = 0; i < taken.size() && i < whole.size(); ++i)
                            EXPECT_EQ(taken[i].wire, whole[i].wire) << "packet " << i;
                    }
                    NoteCase(upload.name, name.c_str(), fifth,
                             completes ? "completed" : "failed, one message",
                             result.total_part_count() == partsBefore);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, ControllerFaultJobTest,
                         ::testing::Values(Kind::Binary, Kind::Ascii), ProtocolName);

}  // namespace
