// DXF to Gerber: the role layers of a drawing written as RS-274X and
// Excellon files beside it and loaded back by the program's own job loader
// (positions within 0.01 mil), the machining layer taken in, and a
// conversion that is cancelled or refused leaves the open job as it was.
#include "exchange/dxf_to_gerber.h"
#include "exchange/exchange_fixture.h"
#include "platform/resources.h"
#include "records/document_lists.h"
#include "resource_ids.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr double kMilPerMm = 39.37007874;

// A board in millimetres: strokes, a wide polyline, a closed outline with a
// bulge, a pad and a SOLID on TOP; holes of two sizes; an outline; a
// machining layer; and a layer no role takes.
std::string Board()
{
    return DxfDrawing({
        DxfLine("TOP", 0, 0, 50, 0),
        DxfLine("TOP", 50, 0, 50, 5),
        DxfLwPolyline("TOP", 0, {{0, 10, 0}, {20, 10, 0}, {20, 20, 0}}, "0.3"),
        DxfLwPolyline("TOP", 1, {{30, 10, 0}, {40, 10, 0.5}, {40, 20, 0}, {30, 20, 0}}, "0"),
        DxfCircle("TOP", 10, 30, 0.8),
        DxfEntity("SOLID", {{8, "TOP"}, {10, "42"}, {20, "22"}, {11, "44"}, {21, "22"},
                            {12, "42"}, {22, "24"}, {13, "44"}, {23, "24"}}),
        DxfCircle("DRILL", 5, 5, 0.4),
        DxfCircle("DRILL", 45, 5, 0.4),
        DxfCircle("DRILL", 25, 25, 0.5),
        DxfLine("OUTLINE", -2, -2, 52, -2),
        DxfLine("OUTLINE", 52, -2, 52, 40),
        DxfLine("CRAVE", 0, 0, 1, 0),
        DxfCircle("CRAVE", 5, 5, 1),
        DxfLine("NOTES", 0, 0, 100, 100),
    });
}

class DxfToGerberTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        dxf = WriteTestFile("board.dxf", Board());
    }

    // Runs the conversion with the roles picked in the dialog.
    int Convert(const std::string& top, const std::string& drill, const std::string& outline,
                const std::string& machining, const std::string& unit = "mm")
    {
        TestHost().QueueDialog(
            [=](CDialog& d) {
                auto pick = [&d](unsigned id, const std::string& text) {
                    d.SetCurSel(id, d.FindStringExact(id, text));
                };
                pick(IDC_DXF_TOP, top);
                pick(IDC_DXF_BOTTOM, "");
                pick(IDC_DXF_DRILL, drill);
                pick(IDC_DXF_OUTLINE, outline);
                pick(IDC_DXF_MACHINING, machining);
                pick(IDC_DXF_UNIT, unit);
                d.PressButton(IDOK);
            },
            IDD_DXF_SETTINGS);
        return doc->ConvertDxfToGerber(dxf);
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dxf;
};

}  // namespace

TEST_F(DxfToGerberTest, WrittenFilesLoadBackWhereTheDrawingHasThem)
{
    ASSERT_EQ(Convert("TOP", "DRILL", "", "CRAVE"), 1);
    EXPECT_TRUE(std::filesystem::exists(TestDir() + "/board.top"));
    EXPECT_TRUE(std::filesystem::exists(TestDir() + "/board.drl"));
    EXPECT_FALSE(std::filesystem::exists(TestDir() + "/board.out"));
    EXPECT_FALSE(std::filesystem::exists(TestDir() + "/board.bot"));
    EXPECT_EQ(g_ComponentGerberFile, TestDir() + "/board.top");
    EXPECT_EQ(g_CadDialect, "PROTEL");
    EXPECT_EQ(TestHost().BoxTexts(), std::vector<std::string>{});

    // Holes: two tools, each hole where the drawing has it.
    struct Hole {
        double x, y, diameter;
    } const holes[] = {{5, 5, 0.8}, {45, 5, 0.8}, {25, 25, 1.0}};
    std::size_t found = 0;
    for (const Hole& h : holes)
        for (const auto& tool : g_HoleList)
            for (const auto& p : tool->holes)
                if (std::fabs(p->x - h.x * kMilPerMm) < 0.01 &&
                    std::fabs(p->y - h.y * kMilPerMm) < 0.01) {
                    EXPECT_NEAR(tool->diameter, h.diameter * kMilPerMm, 0.1);
                    ++found;
                }
    EXPECT_EQ(found, 3u);
    EXPECT_EQ(g_HoleList.size(), 2u);

    // The copper's extent: from the strokes at y 0 and x 50 mm to the top
    // of the pad at (10, 30) of radius 0.8 mm.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    auto widen = [&](double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    for (const auto& t : doc->m_TrackList) {
        widen(t->x1, t->y1);
        widen(t->x2, t->y2);
    }
    // Round pads; the loader's end marks of wide strokes (type 3) aside.
    for (const auto& f : doc->m_FlashList) {
        if (f->type != 0)
            continue;
        widen(f->x - f->radius, f->y - f->radius);
        widen(f->x + f->radius, f->y + f->radius);
    }
    EXPECT_NEAR(minX, 0.0, 0.01);
    EXPECT_NEAR(minY, 0.0, 0.01);
    EXPECT_NEAR(maxX, 50 * kMilPerMm, 0.01);
    EXPECT_NEAR(maxY, 30.8 * kMilPerMm, 0.01);
    bool pad = false;
    for (const auto& f : doc->m_FlashList)
        pad |= std::fabs(f->x - 10 * kMilPerMm) < 0.01 && std::fabs(f->radius - 0.8 * kMilPerMm) < 0.01;
    EXPECT_TRUE(pad);

    // The machining layer, in mil from the data origin.
    CPathRecord* crave = Layer("CRAVE");
    ASSERT_NE(crave, nullptr);
    EXPECT_EQ(crave->side, 5);
    ASSERT_EQ(crave->items.size(), 2u);
    const CPathSegment& line = *crave->items[0];
    EXPECT_NEAR(line.x2 - line.x1, kMilPerMm, 1e-6);
    EXPECT_EQ(crave->items[1]->type, 2);
    EXPECT_NEAR(crave->items[1]->radius, kMilPerMm, 1e-6);
}

TEST_F(DxfToGerberTest, RoleListAndOutlineLayers)
{
    const std::string path = WriteTestFile("roles.dxf", DxfDrawing({
        DxfLine("TOP", 0, 0, 1, 1),
        DxfLine("BOTTOM", 0, 0, 1, 1),
        DxfLine("BOT", 0, 0, 1, 1),
        DxfLine("TOP_2", 0, 0, 1, 1),
        DxfLwPolyline("TOP_2", 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "0"),
        DxfLwPolyline("TOP_2", 129, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "0"),
        DxfLwPolyline("TOP", 128, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "0"),
        DxfLine("GND", 0, 0, 1, 1),
    }));
    std::string list;
    ASSERT_EQ(CollectDxfRoleLayers(path, list), 1);
    EXPECT_EQ(list, "TOP;BOTTOM;BOT;GND;");

    CDocumentLists model;
    CDxfRoles roles;
    roles.top = "TOP";
    roles.unit = "mil";
    ASSERT_EQ(ConvertDxfRoles(path, roles, model), 1);
    std::vector<std::string> names;
    for (const auto& layer : model.m_PathLayerList)
        names.push_back(layer->name);
    // Newest first: each closed outline its own layer; the open one with
    // flags 128 is a thin line of the layer TOP, beside its LINE.
    EXPECT_EQ(names, (std::vector<std::string>{"TOP_2-1", "TOP_2-0", "TOP_2", "", "", "TOP", ""}));
    EXPECT_EQ(model.m_PathLayerList[0]->items.size(), 3u);
    EXPECT_EQ(model.m_PathLayerList[5]->items.size(), 3u);
}

// Entities of kinds the conversion does not take, on a role's layer or its
// sub-layers, are named once each in the order met, for the operator to
// hear that what they draw is not in the files; on layers no role takes
// they draw nothing of the board anyway.
TEST_F(DxfToGerberTest, KindsTheConversionDoesNotTakeOnTheRoleLayersAreNamed)
{
    const std::string path = WriteTestFile("kinds.dxf", DxfDrawing({
        DxfLine("TOP", 0, 0, 100, 0),
        DxfEntity("TEXT", {{8, "TOP"}, {10, "0"}, {20, "0"}, {40, "10"}, {1, "R1"}}),
        DxfEntity("ELLIPSE", {{8, "TOP_1"}, {10, "0"}, {20, "0"}, {11, "50"}, {21, "0"}, {40, "0.5"}}),
        DxfEntity("SPLINE", {{8, "GND"}, {70, "8"}}),
        DxfEntity("INSERT", {{8, "BOT"}, {2, "PAD"}, {10, "0"}, {20, "0"}}),
        DxfEntity("TEXT", {{8, "TOP"}, {10, "0"}, {20, "0"}, {40, "10"}, {1, "R2"}}),
    }));
    CDocumentLists model;
    CDxfRoles roles;
    roles.top = "TOP";
    roles.bottom = "BOT";
    roles.unit = "mil";
    std::string unread;
    ASSERT_EQ(ConvertDxfRoles(path, roles, model, &unread), 1);
    EXPECT_EQ(unread, "TEXT, ELLIPSE, INSERT");
}

TEST_F(DxfToGerberTest, OutputsReplaceOnlyTheFileNamesExtension)
{
    for (auto [in, out] : {std::pair<std::string, std::string>{"/a/b.c/d.dxf", "/a/b.c/d.top"},
                           {"/a/b.c/d", "/a/b.c/d.top"},
                           {"/a/b/.dxf", "/a/b/.dxf.top"},
                           {"d.v2.DXF", "d.v2.top"}})
        EXPECT_EQ(DxfOutputPath(in, ".top"), out) << in;
}

TEST_F(DxfToGerberTest, CancelOrRefusedOverwriteKeepsThePreviousJob)
{
    doc->AddPathLayer("KEEP", 1.0f, 1.0f, 0, 0);
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDCANCEL); }, IDD_DXF_SETTINGS);
    EXPECT_EQ(doc->ConvertDxfToGerber(dxf), 0);
    EXPECT_EQ(LayerNames(), std::vector<std::string>{"KEEP"});
    EXPECT_FALSE(std::filesystem::exists(TestDir() + "/board.top"));

    WriteTestFile("board.top", "mine");
    TestHost().QueueAnswer(IDNO);
    EXPECT_EQ(Convert("TOP", "DRILL", "", ""), 0);
    EXPECT_EQ(LayerNames(), std::vector<std::string>{"KEEP"});
    EXPECT_EQ(Read(TestDir() + "/board.top"), "mine");
    EXPECT_FALSE(std::filesystem::exists(TestDir() + "/board.drl"));
    ASSERT_EQ(TestHost().Boxes().size(), 1u);
    EXPECT_NE(TestHost().Boxes()[0].text.find("board.top"), std::string::npos);

    // Cancelled at the file chooser: nothing asked, nothing changed.
    TestHost().QueueFileCancel();
    doc->OnCmdMsg(ID_IMPORT_DXF_TO_GERBER);
    EXPECT_EQ(LayerNames(), std::vector<std::string>{"KEEP"});
}

TEST_F(DxfToGerberTest, PolylinesBecomeWideStrokesOrOutlines)
{
    const std::string path = WriteTestFile("poly.dxf", DxfDrawing({
        // Wide, flags 128 (not closed): two segments, the second a half circle.
        DxfPolyline("TOP", 128, {{0, 0, 0}, {100, 0, 1}, {300, 0, 0}}, 2.0),
        // Zero width, closed: an outline of three segments, one with a bulge.
        DxfPolyline("TOP", 1, {{0, 0, 0}, {100, 0, -0.5}, {100, 100, 0}}),
    }));
    CDocumentLists model;
    CDxfRoles roles;
    roles.top = "TOP";
    roles.unit = "Inch";
    ASSERT_EQ(ConvertDxfRoles(path, roles, model), 1);
    CPathRecord* top = model.FindOrAddPathLayer("TOP");
    CPathRecord* outline = model.FindOrAddPathLayer("TOP-0");
    ASSERT_TRUE(top && outline);
    // In mil: the straight segment, then the arc's pieces of radius 100000.
    ASSERT_GT(top->items.size(), 2u);
    EXPECT_EQ(top->items[0]->type, 4);
    EXPECT_DOUBLE_EQ(top->items[0]->x2, 100000.0);
    EXPECT_DOUBLE_EQ(top->items[0]->radius, 2000.0);
    EXPECT_NEAR(top->items.back()->x2, 300000.0, 1e-3);
    // A positive bulge runs counter-clockwise: below a chord drawn rightwards.
    for (const auto& item : top->items)
        EXPECT_LE(item->y1, 1e-6);
    EXPECT_NEAR(top->items[top->items.size() / 2 + 1]->y1, -100000.0, 1000.0);
    const auto& edges = outline->items;
    ASSERT_GT(edges.size(), 3u);
    EXPECT_EQ(edges.front()->type, 5);
    EXPECT_NEAR(edges.back()->x2, 0.0, 1e-6);
    EXPECT_NEAR(edges.back()->y2, 0.0, 1e-6);
}

TEST_F(DxfToGerberTest, SizesAndPositionsTheFilesCannotHoldAreRefusedByEntity)
{
    doc->AddPathLayer("KEEP", 1.0f, 1.0f, 0, 0);
    // Each drawing holds a pad the files take and one entity they cannot;
    // the role that takes it, and the entity's kind and layer as named.
    const struct {
        const char* name;
        std::string entity;
        const char* role;
        const char* kind;
    } cases[] = {
        {"huge hole", DxfCircle("DRILL", 5, 5, 1e37), "drill", "CIRCLE"},
        {"huge pad", DxfCircle("TOP", 5, 5, 1e37), "top", "CIRCLE"},
        {"pad of no size", DxfCircle("TOP", 5, 5, -1), "top", "CIRCLE"},
        {"far line", DxfLine("TOP", 0, 0, 1e300, 0), "top", "LINE"},
        {"line to infinity", DxfEntity("LINE", {{8, "TOP"}, {10, "0"}, {20, "0"}, {11, "inf"},
                                                {21, "0"}}), "top", "LINE"},
        {"arc beyond 999 inch", DxfArc("TOP", 25300, 0, 100, 0, 90), "top", "ARC"},
        {"wide polyline of huge width",
         DxfLwPolyline("TOP", 0, {{0, 0, 0}, {10, 0, 0}}, "1e30"), "top", "LWPOLYLINE"},
        {"bulge out of reach", DxfLwPolyline("TOP", 0, {{0, 0, 1e9}, {10, 0, 0}}, "0.3"), "top",
         "LWPOLYLINE"},
    };
    for (const auto& c : cases) {
        dxf = WriteTestFile("huge.dxf", DxfDrawing({DxfCircle("TOP", 1, 1, 0.5),
                                                    DxfCircle("DRILL", 1, 1, 0.4), c.entity}));
        const std::size_t boxes = TestHost().BoxTexts().size();
        EXPECT_EQ(Convert(std::string(c.role) == "top" ? "TOP" : "", "DRILL", "", "", "mm"), 0)
            << c.name;
        ASSERT_EQ(TestHost().BoxTexts().size(), boxes + 1) << c.name;
        const std::string message = TestHost().BoxTexts().back();
        for (const char* part : {"huge.dxf", c.kind, std::string(c.role) == "top" ? "TOP" : "DRILL"})
            EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
        // Nothing written, nothing of the open job given up.
        for (const char* out : {"/huge.top", "/huge.drl"})
            EXPECT_FALSE(std::filesystem::exists(TestDir() + out)) << c.name;
        EXPECT_EQ(LayerNames(), std::vector<std::string>{"KEEP"}) << c.name;
    }
    // Within reach of the files: 999 inch from the origin is written. A
    // board that wide fits no machine table: the load of the written job
    // says so, naming the file.
    dxf = WriteTestFile("huge.dxf", DxfDrawing({DxfLine("TOP", 0, 0, 999, 0),
                                                DxfCircle("DRILL", 998, 1, 0.02)}));
    const std::size_t boxes = TestHost().BoxTexts().size();
    EXPECT_EQ(Convert("TOP", "DRILL", "", "", "Inch"), 0);
    EXPECT_NE(Read(TestDir() + "/huge.top").find("X999000000Y0D02*"), std::string::npos);
    ASSERT_EQ(TestHost().BoxTexts().size(), boxes + 1);
    EXPECT_NE(TestHost().BoxTexts().back().find("huge.top"), std::string::npos);
    EXPECT_NE(TestHost().BoxTexts().back().find("100"), std::string::npos);
}

// Closed LWPOLYLINEs that give no width (an independent writer's drawing,
// data/make_ezdxf_outlines.py) are outlines: each its own layer TOP-0,
// TOP-1, written as a filled region, and only the polyline that gives a
// width is a stroke. Taken as strokes 0.1 units wide, they came out as
// thin tracks round empty board.
TEST_F(DxfToGerberTest, ClosedPolylinesWithoutAWidthAreOutlines)
{
    std::filesystem::copy_file(TestDataPath("ezdxf_outlines.dxf"), TestDir() + "/outlines.dxf");
    dxf = TestDir() + "/outlines.dxf";
    ASSERT_EQ(Convert("TOP", "", "", ""), 1);
    EXPECT_EQ(TestHost().BoxTexts(), std::vector<std::string>{});

    const std::string gerber = Read(TestDir() + "/outlines.top");
    auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = gerber.find(what); at != std::string::npos; at = gerber.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("G36*"), 2u) << gerber;
    // The 0.3 mm stroke's aperture; none of 0.1 mm.
    EXPECT_NE(gerber.find("C,0.011811"), std::string::npos) << gerber;
    EXPECT_EQ(gerber.find("C,0.003937"), std::string::npos) << gerber;

    // Loaded back: the stroke, and the areas' fill; no track 0.1 mm wide.
    std::size_t strokes = 0;
    for (const auto& t : doc->m_TrackList) {
        EXPECT_GT(std::fabs(t->width - 0.1 * kMilPerMm), 0.01);
        strokes += std::fabs(t->width - 0.3 * kMilPerMm) < 0.01;
    }
    EXPECT_GE(strokes, 1u);
}

// Polylines that give no width: an open one is a thin line, as a LINE; one
// closed by its flag, or whose last vertex comes back to its first, is an
// area. The open one was written as an area too, a contour that never
// closes: readers closed it with a straight edge and filled copper between
// the ends of a line.
TEST_F(DxfToGerberTest, OpenPolylinesOfNoWidthAreThinLines)
{
    dxf = WriteTestFile("thin.dxf", DxfDrawing({
        DxfLwPolyline("TOP", 0, {{0, 0, 0}, {300, 0, 0}, {300, 300, 0}}, ""),
        DxfLwPolyline("TOP", 0, {{500, 0, 0}, {800, 0, 0}, {800, 300, 0}, {500, 0, 0}}, ""),
        DxfLwPolyline("TOP", 1, {{0, 500, 0}, {300, 500, 0}, {300, 800, 0}}, ""),
    }));
    ASSERT_EQ(Convert("TOP", "", "", "", "mil"), 1);
    EXPECT_EQ(TestHost().BoxTexts(), std::vector<std::string>{});
    const std::string gerber = Read(TestDir() + "/thin.top");
    std::size_t regions = 0;
    for (std::size_t at = gerber.find("G36*"); at != std::string::npos; at = gerber.find("G36*", at + 1))
        ++regions;
    EXPECT_EQ(regions, 2u) << gerber;
    // Loaded back: the open one's two segments are hairlines, and nothing
    // fills the triangle their ends would close.
    std::size_t thin = 0;
    for (const auto& t : doc->m_TrackList) {
        const bool onTheLine = (t->y1 < 0.01 && t->y2 < 0.01 && t->x1 < 300.01 && t->x2 < 300.01) ||
                               (std::fabs(t->x1 - 300) < 0.01 && std::fabs(t->x2 - 300) < 0.01 && t->y1 < 300.01 &&
                                t->y2 < 300.01);
        const bool inTheTriangle = t->x1 > 20 && t->x1 < 280 && t->y1 > 20 && t->y1 < t->x1 - 20;
        thin += onTheLine && t->width < 1.0;
        EXPECT_FALSE(inTheTriangle) << "copper at (" << t->x1 << ", " << t->y1 << ")";
    }
    EXPECT_EQ(thin, 2u);
}

// Widths given vertex by vertex (40 and 41), as writers give them when the
// segments of a polyline differ, with no width for the whole: the polyline
// is a stroke, each segment as wide as the vertex it leaves says, or as the
// POLYLINE's default where the vertex says nothing; a segment of no width is
// a thin line. They were taken as areas of no width: a ring came out as a
// filled triangle and an open track as a sliver.
TEST_F(DxfToGerberTest, WidthsGivenAtTheVerticesMakeStrokesOfThoseWidths)
{
    auto widths = [](const char* w) { return DxfPairs{{40, w}, {41, w}}; };
    auto join = [](DxfPairs a, const DxfPairs& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const DxfPairs ring = join(
        join(join({{8, "TOP"}, {90, "3"}, {70, "1"}, {10, "0"}, {20, "0"}}, widths("20")),
             join({{10, "300"}, {20, "0"}}, widths("20"))),
        join({{10, "300"}, {20, "300"}}, widths("20")));
    const DxfPairs track = join(join({{8, "TOP"}, {90, "4"}, {70, "0"}, {10, "0"}, {20, "500"}},
                                     widths("10")),
                                join(join({{10, "300"}, {20, "500"}, {10, "300"}, {20, "800"}},
                                          widths("30")),
                                     {{10, "0"}, {20, "800"}}));
    dxf = WriteTestFile("widths.dxf", DxfDrawing({
        DxfEntity("LWPOLYLINE", ring),
        DxfEntity("LWPOLYLINE", track),
        // A POLYLINE 8 wide by default, its second vertex 16.
        DxfEntity("POLYLINE", {{8, "TOP"}, {66, "1"}, {40, "8"}, {41, "8"}, {70, "0"}}) +
            DxfEntity("VERTEX", {{8, "TOP"}, {10, "500"}, {20, "0"}}) +
            DxfEntity("VERTEX", join({{8, "TOP"}, {10, "800"}, {20, "0"}}, widths("16"))) +
            DxfEntity("VERTEX", {{8, "TOP"}, {10, "800"}, {20, "300"}}) +
            DxfEntity("SEQEND", {{8, "TOP"}}),
    }));
    ASSERT_EQ(Convert("TOP", "", "", "", "mil"), 1);
    EXPECT_EQ(TestHost().BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(Read(TestDir() + "/widths.top").find("G36*"), std::string::npos);

    // Loaded back: every segment a track of its width (the thin line a
    // hairline of 0.1 mil), whichever way round it is drawn.
    const struct {
        double x1, y1, x2, y2, width;
    } segments[] = {
        {0, 0, 300, 0, 20},     {300, 0, 300, 300, 20},   {300, 300, 0, 0, 20},
        {0, 500, 300, 500, 10}, {300, 500, 300, 800, 0.1}, {300, 800, 0, 800, 30},
        {500, 0, 800, 0, 8},    {800, 0, 800, 300, 16},
    };
    for (const auto& s : segments) {
        bool found = false;
        for (const auto& t : doc->m_TrackList) {
            auto at = [](float x, float y, double u, double v) {
                return std::fabs(x - u) < 0.01 && std::fabs(y - v) < 0.01;
            };
            found |= std::fabs(t->width - s.width) < 0.01 &&
                     ((at(t->x1, t->y1, s.x1, s.y1) && at(t->x2, t->y2, s.x2, s.y2)) ||
                      (at(t->x1, t->y1, s.x2, s.y2) && at(t->x2, t->y2, s.x1, s.y1)));
        }
        EXPECT_TRUE(found) << "(" << s.x1 << ", " << s.y1 << ") to (" << s.x2 << ", " << s.y2
                           << "), " << s.width << " wide";
    }
}

// A closed outline with bulges 25 inches from the origin, in mm: its arcs
// are cut in single precision, and their ends came out a unit of the file
// away from the straight edges they meet, so the writer began new contours
// there and the area was filled wrong (slivers of copper where the drawing
// has none). Each outline is one contour that ends where it starts.
TEST_F(DxfToGerberTest, OutlinesWithArcsFarOutAreOneClosedContour)
{
    dxf = WriteTestFile("far.dxf", DxfDrawing({
        DxfEntity("LWPOLYLINE",
                  {{8, "TOP"}, {90, "8"}, {70, "1"}, {43, "0"}, {10, "7.40742"}, {20, "645.72376"},
                   {42, "0.1150"}, {10, "1.81954"}, {20, "645.70072"}, {42, "-0.4389"},
                   {10, "5.01265"}, {20, "643.09600"}, {42, "0.4311"}, {10, "6.26047"},
                   {20, "643.97296"}, {10, "7.20366"}, {20, "641.59673"}, {42, "-0.0838"},
                   {10, "6.73468"}, {20, "643.81695"}, {10, "8.27880"}, {20, "642.41180"},
                   {42, "-0.1645"}, {10, "8.57754"}, {20, "642.22513"}, {42, "0.7600"}}),
    }));
    ASSERT_EQ(Convert("TOP", "", "", "", "mm"), 1);
    std::istringstream gerber(Read(TestDir() + "/far.top"));
    std::vector<std::vector<std::string>> regions;   // the points of each G36 block
    std::string line;
    bool inside = false;
    std::size_t moves = 0;
    while (std::getline(gerber, line)) {
        if (line == "G36*") {
            inside = true;
            regions.emplace_back();
        } else if (line == "G37*") {
            inside = false;
        } else if (inside) {
            const std::size_t d = line.find('D');
            ASSERT_NE(d, std::string::npos) << line;
            moves += line.compare(d, 3, "D02") == 0;
            regions.back().push_back(line.substr(0, d));
        }
    }
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(moves, 1u);
    EXPECT_GT(regions[0].size(), 8u);
    EXPECT_EQ(regions[0].front(), regions[0].back());
}

// A spline-fitted POLYLINE (flags 4) lists the control points of its frame
// (VERTEX flags 16) among the vertices fitted to the curve (flags 8); only
// the latter are on it. The frame's points were joined in as well: copper
// zigzagged out to every control point.
TEST_F(DxfToGerberTest, SplineFittedPolylinesRunThroughTheirFittedVerticesOnly)
{
    auto vertex = [](const char* x, const char* y, const char* flags) {
        return DxfEntity("VERTEX", {{8, "TOP"}, {10, x}, {20, y}, {70, flags}});
    };
    dxf = WriteTestFile("spline.dxf", DxfDrawing({
        DxfEntity("POLYLINE", {{8, "TOP"}, {66, "1"}, {40, "10"}, {41, "10"}, {70, "4"}}) +
            vertex("0", "0", "16") + vertex("100", "100", "8") + vertex("500", "0", "16") +
            vertex("200", "100", "8") + vertex("300", "150", "8") + vertex("900", "900", "16") +
            DxfEntity("SEQEND", {{8, "TOP"}}),
    }));
    ASSERT_EQ(Convert("TOP", "", "", "", "mil"), 1);
    EXPECT_EQ(TestHost().BoxTexts(), std::vector<std::string>{});
    ASSERT_FALSE(doc->m_TrackList.empty());
    for (const auto& t : doc->m_TrackList)
        for (auto [x, y] : {std::pair{t->x1, t->y1}, std::pair{t->x2, t->y2}}) {
            EXPECT_TRUE(x >= 99.99 && x <= 300.01 && y >= 99.99 && y <= 150.01)
                << "a track reaches (" << x << ", " << y << ")";
        }
}
