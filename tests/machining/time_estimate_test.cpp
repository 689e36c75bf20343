// The machining report's sums by name and the time estimate, against a
// fixture worked out by hand: a line and a whole circle, on two copies of
// the board, timed as the binary controller moves them; and the whole job
// the report covers: the drilling tool by tool, both sides' layers that the
// jobs cut, the outline, each job's homing and the tool changes, with what
// it cannot estimate named.
#include "machining/machining_report.h"

#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/record_makers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::string TimeLine(long h, long m, long s)
{
    char text[200];
    std::snprintf(text, sizeof text, LoadResString(IDS_ESTIMATED_TIME).c_str(), h, m, s);
    return text;
}

class TimeEstimateTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Kept = {g_ControllerKind, g_BaudRate};
        g_SkipProbeTest = 0;
        g_FixedPlungeMode = 0;
        g_DrillMultiplyDetect = 0;
        g_PulsesPerMil = 5.0f;
        g_XYPulsesPerMM = 200.0f;
        g_ZPulsesPerMM = 200.0f;
        g_EngraveSpeed = 10.0f;
        g_RapidSpeed = 50.0f;
        g_PlungeSpeed = 4.0f;
        g_LiftSpeed = 24.0f;
        g_LiftHeight = 0.0f;
        g_EngraveDepth = 0.0f;
        g_XYAcceleration = 5.0f;
        g_ZSpeed = 2.0f;
        g_CurrentSide = 0;
        // The binary controller at 115200 baud, as the set-up gives it:
        // 125 x 1000 pulses/s^2 for the table, 40 x 1000 for Z.
        g_ControllerKind = 1;
        g_BaudRate = 115200;
        // A line of 200 mil and a whole circle of radius 100 mil that
        // starts where it ends, cut with the 0.5 mm tool (a 100 ms dwell
        // after each plunge), on two copies 1000 mil apart.
        CPathRecord& t1 = Layer("T1ISO", 0);
        t1.size = 19.685f;
        AddSegment(t1, 0, 100, 0, 300, 0);
        AddSegment(t1, 2, 300, 0, 300, 0, 300, 100);
        AddSegment(t1, 0, 0, 0, 900, 900)->flag = 1;  // disabled: free
        // The other side is walked as its own job; a hidden layer is cut by
        // no job.
        AddSegment(Layer("T1MIL", 1), 0, 0, 0, 1000, 0);
        AddSegment(Layer("T2ISO", 0), 0, 0, 0, 1000, 0);
        m_Hidden = {"T2ISO"};
        for (double x : {0.0, 1000.0}) {
            auto block = std::make_unique<CLayoutBlock>(-100, -100, 100, 100);
            block->m_Centre = CDPoint(x, 0.0);
            m_Blocks.push_back(std::move(block));
        }
    }
    void TearDown() override { std::tie(g_ControllerKind, g_BaudRate) = m_Kept; }

    CPathRecord& Layer(const char* name, int side)
    {
        auto layer = std::make_unique<CPathRecord>();
        layer->name = name;
        layer->side = side;
        layer->depth = 3.9f;
        return *AddTail(m_Layers, std::move(layer));
    }

    CEstimateInput Input(int resume)
    {
        CEstimateInput input;
        input.pathLayers = &m_Layers;
        input.blocks = &m_Blocks;
        input.drillTools = &m_Tools;
        input.resumeCount = resume;
        input.layerVisible = [this](const std::string& name) { return m_Hidden.count(name) == 0; };
        return input;
    }

    std::vector<std::string> Estimate(int resume)
    {
        g_ReportDlg.m_ReportText.ClearAll();
        g_ReportDlg.Estimate(Input(resume));
        std::vector<std::string> lines;
        for (int i = 0; i < g_ReportDlg.m_ReportText.GetLineCount(); ++i)
            lines.push_back(g_ReportDlg.m_ReportText.GetLineText(i));
        return lines;
    }

    COwnedList<CPathRecord> m_Layers;
    COwnedList<CLayoutBlock> m_Blocks;
    COwnedList<CDrillTool> m_Tools;
    std::set<std::string> m_Hidden;
    std::pair<int, std::uint32_t> m_Kept;
};

// A second of 115200 baud carries 11520 characters.
constexpr double kChar = 1.0 / 11520.0;

TEST_F(TimeEstimateTest, TheHandWorkedFixtureToTheMillisecond)
{
    g_PlungeOffsetPulses = 7;
    // Each copy, in pulses (5 a mil) and seconds:
    // - the travel from the copy's centre: the tool up 103 pulses (half a
    //   millimetre and the layer's 3) at 4800 pulses/s, which it never
    //   reaches: 2 x sqrt(51.5 / 40000 x 2) = 0.101489; the table 500
    //   pulses at 10000/s, never reached either: 2 x sqrt(250 / 125000 x
    //   2) = 0.126491; the plunge at 800/s, reached: 103 / 800 + 800 /
    //   40000 = 0.14875; the dwell 0.1; on the line the speed and step
    //   frames before each move (14, 28, 14 characters), the polls after
    //   them (status, moving axes, position: 3 + 1, 3 + 1, 3 + 13 less the
    //   first question, which goes while the axis moves; the lift and the
    //   table are polled three times, the plunge twice: 21 + 24 + 24, the
    //   same, 21 + 24) and the cutting speed (12): 251;
    const double travel = 0.101489 + 0.126491 + 0.14875 + 0.1 + 251 * kChar;
    // - the line, 1000 pulses at 2000/s: 0.5 + 2000 / 125000 = 0.516; its
    //   frame (12) and a poll less its first question (21);
    const double line = 0.516 + 33 * kChar;
    // - the circle: 10 mm/s is above 8, so arcs go at 6 mm/s, 1200
    //   pulses/s: 3141.593 / 1200 + 1200 / 125000 = 2.627594; the pulse
    //   onto its end, 2 x sqrt(0.5 / 125000 x 2) = 0.005657; the arc
    //   speed, the arc and the closing line (38), two polls less the first
    //   question (21 + 24), the cutting speed (12) and a whole poll (24).
    const double circle = 2.627594 + 0.005657 + 119 * kChar;
    // The table travels from where it stands: the first copy's from the
    // area's corner (-500, -500), 1000 pulses in X at 10000/s, reached:
    // 0.1 + 10000 / 125000 = 0.18 (Y's 500 pulses at 14140/s take less);
    // the second's from the first's circle, 4000 pulses: 0.48. The plunge
    // goes at the engraving job's 3 mm/s, 600/s: 103 / 600 + 600 / 40000 =
    // 0.186667 (the setting of 4 mm/s is the prompt's to change).
    const double seconds =
        2 * (travel + line + circle) + (0.18 - 0.126491) + (0.48 - 0.126491) + 2 * (0.186667 - 0.14875);
    const CJobEstimate estimate = EstimateJob(Input(0));
    EXPECT_NEAR(AddMachineSeconds("T1ISO", 0.0f), seconds, 1e-4);
    // Rapid hypot(1000, 500) + 4000, cut 2 x (1000 + 3141.59) pulses.
    EXPECT_FLOAT_EQ(AddRapidLength("T1ISO", 0.0f), 5118.0f);
    EXPECT_FLOAT_EQ(AddCutLength("T1ISO", 0.0f), 8283.0f);
    EXPECT_EQ(AddPlungeCount("T1ISO", 0), 2);
    const auto t1 = std::find_if(estimate.parts.begin(), estimate.parts.end(),
                                 [](const CEstimatePart& p) { return p.name == "T1ISO"; });
    ASSERT_NE(t1, estimate.parts.end());
    EXPECT_EQ(t1->step, EJobStep::ComponentSide);
    EXPECT_NEAR(t1->seconds, seconds, 1e-4);
    EXPECT_NEAR(t1->lengthMM, (5118.034 + 8283.185) / 200.0, 1e-3);
    // The estimate leaves the machine settings as they were.
    EXPECT_EQ(g_PlungeOffsetPulses, 7);
    EXPECT_FLOAT_EQ(g_PlungeSpeed, 4.0f);
}

TEST_F(TimeEstimateTest, ResumeSkipsTheMachinedSegmentsOfTheWalk)
{
    // The second copy alone, from the same corner of the same area: what
    // is left once the first copy's three segments (the disabled one
    // counts) are done.
    const std::unique_ptr<CLayoutBlock> first = std::move(m_Blocks.front());
    m_Blocks.erase(m_Blocks.begin());
    Estimate(0);
    const double second = AddMachineSeconds("T1ISO", 0.0f);
    m_Blocks.insert(m_Blocks.begin(), std::make_unique<CLayoutBlock>(*first));
    struct Case {
        int resume;
        double seconds;
    } cases[] = {{3, second}, {6, 0.0}, {1000, 0.0}};
    for (const Case& c : cases) {
        Estimate(c.resume);
        EXPECT_NEAR(AddMachineSeconds("T1ISO", 0.0f), c.seconds, 1e-4) << c.resume;
    }
    // The resume belongs to the side in work: the other side is whole.
    const CJobEstimate resumed = EstimateJob(Input(1000));
    const CJobEstimate fresh = EstimateJob(Input(0));
    EXPECT_NEAR(resumed.StepSeconds(EJobStep::SolderSide), fresh.StepSeconds(EJobStep::SolderSide), 1e-9);
    EXPECT_GT(resumed.StepSeconds(EJobStep::SolderSide), 0.0);
}

// A copy left out of the partial machining is passed over by the engraving,
// and so by its estimate, but its segments still count among those a
// resumed engraving skips. Before, the estimate engraved it all the same.
TEST_F(TimeEstimateTest, CopiesLeftOutCostNothingButCountInTheResume)
{
    auto alone = [this](std::size_t keep) {
        COwnedList<CLayoutBlock> kept;
        kept.push_back(std::make_unique<CLayoutBlock>(*m_Blocks[keep]));
        std::swap(kept, m_Blocks);
        Estimate(0);
        std::swap(kept, m_Blocks);
        return static_cast<double>(AddMachineSeconds("T1ISO", 0.0f));
    };
    const double first = alone(0), second = alone(1);
    ASSERT_GT(first, 0.0);
    struct Case {
        bool leaveOutFirst, leaveOutSecond;
        int resume;
        double seconds;
    } cases[] = {{true, false, 0, second}, {true, false, 3, second}, {false, true, 0, first},
                 {true, true, 0, 0.0}, {false, false, 3, second}};
    for (const Case& c : cases) {
        m_Blocks[0]->m_Selected = c.leaveOutFirst ? 1 : 0;
        m_Blocks[1]->m_Selected = c.leaveOutSecond ? 1 : 0;
        Estimate(c.resume);
        EXPECT_NEAR(AddMachineSeconds("T1ISO", 0.0f), c.seconds, 1e-4)
            << c.leaveOutFirst << c.leaveOutSecond << " resume " << c.resume;
    }
}

// The ASCII controller takes the same moves slower: its commands and
// questions cross a line of 9600 baud, and the link waits for each answer.
// Its accelerations are the set-up's 5 x 20000 and 2 x 20000 pulses/s^2.
TEST_F(TimeEstimateTest, TheAsciiLineCostsItsCharactersAndTheLinksPauses)
{
    Estimate(0);
    const double binary = AddMachineSeconds("T1ISO", 0.0f);
    g_ControllerKind = 0;
    Estimate(0);
    const double ascii = AddMachineSeconds("T1ISO", 0.0f);
    // Per copy at least the travel's four waits (27 + 12 ms each), the
    // line's connection check (32 ms) and the circle's three questions
    // (27 + 12 + 32 ms) more than on the binary line.
    EXPECT_GT(ascii - binary, 2 * (4 * 0.039 + 0.032 + 0.071));
    EXPECT_LT(ascii - binary, 2 * 1.0);
}

TEST_F(TimeEstimateTest, NoCopiesWriteNothingAndSpeedsOfZeroCostNoTime)
{
    m_Blocks.clear();
    EXPECT_TRUE(Estimate(0).empty());

    // Speeds of 0: the controller is never still on a move, and the
    // estimate neither divides by nothing nor runs away.
    m_Blocks.push_back(std::make_unique<CLayoutBlock>(-100, -100, 100, 100));
    AddDrillTool(m_Tools, 1, 31.5f, 1, {CDPoint(0, 0), CDPoint(50, 0)});
    for (float* speed : {&g_PlungeSpeed, &g_EngraveSpeed, &g_RapidSpeed, &g_LiftSpeed, &g_RouteSpeed})
        *speed = 0.0f;
    const std::vector<std::string> report = Estimate(0);
    ASSERT_GE(report.size(), 2u);
    const CJobEstimate estimate = EstimateJob(Input(0));
    EXPECT_TRUE(std::isfinite(estimate.TotalSeconds()));
    for (const CEstimatePart& part : estimate.parts)
        EXPECT_TRUE(std::isfinite(part.seconds) && part.seconds >= 0.0) << part.name;
}

// The whole job from the report: each job under its title in the order they
// run, each drill tool with its holes, each layer of both sides that a job
// cuts with its length (none at 0 mm), the outline, each job's homing and
// approach, the tool changes; the registration holes of a two-sided board,
// not yet placed, named as not estimated; the total the sum of the parts.
TEST_F(TimeEstimateTest, TheReportCoversTheWholeJob)
{
    AddDrillTool(m_Tools, 1, 31.5f, 1, {CDPoint(0, 0), CDPoint(50, 0)});
    AddDrillTool(m_Tools, 2, 39.4f, 1, {CDPoint(20, 20)});
    AddDrillTool(m_Tools, 3, 50.0f, 0, {CDPoint(30, 30)});  // not drilled
    CPathRecord& route = Layer("ROUTE", 5);
    route.size = 59.0f;
    AddSegment(route, 0, -100, -100, 100, -100);
    AddSegment(route, 0, 100, -100, 100, 100);
    g_RouteDepth = 1.6f;
    g_RouteSpeed = 4.0f;
    const std::vector<std::string> report = Estimate(0);
    auto title = [](unsigned id) { return "[ " + LoadResString(id) + " ]"; };
    auto drill = [](int tool, double mm, int holes) {
        char text[96];
        std::snprintf(text, sizeof text, LoadResString(IDS_ESTIMATE_DRILL_TOOL).c_str(), tool, mm, holes);
        return std::string(text);
    };
    char changes[96];
    // The first drill is touched off, the second not; each side's first
    // layer and the outline's cutter are.
    std::snprintf(changes, sizeof changes, LoadResString(IDS_ESTIMATE_CHANGES).c_str(), 5, 4);
    char notEstimated[96];
    std::snprintf(notEstimated, sizeof notEstimated, LoadResString(IDS_ESTIMATE_NOT_COVERED).c_str(),
                  LoadResString(IDS_ESTIMATE_REGISTRATION_HOLES).c_str());
    // The parts in order, each followed by its time line.
    const std::string homing = LoadResString(IDS_ESTIMATE_HOMING);
    const std::vector<std::string> expected = {
        title(IDS_ESTIMATE_REGISTRATION_HOLES), notEstimated,
        title(IDS_ESTIMATE_DRILLING), drill(1, 0.8001, 4), drill(2, 1.0007, 2), homing,
        title(IDS_ESTIMATE_COMPONENT_SIDE), "T1ISO", homing,
        title(IDS_ESTIMATE_SOLDER_SIDE), "T1MIL", homing,
        title(IDS_ESTIMATE_OUTLINE), "ROUTE", homing,
        title(IDS_ESTIMATE_TOOL_CHANGES), changes,
        "-----------( TOTAL )-----------"};
    std::vector<std::string> names;
    long total = 0;
    for (std::size_t i = 0; i < report.size(); ++i) {
        const std::string& line = report[i];
        const std::size_t colon = line.find(" : ");
        if (colon != std::string::npos && line.find(" mm") != std::string::npos) {
            names.push_back(line.substr(0, colon));
            // No part that is cut travels 0 mm (a tool change may stand
            // where it touches off).
            if (names.back() != changes) {
                EXPECT_GT(std::atof(line.c_str() + colon + 3), 0.0) << line;
            }
            ASSERT_LT(i + 1, report.size());
            long h = 0, m = 0, sec = 0;
            const CJobEstimate e = EstimateJob(Input(0));
            for (const CEstimatePart& part : e.parts)
                if (part.name == names.back() && part.estimated) {
                    const long whole = static_cast<long>(part.seconds);
                    h = whole / 3600, m = whole % 3600 / 60, sec = whole % 60;
                }
            EXPECT_EQ(report[i + 1], TimeLine(h, m, sec)) << line;
            total += h * 3600 + m * 60 + sec;
            ++i;
        } else {
            names.push_back(line);
        }
    }
    ASSERT_FALSE(report.empty());
    names.pop_back();  // the total's time line
    EXPECT_EQ(names, expected);
    EXPECT_EQ(report.back(), TimeLine(total / 3600, total % 3600 / 60, total % 60));
    EXPECT_GT(total, 0);
    // The hidden layer is cut by no job, and the tool left out by its mode
    // by none either.
    for (const std::string& line : report) {
        EXPECT_EQ(line.find("T2ISO"), std::string::npos);
        EXPECT_EQ(line.find("T03"), std::string::npos);
    }

    // Once the registration holes are placed, their job is estimated too.
    CEstimateInput placed = Input(0);
    placed.registrationHoles = {CDPoint(-500, 0), CDPoint(500, 0)};
    const CJobEstimate withHoles = EstimateJob(placed);
    EXPECT_GT(withHoles.StepSeconds(EJobStep::RegistrationHoles), 0.0);
    for (const CEstimatePart& part : withHoles.parts)
        EXPECT_TRUE(part.estimated) << part.name;
    // A one-sided board has no registration holes.
    m_Layers.erase(std::remove_if(m_Layers.begin(), m_Layers.end(),
                                  [](const auto& layer) { return layer->side == 1; }),
                   m_Layers.end());
    for (const CEstimatePart& part : EstimateJob(Input(0)).parts)
        EXPECT_NE(part.step, EJobStep::RegistrationHoles) << part.name;
}

TEST(MachiningReportSums, ResetAddAndExactNames)
{
    EXPECT_FLOAT_EQ(AddCutLength("T1ISO", 2.5f), 2.5f);
    EXPECT_FLOAT_EQ(AddCutLength("T1ISO", 1.0f), 3.5f);
    EXPECT_FLOAT_EQ(AddCutLength("t1iso", 1.0f), 1.0f);
    EXPECT_EQ(AddPlungeCount("T1ISO", 3), 3);
    // A reset of one table leaves the others.
    EXPECT_FLOAT_EQ(AddCutLength("Reset", 9.0f), 0.0f);
    EXPECT_FLOAT_EQ(AddCutLength("T1ISO", 0.0f), 0.0f);
    EXPECT_EQ(AddPlungeCount("T1ISO", 0), 3);
    // A name never given reads 0 mm and no time.
    g_XYPulsesPerMM = 200.0f;
    EXPECT_EQ(WriteToolTimeSummary("T3MIL"), 0);
    EXPECT_EQ(g_ReportDlg.m_ReportText.GetLineText(0), "T3MIL : 0 mm");
    // The table keeps 255 names; one more is given back but not kept.
    AddRapidLength("Reset", 0.0f);
    for (int i = 0; i < 300; ++i)
        AddRapidLength("n" + std::to_string(i), 1.0f);
    EXPECT_FLOAT_EQ(AddRapidLength("n254", 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(AddRapidLength("n299", 1.0f), 1.0f);
}

}  // namespace
