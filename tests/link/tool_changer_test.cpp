// The automatic tool changer against the simulated ASCII controller and a
// rack that follows what the controller was told: the moves of a return
// and a fetch, "toolnum" kept with the clamp whenever STOP comes, the
// table's rows and the changes that find no row.
#include "link_fixture.h"
#include "machine_end_checks.h"

#include "link/machine_wait.h"
#include "link/machine_watch.h"

#include "machining/tool_changer.h"
#include "platform/file_messages.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "platform/settings_store.h"
#include "records/board_records.h"
#include "records/planner_records.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/registry.h"
#include "sim_tool_rack.h"
#include "support/full_disk.h"
#include "support/language.h"
#include "ui/line_store.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

using Kind = CControllerSimulator::Kind;
using Lines = std::vector<std::string>;

// The tool-change table as plain rows.
class CTable : public CAtcToolTable {
public:
    std::array<std::string, 9> number, name;
    std::array<float, 9> speed{}, depth{};
    std::string units;
    int shown = 0;
    std::string& Number(int row) override { return number[static_cast<std::size_t>(row)]; }
    std::string& Name(int row) override { return name[static_cast<std::size_t>(row)]; }
    float& Speed(int row) override { return speed[static_cast<std::size_t>(row)]; }
    float& Depth(int row) override { return depth[static_cast<std::size_t>(row)]; }
    void ClearRows() override
    {
        for (int r = 1; r <= kRows; ++r)
            Number(r) = Name(r) = "   ";
    }
    void SetUnits(const char* s, const char* d, const char* v) override
    {
        units = std::string(s) + " " + d + " " + v;
    }
    int DoModal() override
    {
        ++shown;
        return IDOK;
    }
};

int ToolNum()
{
    int slot = -1;
    EXPECT_TRUE(ReadToolSlot(&slot));
    return slot;
}

class ToolChangerTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        Connect(Kind::Ascii);
        for (int s = 1; s <= 8; ++s) {
            g_ToolChangerPositions[static_cast<std::size_t>(s)] = CToolSlot{1000.0f * s, 10000.0f, 3000.0f};
            m_Rack.slots[static_cast<std::size_t>(s)] = {1000 * s, 10000, 3000, true};
        }
    }
    // The rack with the spindle holding the tool of `slot`.
    void SpindleHolds(int slot)
    {
        m_Rack = CSimToolRack{};
        for (int s = 1; s <= 8; ++s)
            m_Rack.slots[static_cast<std::size_t>(s)] = {1000 * s, 10000, 3000, s != slot};
        m_Rack.spindleTool = slot;
        RegSetInt("toolnum", slot);
    }
    static Lines MovesAndClamp(const Lines& log)
    {
        Lines kept;
        for (const std::string& line : log)
            if (line.rfind("33 MA", 0) == 0 || line.rfind("22 MA", 0) == 0 ||
                line.rfind("22 O1", 0) == 0)
                kept.push_back(line);
        return kept;
    }
    CSimToolRack m_Rack;
};

}  // namespace

TEST_F(ToolChangerTest, ReturnAndFetchApproachFromTheFrontAndSwitchTheClampInTheSlot)
{
    SpindleHolds(2);
    ASSERT_EQ(AtcReturnTool(), 1);
    EXPECT_EQ(ToolNum(), 0);
    ASSERT_EQ(AtcFetchTool(5), 1);
    EXPECT_EQ(ToolNum(), 5);
    const Lines log = SettledLog();
    EXPECT_EQ(MovesAndClamp(log),
              (Lines{"33 MA2000.0,4000.0", "33 MA2000.0,10000.0", "22 MA2000.0", "22 MA3000.0",
                     "22 O11", "22 MA0.0", "33 MA2000.0,4000.0",
                     "22 O11", "33 MA5000.0,4000.0", "33 MA5000.0,10000.0", "22 MA3000.0",
                     "22 O10", "22 MA2000.0", "22 MA0.0", "33 MA5000.0,4000.0"}));
    m_Rack.Replay(log);
    EXPECT_EQ(m_Rack.events, (Lines{"open at slot 2", "close at slot 5"}));
    EXPECT_EQ(m_Rack.spindleTool, 5);
    EXPECT_TRUE(m_Rack.slots[2].holdsTool);
    EXPECT_TRUE(TestHost().BoxTexts().empty());
}

TEST_F(ToolChangerTest, ReturnWithAnEmptySpindleDoesNotMove)
{
    SpindleHolds(0);
    EXPECT_EQ(AtcReturnTool(), 1);
    EXPECT_TRUE(MovesAndClamp(SettledLog()).empty());
}

// The slot the settings file on disk records, as a death of the program
// leaves it; -1 when it records none.
int ToolNumOnDisk()
{
    CSettingsStore file(CSettingsStore::DefaultPath());
    const CStoredValue* value =
        file.Load() ? file.Find(std::string("HKEY_CURRENT_USER\\") + g_ProgramKeyPath, "toolnum") : nullptr;
    if (!value || value->data.size() != 4)
        return -1;
    int slot = 0;
    std::memcpy(&slot, value->data.data(), 4);
    return slot;
}

// Whenever STOP comes, "toolnum" says where the tool physically is: the
// clamp's switch and its record have nothing between them. Nor has the
// record on disk, though the change runs in a command, whose other values
// reach the file when it ends: a program that dies there (a crash, a kill,
// the power) leaves the next start the tool's true slot.
TEST_F(ToolChangerTest, ToolnumFollowsTheClampWheneverStopComes)
{
    // Moves that take a little time, so the waits pump.
    m_Sim.SetTimeScale(0.02);
    SpindleHolds(2);
    m_Sim.ClearLog();
    // A whole change, noting the first pump after each command the
    // controller heard: STOP is pressed there in the runs below.
    std::vector<int> stops;
    NoteStopPoints(stops);
    ASSERT_TRUE(AtcReturnTool() && AtcFetchTool(5));
    ASSERT_GE(stops.size(), 3u);
    for (int stopAt : stops) {
        SCOPED_TRACE(stopAt);
        g_AbortFlag = 0;
        SpindleHolds(2);
        m_Sim.ClearLog();
        const int before = TestHost().Pumps();
        int onDisk = -2, held = -2;
        TestHost().OnPump([stopAt, before, &onDisk, &held](int n) {
            if (n - before != stopAt)
                return;
            onDisk = ToolNumOnDisk();
            held = ToolNum();
            g_AbortFlag = 1;
        });
        {
            CRegistryBatch command;
            if (AtcReturnTool())
                AtcFetchTool(5);
        }
        m_Rack.Replay(SettledLog());
        EXPECT_EQ(ToolNum(), m_Rack.spindleTool);
        EXPECT_EQ(onDisk, held);
    }
    g_AbortFlag = 0;
}

// A controller that resets anywhere in a return and a fetch counts from 0
// where the spindle stands. No move after it may be made in that frame:
// the spindle goes down nowhere but over a slot and the clamp switches
// nowhere but in one, and a change that lost its frame stops with the lost
// position's one message.
TEST_F(ToolChangerTest, AResetAnywhereInAChangeTakesTheSpindleDownOnlyOverASlot)
{
    SpindleHolds(2);
    m_Sim.ClearLog();
    WatchMachine(true);
    ASSERT_TRUE(AtcReturnTool() && AtcFetchTool(5));
    const std::size_t heard = SettledLog().size();
    for (std::size_t point = 1; point < heard; ++point) {
        SCOPED_TRACE("a reset after " + std::to_string(point) + " of " + std::to_string(heard) + " lines");
        g_AbortFlag = 0;
        ReleaseMachineHalt();
        m_Sim.PowerDip();
        SpindleHolds(2);
        m_Sim.ClearLog();
        WatchMachine(true);
        // Not in the pause of a position read, once the controller has
        // answered it: a reset between that answer and the next move is
        // one no read can find, and in the machine that gap is the time
        // the program takes to send the move.
        bool given = false;
        auto give = [&] {
            Settle();
            const std::vector<std::string> log = m_Sim.Log();
            if (!given && log.size() >= point && log.back() != "66 ZZ?") {
                given = true;
                m_Sim.PowerDip();
            }
        };
        TestHost().OnPump([give](int) { give(); });
        TestHost().OnSleep(give);
        const std::size_t boxes = TestHost().BoxTexts().size();
        const bool changed = AtcReturnTool() && AtcFetchTool(5);
        TestHost().OnPump(nullptr);
        TestHost().OnSleep([this] { Settle(); });
        ASSERT_TRUE(given);
        m_Rack.Replay(SettledLog());
        for (const std::string& event : m_Rack.events)
            EXPECT_EQ(event.find("off the rack"), std::string::npos) << event;
        // Where the spindle stood at the machine's zero, the reset lost
        // nothing: the change may go on.
        const std::vector<std::string> texts = TestHost().BoxTexts();
        const std::vector<std::string> told(texts.begin() + std::ptrdiff_t(boxes), texts.end());
        if (!changed) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_TRUE(StartsAsResText(told[0], IDS_MACHINE_POSITION_LOST)) << told[0];
        } else {
            EXPECT_TRUE(told.empty()) << told[0];
            EXPECT_EQ(m_Rack.spindleTool, 5);
        }
    }
    g_AbortFlag = 0;
    ReleaseMachineHalt();
    WatchMachine(false);
}

TEST_F(ToolChangerTest, ALostRecordAssumesSlotOneOnReturnAndStopsAManualExchange)
{
    CTable table;
    EXPECT_EQ(AtcManualExchange(table), 0);
    EXPECT_EQ(TestHost().BoxTexts().size(), 1u);
    EXPECT_TRUE(g_AbortFlag);
    EXPECT_EQ(table.shown, 0);
    EXPECT_TRUE(MovesAndClamp(SettledLog()).empty());

    g_AbortFlag = 0;
    ASSERT_EQ(AtcReturnTool(), 1);
    EXPECT_EQ(TestHost().BoxTexts().back(), LoadResString(IDS_TOOL_SLOTS_LOST));
    EXPECT_EQ(MovesAndClamp(SettledLog()).front(), "33 MA1000.0,4000.0");
}

// A settings file that cannot be written (its disk full) at the end of a
// job that changed the tool: the record of the spindle's tool holds for the
// session, so the next job's change puts the tool back in its own slot and
// not into the slot of the tool it had before. The operator is told once;
// with room again the file takes the record.
TEST_F(ToolChangerTest, ARecordTheSettingsFileCannotTakeHoldsForTheSession)
{
    SpindleHolds(2);
    const std::size_t boxes = TestHost().BoxTexts().size();
    {
        CFullDisk full;
        BeginRegistryBatch();
        ASSERT_EQ(AtcReturnTool(), 1);
        ASSERT_EQ(AtcFetchTool(5), 1);
        EndRegistryBatch();
        BeginRegistryBatch();
        ASSERT_EQ(AtcReturnTool(), 1);
        ASSERT_EQ(AtcFetchTool(6), 1);
        EndRegistryBatch();
        EXPECT_GT(full.Refused(), 0);
    }
    BeginRegistryBatch();
    ASSERT_EQ(AtcReturnTool(), 1);
    ASSERT_EQ(AtcFetchTool(3), 1);
    EndRegistryBatch();

    m_Rack.Replay(SettledLog());
    EXPECT_EQ(m_Rack.spindleTool, 3);
    for (int s = 1; s <= 8; ++s)
        EXPECT_EQ(m_Rack.slots[static_cast<std::size_t>(s)].holdsTool, s != 3) << "slot " << s;
    ASSERT_EQ(TestHost().BoxTexts().size(), boxes + 1);
    EXPECT_EQ(TestHost().BoxTexts().back(),
              WithValues(IDS_SETTINGS_NOT_WRITTEN, {CSettingsStore::DefaultPath(), std::strerror(EFBIG)}));
    CSettingsStore file(CSettingsStore::DefaultPath());
    ASSERT_TRUE(file.Load());
    const CStoredValue* toolnum = file.Find(std::string("HKEY_CURRENT_USER\\") + g_ProgramKeyPath, "toolnum");
    ASSERT_NE(toolnum, nullptr);
    EXPECT_EQ(toolnum->data, (std::vector<std::uint8_t>{3, 0, 0, 0}));
}

TEST_F(ToolChangerTest, SlotLookupsFindRowsOrNothing)
{
    CTable table;
    table.ClearRows();
    table.Number(1) = "1";
    table.Name(1) = LoadResString(IDS_ENGRAVING_CUTTER);
    table.Number(2) = "2";
    char milling[64];
    std::snprintf(milling, sizeof milling, LoadResString(IDS_MILLING_CUTTER).c_str(), 8);
    table.Name(2) = milling;
    table.Number(3) = "12";
    EXPECT_EQ(FindToolSlotBySize(table, 12), 3);
    EXPECT_EQ(FindToolSlotBySize(table, 7), 0);
    EXPECT_EQ(FindToolSlotByName(table, "更換90度雕刻刀 (黃) !"), 1);
    char prompt[sizeof milling + 16];
    std::snprintf(prompt, sizeof prompt, "更換%s ! ", milling);
    EXPECT_EQ(FindToolSlotByName(table, prompt), 2);
    EXPECT_EQ(FindToolSlotByName(table, "nothing at all"), 0);
    // A name at the very start of the text does not count.
    EXPECT_EQ(FindToolSlotByName(table, LoadResString(IDS_ENGRAVING_CUTTER)), 0);
}

TEST_F(ToolChangerTest, AChangeThatFindsNoRowIsToldAndStopsWithTheToolKept)
{
    CTable table;
    table.ClearRows();
    SpindleHolds(3);
    EXPECT_EQ(AtcExchangeTool(table, "更換銑刀 99 mil ! "), 0);
    EXPECT_TRUE(g_AbortFlag);
    EXPECT_EQ(TestHost().BoxTexts().size(), 1u);
    EXPECT_EQ(ToolNum(), 3);
    EXPECT_TRUE(MovesAndClamp(SettledLog()).empty());
}

// The change prompts and the table's names are worded differently in each
// language ("Change to the 16 mil milling cutter" and "Milling cutter 16"):
// each prompt fetches the row of its cutter and sets that cutter's feed,
// whatever the interface's language.
TEST_F(ToolChangerTest, EachCutterPromptFetchesItsRowInEveryLanguage)
{
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Chinese");
        if (english) {
            ASSERT_TRUE(LoadLanguageLibraryForTest());
        }
        COwnedList<CClearRegion> regions;
        for (int step : {8, 16}) {
            auto region = std::make_unique<CClearRegion>();
            region->step = step;
            regions.push_back(std::move(region));
        }
        CTable table;
        ShowToolTable(table, regions);
        for (int row = 1; row <= 4; ++row)
            table.speed[static_cast<std::size_t>(row)] = 10.0f * row;
        struct Case {
            std::string prompt;
            int slot;
            float engraveSpeed, millSpeed;
        } cases[] = {
            {LoadResString(IDS_CHANGE_TO_ENGRAVING_CUTTER), 1, 10.0f, 0.0f},
            {FormatResText(IDS_CHANGE_TO_MILLING_CUTTER, 8), 2, 0.0f, 20.0f},
            {FormatResText(IDS_CHANGE_TO_MILLING_CUTTER, 16), 3, 0.0f, 30.0f},
            {FormatResText(IDS_CHANGE_TO_ROUTING_CUTTER, 1.5), 4, 0.0f, 40.0f},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.prompt);
            SpindleHolds(0);
            g_EngraveSpeed = g_ParamM19 = 0.0f;
            ASSERT_EQ(AtcExchangeTool(table, c.prompt), 1);
            EXPECT_EQ(ToolNum(), c.slot);
            EXPECT_EQ(g_EngraveSpeed, c.engraveSpeed);
            EXPECT_EQ(g_ParamM19, c.millSpeed);
        }
        EXPECT_TRUE(TestHost().BoxTexts().empty());
        if (english)
            FreeLanguageLibrary();
    }
}

TEST_F(ToolChangerTest, ADrillWithoutARowGetsTheTableFilledFromTheJobsTools)
{
    COwnedList<CDrillTool> tools;
    for (int n : {2, 7, 9}) {
        auto tool = std::make_unique<CDrillTool>();
        tool->toolNumber = n;
        tool->diameter = 31.5f;
        tool->mode = 1;
        tool->holes.push_back(std::make_unique<CDPoint>(1.0, 1.0));
        g_ToolSizes[static_cast<std::size_t>(n)] = 31.5f;
        tools.push_back(std::move(tool));
    }
    CTable table;
    table.ClearRows();
    SpindleHolds(0);
    g_DrillDepth = 2.5f;
    ASSERT_EQ(AtcDrillTool(table, "Change Drill T7 0.8 mm", tools), 1);
    EXPECT_EQ(table.shown, 1);
    EXPECT_EQ(table.units, "mm mm mm/s");
    EXPECT_EQ((std::array<std::string, 4>{table.number[1], table.number[2], table.number[3],
                                           table.number[4]}),
              (std::array<std::string, 4>{"7", "2", "9", "   "}));
    EXPECT_EQ(table.name[1], "0.8001");
    EXPECT_EQ(ToolNum(), 1);  // the row of tool 7
    EXPECT_FLOAT_EQ(g_PlungeSpeed, 8.0f);
    EXPECT_FLOAT_EQ(g_DrillDepth, 2.5f);
}

TEST_F(ToolChangerTest, TheTableOffersTheJobsCutters)
{
    COwnedList<CClearRegion> regions;
    for (int step : {8, 8, 16, 8}) {
        auto region = std::make_unique<CClearRegion>();
        region->step = step;
        regions.push_back(std::move(region));
    }
    CTable table;
    ShowToolTable(table, regions);
    EXPECT_EQ(table.units, "mil mm mm/s");
    char milling8[64], milling16[64];
    std::snprintf(milling8, sizeof milling8, LoadResString(IDS_MILLING_CUTTER).c_str(), 8);
    std::snprintf(milling16, sizeof milling16, LoadResString(IDS_MILLING_CUTTER).c_str(), 16);
    EXPECT_EQ((std::array<std::string, 6>{table.name[1], table.name[2], table.name[3],
                                           table.name[4], table.name[5], table.name[6]}),
              (std::array<std::string, 6>{LoadResString(IDS_ENGRAVING_CUTTER), milling8,
                                           milling16, milling8,
                                           LoadResString(IDS_ROUTING_CUTTER), "   "}));
    EXPECT_EQ(table.number[5], "5");
    EXPECT_EQ(table.shown, 1);
}
