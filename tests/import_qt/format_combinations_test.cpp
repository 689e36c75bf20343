// Generated Gerber files of the format statements in pairs and of arcs at
// every sweep. Each file is loaded through the program's import (the
// area-fill reader and the plain layer reader taking turns), and then either
//  - it was refused, and the message names the line of a statement of the
//    pair (or of the arc) and the statement itself, or
//  - it was read, and its copper is gerbv's picture of the copper the
//    format defines: the same pads and strokes written plainly (inch,
//    absolute, six decimals, arcs as fine chords), which gerbv draws
//    right whatever it makes of the statements themselves.
// The pairs are FS (each zero omission, each notation, X and Y digits alike
// or not), MO, G70/G71, G90/G91, IP, IN and LN, each in the header or after
// coordinates. The arcs are single-quadrant (G74) and multi-quadrant (G75),
// both ways round, at every fifteen degrees from 0 to 360 and a degree
// either side of the quadrant boundaries; one that starts where it ends is
// the aperture's dot in G74 and a whole circle in G75.
//
// A file the format draws and the program is meant to read must be read:
// refusing it is as WRONG as drawing it otherwise. Only what the program
// knowingly leaves out may be refused: Y digits other than X's, a unit or a
// number format changed after coordinates, an inverted image, and a G74 arc
// meant to turn beyond a quarter, whose numbers define no arc of the format
// (which must be refused) or by chance another one.
//
// The test run reads one file of each combination;
// ORDUNE_FORMAT_COMBINATION_FILES=n reads n of each and prints a table by
// combination (and where gerbv's own picture of a file read right differs);
// ORDUNE_FORMAT_COMBINATION_ONLY=text reads only the combinations whose name
// holds it.
#include "document/velm_doc.h"
#include "import_qt/gerber_cases.h"
#include "platform/paths.h"
#include "settings/gerber_format_dlg.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace gerber_cases;

// The whole and decimal digits of one axis.
struct CDigits {
    int whole = 2, decimals = 5;
    bool operator==(const CDigits&) const = default;
};

// A pad or a stroke as the format places it, in mil.
struct COp {
    int aperture;
    CDPoint from, to;   // a flash has from == to and `flash`
    bool flash;
};

// A Gerber file written in the number format and unit in force, which its
// statements change as it goes, and the copper it defines.
class CFormatWriter {
public:
    explicit CFormatWriter(unsigned seed) : random(seed) {}

    double U(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); }
    int Pick(int n) { return int(random() % unsigned(n)); }

    double PerMil() const { return metric ? 0.0254 : 0.001; }
    static double Ten(int n) { return std::pow(10.0, n); }

    // A number of the file: its digits in the zero omission in force.
    std::string Number(long long n, const CDigits& d) const
    {
        std::string digits = std::to_string(n < 0 ? -n : n);
        const std::string sign = n < 0 ? "-" : "";
        if (zeros == 'L')
            return sign + digits;
        const std::size_t width = std::size_t(d.whole + d.decimals);
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), '0');
        if (zeros == 'T')
            while (digits.size() > 1 && digits.back() == '0')
                digits.pop_back();
        return sign + digits;
    }

    // The word of one axis for a pen going to `mil` (`relative`: from
    // `at`); `at` becomes where the format puts it.
    std::string Axis(char letter, double mil, double& at, const CDigits& d, bool relative) const
    {
        const long long n = std::llround((relative ? mil - at : mil) * PerMil() * Ten(d.decimals));
        const double moved = double(n) / Ten(d.decimals) / PerMil();
        at = relative ? at + moved : moved;
        return letter + Number(n, d);
    }
    std::string XY(double x, double y)
    {
        return Axis('X', x, at.x, dx, incremental) + Axis('Y', y, at.y, dy, incremental);
    }
    // Centre offsets, never incremental; `i` and `j` become the offsets
    // as the format reads them.
    std::string IJ(double& i, double& j) const { return Axis('I', i, i, dx, false) + Axis('J', j, j, dy, false); }

    // An aperture size in the unit in force, and the mil it reads as.
    std::string Size(double mil, double& read) const
    {
        char text[32];
        std::snprintf(text, sizeof text, metric ? "%.4f" : "%.5f", mil * PerMil());
        read = std::atof(text) / PerMil();
        return text;
    }

    // The apertures D10 and D11 (circles), D12 (rectangle) and D13 (obround),
    // in the unit in force.
    void Apertures()
    {
        const double sizes[4][2] = {{10, 10}, {U(20, 60), 0}, {U(20, 80), U(20, 80)}, {U(20, 80), U(20, 80)}};
        const char* shapes = "CCRO";
        for (int k = 0; k < 4; ++k) {
            double w = 0, h = 0;
            text << "%ADD" << 10 + k << shapes[k] << "," << Size(sizes[k][0], w);
            if (shapes[k] != 'C')
                text << "X" << Size(sizes[k][1], h);
            text << "*%\n";
            char shape[64];
            if (shapes[k] == 'C')
                std::snprintf(shape, sizeof shape, "C,%.6f", w / 1000);
            else
                std::snprintf(shape, sizeof shape, "%c,%.6fX%.6f", shapes[k], w / 1000, h / 1000);
            apertures[10 + k] = shape;
        }
    }

    void Select(int d)
    {
        if (d != selected)
            text << "D" << d << "*\n";
        selected = d;
    }
    void Flash(int d, double x, double y)
    {
        Select(d);
        text << XY(x, y) << "D03*\n";
        ops.push_back({d, at, at, true});
    }
    void Stroke(int d, double x1, double y1, double x2, double y2)
    {
        Select(d);
        text << XY(x1, y1) << "D02*\n";
        const CDPoint from = at;
        text << XY(x2, y2) << "D01*\n";
        ops.push_back({d, from, at, false});
    }
    // A few pads of every aperture and a stroke of a circle.
    void Copper()
    {
        for (int k = 1 + Pick(3); k > 0; --k)
            Flash(10 + Pick(4), U(kLow, kHigh), U(kLow, kHigh));
        Stroke(10 + Pick(2), U(kLow, kHigh), U(kLow, kHigh), U(kLow, kHigh), U(kLow, kHigh));
    }

    // The copper written plainly: inch, absolute, leading zeros left out,
    // six decimals; gerbv draws such a file as the format means it.
    std::string Reference() const
    {
        std::ostringstream r;
        r << "G04 reference*\n%FSLAX36Y36*%\n%MOIN*%\n";
        for (const auto& [d, shape] : apertures)
            r << "%ADD" << d << shape << "*%\n";
        auto xy = [](const CDPoint& p) {
            return "X" + std::to_string(std::llround(p.x * 1000)) + "Y" + std::to_string(std::llround(p.y * 1000));
        };
        int selectedHere = 0;
        for (const COp& op : ops) {
            if (op.aperture != selectedHere)
                r << "D" << op.aperture << "*\n";
            selectedHere = op.aperture;
            if (op.flash)
                r << xy(op.to) << "D03*\n";
            else
                r << xy(op.from) << "D02*\n" << xy(op.to) << "D01*\n";
        }
        r << "M02*\n";
        return r.str();
    }

    std::mt19937 random;
    bool metric = false;
    char zeros = 'L';
    bool incremental = false;
    CDigits dx, dy;
    CDPoint at;   // where the file's numbers have put the pen, mil
    int selected = 0;
    std::map<int, std::string> apertures;   // as the reference defines them, inch
    std::vector<COp> ops;
    std::ostringstream text;
};

// One generated file: its text, its reference, how it may be answered.
struct CGenerated {
    CGerberCase c;
    // Only what the program knowingly leaves out may be refused.
    bool mayRefuse = false;
    // Where the format leaves two readings, the other one's reference.
    std::string alternative;
};

// ---------------------------------------------------------------- pairs

enum class Kind { FS, MO, G70G71, G90G91, IP, IN, LN };
constexpr Kind kKinds[] = {Kind::FS, Kind::MO, Kind::G70G71, Kind::G90G91, Kind::IP, Kind::IN, Kind::LN};

const char* KindName(Kind k)
{
    switch (k) {
    case Kind::FS: return "FS";
    case Kind::MO: return "MO";
    case Kind::G70G71: return "G70/G71";
    case Kind::G90G91: return "G90/G91";
    case Kind::IP: return "IP";
    case Kind::IN: return "IN";
    default: return "LN";
    }
}

struct CStatement {
    Kind kind;
    bool mid;   // after coordinates, else in the header
};

std::string StatementName(const CStatement& s) { return std::string(KindName(s.kind)) + (s.mid ? " mid" : " head"); }

// Every pair of statements, a statement with itself included.
std::vector<std::pair<CStatement, CStatement>> StatementPairs()
{
    std::vector<CStatement> all;
    for (bool mid : {false, true})
        for (Kind k : kKinds)
            all.push_back({k, mid});
    std::vector<std::pair<CStatement, CStatement>> pairs;
    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = a; b < all.size(); ++b)
            pairs.push_back({all[a], all[b]});
    return pairs;
}

std::string FormatName(char zeros, bool incremental, const CDigits& x, const CDigits& y)
{
    return std::string("FS") + zeros + (incremental ? "I" : "A") + "X" + std::to_string(x.whole) +
           std::to_string(x.decimals) + "Y" + std::to_string(y.whole) + std::to_string(y.decimals);
}

// A format statement of random options: the zero omission, the notation and
// the digits of each axis (Y's other than X's when `axesDiffer`), at least
// `whole` whole digits (two let every position of the board be written in
// millimetres too) and `decimals` decimals.
std::string RandomFormat(CFormatWriter& w, char& zeros, bool& incremental, CDigits& x, CDigits& y,
                         bool axesDiffer, int whole = 2, int decimals = 2)
{
    zeros = "LTD"[w.Pick(3)];
    incremental = w.Pick(2) == 1;
    x = {whole + w.Pick(5 - whole), decimals + w.Pick(7 - decimals)};
    y = x;
    if (axesDiffer)
        y = {whole + w.Pick(5 - whole), decimals + w.Pick(7 - decimals)};
    return FormatName(zeros, incremental, x, y);
}

// Writes statement `s` into `w` at the place it stands, changing what it
// changes, and notes in `g` how the file may be answered.
void WriteStatement(CFormatWriter& w, const CStatement& s, CGenerated& g)
{
    std::string line, name;
    switch (s.kind) {
    case Kind::FS: {
        char zeros;
        bool incremental;
        CDigits x, y;
        name = RandomFormat(w, zeros, incremental, x, y, w.Pick(3) == 0);
        // After coordinates a second statement changes the notation alone
        // as often as it changes how the numbers read.
        if (s.mid && w.Pick(2)) {
            zeros = w.zeros, x = w.dx, y = w.dy;
            name = FormatName(zeros, incremental, x, y);
        }
        if (!(x == y) || (s.mid && (zeros != w.zeros || !(x == w.dx) || !(y == w.dy))))
            g.mayRefuse = true;
        w.zeros = zeros, w.incremental = incremental, w.dx = x, w.dy = y;
        line = "%" + name + "*%";
        break;
    }
    case Kind::MO:
    case Kind::G70G71: {
        const bool metric = w.Pick(2) == 1;
        if (s.mid && metric != w.metric)
            g.mayRefuse = true;
        w.metric = metric;
        name = s.kind == Kind::MO ? (metric ? "MOMM" : "MOIN") : (metric ? "G71" : "G70");
        line = s.kind == Kind::MO ? "%" + name + "*%" : name + "*";
        break;
    }
    case Kind::G90G91:
        w.incremental = w.Pick(2) == 1;
        name = w.incremental ? "G91" : "G90";
        line = name + "*";
        break;
    case Kind::IP:
        name = w.Pick(3) ? "IPPOS" : "IPNEG";
        // An inverted image is no copper the program draws: it must say so.
        if (name == "IPNEG")
            g.c.unknowable = true;
        line = "%" + name + "*%";
        break;
    case Kind::IN:
    case Kind::LN: {
        // Names that hold the letters of other statements and codes.
        static const char* const names[] = {"BOARD", "TOP_COPPER", "FSLAX24Y24", "MOMM", "D10", "X1Y1", "G75"};
        name = std::string(s.kind == Kind::IN ? "IN" : "LN") + names[w.Pick(7)];
        line = "%" + name + "*%";
        break;
    }
    }
    w.text << line << "\n";
    g.c.markers.push_back(line);
    g.c.names.push_back(name);
}

CGenerated PairFile(const std::pair<CStatement, CStatement>& pair, unsigned seed)
{
    CFormatWriter w(seed);
    CGenerated g;
    std::vector<CStatement> order = {pair.first, pair.second};
    if (w.Pick(2))
        std::swap(order[0], order[1]);
    // The header: the statements of the pair that stand there, and a format
    // and a unit of the writer's own where the pair gives none.
    w.metric = w.Pick(2) == 1;
    w.dx = w.dy = w.metric ? CDigits{3, 4} : CDigits{2, 5};
    auto has = [&](std::initializer_list<Kind> kinds, bool mid) {
        for (const CStatement& s : order)
            for (Kind k : kinds)
                if (s.kind == k && s.mid == mid)
                    return true;
        return false;
    };
    w.text << "G04 format combination*\n";
    if (!has({Kind::FS}, false))
        w.text << "%FSLAX" << w.dx.whole << w.dx.decimals << "Y" << w.dy.whole << w.dy.decimals << "*%\n";
    if (!has({Kind::MO, Kind::G70G71}, false))
        w.text << (w.metric ? "%MOMM*%\n" : "%MOIN*%\n");
    for (const CStatement& s : order)
        if (!s.mid)
            WriteStatement(w, s, g);
    w.Apertures();
    w.Copper();
    // After coordinates: between two operations, or between the move and
    // the draw of a stroke, which then ends in the new format.
    const bool inStroke = w.Pick(2) == 1;
    const int d = 10 + w.Pick(2);
    CDPoint from;
    if (inStroke) {
        w.Select(d);
        w.text << w.XY(w.U(kLow, kHigh), w.U(kLow, kHigh)) << "D02*\n";
        from = w.at;
    }
    for (const CStatement& s : order)
        if (s.mid)
            WriteStatement(w, s, g);
    if (inStroke) {
        w.text << w.XY(w.U(kLow, kHigh), w.U(kLow, kHigh)) << "D01*\n";
        w.ops.push_back({d, from, w.at, false});
    }
    w.Copper();
    w.text << "M02*\n";
    g.c.text = w.text.str();
    g.c.reference = w.Reference();
    return g;
}

// ---------------------------------------------------------------- arcs

struct CArcCase {
    bool multi;     // G75, else G74
    bool ccw;       // G03, else G02
    int sweep;      // degrees, 0 to 360
};

std::string ArcName(const CArcCase& a)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s %s %03d", a.multi ? "G75" : "G74", a.ccw ? "G03" : "G02", a.sweep);
    return text;
}

std::vector<CArcCase> ArcCases()
{
    std::vector<int> sweeps;
    for (int s = 0; s <= 360; s += 15)
        sweeps.push_back(s);
    for (int s : {1, 89, 91, 179, 181, 269, 271, 359})
        sweeps.push_back(s);
    std::sort(sweeps.begin(), sweeps.end());
    std::vector<CArcCase> cases;
    for (bool multi : {false, true})
        for (bool ccw : {true, false})
            for (int s : sweeps)
                cases.push_back({multi, ccw, s});
    return cases;
}

CGenerated ArcFile(const CArcCase& a, unsigned seed)
{
    CFormatWriter w(seed);
    CGenerated g;
    // Any format of four decimals or more (coarser numbers would put the
    // ends of small arcs off their circles); one whole digit is enough for
    // a board of inches.
    w.metric = w.Pick(2) == 1;
    const std::string format = RandomFormat(w, w.zeros, w.incremental, w.dx, w.dy, false, w.metric ? 2 : 1, 4);
    w.text << "G04 arc*\n%" << format << "*%\n" << (w.metric ? "%MOMM*%\n" : "%MOIN*%\n");
    w.Apertures();
    // A round pad beside it now and then: a straight edge along the pixels
    // would weigh as much as a tiny arc in the comparison.
    if (w.Pick(2))
        w.Flash(10 + w.Pick(2), w.U(kLow, kHigh), w.U(kLow, kHigh));
    // The start on a quadrant boundary, a little off one, or anywhere.
    const int where = w.Pick(3);
    const double a1 = where == 0 ? 90.0 * w.Pick(4) : where == 1 ? 90.0 * w.Pick(4) + w.U(-2, 2) : w.U(0, 360);
    const double r = w.U(30, 250);
    const int d = 10 + w.Pick(2);
    const CDPoint c(w.U(kLow + r + 30, kHigh - r - 30), w.U(kLow + r + 30, kHigh - r - 30));
    const double turn = (a.ccw ? 1 : -1) * a.sweep;
    const double r1 = a1 * M_PI / 180, r2 = (a1 + turn) * M_PI / 180;
    w.Select(d);
    w.text << w.XY(c.x + r * std::cos(r1), c.y + r * std::sin(r1)) << "D02*\n";
    const CDPoint start = w.at;
    // Start and end the same numbers when the arc turns not at all or whole.
    const std::string to = a.sweep % 360 == 0 ? w.XY(start.x, start.y)
                                              : w.XY(c.x + r * std::cos(r2), c.y + r * std::sin(r2));
    const CDPoint end = w.at;
    // Single-quadrant offsets come without their signs.
    double i = c.x - start.x, j = c.y - start.y;
    double ui = std::fabs(i), uj = std::fabs(j);
    const std::string ij = a.multi ? w.IJ(i, j) : w.IJ(ui, uj);
    const std::string code = a.ccw ? "G03" : "G02";
    w.text << (a.multi ? "G75*\n" : "G74*\n") << code << to << ij << "D01*\nG01*\n";
    // The turn from start to end about `about` the way the arc goes, in
    // (0, 2 pi] for G03 and [-2 pi, 0) for G02.
    auto turnAbout = [&](const CDPoint& about) {
        double t = std::atan2(end.y - about.y, end.x - about.x) - std::atan2(start.y - about.y, start.x - about.x);
        while (a.ccw && t <= 1e-9)
            t += 2 * M_PI;
        while (!a.ccw && t >= -1e-9)
            t -= 2 * M_PI;
        return t;
    };
    const bool still = start.x == end.x && start.y == end.y;
    CDPoint centre = a.multi ? CDPoint(start.x + i, start.y + j)
                             : CDPoint(start.x + std::copysign(ui, i), start.y + std::copysign(uj, j));
    // How far the end lies off the circle through the start about `about`.
    auto miss = [&](const CDPoint& about) {
        const double radius = std::hypot(start.x - about.x, start.y - about.y);
        return std::fabs(std::hypot(end.x - about.x, end.y - about.y) - radius);
    };
    // An arc is one whose end lies on its circle within what a file's
    // rounding leaves (2 mil and half a percent of the radius). A
    // single-quadrant arc turns about the one of the four sign choices of
    // its offsets about which it so turns a quarter at most: the numbers of
    // an arc meant to turn further may define another arc, or none at all.
    bool defined = !a.multi || miss(centre) <= 2 + 0.005 * std::hypot(i, j);
    if (!a.multi && !still) {
        defined = false;
        double best = 0;
        for (double sx : {1.0, -1.0})
            for (double sy : {1.0, -1.0}) {
                const CDPoint about(start.x + sx * ui, start.y + sy * uj);
                const double off = miss(about);
                if (off <= 2 + 0.005 * std::hypot(ui, uj) && std::fabs(turnAbout(about)) <= M_PI / 2 + 0.01 &&
                    (!defined || off < best)) {
                    centre = about;
                    best = off;
                    defined = true;
                }
            }
    }
    // What the format draws: a G74 arc that does not turn is the aperture's
    // dot, a G75 one a whole circle; any other the arc from start to end
    // about the centre, as fine chords.
    const double from = std::atan2(start.y - centre.y, start.x - centre.x), sweep = turnAbout(centre);
    const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
    // The chords from the start to `last`.
    auto chords = [&](const CDPoint& last) {
        const int steps = std::max(2, int(std::ceil(std::fabs(sweep) * 180 / M_PI)));
        CDPoint p = start;
        for (int k = 1; k <= steps; ++k) {
            const double t = from + sweep * k / steps;
            const CDPoint q = k == steps ? last : CDPoint(centre.x + radius * std::cos(t), centre.y + radius * std::sin(t));
            w.ops.push_back({d, p, q, false});
            p = q;
        }
    };
    const std::size_t before = w.ops.size();
    if (!a.multi && still)
        w.ops.push_back({d, start, start, true});
    else
        chords(end);
    // An end off its circle by more than its numbers' rounding (which an
    // arc's numbers may be by chance) leaves the format two readings: the
    // arc ends at the end, or on its circle at the end's angle.
    if (!still && miss(centre) > 0.1) {
        const std::vector<COp> exact = w.ops;
        w.ops.resize(before);
        chords(CDPoint(centre.x + radius * std::cos(from + sweep), centre.y + radius * std::sin(from + sweep)));
        g.alternative = w.Reference();
        w.ops = exact;
    }
    // What no arc of the format is must be refused, or told of.
    g.c.unknowable = !defined;
    w.text << "M02*\n";
    // A single-quadrant arc meant to turn beyond a quarter: where its
    // numbers happen to define another arc, that one may be drawn, or the
    // file refused.
    g.mayRefuse = !a.multi && a.sweep > 90 && a.sweep < 360;
    g.c.text = w.text.str();
    g.c.reference = w.Reference();
    g.c.markers = {code + "X"};
    g.c.names = {code, "arc"};
    return g;
}

// ---------------------------------------------------------------- judging

class FormatCombinations : public GeneratedGerberTest {
protected:
    void SetUp() override
    {
        GeneratedGerberTest::SetUp();
        const char* count = std::getenv("ORDUNE_FORMAT_COMBINATION_FILES");
        large = count != nullptr;
        files = large ? std::max(1, std::atoi(count)) : 1;
    }

    static bool Chosen(const std::string& name)
    {
        const char* only = std::getenv("ORDUNE_FORMAT_COMBINATION_ONLY");
        return !only || name.find(only) != std::string::npos;
    }

    // One file of a combination, written with its reference.
    struct CFile {
        std::string name;
        int seed;
        // Read by the area-fill reader, else by the plain layer reader.
        bool fill;
        CGenerated g;
        std::string stem, path, reference;
        // gerbv's pictures of the reference and (in the long run) of the file.
        std::string picture, own;
        // The other reading's reference and picture, where there is one.
        std::string alternative, alternativePicture;
    };

    CFile Write(const std::string& name, int seed, bool fill, CGenerated g)
    {
        CFile f{name, seed, fill, std::move(g), name + "_" + std::to_string(seed), "", "", "", "", "", ""};
        for (char& ch : f.stem)
            if (ch == ' ' || ch == '/')
                ch = '_';
        f.path = JoinPath(TestDir(), f.stem + ".gbr");
        f.reference = JoinPath(TestDir(), f.stem + "_reference.gbr");
        f.picture = JoinPath(TestDir(), f.stem + "_reference.png");
        f.own = JoinPath(TestDir(), f.stem + ".png");
        std::ofstream(f.path, std::ios::binary) << f.g.c.text;
        std::ofstream(f.reference, std::ios::binary) << f.g.c.reference;
        if (!f.g.alternative.empty()) {
            f.alternative = JoinPath(TestDir(), f.stem + "_alternative.gbr");
            f.alternativePicture = JoinPath(TestDir(), f.stem + "_alternative.png");
            std::ofstream(f.alternative, std::ios::binary) << f.g.alternative;
        }
        if (const char* dir = std::getenv("ORDUNE_GERBV_DIFF_DIR")) {
            std::ofstream(JoinPath(dir, f.stem + ".gbr"), std::ios::binary) << f.g.c.text;
            std::ofstream(JoinPath(dir, f.stem + "_reference.gbr"), std::ios::binary) << f.g.c.reference;
        }
        return f;
    }

    // gerbv's pictures of the files, made side by side: gerbv takes most
    // of a file's time.
    void Picture(const std::vector<CFile>& batch) const
    {
        const std::string list = JoinPath(TestDir(), "gerbv_commands.txt");
        std::ofstream commands(list, std::ios::binary);
        for (const CFile& f : batch) {
            commands << GerbvCommand(CaseRaster(), {f.reference}, f.picture) << "\n";
            if (!f.alternative.empty())
                commands << GerbvCommand(CaseRaster(), {f.alternative}, f.alternativePicture) << "\n";
            if (large)
                commands << GerbvCommand(CaseRaster(), {f.path}, f.own) << "\n";
        }
        commands.close();
        // A picture gerbv could not make is missing, which the comparison
        // says.
        const unsigned side = std::max(1u, std::thread::hardware_concurrency());
        const std::string run = "xargs -d '\\n' -n 1 -P " + std::to_string(side) + " sh -c < " + Quote(list) +
                                " >/dev/null 2>&1";
        [[maybe_unused]] const int status = std::system(run.c_str());
    }

    // Loads a file and judges it. In the long run, a file read right is
    // also held against gerbv's own picture of it, to show where gerbv
    // reads the format otherwise.
    Verdict Judge(const CFile& f, std::string& said)
    {
        g_GerberFormatDlg.AreaFill = f.fill;
        Verdict v = JudgeGerberFile(*doc, f.path, f.reference, f.g.c, f.stem, said, f.picture);
        if (v == Verdict::Wrong && !f.alternative.empty()) {
            std::string other;
            if (JudgeGerberFile(*doc, f.path, f.alternative, f.g.c, f.stem, other, f.alternativePicture) ==
                Verdict::AsReference) {
                v = Verdict::AsReference;
                said = other;
            }
        }
        if (v == Verdict::RefusedByName && !f.g.mayRefuse && !f.g.c.unknowable) {
            said += " (refused, though the format draws it and the program reads it)";
            v = Verdict::Wrong;
        }
        if (large && v == Verdict::AsReference) {
            Raster raster = CaseRaster();
            Paint(*doc, raster);
            const CComparison own = ComparePicture(raster, f.own, f.stem + ".gbr", true);
            if (!(own.pictured && own.share < kMismatchBudget && own.loneArea <= kLoneInkBudget))
                ++gerbvOtherwise[f.name];
        }
        if (v != Verdict::AsReference && v != Verdict::RefusedByName)
            said += std::string(f.fill ? " (area-fill reader)\n" : " (layer reader)\n") + f.g.c.text;
        return v;
    }

    // Every chosen combination's files, a batch at a time: written, pictured
    // side by side, then each loaded and judged.
    template <class Make>
    void Run(const char* title, const std::vector<std::string>& names, Make make)
    {
        std::vector<std::pair<std::size_t, int>> all;
        for (std::size_t k = 0; k < names.size(); ++k)
            if (Chosen(names[k]))
                for (int seed = 1; seed <= files; ++seed)
                    all.push_back({k, seed});
        constexpr std::size_t kBatch = 64;
        std::map<std::string, Tally> tallies;
        for (std::size_t first = 0; first < all.size(); first += kBatch) {
            std::vector<CFile> batch;
            for (std::size_t n = first; n < std::min(all.size(), first + kBatch); ++n) {
                const auto [k, seed] = all[n];
                const unsigned s = unsigned(seed) * 7919u + unsigned(std::hash<std::string>()(names[k]));
                // The two readers take turns.
                batch.push_back(Write(names[k], seed, (k + std::size_t(seed)) % 2 == 0, make(k, s)));
            }
            Picture(batch);
            for (const CFile& f : batch) {
                std::string said;
                const Verdict v = Judge(f, said);
                Count(tallies[f.name], v, said);
                if (!large) {
                    EXPECT_TRUE(v == Verdict::AsReference || v == Verdict::RefusedByName) << f.name << ": " << said;
                }
                for (const std::string& file : {f.path, f.reference, f.picture, f.own, f.alternative, f.alternativePicture})
                    std::remove(file.c_str());
            }
        }
        if (!large)
            return;
        PrintTable(title, tallies);
        std::printf("\nfiles read as the format defines that gerbv pictures otherwise\n");
        for (const auto& [name, n] : gerbvOtherwise)
            std::printf("%-24s %6ld\n", name.c_str(), n);
    }

    bool large = false;
    int files = 1;
    std::map<std::string, long> gerbvOtherwise;
};

TEST_F(FormatCombinations, EveryPairOfFormatStatementsIsReadAsTheFormatDefinesOrRefusedByName)
{
    const auto pairs = StatementPairs();
    std::vector<std::string> names;
    for (const auto& [a, b] : pairs)
        names.push_back(StatementName(a) + " + " + StatementName(b));
    Run("Format statements in pairs", names, [&](std::size_t k, unsigned seed) { return PairFile(pairs[k], seed); });
}

TEST_F(FormatCombinations, ArcsOfEverySweepAreDrawnAsTheFormatDefinesOrRefusedByName)
{
    const auto arcs = ArcCases();
    std::vector<std::string> names;
    for (const CArcCase& a : arcs)
        names.push_back(ArcName(a));
    Run("Arcs by mode, direction and sweep", names, [&](std::size_t k, unsigned seed) { return ArcFile(arcs[k], seed); });
}

}  // namespace
