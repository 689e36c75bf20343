// Faults off the line through the view's own Machine commands, on both
// controllers: a controller that resets under the drilling, an emergency
// stop and a limit switch under the outline, each stopping the job with its
// one message and nothing cut after it; and Continue, which takes up an
// interrupted job's progress on that job alone, never on another job loaded
// since.
#include "machine_end_checks.h"
#include "view_job_fixture.h"

#include "link/job_codes.h"
#include "machining/homing.h"
#include "machining/job_gate.h"
#include "machining/position_dlg.h"
#include "machining/probe_test_dlg.h"
#include "machining/surface_probing.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/layer_dlg.h"
#include "settings/registry.h"
#include "ui/edit_wnd.h"
#include "support/record_makers.h"
#include "ui/command_router.h"
#include "ui/line_store.h"
#include "view/velm_view.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = CControllerSimulator::Kind;

class ViewJobFaultTest : public ViewJobTest {
protected:
    void SetUp() override
    {
        ViewJobTest::SetUp();
        CPathRecord* route = doc->AddPathLayer("ROUTE", 59, 1, 5, RGB(0, 0, 0));
        AddSegment(*route, 0, 0, 0, 400, 0);
        AddSegment(*route, 0, 400, 0, 400, 300);
        AddSegment(*route, 0, 400, 300, 0, 300);
        AddSegment(*route, 0, 0, 300, 0, 0);
    }
    void TearDown() override
    {
        m_Sim.SetEmergencyStop(false);
        ViewJobTest::TearDown();
    }
    void Holes(std::vector<CDPoint> holes)
    {
        g_HoleList.clear();
        CDrillTool* tool = AddDrillTool(g_HoleList, 1, 30, 1, {});
        for (const CDPoint& p : holes)
            AddTail(tool->holes, std::make_unique<CDPoint>(p));
    }
    void Answer(int prompts, bool append = false) { AnswerJobDialogs(prompts, append); }
    // Machine/Process/Continue, going back no records: its count first, then
    // the resumed job's probe test and `prompts` tool prompts.
    void ContinueGoingBackNoRecords(int prompts)
    {
        TestHost().DropQueuedDialogs();
        TestHost().QueueDialog([](CDialog& dlg) {
            dlg.Control(1046).text = "0";
            dlg.PressButton(IDOK);
        });
        Answer(prompts, true);
        ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_CONTINUE));
    }
    // At the first pump where `when` holds, `act` (once); the view timer's
    // position poll at every pump.
    void At(std::function<bool()> when, std::function<void()> act)
    {
        m_Done = false;
        TestHost().OnPump([this, when, act](int) {
            if (!m_Done && when()) {
                m_Done = true;
                act();
            }
            if (g_BinLink.m_Port.IsOpen())
                ReadPositionReply(0);
        });
    }
    std::size_t Holes() { return m_Sim.DrilledPositions().size(); }
    std::vector<std::string> BoxesSince(std::size_t first)
    {
        const std::vector<std::string> texts = TestHost().BoxTexts();
        return {texts.begin() + static_cast<std::ptrdiff_t>(first), texts.end()};
    }
    void ExpectMachineOff()
    {
        Settle();
        ::ExpectMachineOff(m_Sim);
    }

    bool m_Done = false;
};

// The controller resets after the first hole: its counters read 0 where the
// axes stood. The drilling stops at once with the one message that the
// machine lost its position, drills nothing more, and never says it is
// complete.
TEST_P(ViewJobFaultTest, AControllerThatResetsStopsTheDrilling)
{
    Holes({{100, 50}, {200, 250}, {300, 150}});
    Answer(1);
    At([this] { return Holes() == 1; }, [this] { m_Sim.PowerDip(); });
    const std::size_t boxes = TestHost().BoxTexts().size();
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_DRILL));
    ASSERT_TRUE(m_Done);
    const std::vector<std::string> shown = BoxesSince(boxes);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(StartsAsResText(shown[0], IDS_MACHINE_POSITION_LOST)) << shown[0];
    EXPECT_EQ(Holes(), 1u);
    EXPECT_EQ(g_AbortFlag, 1);
    ExpectMachineOff();
}

// Each of the machine menu's switches chosen while the drilling runs, the
// spindle turning after the first hole: the spindle off (which left the job
// to push a standing drill into the board), the drives off, the contact stop
// off and the controller's reset (which stopped the job as a lost position).
// They wait for the job, which drills every hole with a turning drill and
// says it finished.
TEST_P(ViewJobFaultTest, TheMachineSwitchesWaitWhileTheDrillingRuns)
{
    // The switches are the document's commands, as in the program's window.
    CommandRouter().Attach(CommandLevel::Document, &doc->m_Commands);
    for (unsigned id : {ID_SPINDLE_OFF, ID_CMD_EB0, ID_CMD_DL, ID_RESET_ENGRAVER}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_HOME));
        m_Sim.ClearDrilledPositions();
        const std::size_t still = m_Sim.StillToolMoves().size();
        Holes({{100, 50}, {200, 250}, {300, 150}});
        Answer(1);
        At([this] { return Holes() == 1 && g_JobCode == JOB_DRILL && m_Sim.GetState().spindleOn; },
           [id] { CommandRouter().Dispatch(id); });
        const std::size_t boxes = TestHost().BoxTexts().size();
        ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_DRILL));
        ASSERT_TRUE(m_Done);
        Settle();
        EXPECT_EQ(Holes(), 3u);
        EXPECT_EQ(m_Sim.StillToolMoves().size(), still);
        EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{LoadResString(IDS_DRILLING_DONE)});
    }
    CommandRouter().Detach(&doc->m_Commands);
}

// The outline meets an emergency stop half way round, or a limit switch
// that stops one of its moves short: it stops with the message that names
// what happened, cuts nothing more and does not say "complete". The
// binary controller's held busy bit is noticed within a second, not at the
// move's deadline.
TEST_P(ViewJobFaultTest, AnEmergencyStopOrALimitSwitchStopsTheOutline)
{
    Answer(1);
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_ROUTE));
    const std::size_t pieces = m_Sim.ToolPath().size();
    ASSERT_EQ(pieces, 4u);

    struct CCase {
        const char* name;
        std::function<void(CControllerSimulator&)> fault;
        unsigned message;
    };
    const CCase cases[] = {
        {"an emergency stop", [](CControllerSimulator& sim) { sim.SetEmergencyStop(true); },
         IDS_MACHINE_EMERGENCY_STOP},
        {"a limit switch", [](CControllerSimulator& sim) { sim.TripLimitSwitchOnNextMove(); },
         IDS_MACHINE_POSITION_LOST},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_HOME));
        m_Sim.ClearToolPath();
        Answer(1);
        std::size_t cutAtFault = 0;
        std::uint32_t faultAt = 0;
        At([this] { return m_Sim.ToolPath().size() == 2; },
           [&] {
               cutAtFault = m_Sim.ToolPath().size();
               faultAt = GetTickCount();
               c.fault(m_Sim);
           });
        const std::size_t boxes = TestHost().BoxTexts().size();
        ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_ROUTE));
        ASSERT_TRUE(m_Done);
        const std::vector<std::string> shown = BoxesSince(boxes);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(StartsAsResText(shown[0], c.message)) << shown[0];
        EXPECT_LE(m_Sim.ToolPath().size(), cutAtFault + 1);
        EXPECT_LT(GetTickCount() - faultAt, 1000u);
        ExpectMachineOff();
        m_Sim.SetEmergencyStop(false);
    }
}

// Tool change chosen while the outline cuts: the change waits for the job's
// next segment, and the outline is cut to its end, at depth, by a turning
// tool. Before, the command stopped the spindle at once on the binary
// controller and the side being cut was dragged through the board by a
// standing tool; and after the change the rest of the chain was cut in the
// air, with the new tool lifted, and the outline said "complete".
TEST_P(ViewJobFaultTest, ToolChangeChosenMidOutlineLeavesTheSpindleTurning)
{
    Answer(1);
    std::size_t promptsBefore = 0;
    bool turningInTheBoard = false;
    const auto prompts = [] {
        const std::vector<unsigned>& shown = TestHost().DialogsShown();
        return static_cast<std::size_t>(std::count(shown.begin(), shown.end(), IDD_PLUNGE_SPEED));
    };
    At([this] { return m_Sim.ToolPath().size() == 2; },
       [&] {
           promptsBefore = prompts();
           ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_TOOL_CHANGE));
           // The tool still stands in the board where the side was cut.
           Settle();
           const CControllerSimulator::State state = m_Sim.GetState();
           turningInTheBoard = state.position[2] > kSurfaceZ && state.spindleOn;
       });
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_ROUTE));
    ASSERT_TRUE(m_Done);
    Settle();
    EXPECT_TRUE(turningInTheBoard);
    EXPECT_EQ(prompts(), promptsBefore + 1);
    EXPECT_EQ(m_Sim.ToolPath().size(), 4u);
    EXPECT_TRUE(m_Sim.StillToolMoves().empty());
    EXPECT_EQ(g_AbortFlag, 0);
}

// The outline measures its tool before it cuts (the tool's distance is
// reached); the runner clears the job code for the touch-off and serves the
// window meanwhile. What the operator chooses then waits for the job: the
// edit stage's undo (which would replace the path layers the runner walks),
// the drilling and the surface probing (which would drive the machine from
// under it). The outline is cut from the layers it started with, and
// nothing else is done to the board.
TEST_P(ViewJobFaultTest, WhatIsChosenWhileTheOutlineMeasuresItsToolWaits)
{
    const int keptDistance = g_ToolDistance;
    g_ToolDistance = 1;
    Holes({{100, 50}});
    doc->m_WorkStage = 1;
    doc->SaveUndoSnapshot();
    const CPathRecord* cut = doc->m_PathLayerList.front().get();
    Answer(2);
    At([] { return g_JobCode == JOB_IDLE && JobRunnerActive(); },
       [this] {
           view->m_Commands.Run(ID_ISO_UNDO_DELETE);
           CommandRouter().Dispatch(ID_MACHINE_DRILL);
           CommandRouter().Dispatch(ID_MACHINE_SURFACE_PROBE);
       });
    const std::size_t boxes = TestHost().BoxTexts().size();
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_ROUTE));
    g_ToolDistance = keptDistance;
    ASSERT_TRUE(m_Done);
    EXPECT_EQ(doc->m_PathLayerList.front().get(), cut);
    EXPECT_EQ(m_Sim.ToolPath().size(), 4u);
    EXPECT_EQ(Holes(), 1u);  // the outline's own plunge
    EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{LoadResString(IDS_ROUTING_DONE)});
    EXPECT_FALSE(g_PlaneDetectDlg.IsVisible());
}

// The registration-hole engraving clears the job code from each hole's
// touch-off to its circle's end, and serves the window meanwhile, the
// spindle turning and the tool over the hole. What the operator chooses
// then waits for the job: the CAM-data engraving (whose dialog, cancelled,
// stops the spindle), the camera's focus (which switches the drives off),
// the jog keys and the machining stage (which connected the machine anew,
// resetting the controller). Every circle is cut by a turning tool, and no
// dialog opens.
TEST_P(ViewJobFaultTest, WhatIsChosenWhileARegistrationHoleIsEngravedWaits)
{
    g_HoleDataWnd.CreateOnce("holes");
    g_HoleDataWnd.Edit().ClearAll();
    for (const char* line : {"%", "T30C1.25", "X20.000Y20.000", "X60.000Y20.000"})
        g_HoleDataWnd.Edit().WriteLine(line);
    g_HoleDataWnd.ShowWindow(true);
    Answer(1);
    At([this] { return g_JobCode == JOB_IDLE && JobRunnerActive() && m_Sim.GetState().spindleOn; },
       [] {
           TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDCANCEL); }, IDD_MACHINING_DATA);
           for (unsigned id : {ID_ENGRAVE_CAM_DATA, ID_CAMERA_FOCUS, ID_KEYBOARD_MOVE, ID_MACHINE_JOG,
                               ID_STAGE_MACHINING})
               CommandRouter().Dispatch(id);
       });
    const std::size_t boxes = TestHost().BoxTexts().size();
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_ENGRAVE_LOCATING_HOLES));
    g_HoleDataWnd.ShowWindow(false);
    ASSERT_TRUE(m_Done);
    Settle();
    EXPECT_EQ(m_Sim.ToolPath().size(), 2u);  // a circle round each hole
    EXPECT_TRUE(m_Sim.StillToolMoves().empty());
    EXPECT_FALSE(view->m_JoystickOn);
    for (unsigned dialog : {IDD_MACHINING_DATA, IDD_JOG}) {
        const std::vector<unsigned>& shown = TestHost().DialogsShown();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), dialog), 0) << dialog;
    }
    EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{});
    TestHost().DropQueuedDialogs();
}

// Move control homes the machine before it opens: a stop that comes during
// that homing (the program asked to end, a fault) leaves the machine as the
// stop left it. Before, the command cleared the stop, switched the drives
// on again and opened the jogging, and a program ended there left its
// drives on.
TEST_P(ViewJobFaultTest, AStopDuringMoveControlsHomingLeavesTheDrivesOff)
{
    bool given = false;
    TestHost().OnPump([&](int) {
        if (!given) {
            given = true;
            HaltMachine();
        }
    });
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_JOG));
    TestHost().OnPump(nullptr);
    ASSERT_TRUE(given);
    Settle();
    const std::vector<unsigned>& shown = TestHost().DialogsShown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), unsigned(IDD_JOG)), 0);
    ExpectMachineOff();
    EXPECT_TRUE(MachineHalted());
    ReleaseMachineHalt();
    g_AbortFlag = 0;
}

// A registration-hole text with a word whose number cannot be read: "X10,5"
// would read as X10 and "X:10" as X0, a hole off its place. Either job says
// which line and word, and the machine does not move.
TEST_P(ViewJobFaultTest, ARegistrationHoleWordThatCannotBeReadStopsTheJobBeforeTheMachineMoves)
{
    const struct {
        const char* line;
        const char* word;
    } cases[] = {{"X10,5Y20", "X10,5"}, {"X20.0Y:20", "Y:20"}};
    for (const auto& c : cases)
        for (unsigned command : {ID_MACHINE_DRILL_LOCATING_HOLES, ID_MACHINE_ENGRAVE_LOCATING_HOLES}) {
            SCOPED_TRACE(std::string(c.line) + (command == ID_MACHINE_DRILL_LOCATING_HOLES ? " drilled" : " engraved"));
            g_HoleDataWnd.CreateOnce("holes");
            g_HoleDataWnd.Edit().ClearAll();
            for (const char* line : {"%", "T30C1.25", "X60.000Y20.000", c.line, "X80.000Y20.000"})
                g_HoleDataWnd.Edit().WriteLine(line);
            g_HoleDataWnd.ShowWindow(true);
            m_Sim.ClearLog();
            const std::size_t boxes = TestHost().BoxTexts().size();
            ASSERT_TRUE(CommandRouter().Dispatch(command));
            g_HoleDataWnd.ShowWindow(false);
            Settle();
            EXPECT_EQ(BoxesSince(boxes),
                      std::vector<std::string>{FormatResText(IDS_TEXT_WORD_UNREADABLE,
                                                               LoadResString(IDS_HOLE_WND).c_str(), 4L, c.word)});
            EXPECT_TRUE(m_Sim.CommandedMoves().empty());
            EXPECT_TRUE(m_Sim.DrilledPositions().empty());
            EXPECT_EQ(g_JobCode, JOB_IDLE);
        }
}

// The outline of three copies, with a copy's deletion and a vision target's
// sampling armed before it: the job machines the panel and the alignment
// as they stood when it started. The armed edits end at its start, and the
// layout commands chosen while it runs (the layout stage, the automatic
// layout of one copy, the deletion) change nothing: every copy is cut.
TEST_P(ViewJobFaultTest, TheOutlineCutsThePanelAsItStoodWhenItStarted)
{
    for (double x : {2000.0, 3000.0}) {
        auto block = std::make_unique<CLayoutBlock>(0, 0, 400, 300);
        block->m_Centre = CDPoint(x, 1000);
        block->m_RefCentre = CDPoint(200, 150);
        view->m_BlockList.push_back(std::move(block));
    }
    std::vector<const CLayoutBlock*> copies;
    for (const auto& block : view->m_BlockList)
        copies.push_back(block.get());
    view->m_BlockDeleteMode = 1;
    view->m_SampleDrillMode = 1;
    Answer(1);
    bool armedAtTheJob = true;
    At([this] { return m_Sim.ToolPath().size() == 2; },
       [&] {
           armedAtTheJob = view->m_BlockDeleteMode || view->m_SampleDrillMode;
           TestHost().QueueDialog(
               [](CDialog& dlg) {
                   dlg.SetDlgItemText(IDC_AUTO_LAYOUT_X, "1");
                   dlg.SetDlgItemText(IDC_AUTO_LAYOUT_Y, "1");
                   dlg.PressButton(IDOK);
               },
               IDD_AUTO_LAYOUT);
           for (unsigned id : {ID_STAGE_LAYOUT, ID_AUTO_LAYOUT, ID_BLOCK_DELETE})
               CommandRouter().Dispatch(id);
       });
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_ROUTE));
    ASSERT_TRUE(m_Done);
    EXPECT_FALSE(armedAtTheJob);
    std::vector<const CLayoutBlock*> after;
    for (const auto& block : view->m_BlockList)
        after.push_back(block.get());
    EXPECT_EQ(after, copies);
    EXPECT_EQ(view->m_BlockDeleteMode, 0);
    EXPECT_EQ(m_Sim.ToolPath().size(), 3u * 4u);
    TestHost().DropQueuedDialogs();
}

// The edit stage's trim armed before an engraving starts: a click on a
// path while the job runs trims nothing. The job engraves the paths as
// they stood, every one of them; the trim waits for the job's end.
TEST_P(ViewJobFaultTest, AnEditArmedBeforeAJobWaitsForItsEnd)
{
    CPathRecord* layer = doc->AddPathLayer("T1ISO", 7.874016f, 0, 0, RGB(0, 0, 0));
    for (int i = 0; i < 6; ++i)
        AddSegment(*layer, 0, 20 + 60 * i, 50, 60 + 60 * i, 50);
    const int shown = g_ShowLayerT1Iso;
    g_ShowLayerT1Iso = 1;
    doc->m_WorkStage = 1;
    view->m_TrimMode = 1;
    CDPoint onPath(330, 50);
    view->DocToScreenD(&onPath);
    const POINT click{static_cast<int>(std::lround(onPath.x)), static_cast<int>(std::lround(onPath.y))};
    Answer(2);
    At([this] { return m_Sim.ToolPath().size() == 2; },
       [&] {
           view->OnLButtonDown(0, click);
           view->OnLButtonUp(0, click);
       });
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_ENGRAVE));
    ASSERT_TRUE(m_Done);
    g_ShowLayerT1Iso = shown;
    EXPECT_EQ(layer->items.size(), 6u);
    EXPECT_EQ(m_Sim.ToolPath().size(), 6u);
    // Once the job is done the armed trim takes the click.
    view->OnLButtonDown(0, click);
    view->OnLButtonUp(0, click);
    EXPECT_EQ(layer->items.size(), 5u);
}

// Work that drives the machine outside any job (the homing, the spindle's
// run-up) holds the operator's input off while it serves the window: a
// command chosen in its middle would drive the machine from under it. A
// job leaves the input on, for its STOP, the jog keys and the tool-change
// request.
TEST_P(ViewJobFaultTest, OnlyAJobLeavesTheWindowOpenWhileTheMachineWorks)
{
    const auto command = [](unsigned id) { return [id] { ASSERT_TRUE(CommandRouter().Dispatch(id)); }; };
    // The binary spindle's run-up and run-down are pauses; the ASCII
    // controller's switch needs no wait at all.
    const bool binary = GetParam() == Kind::Binary;
    struct CCase {
        const char* name;
        std::function<void()> run;
        bool job;
        bool pumps;
    };
    const CCase cases[] = {
        {"Home", command(ID_MACHINE_HOME), false, true},
        {"spindle on", [this] { doc->OnSpindleOn(); }, false, binary},
        {"spindle off", [this] { doc->OnSpindleOff(); }, false, binary},
        {"outline", command(ID_MACHINE_ROUTE), true, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(1);
        int open = 0, held = 0;
        TestHost().OnPump([&](int) {
            ++(Host().IsMainWindowEnabled() ? open : held);
            if (g_BinLink.m_Port.IsOpen())
                ReadPositionReply(0);
        });
        c.run();
        TestHost().OnPump(nullptr);
        if (c.pumps) {
            EXPECT_GT(open + held, 0);
        }
        EXPECT_EQ(c.job ? held : open, 0);
        EXPECT_TRUE(Host().IsMainWindowEnabled());
        EXPECT_EQ(g_AbortFlag, 0);
    }
}

// Drilling stopped after two of four holes; another hole list loaded; Home;
// Continue: there is nothing to continue for this job, and nothing is
// drilled. With the first job back, Continue drills the two holes left.
TEST_P(ViewJobFaultTest, ContinueResumesOnlyTheJobThatWasInterrupted)
{
    const std::vector<CDPoint> first{{50, 50}, {150, 50}, {250, 50}, {350, 50}};
    Holes(first);
    Answer(1);
    At([this] { return Holes() == 2; }, [] { g_PositionDlg.PressButton(IDC_POS_STOP); });
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_DRILL));
    ASSERT_TRUE(m_Done);
    ASSERT_EQ(Holes(), 2u);
    TestHost().OnPump(nullptr);

    auto resume = [this] {
        ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_HOME));
        m_Sim.ClearDrilledPositions();
        ContinueGoingBackNoRecords(1);
    };
    Holes({{60, 60}, {160, 160}, {260, 60}});
    std::size_t boxes = TestHost().BoxTexts().size();
    resume();
    EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{LoadResString(IDS_NOTHING_TO_CONTINUE)});
    EXPECT_EQ(Holes(), 0u);

    Holes(first);
    boxes = TestHost().BoxTexts().size();
    resume();
    EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{LoadResString(IDS_DRILLING_DONE)});
    // The third and fourth holes, the second again at most (the one STOP
    // came at is redone).
    const auto drilled = m_Sim.DrilledPositions();
    ASSERT_GE(drilled.size(), 2u);
    EXPECT_LE(drilled.size(), 3u);
}

// A drilling that finished leaves its progress at its last hole. The next
// drilling of the same job is stopped in its first tool change, before its
// first hole; Continue then drills every hole, not only those past the
// last run's progress.
TEST_P(ViewJobFaultTest, ContinueAfterAStopBeforeTheFirstHoleDrillsEveryHole)
{
    const std::vector<CDPoint> holes{{50, 50}, {150, 50}, {250, 50}, {350, 50}};
    Holes(holes);
    Answer(1);
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_DRILL));
    ASSERT_EQ(Holes(), 4u);

    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_HOME));
    m_Sim.ClearDrilledPositions();
    Answer(0);
    TestHost().QueueDialog(
        [](CDialog& dlg) {
            g_PositionDlg.PressButton(IDC_POS_STOP);
            dlg.PressButton(IDOK);
        },
        IDD_PLUNGE_SPEED);
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_DRILL));
    ASSERT_EQ(Holes(), 0u);

    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_HOME));
    const std::size_t boxes = TestHost().BoxTexts().size();
    ContinueGoingBackNoRecords(1);
    EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{LoadResString(IDS_DRILLING_DONE)});
    EXPECT_EQ(Holes(), 4u);
}

// A drawing's engraving (Engrave CAM Data) keeps no progress for Continue.
// Stopped part way on a job that also has isolation strokes, Continue must
// cut nothing in its place: it took the engraving for the isolation job and
// cut the board's isolation, where the operator had asked for the drawing.
TEST_P(ViewJobFaultTest, ContinueAfterAStoppedDrawingEngravingCutsNoOtherJob)
{
    for (int i = 0; i < 3; ++i) {
        auto stroke = std::make_unique<CGridPathSegment>();
        stroke->x1 = 50.0f + 100.0f * float(i), stroke->y1 = 200.0f;
        stroke->x2 = 100.0f + 100.0f * float(i), stroke->y2 = 200.0f;
        AddTail(doc->m_GridPathList, std::move(stroke));
    }
    CPathRecord* drawing = doc->AddPathLayer("DRAWING", 8.0f, 0.0f, 5, 0);
    ASSERT_TRUE(drawing);
    for (int i = 0; i < 4; ++i)
        AddSegment(*drawing, 0, 50.0 + 80.0 * i, 100.0, 90.0 + 80.0 * i, 100.0);
    doc->m_LayerName = "DRAWING;";

    TestHost().DropQueuedDialogs();
    TestHost().QueueDialog(
        [](CDialog& dlg) {
            dlg.SetDlgItemText(IDC_MD_LAYER, "DRAWING");
            dlg.SetDlgItemText(IDC_MD_DEPTH, "0.1");
            dlg.SetDlgItemText(IDC_MD_TOOL_DIAMETER, "0.2");
            dlg.CheckDlgButton(IDC_MD_TOOL_CHANGE, 1);  // the tool touched off
            dlg.PressButton(IDOK);
        },
        IDD_MACHINING_DATA);
    Answer(1, true);
    TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDCANCEL); }, IDD_MACHINING_DATA);
    At([this] { return !m_Sim.ToolPath().empty(); }, [] { g_PositionDlg.PressButton(IDC_POS_STOP); });
    ASSERT_TRUE(CommandRouter().Dispatch(ID_ENGRAVE_CAM_DATA));
    ASSERT_TRUE(m_Done);
    TestHost().OnPump(nullptr);
    Settle();
    ASSERT_LT(m_Sim.ToolPath().size(), 4u);

    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_HOME));
    m_Sim.ClearToolPath();
    ContinueGoingBackNoRecords(2);
    Settle();
    EXPECT_TRUE(m_Sim.ToolPath().empty()) << m_Sim.ToolPath().size() << " cuts";
    EXPECT_EQ(g_JobCode, JOB_IDLE);
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, ViewJobFaultTest,
                         ::testing::Values(Kind::Binary, Kind::Ascii), ProtocolName);

}  // namespace
