// Random calculated paths through the DXF export, read back by an independent
// DXF library and by the program's own import: every line and arc must come
// back as the same curve, arcs of every sweep (a hair's, a whole turn less a
// hair, a whole turn) at every angle (across the half turn where directions
// wrap too), far from the origin and very small. Each curve is judged by
// the largest distance of either curve from the other, measured exactly.
//
// ORDUNE_CALC_DXF_RANDOM=n exports n drawings instead of the few of the
// normal run; ORDUNE_CALC_DXF_RANDOM_FIRST=s starts at seed s.
#include "exchange/calc_dxf.h"
#include "exchange/exchange_fixture.h"
#include "support/curve_distance.h"
#include "support/env_number.h"
#include "support/record_makers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <random>
#include <sstream>

namespace {

constexpr double kPi = std::numbers::pi;

// What a path item means: its line, or its arc run counter-clockwise (a
// clockwise one from its end), a whole turn when its ends are one point.
CCurve Meaning(const CPathSegment& s)
{
    CCurve c;
    if (s.type == 0 || s.type == 10) {
        c.x1 = s.x1, c.y1 = s.y1, c.x2 = s.x2, c.y2 = s.y2;
        return c;
    }
    c.arc = true;
    c.cx = s.cx, c.cy = s.cy, c.r = std::hypot(s.x1 - s.cx, s.y1 - s.cy);
    const double a1 = std::atan2(s.y1 - s.cy, s.x1 - s.cx), a2 = std::atan2(s.y2 - s.cy, s.x2 - s.cx);
    if (s.x1 == s.x2 && s.y1 == s.y2) {
        c.from = a1;
        c.sweep = 2 * kPi;
        return c;
    }
    c.from = s.type == 1 ? a1 : a2;
    c.sweep = s.type == 1 ? a2 - a1 : a1 - a2;
    c.sweep -= 2 * kPi * std::floor(c.sweep / (2 * kPi));
    return c;
}

// How far a curve may move through the file's three decimals: its numbers
// by half a thousandth, its angles by half a thousandth of a degree.
double Allowed(const CCurve& c) { return 0.003 + (c.arc ? c.r * 2e-5 : 0.0); }

struct CSource {
    const char* name;
    int side;
    const char* dxfLayer;
};
const CSource kSources[] = {
    {"T1ISO", 0, "TOPT1ISO"}, {"T2MIL", 1, "BOTT2MIL"}, {"T3MIL", 0, "TOPT3MIL"}, {"PEN", 5, "PEN"}};

// A random job's path layers; `expected` gets each item's meaning by the
// DXF layer it is written on, in the order it is written there.
void MakePaths(CVelmDoc& doc, unsigned seed, std::map<std::string, std::vector<CCurve>>& expected,
               std::map<std::string, std::vector<std::string>>& what)
{
    std::mt19937 random(seed);
    auto uniform = [&random](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    auto logUniform = [&](double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); };
    // Items far from one another, so the import's joins of near ends stay out.
    double slot = uniform(-1e5, 0);
    for (const CSource& source : kSources) {
        if (pick(4) == 0 && !expected.empty())
            continue;
        CPathRecord* layer = doc.AddPathLayer(source.name, 8.0f, 20.0f, source.side, 0);
        if (source.side == 5)
            doc.m_LayerName += std::string(source.name) + ";";
        const int items = 5 + pick(30);
        for (int i = 0; i < items; ++i) {
            slot += 4000;
            const double scale = std::array<double, 4>{1, 30, 1000, 1e5}[std::size_t(pick(4))];
            const double x0 = slot, y0 = uniform(-2e5, 2e5);
            std::ostringstream name;
            name.precision(17);
            CPathSegment* s = nullptr;
            if (pick(3) == 0) {
                const bool point = pick(8) == 0;
                const double dx = point ? 0 : uniform(-scale, scale), dy = point ? 0 : uniform(-scale, scale);
                s = AddSegment(*layer, pick(4) == 0 ? 10 : 0, x0, y0, x0 + dx, y0 + dy);
                name << "line " << x0 << "," << y0 << " by " << dx << "," << dy;
            } else {
                const double r = std::min(logUniform(0.01, 1e5), scale * 2);
                const double special[] = {0, kPi / 2, kPi, -kPi, kPi - 1e-9, -kPi + 1e-9, kPi / 4};
                const double a = pick(3) == 0 ? special[pick(7)] : uniform(-kPi, kPi);
                double sweep = 0;
                switch (pick(5)) {
                case 0: sweep = logUniform(1e-9, 1e-4); break;                 // a hair's
                case 1: sweep = 2 * kPi - logUniform(1e-9, 1e-4); break;       // a turn less a hair
                case 2: sweep = 2 * kPi; break;                                // a whole turn
                default: sweep = uniform(0.001, 2 * kPi - 0.001); break;
                }
                const int type = pick(2) == 0 ? 1 : 2;
                const double b = type == 1 ? a + sweep : a - sweep;
                // The calculation keeps its points in single precision.
                auto f = [](double v) { return double(float(v)); };
                const double cx = f(x0), cy = f(y0);
                double xs = f(cx + r * std::cos(a)), ys = f(cy + r * std::sin(a));
                double xe = f(cx + r * std::cos(b)), ye = f(cy + r * std::sin(b));
                if (sweep == 2 * kPi)
                    xe = xs, ye = ys;
                s = AddSegment(*layer, type, xs, ys, xe, ye, cx, cy);
                name << "arc type " << type << " about " << cx << "," << cy << " r " << r << " from "
                     << a * 180 / kPi << " deg through " << sweep * 180 / kPi << " deg";
            }
            expected[source.dxfLayer].push_back(Meaning(*s));
            what[source.dxfLayer].push_back(name.str());
        }
    }
}

// The DXF layer's curves as the library reads them: "L x1 y1 x2 y2",
// "A cx cy r start end span" and "C cx cy r" lines under "layer NAME".
const char* const kReadScript =
    "import ezdxf, sys\n"
    "from ezdxf.math import arc_angle_span_deg\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "a = doc.audit()\n"
    "print('audit', len(a.errors))\n"
    "for e in doc.modelspace():\n"
    "    t = e.dxftype()\n"
    "    print('layer', e.dxf.layer)\n"
    "    if t == 'LINE':\n"
    "        print('L %.17g %.17g %.17g %.17g' % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))\n"
    "    elif t == 'ARC':\n"
    "        s, n = e.dxf.start_angle, e.dxf.end_angle\n"
    "        span = arc_angle_span_deg(s, n)\n"
    "        # Two readings of one arc in one library: the file is ambiguous.\n"
    "        if abs(span - e.construction_tool().angle_span) > 1e-9:\n"
    "            span = -1\n"
    "        print('A %.17g %.17g %.17g %.17g %.17g' % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius, s, span))\n"
    "    elif t == 'CIRCLE':\n"
    "        print('C %.17g %.17g %.17g' % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius))\n";

std::string PythonWithEzdxf()
{
    for (const char* python : {"/usr/bin/python3", "python3"})
        if (std::system((std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0)
            return python;
    return "";
}

class CalcDxfRandomTest : public ExchangeTest {
protected:
    // Counts the curves of `read` that are not those of `expected`, layer
    // by layer, and tells the first few.
    static int Differences(const std::map<std::string, std::vector<CCurve>>& expected,
                           const std::map<std::string, std::vector<std::string>>& what,
                           const std::map<std::string, std::vector<CCurve>>& read, const char* reader)
    {
        int wrong = 0;
        for (const auto& [layer, curves] : expected) {
            const auto found = read.find(layer);
            const std::size_t got = found == read.end() ? 0 : found->second.size();
            if (got != curves.size()) {
                ADD_FAILURE() << reader << ": layer " << layer << " has " << got << " curves, not "
                              << curves.size();
                ++wrong;
                continue;
            }
            for (std::size_t i = 0; i < curves.size(); ++i) {
                const double apart = Apart(curves[i], found->second[i]);
                if (apart <= Allowed(curves[i]))
                    continue;
                if (++wrong <= 6)
                    ADD_FAILURE() << reader << ": " << layer << " item " << i << ", " << what.at(layer)[i]
                                  << ", comes back " << apart << " off";
            }
        }
        return wrong;
    }
};

}  // namespace

TEST_F(CalcDxfRandomTest, EveryPathComesBackAsTheSameCurve)
{
    const std::string python = PythonWithEzdxf();
    const unsigned first = EnvNumber("ORDUNE_CALC_DXF_RANDOM_FIRST", 1);
    const unsigned count = EnvNumber("ORDUNE_CALC_DXF_RANDOM", 6);
    const std::string script = WriteFile("read.py", kReadScript);
    int wrong = 0;
    for (unsigned seed = first; seed < first + count; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        doc = std::make_unique<CVelmDoc>();
        ASSERT_EQ(doc->LoadSettings(JoinPath(TestDir(), "ORDUNE.INI")), 1);
        std::map<std::string, std::vector<CCurve>> expected;
        std::map<std::string, std::vector<std::string>> what;
        MakePaths(*doc, seed, expected, what);
        const std::string path = JoinPath(TestDir(), "random.dxf");
        ASSERT_EQ(doc->ExportCalcDxf(path), 1);

        if (!python.empty()) {
            const std::string listing = JoinPath(TestDir(), "read.txt");
            ASSERT_EQ(std::system((python + " '" + script + "' '" + path + "' > '" + listing + "' 2>&1").c_str()), 0);
            std::ifstream in(listing);
            std::map<std::string, std::vector<CCurve>> read;
            std::string word, layer;
            int auditErrors = -1;
            while (in >> word) {
                CCurve c;
                if (word == "audit") {
                    in >> auditErrors;
                } else if (word == "layer") {
                    in >> layer;
                } else if (word == "L") {
                    in >> c.x1 >> c.y1 >> c.x2 >> c.y2;
                    read[layer].push_back(c);
                } else if (word == "A" || word == "C") {
                    double start = 0, span = 360;
                    c.arc = true;
                    in >> c.cx >> c.cy >> c.r;
                    if (word == "A")
                        in >> start >> span;
                    c.from = start * kPi / 180;
                    // An arc the library reads two ways is no curve at all.
                    c.sweep = span < 0 ? 0 : span * kPi / 180;
                    if (span < 0)
                        c.r = 1e12;
                    read[layer].push_back(c);
                }
            }
            EXPECT_EQ(auditErrors, 0);
            wrong += Differences(expected, what, read, "library");
        }

        // The program's own import: lines, and clockwise arcs from the end.
        ASSERT_EQ(doc->ImportCalcDxf(path), 1) << TestHost().BoxTexts().back();
        std::map<std::string, std::vector<CCurve>> own;
        for (const CSource& source : kSources)
            for (const auto& layer : doc->m_PathLayerList)
                if (layer->name == source.name && layer->side == source.side)
                    for (const auto& item : layer->items)
                        own[source.dxfLayer].push_back(Meaning(*item));
        wrong += Differences(expected, what, own, "own import");
    }
    EXPECT_EQ(wrong, 0);
}

// Arcs whose two angles the file's three decimals cannot tell apart: a
// hair's arc (also one across the half turn, where the angles wrap from 540
// to 180) is the line between its ends, all but a hair of a turn its circle.
// Written as ARCs, the import made whole circles of the first and the
// library nothing of the second.
TEST_F(CalcDxfRandomTest, ArcsTheDecimalsCannotTellApartKeepTheirShape)
{
    const struct {
        int type;
        double from, sweep;   // degrees, the way the type runs
        const char* entity;
    } cases[] = {
        {1, 10, 0.0002, "LINE"},       {2, 10, 0.0002, "LINE"},
        {1, 179.9999, 0.0002, "LINE"}, {2, -179.9999, 0.0002, "LINE"},
        {1, 10, 359.9998, "CIRCLE"},   {2, 10, 359.9998, "CIRCLE"},
        {1, 10, 90, "ARC"},            {2, 10, 0.002, "ARC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " from " + std::to_string(c.from) + " through " +
                     std::to_string(c.sweep));
        doc->m_PathLayerList.clear();
        const double r = 1000, a = c.from * kPi / 180;
        const double b = a + (c.type == 1 ? 1 : -1) * c.sweep * kPi / 180;
        CPathSegment* s = AddSegment(*doc->AddPathLayer("T1ISO", 8.0f, 20.0f, 0, 0), c.type, 500 + r * std::cos(a),
                                     500 + r * std::sin(a), 500 + r * std::cos(b), 500 + r * std::sin(b), 500, 500);
        const CCurve meant = Meaning(*s);
        const std::string path = JoinPath(TestDir(), "arc.dxf");
        ASSERT_EQ(doc->ExportCalcDxf(path), 1);
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(std::string("\n") + c.entity + "\n  5\n  3e8\n"), std::string::npos);
        ASSERT_EQ(doc->ImportCalcDxf(path), 1);
        ASSERT_EQ(doc->m_PathLayerList.size(), 1u);
        ASSERT_EQ(doc->m_PathLayerList.front()->items.size(), 1u);
        EXPECT_LT(Apart(meant, Meaning(*doc->m_PathLayerList.front()->items.front())), 0.01);
    }
}

// The offset engine's arcs the same way: equal angles are its whole turn.
TEST_F(CalcDxfRandomTest, EngineArcsTheDecimalsCannotTellApartKeepTheirShape)
{
    const struct {
        double start, end;
        const char* entity;
    } cases[] = {{30, 30, "CIRCLE"}, {30, 29.9998, "CIRCLE"}, {179.9999, -179.9999, "LINE"},
                 {30, 30.0002, "LINE"}, {30, 120, "ARC"}, {170, -170, "ARC"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        doc->m_IsoElements.Clear();
        CIsoElement arc;
        arc.Class = ISO_PIECE;
        arc.Kind = ISO_ARC;
        arc.Pt0 = CDPoint(500, 500);
        arc.Radius = 1000;
        arc.StartAngle = c.start;
        arc.EndAngle = c.end;
        arc.Pt1 = CDPoint(500 + 1000 * std::cos(c.start * kPi / 180), 500 + 1000 * std::sin(c.start * kPi / 180));
        arc.Pt2 = CDPoint(500 + 1000 * std::cos(c.end * kPi / 180), 500 + 1000 * std::sin(c.end * kPi / 180));
        doc->m_IsoElements.Add(arc);
        std::string text;
        ASSERT_EQ(BuildCalcPathsDxf({"  0", kDxfTemplateMarker, "ENDSEC"}, *doc, text), 1);
        EXPECT_EQ(text.substr(0, text.find('\n', 4) + 1), std::string("  0\n") + c.entity + "\n");
        EXPECT_NE(text.find(kDxfEnginePieceLayer), std::string::npos);
    }
}
