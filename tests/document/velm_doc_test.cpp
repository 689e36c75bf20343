// The document's construction values and what construction and destruction do
// with the stored options, the three clearing routines, and its small
// commands: the tool width test, clearing the stored settings, snapping
// holes onto pads and aligning them to the pads.
#include "doc_fixture.h"

#include "platform/program_state.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "resource_ids.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "settings/work_order_dlg.h"
#include "support/scripted_host.h"
#include "ui/edit_wnd.h"

#include <filesystem>

namespace {

// Adds the hole to the last drill tool in g_HoleList and creates a tool only when the list is
// empty. Every hole a test adds therefore lands in one tool, and the tests read them back from
// g_HoleList[0]->holes in the order they were added.
void AddHole(double x, double y)
{
    if (g_HoleList.empty())
        g_HoleList.push_back(std::make_unique<CDrillTool>());
    g_HoleList.back()->holes.push_back(std::make_unique<CDPoint>(x, y));
}

// Fills every list the clearing routines empty.
void FillEverything(CVelmDoc& doc)
{
    // Gives each list one entry, so a clearing routine that skips a list leaves it at size 1 and
    // the matching check fails.
    doc.m_ApertureList.push_back(std::make_unique<CApertureRecord>());
    doc.m_MacroList.push_back(std::make_unique<CApertureMacro>());
    doc.m_ClearRegionList.push_back(std::make_unique<CClearRegion>());
    doc.m_ClearRegionList.back()->strokes.push_back(std::make_unique<CClearStroke>());
    doc.m_TrackList.push_back(std::make_unique<CTrackRecord>());
    // The reference points at the track just added to m_TrackList. Any routine that clears the
    // tracks must also clear this list, or the list would be left pointing at freed records.
    doc.m_TrackRefList.push_back(doc.m_TrackList.back().get());
    doc.m_NamedLayerList.push_back(std::make_unique<CNamedLayer>());
    doc.m_FlashList.push_back(std::make_unique<CFlashRecord>());
    doc.m_PadList2.push_back(std::make_unique<CFlashRecord>());
    doc.m_GridPathList.push_back(std::make_unique<CGridPathSegment>());
    doc.m_RowList.push_back(std::make_unique<CSubList>());
    doc.m_RowList.back()->intervals.push_back(std::make_unique<CScanInterval>());
    doc.m_ColumnList.push_back(std::make_unique<CSubList>());
    doc.m_PathLayerList.push_back(std::make_unique<CPathRecord>());
    // The handle that m_IsoElements.Add returns is also pushed into the split pieces and into the
    // group's Sources, so one element is reachable from four lists.
    doc.m_IsoSources.push_back(doc.m_IsoElements.Add(CIsoElement{}));
    doc.m_IsoSplitPieces.push_back(doc.m_IsoSources.back());
    // A null entry is enough here, because the tests only check that m_PointList ends up empty.
    doc.m_PointList.push_back(nullptr);
    doc.m_IsoGroups.push_back(std::make_unique<CIsoGroup>());
    doc.m_IsoGroups.back()->Sources.push_back(doc.m_IsoSources.back());
    doc.m_PanelLayout.m_SelTracks.push_back(doc.m_TrackList.back().get());
    doc.m_PanelLayout.m_SelFlashes.push_back(doc.m_FlashList.back().get());
    // The holes and the tool sizes are globals rather than document members. Setting entry 5 to a
    // nonzero size means ClearAll's check that every size is 0.0 actually proves something.
    AddHole(1, 2);
    g_ToolSizes[5] = 31.5f;
}

}  // namespace

// All three extents start inverted, with the minimum at 10000000 and the maximum at -10000000.
// Both undo counters start at 0, and the table size is a global the constructor sets.
TEST_F(DocumentTest, ConstructionValues)
{
    EXPECT_EQ(doc->m_DataChanged, 1);
    EXPECT_EQ(doc->m_DrillExtent.minX, 10000000);
    EXPECT_EQ(doc->m_DataExtent.maxY, -10000000);
    EXPECT_EQ(doc->m_GerberExtent.maxX, -10000000);
    EXPECT_EQ(doc->m_Tracker.m_nStyle, CViewTracker::dottedLine | CViewTracker::resizeInside);
    EXPECT_FLOAT_EQ(doc->m_ToolWidth1, 7.874016f);
    EXPECT_FLOAT_EQ(doc->m_ToolWidth3, 59.055119f);
    EXPECT_FLOAT_EQ(doc->m_ToolValue2, 24.0f);
    EXPECT_FLOAT_EQ(doc->m_ClearOverlap, 0.2f);
    EXPECT_EQ(doc->m_GridStep, 4);
    EXPECT_EQ(doc->m_T1Step, 4);
    EXPECT_EQ(doc->m_UndoCount, 0);
    EXPECT_EQ(doc->m_UndoIndex, 0);
    EXPECT_EQ(doc->m_WorkStage, 1);
    EXPECT_EQ(doc->m_LayerName, "");
    EXPECT_DOUBLE_EQ(g_TableWidth, 12204.0);
    EXPECT_DOUBLE_EQ(g_TableHeight, 7874.0);
}

TEST_F(DocumentTest, OptionsComeFromTheStoreAndGoBackAtDestruction)
{
    // The document is destroyed first so that the "Unit" value stored next is the one the new
    // document reads when it is constructed.
    doc.reset();
    RegSetInt("Unit", 2);
    doc = std::make_unique<CVelmDoc>();
    EXPECT_EQ(g_UnitSelector, 2);
    // g_SystemDir must equal the current directory with a trailing separator added.
    EXPECT_EQ(std::filesystem::current_path().string() + "/",
              std::filesystem::path(g_SystemDir).string());

    // After this change and a new hole, destruction must write unit 1 back to the store and empty
    // g_HoleList.
    g_UnitSelector = 1;
    AddHole(3, 4);
    doc.reset();
    int unit = -1;
    RegGetInt("Unit", unit);
    EXPECT_EQ(unit, 1);
    EXPECT_TRUE(g_HoleList.empty());
}

// Starts from one entry in every list that FillEverything fills, plus one hole and a nonzero tool
// size.
TEST_F(DocumentTest, ClearAllEmptiesEveryListAndTheDrillData)
{
    FillEverything(*doc);
    doc->ClearAll();
    EXPECT_TRUE(doc->m_ApertureList.empty());
    EXPECT_TRUE(doc->m_MacroList.empty());
    EXPECT_TRUE(doc->m_ClearRegionList.empty());
    EXPECT_TRUE(doc->m_TrackList.empty());
    EXPECT_TRUE(doc->m_TrackRefList.empty());  // its tracks are gone
    EXPECT_TRUE(doc->m_NamedLayerList.empty());
    EXPECT_TRUE(doc->m_FlashList.empty());
    EXPECT_TRUE(doc->m_PadList2.empty());
    EXPECT_TRUE(doc->m_GridPathList.empty());
    EXPECT_TRUE(doc->m_RowList.empty());
    EXPECT_TRUE(doc->m_ColumnList.empty());
    EXPECT_TRUE(doc->m_PathLayerList.empty());
    EXPECT_EQ(doc->m_IsoElements.Count(), 0u);
    EXPECT_TRUE(doc->m_IsoSources.empty());
    EXPECT_TRUE(doc->m_IsoSplitPieces.empty());
    EXPECT_TRUE(doc->m_PointList.empty());
    EXPECT_TRUE(doc->m_IsoGroups.empty());
    EXPECT_TRUE(doc->m_PanelLayout.m_SelTracks.empty());
    EXPECT_TRUE(doc->m_PanelLayout.m_SelFlashes.empty());
    EXPECT_TRUE(g_HoleList.empty());
    for (float size : g_ToolSizes)
        EXPECT_EQ(size, 0.0f);
    doc->ClearAll();  // twice is harmless
}

TEST_F(DocumentTest, SideAndToolPathClearingKeepWhatIsNotTheirs)
{
    FillEverything(*doc);
    // ClearToolPaths empties only the path-building lists: grid paths, rows, columns, clear
    // regions and the isolation data. The path layers, tracks, flashes and apertures each keep
    // their single entry.
    doc->ClearToolPaths();
    EXPECT_TRUE(doc->m_GridPathList.empty());
    EXPECT_TRUE(doc->m_RowList.empty());
    EXPECT_TRUE(doc->m_ColumnList.empty());
    EXPECT_TRUE(doc->m_ClearRegionList.empty());
    EXPECT_EQ(doc->m_IsoElements.Count(), 0u);
    EXPECT_TRUE(doc->m_IsoSources.empty());
    EXPECT_TRUE(doc->m_IsoSplitPieces.empty());
    EXPECT_TRUE(doc->m_PointList.empty());
    EXPECT_TRUE(doc->m_IsoGroups.empty());
    EXPECT_EQ(doc->m_PathLayerList.size(), 1u);
    EXPECT_EQ(doc->m_TrackList.size(), 1u);
    EXPECT_EQ(doc->m_FlashList.size(), 1u);
    EXPECT_EQ(doc->m_ApertureList.size(), 1u);

    // FillEverything runs a second time, so each list that ClearToolPaths kept now holds 2
    // entries. ClearSideData must empty the side lists and leave those 2 in place. g_HoleList
    // stays at 1 because AddHole reuses the existing tool.
    FillEverything(*doc);
    doc->ClearSideData();
    EXPECT_TRUE(doc->m_TrackList.empty());
    EXPECT_TRUE(doc->m_TrackRefList.empty());
    EXPECT_TRUE(doc->m_FlashList.empty());
    EXPECT_TRUE(doc->m_PadList2.empty());
    EXPECT_TRUE(doc->m_ClearRegionList.empty());
    EXPECT_TRUE(doc->m_RowList.empty());
    EXPECT_TRUE(doc->m_PanelLayout.m_SelTracks.empty());
    EXPECT_EQ(doc->m_PathLayerList.size(), 2u);
    EXPECT_EQ(doc->m_NamedLayerList.size(), 2u);
    EXPECT_EQ(doc->m_ApertureList.size(), 2u);
    EXPECT_EQ(g_HoleList.size(), 1u);
}

TEST_F(DocumentTest, ToolWidthTestEngravesEighteenDeepeningLines)
{
    // The counters record the view hook calls. blockLayout checks that zoomToFit has already run
    // once, which fixes their order: zoom first, then layout.
    int zooms = 0, layouts = 0;
    doc->m_ViewHooks.zoomToFit = [&] { ++zooms; };
    doc->m_ViewHooks.blockLayout = [&] { ++layouts; EXPECT_EQ(zooms, 1); };
    g_CurrentSide = 0;
    ASSERT_TRUE(doc->OnCmdMsg(ID_PLAN_TOOL_WIDTH_TEST));
    ASSERT_EQ(doc->m_PathLayerList.size(), 18u);
    // Each layer i holds one line from x 200 to 900 at y = 200 + 39.37*i, with depth 6 + 2i and
    // value i. For example, i = 17 gives y 869.29 and depth 40.
    for (int i = 0; i < 18; ++i) {
        const CPathRecord& layer = *doc->m_PathLayerList[i];
        EXPECT_EQ(layer.name, "T1ISO");
        EXPECT_FLOAT_EQ(layer.size, 7.874f);
        EXPECT_NEAR(layer.depth, 6.0 + 2.0 * i, 1e-4) << i;  // 0.03 to 0.20 mm in Z pulses
        EXPECT_EQ(layer.side, 0);
        EXPECT_EQ(layer.colour, 0xAAAA78u);
        ASSERT_EQ(layer.items.size(), 1u);
        const CPathSegment& line = *layer.items[0];
        EXPECT_DOUBLE_EQ(line.x1, 200.0);
        EXPECT_DOUBLE_EQ(line.x2, 900.0);
        EXPECT_DOUBLE_EQ(line.y1, 200.0 + 39.37 * i);
        EXPECT_DOUBLE_EQ(line.y2, line.y1);
        EXPECT_EQ(line.value, i);
    }
    // The command also sets the board bounds and the stage, and marks the component side as
    // present.
    EXPECT_EQ(g_BoardMinX, 100);
    EXPECT_EQ(g_BoardMaxY, 1000);
    EXPECT_EQ(doc->m_WorkStage, 3);
    EXPECT_EQ(g_HasComponentSide, 1);
    EXPECT_EQ(layouts, 1);
}

// Clear system memory deletes every stored value, so it asks first and
// names what goes; No keeps them all.
TEST_F(DocumentTest, ClearSystemMemoryAsksThenForgetsEveryStoredValue)
{
    // No runs first, so Yes still starts from stored values. Both values are written again on each
    // pass. Each answer must produce exactly one box, the asking text.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        RegSetString("Machine", "TQ615");
        RegSetInt("Unit", 1);
        const std::size_t before = TestHost().Boxes().size();
        TestHost().QueueAnswer(answer);
        doc->OnFileClearSystemMemory();
        // These preset defaults stay only when the reads find nothing, which is what the Yes pass
        // expects.
        std::string machine = "none";
        int unit = -1;
        RegGetString("Machine", machine);
        RegGetInt("Unit", unit);
        EXPECT_EQ(machine, answer == IDYES ? "none" : "TQ615");
        EXPECT_EQ(unit, answer == IDYES ? -1 : 1);
        ASSERT_EQ(TestHost().Boxes().size(), before + 1);
        EXPECT_EQ(TestHost().Boxes().back().text, LoadResString(IDS_CLEAR_MEMORY_ASK));
    }
}

// Path calculation with no job says there is nothing to calculate, rather
// than opening its dialog and reporting paths it never made.
TEST_F(DocumentTest, PathCalculationWithoutAJobSaysSo)
{
    doc->OnPathCalculation();
    EXPECT_TRUE(TestHost().DialogsShown().empty());
    EXPECT_EQ(TestHost().BoxTexts(), std::vector<std::string>(1, LoadResString(IDS_NO_JOB_TO_CALCULATE)));
    EXPECT_TRUE(doc->m_PathLayerList.empty());
}

TEST_F(DocumentTest, PadSnapMovesHolesOntoTheFirstPadThatReachesThem)
{
    // The hole at (101, 100) is 9 from the second pad (radius 15) and 1 from the third (radius
    // 30), so it goes to the second pad. The hole at (500, 510) is exactly 10 away, so it stays.
    // The hole at (495, 502) is about 5.39 away, inside, so it moves to (500, 500).
    AddFlash(doc->m_FlashList, 100, 100, 20, 3);  // end pad: never a target
    AddFlash(doc->m_FlashList, 110, 100, 15);
    AddFlash(doc->m_FlashList, 100, 100, 30);
    AddFlash(doc->m_FlashList, 500, 500, 10);
    AddHole(101, 100);    // first two pads reach it: the first one wins
    AddHole(500, 510);    // exactly at the radius: stays
    AddHole(495, 502);    // inside
    AddHole(800, 800);    // no pad
    ASSERT_TRUE(doc->OnCmdMsg(ID_DRILL_PAD_CALIBRATE));
    const auto& holes = g_HoleList[0]->holes;
    EXPECT_EQ(*holes[0], CDPoint(110, 100));
    EXPECT_EQ(*holes[1], CDPoint(500, 510));
    EXPECT_EQ(*holes[2], CDPoint(500, 500));
    EXPECT_EQ(*holes[3], CDPoint(800, 800));
}

// AutoAlignDrills(0) returns 1 when it finds a shift and 0 when there are no holes. In both cases
// it redraws once inside the wait cursor, with depth 1 during the redraw and 0 afterwards.
TEST_F(DocumentTest, DrillAlignmentRedrawsUnderTheWaitCursorAndReportsAFailure)
{
    // One pad at (0, 0), and one hole off it or none.
    struct Case {
        const char* what;
        int found;
        const char* status;
    } cases[] = {
        {"shift found", 1, "unchanged"},
        {"no holes", 0, "無法自動對齊鑽孔點位置 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The document and the global holes are shared across cases, so each pass rebuilds them:
        // one pad at the origin, and a hole only when a shift can be found.
        doc->m_FlashList.clear();
        g_HoleList.clear();
        g_StatusText = "unchanged";
        AddFlash(doc->m_FlashList, 0, 0, 20);
        if (c.found)
            AddHole(-1234.5, 678);
        int redraws = 0, waitDuringRedraw = -1;
        doc->m_ViewHooks.updateAllViews = [&] {
            ++redraws;
            waitDuringRedraw = TestHost().WaitCursorDepth();
        };

        EXPECT_EQ(doc->AutoAlignDrills(0), c.found);
        // The status text is left untouched on success. On failure it is set to the alignment
        // message.
        EXPECT_EQ(g_StatusText, c.status);
        EXPECT_EQ(redraws, 1);
        EXPECT_EQ(waitDuringRedraw, 1);
        EXPECT_EQ(TestHost().WaitCursorDepth(), 0);
        if (c.found) {
            // The hole at (-1234.5, 678) is moved onto the pad at (0, 0).
            EXPECT_EQ(*g_HoleList[0]->holes[0], CDPoint(0, 0));
        }
    }
}

TEST_F(DocumentTest, ToolWidthTestStopsWhenTheSettingsFileCannotBeRead)
{
    // With the settings file gone, the command still counts as handled but creates no layers.
    std::filesystem::remove(g_SystemDir + "ORDUNE.INI");
    ASSERT_TRUE(doc->OnCmdMsg(ID_PLAN_TOOL_WIDTH_TEST));
    EXPECT_TRUE(doc->m_PathLayerList.empty());
    ASSERT_FALSE(TestHost().Boxes().empty());
    // rfind with position 0 tests a prefix. The box must start with the message, then the settings
    // file's full path and ": ", followed by whatever detail the read produced.
    EXPECT_EQ(TestHost().Boxes().back().text.rfind("無法讀取系統設定檔 !\n" + g_SystemDir + "ORDUNE.INI: ", 0), 0u);
}

TEST_F(DocumentTest, SystemSettingsCommandReadsTheSettingsFileThenRunsTheDialog)
{
    // The dialog is cancelled at once, so only the reading of the settings file changes anything.
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDCANCEL); }, IDD_SYSTEM_SETTINGS);
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SYSTEM_SETTINGS));
    EXPECT_GT(g_SettingsTextWnd.Edit().GetLineCount(), 0);
    // The settings text window (178) is made hidden by the reading.
    EXPECT_EQ(TestHost().DialogsShown(), (std::vector<unsigned>{178, 185}));
}

// The texts are the language library's, loaded at the start: a language
// chosen in the system settings is said to show from the next start; the
// settings left as they were say nothing, the first time the dialog opens
// too.
TEST_F(DocumentTest, ANewLanguageIsSaidToShowFromTheNextStart)
{
    // The stored language is ENGLISH. The passes run kept, changed, kept. Only the changed pass
    // selects CHINESE, and only it should add the next-start box.
    RegSetString("Language", "ENGLISH");
    for (const bool change : {false, true, false}) {
        SCOPED_TRACE(change ? "changed" : "kept");
        TestHost().QueueDialog(
            [change](CDialog& d) {
                const int count = d.GetCount(IDC_SYS_LANGUAGE);
                ASSERT_GT(count, 1);
                for (int i = 0; change && i < count; ++i)
                    if (d.GetLBText(IDC_SYS_LANGUAGE, i) == "CHINESE")
                        d.SetCurSel(IDC_SYS_LANGUAGE, i);
                d.PressButton(IDOK);
            },
            IDD_SYSTEM_SETTINGS);
        // Only the boxes added from this count onward are compared, so earlier passes do not
        // affect the result.
        const std::size_t before = TestHost().Boxes().size();
        ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SYSTEM_SETTINGS));
        const auto texts = TestHost().BoxTexts();
        // After the change, the third pass presses OK on the unchanged settings and must show no
        // box.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + std::ptrdiff_t(before), texts.end()),
                  change ? std::vector<std::string>(1, LoadResString(IDS_LANGUAGE_AT_NEXT_START))
                         : std::vector<std::string>());
    }
}

TEST_F(DocumentTest, DestructionClosesTheOpenTextWindows)
{
    // CreateOnce opens the route text window that the destructor is expected to close.
    g_RouteDataWnd.CreateOnce("route");
    ASSERT_TRUE(g_RouteDataWnd.IsWindow());
    doc.reset();
    EXPECT_FALSE(g_RouteDataWnd.IsWindow());
}
