// The machine jobs of the view's commands against the simulated controller,
// for the tests that fault them: a board of ten holes in two sizes, eight
// isolation strokes, two clearing regions, two engraving layers, a selection
// and the outline, on two copies, and two registration holes; the faults of
// the line; what was cut, judged item by item; and the surface probing as
// its window runs it.
#pragma once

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

inline const CFault kFaults[] = {
    {EFault::OneRefusal, "one refusal", EOutcome::Recovers},
    {EFault::TwoRefusals, "two refusals", EOutcome::Recovers},
    {EFault::RefuseEvery, "every frame refused", EOutcome::Stops},
    {EFault::Noise, "noise on the line", EOutcome::Stops},
    {EFault::HangUp, "a hang-up", EOutcome::Stops},
    {EFault::LongSilence, "a long silence", EOutcome::Stops},
    {EFault::OneUnheard, "one frame unheard", EOutcome::Recovers},
};

inline void Inject(CControllerSimulator& sim, EFault fault)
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

inline bool Same(const CCutItem& a, const CCutItem& b)
{
    for (std::size_t i = 0; i < 4; ++i)
        if (std::fabs(a.at[i] - b.at[i]) > 1.0)
            return false;
    return true;
}

inline std::unique_ptr<CLayoutBlock> Copy(double cx, double cy)
{
    auto block = std::make_unique<CLayoutBlock>();
    block->m_Centre = CDPoint(cx, cy);
    block->m_RefCentre = CDPoint(400, 300);
    return block;
}

inline void AddTool(int number, float diameter, std::vector<CDPoint> holes)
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
inline std::unique_ptr<CPathRecord> PathLayer(const char* name, int side, float size,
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

inline void AddIso(COwnedList<CGridPathSegment>& list, CDPoint a, CDPoint b)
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

inline const CJob kJobs[] = {
    {"drilling", ID_MACHINE_DRILL, IDS_DRILLING_DONE},
    {"isolation", ID_MACHINE_ISOLATE, 0},
};

// Every job the view's commands run, for the matrix of line faults: the
// drilling, the isolation, the milling of the clearing regions, both in one,
// the engraving of the component side's layers, the board's outline, the
// engraving of the selection, a drawing's engraving (Engrave CAM Data, its
// tool touched off), the registration holes drilled and engraved, and the
// surface probing (its window's Start, then the view timer's steps; it says
// nothing when done, the grid is then offered to commit).
inline const CJob kMatrixJobs[] = {
    {"drilling", ID_MACHINE_DRILL, IDS_DRILLING_DONE},
    {"isolation", ID_MACHINE_ISOLATE, 0},
    {"milling", ID_MACHINE_MILL, 0},
    {"isolation and milling", ID_MACHINE_ISOLATE_MILL, 0},
    {"engraving", ID_MACHINE_ENGRAVE, IDS_ENGRAVING_DONE},
    {"outline", ID_MACHINE_ROUTE, IDS_ROUTING_DONE},
    {"selection engraving", ID_MACHINE_ENGRAVE_SELECTION, IDS_ENGRAVING_DONE},
    {"drawing engraving", ID_ENGRAVE_CAM_DATA, 0},
    {"registration-hole drilling", ID_MACHINE_DRILL_LOCATING_HOLES, IDS_REG_HOLES_DONE},
    {"registration-hole engraving", ID_MACHINE_ENGRAVE_LOCATING_HOLES, 0},
    // Last: it sets the machine's scales and area for its grid.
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
        // The selection of the first layer's cutter, engraved once where
        // it lies on the board (and with the board's layers).
        AddTail(m_Layers, PathLayer("T1ISO-S", 0, 7.874016f, {{120, 440}, {200, 440}, {200, 400}}));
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
        // The drawing's engraving takes the route layer as its drawing, at
        // its own feed; the registration holes lie beside the copies.
        g_ParamM7 = 10.0f;
        m_Command.registrationHoles = {{CDPoint(600, 600), 1}, {CDPoint(3200, 600), 2}};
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
        } else if (job.command == ID_MACHINE_DRILL || job.command == ID_MACHINE_DRILL_LOCATING_HOLES) {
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
    // the controller has heard `point` commands of the job (never for 0),
    // `give`, once: at the first pump after, and with `inPauses` at the
    // first of the job's pauses too (a short job's last moves may end
    // without a pump).
    void ArmAt(std::size_t point, std::function<void()> give, const CJob& job, bool inPauses = false)
    {
        m_Armed = false;
        auto arm = [this, point, give, &job] {
            if (Arms(point, job))
                give();
        };
        TestHost().OnPump([this, arm](int) {
            arm();
            if (m_View.timer && !g_PositionPollOff && g_BinLink.m_Port.IsOpen())
                ReadPositionReply(0);
        });
        TestHost().OnSleep([this, arm, inPauses] {
            Settle();
            if (inPauses)
                arm();
        });
    }
    void ArmAt(std::size_t point, EFault fault, const CJob& job)
    {
        ArmAt(point, [this, fault] { Inject(m_Sim, fault); }, job);
    }

    // Whether the fault armed for `point` (never for 0) is due now: the
    // controller has heard that many of the job's commands. It is then
    // armed, with what was cut so far noted.
    bool Arms(std::size_t point, const CJob& job)
    {
        if (m_Armed || point == 0 || !m_JobStarted)
            return false;
        Settle();
        if (m_Sim.Log().size() < point)
            return false;
        m_Armed = true;
        m_CutWhenArmed = CutSoFar(job).size();
        return true;
    }

    // Runs `job`'s command from a fresh start; the simulator's log is kept
    // from its start.
    int RunFresh(const CJob& job)
    {
        m_JobStarted = false;
        Reconnect();
        RegSetString("WORK", "");
        RegSetLongValue("count", 0);
        RegSetLongValue("OUTLINE_NOW", 0);
        m_View.resume = 0;
        m_View.request = 0;
        m_Sim.ClearLog();
        m_JobStarted = true;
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

    // The messages since box `first`. The registration-hole drilling's
    // tool change asks "Continue ?" twice on its way: a question of the
    // change, not a word on how the job ended.
    std::vector<std::string> BoxesSince(std::size_t first)
    {
        const std::vector<std::string> texts = TestHost().BoxTexts();
        const std::string question = LoadResString(IDS_ASK_CONTINUE);
        std::vector<std::string> told;
        for (std::size_t i = first; i < texts.size(); ++i)
            if (texts[i] != question)
                told.push_back(texts[i]);
        return told;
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
        // Jobs Continue never takes up: they are started again whole.
        if (job.command == ID_ENGRAVE_CAM_DATA || job.command == ID_MACHINE_DRILL_LOCATING_HOLES ||
            job.command == ID_MACHINE_ENGRAVE_LOCATING_HOLES)
            return true;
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
    // The simulator's log counts the job's commands from here: what the
    // controller heard while it was found again does not count.
    bool m_JobStarted = false;
};

// Each item of `expected` is in `cut` exactly once, but for the one that was
// under way when the job stopped (`underWay`, the last item cut before the
// fault), which Continue may cut again: never an item skipped.
inline void ExpectEachCutOnce(const std::vector<CCutItem>& expected, const std::vector<CCutItem>& cut,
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

// As above after several stops: each of `underWay` (the items under way at
// each stop) may be cut once more; with `chainsAgain`, any item may (a
// fault seen at a wait items later sends Continue back to the start of the
// chain under way, which may have been cut).
inline void ExpectEachCutOnceBut(const std::vector<CCutItem>& expected, const std::vector<CCutItem>& cut,
                                 const std::vector<CCutItem>& underWay, bool chainsAgain = false)
{
    for (std::size_t i = 0; i < expected.size(); ++i) {
        int times = 0, again = 0;
        for (const CCutItem& item : cut)
            times += Same(item, expected[i]) ? 1 : 0;
        for (const CCutItem& item : underWay)
            again += Same(item, expected[i]) ? 1 : 0;
        EXPECT_GE(times, 1) << "item " << i << " of " << expected.size() << " never cut";
        EXPECT_LE(times, 1 + again + (chainsAgain ? 1 : 0)) << "item " << i << " cut again";
    }
}


inline bool FullMatrix()
{
    const char* full = std::getenv("ORDUNE_FAULT_MATRIX");
    return full && std::string(full) == "full";
}
