// Program uploads to the third controller: the packets on the wire, the
// record streams of the drill and path bodies, and the refusals.
#include "link_fixture.h"

#include "geometry/board_orientation.h"
#include "link/program_upload.h"
#include "machining/job_gate.h"
#include "machining/machining_cond_dlg.h"
#include "machining/upload_commands.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/drill_format_dlg.h"
#include "settings/layer_dlg.h"
#include "settings/work_order_dlg.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "sim_upload.h"
#include "ui/command_router.h"
#include "ui/edit_wnd.h"
#include "view/hole_text_walk.h"
#include "view/velm_view.h"
#include "settings/machine_param_dlg.h"

#include <cstring>

#include <fstream>
#include <functional>
#include <memory>

namespace {

std::vector<std::uint8_t> Kinds(const CUplProgram& program)
{
    std::vector<std::uint8_t> kinds;
    for (const CUplRecord& r : program.Records())
        kinds.push_back(r.kind);
    return kinds;
}

std::unique_ptr<CPathSegment> Line(double x1, double y1, double x2, double y2)
{
    auto s = std::make_unique<CPathSegment>();
    s->x1 = x1, s->y1 = y1, s->x2 = x2, s->y2 = y2;
    return s;
}

COwnedList<CLayoutBlock> OneCopy()
{
    COwnedList<CLayoutBlock> blocks;
    blocks.push_back(std::make_unique<CLayoutBlock>(0, 0, 1000, 1000));
    // Centred where it was made: board points stay where they are.
    return blocks;
}

}  // namespace

TEST(UploadPackets, TheEndAndCirclePacketsAreGolden)
{
    CUplRecord end;
    end.kind = UPL_END;
    const auto record = UplRecordBytes(end);
    const auto body = UplPacketBody(1, record.data());
    std::array<unsigned char, 20> expected{};
    expected[0] = 0xAA;
    expected[1] = 0x01;
    expected[2] = 0x00;
    expected[18] = 0x0B;
    expected[19] = 0x0C;
    EXPECT_EQ(body, expected);
    // A record number past 255 goes low byte first, and counts in the sum.
    const auto high = UplPacketBody(0x1234, record.data());
    EXPECT_EQ(high[1], 0x34);
    EXPECT_EQ(high[2], 0x12);
    EXPECT_EQ(high[19], (0x34 + 0x12 + 0x0B) & 0xFF);

    // A full circle about the origin, 5.08 mm across: the diameter in
    // hundredths in bytes 12 and 13 of the record.
    CUplProgram program;
    program.Circle(0.0, 0.0, 508);
    const auto circle = UplRecordBytes(program.Records().front());
    const auto packet = UplPacketBody(7, circle.data());
    EXPECT_EQ(packet, (std::array<unsigned char, 20>{0xAA, 0x07, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0, 0, 0, 0xFC, 0x01, 0x00, 0x25, 0x29}));
}

TEST(UploadBodies, AChainOfThreeLinesStartsCutsAndEnds)
{
    CPathRecord layer;
    layer.size = 8.0f;
    layer.items.push_back(Line(0, 0, 100, 0));
    layer.items.push_back(Line(100, 0, 100, 100));
    layer.items.push_back(Line(100.5, 100, 0, 100));  // within 1 mil: still the chain
    CUplProgram program;
    program.Height(-1.5f, 2.0f);
    BuildPathBody(program, {&layer}, OneCopy());
    EXPECT_EQ(Kinds(program), (std::vector<std::uint8_t>{UPL_HEIGHT, UPL_TOOL, UPL_CHAIN_START,
                                                         UPL_CUT_TO, UPL_CUT_TO, UPL_CHAIN_END}));
    const auto& r = program.Records();
    EXPECT_FLOAT_EQ(r[0].first, -3.5f);
    EXPECT_EQ(r[0].flag, 1);
    EXPECT_FLOAT_EQ(r[1].second, 8.0f * 0.0254f);
    EXPECT_FLOAT_EQ(r[3].first, 100 * 0.0254f);  // the first end
    EXPECT_FLOAT_EQ(r[5].second, 100 * 0.0254f); // the last end, lifted
    EXPECT_FLOAT_EQ(r[5].height, -1.5f);         // motion carries the working height
}

TEST(UploadBodies, AFullCircleIsOneCircleRecordAndAnArcItsMidPoint)
{
    CPathRecord layer;
    auto circle = Line(100, 0, 100, 0);
    circle->type = 1;
    circle->cx = 0, circle->cy = 0;
    layer.items.push_back(std::move(circle));
    auto arc = Line(500, 0, 400, 100);  // a quarter, counter-clockwise about (400, 0)
    arc->type = 1;
    arc->cx = 400, arc->cy = 0;
    layer.items.push_back(std::move(arc));
    CUplProgram program;
    BuildPathBody(program, {&layer}, OneCopy());
    EXPECT_EQ(Kinds(program), (std::vector<std::uint8_t>{UPL_TOOL, UPL_CIRCLE, UPL_CHAIN_START,
                                                         UPL_ARC_MID, UPL_CHAIN_END}));
    const auto& r = program.Records();
    EXPECT_EQ(r[1].value16, 508);  // 200 mil across: 5.08 mm
    // The mid point lies on the quarter the segment runs (type 1: the angle
    // grows from the start to the end), not on the other three quarters.
    EXPECT_NEAR(r[3].first, (400 + 100 * std::cos(M_PI / 4)) * 0.0254, 1e-3);
    EXPECT_NEAR(r[3].second, 100 * std::sin(M_PI / 4) * 0.0254, 1e-3);
}

// A chain's arc that begins within a mil of the last end but not on it:
// the controller runs an arc through the point the tool stands on, so the
// tool is taken onto the arc's start first, and the arc runs through its
// own mid point on its own circle. A line begun there just ends where
// planned.
TEST(UploadBodies, AnArcBegunBesideTheLastEndIsReachedFirst)
{
    CPathRecord layer;
    layer.items.push_back(Line(0, 0, 99.5, 0));
    auto arc = Line(100, 0, 0, 100);  // a quarter about the origin, its angle growing
    arc->type = 1;
    arc->cx = 0, arc->cy = 0;
    layer.items.push_back(std::move(arc));
    layer.items.push_back(Line(0, 100.5, 0, 200));
    CUplProgram program;
    BuildPathBody(program, {&layer}, OneCopy());
    EXPECT_EQ(Kinds(program), (std::vector<std::uint8_t>{UPL_TOOL, UPL_CHAIN_START, UPL_CUT_TO, UPL_CUT_TO,
                                                         UPL_ARC_MID, UPL_CUT_TO, UPL_CHAIN_END}));
    const auto& r = program.Records();
    EXPECT_FLOAT_EQ(r[2].first, 99.5f * 0.0254f);  // the line's end
    EXPECT_FLOAT_EQ(r[3].first, 100 * 0.0254f);    // onto the arc's start
    EXPECT_NEAR(r[4].first, 100 * std::cos(M_PI / 4) * 0.0254, 1e-4);
    EXPECT_NEAR(r[4].second, 100 * std::sin(M_PI / 4) * 0.0254, 1e-4);
    EXPECT_FLOAT_EQ(r[5].second, 100 * 0.0254f);   // the arc's end
    EXPECT_FLOAT_EQ(r[6].second, 200 * 0.0254f);   // the line from there
}

TEST(UploadBodies, ArcMidpointsTurnTheWayAsked)
{
    const CDPoint c(0, 0), p1(10, 0), p2(0, 10);
    // As the screen shows it, y down: clockwise is the growing angle.
    const CDPoint cw = ArcMidpointCW(c, p1, p2);
    const CDPoint ccw = ArcMidpointCCW(c, p1, p2);
    EXPECT_NEAR(cw.x, 7.0711, 1e-3);
    EXPECT_NEAR(cw.y, 7.0711, 1e-3);
    EXPECT_NEAR(ccw.x, -7.0711, 1e-3);
    EXPECT_NEAR(ccw.y, -7.0711, 1e-3);
    // Across the negative x axis the long way round is not taken either.
    const CDPoint across = ArcMidpointCW(c, CDPoint(-10, -1), CDPoint(-10, 1));
    EXPECT_NEAR(across.x, 10.0499, 1e-3);
    EXPECT_EQ(SafeSqrt(-4.0), 0.0);
}

TEST(UploadBodies, DrillBodyGivesEachToolItsFeedOnce)
{
    COwnedList<CDrillTool> tools;
    for (int n : {1, 2, 3}) {
        auto t = std::make_unique<CDrillTool>();
        t->toolNumber = n;
        t->diameter = 40.0f * n;
        t->mode = n == 3 ? 0 : 1;
        t->holes.push_back(std::make_unique<CDPoint>(100.0 * n, 50.0));
        tools.push_back(std::move(t));
    }
    std::vector<float> feeds(100, 0.0f);
    feeds[1] = 3.0f;
    feeds[2] = 5.0f;
    CUplProgram program;
    BuildDrillBody(program, tools, OneCopy(), feeds);
    // Tool 3 is not drilled: no tool, no holes.
    EXPECT_EQ(Kinds(program), (std::vector<std::uint8_t>{UPL_TOOL, UPL_FEED, UPL_DRILL, UPL_TOOL,
                                                         UPL_FEED, UPL_DRILL}));
    EXPECT_FLOAT_EQ(program.Records()[1].first, 3.0f);
    EXPECT_FLOAT_EQ(program.Records()[5].first, 200 * 0.0254f);
    EXPECT_EQ(DrillToolText(tools, feeds),
              "T1 C1.02 F3\r\nT2 C2.03 F5\r\nT3 C3.05 F0\r\n");
    EXPECT_FLOAT_EQ(UplGetToolFeed("T1 C1.02 F3\r\nT12 C2.03 F7.5\r\n", 12), 7.5f);
    EXPECT_FLOAT_EQ(UplGetToolFeed("T1 C1.02 F3\r\n", 4), 1.0f);
}

// A drill file may drill one tool number at two sizes (a tool redefined in
// its body): the second size is a drill of its own in the program.
TEST(UploadBodies, OneNumberAtTwoSizesIsTwoDrills)
{
    COwnedList<CDrillTool> tools;
    for (float diameter : {40.0f, 80.0f}) {
        auto t = std::make_unique<CDrillTool>();
        t->toolNumber = 1;
        t->diameter = diameter;
        t->mode = 1;
        t->holes.push_back(std::make_unique<CDPoint>(diameter, 50.0));
        tools.push_back(std::move(t));
    }
    CUplProgram program;
    BuildDrillBody(program, tools, OneCopy(), std::vector<float>(100, 2.0f));
    EXPECT_EQ(Kinds(program), (std::vector<std::uint8_t>{UPL_TOOL, UPL_FEED, UPL_DRILL, UPL_TOOL,
                                                         UPL_FEED, UPL_DRILL}));
    ASSERT_EQ(program.Records().size(), 6u);
    EXPECT_FLOAT_EQ(program.Records()[0].second, 40 * 0.0254f);
    EXPECT_FLOAT_EQ(program.Records()[3].second, 80 * 0.0254f);
}

TEST(UploadBodies, DrillIniIsReadToItsBound)
{
    {
        std::ofstream ini("DRILL.INI");
        ini << "; size feed\n0.8 3\n1.0 0\nnonsense\n";
        for (int i = 0; i < 120; ++i)
            ini << 1.0 + i * 0.1 << " " << 4 << "\n";
    }
    const auto table = ReadDrillFeedTable("DRILL.INI");
    ASSERT_EQ(table.size(), kMaxDrillFeedPairs);
    EXPECT_FLOAT_EQ(table[0].first, 0.8f);
    EXPECT_EQ(TestHost().BoxTexts().size(), 1u);
    EXPECT_TRUE(ReadDrillFeedTable("missing.ini").empty());
}

class UploadLineTest : public LinkTest {
protected:
    void StartUploadController()
    {
        ASSERT_TRUE(m_Upload.Start());
        Attach(m_Upload);
        MapPort(1, m_Upload.PortPath());
        g_ComPortIndex = 0;
    }
    void TearDown() override
    {
        g_BinLink.m_Port.Close();
        m_Upload.Stop();
        LinkTest::TearDown();
    }
    CUploadControllerSim m_Upload;
};

TEST_F(UploadLineTest, AProgramGoesRecordByRecordAndRunsOnlyWhenAsked)
{
    StartUploadController();
    CUplProgram program;
    program.Feed(4.0f);
    program.Height(-1.0f, 1.0f);
    program.Point(UPL_DRILL, 0.0, 0.0);
    ASSERT_TRUE(UplSendProgram(program, false));
    auto packets = m_Upload.Packets();
    ASSERT_EQ(packets.size(), 4u);
    EXPECT_EQ(packets[0].number, 1u);
    EXPECT_EQ(packets[0].command, UPL_RECORD_COMMAND);
    EXPECT_EQ(packets[3].wire, (std::vector<unsigned char>{0xE8, 0xAA, 0x04, 0x00, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0B,
                                                           0x0F}));
    EXPECT_EQ(m_Upload.RunBytes(), 0);
    EXPECT_EQ(TestHost().BoxTexts().back(), "Upload Ok!");

    ASSERT_TRUE(UplSendProgram(program, true));
    Settle();  // the run byte goes without an answer
    EXPECT_EQ(m_Upload.RunBytes(), 1);
}

TEST_F(UploadLineTest, OneRefusalIsSentAgainTwoStopTheUpload)
{
    StartUploadController();
    CUplProgram program;
    program.Feed(4.0f);
    program.Point(UPL_DRILL, 0.0, 0.0);
    m_Upload.RefuseNext(1);
    ASSERT_TRUE(UplSendProgram(program, false));
    EXPECT_EQ(m_Upload.Packets().size(), 3u);

    m_Upload.RefuseNext(2);
    EXPECT_FALSE(UplSendProgram(program, true));
    EXPECT_EQ(TestHost().BoxTexts().back(), "Upload Fail !");
    // Nothing after the failed packet: the second one never went.
    EXPECT_EQ(m_Upload.Packets().size(), 3u);
    EXPECT_EQ(m_Upload.RunBytes(), 0);
}

TEST_F(UploadLineTest, AsleepOrOverlongNothingIsSent)
{
    StartUploadController();
    m_Upload.StayAsleep(true);
    CUplProgram small;
    small.Point(UPL_DRILL, 0.0, 0.0);
    EXPECT_FALSE(UplSendProgram(small, false));
    EXPECT_EQ(TestHost().BoxTexts().back(), "Teach Mode ! or RS232 not connected !");
    m_Upload.StayAsleep(false);

    CUplProgram huge;
    for (std::size_t i = 0; i < kMaxUploadRecords; ++i)
        huge.Feed(1.0f);
    const int wakes = m_Upload.Wakes();
    EXPECT_FALSE(UplSendProgram(huge, false));
    EXPECT_NE(TestHost().BoxTexts().back().find("65536"), std::string::npos);
    EXPECT_EQ(m_Upload.Wakes(), wakes);
    EXPECT_TRUE(m_Upload.Packets().empty());
}

// Uploads whose program would machine nothing: the engraving layers shown
// hold only segments left out, no routing layer is shown, the CAM layer
// chosen is none of the drawing's, every drill tool is skipped. Each is
// refused with the message that says so, and nothing reaches the
// controller, whose program an empty one would replace, told a good upload.
TEST_F(UploadLineTest, AnUploadThatMachinesNothingIsRefusedAndSendsNothing)
{
    StartUploadController();
    COwnedList<CPathRecord> layers;
    auto layer = std::make_unique<CPathRecord>();
    layer->name = "TEXT";
    layer->side = 5;
    layer->items.push_back(Line(0, 0, 100, 0));
    layer->items.front()->flag = 1;
    layers.push_back(std::move(layer));
    auto tool = std::make_unique<CDrillTool>();
    tool->toolNumber = 1;
    tool->diameter = 31.5f;
    tool->mode = 0;
    tool->holes.push_back(std::make_unique<CDPoint>(100.0, 100.0));
    g_HoleList.push_back(std::move(tool));
    CCamUploadSettings cam;
    cam.layer = "OUTLINE";
    cam.feedText = "6";
    const std::vector<std::pair<const char*, std::function<int()>>> uploads = {
        {"engraving of left-out segments", [&] { return UploadEngravePaths({layers.front().get()}, OneCopy()); }},
        {"routing of no layer", [&] { return UploadRoutePaths({}, OneCopy()); }},
        {"CAM of a layer not in the drawing", [&] { return UploadCamPaths(layers, OneCopy(), cam); }},
        {"drill of skipped tools", [&] { return UploadDrillCoordinates(OneCopy()); }},
    };
    for (const auto& [name, upload] : uploads) {
        SCOPED_TRACE(name);
        TestHost().DropQueuedDialogs();
        TestHost().QueueDialog([](CDialog& d) { d.EndDialog(IDOK); });
        const std::size_t boxes = TestHost().BoxTexts().size();
        EXPECT_EQ(upload(), 0);
        const std::vector<std::string> said = TestHost().BoxTexts();
        ASSERT_EQ(said.size(), boxes + 1);
        EXPECT_EQ(said.back(), LoadResString(IDS_UPLOAD_NOTHING_TO_MACHINE));
        EXPECT_EQ(m_Upload.Wakes(), 0);
        EXPECT_TRUE(m_Upload.Packets().empty());
    }
    EXPECT_EQ(layers.front()->side, 5);  // the CAM layers back as they were
    TestHost().DropQueuedDialogs();
    g_HoleList.clear();
}

TEST_F(UploadLineTest, TheCamUploadWorksTheChosenLayerAtThisUploadsHeight)
{
    StartUploadController();
    COwnedList<CPathRecord> layers;
    for (const char* name : {"OUTLINE", "TEXT"}) {
        auto layer = std::make_unique<CPathRecord>();
        layer->name = name;
        layer->side = 5;
        layer->items.push_back(Line(0, 0, 100, 0));
        layers.push_back(std::move(layer));
    }
    CCamUploadSettings settings;
    settings.layer = "TEXT";
    settings.feedText = "6,12";
    settings.startAddress = 40;  // the feed text's address wins
    settings.upHeight = 2.0f;
    settings.downHeight = -0.3f;
    settings.diameter = 0.254f;
    ASSERT_EQ(UploadCamPaths(layers, OneCopy(), settings), 1);
    const auto packets = m_Upload.Packets();
    // Feed, address, height, tool, start, end of the one line, end.
    ASSERT_EQ(packets.size(), 7u);
    EXPECT_EQ(packets[1].record[15], UPL_ADDRESS);
    EXPECT_FLOAT_EQ(layers[1]->depth, -0.3f);
    EXPECT_FLOAT_EQ(layers[1]->size, 10.0f);
    EXPECT_EQ(layers[0]->side, 5);  // every layer back as it was
    EXPECT_EQ(layers[1]->side, 5);
}

TEST_F(UploadLineTest, TheDrillUploadTakesTheFeedsEditedInTheToolText)
{
    StartUploadController();
    for (int n : {1, 2}) {
        auto tool = std::make_unique<CDrillTool>();
        tool->toolNumber = n;
        tool->diameter = 31.5f * n;
        tool->mode = 1;
        tool->holes.push_back(std::make_unique<CDPoint>(100.0 * n, 100.0));
        g_HoleList.push_back(std::move(tool));
    }
    std::string offered;
    TestHost().QueueDialog([&](CDialog& d) {
        auto& conditions = dynamic_cast<CMachiningCondDlg&>(d);
        offered = conditions.m_Memo;
        conditions.m_Memo = "T1 C0.80 F3\r\nT2 C1.60 F6.5\r\n";
        d.EndDialog(IDOK);
    });
    ASSERT_EQ(UploadDrillCoordinates(OneCopy()), 1);
    EXPECT_EQ(offered, "T1 C0.80 F0\r\nT2 C1.60 F0\r\n");
    EXPECT_FLOAT_EQ(UploadDrillFeeds()[2], 6.5f);
    const auto packets = m_Upload.Packets();
    // Feed, height, then per tool its tool, feed and hole; the end.
    ASSERT_EQ(packets.size(), 9u);
    float feed = 0.0f;
    std::memcpy(&feed, packets[6].record.data(), 4);
    EXPECT_FLOAT_EQ(feed, 6.5f);
    EXPECT_EQ(packets[7].record[15], UPL_DRILL);
}

TEST_F(UploadLineTest, TheLocatingHolesGoAsDrillRecordsWithTheirTool)
{
    StartUploadController();
    g_HoleDataWnd.CreateOnce("holes");
    for (const char* line : {"%", "T30C1.25", "X1.000Y2.000", "X3.000Y2.000"})
        g_HoleDataWnd.Edit().WriteLine(line);
    // The hole text is in millimetres, whatever the drill files are read in.
    g_DrillFormatDlg.dInchMM = g_DrillFormatDlg.dInchMMSize = 0;
    TestHost().QueueDialog([](CDialog& d) { d.EndDialog(IDOK); });
    CDrillTextWalk holes(g_HoleDataWnd, CDrillTextWalk::EUnit::Millimetres);
    ASSERT_EQ(UploadLocatingHoles(holes), 1);
    const auto packets = m_Upload.Packets();
    ASSERT_EQ(packets.size(), 6u);
    EXPECT_EQ(packets[2].record[15], UPL_TOOL);
    float x = 0.0f, size = 0.0f;
    std::memcpy(&size, packets[2].record.data() + 4, 4);
    std::memcpy(&x, packets[4].record.data(), 4);
    EXPECT_NEAR(size, 1.25f, 1e-3);
    EXPECT_NEAR(x, 3.0f, 1e-3);
}

TEST_F(UploadLineTest, TheUploadModelHomesAndMovesByItsOwnBytesAndPackets)
{
    StartUploadController();
    g_MachineModel = "TQ615";
    CVelmDoc doc;
    CVelmView view(doc);
    view.OnHomeReturn();
    Settle();  // the home byte goes without an answer
    EXPECT_EQ(m_Upload.HomeBytes(), 1);
    EXPECT_EQ(g_PortState, 0);

    // A work-area corner goes as one move packet, numbered 100.
    ASSERT_TRUE(UplSendMoveXY(2.54f, 5.08f));
    const auto packets = m_Upload.Packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].command, UPL_MOVE_COMMAND);
    EXPECT_EQ(packets[0].number, 100u);
    EXPECT_EQ(packets[0].record[15], 0);
}

namespace {

// The upload `id` given through the view's command, with every dialog it
// could show answered OK as an operator who goes on would: it is refused
// with the message `refusal` alone. The dialogs it showed first are counted
// into `dialogsShown`.
void ExpectRefused(unsigned id, unsigned refusal, std::size_t& dialogsShown)
{
    TestHost().DropQueuedDialogs();
    for (int i = 0; i < 3; ++i)
        TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDOK); });
    const std::size_t boxes = TestHost().BoxTexts().size();
    const std::size_t dialogs = TestHost().DialogsShown().size();
    CommandRouter().Dispatch(id);
    const std::vector<std::string> texts = TestHost().BoxTexts();
    ASSERT_EQ(texts.size(), boxes + 1);
    EXPECT_EQ(texts.back(), LoadResString(refusal));
    dialogsShown = TestHost().DialogsShown().size() - dialogs;
    TestHost().DropQueuedDialogs();
}

// A drill tool with a hole, and a copper and an outline path layer: what
// the drill, engraving and routing uploads take.
void AddDrillAndPaths(CVelmDoc& doc)
{
    auto tool = std::make_unique<CDrillTool>();
    tool->toolNumber = 1;
    tool->diameter = 31.5f;
    tool->mode = 1;
    tool->holes.push_back(std::make_unique<CDPoint>(100.0, 100.0));
    g_HoleList.push_back(std::move(tool));
    for (int side : {0, 5})
        doc.AddPathLayer(side == 5 ? "ROUTE" : "T1ISO", 8, 1, side, 0)->items.push_back(Line(0, 0, 100, 0));
}

// The uploads that place their coordinates on the panel's board copies,
// given before any layout through the view's commands: each is refused with
// the message that says the layout is missing, and nothing goes to the
// controller, which would take an empty program as a good upload.
TEST_F(UploadLineTest, AnUploadBeforeAnyLayoutIsRefusedAndSendsNothing)
{
    StartUploadController();
    g_MachineModel = "TQ615";
    auto doc = std::make_unique<CVelmDoc>();
    auto view = std::make_unique<CVelmView>(*doc);
    AddDrillAndPaths(*doc);
    for (unsigned id : {ID_UPLOAD_DRILL, ID_UPLOAD_ENGRAVE_PATHS, ID_UPLOAD_ROUTE_PATHS,
                        ID_UPLOAD_CAM_PATHS}) {
        SCOPED_TRACE(id);
        std::size_t dialogs = 0;
        ExpectRefused(id, IDS_UPLOAD_NEEDS_LAYOUT, dialogs);
        EXPECT_TRUE(m_Upload.Packets().empty());
        EXPECT_EQ(m_Upload.Wakes(), 0);
    }
    view.reset();
    doc.reset();
    g_HoleList.clear();
}

// The same uploads with the board's copy moved off the table in the layout:
// the controller would run the program past the machine's travel. Each is
// refused with where the copy reaches, and nothing goes to the controller;
// on the table, each goes.
TEST_F(UploadLineTest, AnUploadOfACopyOffTheTableIsRefusedAndSendsNothing)
{
    StartUploadController();
    g_MachineModel = "TQ615";
    auto doc = std::make_unique<CVelmDoc>();
    auto view = std::make_unique<CVelmView>(*doc);
    AddDrillAndPaths(*doc);
    // The engraving layer shown on the working side, so that each upload
    // has something to send.
    const int shown = g_ShowLayerT1Iso, side = g_CurrentSide;
    g_ShowLayerT1Iso = 1;
    g_CurrentSide = 0;
    g_BoardMinX = g_BoardMinY = 0;
    g_BoardMaxX = g_BoardMaxY = 1000;
    doc->m_PanelLayout.m_BlockList.push_back(std::make_unique<CLayoutBlock>(0, 0, 1000, 1000));
    CLayoutBlock& copy = *doc->m_PanelLayout.m_BlockList.front();
    // The text up to its first number.
    const std::string refusal = LoadResString(IDS_LAYOUT_BEYOND_TRAVEL_UPLOAD);
    const std::string head = refusal.substr(0, refusal.find('%'));
    for (double x : {g_TableWidth + 2000.0, 1000.0}) {
        copy.m_Centre.x = x;
        copy.m_Centre.y = 1000.0;
        for (unsigned id : {ID_UPLOAD_DRILL, ID_UPLOAD_ENGRAVE_PATHS, ID_UPLOAD_ROUTE_PATHS}) {
            SCOPED_TRACE(testing::Message() << id << " at x " << x);
            const std::size_t sent = m_Upload.Packets().size();
            TestHost().DropQueuedDialogs();
            for (int i = 0; i < 3; ++i)
                TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDOK); });
            const std::size_t boxes = TestHost().BoxTexts().size();
            CommandRouter().Dispatch(id);
            std::vector<std::string> said = TestHost().BoxTexts();
            said.erase(said.begin(), said.begin() + static_cast<long>(boxes));
            if (x > g_TableWidth) {
                ASSERT_EQ(said.size(), 1u);
                EXPECT_EQ(said[0].substr(0, head.size()), head) << said[0];
                EXPECT_EQ(m_Upload.Packets().size(), sent);
            } else {
                EXPECT_EQ(said, std::vector<std::string>{"Upload Ok!"});
                EXPECT_GT(m_Upload.Packets().size(), sent);
            }
        }
    }
    TestHost().DropQueuedDialogs();
    g_ShowLayerT1Iso = shown;
    g_CurrentSide = side;
    view.reset();
    doc.reset();
    g_HoleList.clear();
}

// Machine > Upload > locating-hole coordinates with no job loaded: the hole
// text was never made, or holds a tool and no hole. The upload is refused
// with the message that names what is missing, before any dialog, and
// nothing goes to the controller, which would take an empty program as a
// good upload.
TEST_F(UploadLineTest, ALocatingHoleUploadWithNoHolesIsRefusedAndSendsNothing)
{
    StartUploadController();
    g_MachineModel = "TQ615";
    auto doc = std::make_unique<CVelmDoc>();
    auto view = std::make_unique<CVelmView>(*doc);
    for (const bool textMade : {false, true}) {
        SCOPED_TRACE(textMade ? "a tool and no hole" : "no hole text");
        if (textMade) {
            g_HoleDataWnd.CreateOnce("holes");
            for (const char* line : {"%", "T30C1.25"})
                g_HoleDataWnd.Edit().WriteLine(line);
        } else {
            ASSERT_EQ(g_HoleDataWnd.m_Created, 0);
        }
        std::size_t dialogs = 0;
        ExpectRefused(ID_UPLOAD_LOCATING_HOLES, IDS_UPLOAD_NEEDS_LOCATING_HOLES, dialogs);
        EXPECT_EQ(dialogs, 0u);
        EXPECT_TRUE(m_Upload.Packets().empty());
        EXPECT_EQ(m_Upload.Wakes(), 0);
    }
    view.reset();
    doc.reset();
}

// An upload given while a binary or ASCII controller is connected, with its
// spindle switched on: each of the five is refused before its dialog with
// the message that says why, no byte reaches the controller, and the link
// stays as it was: the spindle goes off at the next command. So are the
// third controller's home and work-area corners, which open the port the
// same way, when the machine model was changed to that controller's after
// the other one answered. Before, the upload opened the port at its own
// rate, the controller heard noise, and the spindle could no longer be
// reached.
class UploadBesideALiveLinkTest
    : public LinkTest,
      public testing::WithParamInterface<std::tuple<CControllerSimulator::Kind, const char*>> {};

TEST_P(UploadBesideALiveLinkTest, EachUploadIsRefusedAndTheLinkStays)
{
    Connect(std::get<0>(GetParam()));
    ASSERT_GE(g_PortState, 0);
    g_MachineModel = std::get<1>(GetParam());
    auto doc = std::make_unique<CVelmDoc>();
    auto view = std::make_unique<CVelmView>(*doc);
    // Everything each upload needs to go ahead, in the stage where the home
    // and the corners are offered.
    doc->m_WorkStage = static_cast<std::uint8_t>(WorkStage::Layout);
    view->m_BlockList.push_back(std::make_unique<CLayoutBlock>(0, 0, 1000, 1000));
    AddDrillAndPaths(*doc);
    g_HoleDataWnd.CreateOnce("holes");
    for (const char* line : {"%", "T30C1.25", "X1000Y1000"})
        g_HoleDataWnd.Edit().WriteLine(line);

    doc->OnSpindleOn();
    Settle();
    ASSERT_TRUE(m_Sim.GetState().spindleOn);
    const std::size_t heard = m_Sim.Received().size();
    std::vector<unsigned> commands = {ID_UPLOAD_DRILL, ID_UPLOAD_LOCATING_HOLES, ID_UPLOAD_ENGRAVE_PATHS,
                                      ID_UPLOAD_ROUTE_PATHS, ID_UPLOAD_CAM_PATHS};
    if (IsUploadModel())
        commands.insert(commands.end(), {ID_HOME_RETURN, ID_WORK_AREA_UPPER_LEFT, ID_WORK_AREA_UPPER_RIGHT,
                                         ID_WORK_AREA_LOWER_RIGHT, ID_WORK_AREA_LOWER_LEFT});
    for (unsigned id : commands) {
        SCOPED_TRACE(id);
        std::size_t dialogs = 0;
        ExpectRefused(id, IDS_UPLOAD_OTHER_CONTROLLER, dialogs);
        EXPECT_EQ(dialogs, 0u);
        Settle();
        EXPECT_EQ(m_Sim.Received().size(), heard);
    }
    const std::size_t boxes = TestHost().BoxTexts().size();
    doc->OnSpindleOff();
    Settle();
    EXPECT_FALSE(m_Sim.GetState().spindleOn);
    EXPECT_EQ(TestHost().BoxTexts().size(), boxes);
    view.reset();
    doc.reset();
    g_HoleList.clear();
    g_MachineModel = "";
}

INSTANTIATE_TEST_SUITE_P(BothControllersEitherModel, UploadBesideALiveLinkTest,
                         testing::Combine(testing::Values(CControllerSimulator::Kind::Binary,
                                                          CControllerSimulator::Kind::Ascii),
                                          testing::Values("", "TQ615")));

}  // namespace
