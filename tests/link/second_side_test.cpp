// Double-sided boards against the simulated controller: the camera's offset
// is calibrated, a board lies on the table turned and shifted at random, one
// side is drilled (aligned by taught targets or the origin adjustment where
// the blank came drilled), the board is turned over (onto the registration
// pins, or put down anew and found again with the camera) and the other side
// is drilled. The judge is the board itself: the holes drilled from the
// second side must be the holes drilled through from the first (or the ones
// the blank came with), wherever the turn put them, and the registration
// holes must fall onto their partners.
//
// ORDUNE_SECOND_SIDE_TRIALS=n runs n boards for each way of aligning
// instead of the few of the test run; ORDUNE_SECOND_SIDE_FIRST=s starts at
// seed s.
#include "link_fixture.h"
#include "sim_runner_view.h"

#include "document/velm_doc.h"
#include "editing/hit_tests.h"
#include "geometry/registration.h"
#include "link/job_codes.h"
#include "link/working_depth.h"
#include "machining/camera_offset_dlg.h"
#include "machining/drill_job.h"
#include "machining/locating_holes.h"
#include "machining/machine_setup.h"
#include "machining/position_dlg.h"
#include "machining/probe_test_dlg.h"
#include "machining/vision.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "settings/vision_targets.h"
#include "settings/work_order_dlg.h"
#include "sim_camera.h"
#include "ui/edit_wnd.h"
#include "view/hole_text_walk.h"
#include "view/view_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Kind = CControllerSimulator::Kind;

constexpr std::int32_t kSurfaceZ = 3000;
// A hole drilled within this many pulses (0.015 mm) of where it must go is
// where it must go: the controllers cut a target to a whole pulse on each
// axis, and the alignment works in single precision.
constexpr double kHoleTolerance = 3.0;
// The holes of each board.
constexpr std::size_t kBoardHoles = 4;

// How the board lies on the table: turned about `pivot` and shifted (mil).
struct CPlacement {
    double turn = 0.0;
    CDPoint pivot, shift;

    CDPoint Place(const CDPoint& p) const
    {
        const double c = std::cos(turn), s = std::sin(turn);
        const double x = p.x - pivot.x, y = p.y - pivot.y;
        return CDPoint(pivot.x + shift.x + c * x - s * y, pivot.y + shift.y + s * x + c * y);
    }
};

// A board point where a copy puts it, worked out here from the copy's
// record: swap, then the mirror signs, then the copy's place.
CDPoint Nominal(const CLayoutBlock& b, const CDPoint& board)
{
    double x = board.x - b.m_RefCentre.x, y = board.y - b.m_RefCentre.y;
    if (b.m_Swap)
        std::swap(x, y);
    return CDPoint(b.m_Sign.x * x + b.m_Centre.x, b.m_Sign.y * y + b.m_Centre.y);
}

// The board turned over about the table's middle line, as it goes onto the
// registration pins (pulses).
CDPoint TurnedOver(const CDPoint& p) { return CDPoint(g_TableWidth * g_PulsesPerMil - p.x, p.y); }

CDPoint Pulses(const CDPoint& mil) { return CDPoint(mil.x * g_PulsesPerMil, mil.y * g_PulsesPerMil); }

// The camera mounted at `mount` pulses from the spindle, over the holes
// the board has now.
class CMountedCamera : public CCameraSource {
public:
    CMountedCamera(CControllerSimulator& sim, CDPoint mount) : m_Sim(sim), m_Mount(mount) {}
    bool HoleOffset(double* dx, double* dy) override
    {
        const auto state = m_Sim.GetState();
        return camera.HoleOffset(state.position[0], state.position[1], std::int32_t(m_Mount.x),
                                 std::int32_t(m_Mount.y), dx, dy);
    }
    CSimCamera camera;

private:
    CControllerSimulator& m_Sim;
    CDPoint m_Mount;
};

// The ways the second side is brought into register.
enum class EWay {
    Pins,                   // the board turned over onto the registration pins
    PinsAfterTargets,       // a drilled blank found by taught targets, then pins
    PinsAfterOrigin,        // a drilled blank found by the origin adjustment, then pins
    TargetsOnTheBack,       // put down anew, the back found by taught targets
    OriginOnTheBack,        // put down anew (shifted), the back found by the origin adjustment
    TargetsThenOrigin,      // put down anew, taught targets, then the origin adjusted on a hole
};

const char* WayName(EWay way)
{
    switch (way) {
    case EWay::Pins: return "pins";
    case EWay::PinsAfterTargets: return "pins after taught targets";
    case EWay::PinsAfterOrigin: return "pins after the origin adjustment";
    case EWay::TargetsOnTheBack: return "targets taught on the back";
    case EWay::OriginOnTheBack: return "origin adjusted on the back";
    case EWay::TargetsThenOrigin: return "targets taught on the back, then the origin adjusted";
    }
    return "";
}

int EnvInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value ? std::max(1, std::atoi(value)) : fallback;
}

class SecondSideTest : public LinkTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        // The document sets the model's defaults: made first, as the
        // program makes it before the machine is set up.
        m_Doc = std::make_unique<CVelmDoc>();
        Connect(GetParam());
        g_PortState = 0;
        g_MachineModel = "KX1100";
        ResetController();
        g_ToolChangePosition = 0;
        g_SkipProbeTest = 0;
        g_FixedPlungeMode = 0;
        g_DrillMultiplyDetect = 0;
        g_SimDrillSize = 3.175f;
        g_SimToolSize = 1.0f;
        g_ZTop = 10.0f;
        g_DrillDepth = 2.0f;
        g_LiftHeight = 2.0f;
        g_LiftSpeed = 50.0f;
        g_RapidSpeed = 100.0f;
        g_PlungeOffsetPulses = 0;
        g_MachineOffset = 0;
        g_SurfaceGrid.m_Points.clear();
        g_LayoutExtent = {0, 0, 20000, 10000};
        g_HasComponentSide = 1;
        g_HasSolderSide = 1;
        m_Sim.SetSurface(kSurfaceZ);
        m_Sim.SetDrillLevel(kSurfaceZ + 1);
        m_View.homeSetUp = ResetController;
        // The view timer's position poll, between the runner's polls.
        TestHost().OnPump([this](int) {
            if (m_View.timer && !g_PositionPollOff)
                ReadPositionReply(0);
        });
    }
    void TearDown() override
    {
        g_CameraSource = nullptr;
        g_HoleList.clear();
        m_Doc.reset();
        LinkTest::TearDown();
    }

    // The operator jogs the table to `p` (pulses).
    void At(const CDPoint& p)
    {
        g_MachineLink.SetDefaultSpeed();
        g_MachineLink.CmdMA2(float(std::lround(p.x)), float(std::lround(p.y)));
        g_MachineLink.Send();
        ASSERT_TRUE(RunnerWait());
    }

    // The job's drilling of the working side, as the operator starts it:
    // the copies are the document's.
    std::vector<CDPoint> DrillSide(CVelmDoc& doc)
    {
        m_View.blocks.clear();
        for (const auto& b : doc.m_PanelLayout.m_BlockList)
            m_View.blocks.push_back(std::make_unique<CLayoutBlock>(*b));
        TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_PLUNGE_SPEED);
        m_Sim.ClearDrilledPositions();
        g_JobCode = JOB_DRILL;
        RunDrillJob(m_View);
        TestHost().DropQueuedDialogs();
        std::vector<CDPoint> drilled;
        for (const auto& d : m_Sim.DrilledPositions())
            drilled.push_back(CDPoint(d[0], d[1]));
        return drilled;
    }

    // Targets taught with the camera on `count` holes: the hole picked in
    // the view where the copy shows it, and the machine jogged until the
    // camera has it in its picture (not quite centred).
    void TeachTargets(std::mt19937& rng, const CVelmDoc& doc, const std::vector<CDPoint>& board,
                      const std::vector<CDPoint>& physical, const CDPoint& mount, int count)
    {
        std::uniform_real_distribution<double> jog(-60.0, 60.0);
        std::vector<std::size_t> order(board.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        for (int n = 0; n < count; ++n) {
            const std::size_t i = order[std::size_t(n)];
            const CDPoint shown = ::FindPanelHoleAt(doc.m_PanelLayout.m_BlockList, g_HoleList,
                                                   Nominal(*doc.m_PanelLayout.m_BlockList[0], board[i]));
            ASSERT_FALSE(shown.x == 0.0 && shown.y == 0.0);
            At(physical[i] - mount + CDPoint(jog(rng), jog(rng)));
            RecordVisionTarget(shown);
        }
    }

    // The origin adjustment with the camera jogged near the hole lying at
    // `physical` (pulses).
    void AdjustOriginAt(std::mt19937& rng, const CVelmDoc& doc, const CDPoint& physical,
                        const CDPoint& mount)
    {
        std::uniform_real_distribution<double> jog(-60.0, 60.0);
        At(physical - mount + CDPoint(jog(rng), jog(rng)));
        TestHost().QueueDialog([](CDialog& d) { dynamic_cast<CAdjustOriginDlg&>(d).OnMatchHole(); },
                               IDD_ADJUST_ORIGIN);
        CMachineViewHooks hooks;
        hooks.connect = [] { return 1; };
        hooks.startTimer = hooks.stopTimer = [] {};
        hooks.home = [] {};
        CDrillTextWalk measure(g_MeasureDataWnd);
        AdjustOrigin(measure, doc.m_PanelLayout.m_BlockList, hooks);
    }

    // One board, one way: the number of holes of the second side (and of
    // the first, and of the registration holes) that are not where they
    // must be, with what went wrong in `why`.
    int Trial(unsigned seed, EWay way, std::string& why);

    CSimRunnerView m_View;
    std::unique_ptr<CVelmDoc> m_Doc;
};

int SecondSideTest::Trial(unsigned seed, EWay way, std::string& why)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
    const auto trial = std::string(WayName(way)) + ", seed " + std::to_string(seed) + ": ";
    int wrong = 0;
    const auto judge = [&](const char* what, const std::vector<CDPoint>& got, const std::vector<CDPoint>& want) {
        if (got.size() != want.size()) {
            why += trial + what + ": " + std::to_string(got.size()) + " holes, not " +
                   std::to_string(want.size()) + "\n";
            wrong += int(std::max(got.size(), want.size()));
            return;
        }
        for (std::size_t i = 0; i < got.size(); ++i) {
            const double off = std::hypot(got[i].x - want[i].x, got[i].y - want[i].y);
            if (off > kHoleTolerance) {
                ++wrong;
                char line[200];
                std::snprintf(line, sizeof line, "%s hole %zu at (%.1f, %.1f), not (%.1f, %.1f): %.1f pulses off\n",
                              what, i, got[i].x, got[i].y, want[i].x, want[i].y, off);
                why += trial + line;
            }
        }
    };

    // The board's holes (mil, board frame), one drill.
    g_HoleList.clear();
    ClearVisionData();
    g_CameraOffsetX = g_CameraOffsetY = 0.0f;
    g_CurrentSide = 0;
    std::vector<CDPoint> board;
    while (board.size() < kBoardHoles) {
        const CDPoint p(between(100.0, 1400.0), between(100.0, 900.0));
        const auto apart = [&](const CDPoint& q) { return Distance(p.x, p.y, q.x, q.y) > 200.0; };
        if (std::all_of(board.begin(), board.end(), apart))
            board.push_back(p);
    }
    auto tool = std::make_unique<CDrillTool>();
    tool->toolNumber = 1;
    tool->diameter = 40.0f;
    tool->mode = 1;
    for (const CDPoint& p : board)
        tool->holes.push_back(std::make_unique<CDPoint>(p));
    g_ToolSizes[1] = 40.0f;
    g_HoleList.push_back(std::move(tool));

    // One copy, anywhere on the table, in any orientation the layout gives.
    CVelmDoc& doc = *m_Doc;
    doc.m_PanelLayout.m_BlockList.clear();
    auto block = std::make_unique<CLayoutBlock>();
    block->m_RefCentre = CDPoint(750.0, 500.0);
    block->m_Centre = CDPoint(std::floor(between(2000.0, g_TableWidth - 2000.0)),
                              std::floor(between(2000.0, g_TableHeight - 2000.0)));
    block->m_Swap = unit(rng) < 0.5 ? 1 : 0;
    const POINT signs[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    block->m_Sign = signs[std::size_t(unit(rng) * 4.0) % 4];
    block->m_Extent = RECT{int(block->m_Centre.x) - 800, int(block->m_Centre.y) - 800,
                           int(block->m_Centre.x) + 800, int(block->m_Centre.y) + 800};
    doc.m_PanelLayout.m_BlockList.push_back(std::move(block));
    EXPECT_EQ(doc.SaveTempFile("bot.tmp"), 1);
    const CLayoutBlock& copy = *doc.m_PanelLayout.m_BlockList[0];

    // The camera beside the spindle, calibrated on a hole drilled at
    // (x1, y1) with the camera then jogged until it shows the hole.
    const CDPoint mount(std::floor(between(-4000.0, 4000.0)), std::floor(between(-3000.0, 3000.0)));
    CMountedCamera camera(m_Sim, mount);
    g_CameraSource = &camera;
    const CDPoint calibration(30000.0, 20000.0);
    RegSetLongValue("x1", std::int32_t(calibration.x));
    RegSetLongValue("y1", std::int32_t(calibration.y));
    camera.camera.holes = {{calibration.x, calibration.y}};
    At(calibration - mount + CDPoint(std::floor(between(-60.0, 60.0)), std::floor(between(-60.0, 60.0))));
    TestHost().QueueAnswer(IDYES);
    EXPECT_EQ(ResetCcdOffset(), 1);

    // The front. A drilled blank lies where it was put down; a plain one
    // is drilled where the program puts the copy.
    const bool blankDrilled = way == EWay::PinsAfterTargets || way == EWay::PinsAfterOrigin;
    CPlacement front;
    if (blankDrilled) {
        front.turn = way == EWay::PinsAfterOrigin ? 0.0 : between(-2.0, 2.0) * M_PI / 180.0;
        front.pivot = copy.m_Centre;
        // Within the origin adjustment's reach of its hole.
        front.shift = CDPoint(between(-50.0, 50.0), between(-50.0, 50.0));
    }
    std::vector<CDPoint> physical;
    for (const CDPoint& p : board)
        physical.push_back(Pulses(front.Place(Nominal(copy, p))));
    camera.camera.holes.clear();
    for (const CDPoint& p : physical)
        camera.camera.holes.push_back({p.x, p.y});
    if (way == EWay::PinsAfterTargets)
        TeachTargets(rng, doc, board, physical, mount, 2 + int(unit(rng) * 2.0));
    if (way == EWay::PinsAfterOrigin) {
        g_MeasureDataWnd.CreateOnce("measure");
        g_MeasureDataWnd.Edit().ClearAll();
        g_MeasureDataWnd.Edit().WriteLine("%");
        g_MeasureDataWnd.Edit().WriteLine("T1C1.0");
        for (const CDPoint& p : board) {
            char line[64];
            std::snprintf(line, sizeof line, "X%.4fY%.4f", p.x / 1000.0, p.y / 1000.0);
            g_MeasureDataWnd.Edit().WriteLine(line);
        }
        AdjustOriginAt(rng, doc, physical[std::size_t(unit(rng) * kBoardHoles) % kBoardHoles], mount);
        if (TestHost().BoxTexts().empty() || TestHost().BoxTexts().back() != "Adjust Ok !")
            why += trial + "the origin adjustment found no hole\n";
    }
    const std::vector<CDPoint> drilledFront = DrillSide(doc);
    judge("front", drilledFront, physical);
    if (!blankDrilled)
        physical = drilledFront;

    // The registration holes, drilled through board and table before the
    // board is turned over; each must fall onto a partner once turned.
    const bool pins = way == EWay::Pins || blankDrilled;
    if (pins) {
        g_HoleDataWnd.CreateOnce(LoadResString(IDS_HOLE_WND));
        g_HoleDataWnd.Edit().ClearAll();
        g_HoleDataWnd.ShowWindow(true);
        EnsureHoleHeader(g_HoleDataWnd.Edit());
        WriteHolePair(g_HoleDataWnd.Edit(), 1 + int(unit(rng) * 5.0) % 5, g_TableWidth, g_TableHeight);
        WriteSquareHoles(g_HoleDataWnd.Edit(), std::floor(between(500.0, 4000.0)),
                         std::floor(between(500.0, 3000.0)), g_TableWidth, g_TableHeight);
        const std::vector<CRegistrationHole> holes = ReadRegistrationHoles();
        m_Sim.ClearDrilledPositions();
        TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_PLUNGE_SPEED);
        g_JobCode = JOB_DRILL_REG_HOLES;
        DrillRegistrationHoles(m_View, holes, "ENGLISH");
        TestHost().DropQueuedDialogs();
        std::vector<CDPoint> pinned, wanted;
        for (const auto& d : m_Sim.DrilledPositions())
            pinned.push_back(CDPoint(d[0], d[1]));
        for (const CRegistrationHole& h : holes)
            wanted.push_back(Pulses(h.at));
        judge("registration", pinned, wanted);
        // Turned over, every hole lands on a pin.
        std::vector<CDPoint> landed, nearestPin;
        for (const CDPoint& h : pinned) {
            const CDPoint turned = TurnedOver(h);
            CDPoint best = pinned.front();
            for (const CDPoint& q : pinned)
                if (Distance(q.x, q.y, turned.x, turned.y) < Distance(best.x, best.y, turned.x, turned.y))
                    best = q;
            landed.push_back(turned);
            nearestPin.push_back(best);
        }
        judge("registration hole turned over onto its pin", landed, nearestPin);
    }

    // Turned over.
    doc.OnBoardFlip();
    EXPECT_EQ(g_CurrentSide, 1);
    CPlacement back;
    if (!pins) {
        back.turn = way == EWay::OriginOnTheBack ? 0.0 : between(-2.0, 2.0) * M_PI / 180.0;
        back.pivot = CDPoint(g_TableWidth / 2.0, g_TableHeight / 2.0);
        const double reach = way == EWay::OriginOnTheBack ? 50.0 : 100.0;
        back.shift = CDPoint(between(-reach, reach), between(-reach, reach));
    }
    for (CDPoint& p : physical) {
        const CDPoint turned = TurnedOver(p);
        p = Pulses(back.Place(CDPoint(turned.x / g_PulsesPerMil, turned.y / g_PulsesPerMil)));
    }
    camera.camera.holes.clear();
    for (const CDPoint& p : physical)
        camera.camera.holes.push_back({p.x, p.y});
    if (way == EWay::TargetsOnTheBack || way == EWay::TargetsThenOrigin) {
        ClearVisionData();
        TeachTargets(rng, doc, board, physical, mount, 2 + int(unit(rng) * 3.0));
    }
    if (way == EWay::OriginOnTheBack || way == EWay::TargetsThenOrigin) {
        g_MeasureDataWnd.CreateOnce("measure");
        g_MeasureDataWnd.Edit().ClearAll();
        g_MeasureDataWnd.Edit().WriteLine("%");
        g_MeasureDataWnd.Edit().WriteLine("T1C1.0");
        for (const CDPoint& p : board) {
            char line[64];
            std::snprintf(line, sizeof line, "X%.4fY%.4f", p.x / 1000.0, p.y / 1000.0);
            g_MeasureDataWnd.Edit().WriteLine(line);
        }
        AdjustOriginAt(rng, doc, physical[std::size_t(unit(rng) * kBoardHoles) % kBoardHoles], mount);
        if (TestHost().BoxTexts().empty() || TestHost().BoxTexts().back() != "Adjust Ok !")
            why += trial + "the origin adjustment found no hole\n";
    }
    judge("back", DrillSide(doc), physical);
    g_CameraSource = nullptr;
    return wrong;
}

}  // namespace

TEST_P(SecondSideTest, TheBackIsDrilledIntoTheHolesOfTheFrontHoweverTheBoardWasAligned)
{
    const int trials = EnvInt("ORDUNE_SECOND_SIDE_TRIALS", 1);
    const unsigned first = unsigned(EnvInt("ORDUNE_SECOND_SIDE_FIRST", 1));
    for (EWay way : {EWay::Pins, EWay::PinsAfterTargets, EWay::PinsAfterOrigin, EWay::TargetsOnTheBack,
                     EWay::OriginOnTheBack, EWay::TargetsThenOrigin}) {
        int wrong = 0, boards = 0;
        std::string why;
        for (int n = 0; n < trials; ++n) {
            wrong += Trial(first + unsigned(n), way, why);
            ++boards;
        }
        EXPECT_EQ(wrong, 0) << WayName(way) << ": " << wrong << " holes off over " << boards << " boards\n"
                            << why;
    }
}

INSTANTIATE_TEST_SUITE_P(BothControllers, SecondSideTest, testing::Values(Kind::Ascii, Kind::Binary),
                         ProtocolName);
