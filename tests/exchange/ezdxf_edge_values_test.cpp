// Every DXF reader (DXF to CAM, the calculated-paths import, DXF to Gerber
// and the machining-layer import) on drawings written by an independent DXF
// library (data/make_ezdxf_edge_values.py): an entity whose numbers no
// drawing can have (NaN, infinity, 1e300, a negative radius) or whose plane
// is tilted is refused by name and layer, and nothing of the drawing is
// taken; arcs and circles seen from below or the right way up come in where
// that library puts them, within 0.01.
#include "exchange/dxf_to_gerber.h"
#include "exchange/exchange_fixture.h"
#include "link/link_state.h"
#include "records/document_lists.h"
#include "settings/work_order_dlg.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>

namespace {

enum EReader { kCam, kCalc, kGerber, kMachining, kReaders };
const char* const kReaderNames[kReaders] = {"DXF to CAM", "calculated paths", "DXF to Gerber",
                                            "machining layer"};

class EdgeValues : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        doc->m_DxfScale = 1.0f;
        g_DataOriginX = g_DataOriginY = 0;
    }

    // Reads `path` with one reader, `layer` the layer it is asked for (the
    // top role of DXF to Gerber, the machining layer's name); the layers it
    // made, or nothing when it refused the drawing.
    int Read(EReader reader, const std::string& path, const std::string& layer,
             CDocumentLists& model)
    {
        switch (reader) {
        case kCam: return doc->ImportDxfToPathLayers(path);
        case kCalc: return doc->ImportCalcDxf(path);
        case kGerber: return ConvertDxfRoles(path, {layer, "", "", "", "", "mil"}, model);
        case kMachining: return doc->ImportDxfMachiningLayer(path, layer);
        default: return 0;
        }
    }
};

struct Pt {
    double x, y;
};

double Distance(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Where the library put an arc or a circle.
struct CLibraryCurve {
    std::string kind;
    Pt centre;
    double r;
    Pt start, end, middle;
};

std::vector<CLibraryCurve> LibraryCurves()
{
    std::vector<CLibraryCurve> curves;
    std::ifstream in(TestDataPath("ezdxf_planes.points"));
    std::string layer;
    CLibraryCurve c;
    while (in >> layer >> c.kind >> c.centre.x >> c.centre.y >> c.r >> c.start.x >> c.start.y >>
           c.end.x >> c.end.y >> c.middle.x >> c.middle.y)
        curves.push_back(c);
    return curves;
}

double Turn(double a)
{
    a = std::fmod(a, 2.0 * std::numbers::pi);
    return a < 0.0 ? a + 2.0 * std::numbers::pi : a;
}

// Whether p lies on the counter-clockwise sweep about c from s to e.
bool OnSweep(Pt p, Pt c, Pt s, Pt e)
{
    const double from = std::atan2(s.y - c.y, s.x - c.x);
    const double sweep = Turn(std::atan2(e.y - c.y, e.x - c.x) - from);
    return Turn(std::atan2(p.y - c.y, p.x - c.x) - from) <= sweep;
}

constexpr double kWithin = 0.01;

// An arc item of the readers' kinds: 1 counter-clockwise from its first
// end, 2 clockwise (DXF to CAM and the calculated paths), 3 a circle about
// its centre (DXF to Gerber).
bool ItemIsCurve(const CPathSegment& s, const CLibraryCurve& c)
{
    if (Distance({s.cx, s.cy}, c.centre) > kWithin || std::fabs(s.radius - c.r) > kWithin)
        return false;
    if (s.type == 3)
        return c.kind == "CIRCLE";
    const Pt a{s.x1, s.y1}, b{s.x2, s.y2};
    if (c.kind == "CIRCLE")
        return Distance(a, b) < kWithin && std::fabs(Distance(a, c.centre) - c.r) < kWithin;
    const bool ends = (Distance(a, c.start) < kWithin && Distance(b, c.end) < kWithin) ||
                      (Distance(a, c.end) < kWithin && Distance(b, c.start) < kWithin);
    return ends && (s.type == 1 ? OnSweep(c.middle, c.centre, a, b)
                                : OnSweep(c.middle, c.centre, b, a));
}

double SegmentDistance(Pt p, Pt a, Pt b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0)
                                : 0.0;
    return Distance(p, {a.x + t * dx, a.y + t * dy});
}

// The machining layer cuts arcs into chords: the library's start, middle
// and end of each arc lie on them, and every chord's ends on the arc.
void ExpectChordsFollow(const CPathRecord& layer, const std::vector<CLibraryCurve>& curves)
{
    for (const CLibraryCurve& c : curves) {
        if (c.kind == "CIRCLE") {
            EXPECT_TRUE(std::any_of(layer.items.begin(), layer.items.end(),
                                    [&](const auto& s) { return ItemIsCurve(*s, c); }))
                << "circle at " << c.centre.x << ", " << c.centre.y;
            continue;
        }
        for (Pt p : {c.start, c.middle, c.end}) {
            double nearest = 1e9;
            for (const auto& s : layer.items)
                if (s->type == 0)
                    nearest = std::min(nearest, SegmentDistance(p, {s->x1, s->y1}, {s->x2, s->y2}));
            EXPECT_LT(nearest, kWithin) << "arc at " << c.centre.x << ", " << c.centre.y;
        }
    }
    for (const auto& s : layer.items)
        for (Pt end : {Pt{s->x1, s->y1}, Pt{s->x2, s->y2}})
            EXPECT_TRUE(std::any_of(curves.begin(), curves.end(), [&](const CLibraryCurve& c) {
                return std::fabs(Distance(end, c.centre) - c.r) < kWithin;
            })) << "a chord ends off every curve at " << end.x << ", " << end.y;
}

}  // namespace

TEST_F(EdgeValues, AnEntityOfNumbersNoDrawingCanHaveIsRefusedByEveryReaderThatTakesIt)
{
    const struct Case {
        const char* file;
        const char* type;
        const char* layer;
        bool takes[kReaders];   // DXF to CAM, calculated paths, DXF to Gerber, machining layer
    } cases[] = {
        {"ezdxf_edge_nan.dxf", "LINE", "NANLINE", {true, true, true, true}},
        {"ezdxf_edge_inf.dxf", "CIRCLE", "INFCIRCLE", {true, true, true, true}},
        {"ezdxf_edge_huge.dxf", "ARC", "HUGEARC", {true, true, true, true}},
        {"ezdxf_edge_negative.dxf", "CIRCLE", "NEGHOLE", {true, true, true, true}},
        {"ezdxf_edge_lwpolyline.dxf", "LWPOLYLINE", "LWINF", {true, false, true, true}},
        {"ezdxf_edge_polyline.dxf", "VERTEX", "POLNAN", {true, false, true, true}},
    };
    for (const Case& c : cases)
        for (int r = 0; r < kReaders; ++r) {
            SCOPED_TRACE(testing::Message() << c.file << " by " << kReaderNames[r]);
            doc->ClearAll();
            g_HoleList.clear();
            doc->AddPathLayer("KEEP", 1.0f, 1.0f, 0, 0);
            const std::size_t boxes = TestHost().BoxTexts().size();
            CDocumentLists model;
            const int read = Read(EReader(r), TestDataPath(c.file), c.layer, model);
            if (!c.takes[r]) {
                EXPECT_EQ(read, 1);
                EXPECT_EQ(TestHost().BoxTexts().size(), boxes);
                continue;
            }
            EXPECT_EQ(read, 0);
            ASSERT_EQ(TestHost().BoxTexts().size(), boxes + 1);
            const std::string message = TestHost().BoxTexts().back();
            for (const char* part : {c.file, c.type, c.layer})
                EXPECT_NE(message.find(part), std::string::npos) << message;
            // Nothing of the drawing was taken: no layer, no hole, no item.
            EXPECT_EQ(LayerNames(), std::vector<std::string>{"KEEP"});
            EXPECT_TRUE(g_HoleList.empty());
        }
}

TEST_F(EdgeValues, ArcsAndCirclesEitherWayUpComeInWhereTheLibraryPutsThem)
{
    const std::vector<CLibraryCurve> curves = LibraryCurves();
    ASSERT_EQ(curves.size(), 5u);
    // Seen from below, the first arc and circle lie left of the y axis.
    EXPECT_LT(curves[0].centre.x, -299.0);
    EXPECT_LT(curves[1].centre.x, -199.0);
    const std::string path = TestDataPath("ezdxf_planes.dxf");
    for (int r = 0; r < kReaders; ++r) {
        SCOPED_TRACE(kReaderNames[r]);
        doc->ClearAll();
        CDocumentLists model;
        ASSERT_EQ(Read(EReader(r), path, "TOPT1ISO", model), 1);
        EXPECT_EQ(TestHost().BoxTexts(), std::vector<std::string>{});
        // The layer of the drawing's layer: under its own name, or the
        // top T1 isolation layer for the calculated paths.
        const auto& layers = r == kGerber ? model.m_PathLayerList : doc->m_PathLayerList;
        const CPathRecord* layer = nullptr;
        for (const auto& l : layers)
            if (l->name == (r == kCalc ? "T1ISO" : "TOPT1ISO"))
                layer = l.get();
        ASSERT_NE(layer, nullptr);
        if (r == kMachining) {
            ExpectChordsFollow(*layer, curves);
            continue;
        }
        EXPECT_EQ(layer->items.size(), curves.size());
        for (const CLibraryCurve& c : curves)
            EXPECT_TRUE(std::any_of(layer->items.begin(), layer->items.end(),
                                    [&](const auto& s) { return ItemIsCurve(*s, c); }))
                << c.kind << " at " << c.centre.x << ", " << c.centre.y;
    }
}

TEST_F(EdgeValues, AnArcTiltedOutOfTheDrawingIsRefusedByEveryReader)
{
    const std::string path = TestDataPath("ezdxf_planes_tilted.dxf");
    for (int r = 0; r < kReaders; ++r) {
        SCOPED_TRACE(kReaderNames[r]);
        doc->ClearAll();
        doc->AddPathLayer("KEEP", 1.0f, 1.0f, 0, 0);
        const std::size_t boxes = TestHost().BoxTexts().size();
        CDocumentLists model;
        EXPECT_EQ(Read(EReader(r), path, "TOPT1ISO", model), 0);
        ASSERT_EQ(TestHost().BoxTexts().size(), boxes + 1);
        const std::string message = TestHost().BoxTexts().back();
        for (const char* part : {"ezdxf_planes_tilted.dxf", "ARC", "TOPT1ISO"})
            EXPECT_NE(message.find(part), std::string::npos) << message;
        EXPECT_EQ(LayerNames(), std::vector<std::string>{"KEEP"});
    }
}
