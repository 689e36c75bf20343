// The File/New job loader: the side alignment of two copper sides, the jobs
// of a drill or a route file alone, the default outline, the stored work
// order, the processing macro, and File/New itself.
#include "document/job_loader.h"
#include "import/gerber_reader_state.h"
#include "import/import_fixture.h"
#include "link/link_state.h"
#include "platform/binary_io.h"
#include "platform/file_messages.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/drill_format_dlg.h"
#include "settings/layer_dlg.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "settings/working_files.h"
#include "support/full_disk.h"
#include "ui/edit_wnd.h"
#include "ui/line_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

namespace {

struct Pad {
    int x, y;
    int aperture;   // 10: 60 mil round, 11: 100 mil round, 12: 20 mil round
};

class JobLoaderTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        g_SystemDir = TestDir();
        g_FileAuto = 1;
        g_GerberFormatDlg.AreaFill = 1;
    }

    // A copper side of round pads (inch, 2.3: digits are mil).
    static std::string Side(const std::string& name, const std::vector<Pad>& pads)
    {
        std::ostringstream body;
        for (const Pad& p : pads)
            body << "D" << p.aperture << "*X" << p.x << "Y" << p.y << "D03*\n";
        return WriteFile(name, Gerber("%ADD10C,0.060*%\n%ADD11C,0.100*%\n%ADD12C,0.020*%\n",
                                      body.str()));
    }

    // The pads of the working side, as (x, y) pairs in list order.
    std::vector<std::pair<float, float>> Pads() const
    {
        std::vector<std::pair<float, float>> pads;
        for (const auto& f : doc->m_FlashList)
            if (f->type == 0)
                pads.emplace_back(f->x, f->y);
        return pads;
    }

    static std::vector<Pad> Shifted(std::vector<Pad> pads, int dx, int dy)
    {
        for (Pad& p : pads) {
            p.x += dx;
            p.y += dy;
        }
        return pads;
    }
};

const std::vector<Pad> kRow = {{1000, 1000, 10}, {1500, 1000, 10}, {2000, 1000, 10}};

TEST_F(JobLoaderTest, ComponentSideIsShiftedOntoTheSolderSide)
{
    struct Case {
        const char* name;
        std::vector<Pad> solder, component;
        POINT offset;
    };
    std::vector<Pad> solderCorner = kRow, componentCorner = Shifted(kRow, 37, 12);
    solderCorner.push_back({3000, 3000, 11});
    // A corner pad of another size far from the true match: the common
    // pad size must be used instead.
    componentCorner.push_back({3100, 3100, 12});
    // Corner pads of two sizes on sides that agree: the sides are looked at
    // one after the other and nothing moves, yet each side file keeps its side.
    std::vector<Pad> smallCorner = kRow;
    smallCorner.push_back({3000, 3000, 12});
    // Sides that share the file's frame, one with copper further out each
    // way (a lone pad beyond the other side's top right corner, a logo to
    // the lower left): the pads nearest each side's own corner differ, and
    // still nothing may move.
    std::vector<Pad> reachingFurther = kRow;
    reachingFurther.push_back({2600, 1400, 10});
    reachingFurther.push_back({300, 200, 11});
    // The solder side's lone pad near its top right corner, which the
    // component side lacks: every other pad is shared, so nothing moves.
    std::vector<Pad> loneCorner = kRow;
    loneCorner.push_back({2600, 1400, 10});
    const Case cases[] = {
        {"corner pads of one size", kRow, Shifted(kRow, 37, 12), {37, 12}},
        {"a lone corner pad on the solder side", loneCorner, kRow, {0, 0}},
        {"one frame, one side's copper reaches further", kRow, reachingFurther, {0, 0}},
        {"corner pads differ", solderCorner, componentCorner, {37, 12}},
        {"corner pads differ, sides agree", solderCorner, smallCorner, {0, 0}},
        {"less than a mil apart", kRow, Shifted(kRow, 0, 0), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_SolderGerberFile = Side("bot.gbr", c.solder);
        g_ComponentGerberFile = Side("top.gbr", c.component);
        doc->LoadWorkOrder();

        EXPECT_EQ(doc->m_DataOffset.x, c.offset.x);
        EXPECT_EQ(doc->m_DataOffset.y, c.offset.y);
        // The document holds the solder side; the row of pads of both sides
        // now lies on the same points.
        EXPECT_EQ(g_CurrentSide, 1);
        EXPECT_EQ(g_SolderSideActive, 1);
        EXPECT_EQ(doc->GetTitle(), g_SolderGerberFile);
        EXPECT_EQ(doc->m_WorkStage, 1);
        auto solder = Pads();
        ASSERT_EQ(doc->LoadTempFile("top.tmp"), 1);
        auto component = Pads();
        ASSERT_GE(solder.size(), 3u);
        ASSERT_GE(component.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(component[i].first, solder[i].first, 1e-3);
            EXPECT_NEAR(component[i].second, solder[i].second, 1e-3);
        }
        // A shift starts the component side at (0, 0) (the pad's edge).
        if (c.offset.x || c.offset.y) {
            EXPECT_NEAR(component[0].first - 30.0f, 0.0f, 1e-3);
        }
    }
    EXPECT_TRUE(TestHost().Boxes().empty()) << TestHost().BoxTexts()[0];
}

// A Gerber file that does not say how its numbers read is read in the
// format the detection guessed from the copper's data (or the settings
// give), which may be ten times or a tenth of the board: the load says which
// reading it took, as the header that would declare it, and how far the
// file's data came out, naming only the files that leave it open. A file
// that declares both its format and its unit, after its apertures or
// before, is read as it says, without a word.
TEST_F(JobLoaderTest, AGerberFileThatDoesNotSayHowItsNumbersReadIsNamedWithTheReadingTaken)
{
    const std::string apertures = "%ADD10C,0.060*%\n%ADD11C,0.100*%\n";
    std::ostringstream pads;
    for (const Pad& p : kRow)
        pads << "D10*X" << p.x << "Y" << p.y << "D03*\n";
    const std::string declared = Gerber(apertures, pads.str());
    const std::string noUnit = "%FSLAX23Y23*%\n" + apertures + pads.str() + "M02*\n";
    const std::string outline = "%ADD10C,0.010*%\nD10*\nX500Y500D02*\nX3500Y500D01*\nX3500Y2500D01*\nM02*\n";
    struct Said {
        const char* file;
        const char* header;   // the reading the load says it took
        double width, height;
    };
    struct Case {
        const char* name;
        std::string component, solder, route;
        std::vector<Said> said;
    };
    const Case cases[] = {
        {"declared", declared, "", "", {}},
        {"apertures before the format", apertures + "%FSLAX23Y23*%\n%MOIN*%\n" + pads.str() + "M02*\n", "", "", {}},
        // The unit the settings give: inch.
        {"no unit", noUnit, "", "", {{"top.gbr", "%FSLAX23Y23*%%MOIN*%", 1060, 60}}},
        // Its apertures end the detection before it has weighed the pads:
        // the board comes out at ten times its size, and says so.
        {"no format, no unit",
         apertures + "D10*\nX1000Y1000D03*\nX1100Y1000D03*\nX1200Y1000D03*\nX1300Y1100D03*\nX1400Y1200D03*\nM02*\n",
         "",
         "",
         {{"top.gbr", "%FSLAX22Y22*%%MOIN*%", 4060, 2060}}},
        {"one side open of two", declared, noUnit, "", {{"bot.gbr", "%FSLAX23Y23*%%MOIN*%", 1060, 60}}},
        {"both sides open, read alike", noUnit, noUnit, "",
         {{"top.gbr, bot.gbr", "%FSLAX23Y23*%%MOIN*%", 1060, 60}}},
        // An outline written in 2.3 read in the copper's 2.5: a hundredth
        // of the board.
        {"the route open beside copper in another format",
         "%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.060*%\nD10*\nX100000Y100000D03*\nX300000Y100000D03*\nM02*\n", "",
         outline, {{"edge.gbr", "%FSLAX25Y25*%%MOIN*%", 30, 20}}},
        {"the route open beside copper in its format", declared, "", outline,
         {{"edge.gbr", "%FSLAX23Y23*%%MOIN*%", 3000, 2000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ComponentGerberFile = WriteFile("top.gbr", c.component);
        g_SolderGerberFile = c.solder.empty() ? "" : WriteFile("bot.gbr", c.solder);
        g_RouteFile = c.route.empty() ? "" : WriteFile("edge.gbr", c.route);
        g_GerberFormatDlg.AutoFormat = 1;
        const std::size_t before = TestHost().Boxes().size();
        ASSERT_TRUE(doc->LoadWorkOrder());
        std::vector<std::string> said = TestHost().BoxTexts();
        said.erase(said.begin(), said.begin() + std::ptrdiff_t(before));
        std::vector<std::string> expected;
        for (const Said& e : c.said) {
            std::string names = e.file;
            for (const char* name : {"top.gbr", "bot.gbr", "edge.gbr"})
                if (const std::size_t at = names.find(name); at != std::string::npos)
                    names.replace(at, std::strlen(name), JoinPath(TestDir(), name));
            expected.push_back(FormatResText(IDS_GERBER_READ_AS, names.c_str(), e.header, e.width, e.height));
        }
        EXPECT_EQ(said, expected);
    }
    g_SolderGerberFile = "";
    g_RouteFile = "";
}

TEST_F(JobLoaderTest, UnshiftedSidesBothCountInTheCopperExtent)
{
    // The corner pads agree, so nothing moves and the document keeps the
    // component side; the solder side's extra pad must still count.
    std::vector<Pad> solder = kRow;
    solder.push_back({500, 400, 10});
    g_SolderGerberFile = Side("bot.gbr", solder);
    g_ComponentGerberFile = Side("top.gbr", kRow);
    doc->LoadWorkOrder();
    EXPECT_EQ(doc->m_DataOffset.x, 0);
    const CExtent& g = doc->m_GerberExtent;
    EXPECT_EQ(g.maxX - g.minX, 2030 - 470);
    EXPECT_EQ(g.maxY - g.minY, 1030 - 370);
}

// A D code the file does not define is asked once per file, though the
// pre-scan and the read both meet it; the answer is the aperture of both.
TEST_F(JobLoaderTest, AnUndefinedApertureIsAskedOncePerFile)
{
    g_SolderGerberFile = WriteFile("bot.gbr", Gerber("%ADD10C,0.010*%\n", "D10*X0Y0D03*D77*X100Y0D02*X300Y0D01*"));
    g_ComponentGerberFile = WriteFile("top.gbr", Gerber("%ADD10C,0.010*%\n", "D10*X0Y0D03*D77*X100Y0D02*X200Y0D01*"));
    for (int file = 0; file < 2; ++file)
        TestHost().QueueDialog(
            [](CDialog& d) {
                d.SetDlgItemText(IDC_APERTURE_WIDTH, "20");
                d.PressButton(IDOK);
            },
            IDD_APERTURE_DEF);
    doc->LoadWorkOrder();
    EXPECT_EQ(std::count(TestHost().DialogsShown().begin(), TestHost().DialogsShown().end(), unsigned(IDD_APERTURE_DEF)),
              2);
    EXPECT_EQ(TestHost().UnansweredDialogs(), 0);
    ASSERT_FALSE(doc->m_TrackList.empty());
    EXPECT_FLOAT_EQ(doc->m_TrackList[0]->width, 20.0f);
}

TEST_F(JobLoaderTest, CopperWithoutRouteGetsADefaultOutlineAndTheOrderIsStored)
{
    g_ComponentGerberFile = Side("top.gbr", kRow);
    g_ComponentApertureFile = "";
    g_CalcMethod = 0;
    // No route file, or a board profile that draws nothing.
    for (const std::string& routeFile : {std::string(), WriteFile("edge.gbr", Gerber("", ""))}) {
        SCOPED_TRACE(routeFile.empty() ? "no route file" : "a route file without lines");
        g_RouteFile = routeFile;
        doc->LoadWorkOrder();

        // One side: the document holds it, the extent is its pads' extent.
        EXPECT_EQ(g_CurrentSide, 0);
        EXPECT_EQ(g_ComponentSideActive, 1);
        const CExtent& g = doc->m_GerberExtent;
        EXPECT_EQ(g.maxX - g.minX, 1060);
        EXPECT_EQ(g.maxY - g.minY, 60);
        ASSERT_EQ(doc->m_NamedLayerList.size(), 1u);
        const CNamedLayer* route = doc->FindNamedLayer("route");
        ASSERT_NE(route, nullptr);
        ASSERT_EQ(route->tracks.size(), 4u);
        const float l = float(g.minX - 50), b = float(g.minY - 50);
        const float r = float(g.maxX + 50), t = float(g.maxY + 50);
        const float expected[4][4] = {{l, b, l, t}, {l, t, r, t}, {r, t, r, b}, {r, b, l, b}};
        for (int i = 0; i < 4; ++i) {
            const CTrackRecord& track = *route->tracks[i];
            EXPECT_EQ(track.x1, expected[i][0]);
            EXPECT_EQ(track.y1, expected[i][1]);
            EXPECT_EQ(track.x2, expected[i][2]);
            EXPECT_EQ(track.y2, expected[i][3]);
            EXPECT_EQ(track.width, 5.0f);
            EXPECT_EQ(track.type, 0);
            EXPECT_EQ(track.recordNo, 1);
        }
    }
    g_RouteFile = "";
    doc->LoadWorkOrder();
    const CExtent& g = doc->m_GerberExtent;
    // No drill file: the drill extent is the copper's; the board extent
    // takes 100 mil round them.
    EXPECT_EQ(doc->m_DrillExtent.maxX, g.maxX);
    EXPECT_EQ(g_BoardMinX, g.minX - 100);
    EXPECT_EQ(g_BoardMaxY, g.maxY + 100);

    std::string stored;
    RegGetString("p2", stored);
    EXPECT_EQ(stored, g_ComponentGerberFile);
    EXPECT_TRUE(TestHost().Boxes().empty());
}

// An HPGL plot named as the route file beside copper gives no outline: the
// default outline 50 mil outside the copper stands in for it, and the load
// says so, naming the plot, whether the plot is the route file or one of a
// list of them, and whatever the stored route format says.
TEST_F(JobLoaderTest, AnHpglRouteFileBesideCopperIsNamedAndTheDefaultOutlineStandsIn)
{
    g_ComponentGerberFile = Side("top.gbr", kRow);
    g_ComponentApertureFile = "";
    g_CalcMethod = 0;
    const std::string hpgl = WriteFile("outline.plt", "IN;SP1;PU900,900;PD2100,900;"
                                                      "PD2100,1100;PD900,1100;PD900,900;PU;\n");
    const std::string blank = WriteFile("blank.gbr", Gerber("%ADD10C,0.010*%\n", "D10*"));
    const struct {
        const char* name;
        std::string route;
        int format;
    } cases[] = {{"HPGL", hpgl, 0}, {"HPGL as the stored format", hpgl, 1},
                 {"HPGL after a Gerber file without lines", blank + ";" + hpgl, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_RouteFile = c.route;
        g_RouteFormat = c.format;
        const std::size_t boxes = TestHost().Boxes().size();
        ASSERT_TRUE(doc->LoadWorkOrder());
        ASSERT_EQ(TestHost().Boxes().size(), boxes + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(), WithName(IDS_ROUTE_HPGL_BESIDE_COPPER, hpgl));
        const CNamedLayer* route = doc->FindNamedLayer("route");
        ASSERT_NE(route, nullptr);
        ASSERT_EQ(route->tracks.size(), 4u);
        const CExtent& g = doc->m_GerberExtent;
        EXPECT_EQ(route->tracks[0]->x1, float(g.minX - 50));
        EXPECT_EQ(route->tracks[0]->y1, float(g.minY - 50));
        EXPECT_EQ(route->tracks[1]->x2, float(g.maxX + 50));
        EXPECT_EQ(route->tracks[1]->y2, float(g.maxY + 50));
    }
    g_RouteFormat = 0;
}

TEST_F(JobLoaderTest, DrillOnlyJob)
{
    g_DrillFormatDlg.dZeroSup = 0;
    g_DrillFormatDlg.dUnitInt = 2;
    g_DrillFormatDlg.dUnitDec = 3;
    g_DrillFile = WriteFile("d.drl", "M48\nT1C0.040\n%\nT1\nX1000Y2000\nX3000Y2500\nM30\n");
    int drillsShown = 0, layouts = 0;
    CExtent laidOut;
    doc->m_ViewHooks.showDrills = [&] { ++drillsShown; };
    doc->m_ViewHooks.blockLayout = [&] {
        ++layouts;
        laidOut = {g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY};
    };

    // The layout sees the holes with 100 mil round them, or the whole
    // table when the probe test is skipped.
    struct Case {
        int skipProbeTest;
        CExtent laidOut;
    };
    for (int skip : {0, 1}) {
        SCOPED_TRACE(skip);
        g_SkipProbeTest = skip;
        drillsShown = layouts = 0;
        g_StatusText.assign("said by an earlier load");
        doc->LoadWorkOrder();
        EXPECT_TRUE(g_StatusText.empty()) << g_StatusText;
        // The table is the machine model's, which the settings file sets.
        const Case c = skip ? Case{1, {0, 0, int(g_TableWidth), int(g_TableHeight)}}
                            : Case{0, {900, 1900, 3100, 2600}};
        EXPECT_EQ(g_HasComponentSide + g_HasSolderSide, 0);
        ASSERT_EQ(g_HoleList.size(), 1u);
        EXPECT_EQ(g_HoleList[0]->holes.size(), 2u);
        EXPECT_EQ(drillsShown, 1);
        EXPECT_EQ(layouts, 1);
        EXPECT_EQ(laidOut.minX, c.laidOut.minX);
        EXPECT_EQ(laidOut.minY, c.laidOut.minY);
        EXPECT_EQ(laidOut.maxX, c.laidOut.maxX);
        EXPECT_EQ(laidOut.maxY, c.laidOut.maxY);
        // Without copper no outline is made, and the side files stay empty.
        EXPECT_EQ(doc->FindNamedLayer("route"), nullptr);
        EXPECT_EQ(std::filesystem::file_size(WorkingFilePath("top.tmp")), 0u);
        // The final board extent: the holes with 100 mil round them.
        EXPECT_EQ(g_BoardMinX, 900);
        EXPECT_EQ(g_BoardMaxY, 2600);
    }
    // The file names neither its unit nor its digits: each load says how it
    // read them, as the drill format settings have it.
    char said[1024];
    std::snprintf(said, sizeof said, LoadResString(IDS_DRILL_READ_AS_SET).c_str(),
                  g_DrillFile.c_str(), "INCH,TZ ;FILE_FORMAT=2:3", 2000.0, 500.0);
    EXPECT_EQ(TestHost().BoxTexts(), std::vector<std::string>(2, said));
}

TEST_F(JobLoaderTest, ADamagedHugeDrillCoordinateIsRefusedByItsHole)
{
    // A coordinate far beyond any table: the extent saturates instead of
    // wrapping round when the 100-mil margin is added, and no project could
    // hold the hole, so the job is refused by it and the open job stays.
    g_DrillFormatDlg.dZeroSup = 0;
    g_DrillFormatDlg.dUnitInt = 2;
    g_DrillFormatDlg.dUnitDec = 3;
    g_DrillFile = WriteFile("d.drl", "M48\nT1C0.040\n%\nT1\nX-99999999999Y2000\nX3000Y2500\nM30\n");
    EXPECT_FALSE(doc->LoadWorkOrder());
    ASSERT_FALSE(TestHost().BoxTexts().empty());
    // The hole as the reader kept it, a float.
    EXPECT_EQ(TestHost().BoxTexts().back(),
              WithValues(IDS_JOB_BEYOND_PROJECT, {g_DrillFile, "a hole of T1 at (-99999997.952, 2.000) in", "100"}));
    EXPECT_TRUE(g_HoleList.empty());
}

TEST_F(JobLoaderTest, RouteOnlyJobTakesItsOwnOrigin)
{
    // An outline far from (0, 0): from (5000, 7000) to (6000, 8000).
    const char* kRound10 = "%ADD10C,0.010*%\n";
    g_RouteFile = WriteFile("r.gbr", Gerber(kRound10, "D10*X5000Y7000D02*X6000Y7000D01*"
                                                      "X6000Y8000D01*X5000Y8000D01*X5000Y7000D01*"));
    g_SkipProbeTest = 0;
    int routeShown = 0;
    CExtent laidOut;
    doc->m_ViewHooks.showRoute = [&] { ++routeShown; };
    doc->m_ViewHooks.blockLayout = [&] {
        laidOut = {g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY};
    };
    doc->LoadWorkOrder();
    EXPECT_EQ(routeShown, 1);
    const CNamedLayer* route = doc->FindNamedLayer("route");
    ASSERT_NE(route, nullptr);
    ASSERT_FALSE(route->tracks.empty());
    // The route's own minimum corner, less a margin of 100, is the origin.
    EXPECT_EQ(g_DataOriginX, 4900);
    EXPECT_EQ(g_DataOriginY, 6900);
    EXPECT_EQ(route->tracks[0]->x1, float(5000 - g_DataOriginX));
    EXPECT_EQ(route->tracks[0]->y1, float(7000 - g_DataOriginY));
    // The data extent holds the corners of the route as it was read, and
    // the board (as the layout saw it, and at the end) spans it with 100
    // mil round it.
    EXPECT_EQ(doc->m_DataExtent.minX, 100);
    EXPECT_EQ(doc->m_DataExtent.minY, 100);
    EXPECT_EQ(doc->m_DataExtent.maxX, 1100);
    EXPECT_EQ(doc->m_DataExtent.maxY, 1100);
    for (const CExtent& board : {laidOut, CExtent{g_BoardMinX, g_BoardMinY, g_BoardMaxX,
                                                  g_BoardMaxY}}) {
        EXPECT_EQ(board.minX, 0);
        EXPECT_EQ(board.minY, 0);
        EXPECT_EQ(board.maxX, 1200);
        EXPECT_EQ(board.maxY, 1200);
    }
}

// A route file that gives no outline and nothing else in the work order
// (an HPGL plot, read as Gerber, is no block at all; a Gerber file of no
// draw or flash): File/New names the file and keeps the open job, where it
// loaded an empty job and said nothing. With HPGL chosen as the route
// format too, as its pre-scan reads it.
TEST_F(JobLoaderTest, ARouteFileAloneThatGivesNoOutlineIsRefusedByName)
{
    g_RouteFile = WriteFile("r.gbr", Gerber("%ADD10C,0.010*%\n",
                                            "D10*X5000Y7000D02*X6000Y7000D01*X6000Y8000D01*"));
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDOK); }, IDD_WORK_ORDER);
    doc->OnCmdMsg(ID_FILE_NEW);
    ASSERT_TRUE(TestHost().Boxes().empty()) << TestHost().BoxTexts()[0];
    ASSERT_EQ(doc->FindNamedLayer("route")->tracks.size(), 2u);

    const std::string hpgl = WriteFile("outline.plt", "IN;SP1;PU1000,1000;PD3000,1000;"
                                                      "PD3000,2000;PD1000,2000;PD1000,1000;PU;\n");
    const std::string blank = WriteFile("blank.gbr", Gerber("%ADD10C,0.010*%\n", "D10*"));
    const struct {
        const char* name;
        std::string path;
        int format;
    } cases[] = {{"HPGL as Gerber", hpgl, 0}, {"HPGL", hpgl, 1}, {"no draw", blank, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_RouteFormat = c.format;
        const std::size_t boxes = TestHost().Boxes().size();
        TestHost().QueueDialog(
            [&c](CDialog& d) {
                d.SetDlgItemText(IDC_WO_ROUTE, c.path);
                d.PressButton(IDOK);
            },
            IDD_WORK_ORDER);
        doc->OnCmdMsg(ID_FILE_NEW);
        ASSERT_EQ(TestHost().Boxes().size(), boxes + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(), WithName(IDS_ROUTE_NO_OUTLINE, c.path));
        const CNamedLayer* route = doc->FindNamedLayer("route");
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->tracks.size(), 2u);
        EXPECT_EQ(g_RouteFile, JoinPath(TestDir(), "r.gbr"));
    }
}

TEST_F(JobLoaderTest, PlainBranchTakesCoordinatesAsTheyStand)
{
    g_FileAuto = 0;
    g_SolderGerberFile = Side("bot.gbr", kRow);
    g_ComponentGerberFile = Side("top.gbr", Shifted(kRow, 37, 12));
    doc->LoadWorkOrder();
    EXPECT_EQ(g_DataOriginX, 0);
    // The side read last stays in the document.
    auto pads = Pads();
    ASSERT_EQ(pads.size(), 3u);
    EXPECT_NEAR(pads[0].first, 1037.0f, 1e-3);
    EXPECT_EQ(doc->m_GerberExtent.minX, 970);
    EXPECT_EQ(doc->m_GerberExtent.maxX, 2067);
    EXPECT_EQ(doc->m_ViewExtent.maxX, 2067 - 970);
}

// What an operator sees of the open job, and what a save would write of it.
struct JobImage {
    std::vector<std::pair<float, float>> pads;
    std::size_t holes = 0;
    std::size_t routeTracks = 0;
    std::vector<std::string> layers;
    std::vector<std::uint8_t> top, bottom;
    std::string component, solder, drill, title;
    int hasComponent = 0, hasSolder = 0, side = 0, undoCount = 0, showT1Iso = 0;
    bool operator==(const JobImage&) const = default;
};

// A File/New whose files cannot all be read whole (a drill file named as
// the component copper, which its reader refuses as incomplete; copper cut
// off before its end; a missing drill file) leaves the job that was open as
// it was: its copper, holes, route and path layers, its work order, its
// undo history and the bytes of both side files on disk, through the
// command with the work-order dialog's OK. The reader's one message says
// what was wrong.
// The load serves the window as it reads the files and aligns the holes,
// while the document holds half a job: no command can start meanwhile.
TEST_F(JobLoaderTest, TheLoadHoldsTheOperatorsInputOffWhileItServesTheWindow)
{
    g_DrillFormatDlg.dZeroSup = 0;
    g_DrillFormatDlg.dUnitInt = 2;
    g_DrillFormatDlg.dUnitDec = 3;
    g_SolderGerberFile = Side("bot.gbr", kRow);
    g_DrillFile = WriteFile("d.drl", "M48\nT1C0.040\n%\nT1\nX1000Y1000\nX1500Y1000\nM30\n");
    std::vector<bool> open;
    TestHost().OnPump([&](int) { open.push_back(Host().IsMainWindowEnabled()); });
    ASSERT_TRUE(doc->LoadWorkOrder());
    TestHost().OnPump(nullptr);
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(std::count(open.begin(), open.end(), true), 0);
    EXPECT_TRUE(Host().IsMainWindowEnabled());
}

TEST_F(JobLoaderTest, AFailedFileNewKeepsTheOpenJob)
{
    g_DrillFormatDlg.dZeroSup = 0;
    g_DrillFormatDlg.dUnitInt = 2;
    g_DrillFormatDlg.dUnitDec = 3;
    std::vector<Pad> component = kRow;
    component.push_back({3000, 1000, 11});
    g_SolderGerberFile = Side("bot.gbr", kRow);
    g_ComponentGerberFile = Side("top.gbr", component);
    g_DrillFile = WriteFile("d.drl", "M48\nT1C0.040\n%\nT1\nX1000Y1000\nX1500Y1000\nM30\n");
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDOK); }, IDD_WORK_ORDER);
    doc->OnCmdMsg(ID_FILE_NEW);
    ASSERT_TRUE(TestHost().Boxes().empty()) << TestHost().BoxTexts()[0];
    ASSERT_EQ(g_HasComponentSide + g_HasSolderSide, 2);
    doc->AddPathLayer("T1ISO", 8.0f, 20.0f, 1, 0);
    ASSERT_EQ(doc->SaveUndoSnapshot(), 1);
    g_ShowLayerT1Iso = 0;   // hidden by the operator

    auto image = [this] {
        JobImage job;
        job.pads = Pads();
        for (const auto& tool : g_HoleList)
            job.holes += tool->holes.size();
        if (const CNamedLayer* route = doc->FindNamedLayer("route"))
            job.routeTracks = route->tracks.size();
        for (const auto& layer : doc->m_PathLayerList)
            job.layers.push_back(layer->name);
        EXPECT_TRUE(ReadWholeFile(WorkingFilePath("top.tmp"), job.top));
        EXPECT_TRUE(ReadWholeFile(WorkingFilePath("bot.tmp"), job.bottom));
        job.component = g_ComponentGerberFile;
        job.solder = g_SolderGerberFile;
        job.drill = g_DrillFile;
        job.title = doc->GetTitle();
        job.hasComponent = g_HasComponentSide;
        job.hasSolder = g_HasSolderSide;
        job.side = g_CurrentSide;
        job.undoCount = doc->m_UndoCount;
        job.showT1Iso = g_ShowLayerT1Iso;
        return job;
    };
    const JobImage before = image();
    ASSERT_FALSE(before.top.empty());
    ASSERT_NE(before.top, before.bottom);

    const std::string drillAsCopper = WriteFile(
        "drill_as.gbr", "M48\nINCH,LZ\nT01C0.035\n%\nG05\nG90\nT01\nX1000Y1000\nX2000Y1000\n"
                        "X3000Y1000\nM30\n");
    const std::string cutOff = WriteFile("cut.gbr", "%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.060*%\n"
                                                    "D10*X1000Y1000D03*\nX1500Y1000D03*\n");
    const std::string missing = JoinPath(TestDir(), "missing.drl");
    const std::string zip = WriteFile("board.zip", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) +
                                                       "top.gbr\x01\x02\x03");
    const std::string pdf = WriteFile("board.pdf", "%PDF-1.7\n%\xe2\xe3\n1 0 obj\n");
    // A device has no end, and opening a pipe waits for a writer: neither is
    // read.
    const std::string pipe = JoinPath(TestDir(), "copper.pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        const char* name;
        unsigned control;
        std::string path;
        std::string said;   // a part of the one message
        bool diskFull = false;
    };
    const Case cases[] = {
        {"drill file as copper", IDC_WO_COMPONENT_GERBER, drillAsCopper,
         WithName(IDS_FILE_IS_DRILL_NOT_GERBER, drillAsCopper)},
        {"ZIP archive as copper", IDC_WO_SOLDER_GERBER, zip,
         WithValues(IDS_FILE_IS_ARCHIVE, {zip, "ZIP"})},
        {"PDF as the drill file", IDC_WO_DRILL, pdf, WithValues(IDS_FILE_IS_DOCUMENT, {pdf, "PDF"})},
        {"copper cut off", IDC_WO_SOLDER_GERBER, cutOff, "cut.gbr"},
        {"missing drill file", IDC_WO_DRILL, missing, "missing.drl"},
        {"a device as the drill file", IDC_WO_DRILL, "/dev/zero", WithName(IDS_FILE_IS_DEVICE, "/dev/zero")},
        {"a pipe as copper", IDC_WO_SOLDER_GERBER, pipe, WithName(IDS_FILE_IS_DEVICE, pipe)},
        // The same files again, with no room for their side files.
        {"a full disk", 0, "", "Can't save temp file !", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxes = TestHost().Boxes().size();
        TestHost().QueueDialog(
            [&c](CDialog& d) {
                if (c.control)
                    d.SetDlgItemText(c.control, c.path);
                d.PressButton(IDOK);
            },
            IDD_WORK_ORDER);
        std::optional<CFullDisk> full;
        if (c.diskFull)
            full.emplace();
        doc->OnCmdMsg(ID_FILE_NEW);
        full.reset();
        const auto texts = TestHost().BoxTexts();
        ASSERT_EQ(texts.size(), boxes + 1);
        EXPECT_NE(texts.back().find(c.said), std::string::npos) << texts.back();
        EXPECT_TRUE(image() == before);
        EXPECT_EQ(Pads(), before.pads);
        // No leftover of the refused load in the system folder.
        EXPECT_FALSE(std::filesystem::exists(WorkingFilePath("top.tmp.kept")));
    }
    // The job kept is whole: Undo still reaches its own snapshot, and the
    // next File/New of good files replaces it.
    EXPECT_EQ(doc->LoadUndoSnapshot(), 1);
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDOK); }, IDD_WORK_ORDER);
    g_DrillFile.clear();
    doc->OnCmdMsg(ID_FILE_NEW);
    EXPECT_TRUE(doc->m_PathLayerList.empty());
    EXPECT_EQ(doc->m_UndoCount, 0);
}

// Copper sides that hold no copper at all (nothing but strokes of a macro
// aperture, or nothing) give no board: the job is refused by the files'
// names, instead of one a million mil wide, and the open job stays.
TEST_F(JobLoaderTest, CopperSidesWithoutCopperAreRefused)
{
    g_ComponentGerberFile = Side("top.gbr", kRow);
    ASSERT_TRUE(doc->LoadWorkOrder());
    const std::string macroOnly = WriteFile(
        "macro.gbr", "%FSLAX23Y23*%\n%MOIN*%\n%AMBOX*21,1,0.050,0.020,0,0,0*%\n%ADD20BOX*%\nD20*\n"
                     "X1000Y1000D02*\nX2000Y1000D01*\nM02*\n");
    const std::string empty = WriteFile("empty.gbr", "%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.060*%\nD10*\nM02*\n");
    struct Case { std::string component, solder; std::vector<std::string> messages; } cases[] = {
        {macroOnly, "",
         {WithValues(IDS_GERBER_MACRO_STROKE, {macroOnly, "7", "G01", "D20"}),
          WithName(IDS_COPPER_SIDES_EMPTY, macroOnly)}},
        {empty, empty, {WithName(IDS_COPPER_SIDES_EMPTY, empty + ", " + empty)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        g_ComponentGerberFile = c.component;
        g_SolderGerberFile = c.solder;
        const std::size_t boxes = TestHost().Boxes().size();
        EXPECT_FALSE(doc->LoadWorkOrder());
        const auto texts = TestHost().BoxTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + long(boxes), texts.end()), c.messages);
        EXPECT_EQ(Pads().size(), 3u);
        EXPECT_LT(g_BoardMaxX, 5000);
    }
}

// What the readers take, a saved project must give back. A size no
// aperture or drill can have (a negative aperture, even one never used, a
// tool of negative diameter) would be kept in the job and make its project
// unreadable: such a file is refused at import, naming its file and line,
// and the open job stays. Copper reaching almost as far as a coordinate can
// name loads, and its project, board margins and all, reads back.
TEST_F(JobLoaderTest, ValuesAProjectCannotKeepAreRefusedAtImport)
{
    g_ComponentGerberFile = Side("top.gbr", kRow);
    ASSERT_TRUE(doc->LoadWorkOrder());
    const std::string gerber = g_ComponentGerberFile;
    struct Case {
        const char* name;
        std::string* entry;
        std::string path;
        std::string message;
    };
    const std::string negativeAperture = WriteFile(
        "neg.gbr", "%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,-0.5*%\n%ADD11C,0.060*%\nD11*X1000Y1000D03*\nM02*\n");
    const std::string negativeDrill =
        WriteFile("neg.drl", "M48\nINCH,LZ\nT01C-0.035\n%\nT01\nX1000Y1000\nM30\n");
    const Case cases[] = {
        {"negative aperture", &g_ComponentGerberFile, negativeAperture,
         WithValues(IDS_VALUE_NOT_KEPT,
                    {negativeAperture, "3", "the aperture D10 has a negative size"})},
        {"negative drill", &g_DrillFile, negativeDrill,
         WithValues(IDS_VALUE_NOT_KEPT,
                    {negativeDrill, "3", "the drill tool T1 has a negative diameter"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxes = TestHost().Boxes().size();
        g_ComponentGerberFile = gerber;
        g_DrillFile.clear();
        *c.entry = c.path;
        EXPECT_FALSE(doc->LoadWorkOrder());
        const auto texts = TestHost().BoxTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + long(boxes), texts.end()),
                  std::vector<std::string>{c.message});
        EXPECT_EQ(Pads().size(), 3u);
    }

    // A region to 99,999.999 inches reaches beyond any table: refused at the
    // line that goes there, so no project of it is ever saved.
    g_DrillFile.clear();
    g_ComponentGerberFile = WriteFile(
        "far.gbr", "%FSLAX53Y53*%\n%MOIN*%\n%ADD11C,0.060*%\nG36*\nX0Y0D02*\nX99999999Y0D01*\n"
                   "X99999999Y1000D01*\nX0Y1000D01*\nX0Y0D01*\nG37*\nM02*\n");
    const std::size_t boxes = TestHost().Boxes().size();
    EXPECT_FALSE(doc->LoadWorkOrder());
    const auto texts = TestHost().BoxTexts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + long(boxes), texts.end()),
              std::vector<std::string>{BoardBeyondTableMessage(g_ComponentGerberFile, 6)});
    EXPECT_EQ(Pads().size(), 3u);
}

TEST_F(JobLoaderTest, AJobOfUnreadableFilesSaysSoOnceAndKeepsTheOpenJob)
{
    g_ComponentGerberFile = Side("top.gbr", kRow);
    ASSERT_TRUE(doc->LoadWorkOrder());
    const std::string missing = JoinPath(TestDir(), "missing.file");
    const std::string empty = WriteFile("empty.file", "");
    const std::string folder = JoinPath(TestDir(), "folder.file");
    std::filesystem::create_directories(folder);
    const std::string gerber = g_ComponentGerberFile;
    struct Case {
        const char* name;
        std::string* entry;   // the one file of the order
        std::string path;
        std::string message;
    };
    std::string apertures;   // beside a good Gerber
    const Case cases[] = {
        {"missing Gerber", &g_ComponentGerberFile, missing, WithName(IDS_CANNOT_READ_FILE, missing)},
        {"folder as Gerber", &g_SolderGerberFile, folder, WithName(IDS_FILE_IS_FOLDER, folder)},
        {"empty Gerber", &g_ComponentGerberFile, empty, WithName(IDS_FILE_EMPTY, empty)},
        {"missing drill file", &g_DrillFile, missing, WithName(IDS_DRILL_OPEN_ERROR, missing)},
        {"empty drill file", &g_DrillFile, empty, WithName(IDS_FILE_EMPTY, empty)},
        {"folder as drill file", &g_DrillFile, folder, WithName(IDS_FILE_IS_FOLDER, folder)},
        {"missing route", &g_RouteFile, missing, WithName(IDS_CANNOT_READ_FILE, missing)},
        {"folder as route", &g_RouteFile, folder, WithName(IDS_FILE_IS_FOLDER, folder)},
        {"empty aperture file", &apertures, empty, WithName(IDS_FILE_EMPTY, empty)},
        {"folder as aperture file", &apertures, folder, WithName(IDS_FILE_IS_FOLDER, folder)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxesBefore = TestHost().Boxes().size();
        for (std::string* entry : {&g_ComponentGerberFile, &g_SolderGerberFile, &g_DrillFile,
                                   &g_RouteFile, &g_ComponentApertureFile})
            entry->clear();
        if (c.entry == &apertures) {
            g_ComponentGerberFile = gerber;
            g_ComponentApertureFile = c.path;
        } else {
            *c.entry = c.path;
        }
        EXPECT_FALSE(doc->LoadWorkOrder());
        const auto texts = TestHost().BoxTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + long(boxesBefore), texts.end()),
                  std::vector<std::string>{c.message});
        // The open job is as it was.
        EXPECT_EQ(Pads().size(), 3u);
        EXPECT_EQ(g_HasComponentSide, 1);
        EXPECT_NE(doc->FindNamedLayer("route"), nullptr);
    }
}

TEST_F(JobLoaderTest, TheRouteTakesTheMoveOfTheCopper)
{
    // The route is drawn through the solder side's pad centres in the
    // files; after the side alignment moved both sides it must still be.
    g_SolderGerberFile = Side("bot.gbr", kRow);
    g_ComponentGerberFile = Side("top.gbr", Shifted(kRow, 37, 12));
    g_RouteFile = WriteFile("r.gbr", Gerber("%ADD10C,0.010*%\n",
                                            "D10*X1000Y1000D02*X2000Y1000D01*X2000Y3000D01*"));
    ASSERT_TRUE(doc->LoadWorkOrder());
    EXPECT_EQ(doc->m_DataOffset.x, 37);
    const auto pads = Pads();
    ASSERT_EQ(pads.size(), 3u);
    const CNamedLayer* route = doc->FindNamedLayer("route");
    ASSERT_NE(route, nullptr);
    ASSERT_FALSE(route->tracks.empty());
    EXPECT_NEAR(route->tracks[0]->x1, pads[0].first, 1e-3);
    EXPECT_NEAR(route->tracks[0]->y1, pads[0].second, 1e-3);
    EXPECT_NEAR(route->tracks[0]->x2, pads[2].first, 1e-3);
    // The data extent measured after the move.
    EXPECT_EQ(doc->m_DataExtent.minX, static_cast<int>(pads[0].first - 30.0f));
    EXPECT_TRUE(TestHost().Boxes().empty()) << TestHost().BoxTexts()[0];
}

TEST_F(JobLoaderTest, ProcessingMacroRunsOnlyForAChosenMethod)
{
    g_ComponentGerberFile = Side("top.gbr", kRow);
    const std::string macroError = LoadResString(IDS_MACRO_FILE_ERROR);
    g_CalcMethod = 0;
    doc->LoadWorkOrder();
    EXPECT_TRUE(TestHost().Boxes().empty());
    // A method without its block in the macro text is reported.
    g_CalcMethod = 2;
    g_MacroTextWnd.Edit().SetTextByUser("DESCRIPTION $first\r\n}\r\nDESCRIPTION $second\r\n}\r\n");
    doc->LoadWorkOrder();
    EXPECT_EQ(TestHost().BoxTexts(), std::vector<std::string>{macroError});
    g_CalcMethod = 1;
    doc->LoadWorkOrder();
    EXPECT_EQ(TestHost().BoxTexts(), std::vector<std::string>{macroError});
}

TEST_F(JobLoaderTest, FileNew)
{
    g_ComponentGerberFile = Side("top.gbr", kRow);
    // While a machine job runs nothing happens, not even the dialog.
    g_JobCode = 3;
    doc->OnCmdMsg(ID_FILE_NEW);
    EXPECT_EQ(TestHost().UnansweredDialogs(), 0);
    EXPECT_TRUE(doc->m_FlashList.empty());
    g_JobCode = 0;

    // Cancel loads nothing; OK loads the order.
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDCANCEL); }, IDD_WORK_ORDER);
    doc->OnCmdMsg(ID_FILE_NEW);
    EXPECT_TRUE(doc->m_FlashList.empty());
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDOK); }, IDD_WORK_ORDER);
    doc->OnCmdMsg(ID_FILE_NEW);
    EXPECT_EQ(Pads().size(), 3u);
    EXPECT_EQ(TestHost().UnansweredDialogs(), 0);
}

TEST_F(JobLoaderTest, GetDataExtent)
{
    struct Case {
        const char* name;
        float x1, y1, x2, y2, width;
        int type;
        CDPoint max, min;
    };
    const CDPoint none_max(-500000, -500000), none_min(1000000, 1000000);
    const Case cases[] = {
        {"line: ends only", 10, 20, 110, 220, 8, 0, {110, 220}, {10, 20}},
        {"vertical rectangle", 10, 20, 10, 220, 8, 1, {14, 220}, {6, 20}},
        {"horizontal oval", 10, 20, 110, 20, 8, 2, {110, 24}, {10, 16}},
        {"slanted rectangle", 10, 20, 110, 220, 8, 1, none_max, none_min},
        {"arc record", 10, 20, 1, 2, 8, 8, none_max, none_min},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->m_TrackList.clear();
        auto t = NewTrackRecord(c.x1, c.y1, c.x2, c.y2, c.width);
        t->type = std::uint8_t(c.type);
        doc->m_TrackList.push_back(std::move(t));
        CDPoint max, min;
        doc->GetDataExtent(max, min);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(min, c.min);
    }
    // Pads by their radius, and the route layer's records.
    doc->m_TrackList.clear();
    auto pad = std::make_unique<CFlashRecord>();
    pad->x = 100;
    pad->y = 100;
    pad->radius = 30;
    doc->m_FlashList.push_back(std::move(pad));
    auto route = std::make_unique<CNamedLayer>();
    route->name = "route";
    route->tracks.push_back(NewTrackRecord(-40, 0, 500, 0, 5));
    doc->m_NamedLayerList.push_back(std::move(route));
    CDPoint max, min;
    doc->GetDataExtent(max, min);
    EXPECT_EQ(max, CDPoint(500, 130));
    EXPECT_EQ(min, CDPoint(-40, 0));
}

}  // namespace
