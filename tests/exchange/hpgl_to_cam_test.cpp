// HPGL to CAM: pen selections as layers "T<pen>", pen-down moves as straight
// pieces (every pair of a command), circles, the board extent; a plot that
// cannot be used leaves the open job as it was; and a plot written by a
// real plotting program reads as hp2xx renders it.
#include "exchange/exchange_fixture.h"
#include "exchange/dxf_layers.h"
#include "exchange/hpgl_import.h"
#include "platform/file_messages.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "resource_ids.h"
#include "support/env_number.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// A layer's items as type, the two points and (circles) the radius.
using Items = std::vector<std::vector<double>>;

Items ItemsOf(const CPathRecord& layer)
{
    Items out;
    for (const auto& i : layer.items) {
        std::vector<double> item{double(i->type), i->x1, i->y1, i->x2, i->y2};
        if (i->type == 1)
            item.insert(item.end(), {i->cx, i->cy, i->radius});
        out.push_back(item);
    }
    return out;
}

// The layers of a plot read by the interpreter alone, head first.
struct Plot {
    CDxfCamImport out;
    std::vector<std::pair<std::string, Items>> layers;
};

Plot Read(const std::vector<std::string>& commands, int colour = 0)
{
    Plot plot;
    CHpglToCam hpgl(plot.out, colour);
    for (const std::string& c : commands)
        hpgl.Command(c);
    for (const auto& layer : plot.out.layers)
        plot.layers.push_back({layer->name, ItemsOf(*layer)});
    return plot;
}

}  // namespace

TEST(HpglToCam, CommandsMakeLayersPiecesAndCircles)
{
    struct Case {
        const char* what;
        std::vector<std::string> commands;
        std::vector<std::pair<std::string, Items>> layers;   // head first
    } const cases[] = {
        {"pens as layers, circle round the position",
         {"SP1;", "PU0,0;", "PD100,0;", "PD100,100;", "PU;", "SP2;", "CI50;"},
         {{"T2", {{1, 150, 100, 150, 100, 100, 100, 50}}},
          {"T1", {{0, 0, 0, 100, 0}, {0, 100, 0, 100, 100}}}}},
        {"PA moves with the pen up, draws with it down",
         {"SP1;", "PU;", "PA10,10;", "PD;", "PA20,10;"},
         {{"T1", {{0, 10, 10, 20, 10}}}}},
        {"every pair of PR", {"SP1;", "PD;", "PR10,0,0,10;"},
         {{"T1", {{0, 0, 0, 10, 0}, {0, 10, 0, 10, 10}}}}},
        {"PR from a pen-up position", {"SP1;", "PU100,200;", "PD;", "PR10,0;"},
         {{"T1", {{0, 100, 200, 110, 200}}}}},
        {"every pair of PD, and of PU", {"SP1;", "PU5,5,0,0;", "PD10,0,10,10,0,10;"},
         {{"T1", {{0, 0, 0, 10, 0}, {0, 10, 0, 10, 10}, {0, 10, 10, 0, 10}}}}},
        {"every pair of PA, blanks as separators", {"SP1;", "PD;", "PA 10 0 10 10;"},
         {{"T1", {{0, 0, 0, 10, 0}, {0, 10, 0, 10, 10}}}}},
        {"after PR the pairs of PD are relative", {"SP1;", "PU10,10;", "PR;", "PD5,0,0,5;"},
         {{"T1", {{0, 10, 10, 15, 10}, {0, 15, 10, 15, 15}}}}},
        {"PA without numbers moves nowhere", {"SP1;", "PD10,0;", "PA;", "PD20,0;"},
         {{"T1", {{0, 0, 0, 10, 0}, {0, 10, 0, 20, 0}}}}},
        {"instructions run together, in lower case, line ends trimmed",
         {"sp1pu0,0pd5,5\r\n"}, {{"T1", {{0, 0, 0, 5, 5}}}}},
        {"a label's text is no instruction", {"SP1;", "LBPD99,99PA;", "PD1,1;"},
         {{"T1", {{0, 0, 0, 1, 1}}}}},
        {"selecting a pen again opens another layer", {"SP1;", "PD1,0;", "SP1;", "PD2,0;"},
         {{"T1", {{0, 1, 0, 2, 0}}}, {"T1", {{0, 0, 0, 1, 0}}}}},
        {"numbers no plot holds count as 0", {"SP1;", "PD1000000000000,5,7,-99999999999999;"},
         {{"T1", {{0, 0, 0, 0, 5}, {0, 0, 5, 7, 0}}}}},
        {"draws before a pen is selected go nowhere, SP0 selects none",
         {"PD5,0;", "SP0;", "PD6,0;", "SP3;", "PD7,0;"}, {{"T3", {{0, 6, 0, 7, 0}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.commands).layers, c.layers);
    }
}

TEST(HpglToCam, ExtentLayerListAndPenColours)
{
    Plot plot = Read({"SP1;", "PU0,0;", "PD100,0;", "PD100,100;", "PU;", "SP2;", "CI50;"});
    EXPECT_EQ(plot.out.minX, 0.0f);
    EXPECT_EQ(plot.out.minY, 0.0f);
    EXPECT_EQ(plot.out.maxX, 150.0f);
    EXPECT_EQ(plot.out.maxY, 150.0f);
    EXPECT_EQ(plot.out.layerList, "T1;T2;");
    EXPECT_EQ(plot.out.items, 3);
    // Pen 1 after program start: counter 60, red 60, green 195, blue 5.
    EXPECT_EQ(plot.out.layers.back()->colour, COLORREF(60 | 195 << 8 | 5 << 16));
    EXPECT_EQ(plot.out.layers.front()->colour, CamLayerColour(120));
    EXPECT_EQ(plot.out.layers.front()->side, 5);
    EXPECT_EQ(plot.out.layers.front()->size, 2.0f);

    // Pen-up moves of PU leave the extent alone.
    Plot moved = Read({"SP1;", "PU500,500;", "PD510,500;"});
    EXPECT_EQ(moved.out.minX, 500.0f);
    EXPECT_EQ(moved.out.maxX, 510.0f);
}

class HpglImportTest : public ExchangeTest {
protected:
    // A job with one path layer of its own, to see whether it survives.
    void HoldJob()
    {
        AddTail(doc->AddPathLayer("KEEP", 1.0f, 1.0f, 0, 0)->items, std::make_unique<CPathSegment>());
        doc->m_LayerName = "KEEP;";
    }
};

TEST_F(HpglImportTest, PlotReplacesTheJob)
{
    HoldJob();
    const std::string path = WriteFile("plot.plt", "IN;SP1;PU0,0;PD100,0,100,100;PU;SP2;CI50;\n");
    ASSERT_EQ(doc->ImportHpglToCam(path), 1);
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"T2", "T1"}));
    EXPECT_EQ(doc->m_LayerName, "T1;T2;");
    EXPECT_EQ(g_BoardMinX, -100);
    EXPECT_EQ(g_BoardMinY, -100);
    EXPECT_EQ(g_BoardMaxX, 250);
    EXPECT_EQ(g_BoardMaxY, 250);
    EXPECT_EQ(doc->m_WorkDataLoaded, 1);
    EXPECT_EQ(doc->m_WorkStage, std::uint8_t(WorkStage::Layout));

    // The same plot again: its pens take the next colours.
    const COLORREF first = Layer("T1")->colour;
    ASSERT_EQ(doc->ImportHpglToCam(path), 1);
    EXPECT_NE(Layer("T1")->colour, first);
    EXPECT_EQ(Layer("T1")->colour, CamLayerColour(180));
}

TEST_F(HpglImportTest, UnusablePlotKeepsTheJob)
{
    struct Case {
        const char* what;
        std::string path;
        unsigned message;
    } const cases[] = {
        {"missing", JoinPath(TestDir(), "none.plt"), IDS_FILE_OPEN_ERROR},
        {"empty", WriteFile("empty.plt", ""), IDS_FILE_EMPTY},
        {"a pen selection only", WriteFile("pen.plt", "IN;SP1;\n"), IDS_DXF_NOTHING_IMPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HoldJob();
        const std::size_t boxes = TestHost().Boxes().size();
        EXPECT_EQ(doc->ImportHpglToCam(c.path), 0);
        EXPECT_EQ(LayerNames(), std::vector<std::string>{"KEEP"});
        EXPECT_EQ(doc->m_LayerName, "KEEP;");
        ASSERT_EQ(TestHost().Boxes().size(), boxes + 1);
        EXPECT_EQ(TestHost().Boxes().back().text, WithName(c.message, c.path));
        doc->ClearAll();
    }
    EXPECT_EQ(g_HpglPenColour, 0);
}

TEST_F(HpglImportTest, CommandReadsPlotThroughFileChooser)
{
    TestHost().QueueFileChoice({WriteFile("chosen.plt", "SP4;PD1,1;")});
    EXPECT_TRUE(doc->OnCmdMsg(ID_IMPORT_HPGL_TO_CAM));
    ASSERT_EQ(TestHost().FileRequests().size(), 1u);
    EXPECT_EQ(TestHost().FileRequests()[0].filter, "AutoCAD HPGL File|*.plt|All File|*.*|");
    EXPECT_EQ(LayerNames(), std::vector<std::string>{"T4"});

    TestHost().QueueFileCancel();
    doc->OnFileImportHpglToCam();
    EXPECT_EQ(LayerNames(), std::vector<std::string>{"T4"});
}

namespace {

struct Point {
    double x, y;
};

// Every point of hp2xx's gnuplot rendering (mm).
std::vector<Point> RenderedPoints(const std::string& path)
{
    std::vector<Point> points;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Point p;
        if (line.empty() || line[0] == '#' || !(fields >> p.x >> p.y))
            continue;
        points.push_back(p);
    }
    return points;
}

double DistanceToItem(const CPathSegment& s, double x, double y)
{
    if (s.type == 1)
        return std::fabs(std::hypot(x - s.cx, y - s.cy) - s.radius);
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - s.x1) * dx + (y - s.y1) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (s.x1 + t * dx), y - (s.y1 + t * dy));
}

}  // namespace

TEST_F(HpglImportTest, RealPlotReadsAsHp2xxRendersIt)
{
    ASSERT_EQ(doc->ImportHpglToCam(TestDataPath("graph_plot.plt")), 1);
    // Pen 1 draws nothing; pen 2 the marked data set, pen 3 the other.
    EXPECT_EQ(doc->m_LayerName, "T1;T2;T3;");
    ASSERT_TRUE(Layer("T1") && Layer("T2") && Layer("T3"));
    std::vector<const CPathSegment*> items;
    int circles = 0, lines = 0;
    double maxX = 0;
    for (auto& layer : doc->m_PathLayerList)
        for (auto& i : layer->items) {
            items.push_back(i.get());
            (i->type == 1 ? circles : lines) += 1;
            maxX = std::max({maxX, i->x1, i->x2, i->type == 1 ? i->cx + i->radius : 0.0});
        }
    EXPECT_EQ(circles, 4);
    EXPECT_EQ(lines, 4);   // three pieces of one PA with three pairs, one of the other set

    // hp2xx draws in mm; its scale follows from the widest point drawn.
    const std::vector<Point> rendered = RenderedPoints(TestDataPath("graph_plot.gpt"));
    ASSERT_GT(rendered.size(), 50u);
    double maxRendered = 0;
    for (const Point& p : rendered)
        maxRendered = std::max(maxRendered, p.x);
    const double scale = maxRendered / maxX;
    // Everything hp2xx draws lies on an item, and every item is drawn: the
    // ends of each piece are rendered points, each circle goes through many.
    const double tolerance = 3.0;   // plot units, of a 10000 wide page
    auto rendered_near = [&](double x, double y) {
        return std::count_if(rendered.begin(), rendered.end(), [&](const Point& p) {
            return std::hypot(p.x / scale - x, p.y / scale - y) < tolerance;
        });
    };
    for (const Point& p : rendered) {
        double best = 1e9;
        for (const CPathSegment* item : items)
            best = std::min(best, DistanceToItem(*item, p.x / scale, p.y / scale));
        EXPECT_LT(best, tolerance) << p.x << " " << p.y;
    }
    for (const CPathSegment* item : items) {
        if (item->type == 0) {
            EXPECT_GT(rendered_near(item->x1, item->y1), 0) << item->x1 << " " << item->y1;
            EXPECT_GT(rendered_near(item->x2, item->y2), 0) << item->x2 << " " << item->y2;
            continue;
        }
        const auto onCircle = std::count_if(rendered.begin(), rendered.end(), [&](const Point& p) {
            return DistanceToItem(*item, p.x / scale, p.y / scale) < tolerance &&
                   std::hypot(p.x / scale - item->cx, p.y / scale - item->cy) > item->radius / 2;
        });
        EXPECT_GE(onCircle, 16) << "circle at " << item->cx << " " << item->cy;
    }
}

namespace {

// The pen-down strokes of hp2xx's gnuplot rendering, each from the point
// before it: "#PU" moves to the next point, "#PD" draws to it (mm).
std::vector<std::pair<Point, Point>> RenderedStrokes(const std::string& path)
{
    std::vector<std::pair<Point, Point>> strokes;
    std::ifstream in(path);
    Point at{0, 0};
    bool down = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#PU", 0) == 0 || line.rfind("#PD", 0) == 0) {
            down = line[2] == 'D';
            continue;
        }
        std::istringstream fields(line);
        Point p;
        if (line.empty() || line[0] == '#' || !(fields >> p.x >> p.y))
            continue;
        if (down)
            strokes.push_back({at, p});
        at = p;
    }
    return strokes;
}

double DistanceToStroke(const std::pair<Point, Point>& s, double x, double y)
{
    const double dx = s.second.x - s.first.x, dy = s.second.y - s.first.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - s.first.x) * dx + (y - s.first.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(x - (s.first.x + t * dx), y - (s.first.y + t * dy));
}

// A plot of pen selections, pen-up and pen-down moves with any number of
// pairs, absolute and relative plotting, and circles, separated by commas
// or blanks, some instructions run together; with `unread`, an instruction
// that draws what the import does not read. It starts with a short line up
// from (kCorner, kCorner) and draws nothing further down or left.
constexpr double kCorner = -500.0;

std::string RandomPlot(unsigned seed, const char* unread)
{
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::ostringstream plot;
    plot << "IN;SP1;PU-500,-500;PD-500,-490;PU2000,2000;";
    double x = 2000, y = 2000;
    bool relative = false;
    auto pairs = [&](int count) {
        std::string text;
        const char separator = pick(0, 3) == 0 ? ' ' : ',';
        for (int i = 0; i < count; ++i) {
            const int nx = pick(0, 4000), ny = pick(0, 4000);
            const int vx = relative ? nx - int(x) : nx, vy = relative ? ny - int(y) : ny;
            text += (i ? std::string(1, separator) : "") + std::to_string(vx) + separator + std::to_string(vy);
            x = nx, y = ny;
        }
        return text;
    };
    const int instructions = pick(8, 30);
    for (int i = 0; i < instructions; ++i) {
        switch (pick(0, 9)) {
        case 0: plot << "SP" << pick(1, 4); break;
        case 1: plot << "PU" << pairs(pick(0, 2)); break;
        case 2:
        case 3:
        case 4: plot << "PD" << pairs(pick(1, 3)); break;
        case 5:
            relative = false;
            plot << "PA" << pairs(pick(0, 2));
            break;
        case 6:
            relative = true;
            plot << "PR" << pairs(pick(0, 2));
            break;
        case 7: plot << "CI" << pick(40, 400) << (pick(0, 1) ? ",5" : ""); break;
        default: plot << "PU" << pairs(1) << "PD" << pairs(1); break;
        }
        plot << (pick(0, 5) == 0 ? "" : ";");
    }
    if (unread)
        plot << ";PA;PU2000,2000;" << unread << ";";
    plot << ";PU;SP0;\n";
    return plot.str();
}

}  // namespace

// Plots made at random of the instructions the import reads, against
// hp2xx's rendering of the same plot at true size: every stroke hp2xx
// draws lies on an item read, and every item read is drawn (a line's ends
// and middle, a circle all round). A plot that also draws with an
// instruction the import does not read keeps what was read, and the
// operator is told which instruction it was. Skipped without hp2xx. For a
// longer hunt ORDUNE_HPGL_RANDOM_PLOTS names how many plots to make (28),
// from the seed ORDUNE_HPGL_RANDOM_FIRST (1).
TEST_F(HpglImportTest, GeneratedPlotsReadAsHp2xxRendersThem)
{
    if (std::system("command -v hp2xx > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "hp2xx is not installed";
    const char* const unread[] = {nullptr, nullptr, "AA2500,2000,90", "ER300,200", "EW200,0,90",
                                  "AR100,100,-45", "LBTEXT\x03"};
    const double tolerance = 2.0;  // plotter units
    const auto first = static_cast<unsigned>(EnvNumber("ORDUNE_HPGL_RANDOM_FIRST", 1));
    const auto plots = static_cast<unsigned>(EnvNumber("ORDUNE_HPGL_RANDOM_PLOTS", 28));
    for (unsigned seed = first; seed < first + plots; ++seed) {
        const char* extra = unread[seed % std::size(unread)];
        SCOPED_TRACE(testing::Message() << "seed " << seed << (extra ? " with " : "") << (extra ? extra : ""));
        const std::string text = RandomPlot(seed, extra);
        const std::string plt = WriteFile("random" + std::to_string(seed) + ".plt", text);
        const std::string gpt = plt + ".gpt";
        ASSERT_EQ(std::system(("hp2xx -q -t -m gpt -f '" + gpt + "' '" + plt + "' > /dev/null 2>&1").c_str()), 0)
            << text;
        std::vector<std::pair<Point, Point>> strokes = RenderedStrokes(gpt);
        ASSERT_FALSE(strokes.empty());
        const std::size_t boxes = TestHost().Boxes().size();
        ASSERT_EQ(doc->ImportHpglToCam(plt), 1) << text;
        std::vector<const CPathSegment*> items;
        for (auto& layer : doc->m_PathLayerList)
            for (auto& i : layer->items)
                items.push_back(i.get());
        // True size puts the drawing's lower-left corner, where every plot
        // starts drawing, at the origin, in millimetres of 40 plotter units.
        for (auto& s : strokes)
            for (Point* p : {&s.first, &s.second})
                p->x = p->x * 40.0 + kCorner, p->y = p->y * 40.0 + kCorner;
        if (!extra) {
            for (const auto& s : strokes) {
                const Point mid{(s.first.x + s.second.x) / 2, (s.first.y + s.second.y) / 2};
                for (const Point& p : {s.first, s.second, mid}) {
                    double best = 1e9;
                    for (const CPathSegment* item : items)
                        best = std::min(best, DistanceToItem(*item, p.x, p.y));
                    EXPECT_LT(best, tolerance) << "hp2xx draws at " << p.x << " " << p.y << "\n" << text;
                }
            }
            EXPECT_EQ(TestHost().Boxes().size(), boxes);
        } else {
            ASSERT_EQ(TestHost().Boxes().size(), boxes + 1);
            const std::string mnemonic(extra, 2);
            EXPECT_NE(TestHost().Boxes().back().text.find("(" + mnemonic + ")"), std::string::npos)
                << TestHost().Boxes().back().text;
        }
        for (const CPathSegment* item : items) {
            std::vector<Point> on;
            if (item->type == 1) {
                for (int k = 0; k < 12; ++k)
                    on.push_back({item->cx + item->radius * std::cos(k * M_PI / 6),
                                  item->cy + item->radius * std::sin(k * M_PI / 6)});
            } else {
                on = {{item->x1, item->y1}, {item->x2, item->y2},
                      {(item->x1 + item->x2) / 2, (item->y1 + item->y2) / 2}};
            }
            for (const Point& p : on) {
                double best = 1e9;
                for (const auto& s : strokes)
                    best = std::min(best, DistanceToStroke(s, p.x, p.y));
                EXPECT_LT(best, tolerance) << "read at " << p.x << " " << p.y << " but not drawn\n" << text;
            }
        }
    }
}
