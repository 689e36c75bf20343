// Project files: a byte-identical round trip of a filled job, projects of
// older versions built here field by field, files that must be refused with
// the open job left as it was, and save failures that must be told.
#include "doc_fixture.h"

#include "document/project_file.h"
#include "link/link_state.h"
#include "link/working_depth.h"
#include "machining/plane_data.h"
#include "platform/file_messages.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/program_objects.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "resource_ids.h"
#include "settings/default_files.h"
#include "settings/drill_format_dlg.h"
#include "settings/gerber_format_dlg.h"
#include "settings/layer_dlg.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "settings/vision_targets.h"
#include "settings/work_order_dlg.h"
#include "support/full_disk.h"
#include "support/scripted_host.h"
#include "ui/edit_wnd.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ProjectFile : public DocumentTest {
protected:
    // A job with something in every block.
    void FillJob()
    {
        doc->m_DataExtent = {1, 2, 3000, 2000};
        g_BoardMinX = -100;
        g_BoardMinY = -50;
        g_BoardMaxX = 3100;
        g_BoardMaxY = 2100;
        g_SolderGerberFile = "/boards/b.gbr";
        g_ComponentGerberFile = "/boards/f.gbr";
        g_DrillFile = "/boards/pth.drl";
        g_CadDialect = "PROTEL";
        g_HasComponentSide = g_HasSolderSide = 1;
        g_WorkOrderSpare2 = 7;
        g_GerberUnitFactor = 10.0f;
        g_CurrentSide = 1;
        g_DataOriginX = 1234;
        g_DataOriginY = -5;

        auto aperture = std::make_unique<CApertureRecord>();
        aperture->dCode = "D10";
        aperture->shape = "ROUND";
        aperture->width = aperture->height = 12.5f;
        aperture->userValue = 1.0f;
        aperture->comment = ";User Define";
        doc->m_ApertureList.push_back(std::move(aperture));

        auto& layout = doc->m_PanelLayout;
        layout.m_OutlinePoints.push_back(std::make_unique<POINT>(POINT{10, 20}));
        auto block = std::make_unique<CLayoutBlock>(0, 0, 3000, 2000);
        block->m_Centre = CDPoint(2000.5, 1500.25);
        block->m_Sign = {-1, 1};
        block->m_Swap = 1;
        block->m_Outline = &layout.m_OutlinePoints;
        layout.m_BlockList.push_back(std::move(block));

        g_MeasureDataWnd.Edit().WriteLine("M48");
        g_MeasureDataWnd.Edit().WriteLine(std::string(150, '1'));  // longer than any old buffer
        g_RouteDataWnd.Edit().WriteLine("G00X0Y0");
        g_HoleDataWnd.Edit().WriteLine("\x80T01");
        g_ToolSizes[0] = 1.0f;
        g_ToolSizes[99] = 99.0f;
        doc->m_WorkDataLoaded = 1;
        doc->m_WorkStage = 3;
        doc->m_LayoutDone = 1;
        doc->m_GridStep = 2;
        AddLayer("T1ISO", 2)->side = 1;
        AddLayer("ROUTE", 1)->side = 5;
        doc->m_ToolWidth2 = 11.0f;
        g_DrillFormatDlg.dUnitDec = 3;
        g_GerberFormatDlg.UnitInt = 3;
        // A whole grid of one row of two points, a step of 7 mm apart.
        g_PlaneDetectDlg.m_GridSpacing = 7;
        const int step = static_cast<int>(7.0f * g_XYPulsesPerMM);
        g_LayoutExtent = RECT{10, 20, 10 + step, 20};
        g_PlaneDetectDlg.m_Points = {CProbePoint{1200, 10, 20}, CProbePoint{1300, 10 + step, 20}};
        g_PlaneDetectDlg.m_AverageZ = 1250;
        doc->m_LayerName = "T1ISO;ROUTE;";
        g_ShowLayerT2Mil = 0;
        auto tool = std::make_unique<CDrillTool>();
        tool->diameter = 31.5f;
        tool->toolNumber = 3;
        tool->mode = 2;
        tool->holes.push_back(std::make_unique<CDPoint>(100.0, 200.0));
        g_HoleList.push_back(std::move(tool));
        auto route = std::make_unique<CNamedLayer>();
        route->name = "route";
        auto edge = std::make_unique<CTrackRecord>();
        edge->x2 = 3000.0f;
        edge->width = 5.0f;
        route->tracks.push_back(std::move(edge));
        doc->m_NamedLayerList.push_back(std::move(route));
        g_RouteSpeed = 3.5f;
        AddTrack(1, 0, 0, 10, 0);
        AddFlash(doc->m_FlashList, 5, 5, 3);
        // The component side, parked in its file as a two-sided job has it.
        CSideRecords component;
        auto pad = std::make_unique<CFlashRecord>();
        pad->x = 70.0f;
        pad->radius = 9.0f;
        component.flashes.push_back(std::move(pad));
        ASSERT_EQ(CVelmDoc::WriteSideFile("top.tmp", component), 1);
    }

    // The two side files embedded in a version-46 project's bytes.
    static std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> EmbeddedSides(
        const std::vector<std::uint8_t>& project)
    {
        CBinaryReader in(project);
        std::int32_t count = 0;
        std::vector<std::uint8_t> skipped, top, bottom;
        EXPECT_TRUE(in.Skip(912));
        for (std::size_t image : {72u, 8u, 72u}) {   // apertures, outline, copies
            EXPECT_TRUE(in.I32(count));
            EXPECT_TRUE(in.Skip(image * std::size_t(count)));
        }
        EXPECT_TRUE(ReadEmbeddedFile(in, skipped));   // drill text
        EXPECT_TRUE(in.Skip(400));                    // tool sizes
        EXPECT_TRUE(ReadEmbeddedFile(in, skipped));   // route text
        EXPECT_TRUE(in.Skip(10));                     // document state
        EXPECT_TRUE(ReadEmbeddedFile(in, top));
        EXPECT_TRUE(ReadEmbeddedFile(in, bottom));
        return {top, bottom};
    }

    std::string ProjectPath(const std::string& name = "job.prj") const
    {
        return JoinPath(TestDir(), name);
    }

    // A loaded job the failed opens must not touch.
    void ExpectJobUntouched()
    {
        EXPECT_EQ(doc->m_ApertureList.size(), 1u);
        EXPECT_EQ(doc->m_PathLayerList.size(), 2u);
        EXPECT_EQ(g_HoleList.size(), 1u);
        EXPECT_EQ(g_SolderGerberFile, "/boards/b.gbr");
        EXPECT_EQ(g_DataOriginX, 1234);
    }
};

TEST_F(ProjectFile, SavedJobOpensAndSavesAgainByteIdentical)
{
    FillJob();
    // The save serves the window between its pieces: no command can start
    // meanwhile and change the job half written.
    std::vector<bool> open;
    TestHost().OnPump([&](int) { open.push_back(Host().IsMainWindowEnabled()); });
    ASSERT_EQ(doc->SaveProject(ProjectPath()), 1);
    TestHost().OnPump(nullptr);
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(std::count(open.begin(), open.end(), true), 0);
    EXPECT_TRUE(Host().IsMainWindowEnabled());
    const auto first = FileBytes(ProjectPath());
    EXPECT_EQ(g_ProjectFileName, ProjectPath());

    ResetProgramObjects();
    doc = std::make_unique<CVelmDoc>();
    ASSERT_EQ(doc->LoadProject(ProjectPath()), 1);
    ASSERT_EQ(doc->LoadTempFile("bot.tmp"), 1);

    EXPECT_EQ(g_SolderGerberFile, "/boards/b.gbr");
    EXPECT_EQ(g_CadDialect, "PROTEL");
    EXPECT_EQ(g_WorkOrderSpare2, 7);
    EXPECT_FLOAT_EQ(g_GerberUnitFactor, 10.0f);
    EXPECT_EQ(g_DataOriginY, -5);
    EXPECT_EQ(g_ProjectLoadedFlag, 1);
    EXPECT_EQ(g_BoardMaxX, 3100);
    EXPECT_FLOAT_EQ(g_ToolSizes[99], 99.0f);
    EXPECT_FLOAT_EQ(g_ToolSizes[0], 1.0f);
    ASSERT_EQ(doc->m_PanelLayout.m_BlockList.size(), 1u);
    const CLayoutBlock& block = *doc->m_PanelLayout.m_BlockList.front();
    EXPECT_EQ(block.m_Outline, &doc->m_PanelLayout.m_OutlinePoints);
    EXPECT_DOUBLE_EQ(block.m_Centre.y, 1500.25);
    EXPECT_EQ(block.m_Sign.x, -1);
    EXPECT_EQ(g_MeasureDataWnd.Edit().GetLineText(1), std::string(150, '1'));
    EXPECT_EQ(g_HoleDataWnd.Edit().GetLineText(0), "T01");
    EXPECT_EQ(doc->m_WorkStage, 3);
    EXPECT_EQ(g_ShowLayerT2Mil, 0);
    ASSERT_EQ(g_HoleList.size(), 1u);
    EXPECT_EQ(g_HoleList.front()->mode, 2);
    EXPECT_DOUBLE_EQ(g_HoleList.front()->holes.front()->y, 200.0);
    ASSERT_NE(doc->FindNamedLayer("route"), nullptr);
    EXPECT_EQ(doc->FindNamedLayer("route")->tracks.size(), 1u);
    EXPECT_FLOAT_EQ(g_RouteSpeed, 3.5f);
    EXPECT_EQ(g_PlaneDetectDlg.m_GridSpacing, 7);
    ASSERT_EQ(g_PlaneDetectDlg.m_Points.size(), 2u);
    EXPECT_EQ(g_PlaneDetectDlg.m_Points[1].z, 1300);
    EXPECT_EQ(g_PlaneDetectDlg.m_AverageZ, 1250);
    EXPECT_EQ(doc->m_TrackList.size(), 1u);

    // The one value a read changes: the project-loaded flag at 876.
    ASSERT_EQ(doc->SaveProject(ProjectPath()), 1);
    auto again = FileBytes(ProjectPath());
    ASSERT_EQ(again.size(), first.size());
    EXPECT_EQ(again[876], 1);
    again[876] = 0;
    EXPECT_EQ(again, first);
}

// A file's name may hold any character but NUL: a job of such files saves
// as a project that opens again with the names as they were.
TEST_F(ProjectFile, FileNamesWithAnyCharacterSaveAndOpenAgain)
{
    const std::string names[] = {"/boards/tab\there.gbr", "/boards/new\nline.gbr", "/boards/\x01\x1f\x7f.drl",
                                 "/boards/\xe5\x88\x80 board.gbr"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ResetProgramObjects();
        doc = std::make_unique<CVelmDoc>();
        FillJob();
        g_SolderGerberFile = name;
        g_DrillFile = name;
        ASSERT_EQ(doc->SaveProject(ProjectPath()), 1);
        ResetProgramObjects();
        doc = std::make_unique<CVelmDoc>();
        ASSERT_EQ(doc->LoadProject(ProjectPath()), 1) << TestHost().BoxTexts().back();
        EXPECT_EQ(g_SolderGerberFile, name);
        EXPECT_EQ(g_DrillFile, name);
    }
}

// The surface in use was committed over the rectangle it was probed on. A
// copy moved since changes the layout extent, which the depths do not
// follow: the project keeps the surface over its own rectangle, and opens
// with the heights it had. Written over the moved extent, its points were
// stretched over another rectangle, or were not its whole grid.
TEST_F(ProjectFile, ASurfaceInUseOpensOverTheRectangleItWasProbedOn)
{
    g_XYPulsesPerMM = 200.0f;
    const int step = 2000;  // 10 mm
    const RECT probed{10, 20, 10 + step, 20 + step};
    CPlaneDetectDlg& plane = g_PlaneDetectDlg;
    plane.m_GridSpacing = 10;
    plane.m_Points = {CProbePoint{1000, probed.left, probed.top}, CProbePoint{1100, probed.right, probed.top},
                      CProbePoint{1040, probed.left, probed.bottom},
                      CProbePoint{1300, probed.right, probed.bottom}};
    plane.m_AreaRect = probed;
    g_SurfaceCompensation = 1;
    const CDPoint inside(10 + step * 0.7, 20 + step * 0.4);
    const int height = GetSurfaceHeight(int(inside.x), int(inside.y));
    ASSERT_GT(height, 1000);

    g_LayoutExtent = RECT{1010, 20, 1510 + step, 20 + step};   // a copy moved right and out
    ASSERT_EQ(doc->SaveProject(ProjectPath()), 1);
    ResetProgramObjects();
    g_XYPulsesPerMM = 200.0f;
    doc = std::make_unique<CVelmDoc>();
    const std::size_t boxes = TestHost().Boxes().size();
    ASSERT_EQ(doc->LoadProject(ProjectPath()), 1);
    EXPECT_EQ(TestHost().Boxes().size(), boxes);
    ASSERT_EQ(plane.m_Points.size(), 4u);
    EXPECT_EQ(plane.m_AreaRect.left, probed.left);
    EXPECT_EQ(plane.m_AreaRect.right, probed.right);
    EXPECT_EQ(GetSurfaceHeight(int(inside.x), int(inside.y)), height);
}

TEST_F(ProjectFile, JobWithoutRouteLayerGetsAnEmptyOneAndKeepsMachineValues)
{
    g_LiftSpeed = 7.25f;
    ASSERT_EQ(doc->SaveProject(ProjectPath()), 1);
    g_LiftSpeed = 1.0f;
    ASSERT_EQ(doc->LoadProject(ProjectPath()), 1);
    ASSERT_EQ(doc->m_NamedLayerList.size(), 1u);
    EXPECT_EQ(doc->m_NamedLayerList.front()->name, "");
    EXPECT_TRUE(doc->m_NamedLayerList.front()->tracks.empty());
    EXPECT_FLOAT_EQ(g_LiftSpeed, 7.25f);
}

// Projects of older versions, built field by field as those versions wrote
// them.
class OldProject {
public:
    explicit OldProject(int version) : m_Version(version) {}

    std::vector<std::uint8_t> Bytes() const
    {
        CBinaryWriter out;
        out.I32(m_Version);
        for (int v : {0, 0, 500, 400, 0, 0, 600, 500})
            out.I32(v);
        out.FixedText("old.prj", 100);
        for (const char* text : {"b.gbr", "f.gbr", "", "", "old.drl", "", "PADS"})
            out.FixedText(text, 100);
        for (int i = 0; i < 19; ++i) {
            if (i == 14)
                out.F32(1.0f);
            else
                out.I32(i == 15 ? 0 : 0);  // component side
        }
        out.I32(0);                         // apertures
        out.I32(0);                         // outline points
        out.I32(1);                         // one layout block
        if (m_Version >= 43) {
            out.U32(1);
            out.U32(0xDEADBEEF);
            for (double v : {250.0, 200.0, 240.0, 190.0})
                out.F64(v);
            for (int v : {0, 0, 500, 400, -1, 1, 1})
                out.I32(v);
            out.Zeros(4);
        } else {
            for (int v : {1, 0x1234, 250, 200, 240, 190, 0, 0, 500, 400, -1, 1, 1})
                out.I32(v);
        }
        Embed(out, m_DrillText);
        for (int i = 99; i >= 0; --i)
            out.F32(static_cast<float>(i));
        Embed(out, m_RouteText);
        out.I32(1);
        out.U8(2);
        out.U8(1);
        out.I32(4);
        Embed(out, "");                     // top.tmp
        Embed(out, "");                     // bot.tmp
        out.I32(0);                         // path layers
        for (int i = 0; i < 6; ++i)
            out.F32(10.0f + static_cast<float>(i));
        if (m_Version >= 34) {
            for (int i = 0; i < 10; ++i)
                out.I32(i % 3);
            Embed(out, "");                 // pdrill.tmp
            Embed(out, "");                 // plane data
            out.FixedText("T1ISO;", 200);
        }
        if (m_Version >= 35)
            for (int v : {0, 1, 1, 1, 1})
                out.I32(v);
        if (m_Version >= 36) {
            out.I32(1);
            out.I32(2);
            for (double v : {10.0, 20.0, 30.0, 40.0})
                out.F64(v);
            out.F32(35.0f);
            out.I32(7);
            if (m_Version >= 44)
                out.I32(3);
            out.FixedText("route", 40);
            out.I32(0);
            out.I32(0);
        }
        return out.Data();
    }

    std::string m_DrillText = "M48\nT01C0.0350\n%\nT01\nX001000Y002000\nM30\n";
    std::string m_RouteText = "%\nG00X000000Y000000\nG01X010000Y000000\nG02X020000Y000000I00500J000000\nM30\n";

private:
    static void Embed(CBinaryWriter& out, const std::string& text)
    {
        out.I32(static_cast<std::int32_t>(text.size()));
        out.Bytes(text.data(), text.size());
    }

    int m_Version;
};

TEST_F(ProjectFile, OlderVersionsReadWithTheirConversions)
{
    struct Case {
        int version;
        bool oldBlocks;
        bool routeRebuilt;
        int toolMode;         // 0: tools come from the drill text
    } const cases[] = {
        {35, true, true, 0},
        {36, true, false, 1},
        {42, true, false, 1},
        {44, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ResetProgramObjects();
        doc = std::make_unique<CVelmDoc>();
        PutFile(ProjectPath(), OldProject(c.version).Bytes());
        ASSERT_EQ(doc->LoadProject(ProjectPath()), 1);

        ASSERT_EQ(doc->m_PanelLayout.m_BlockList.size(), 1u);
        const CLayoutBlock& block = *doc->m_PanelLayout.m_BlockList.front();
        EXPECT_EQ(block.m_Swap, 1u);
        EXPECT_DOUBLE_EQ(block.m_Centre.x, 250.0);
        EXPECT_DOUBLE_EQ(block.m_RefCentre.y, 190.0);
        EXPECT_EQ(block.m_Extent.right, 500);
        EXPECT_EQ(block.m_Sign.x, -1);
        EXPECT_EQ(block.m_Selected, 1u);
        EXPECT_FLOAT_EQ(g_ToolSizes[99], 99.0f);
        EXPECT_FLOAT_EQ(g_ToolSizes[5], 5.0f);
        EXPECT_EQ(doc->m_WorkStage, 2);
        EXPECT_FLOAT_EQ(doc->m_ToolValue3, 15.0f);
        EXPECT_EQ(g_DrillFormatDlg.dUnitInt, 1);
        EXPECT_EQ(g_ShowLayerT1Iso, 0);
        EXPECT_EQ(doc->m_LayerName, c.routeRebuilt ? "T1ISO;ROUTE1.5;" : "T1ISO;");

        // The tools come once: from the drill text before 36, else from
        // their block.
        ASSERT_EQ(g_HoleList.size(), 1u);
        if (c.toolMode == 0) {
            EXPECT_EQ(g_HoleList.front()->toolNumber, 1);
        } else {
            EXPECT_EQ(g_HoleList.front()->toolNumber, 7);
            EXPECT_EQ(g_HoleList.front()->mode, c.toolMode);
            EXPECT_EQ(g_HoleList.front()->holes.size(), 2u);
        }
        ASSERT_EQ(doc->m_NamedLayerList.size(), 1u);
        EXPECT_EQ(doc->m_NamedLayerList.front()->name, c.version >= 36 ? "route" : "");

        const CPathRecord* route = nullptr;
        for (const auto& layer : doc->m_PathLayerList)
            if (layer->name == "ROUTE1.5")
                route = layer.get();
        ASSERT_EQ(route != nullptr, c.routeRebuilt);
        if (route) {
            EXPECT_NEAR(route->size, 59.055f, 1e-3);
            EXPECT_EQ(route->side, 5);
            ASSERT_EQ(route->items.size(), 2u);
            EXPECT_EQ(route->items[0]->type, 0);
            EXPECT_EQ(route->items[1]->type, 1);
            EXPECT_NEAR(route->items[1]->radius, std::hypot(route->items[1]->cx - route->items[1]->x1,
                                                            route->items[1]->cy - route->items[1]->y1),
                        1e-6);
        }
    }
}

TEST_F(ProjectFile, BadFilesAreRefusedAndTheOpenJobStays)
{
    FillJob();
    ASSERT_EQ(doc->SaveProject(ProjectPath("good.prj")), 1);
    const auto good = FileBytes(ProjectPath("good.prj"));

    auto withVersion = [&](int version) {
        auto bytes = good;
        bytes[0] = static_cast<std::uint8_t>(version);
        return bytes;
    };
    // An embedded length beyond the end: the drill text's length field
    // follows the fixed head and three empty-or-small lists.
    auto hugeEmbedded = good;
    const std::size_t drillLength = 912 + 4 + 72 + 4 + 8 + 4 + 72;
    hugeEmbedded[drillLength + 3] = 0x7F;

    // One flipped bit in the track count of the first embedded side file
    // (found by its magic number 1000 behind its length): the section no
    // longer reads whole.
    auto flippedSide = good;
    for (std::size_t i = 4; i + 8 < good.size(); ++i)
        if (good[i] == 0xE8 && good[i + 1] == 0x03 && good[i + 2] == 0 && good[i + 3] == 0) {
            flippedSide[i + 4] ^= 0x01;
            break;
        }
    ASSERT_NE(flippedSide, good);
    // Values the program never writes: a side flag of 7 in the work order
    // (behind the version, the extents and the eight texts), the first
    // track's start no number, a hole far past any board.
    auto badFlag = good;
    badFlag[4 + 32 + 800] = 7;
    auto nanTrack = flippedSide;
    for (std::size_t i = 4; i + 20 < good.size(); ++i)
        if (good[i] == 0xE8 && good[i + 1] == 0x03 && good[i + 2] == 0 && good[i + 3] == 0) {
            nanTrack = good;
            for (std::size_t k = 0; k < 4; ++k)
                nanTrack[i + 4 + 4 + 8 + k] = k == 3 ? 0x7F : 0xFF;
            break;
        }
    auto farHole = good;
    {
        // The hole (100, 200) as two doubles: its x made 1e300.
        std::uint8_t x[8], far[8];
        const double hundred = 100.0, huge = 1e300;
        std::memcpy(x, &hundred, 8);
        std::memcpy(far, &huge, 8);
        auto at = std::search(farHole.begin(), farHole.end(), std::begin(x), std::end(x));
        ASSERT_NE(at, farHole.end());
        std::copy(std::begin(far), std::end(far), at);
    }

    // A path item's start and the route's edge made numbers far past any
    // board, as one damaged byte of a double's or a float's exponent does:
    // the second item of T1ISO lies just before the layer's name.
    auto farPath = good;
    {
        const char name[] = "T1ISO";
        auto at = std::search(farPath.begin(), farPath.end(), name, name + sizeof name);
        ASSERT_NE(at, farPath.end());
        const std::size_t x1 = std::size_t(at - farPath.begin()) - CPathSegment::kImageSize;
        farPath[x1 + 6] = 0xE0;
        farPath[x1 + 7] = 0x7F;
    }
    auto farRoute = good;
    {
        const std::uint8_t edge[] = {0x00, 0x80, 0x3B, 0x45};   // 3000.0f
        auto at = std::find_end(farRoute.begin(), farRoute.end(), std::begin(edge), std::end(edge));
        ASSERT_NE(at, farRoute.end());
        at[3] = 0x7E;
    }

    // A count one up or down: the blocks after it are read from the wrong
    // bytes. The route's one track lies before the eight machine values;
    // the one hole (100, 200) follows its tool's hole count; T1ISO's two
    // items precede its name.
    auto withCount = [&](std::size_t at, int change) {
        auto bytes = good;
        std::int32_t count = 0;
        std::memcpy(&count, &bytes[at], 4);
        count += change;
        std::memcpy(&bytes[at], &count, 4);
        return bytes;
    };
    const std::size_t routeTracks = good.size() - 8 * 4 - CTrackRecord::kImageSize - 4;
    std::size_t holes = 0;
    {
        std::uint8_t hole[16];
        const double x = 100.0, y = 200.0;
        std::memcpy(hole, &x, 8);
        std::memcpy(hole + 8, &y, 8);
        holes = std::size_t(std::search(good.begin(), good.end(), std::begin(hole), std::end(hole)) -
                            good.begin()) - 4;
    }
    const char isoName[] = "T1ISO";
    const std::size_t iso =
        std::size_t(std::search(good.begin(), good.end(), isoName, isoName + sizeof isoName) - good.begin());
    const std::size_t isoItems = iso - 2 * CPathSegment::kImageSize - 4;
    auto withWord = [&](std::size_t at, std::int32_t value) {
        auto bytes = good;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    // 166 m off the board: a hole's x of 100 mil with one bit of its
    // exponent flipped.
    auto offBoard = good;
    offBoard[holes + 4 + 7] ^= 0x01;
    auto trailing = good;
    trailing.insert(trailing.end(), 4, 0);

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        unsigned message;
        const char* block;   // named by IDS_PROJECT_DAMAGED
    } cases[] = {
        {"the route's track count one down", withCount(routeTracks, -1), IDS_PROJECT_DAMAGED,
         "machine values"},
        {"the route's track count one up", withCount(routeTracks, 1), IDS_PROJECT_DAMAGED,
         "route layer"},
        // The tool then takes the hole's x for its diameter and number,
        // which any drill file may give; the shift shows in what follows.
        {"a tool's hole count one down", withCount(holes, -1), IDS_PROJECT_DAMAGED, "machine values"},
        {"a tool's hole count one up", withCount(holes, 1), IDS_PROJECT_DAMAGED, "drill tools"},
        {"a path layer's item count one down", withCount(isoItems, -1), IDS_PROJECT_DAMAGED,
         "path layers"},
        {"a path layer's item count one up", withCount(isoItems, 1), IDS_PROJECT_DAMAGED,
         "path layers"},
        {"bytes after the last block", trailing, IDS_PROJECT_DAMAGED, "bytes after the machine values"},
        {"a hole 166 m off the board", offBoard, IDS_PROJECT_DAMAGED, "drill tools"},
        {"a path item of type 7", withWord(iso - CPathSegment::kImageSize + 56, 7),
         IDS_PROJECT_DAMAGED, "path layers"},
        {"a path item of type 0x7fffffff", withWord(iso - CPathSegment::kImageSize + 56, 0x7fffffff),
         IDS_PROJECT_DAMAGED, "path layers"},
        {"a path layer on side 9", withWord(iso + 10 + 12, 9), IDS_PROJECT_DAMAGED, "path layers"},
        {"a path layer shown 2", withWord(iso + 10 + 16, 2), IDS_PROJECT_DAMAGED, "path layers"},
        {"a side that does not read whole", flippedSide, IDS_PROJECT_DAMAGED, "side files"},
        {"a flag that is neither 0 nor 1", badFlag, IDS_PROJECT_DAMAGED, "head"},
        {"a track's end that is no number", nanTrack, IDS_PROJECT_DAMAGED, "side files"},
        {"a hole past any board", farHole, IDS_PROJECT_DAMAGED, "drill tools"},
        {"a route edge past any board", farRoute, IDS_PROJECT_DAMAGED, "route layer"},
        {"a path item past any board", farPath, IDS_PROJECT_DAMAGED, "path layers"},
        {"cut in the head", {good.begin(), good.begin() + 500}, IDS_PROJECT_DAMAGED, "head"},
        // The drill text's length then runs past the end.
        {"cut in the middle", {good.begin(), good.begin() + good.size() / 2},
         IDS_PROJECT_DAMAGED, "drill text and sizes"},
        {"cut before the machine values", {good.begin(), good.end() - 4}, IDS_PROJECT_DAMAGED,
         "machine values"},
        {"embedded length too long", hugeEmbedded, IDS_PROJECT_DAMAGED, "drill text and sizes"},
        {"newer version", withVersion(47), IDS_PROJECT_TOO_NEW, nullptr},
        {"older than 18", withVersion(17), IDS_NOT_A_PROJECT, nullptr},
        // Text given as a project: its first word is no version of any.
        {"a Gerber file", {'%', 'F', 'S', 'L', 'A', 'X', '2', '4', '*', '%'}, IDS_NOT_A_PROJECT,
         nullptr},
        {"too short for a version", {46, 0}, IDS_NOT_A_PROJECT, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(ProjectPath("bad.prj"), c.bytes);
        const std::size_t boxes = TestHost().Boxes().size();
        EXPECT_EQ(doc->LoadProject(ProjectPath("bad.prj")), 0);
        ASSERT_EQ(TestHost().Boxes().size(), boxes + 1);
        std::string expected = c.block ? WithValues(c.message, {ProjectPath("bad.prj"), c.block})
                                       : WithName(c.message, ProjectPath("bad.prj"));
        if (expected.find("%d") != std::string::npos)
            expected.replace(expected.find("%d"), 2, "47");
        EXPECT_EQ(TestHost().Boxes().back().text, expected);
        ExpectJobUntouched();
        EXPECT_EQ(g_Calculating, 0);
    }
    // A file that cannot be opened is named, with what is wrong in words.
    std::filesystem::create_directory(ProjectPath("folder.prj"));
    // A pipe is never opened: opening one waits for a writer.
    ASSERT_EQ(::mkfifo(ProjectPath("pipe.prj").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* reason;
    } unopened[] = {
        {"missing.prj", "there is no such file"},
        {"folder.prj", "it is a folder, not a file"},
        {"pipe.prj", "it is a device or a pipe, not a file"},
    };
    for (const auto& c : unopened) {
        EXPECT_EQ(doc->LoadProject(ProjectPath(c.name)), 0);
        EXPECT_EQ(TestHost().Boxes().back().text,
                  std::string("Can't open project file !\n") + ProjectPath(c.name) + ": " + c.reason);
        ExpectJobUntouched();
    }
    // Bytes of a name that are no text are shown escaped.
    EXPECT_EQ(doc->LoadProject(ProjectPath("bad\x01\xFF.prj")), 0);
    EXPECT_NE(TestHost().Boxes().back().text.find("bad\\x01\\xFF.prj"), std::string::npos)
        << TestHost().Boxes().back().text;
}

// Blocks of another job, or a side's records holding a kind no reader
// makes, where the file holds a fact twice: the sides the head says the job
// has, the working side's layout flag in the work stage block, the codes of
// each record. Such a project is refused, not opened as some other board.
TEST_F(ProjectFile, BlocksThatDisagreeWithTheHeadAreRefused)
{
    FillJob();
    ASSERT_EQ(doc->SaveProject(ProjectPath("good.prj")), 1);
    const auto good = FileBytes(ProjectPath("good.prj"));
    const auto [top, bottom] = EmbeddedSides(good);
    ASSERT_FALSE(top.empty());
    ASSERT_FALSE(bottom.empty());
    // The side files' block: the top side's length, then the bottom's.
    auto lengthOf = [](const std::vector<std::uint8_t>& side) {
        std::vector<std::uint8_t> bytes(4);
        const auto n = static_cast<std::uint32_t>(side.size());
        for (int i = 0; i < 4; ++i)
            bytes[std::size_t(i)] = static_cast<std::uint8_t>(n >> (8 * i));
        return bytes;
    };
    std::vector<std::uint8_t> block = lengthOf(top);
    block.insert(block.end(), top.begin(), top.end());
    const auto bottomLength = lengthOf(bottom);
    block.insert(block.end(), bottomLength.begin(), bottomLength.end());
    block.insert(block.end(), bottom.begin(), bottom.end());
    const auto at = std::search(good.begin(), good.end(), block.begin(), block.end());
    ASSERT_NE(at, good.end());
    auto withSides = [&](const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second) {
        std::vector<std::uint8_t> bytes(good.begin(), at);
        for (const auto* side : {&first, &second}) {
            const auto length = lengthOf(*side);
            bytes.insert(bytes.end(), length.begin(), length.end());
            bytes.insert(bytes.end(), side->begin(), side->end());
        }
        bytes.insert(bytes.end(), at + std::ptrdiff_t(block.size()), good.end());
        return bytes;
    };
    // The working (solder) side's records: the flash (5, 5) of radius 3 and
    // the track of record number 1, the first of its kind in the bottom side.
    auto withBottomByte = [&](std::size_t offset, std::uint8_t value) {
        auto side = bottom;
        side[offset] = value;
        return withSides(top, side);
    };
    const std::size_t track = 8, references = track + CTrackRecord::kImageSize;
    ASSERT_EQ(bottom[references], 0);   // no track references: the flashes' count follows
    const std::size_t flash = references + 4 + 4;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"the two sides' files swapped", withSides(bottom, top)},
        {"the component side the head says the job has left out", withSides({}, bottom)},
        {"a flash of type 19", withBottomByte(flash + 12, 19)},
        {"a flash used 7", withBottomByte(flash + 36, 7)},
        {"a track of type 19", withBottomByte(track + 28, 19)},
        {"a track joined 2", withBottomByte(track + 44, 2)},
    };
    // The good project opens; each other one is refused by its side files.
    ASSERT_EQ(withSides(top, bottom), good);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(ProjectPath("bad.prj"), c.bytes);
        EXPECT_EQ(doc->LoadProject(ProjectPath("bad.prj")), 0);
        EXPECT_EQ(TestHost().Boxes().back().text,
                  WithValues(IDS_PROJECT_DAMAGED, {ProjectPath("bad.prj"), "side files"}));
        ExpectJobUntouched();
    }
    PutFile(ProjectPath("bad.prj"), good);
    EXPECT_EQ(doc->LoadProject(ProjectPath("bad.prj")), 1);
}

TEST_F(ProjectFile, SaveFailuresAreToldAndLeaveTheOldFile)
{
    FillJob();
    const std::string path = ProjectPath();
    ASSERT_EQ(doc->SaveProject(path), 1);
    const auto before = FileBytes(path);

    EXPECT_EQ(doc->SaveProject(JoinPath(TestDir(), "no/such/dir/job.prj")), 0);
    EXPECT_EQ(g_StatusText, LoadResString(IDS_FILE_WRITE_ERROR));
    ASSERT_FALSE(TestHost().Boxes().empty());
    EXPECT_NE(TestHost().Boxes().back().text.find(LoadResString(IDS_FILE_WRITE_ERROR)),
              std::string::npos);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(g_Calculating, 0);
}

TEST_F(ProjectFile, AReadOnlyProjectIsNotReplacedAndAnOwnerIsKept)
{
    namespace fs = std::filesystem;
    FillJob();
    const std::string path = ProjectPath();
    ASSERT_EQ(doc->SaveProject(path), 1);
    const auto before = FileBytes(path);
    g_RouteSpeed = 9.0f;

    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(doc->SaveProject(path), 0);
    EXPECT_EQ(TestHost().Boxes().back().text, WithName(IDS_PROJECT_READ_ONLY, path));
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // A file another user owns, saved over where the system permits it,
    // stays theirs and keeps its mode.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
        ASSERT_EQ(doc->SaveProject(path), 1);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_NE(FileBytes(path), before);
    }
}

TEST_F(ProjectFile, OverlongFieldsAreReported)
{
    g_DrillFile = "/" + std::string(120, 'd');
    ASSERT_EQ(doc->SaveProject(ProjectPath()), 1);
    ASSERT_FALSE(TestHost().Boxes().empty());
    EXPECT_NE(TestHost().Boxes().back().text.find("drill"), std::string::npos);
    ASSERT_EQ(doc->LoadProject(ProjectPath()), 1);
    EXPECT_EQ(g_DrillFile.size(), 99u);
}

// The name field holds ten bytes: drawing layers with longer names that
// share their first ten letters must still read back as separate layers.
TEST_F(ProjectFile, LongLayerNamesReadBackApart)
{
    for (const char* name : {"OUTLINE_TOP_LAYER", "OUTLINE_TOP_BOTTOM", "OUTLINE_~1", "T1ISO"})
        ASSERT_NE(doc->AddPathLayer(name, 1.0f, 0.0f, 5, 0), nullptr);
    ASSERT_EQ(doc->SaveProject(ProjectPath()), 1);
    ResetProgramObjects();
    doc = std::make_unique<CVelmDoc>();
    ASSERT_EQ(doc->LoadProject(ProjectPath()), 1);
    std::vector<std::string> names;
    for (const auto& layer : doc->m_PathLayerList)
        names.push_back(layer->name);
    // New layers go first; a cut name steps past one a layer already has.
    EXPECT_EQ(names, (std::vector<std::string>{"T1ISO", "OUTLINE_~1", "OUTLINE_~2", "OUTLINE_~3"}));
}

// A drawing's layer list (which the CAM engraving and the upload offer, and
// match to the path layers by name) names each layer as the saved project
// stores it, so every listed layer is found again once the project is
// opened; in memory, an undo gives the layers back under their whole names.
TEST_F(ProjectFile, LongLayerNamesMatchTheLayerListAfterSaveAndUndo)
{
    const std::vector<std::string> whole = {"BOARD_OUTLINE_CUT", "T1ISO", "SILK_TOP_TEXT_1",
                                            "SILK_TOP_TEXT_2"};
    for (const std::string& name : whole) {
        AddSegment(*doc->AddPathLayer(name, 1.0f, 0.0f, 5, 0), 0, 0, 0, 10, 0);
        doc->m_LayerName += name + ";";
    }
    auto listedLayersFound = [this] {
        std::size_t found = 0, listed = 0;
        std::string list = doc->m_LayerName;
        for (std::size_t at = list.find(';'); at != std::string::npos; at = list.find(';')) {
            const std::string name = list.substr(0, at);
            list.erase(0, at + 1);
            ++listed;
            for (const auto& layer : doc->m_PathLayerList)
                if (layer->name == name) {
                    ++found;
                    break;
                }
        }
        return std::make_pair(found, listed);
    };
    ASSERT_EQ(listedLayersFound(), std::make_pair(std::size_t(4), std::size_t(4)));

    // Undo: the names come back whole.
    ASSERT_EQ(doc->SaveUndoSnapshot(), 1);
    doc->m_PathLayerList.clear();
    ASSERT_EQ(doc->LoadUndoSnapshot(), 1);
    std::vector<std::string> names;
    for (const auto& layer : doc->m_PathLayerList)
        names.push_back(layer->name);
    EXPECT_EQ(names, std::vector<std::string>(whole.rbegin(), whole.rend()));

    // Saved and opened: the list and the layers agree, in the file's bytes
    // too (the list is the 200-byte field just before the visibility
    // flags, drill tools, route block and machine values at the end).
    ASSERT_EQ(doc->SaveProject(ProjectPath()), 1);
    ResetProgramObjects();
    doc = std::make_unique<CVelmDoc>();
    ASSERT_EQ(doc->LoadProject(ProjectPath()), 1);
    EXPECT_EQ(listedLayersFound(), std::make_pair(std::size_t(4), std::size_t(4)));
    EXPECT_EQ(doc->m_LayerName, "BOARD_OUTL;T1ISO;SILK_TOP~2;SILK_TOP~1;");
    const auto bytes = FileBytes(ProjectPath());
    const std::string tail(bytes.end() - (200 + 20 + 4 + 40 + 8 + 32), bytes.end());
    EXPECT_EQ(tail.substr(0, 40), std::string("BOARD_OUTL;T1ISO;SILK_TOP~2;SILK_TOP~1;\0", 40));
}

TEST_F(ProjectFile, CommandsFollowTheDialogs)
{
    FillJob();
    TestHost().QueueFileCancel();
    doc->OnCmdMsg(ID_FILE_SAVE);
    EXPECT_EQ(g_StatusText, LoadResString(IDS_SAVE_FAILED));

    TestHost().QueueFileChoice({ProjectPath("typed")});
    doc->OnCmdMsg(ID_FILE_SAVE);
    EXPECT_TRUE(std::filesystem::exists(ProjectPath("typed.prj")));
    // The caption names the project saved.
    EXPECT_EQ(doc->GetTitle(), ProjectPath("typed.prj"));

    TestHost().QueueFileCancel();
    doc->OnCmdMsg(ID_FILE_OPEN_PROJECT);
    EXPECT_EQ(g_StatusText, LoadResString(IDS_READ_FAILED));
    ExpectJobUntouched();

    ResetProgramObjects();
    doc = std::make_unique<CVelmDoc>();
    int zooms = 0;
    doc->m_ViewHooks.zoomToFit = [&] { ++zooms; };
    TestHost().QueueFileChoice({ProjectPath("typed.prj")});
    doc->OnCmdMsg(ID_FILE_OPEN_PROJECT);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(g_CurrentSide, 1);
    EXPECT_EQ(g_CopperColor, SOLDER_COPPER_COLOR);
    EXPECT_EQ(doc->m_TrackList.size(), 1u);
    EXPECT_EQ(g_ProjectFileName, ProjectPath("typed.prj"));
    // The caption names the project opened.
    EXPECT_EQ(doc->GetTitle(), ProjectPath("typed.prj"));
}

TEST_F(ProjectFile, RunningJobsSaveTheirProjectInTheSystemDirectory)
{
    ASSERT_TRUE(SetCurrentDirectory("/"));
    ASSERT_EQ(doc->SaveProject("temp.prj"), 1);
    EXPECT_TRUE(std::filesystem::exists(SystemFile("temp.prj")));
    EXPECT_EQ(g_ProjectFileName, SystemFile("temp.prj"));
    // File/Save then starts where the operator last chose a file, not at
    // that resume project; after a save of the operator's it starts there.
    TestHost().QueueFileChoice({ProjectPath("mine.prj")});
    doc->OnCmdMsg(ID_FILE_SAVE);
    TestHost().QueueFileCancel();
    doc->OnCmdMsg(ID_FILE_SAVE);
    ASSERT_EQ(TestHost().FileRequests().size(), 2u);
    EXPECT_EQ(TestHost().FileRequests()[0].initialPath, "");
    EXPECT_EQ(TestHost().FileRequests()[1].initialPath, ProjectPath("mine.prj"));
}

// A "SystemDir" stored relative (as one typed into the settings file) is
// the folder of that name beside the program: File/New, File/Save and
// File/Open find their settings and side files there, and each start and
// save stores that one folder, where a relative name taken from the
// current directory failed every File/New and File/Open and went one
// folder deeper with each save.
TEST_F(ProjectFile, ARelativeSystemFolderIsTakenFromTheProgramsFolderOnce)
{
    // Deeper than the program's folder: from the folder itself the name
    // leads somewhere else.
    const std::string folder = TestDir() + "/a/b/relsys/";
    const std::string relative =
        std::filesystem::path(folder).lexically_relative(ExecutableDir()).string();
    ASSERT_TRUE(std::filesystem::path(relative).is_relative());
    doc.reset();
    RegSetString("SystemDir", relative);
    auto start = [&] {
        doc.reset();
        ResetProgramObjects();
        doc = std::make_unique<CVelmDoc>();
        EXPECT_EQ(g_SystemDir, folder);
        std::string stored;
        RegGetString("SystemDir", stored);
        EXPECT_TRUE(stored == relative || stored == folder) << stored;
    };
    start();

    const std::string gerber = ProjectPath("top.gbr");
    std::ofstream(gerber) << "%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.060*%\n"
                             "D10*X1000Y1000D03*\nX1500Y1000D03*\nM02*\n";
    g_ComponentGerberFile = gerber;
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDOK); }, IDD_WORK_ORDER);
    doc->OnCmdMsg(ID_FILE_NEW);
    ASSERT_TRUE(TestHost().Boxes().empty()) << TestHost().BoxTexts()[0];
    EXPECT_EQ(doc->m_FlashList.size(), 2u);

    auto open = [&] {
        TestHost().QueueFileChoice({ProjectPath("rel.prj")});
        doc->OnCmdMsg(ID_FILE_OPEN_PROJECT);
        ASSERT_TRUE(TestHost().Boxes().empty()) << TestHost().BoxTexts()[0];
        EXPECT_EQ(doc->m_FlashList.size(), 2u);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round > 0)
            open();
        TestHost().QueueFileChoice({ProjectPath("rel.prj")});
        doc->OnCmdMsg(ID_FILE_SAVE);
        open();
        EXPECT_EQ(g_SystemDir, folder);
        start();
    }
    const auto nested = (std::filesystem::path(folder) / relative).lexically_normal();
    EXPECT_FALSE(std::filesystem::exists(nested)) << nested;
}

// Two copies of the program on one system folder: while this one has a
// two-sided job open, another (a child process) runs File/New of another
// board and File/Save, and then dies without cleaning up. This copy's
// parked side, its save and the project it wrote still hold its own
// board, where the other's File/New used to overwrite the shared side file;
// and a copy started after the crash finds nothing of the dead one's job.
TEST_F(ProjectFile, TwoCopiesOnOneSystemFolderKeepTheirJobsApart)
{
    g_SystemDir = TestDir() + "/shared/";
    ASSERT_TRUE(MakeDirectories(g_SystemDir));
    SeedSystemDir(g_SystemDir);
    auto pads = [](const std::string& name, const std::vector<int>& xs) {
        std::ofstream out(JoinPath(TestDir(), name));
        out << "%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.060*%\nD10*\n";
        for (int x : xs)
            out << "X" << x << "Y1000D03*\n";
        out << "M02*\n";
        return JoinPath(TestDir(), name);
    };
    auto xs = [this] {
        std::vector<float> found;
        for (const auto& f : doc->m_FlashList)
            if (f->type == 0)
                found.push_back(f->x);
        return found;
    };
    auto fileNew = [this] {
        TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDOK); }, IDD_WORK_ORDER);
        doc->OnCmdMsg(ID_FILE_NEW);
        return TestHost().Boxes().empty();
    };
    g_ComponentGerberFile = pads("a_top.gbr", {1000, 1500});
    g_SolderGerberFile = pads("a_bot.gbr", {1000, 1200, 1400});
    ASSERT_TRUE(fileNew()) << TestHost().BoxTexts()[0];
    doc->OnCmdMsg(ID_COMPONENT_SIDE);
    const std::vector<float> ownTop = xs();
    doc->OnCmdMsg(ID_SOLDER_SIDE);
    const std::vector<float> ownBottom = xs();
    ASSERT_EQ(ownTop.size(), 2u);
    ASSERT_EQ(ownBottom.size(), 3u);

    // Runs `work` as another copy of the program; its exit code.
    auto otherCopy = [](const std::function<bool()>& work) {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(work() ? 0 : 1);   // no clean-up: as a crash leaves it
        int status = -1;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string other = ProjectPath("other.prj");
    EXPECT_EQ(otherCopy([&] {
                  g_ComponentGerberFile = pads("b_top.gbr", {3000, 3100, 3200, 3300});
                  g_SolderGerberFile.clear();
                  if (!fileNew())
                      return false;
                  TestHost().QueueFileChoice({other});
                  doc->OnCmdMsg(ID_FILE_SAVE);
                  return TestHost().Boxes().empty() && xs().size() == 4u;
              }),
              0);

    doc->OnCmdMsg(ID_COMPONENT_SIDE);
    EXPECT_EQ(xs(), ownTop);
    TestHost().QueueFileChoice({ProjectPath("own.prj")});
    doc->OnCmdMsg(ID_FILE_SAVE);
    TestHost().QueueFileChoice({ProjectPath("own.prj")});
    doc->OnCmdMsg(ID_FILE_OPEN_PROJECT);
    ASSERT_TRUE(TestHost().Boxes().empty()) << TestHost().BoxTexts()[0];
    doc->OnCmdMsg(ID_SOLDER_SIDE);
    EXPECT_EQ(xs(), ownBottom);
    doc->OnCmdMsg(ID_COMPONENT_SIDE);
    EXPECT_EQ(xs(), ownTop);

    // A copy started now: the dead copy's folder is gone, and no side file
    // of either job is there for it to read.
    EXPECT_EQ(otherCopy([&] {
                  const std::string own = WorkingFolder(g_SystemDir);
                  int folders = 0;
                  for (const auto& entry : std::filesystem::directory_iterator(g_SystemDir))
                      folders += entry.is_directory();
                  return own != g_SystemDir && folders == 2 &&
                         !std::filesystem::exists(WorkingFile("top.tmp")) &&
                         !std::filesystem::exists(WorkingFile("bot.tmp"));
              }),
              0);
}

TEST_F(ProjectFile, OpenIgnoredWhileAJobRuns)
{
    g_JobCode = 3;
    doc->OnCmdMsg(ID_FILE_OPEN_PROJECT);
    doc->OnCmdMsg(ID_FILE_SAVE);
    EXPECT_TRUE(TestHost().FileRequests().empty());
}

// A two-sided job open, the system folder changed in the system settings
// (typed whole or relative to the folder in force): the side files follow
// it, so File/Save embeds both sides whole, as the saved project's bytes
// show. A folder they cannot be copied to is refused and the folder stays;
// and a save never embeds a side whose file cannot be read: it says so and
// writes nothing.
TEST_F(ProjectFile, SideFilesFollowTheSystemFolderAndASaveNeverDropsASide)
{
    FillJob();
    ASSERT_EQ(doc->SaveTempFile("bot.tmp"), 1);
    const auto top = FileBytes(WorkingFile("top.tmp"));
    const auto bottom = FileBytes(WorkingFile("bot.tmp"));
    ASSERT_NE(top, bottom);
    auto settings = [](const std::string& typed) {
        TestHost().QueueDialog(
            [typed](CDialog& d) {
                d.SetDlgItemText(IDC_SYS_SYSTEM_DIR, typed);
                d.PressButton(IDOK);
            },
            IDD_SYSTEM_SETTINGS);
    };
    struct Case {
        const char* name;
        std::string typed, folder;
    };
    const std::string elsewhere = TestDir() + "/elsewhere/";
    const Case cases[] = {
        {"absolute", TestDir() + "/elsewhere", elsewhere},
        {"relative", "relsys", elsewhere + "relsys/"},
    };
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings(c.typed);
        doc->OnCmdMsg(ID_FILE_SYSTEM_SETTINGS);
        EXPECT_EQ(g_SystemDir, c.folder);
        const std::string path = ProjectPath("moved" + std::to_string(++saved) + ".prj");
        TestHost().QueueFileChoice({path});
        doc->OnCmdMsg(ID_FILE_SAVE);
        EXPECT_TRUE(TestHost().Boxes().empty()) << TestHost().BoxTexts()[0];
        const auto sides = EmbeddedSides(FileBytes(path));
        EXPECT_EQ(sides.first, top);
        EXPECT_EQ(sides.second, bottom);
        // The other side comes up from the new folder.
        ASSERT_EQ(doc->LoadTempFile("top.tmp"), 1);
        ASSERT_EQ(doc->LoadTempFile("bot.tmp"), 1);
    }

    // A folder that cannot be made (its parent is a file): refused.
    const std::string kept = g_SystemDir;
    std::ofstream(TestDir() + "/plain") << "x";
    settings(TestDir() + "/plain/sys");
    doc->OnCmdMsg(ID_FILE_SYSTEM_SETTINGS);
    EXPECT_EQ(g_SystemDir, kept);
    ASSERT_EQ(TestHost().BoxTexts().size(), 1u);
    EXPECT_EQ(TestHost().BoxTexts()[0], WithName(IDS_SYSTEM_DIR_NOT_MOVED, TestDir() + "/plain/sys/"));
    std::string stored;
    RegGetString("SystemDir", stored);
    EXPECT_EQ(stored, kept);

    // The parked side's file gone: the save says so and writes nothing.
    std::filesystem::remove(WorkingFile("top.tmp"));
    TestHost().QueueFileChoice({ProjectPath("lost.prj")});
    doc->OnCmdMsg(ID_FILE_SAVE);
    ASSERT_EQ(TestHost().BoxTexts().size(), 2u);
    EXPECT_EQ(TestHost().BoxTexts()[1], WithName(IDS_SIDE_FILE_NOT_SAVED, WorkingFile("top.tmp")));
    EXPECT_FALSE(std::filesystem::exists(ProjectPath("lost.prj")));
}

// File/Open of a project that cannot be read whole (none there, cut off, a
// side file inside it damaged) leaves the open job as the program holds
// it: its lists, its work order, its undo history and the bytes of both
// side files on disk.
TEST_F(ProjectFile, AFailedFileOpenKeepsTheOpenJob)
{
    FillJob();
    ASSERT_EQ(doc->SaveProject(ProjectPath("good.prj")), 1);
    const auto good = FileBytes(ProjectPath("good.prj"));
    ASSERT_EQ(doc->SaveUndoSnapshot(), 1);
    const auto top = FileBytes(WorkingFile("top.tmp"));
    const auto bottom = FileBytes(WorkingFile("bot.tmp"));
    PutFile(ProjectPath("cut.prj"), std::vector<std::uint8_t>(good.begin(), good.begin() + 1000));
    const auto sides = EmbeddedSides(good);
    // The magic of the embedded component side file, found by its bytes.
    auto damaged = good;
    const auto at = std::search(damaged.begin(), damaged.end(), sides.first.begin(),
                                sides.first.begin() + 8);
    ASSERT_NE(at, damaged.end());
    *at = 0x55;
    PutFile(ProjectPath("damaged.prj"), damaged);
    for (const char* name : {"missing.prj", "cut.prj", "damaged.prj"}) {
        SCOPED_TRACE(name);
        const std::size_t boxes = TestHost().Boxes().size();
        TestHost().QueueFileChoice({ProjectPath(name)});
        doc->OnCmdMsg(ID_FILE_OPEN_PROJECT);
        EXPECT_EQ(TestHost().Boxes().size(), boxes + 1);
        ExpectJobUntouched();
        EXPECT_EQ(doc->m_TrackList.size(), 1u);
        EXPECT_EQ(doc->m_UndoCount, 1);
        EXPECT_EQ(FileBytes(WorkingFile("top.tmp")), top);
        EXPECT_EQ(FileBytes(WorkingFile("bot.tmp")), bottom);
    }
}

// File/Open while the working folder's disk is full: the project's side and
// text files cannot be put in place, so the open is refused with why, and
// the open job stays whole, its parked side files included, where the
// open used to tell "Saving the job failed !" three times and go on with
// the open job's side files under the new job's work order. A file size
// limit stands in for the full disk.
TEST_F(ProjectFile, AnOpenOnAFullDiskIsRefusedAndKeepsTheOpenJob)
{
    FillJob();
    ASSERT_EQ(doc->SaveProject(ProjectPath("good.prj")), 1);
    ASSERT_EQ(doc->SaveTempFile("bot.tmp"), 1);
    const auto top = FileBytes(WorkingFile("top.tmp"));
    const auto bottom = FileBytes(WorkingFile("bot.tmp"));
    const auto drill = FileBytes(WorkingFile("drill.tmp"));
    const auto files = [] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(WorkingFolder(g_SystemDir)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }();
    // The open job differs from the project's: one track more.
    AddTrack(1, 0, 50, 10, 50);

    {
        CFullDisk full(64);
        TestHost().QueueFileChoice({ProjectPath("good.prj")});
        doc->OnCmdMsg(ID_FILE_OPEN_PROJECT);
    }

    ASSERT_EQ(TestHost().BoxTexts().size(), 1u);
    EXPECT_EQ(TestHost().BoxTexts()[0],
              WithValues(IDS_PROJECT_FILES_NOT_WRITTEN,
                         {ProjectPath("good.prj"), WorkingFile("drill.tmp") + ": " + std::strerror(EFBIG)}));
    ExpectJobUntouched();
    EXPECT_EQ(doc->m_TrackList.size(), 2u);
    EXPECT_EQ(FileBytes(WorkingFile("top.tmp")), top);
    EXPECT_EQ(FileBytes(WorkingFile("bot.tmp")), bottom);
    EXPECT_EQ(FileBytes(WorkingFile("drill.tmp")), drill);
    // Nothing half-written is left beside them.
    std::vector<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(WorkingFolder(g_SystemDir)))
        after.push_back(entry.path().filename().string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, files);

    // With room again the same project opens as saved.
    TestHost().QueueFileChoice({ProjectPath("good.prj")});
    doc->OnCmdMsg(ID_FILE_OPEN_PROJECT);
    EXPECT_EQ(TestHost().BoxTexts().size(), 1u);
    EXPECT_EQ(doc->m_TrackList.size(), 1u);
    EXPECT_EQ(FileBytes(WorkingFile("top.tmp")), top);
}

}  // namespace
