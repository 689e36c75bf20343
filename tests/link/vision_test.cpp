// The camera work against the simulated ASCII controller: the CCD offset,
// the origin adjustment's match, the calibration hole stopped at every
// step, the drill-point samples, the measuring keys and the manual
// locating-hole search.
#include "link_fixture.h"
#include "machine_end_checks.h"

#include "geometry/board_orientation.h"
#include "geometry/registration.h"
#include "machining/camera_offset_dlg.h"
#include "machining/homing.h"
#include "machining/hole_text.h"
#include "machining/measure_keys.h"
#include "machining/number_input_dlg.h"
#include "machining/position_dlg.h"
#include "machining/locating_holes.h"
#include "link/job_codes.h"
#include "machining/machine_setup.h"
#include "machining/vision.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "records/panel_layout.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/registry.h"
#include "settings/vision_targets.h"
#include "sim_camera.h"
#include "ui/cmd_ui.h"
#include "ui/edit_wnd.h"
#include "view/velm_view.h"
#include "view/hole_text_walk.h"

#include <cmath>
#include <functional>
#include <memory>

namespace {

using Kind = CControllerSimulator::Kind;
using Lines = std::vector<std::string>;

std::int32_t RegLong(const char* name)
{
    std::int32_t value = -1;
    RegGetLong(name, value);
    return value;
}

// A text window holding `lines`, made as the program makes it.
void FillWindow(CEditWnd& window, const Lines& lines)
{
    window.CreateOnce("text");
    for (const std::string& line : lines)
        window.Edit().WriteLine(line);
}

class VisionTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        Connect(Kind::Ascii);
    }
    void At(std::int32_t x, std::int32_t y)
    {
        m_Sim.SetPosition(0, x);
        m_Sim.SetPosition(1, y);
    }
};

// The scripted camera over the simulated table.
class CSimCameraSource : public CCameraSource {
public:
    explicit CSimCameraSource(CControllerSimulator& sim) : m_Sim(sim) {}
    bool HoleOffset(double* dx, double* dy) override
    {
        const auto state = m_Sim.GetState();
        const CCameraOffset offset = ReadCameraOffset();
        return camera.HoleOffset(state.position[0], state.position[1], offset.x, offset.y, dx, dy);
    }
    CSimCamera camera;

private:
    CControllerSimulator& m_Sim;
};

}  // namespace

TEST_F(VisionTest, TheCcdOffsetIsTheCalibrationHoleLessTheCameraPosition)
{
    RegSetLongValue("x1", 5000);
    RegSetLongValue("y1", 6000);
    At(1000, 2000);
    TestHost().QueueAnswer(IDNO);
    EXPECT_EQ(ResetCcdOffset(), 0);
    EXPECT_EQ(RegLong("AX"), -1);
    TestHost().QueueAnswer(IDYES);
    EXPECT_EQ(ResetCcdOffset(), 1);
    EXPECT_EQ(RegLong("AX"), 4000);
    EXPECT_EQ(RegLong("AY"), 4000);
    // Without a camera the program says that the picture's centre is taken.
    EXPECT_EQ(g_StatusText, LoadResString(IDS_NO_CAMERA));

    // A position reply that comes late is waited for: the offset is taken
    // where the camera stands. Before, the operator's Yes stored nothing,
    // and nothing said so.
    ReadPositionReply(20);
    At(1500, 2500);
    m_Sim.DelayNextReply(300);
    TestHost().QueueAnswer(IDYES);
    EXPECT_EQ(ResetCcdOffset(), 1);
    EXPECT_EQ(RegLong("AX"), 3500);
    EXPECT_EQ(RegLong("AY"), 3500);
}

TEST_F(VisionTest, TheOriginAdjustsOnAMatchAndKeepsItsCorrectionOtherwise)
{
    FillWindow(g_MeasureDataWnd, {"%", "T1C0.8", "X1.000Y1.000"});
    COwnedList<CLayoutBlock> blocks;
    blocks.push_back(std::make_unique<CLayoutBlock>(0, 0, 2000, 2000));
    StoreCameraOffset(0, 0);
    CMachineViewHooks hooks;
    hooks.connect = [] { return 1; };
    hooks.startTimer = hooks.stopTimer = [] {};
    const auto matchAt = [&](std::int32_t x, std::int32_t y) {
        At(x, y);
        TestHost().QueueDialog(
            [](CDialog& d) { dynamic_cast<CAdjustOriginDlg&>(d).OnMatchHole(); }, IDD_ADJUST_ORIGIN);
        CDrillTextWalk measure(g_MeasureDataWnd);
        AdjustOrigin(measure, blocks, hooks);
    };
    // The hole at 1000 mil: 5080 pulses; the camera sees it 100 pulses off.
    g_CameraOffsetX = 3.0f;
    matchAt(5180, 5080);
    EXPECT_EQ(TestHost().BoxTexts().back(), "Adjust Ok !");
    EXPECT_NEAR(g_CameraOffsetX, 100.0 / 5.08, 1e-3);
    EXPECT_NEAR(g_CameraOffsetY, 0.0, 1e-3);

    const float keptX = g_CameraOffsetX;
    matchAt(5080 + 401, 5080);
    EXPECT_EQ(TestHost().BoxTexts().back(), "Adjust Fail !");
    EXPECT_FLOAT_EQ(g_CameraOffsetX, keptX);

    // Holes 50 mil apart, both within the radius: the camera's is the one
    // nearest it, 20 pulses off the second, not the first one read, 274
    // pulses off.
    g_MeasureDataWnd.Edit().ClearAll();
    FillWindow(g_MeasureDataWnd, {"%", "T1C0.8", "X1.000Y1.000", "X1.050Y1.000"});
    matchAt(5334 + 20, 5080);
    EXPECT_EQ(TestHost().BoxTexts().back(), "Adjust Ok !");
    EXPECT_NEAR(g_CameraOffsetX, 20.0 / 5.08, 1e-3);
}

// STOP after any command of the calibration hole: nothing more goes to the
// controller after it but the machine's stop, which leaves the spindle and
// the drives off whatever the hole had switched on.
TEST_F(VisionTest, TheCalibrationHoleSendsNothingButTheStopAfterStop)
{
    m_Sim.ClearLog();
    SendMachineStop();
    const std::vector<std::string> stop = SettledLog();
    m_Sim.SetSurface(5000);
    g_ZTop = 10.0f;
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(DrillCalibrationHole(ECalibrationHole::LensCalibration, &x, &y));
    EXPECT_EQ(RegLong("x1"), x);
    // A whole run, noting the first pump after each command the controller
    // heard: STOP is pressed there in the runs below, once per command.
    m_Sim.ClearLog();
    std::vector<int> stops;
    NoteStopPoints(stops);
    ASSERT_TRUE(DrillCalibrationHole(ECalibrationHole::AdjustOrigin, &x, &y));
    ASSERT_GT(stops.size(), 5u);
    for (int stopAt : stops) {
        SCOPED_TRACE(stopAt);
        m_Sim.ClearLog();
        std::size_t heard = 0;
        const int before = TestHost().Pumps();
        TestHost().OnPump([&, stopAt, before](int n) {
            if (n - before == stopAt) {
                heard = SettledLog().size();
                g_AbortFlag = 1;
            }
        });
        EXPECT_FALSE(DrillCalibrationHole(ECalibrationHole::AdjustOrigin, &x, &y));
        const std::vector<std::string> log = SettledLog();
        ASSERT_GE(log.size(), heard);
        EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(heard), log.end()), stop);
        g_AbortFlag = 0;
    }
}

// The operator chooses Tool change while the calibration hole's spindle
// runs up to speed, as the window would let them while it serves the
// window. The run's waits hold the main window's input off, so the choice
// never reaches the program: the one hole is drilled where the run says it
// was, by a turning tool. Before, the tool change ran inside the wait: it
// stopped the spindle and took the table to the front, and the plunge went
// into the board there with the tool standing.
class CalibrationHoleTest : public LinkTest, public testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        Connect(GetParam());
        // As the connection's controller set-up leaves the binary link.
        g_BinLink.SetAbsoluteMode(1);
    }
};

TEST_P(CalibrationHoleTest, TheOperatorsCommandsWaitTillItIsDrilled)
{
    m_Sim.SetSurface(5000);
    m_Sim.SetDrillLevel(5001);
    g_ZTop = 10.0f;
    // A model that changes its tools at the front of the table.
    g_MachineModel = LoadResString(IDS_KX1100);
    g_ToolChangePosition = 1;
    CVelmDoc doc;
    CVelmView view(doc);
    bool chosen = false, heldThroughout = true;
    TestHost().OnPump([&](int) {
        Settle();
        if (!Host().IsMainWindowEnabled())
            return;
        heldThroughout = false;
        if (!chosen && m_Sim.GetState().spindleOn) {
            chosen = true;
            view.m_Commands.Run(ID_MACHINE_TOOL_CHANGE);
        }
    });
    std::int32_t x = 0, y = 0;
    const bool drilled = DrillCalibrationHole(ECalibrationHole::LensCalibration, &x, &y);
    TestHost().OnPump(nullptr);
    Settle();
    EXPECT_TRUE(drilled);
    EXPECT_TRUE(heldThroughout);
    EXPECT_TRUE(Host().IsMainWindowEnabled());
    const auto holes = m_Sim.DrilledPositions();
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0][0], x);
    EXPECT_EQ(holes[0][1], y);
    TestHost().DropQueuedDialogs();
}

// The machine's own faults while the calibration hole's spindle turns: the
// hole is not taken, the operator is told once, and the machine is left
// stopped. Its position is what the camera's offset is measured from: one
// read after a reset lies in a frame the next homing moves. Before, the
// hole said it was drilled after a reset on both controllers, and after an
// emergency stop or a limit switch on the ASCII one, with its drives on.
TEST_P(CalibrationHoleTest, AFaultInTheHoleStopsItWithOneMessageAndTakesNoPosition)
{
    g_ZTop = 10.0f;
    std::vector<CMachineFault> faults = MachineFaults();
    std::erase_if(faults, [](const CMachineFault& fault) { return fault.message == 0; });
    for (const CMachineFault& c : faults) {
        // Early in the spindle's run-up, at its end, and in the plunge.
        for (int at : {1, 4, 9}) {
            SCOPED_TRACE(std::string(c.name) + " at the spindle's pump " + std::to_string(at));
            m_Sim.SetEmergencyStop(false);
            Connect(GetParam());
            g_PortState = 0;
            if (GetParam() == Kind::Binary)
                ResetController();
            m_Sim.SetSurface(5000);
            m_Sim.SetDrillLevel(5001);
            m_Sim.ClearDrilledPositions();
            RegSetLongValue("x1", -7);
            RegSetLongValue("y1", -7);
            bool given = false;
            int spindlePumps = 0;
            // Moves that take a while, so the waits pump while the spindle
            // turns.
            m_Sim.SetTimeScale(0.02);
            TestHost().OnPump([&](int) {
                Settle();
                if (!given && m_Sim.GetState().spindleOn && ++spindlePumps == at) {
                    given = true;
                    c.give(m_Sim);
                }
            });
            const std::size_t boxes = TestHost().BoxTexts().size();
            DrillLensCalibrationHole();
            TestHost().OnPump(nullptr);
            m_Sim.SetTimeScale(0.0);
            ASSERT_TRUE(given);
            EXPECT_EQ(g_AbortFlag, 1);
            EXPECT_EQ(RegLong("x1"), -7);
            EXPECT_EQ(RegLong("y1"), -7);
            const std::vector<std::string> texts = TestHost().BoxTexts();
            ASSERT_EQ(texts.size(), boxes + 1);
            ExpectToldOf(c, texts.back());
            Settle();
            ExpectMachineOff(m_Sim);
            TestHost().DropQueuedDialogs();
        }
    }
    m_Sim.SetEmergencyStop(false);
    g_AbortFlag = 0;
    ReleaseMachineHalt();
}

INSTANTIATE_TEST_SUITE_P(BothControllers, CalibrationHoleTest, testing::Values(Kind::Ascii, Kind::Binary));

TEST_F(VisionTest, SamplesTakeTheHoleTheCameraSeesAndStopAt18Sets)
{
    CSimCameraSource source(m_Sim);
    g_CameraSource = &source;
    StoreCameraOffset(100, 0);
    At(5000, 5000);
    // The camera looks at (5100, 5000) and sees a hole 50 and 10 pulses off:
    // the target is where that hole lies.
    source.camera.holes.push_back({5150.0, 5010.0});
    RecordVisionTarget(CDPoint(1000.0, 2000.0));
    g_CameraSource = nullptr;
    EXPECT_EQ(g_TargetCount, 1);
    EXPECT_NEAR(g_TargetPoints[0].x, 5080.0, 1e-3);
    EXPECT_NEAR(g_TargetPoints[1].x, 5150.0, 1e-9);
    EXPECT_NEAR(g_TargetPoints[1].y, 5010.0, 1e-9);
    double stored = 0.0;
    RegGetDouble("TC_x1", stored);
    EXPECT_EQ(stored, 5150.0);

    int mode = 0;
    g_TargetCount = 18;
    EXPECT_EQ(StartDrillSampling(&mode), 0);
    EXPECT_EQ(TestHost().BoxTexts().back(), "Out of 18 sets !");
    EXPECT_EQ(mode, 0);
    ClearVisionData();
    EXPECT_EQ(StartDrillSampling(&mode), 1);
    EXPECT_EQ(mode, 1);
}

// The camera's offset is taken from the hole where the camera shows it, as
// every target is: the camera (mounted 3000, -2000 pulses from the spindle)
// jogged near the calibration hole but not centred on it. Before, the
// picture's centre was taken, and every later target, preview and origin
// adjustment was off by what the centring missed.
TEST_F(VisionTest, TheCcdOffsetIsTakenFromTheHoleWhereTheCameraShowsIt)
{
    CSimCameraSource source(m_Sim);
    g_CameraSource = &source;
    source.camera.holes.push_back({20000.0, 15000.0});
    RegSetLongValue("x1", 20000);
    RegSetLongValue("y1", 15000);
    const struct {
        const char* way;
        std::function<void()> take;
    } ways[] = {
        {"CCD offset command",
         [] {
             TestHost().QueueAnswer(IDYES);
             EXPECT_EQ(ResetCcdOffset(), 1);
         }},
        {"Get Offset of the Adjust Origin window",
         [] {
             CAdjustOriginDlg dialog;
             dialog.m_HoleX = 20000;
             dialog.m_HoleY = 15000;
             dialog.OnGetOffset();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // The source looks through the offset stored so far: the true one.
        StoreCameraOffset(3000, -2000);
        At(20000 - 3000 + 37, 15000 + 2000 - 25);
        way.take();
        EXPECT_EQ(ReadCameraOffset().x, 3000);
        EXPECT_EQ(ReadCameraOffset().y, -2000);
    }
    g_CameraSource = nullptr;
}

// A target is where the machine stands when it is taken: a position reply
// that comes late is waited for. The last poll's position, taken over
// another place, was kept as the target, and every job aligned to it.
TEST_F(VisionTest, ATargetWhosePositionComesBackLateIsTakenWhereTheMachineStands)
{
    StoreCameraOffset(100, 0);
    At(1000, 1000);
    ASSERT_TRUE(ReadPositionReply(20));
    At(5000, 5000);
    m_Sim.DelayNextReply(300);
    RecordVisionTarget(CDPoint(1000.0, 2000.0));
    EXPECT_EQ(g_TargetCount, 1);
    EXPECT_NEAR(g_TargetPoints[1].x, 5100.0, 1e-9);
    EXPECT_NEAR(g_TargetPoints[1].y, 5000.0, 1e-9);
    ClearVisionData();
}

// The alignment turns and moves the board, it never stretches it: a target
// no such board can have is refused, and the jobs keep the ones taken. The
// board lies on the table turned 3 degrees; each target is a hole picked in
// the view and where the machine stands when it is taken. Before, every one
// was taken: the camera left over the last hole turned every later job by
// tens of degrees, the first target's hole taken again by any angle.
TEST_F(VisionTest, ATargetTheBoardCannotHaveIsRefusedAndTheJobsKeepTheOnesTaken)
{
    StoreCameraOffset(0, 0);
    const double turn = 3.0 * M_PI / 180.0;
    // Where a board hole (mil) lies on the table, in pulses.
    const auto onTable = [&](const CDPoint& hole) {
        const double x = (hole.x - 1000.0) * g_PulsesPerMil, y = (hole.y - 1000.0) * g_PulsesPerMil;
        return CDPoint(7000.0 + x * std::cos(turn) - y * std::sin(turn), 6000.0 + x * std::sin(turn) + y * std::cos(turn));
    };
    const CDPoint first(1000.0, 1000.0), second(3000.0, 1000.0), third(1000.0, 2500.0), fourth(2800.0, 2700.0);
    struct Step {
        const char* what;
        CDPoint hole, machine;
        bool taken;
    } steps[] = {
        {"the first target", first, onTable(first), true},
        {"the camera left over the first hole", second, onTable(first), false},
        {"the first target's hole again", first, onTable(first) + CDPoint(2.0, -1.0), false},
        {"a second target over its hole", second, onTable(second) + CDPoint(1.5, -2.0), true},
        {"the camera left over the second hole", third, onTable(second), false},
        {"the camera over the hole beside the one picked", third, onTable(third + CDPoint(100.0, 0.0)), false},
        {"a third target over its hole", third, onTable(third), true},
        {"a fourth one a few mil off", fourth, onTable(fourth) + CDPoint(20.0, 15.0), true},
    };
    int taken = 0;
    for (const Step& step : steps) {
        const std::size_t boxes = TestHost().Boxes().size();
        At(std::int32_t(std::lround(step.machine.x)), std::int32_t(std::lround(step.machine.y)));
        RecordVisionTarget(step.hole);
        taken += step.taken ? 1 : 0;
        EXPECT_EQ(g_TargetCount, taken) << step.what;
        EXPECT_EQ(RegLong("TargetCount"), taken) << step.what;
        EXPECT_EQ(TestHost().Boxes().size(), boxes + (step.taken ? 0 : 1)) << step.what;
    }
    // Every hole of the board goes where it lies on the table.
    for (const CDPoint& hole : {first, second, third, fourth, CDPoint(500.0, 4000.0), CDPoint(4000.0, 300.0)}) {
        CDPoint p(hole.x * g_PulsesPerMil, hole.y * g_PulsesPerMil);
        AlignTransformPoint(&p);
        const CDPoint want = onTable(hole);
        EXPECT_LT(std::hypot(p.x - want.x, p.y - want.y), 25.0) << hole.x << ", " << hole.y;
    }
    ClearVisionData();
}

// ---- Measuring and teach keys ----

class MeasureKeysTest : public VisionTest {
protected:
    void SetUp() override
    {
        VisionTest::SetUp();
        keys.pointA = &a;
        keys.pointB = &b;
        keys.pointC = &c;
        keys.drillSize = &size;
        keys.layout = &layout;
        g_TaughtCorners = CTaughtCorners{};
    }
    CDPoint a, b, c;
    float size = 0.0f;
    CPanelLayout layout;
    CMeasureKeyView keys;
    int speed = 0;
};

TEST_F(MeasureKeysTest, PointsSpeedsAndStrayCodes)
{
    At(1000, 2000);
    MeasureKey(0x001, &speed, keys);
    MeasureKey(0x001, &speed, keys);
    EXPECT_EQ(g_StatusText, "Point A(5,10) mm , Distance 0 mm");
    g_UnitSelector = 2;
    At(1300, 2400);
    MeasureKey(0x001, &speed, keys);
    EXPECT_EQ(g_StatusText, "Point A(1300,2400) pulse , Distance 500 pulse");
    MeasureKey(0x004, &speed, keys);
    EXPECT_EQ(g_StatusText, "Point C(1300,2400) pulse");
    MeasureKey(0x040, &speed, keys);
    EXPECT_EQ(speed, 2);
    EXPECT_EQ(g_StatusText, "Jog Speed 5");
    // Two buttons at once, or none of the ten: nothing.
    MeasureKey(0x003, &speed, keys);
    MeasureKey(0x400, &speed, keys);
    EXPECT_EQ(g_StatusText, "Jog Speed 5");
}

TEST_F(MeasureKeysTest, ABorderTeachRebuildsTheLayoutAsOneCopy)
{
    layout.m_BlockList.push_back(std::make_unique<CLayoutBlock>(0, 0, 10, 10));
    layout.m_BlockList.push_back(std::make_unique<CLayoutBlock>(20, 0, 30, 10));
    layout.m_OutlinePoints.push_back(std::make_unique<POINT>(POINT{7, 7}));
    StoreCameraOffset(508, 0);  // 100 mil
    // The right-bottom corner first, then the left-top: the order does not
    // matter.
    At(5080, 508);
    MeasureKey(0x100, &speed, keys);
    At(508, 2540);
    MeasureKey(0x200, &speed, keys);
    EXPECT_EQ(g_StatusText, "Setup Right-Bottom Border !");
    ASSERT_EQ(layout.m_BlockList.size(), 1u);
    const CLayoutBlock& block = *layout.m_BlockList.front();
    // Pulses become mil in single precision: a mil either way.
    EXPECT_NEAR(g_BoardMinX, 200, 1);
    EXPECT_NEAR(g_BoardMinY, 100, 1);
    EXPECT_NEAR(g_BoardMaxX, 1100, 1);
    EXPECT_NEAR(g_BoardMaxY, 500, 1);
    EXPECT_EQ(block.m_RefCentre, CDPoint((g_BoardMinX + g_BoardMaxX) / 2, (g_BoardMinY + g_BoardMaxY) / 2));
    EXPECT_EQ(block.m_Centre, block.m_RefCentre);
    EXPECT_EQ(block.m_Outline, &layout.m_OutlinePoints);
    ASSERT_EQ(layout.m_OutlinePoints.size(), 7u);
    EXPECT_NEAR(layout.m_OutlinePoints[0]->x, -450, 1);
    EXPECT_NEAR(layout.m_OutlinePoints[0]->y, -200, 1);
    EXPECT_NEAR(layout.m_OutlinePoints[6]->y, 200, 1);
}

TEST_F(MeasureKeysTest, DrillPointsJoinTheirSizesToolOrANewlyNumberedOne)
{
    // Without a board copy there is nowhere to put the point.
    EXPECT_EQ(RecordDrillPoint(keys), 0);
    EXPECT_TRUE(g_HoleList.empty());
    layout.m_BlockList.push_back(std::make_unique<CLayoutBlock>(0, 0, 1000, 1000));
    for (int n : {1, 4}) {
        auto tool = std::make_unique<CDrillTool>();
        tool->toolNumber = n;
        tool->diameter = 20.0f * n;
        g_HoleList.push_back(std::move(tool));
    }
    // Cancel: nothing recorded, the size still to be asked.
    TestHost().QueueDialog([](CDialog& d) {
        d.SetDlgItemText(IDC_NI_VALUE, "0.8");
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(RecordDrillPoint(keys), 0);
    EXPECT_EQ(size, 0.0f);
    // No size of nothing, below nothing or past what a size holds.
    for (const char* typed : {"", "0", "-1", "inf", "1e39"}) {
        TestHost().QueueDialog([typed](CDialog& d) {
            d.SetDlgItemText(IDC_NI_VALUE, typed);
            d.PressButton(IDOK);
        });
        EXPECT_EQ(RecordDrillPoint(keys), 0) << typed;
        EXPECT_EQ(size, 0.0f) << typed;
    }
    TestHost().QueueDialog([](CDialog& d) {
        d.SetDlgItemText(IDC_NI_VALUE, "0.8");
        d.PressButton(IDOK);
    });
    At(1016, 2032);
    ASSERT_EQ(RecordDrillPoint(keys), 1);
    At(2032, 2032);
    ASSERT_EQ(RecordDrillPoint(keys), 1);
    ASSERT_EQ(g_HoleList.size(), 3u);
    const CDrillTool& made = *g_HoleList.back();
    EXPECT_EQ(made.toolNumber, 5);
    EXPECT_EQ(made.mode, 1);
    EXPECT_EQ(made.holes.size(), 2u);
    EXPECT_FLOAT_EQ(g_ToolSizes[5], 0.8f * 39.37f);
    // Mirrored about the copy's centre line (y 500): 400 mil up becomes 600.
    EXPECT_NEAR(made.holes[0]->x, 200.0, 1e-3);
    EXPECT_NEAR(made.holes[0]->y, 600.0, 1e-3);
    Lines text;
    for (int n = 0; n < g_MeasureDataWnd.Edit().GetLineCount(); ++n)
        text.push_back(g_MeasureDataWnd.Edit().GetLineText(n));
    const int tableY = static_cast<int>(g_PulsesPerMil * g_TableHeight);
    char y[32];
    std::snprintf(y, sizeof y, "%.3f", (tableY - 2032) / 200.0f);
    EXPECT_EQ(text, (Lines{";Size=0.8 mm", "T5C0.8", std::string("X5.080Y") + y,
                           std::string("X10.160Y") + y}));
}

// ---- The manual locating-hole search ----

namespace {

CMachineViewHooks QuietHooks()
{
    CMachineViewHooks hooks;
    hooks.home = [] {};
    hooks.connect = [] { return 1; };
    hooks.startTimer = hooks.stopTimer = [] {};
    return hooks;
}

}  // namespace

TEST_F(VisionTest, TheSearchHoldsAtEachHoleAndGivesTheJobCodeBackOnEveryWayOut)
{
    // Never shown: nothing happens, and the machine commands come back.
    g_JobCode = 20;
    CDrillTextWalk holes(g_HoleDataWnd, CDrillTextWalk::EUnit::Millimetres);
    RunLocatingHoleSearch(holes, QuietHooks());
    EXPECT_EQ(g_JobCode, 0);

    // In millimetres: 1000, 2000 and 3000 mil along y = 1000 mil.
    FillWindow(g_HoleDataWnd, {"%", "T30C1.25", "X25.4Y25.4", "X50.8Y25.4", "X76.2Y25.4"});
    g_JobCode = 20;
    RunLocatingHoleSearch(holes, QuietHooks());
    EXPECT_EQ(TestHost().BoxTexts(), (Lines{"Next Hole", "Next Hole", "Next Hole"}));
    EXPECT_EQ(g_PositionDlg.Caption(), "Count: 3");
    EXPECT_EQ(g_JobCode, 0);
    Settle();
    Lines moves;
    for (const std::string& line : m_Sim.Log())
        if (line.rfind("33 MA", 0) == 0)
            moves.push_back(line);
    EXPECT_EQ(moves, (Lines{"33 MA5080.0,5080.0", "33 MA10160.0,5080.0", "33 MA15240.0,5080.0",
                            "33 MA0.0,0.0"}));

    // STOP during the walk: the code goes back to 0 all the same.
    g_JobCode = 20;
    TestHost().OnPump([](int) { g_AbortFlag = 1; });
    RunLocatingHoleSearch(holes, QuietHooks());
    EXPECT_EQ(g_JobCode, 0);
    EXPECT_FALSE(g_HoleDataWnd.Edit().GetReadOnly());
    g_AbortFlag = 0;
}

// The machine's own faults while the search shows the operator its holes:
// at the first hole, or on the way to the second. The walk ends there with
// one message and the machine stopped. Before, it went on in the frame the
// fault left, and showed the operator every later hole where it does not
// lie, as though the board were misplaced.
using LocatingHoleSearchTest = CalibrationHoleTest;

TEST_P(LocatingHoleSearchTest, AFaultOnTheWayEndsTheWalkWithOneMessage)
{
    FillWindow(g_HoleDataWnd, {"%", "T30C1.25", "X25.4Y25.4", "X50.8Y25.4", "X76.2Y25.4", "X76.2Y50.8"});
    CDrillTextWalk holes(g_HoleDataWnd, CDrillTextWalk::EUnit::Millimetres);
    std::vector<CMachineFault> faults = MachineFaults();
    std::erase_if(faults, [](const CMachineFault& fault) {
        return fault.message == 0 || std::string(fault.name).find("plunge") != std::string::npos;
    });
    for (const CMachineFault& c : faults) {
        for (const bool atTheHole : {true, false}) {
            // A limit switch trips on the move after it is set: set at the
            // first hole, that is the way to the second.
            if (!atTheHole && std::string(c.name).find("limit") != std::string::npos)
                continue;
            SCOPED_TRACE(std::string(c.name) + (atTheHole ? " at the first hole" : " on the way to the second"));
            m_Sim.SetEmergencyStop(false);
            Connect(GetParam());
            g_PortState = 0;
            if (GetParam() == Kind::Binary)
                ResetController();
            g_AbortFlag = 0;
            ReleaseMachineHalt();
            int shown = 0;
            TestHost().OnBox([&](const std::string& text) {
                if (text == "Next Hole" && ++shown == 1 && atTheHole)
                    c.give(m_Sim);
            });
            // Moves that take a while, so the way to the second hole pumps.
            m_Sim.SetTimeScale(0.2);
            bool given = atTheHole;
            TestHost().OnPump([&](int) {
                Settle();
                const auto state = m_Sim.GetState();
                if (!given && shown == 1 && (state.moving[0] || state.moving[1])) {
                    given = true;
                    c.give(m_Sim);
                }
            });
            const std::size_t boxes = TestHost().BoxTexts().size();
            g_JobCode = JOB_FIND_LOCATING_HOLES;
            RunLocatingHoleSearch(holes, QuietHooks());
            EndMachineJob();
            TestHost().OnPump(nullptr);
            TestHost().OnBox(nullptr);
            m_Sim.SetTimeScale(0.0);
            ASSERT_TRUE(given);
            EXPECT_EQ(g_JobCode, 0);
            EXPECT_EQ(g_AbortFlag, 1);
            const std::vector<std::string> all = TestHost().BoxTexts();
            const std::vector<std::string> texts(all.begin() + static_cast<long>(boxes), all.end());
            ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
            EXPECT_EQ(texts[0], "Next Hole");
            ExpectToldOf(c, texts[1]);
            Settle();
            ExpectMachineOff(m_Sim);
        }
    }
    m_Sim.SetEmergencyStop(false);
    g_AbortFlag = 0;
    ReleaseMachineHalt();
}

INSTANTIATE_TEST_SUITE_P(BothControllers, LocatingHoleSearchTest, testing::Values(Kind::Ascii, Kind::Binary));

// ---- The Adjust Origin window's buttons ----

TEST_F(VisionTest, AdjustOriginButtonsOffsetMatchMoveAndClose)
{
    CAdjustOriginDlg dialog;
    StoreCameraOffset(300, 400);
    // Match right after opening: the stored offset stands, the matched
    // position is the current one.
    At(7000, 8000);
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDC_AO_MATCH_HOLE); }, IDD_ADJUST_ORIGIN);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_HoleX, 300);
    EXPECT_EQ(dialog.m_CamX, 0);
    EXPECT_EQ(dialog.m_MatchX, 7000);
    EXPECT_EQ(dialog.m_MatchY, 8000);

    // Get Offset with the camera right over the drilled hole: no offset.
    dialog.m_HoleX = 7000;
    dialog.m_HoleY = 8000;
    dialog.OnGetOffset();
    EXPECT_EQ(ReadCameraOffset().x, 0);
    EXPECT_EQ(ReadCameraOffset().y, 0);

    // Move goes by minus the offset, but not past the table's zero.
    StoreCameraOffset(300, 9000);
    m_Sim.ClearLog();
    dialog.OnMove();
    StoreCameraOffset(300, 400);
    dialog.OnMove();
    Settle();
    Lines moves;
    for (const std::string& line : m_Sim.Log())
        if (line.find(" MR") != std::string::npos || line.find(" SP") != std::string::npos)
            moves.push_back(line);
    // At the window's 30 mm/s on every axis.
    EXPECT_EQ(moves, (Lines{"66 SP6000.0,6000.0,6000.0", "66 SP6000.0,6000.0,6000.0",
                            "66 MR-300.0,-400.0,0.0"}));

    // The close box stops the machine and ends the window as cancelled.
    m_Sim.ClearLog();
    g_JobCode = 3;
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDCANCEL); }, IDD_ADJUST_ORIGIN);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(g_AbortFlag);
    EXPECT_EQ(g_JobCode, 0);
    Settle();
    const Lines stop = m_Sim.Log();
    ASSERT_GE(stop.size(), 3u);
    EXPECT_EQ(stop[0].substr(3), "ST");
    EXPECT_EQ(stop[1], "22 O70");
    // STOP pending: a jog press only closes the window.
    m_Sim.ClearLog();
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDC_AO_X_PLUS_FAR); }, IDD_ADJUST_ORIGIN);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    Settle();
    EXPECT_TRUE(m_Sim.Log().empty());
    g_AbortFlag = 0;
}

// ---- From the view ----

TEST_F(VisionTest, TheViewsCameraItemsWantAnIdleConnectedMachine)
{
    CVelmDoc doc;
    CVelmView view(doc);
    const unsigned ids[] = {ID_CAMERA_FOCUS,  ID_CLEAR_VISION_TARGETS, ID_VISION_MEASURE,
                            ID_CAMERA_OFFSET, ID_DRILL_CAMERA_HOLE,    ID_SAMPLE_DRILLS};
    const struct {
        int port, job, abort;
        bool enabled;
    } states[] = {{0, 0, 0, true}, {-1, 0, 0, false}, {0, 2, 0, false}, {0, 0, 1, false}};
    for (const auto& s : states) {
        g_PortState = s.port;
        g_JobCode = s.job;
        g_AbortFlag = static_cast<unsigned char>(s.abort);
        for (unsigned id : ids) {
            CCmdUI ui(id);
            ASSERT_TRUE(view.m_Commands.Update(ui));
            EXPECT_EQ(ui.m_Enabled, s.enabled) << id << " port " << s.port << " job " << s.job;
        }
    }
    g_PortState = 0;
    g_JobCode = 0;
    g_AbortFlag = 0;
    view.m_Commands.Run(ID_SAMPLE_DRILLS);
    CCmdUI ui(ID_SAMPLE_DRILLS);
    view.m_Commands.Update(ui);
    EXPECT_EQ(ui.m_Check, 1);
}

TEST_F(VisionTest, TheManualSearchCommandRunsThroughTheGateAndFreesTheMachine)
{
    CVelmDoc doc;
    CVelmView view(doc);
    g_HoleDataWnd.CreateOnce("holes");
    for (const char* line : {"%", "T30C1.25", "X10.0Y10.0", "X20.0Y10.0"})
        g_HoleDataWnd.Edit().WriteLine(line);
    ASSERT_TRUE(view.m_Commands.Run(ID_MANUAL_FIND_HOLES));
    EXPECT_EQ(TestHost().BoxTexts(), (Lines{"Next Hole", "Next Hole"}));
    EXPECT_EQ(g_JobCode, 0);
}

