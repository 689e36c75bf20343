// Machine > Home pressed, and a move that never finishes, at several points
// of a drilling, milling, combined, engraving and outline job, through the
// view's commands against the simulated controller on both protocols. After
// each run either every item was cut exactly once and the job said it was
// done, or the job stopped with one message, the spindle and the drives off,
// nothing cut after the stop and its progress kept; Continue then cuts the
// rest, so every item is cut once in all (the one under way at the stop may
// be cut again, never one skipped). The simulator's record is the judge.
#include "view_job_fixture.h"

#include "link/job_codes.h"
#include "link/machine_wait.h"
#include "machining/probe_test_dlg.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "records/planner_records.h"
#include "resource_ids.h"
#include "settings/layer_dlg.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/record_makers.h"
#include "ui/command_router.h"
#include "view/velm_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = CControllerSimulator::Kind;

enum class EBreak { Home, Stall };

struct CJobCase {
    const char* name;
    unsigned command;
    unsigned doneText;  // the completion message, 0: the job has none
    bool drills;
    // The outline keeps no "WORK": after a stop it starts again from its
    // first record (or the range the partial selection proposes).
    bool continues;
};

const CJobCase kJobs[] = {
    {"drilling", ID_MACHINE_DRILL, IDS_DRILLING_DONE, true, true},
    {"milling", ID_MACHINE_MILL, 0, false, true},
    {"combined", ID_MACHINE_ISOLATE_MILL, 0, false, true},
    {"engraving", ID_MACHINE_ENGRAVE, IDS_ENGRAVING_DONE, false, true},
    {"outline", ID_MACHINE_ROUTE, IDS_ROUTING_DONE, false, false},
};

// A drilled hole (x, y) or a cutting move (from x, y, to x, y).
using CItem = std::array<double, 4>;

bool Same(const CItem& a, const CItem& b)
{
    for (std::size_t i = 0; i < 4; ++i)
        if (std::fabs(a[i] - b[i]) > 1.0)
            return false;
    return true;
}

int Times(const std::vector<CItem>& cut, const CItem& item)
{
    int times = 0;
    for (const CItem& c : cut)
        times += Same(c, item) ? 1 : 0;
    return times;
}

// Every item of `expected` in `cut` once (twice at most for `underWay`), and
// nothing cut that the job does not hold.
void ExpectEachCutOnce(const std::vector<CItem>& expected, const std::vector<CItem>& cut,
                       const CItem* underWay)
{
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int times = Times(cut, expected[i]);
        EXPECT_GE(times, 1) << "item " << i << " never cut";
        EXPECT_LE(times, underWay && Same(*underWay, expected[i]) ? 2 : 1) << "item " << i;
    }
    for (const CItem& c : cut)
        EXPECT_GE(Times(expected, c), 1) << "cut what the job does not hold";
}

bool EachOnce(const std::vector<CItem>& expected, const std::vector<CItem>& cut)
{
    if (cut.size() != expected.size())
        return false;
    for (const CItem& e : expected)
        if (Times(cut, e) != 1)
            return false;
    return true;
}

// The start of a message whose numbers the machine's position fills in.
std::string Head(unsigned id) { return LoadResString(id).substr(0, 24); }

class JobInterruptionTest : public ViewJobTest {
protected:
    void SetUp() override
    {
        ViewJobTest::SetUp();
        AddDrillTool(g_HoleList, 1, 30, 1, {CDPoint(100, 50), CDPoint(200, 250), CDPoint(300, 60)});
        AddDrillTool(g_HoleList, 2, 40, 1, {CDPoint(50, 200), CDPoint(350, 250), CDPoint(250, 150)});
        // Engraving: five strokes apart, each with its own plunge.
        CPathRecord* iso = doc->AddPathLayer("T1ISO", 8, 1, 0, RGB(170, 170, 220));
        for (int i = 0; i < 5; ++i)
            AddSegment(*iso, 0, 40 + 60 * i, 40, 40 + 60 * i, 140);
        g_ShowLayerT1Iso = 1;
        // The outline: six pieces round the board.
        CPathRecord* route = doc->AddPathLayer("ROUTE", 59, 1, 5, RGB(0, 0, 0));
        const double corners[][2] = {{0, 0}, {200, 0}, {400, 0}, {400, 300}, {200, 300}, {0, 300}};
        for (int i = 0; i < 6; ++i)
            AddSegment(*route, 0, corners[i][0], corners[i][1], corners[(i + 1) % 6][0],
                       corners[(i + 1) % 6][1]);
        // Isolation of the combined job, and two clearing regions of two
        // cutters.
        for (int i = 0; i < 3; ++i)
            AddGridSegment(doc->m_GridPathList, 0, 60 + 100 * i, 180, 60 + 100 * i, 260);
        for (int step : {20, 40}) {
            CClearRegion* region = AddClearRegion(doc->m_ClearRegionList);
            region->step = step;
            const float y = step == 20 ? 20.0f : 200.0f;
            const float x = step == 20 ? 20.0f : 200.0f;
            AddClearStroke(*region, x, y, x + 100, y);
            AddClearStroke(*region, x, y + 40, x + 100, y + 40);
        }
    }


    std::vector<CItem> CutSoFar(const CJobCase& job)
    {
        Settle();
        std::vector<CItem> items;
        if (job.drills) {
            for (const auto& hole : m_Sim.DrilledPositions())
                items.push_back({double(hole[0]), double(hole[1]), 0.0, 0.0});
        } else {
            for (const auto& move : m_Sim.ToolPath())
                items.push_back({double(move.from[0]), double(move.from[1]), double(move.to[0]),
                                 double(move.to[1])});
        }
        return items;
    }

    std::vector<std::string> BoxesSince(std::size_t first)
    {
        const std::vector<std::string> texts = TestHost().BoxTexts();
        return std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(first),
                                        texts.end());
    }

    // Once the controller has heard `point` commands of the job: Home is
    // pressed, or the moves stop finishing, and from then on the test's
    // clock runs on five seconds a pump, so a wait's deadline comes soon.
    void ArmAt(std::size_t point, EBreak what, const CJobCase& job)
    {
        m_Armed = false;
        TestHost().OnPump([this, point, what, &job](int) {
            if (m_Armed) {
                if (what == EBreak::Stall)
                    TestHost().Advance(5000);
                return;
            }
            if (point == 0)
                return;
            Settle();
            if (m_Sim.Log().size() < point)
                return;
            m_Armed = true;
            m_CutWhenArmed = CutSoFar(job).size();
            if (what == EBreak::Home)
                CommandRouter().Dispatch(ID_MACHINE_HOME);
            else
                m_Sim.HoldMotion(true);
        });
    }

    // A fresh start of `job`'s command, the simulator's records cleared.
    void RunFresh(const CJobCase& job)
    {
        m_Sim.HoldMotion(false);
        g_AbortFlag = 0;
        g_JobCode = JOB_IDLE;
        RegSetString("WORK", "");
        RegSetLongValue("count", 0);
        view->m_ResumeCount = 0;
        m_Sim.ClearLog();
        m_Sim.ClearDrilledPositions();
        m_Sim.ClearToolPath();
        AnswerEveryDialog();
        CommandRouter().Dispatch(job.command);
    }

    bool m_Armed = false;
    std::size_t m_CutWhenArmed = 0;
};

TEST_P(JobInterruptionTest, HomeOrAMoveThatNeverEndsStopsTheJobAndContinueCutsTheRest)
{
    const std::size_t expectedCount[] = {6, 4, 7, 5, 6};
    std::size_t jobIndex = 0;
    for (const CJobCase& job : kJobs) {
        SCOPED_TRACE(job.name);
        // The job without a break: what it cuts and how many commands the
        // controller hears, over which the breaks are spread.
        ArmAt(0, EBreak::Home, job);
        std::size_t boxes = TestHost().BoxTexts().size();
        RunFresh(job);
        ASSERT_EQ(g_AbortFlag, 0);
        const std::vector<CItem> expected = CutSoFar(job);
        ASSERT_EQ(expected.size(), expectedCount[jobIndex++]);
        ASSERT_TRUE(EachOnce(expected, expected));
        const std::size_t heard = m_Sim.Log().size();
        // The binary controller's outputs once a job has ended: the spindle
        // off and the drives released.
        const std::uint16_t endOutputs = m_Sim.GetState().outputs;
        const std::vector<std::string> done =
            job.doneText ? std::vector<std::string>{LoadResString(job.doneText)}
                         : std::vector<std::string>{};
        EXPECT_EQ(BoxesSince(boxes), done);

        for (EBreak what : {EBreak::Home, EBreak::Stall}) {
            for (int fifth = 1; fifth <= 4; ++fifth) {
                const std::size_t point = heard * static_cast<std::size_t>(fifth) / 5;
                SCOPED_TRACE(std::string(what == EBreak::Home ? "Home" : "a move that never ends") +
                             " after " + std::to_string(point) + " of " + std::to_string(heard) +
                             " commands");
                ArmAt(point, what, job);
                boxes = TestHost().BoxTexts().size();
                RunFresh(job);
                ASSERT_TRUE(m_Armed);
                EXPECT_EQ(g_JobCode, JOB_IDLE);
                EXPECT_TRUE(g_BinLink.m_Port.IsOpen());
                const std::vector<CItem> first = CutSoFar(job);
                const std::vector<std::string> shown = BoxesSince(boxes);
                // Home's word says what Continue will do: the outline keeps
                // no progress that Continue takes up.
                const std::string breakText =
                    what == EBreak::Home ? LoadResString(job.continues ? IDS_JOB_INTERRUPTED_BY_HOME
                                                                       : IDS_OUTLINE_INTERRUPTED_BY_HOME)
                                         : Head(IDS_MACHINE_STALLED);
                auto isBreakText = [&](const std::string& text) {
                    return what == EBreak::Home ? text == breakText
                                                : text.substr(0, 24) == breakText;
                };
                if (EachOnce(expected, first)) {
                    // The work was done before the break took hold, which
                    // caught the table on its way home: a job that said it
                    // is done says nothing more; one stopped in its last
                    // wait says what stopped it. One message either way.
                    // (A job without a completion message may end silent.)
                    ASSERT_EQ(shown.size(), done.empty() ? shown.size() : 1u)
                        << (shown.size() > 1 ? shown[1] : "");
                    ASSERT_LE(shown.size(), 1u) << shown[1];
                    for (const std::string& text : shown)
                        EXPECT_TRUE((!done.empty() && text == done[0]) || isBreakText(text))
                            << text;
                    continue;
                }

                // Stopped: told once, the spindle and the drives off,
                // nothing cut after the stop, the progress kept.
                ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "" : shown[0]);
                EXPECT_TRUE(isBreakText(shown[0])) << shown[0];
                const CControllerSimulator::State state = m_Sim.GetState();
                EXPECT_FALSE(state.spindleOn);
                if (GetParam() == Kind::Ascii) {
                    EXPECT_FALSE(state.drivesEnabled);
                } else {
                    EXPECT_EQ(state.outputs, endOutputs);
                }
                // The move held when the wait gave up was commanded (and is
                // in the record) after the break.
                EXPECT_LE(first.size(), m_CutWhenArmed + (what == EBreak::Stall ? 1 : 0));
                std::string work;
                RegGetString("WORK", work);
                if (!job.continues) {
                    EXPECT_EQ(work, "");
                    continue;
                }
                EXPECT_NE(work, "");

                // The operator homes the machine after a stall (Home has
                // homed it already), then Continue, going back no records;
                // a combined job stopped in its isolation goes on to mill.
                const CItem underWay = first.empty() ? CItem{} : first.back();
                ArmAt(0, what, job);
                m_Sim.HoldMotion(false);
                if (what == EBreak::Stall) {
                    CommandRouter().Dispatch(ID_MACHINE_HOME);
                    EXPECT_EQ(g_AbortFlag, 0);
                }
                AnswerEveryDialog();
                boxes = TestHost().BoxTexts().size();
                EXPECT_TRUE(CommandRouter().Dispatch(ID_MACHINE_CONTINUE));
                EXPECT_EQ(g_AbortFlag, 0);
                EXPECT_EQ(BoxesSince(boxes), done);
                ExpectEachCutOnce(expected, CutSoFar(job), first.empty() ? nullptr : &underWay);
            }
        }
    }
}

// Machine > Home pressed at each of the last commands of a job, while the
// job lifts the tool and takes the table home after its last item: once
// every item is cut the job is done, and the operator reads one message,
// the completion; a Home that stopped the job in its last wait says so,
// alone. Never both. The status pane does not keep saying that the machine
// homes once the homing has ended.
TEST_P(JobInterruptionTest, HomeAfterTheLastItemLeavesOneMessage)
{
    for (const CJobCase& job : {kJobs[0], kJobs[3], kJobs[4]}) {
        SCOPED_TRACE(job.name);
        ArmAt(0, EBreak::Home, job);
        RunFresh(job);
        ASSERT_EQ(g_AbortFlag, 0);
        const std::vector<CItem> expected = CutSoFar(job);
        const std::size_t heard = m_Sim.Log().size();
        const std::string done = LoadResString(job.doneText);
        const std::string homeText = LoadResString(
            job.continues ? IDS_JOB_INTERRUPTED_BY_HOME : IDS_OUTLINE_INTERRUPTED_BY_HOME);
        int completions = 0;
        // The last sixth of the job's commands: its last items, the lift and
        // the way home.
        const std::size_t step = std::max<std::size_t>(1, heard / 6 / 40);
        for (std::size_t point = heard - heard / 6; point < heard; point += step) {
            SCOPED_TRACE("Home after " + std::to_string(point) + " of " + std::to_string(heard));
            ArmAt(point, EBreak::Home, job);
            const std::size_t boxes = TestHost().BoxTexts().size();
            RunFresh(job);
            if (!m_Armed)
                continue;
            if (!EachOnce(expected, CutSoFar(job)))
                continue;
            const std::vector<std::string> shown = BoxesSince(boxes);
            ASSERT_EQ(shown.size(), 1u) << (shown.size() > 1 ? shown[0] + " / " + shown[1] : "");
            EXPECT_TRUE(shown[0] == done || shown[0] == homeText) << shown[0];
            completions += shown[0] == done ? 1 : 0;
            EXPECT_NE(g_StatusText, LoadResString(IDS_HOMING));
        }
        EXPECT_GT(completions, 0);
    }
    // Machine > Home with no job: the pane's "Homing" goes with the homing.
    g_AbortFlag = 0;
    CommandRouter().Dispatch(ID_MACHINE_HOME);
    EXPECT_EQ(g_AbortFlag, 0);
    EXPECT_NE(g_StatusText, LoadResString(IDS_HOMING));
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, JobInterruptionTest,
                         ::testing::Values(Kind::Ascii, Kind::Binary), ProtocolName);

}  // namespace

namespace {

// The controller lost (its line hung up, or silent) at each command from
// the start of a job up to its first tool prompt: once the link has failed,
// no tool change is asked of the operator, and the one message is the lost
// controller's.
TEST_P(JobInterruptionTest, NoToolPromptAfterTheControllerIsLost)
{
    for (const CJobCase& job : {kJobs[0], kJobs[1], kJobs[3], kJobs[4]}) {
        SCOPED_TRACE(job.name);
        // Where the first prompt comes: the controller has heard that many
        // commands.
        std::size_t promptAt = 0;
        auto answerNoting = [&] {
            TestHost().DropQueuedDialogs();
            for (int i = 0; i < 8; ++i)
                TestHost().QueueDialog([&](CDialog& dlg) {
                    if (dlg.TemplateId() == IDD_PROBE_TEST)
                        g_ProbeTestDlg.m_Success = 1;
                    if (dlg.TemplateId() == IDD_PLUNGE_SPEED && promptAt == 0) {
                        Settle();
                        promptAt = m_Sim.Log().size();
                    }
                    dlg.PressButton(IDOK);
                });
        };
        auto prompts = [] {
            const std::vector<unsigned>& shown = TestHost().DialogsShown();
            return std::count(shown.begin(), shown.end(), IDD_PLUNGE_SPEED);
        };
        TestHost().OnPump(nullptr);
        answerNoting();
        m_Sim.ClearLog();
        CommandRouter().Dispatch(job.command);
        ASSERT_GT(promptAt, 0u);

        // Points spread over the start, and every one of the last commands
        // before the prompt, which the tool change itself sends.
        std::vector<std::size_t> points;
        for (std::size_t point = 1; point + 8 < promptAt; point += promptAt / 16 + 1)
            points.push_back(point);
        for (std::size_t point = promptAt > 8 ? promptAt - 8 : 1; point <= promptAt; ++point)
            points.push_back(point);
        for (const bool silent : {false, true}) {
            for (const std::size_t point : points) {
                SCOPED_TRACE(std::string(silent ? "silent" : "hung up") + " after " +
                             std::to_string(point) + " commands");
                Connect(GetParam());
                g_PortState = 0;
                g_AbortFlag = 0;
                SetUpSurface();
                std::ptrdiff_t promptsWhenLost = -1;
                TestHost().OnPump([&](int) {
                    if (promptsWhenLost >= 0)
                        return;
                    Settle();
                    if (m_Sim.Log().size() < point)
                        return;
                    promptsWhenLost = prompts();
                    if (silent)
                        m_Sim.DropNext(1 << 30);
                    else
                        m_Sim.HangUpOnNextFrame();
                });
                answerNoting();
                const std::size_t boxes = TestHost().BoxTexts().size();
                CommandRouter().Dispatch(job.command);
                TestHost().OnPump(nullptr);
                if (promptsWhenLost < 0)
                    continue;
                EXPECT_EQ(prompts(), promptsWhenLost);
                EXPECT_EQ(BoxesSince(boxes),
                          std::vector<std::string>{LoadResString(IDS_MACHINE_LOST_SPINDLE_UNCONFIRMED)});
            }
        }
        Connect(GetParam());
        g_PortState = 0;
        g_AbortFlag = 0;
        SetUpSurface();
    }
}

}  // namespace
