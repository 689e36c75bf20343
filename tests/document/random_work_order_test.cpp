// Whole work orders made at random and loaded as an operator loads them:
// a board of through-hole pads on a grid, rows of SMD pads off it, tracks
// and mounting holes beyond the copper, anywhere on the plane; written as
// one or two copper sides in one frame (RS-274X in a random number format,
// or RS-274D with an aperture table in one of the shipped dialects), a drill
// file in a random Excellon variant and a route file or none. Each is loaded
// with automatic file handling and without, and judged against the board the
// generator meant: every pad where it was put, the sides in register, every
// hole on its pad, the route round the board (or a default outline round the
// copper and the holes). A load that is not so must have said so in a
// message naming a file of the work order.
//
// ORDUNE_RANDOM_WORK_ORDERS=n loads n work orders instead of the few of the
// test run and prints how each kind of work order fared;
// ORDUNE_RANDOM_WORK_ORDERS_FIRST=s starts at seed s, and
// ORDUNE_RANDOM_WORK_ORDERS_KEEP=dir keeps the files of each wrong load there;
// ORDUNE_RANDOM_WORK_ORDERS_TOLD=1 prints what was wrong in the loads told.
#include "document/fresh_program.h"
#include "document/number_writing.h"
#include "document/velm_doc.h"
#include "platform/paths.h"
#include "platform/program_objects.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/default_files.h"
#include "settings/drill_format_dlg.h"
#include "settings/gerber_format_dlg.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"
#include "ui/line_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- the board as the generator means it, in mil ----

struct Pad {
    CDPoint at;
    bool rect = false;
    // A pad is a w by h rectangle when rect is set; otherwise it is round and only w counts.
    double w = 60, h = 60;   // a round pad's diameter is w
    double drill = 0;        // 0: no hole
};

struct Track {
    CDPoint a, b;
    double width = 10;
};

struct Board {
    std::vector<Pad> pads[2];          // 0 component side, 1 solder side
    std::vector<Track> tracks[2];
    std::vector<Pad> mounts;           // holes without copper, beyond the copper
    // Which copper sides the work order has. MakeBoard sets at least one of the two, so a board
    // never has no copper.
    bool side[2] = {false, false};
    CDPoint low, high;                 // the board's edge
    // The grid's name, as the tallies report it.
    std::string grid;
};

// Every draw comes from one mt19937 in a fixed order, so a seed always makes the same work order.
// Adding or moving a single draw changes every board made after it for that seed.
class Random {
public:
    explicit Random(unsigned seed) : m_Engine(seed) {}
    // Takes the engine's output modulo n, giving 0 to n-1. n must be at least 1.
    int Pick(int n) { return int(m_Engine() % unsigned(n)); }
    // Both ends are included: Between(26, 40) gives one of 15 values.
    int Between(int low, int high) { return low + Pick(high - low + 1); }
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_Engine); }
    bool OneIn(int n) { return Pick(n) == 0; }

private:
    std::mt19937 m_Engine;
};

// Whether a pad at `p` of half sizes `hw`, `hh` keeps 8 mil from every pad
// of `pads`.
bool Clear(const std::vector<Pad>& pads, const CDPoint& p, double hw, double hh)
{
    // Two pads are clear when their gap is at least 8 mil on either axis. The test treats both
    // pads as boxes. For two 60 mil pads, the centres must be 68 mil apart in x or in y.
    return std::all_of(pads.begin(), pads.end(), [&](const Pad& q) {
        return std::fabs(p.x - q.at.x) >= hw + q.w / 2 + 8 || std::fabs(p.y - q.at.y) >= hh + q.h / 2 + 8;
    });
}

// Lays out the board in mil: a grid, a place on the plane, through-hole pads, SMD rows, tracks and
// mounting holes, in that order of draws.
Board MakeBoard(Random& r)
{
    Board board;
    struct Grid {
        const char* name;
        double step;
    };
    // Six grids, matching Pick(6) below. The metric steps are given in mil, so 1 mm is about 39.37
    // mil.
    const Grid grids[] = {{"25 mil", 25}, {"50 mil", 50}, {"100 mil", 100}, {"1 mm", 1000 / 25.4},
                          {"2 mm", 2000 / 25.4}, {"1.27 mm", 50}};
    const Grid grid = grids[r.Pick(6)];
    board.grid = grid.name;
    // Where the board lies: near the origin, a few inches off, far off, or
    // below and left of it.
    double ox = 0, oy = 0;
    // MakeWorkOrder later names the place: below the origin when x < 0, far off at 10000 mil and
    // up, near otherwise. The second case can reach exactly 10000 and then counts as far off.
    switch (r.Pick(4)) {
    case 0: ox = r.Between(0, 1000); oy = r.Between(0, 1000); break;
    case 1: ox = r.Between(1000, 10000); oy = r.Between(1000, 8000); break;
    case 2: ox = r.Between(10000, 25000); oy = r.Between(10000, 20000); break;
    default: ox = -r.Between(1000, 20000); oy = r.Between(-15000, 3000); break;
    }
    // Pads lie on the grid of the CAD tool's origin: the board's corner
    // falls anywhere on it.
    const double gx = std::round(ox / grid.step) * grid.step, gy = std::round(oy / grid.step) * grid.step;
    // The board is 1.4 to 4.5 inches wide and 1.2 to 3.5 inches high.
    const double width = r.Between(1400, 4500), height = r.Between(1200, 3500);
    board.low = CDPoint(ox, oy);
    board.high = CDPoint(ox + width, oy + height);
    // Five outcomes: 3 gives component only, 4 gives solder only, and 0 to 2 give both sides. Both
    // sides therefore come three times in five.
    const int sides = r.Pick(5);
    board.side[0] = sides != 4;
    board.side[1] = sides != 3;

    // Through-hole pads on the grid, 250 mil inside the edge.
    std::vector<Pad> through;
    // The loop stops after 4000 tries, so a crowded board can end with fewer pads than wanted.
    const int wanted = r.Between(10, 40);
    for (int tries = 0; int(through.size()) < wanted && tries < 4000; ++tries) {
        Pad p;
        // Takes the first grid point at least 250 mil inside the left edge, then a random number
        // of whole steps within width - 500. For ox = 1234 on a 50 mil grid: ceil((1484 - 1250) /
        // 50) = 5, so the first column is at 1500. The last possible column stays at least 250 mil
        // inside the right edge.
        const double x = gx + grid.step * std::ceil((ox + 250 - gx) / grid.step) +
                         grid.step * r.Pick(int((width - 500) / grid.step));
        const double y = gy + grid.step * std::ceil((oy + 250 - gy) / grid.step) +
                         grid.step * r.Pick(int((height - 500) / grid.step));
        p.at = CDPoint(x, y);
        // Diameters are even numbers from 52 to 80 mil.
        p.w = p.h = 2.0 * r.Between(26, 40);
        p.rect = r.OneIn(6);
        // Leaves a copper ring of 12 to 20 mil. A 60 mil pad with a draw of 15 gets a 30 mil
        // drill.
        p.drill = p.w - 2.0 * r.Between(12, 20);
        // A refused pad still used its draws.
        if (Clear(through, p.at, p.w / 2, p.h / 2))
            through.push_back(p);
    }
    // Both sides get the same through-hole pads. Faults relies on this when it checks register and
    // holes against either side.
    for (int s : {0, 1})
        if (board.side[s])
            board.pads[s] = through;

    // Rows of SMD pads off the grid, on one side.
    const int rows = r.Pick(4);
    for (int row = 0; row < rows; ++row) {
        // With both sides, a row goes on the component side two times in three; otherwise it goes
        // on the only side there is.
        const int s = board.side[0] && (!board.side[1] || r.Pick(3)) ? 0 : 1;
        const double pitch = std::vector<double>{25.59, 19.685, 50, 31.5}[std::size_t(r.Pick(4))];
        const int count = r.Between(4, 12);
        const bool across = r.OneIn(2);
        Pad p;
        p.rect = true;
        // The pad is 55% of the pitch, rounded to a whole mil. A 50 mil pitch gives 28 mil (27.5
        // rounds up).
        p.w = std::round(pitch * 0.55);
        p.h = r.Between(40, 70);
        // A row running along y turns its pads a quarter turn.
        if (across)
            std::swap(p.w, p.h);
        // Keeps the row 300 mil inside the edges and leaves room for count pitches in the
        // direction it runs.
        const double x0 = ox + r.Uniform(300, width - 300 - (across ? 0 : pitch * count));
        const double y0 = oy + r.Uniform(300, height - 300 - (across ? pitch * count : 0));
        std::vector<Pad> made;
        for (int k = 0; k < count; ++k) {
            // Positions are rounded to a hundredth of a mil.
            p.at = CDPoint(std::round((x0 + (across ? 0 : pitch * k)) * 100) / 100,
                           std::round((y0 + (across ? pitch * k : 0)) * 100) / 100);
            made.push_back(p);
        }
        // A row is kept whole or dropped whole. It is checked against every pad already on its
        // side, including earlier rows.
        if (std::all_of(made.begin(), made.end(),
                        [&](const Pad& q) { return Clear(board.pads[s], q.at, q.w / 2, q.h / 2); }))
            board.pads[s].insert(board.pads[s].end(), made.begin(), made.end());
    }

    // Tracks between pads of a side, straight or with one bend.
    for (int s : {0, 1}) {
        if (!board.side[s] || board.pads[s].size() < 2)
            continue;
        const int count = r.Between(0, 12);
        for (int k = 0; k < count; ++k) {
            const std::vector<Pad>& pads = board.pads[s];
            // a and b may be the same pad; both axes then count as aligned and no track is made.
            const CDPoint a = pads[std::size_t(r.Pick(int(pads.size())))].at;
            const CDPoint b = pads[std::size_t(r.Pick(int(pads.size())))].at;
            const double w = 2.0 * r.Between(4, 12);
            // A stroke that does not move is a dot, not a track.
            // Ends that a file's digits write alike are alike.
            const bool alignedX = std::fabs(a.x - b.x) < 2, alignedY = std::fabs(a.y - b.y) < 2;
            if (alignedX || alignedY) {
                // Exactly one aligned axis gives a straight horizontal or vertical track.
                if (!alignedX || !alignedY)
                    board.tracks[s].push_back({a, b, w});
            } else if (r.OneIn(2)) {
                board.tracks[s].push_back({a, b, w});
            } else {
                const CDPoint bend(b.x, a.y);
                board.tracks[s].push_back({a, bend, w});
                board.tracks[s].push_back({bend, b, w});
            }
        }
    }

    // Mounting holes in the corners, beyond every pad.
    const int mounts = r.Pick(5);
    const CDPoint corners[] = {{ox + 110, oy + 110}, {ox + width - 110, oy + height - 110},
                               {ox + width - 110, oy + 110}, {ox + 110, oy + height - 110}};
    for (int k = 0; k < mounts; ++k) {
        Pad m;
        m.at = corners[k];
        m.w = m.h = 0;
        m.drill = 125;
        board.mounts.push_back(m);
    }
    return board;
}

// ---- numbers as files write them ----

struct NumberFormat : NumberWriting {
    // XY and Size write numbers in the writing's own unit and zero rule. Sizes get 4 decimals when
    // metric and 5 otherwise.
    std::string XY(const CDPoint& p) const { return NumberWriting::XY(p.x, p.y); }
    std::string Size(double mil) const { return Decimal(Unit(mil), metric ? 4 : 5); }
    std::string Describe() const
    {
        // Produces text such as "in 2.4 L". Zeros::None shows as "full".
        return std::string(metric ? "mm " : "in ") + std::to_string(integer) + "." + std::to_string(decimals) +
               (zeros == Zeros::Leading ? " L" : zeros == Zeros::Trailing ? " T" : " full");
    }
};

// ---- the copper files ----

struct Aperture {
    int code;
    bool rect;
    double w, h;
};

// The apertures a side uses, by shape and size.
class Apertures {
public:
    // Returns the code of a matching aperture or appends a new one. Codes start at D10 and follow
    // the order of first use. Matching uses exact double equality, which holds because sizes come
    // straight from the board's values.
    int Code(bool rect, double w, double h)
    {
        for (const Aperture& a : list)
            if (a.rect == rect && a.w == w && a.h == h)
                return a.code;
        list.push_back({10 + int(list.size()), rect, w, h});
        return list.back().code;
    }
    std::vector<Aperture> list;
};

// The body of a side: flashes, then strokes, each after its aperture.
std::string Body(const Board& board, int s, const NumberFormat& f, Apertures& apertures, Random& r)
{
    std::ostringstream body;
    // current starts at -1 so the first select always writes its D code.
    int current = -1;
    auto select = [&](int code) {
        // A D code is written only when the aperture changes. One time in three it carries a G54
        // prefix.
        if (code != current)
            body << (r.OneIn(3) ? "G54" : "") << "D" << code << "*\n";
        current = code;
    };
    for (const Pad& p : board.pads[s]) {
        select(apertures.Code(p.rect, p.w, p.h));
        // D03 flashes each pad at its position.
        body << f.XY(p.at) << "D03*\n";
    }
    for (const Track& t : board.tracks[s]) {
        select(apertures.Code(false, t.width, t.width));
        // Each track is a D02 move to one end, then a D01 draw to the other. One time in four the
        // draw carries G01.
        body << f.XY(t.a) << "D02*\n" << (r.OneIn(4) ? "G01" : "") << f.XY(t.b) << "D01*\n";
    }
    return body.str() + "M02*\n";
}

// Adds the RS-274X header in front of a body: an optional comment, FS, MO, an optional LPD, one AD
// per aperture and an optional G01. Only Zeros::Trailing writes T in FS; every other rule writes
// L.
std::string GerberX(const std::string& body, const std::vector<Aperture>& apertures, const NumberFormat& f,
                     Random& r)
{
    std::ostringstream text;
    if (r.OneIn(2))
        text << "G04 made at random*\n";
    // For 2 integer and 4 decimal digits this gives "24", so the line reads %FSLAX24Y24*%.
    const std::string digits = std::to_string(f.integer) + std::to_string(f.decimals);
    text << "%FS" << (f.zeros == Zeros::Trailing ? "T" : "L") << "AX" << digits << "Y" << digits << "*%\n"
         << (f.metric ? "%MOMM*%\n" : "%MOIN*%\n");
    if (r.OneIn(2))
        text << "%LPD*%\n";
    for (const Aperture& a : apertures)
        text << "%ADD" << a.code << (a.rect ? "R," : "C,") << f.Size(a.w)
             << (a.rect ? "X" + f.Size(a.h) : std::string()) << "*%\n";
    if (r.OneIn(2))
        text << "G01*\n";
    return text.str() + body;
}

// block is the aperture source index Load puts in g_ApertureFormat. round and rect are the shape
// words written in the table.
struct Dialect {
    int block;
    const char* name;
    const char* round;
    const char* rect;
};

// Eight dialects, matching Pick(8) in MakeWorkOrder.
const Dialect kDialects[] = {{0, "ALLEGRO", "CIRCLE", "RECTANGLE"}, {1, "POWERPCB", "Round", "Rect"},
                             {2, "PROTEL", "ROUND", "RECTANGULAR"},  {3, "CSI", "ROUND", "RECTANGLE"},
                             {4, "ORCAD", "ROUND", "RECTANGLE"},     {5, "PADS", "Round", "Rect"},
                             {6, "WORKBENCH", "ROUND", "RECTANGLE"}, {7, "P-CAD", "Round", "Rectangle"}};

std::string Columns(const std::vector<std::string>& fields)
{
    std::string line;
    for (const std::string& field : fields)
        line += field + std::string(std::size_t(std::max(1, 14 - int(field.size()))), ' ');
    return line + "\n";
}

// An aperture table of `d` in mil, as its tool writes one.
std::string ApertureTable(const Dialect& d, const std::vector<Aperture>& apertures)
{
    // Each dialect gets its own header line or lines; PROTEL gets none. Sizes are written in mil
    // with one decimal.
    const std::string name = d.name;
    std::string table;
    if (name == "ALLEGRO")
        table = "FILM TOP\n";
    else if (name == "POWERPCB" || name == "PADS")
        table = Columns({"Aperture", "Shape", "X", "Y"});
    else if (name == "CSI")
        table = "CSI aperture list\n" + Columns({"Code", "Shape", "SizeX", "SizeY"});
    else if (name == "ORCAD")
        table = Columns({"Aperture", "Type", "Width", "Height"});
    else if (name == "WORKBENCH")
        table = "! GAPFile Version 1.0\n! Created by hand\nGAPFile   Version 1.0    (c) 1995 the tool's maker\n";
    else if (name == "P-CAD")
        table = "Apertures\n" + Columns({"Code", "Shape", "Width", "Height"});
    for (const Aperture& a : apertures) {
        const std::string code = "D" + std::to_string(a.code);
        const std::string word = a.rect ? d.rect : d.round;
        const std::string w = Decimal(a.w, 1), h = Decimal(a.h, 1);
        if (name == "ALLEGRO")
            table += Columns({code, word, w, h, "0.000"});
        else if (name == "PROTEL")
            table += Columns({code, word, w, h, "0.000", a.rect ? "FLASH" : "LINE"});
        else if (name == "CSI")
            table += Columns({std::to_string(a.code), word, w, h});
        else if (name == "WORKBENCH")
            table += Columns({code, word, w, Decimal(a.w * 0.0254, 3), h, Decimal(a.h * 0.0254, 3), "0", "0.00",
                              "0.00", code, "0", "0.00", "0.00", "D0"});
        else
            table += Columns({code, word, w, h});
    }
    return table;
}

// ---- the drill file ----

struct DrillVariant {
    const char* name;
    int kind;
};
// The kinds are: 0 inch, 1 metric, 2 a FILE_FORMAT comment with random digits, 3 decimal points, 4
// a header that declares no unit or zeros, and 5 decimal points with no such declaration.
const DrillVariant kDrillVariants[] = {{"INCH 2.4", 0},      {"METRIC 3.3", 1},         {"FILE_FORMAT", 2},
                                       {"decimals", 3},      {"undeclared fields", 4}, {"undeclared decimals", 5}};

std::string DrillFile(const Board& board, const DrillVariant& v, Random& r, std::string& described)
{
    NumberFormat f;
    // Kinds 1 are always metric. Kinds 2, 3 and 5 are metric half the time, and kinds 0 and 4 are
    // always inch.
    f.metric = v.kind == 1 || ((v.kind == 2 || v.kind == 3 || v.kind == 5) && r.OneIn(2));
    f.zeros = r.OneIn(2) ? Zeros::Leading : Zeros::Trailing;
    // The default digits are 2.4 for inch and 3.3 for metric. Only kind 2 draws other digits.
    f.integer = f.metric ? 3 : 2;
    f.decimals = f.metric ? 3 : 4;
    if (v.kind == 2) {
        f.integer = f.metric ? r.Between(3, 4) : r.Between(2, 3);
        f.decimals = f.metric ? r.Between(2, 3) : r.Between(3, 5);
    }
    // Kinds 3 and 5 write coordinates with a decimal point.
    f.points = v.kind == 3 || v.kind == 5;
    if (v.kind == 4) {
        const int z = r.Pick(3);
        f.zeros = z == 0 ? Zeros::Leading : z == 1 ? Zeros::Trailing : Zeros::None;
    }
    // Excellon names the zeros it keeps, so leading suppression writes TZ and every other rule
    // writes LZ.
    const std::string zeros = f.zeros == Zeros::Leading ? "TZ" : "LZ";
    const std::string unit = f.metric ? "METRIC" : "INCH";
    // The tools by diameter, in the order of their first hole.
    std::vector<double> tools;
    std::vector<Pad> holes;
    // Holes come from the solder side's pads when that side exists, else the component side's;
    // both hold the same through pads. The mounts follow. Faults rebuilds this same list.
    for (const Pad& p : board.pads[board.side[1] ? 1 : 0])
        if (p.drill > 0)
            holes.push_back(p);
    holes.insert(holes.end(), board.mounts.begin(), board.mounts.end());
    // Tools are numbered in order of first use, one per distinct diameter.
    for (const Pad& h : holes)
        if (std::find(tools.begin(), tools.end(), h.drill) == tools.end())
            tools.push_back(h.drill);
    std::ostringstream text;
    std::string table;
    for (std::size_t t = 0; t < tools.size(); ++t)
        table += "T" + std::to_string(t + 1) + "C" + Decimal(f.Unit(tools[t]), f.metric ? 3 : 4) + "\n";
    // Kinds 0 to 3 write an M48 header with the unit. With decimal points, the zeros are left out
    // half the time.
    if (v.kind <= 3) {
        text << "M48\n";
        if (v.kind == 2)
            text << ";FILE_FORMAT=" << f.integer << ":" << f.decimals << "\n";
        text << unit << (f.points && r.OneIn(2) ? "" : "," + zeros) << "\n" << table << "%\n";
        if (r.OneIn(2))
            text << "G90\nG05\n";
    } else if (r.OneIn(2)) {
        text << "M48\n" << table << "%\n";
    } else {
        text << "%\nG90\n" << table;
    }
    for (std::size_t t = 0; t < tools.size(); ++t) {
        text << "T" << t + 1 << "\n";
        for (const Pad& h : holes)
            if (h.drill == tools[t])
                text << f.XY(h.at) << "\n";
    }
    text << "M30\n";
    // Kind 4 keeps this form. For example, with a trailing-zero rule it reads "undeclared fields
    // in 2.4 T".
    described = std::string(v.name) + (f.points ? "" : " " + f.Describe());
    // Every other kind is described as its header declares it. Kind 0 with leading suppression
    // reads "INCH 2.4 INCH,TZ 2:4", and kind 5 names a unit its file does not write.
    if (v.kind <= 3 || v.kind == 5)
        described = std::string(v.name) + " " + unit + (f.points ? "" : "," + zeros) +
                    (f.points ? "" : " " + std::to_string(f.integer) + ":" + std::to_string(f.decimals));
    return text.str();
}

// ---- a work order ----

struct WorkOrder {
    unsigned seed = 0;
    Board board;
    std::string copperKind;   // "X in", "X mm", "D <dialect>"
    std::string drillKind, drillDescribed, sidesKind, placeKind;
    bool route = false;
    // The drill format's automatic detection, which a fresh settings file
    // leaves off.
    bool drillAutoFormat = false;
    // -1 for an RS-274X plot, which leaves the settings' aperture source untouched in Load.
    int dialect = -1;
    const char* dialectName = "";
    std::string component, solder, componentApertures, solderApertures, drill, routeFile;
    std::string texts;        // every file, for a report
};

// A metric format has 3 to 4 integer and 2 to 5 decimal digits. An inch format has 2 to 4 and 3 to
// 6. The zero rule is any of the three.
NumberFormat RandomGerberFormat(Random& r)
{
    NumberFormat f;
    f.metric = r.OneIn(2);
    f.integer = f.metric ? r.Between(3, 4) : r.Between(2, 4);
    f.decimals = f.metric ? r.Between(2, 5) : r.Between(3, 6);
    const int z = r.Pick(3);
    f.zeros = z == 0 ? Zeros::Leading : z == 1 ? Zeros::Trailing : Zeros::None;
    return f;
}

// Writes the file in binary and appends it to texts under a "---- name" line.
std::string Write(const std::string& folder, const std::string& name, const std::string& text,
                  std::string& texts)
{
    const std::string path = JoinPath(folder, name);
    std::ofstream(path, std::ios::binary) << text;
    texts += "---- " + name + "\n" + text;
    return path;
}

WorkOrder MakeWorkOrder(unsigned seed, const std::string& folder)
{
    WorkOrder order;
    order.seed = seed;
    // Unsigned arithmetic wraps, so each seed maps to a distinct engine seed and neighbouring
    // seeds lie far apart.
    Random r(seed * 2654435761u + 12345u);
    order.board = MakeBoard(r);
    const Board& b = order.board;
    order.sidesKind = b.side[0] && b.side[1] ? "both sides" : b.side[0] ? "component only" : "solder only";
    order.placeKind = b.low.x < 0 ? "below the origin" : b.low.x >= 10000 ? "far off" : "near";
    std::filesystem::create_directories(folder);

    const bool rs274d = r.OneIn(3);
    NumberFormat f = RandomGerberFormat(r);
    // The dialect is drawn whether or not it is used. This keeps the number of draws before the
    // copper the same for both plot kinds.
    const Dialect& dialect = kDialects[r.Pick(8)];
    if (rs274d) {
        // A plot of inch digit fields, as a photoplotter of its day reads.
        f.metric = false;
        f.integer = 2;
        f.decimals = r.Between(3, 4);
        f.zeros = r.OneIn(3) ? Zeros::Trailing : Zeros::Leading;
        order.copperKind = std::string("D ") + dialect.name;
        order.dialect = dialect.block;
        order.dialectName = dialect.name;
    } else {
        order.copperKind = std::string("X ") + (f.metric ? "mm" : "in");
    }
    for (int s : {0, 1}) {
        if (!b.side[s])
            continue;
        // Each side gets its own aperture list, so both start at D10.
        Apertures apertures;
        const std::string body = Body(b, s, f, apertures, r);
        const std::string stem = s == 0 ? "board-top" : "board-bottom";
        std::string& path = s == 0 ? order.component : order.solder;
        if (rs274d) {
            // An RS-274D side has no header. The body goes to a .pho file and its apertures to an
            // .apt table beside it.
            path = Write(folder, stem + ".pho", body, order.texts);
            (s == 0 ? order.componentApertures : order.solderApertures) =
                Write(folder, stem + ".apt", ApertureTable(dialect, apertures.list), order.texts);
        } else {
            path = Write(folder, stem + ".gbr", GerberX(body, apertures.list, f, r), order.texts);
        }
    }

    const DrillVariant& variant = kDrillVariants[r.Pick(6)];
    order.drillKind = variant.name;
    order.drillAutoFormat = r.OneIn(2);
    order.drill = Write(folder, "board.drl", DrillFile(b, variant, r, order.drillDescribed), order.texts);

    // A route file is written two times in three.
    order.route = r.Pick(3) != 0;
    if (order.route) {
        // The route shares the copper's format half the time when the copper is RS-274X; otherwise
        // it draws its own. It is always written as RS-274X.
        const NumberFormat rf = r.OneIn(2) && !rs274d ? f : RandomGerberFormat(r);
        Apertures apertures;
        const int code = apertures.Code(false, 10, 10);
        std::ostringstream body;
        // Draws a closed rectangle round the board's edge with a 10 mil aperture: low corner, low
        // right, high corner, high left, and back to low.
        body << "D" << code << "*\n" << rf.XY(b.low) << "D02*\n" << rf.XY(CDPoint(b.high.x, b.low.y)) << "D01*\n"
             << rf.XY(b.high) << "D01*\n" << rf.XY(CDPoint(b.low.x, b.high.y)) << "D01*\n" << rf.XY(b.low)
             << "D01*\nM02*\n";
        order.routeFile = Write(folder, "board-edge.gbr", GerberX(body.str(), apertures.list, rf, r), order.texts);
    }
    return order;
}

// ---- a load and its verdict ----

struct Loaded {
    bool accepted = false;
    // The messages the load showed, in order.
    std::vector<std::string> said;
    bool side[2] = {false, false};
    // A pad as loaded: a flash, or a rectangle drawn as a track across its
    // middle (radius 0).
    struct Pad {
        // radius is 0 for a rectangle loaded as a track.
        double x, y, radius;
    };
    std::vector<Pad> pads[2];
    CSideRecords records[2];
    struct Hole {
        double diameter;
        CDPoint at;
    };
    std::vector<Hole> holes;
    bool route = false;
    // The bounding box of the route layer's track ends.
    CDPoint routeLow, routeHigh;
};

Loaded Load(const WorkOrder& order, int fileAuto, const std::string& folder)
{
    Loaded result;
    // Each load starts a fresh program in its own folder, so the two file handlings of one order
    // share no state.
    auto doc = FreshProgramIn(folder);
    g_FileAuto = fileAuto;
    // Gerber format detection is always on. Drill format detection is on or off as the order drew
    // it.
    g_GerberFormatDlg.AutoFormat = 1;
    g_DrillFormatDlg.dAutoFormat = order.drillAutoFormat ? 1 : 0;
    if (order.dialect >= 0) {
        g_ApertureFormat = order.dialect;
        g_CadDialect = order.dialectName;
    }
    g_ComponentGerberFile = order.component;
    g_SolderGerberFile = order.solder;
    g_ComponentApertureFile = order.componentApertures;
    g_SolderApertureFile = order.solderApertures;
    g_DrillFile = order.drill;
    g_RouteFile = order.routeFile;
    // Counts the boxes already shown, so only this load's messages are kept.
    const std::size_t before = TestHost().Boxes().size();
    result.accepted = doc->LoadWorkOrder();
    for (std::size_t i = before; i < TestHost().Boxes().size(); ++i)
        result.said.push_back(TestHost().Boxes()[i].text);
    // A refused load gathers nothing more; Judge counts it as a fault.
    if (!result.accepted)
        return result;
    for (const auto& tool : g_HoleList)
        for (const auto& hole : tool->holes)
            result.holes.push_back({tool->diameter, *hole});
    for (int s : {0, 1}) {
        result.side[s] = s == 0 ? g_HasComponentSide : g_HasSolderSide;
        if (!result.side[s])
            continue;
        // Reads the side back from its temp file and expects 1. Flashes of type 3 are left out,
        // and tracks of type 1 count as pads at their midpoint.
        EXPECT_EQ(CVelmDoc::ReadTempFile(s == 0 ? "top.tmp" : "bot.tmp", result.records[s]), 1);
        for (const auto& f : result.records[s].flashes)
            if (f->type != 3)
                result.pads[s].push_back({f->x, f->y, f->radius});
        for (const auto& t : result.records[s].tracks)
            if (t->type == 1)
                result.pads[s].push_back({(t->x1 + t->x2) / 2.0, (t->y1 + t->y2) / 2.0, 0.0});
    }
    // An absent or empty route layer leaves route false, which Faults reports as no outline.
    if (const CNamedLayer* route = doc->FindNamedLayer("route"); route && !route->tracks.empty()) {
        result.route = true;
        // The box starts inverted, so the first end sets both corners.
        result.routeLow = CDPoint(HUGE_VAL, HUGE_VAL);
        result.routeHigh = CDPoint(-HUGE_VAL, -HUGE_VAL);
        for (const auto& t : route->tracks)
            for (const CDPoint p : {CDPoint(t->x1, t->y1), CDPoint(t->x2, t->y2)}) {
                result.routeLow = CDPoint(std::min(result.routeLow.x, p.x), std::min(result.routeLow.y, p.y));
                result.routeHigh = CDPoint(std::max(result.routeHigh.x, p.x), std::max(result.routeHigh.y, p.y));
            }
    }
    return result;
}

// The order matters: a verdict indexes Tally::counts and the printed columns.
enum class Verdict { Right, RightNoted, Told, Wrong };

// Within a mil: an inch format of 3 decimals rounds a metric grid to one.
constexpr double kReach = 1.01;

// What of the load is not as the board was meant; empty when all is.
std::vector<std::string> Faults(const WorkOrder& order, const Loaded& loaded)
{
    const Board& b = order.board;
    std::vector<std::string> faults;
    char text[512];
    CDPoint shift[2];
    for (int s : {0, 1}) {
        const char* name = s == 0 ? "component" : "solder";
        // A side that is missing or made up skips every other check for that side.
        if (b.side[s] != loaded.side[s]) {
            faults.push_back(std::string(name) + " side " + (b.side[s] ? "missing" : "made up"));
            continue;
        }
        if (!b.side[s])
            continue;
        const std::vector<Pad>& meant = b.pads[s];
        const std::vector<Loaded::Pad>& got = loaded.pads[s];
        if (meant.size() != got.size()) {
            std::snprintf(text, sizeof text, "%s side: %zu pads, %zu meant", name, got.size(), meant.size());
            faults.push_back(text);
            continue;
        }
        CDPoint sum(0, 0);
        // Summing got[k] - meant[k] equals the difference of the two sums, so the mean shift does
        // not depend on the order of the loaded pads. For example, pads all moved by (+500, -200)
        // give that shift exactly.
        for (std::size_t k = 0; k < meant.size(); ++k)
            sum = CDPoint(sum.x + got[k].x - meant[k].at.x, sum.y + got[k].y - meant[k].at.y);
        shift[s] = CDPoint(sum.x / double(meant.size()), sum.y / double(meant.size()));
        // Each meant pad, moved by the shift, must have some loaded pad within kReach. The first
        // pad that fails ends the side's checks, so each side adds at most one pad fault.
        for (const Pad& p : meant) {
            const CDPoint at(p.at.x + shift[s].x, p.at.y + shift[s].y);
            const Loaded::Pad* nearest = nullptr;
            double distance = HUGE_VAL;
            for (const Loaded::Pad& f : got)
                if (const double d = std::hypot(f.x - at.x, f.y - at.y); d < distance) {
                    distance = d;
                    nearest = &f;
                }
            if (distance > kReach) {
                std::snprintf(text, sizeof text, "%s side: pad meant at (%.1f, %.1f) is %.1f mil from any", name,
                              p.at.x, p.at.y, distance);
                faults.push_back(text);
                break;
            }
            // Only round pads check size; rectangles loaded as tracks have radius 0.
            if (!p.rect && std::fabs(2.0 * nearest->radius - p.w) > kReach) {
                std::snprintf(text, sizeof text, "%s side: pad at (%.1f, %.1f) of %.1f mil, %.1f meant", name,
                              p.at.x, p.at.y, 2.0 * nearest->radius, p.w);
                faults.push_back(text);
                break;
            }
        }
        // The strokes reach as far as they were drawn.
        if (!b.tracks[s].empty()) {
            CDPoint lowMeant(HUGE_VAL, HUGE_VAL), highMeant(-HUGE_VAL, -HUGE_VAL);
            for (const Track& t : b.tracks[s])
                for (const CDPoint& p : {t.a, t.b}) {
                    lowMeant = CDPoint(std::min(lowMeant.x, p.x), std::min(lowMeant.y, p.y));
                    highMeant = CDPoint(std::max(highMeant.x, p.x), std::max(highMeant.y, p.y));
                }
            CDPoint lowGot(HUGE_VAL, HUGE_VAL), highGot(-HUGE_VAL, -HUGE_VAL);
            for (const auto& t : loaded.records[s].tracks)
                if (t->type == 0)
                    for (const CDPoint p : {CDPoint(t->x1, t->y1), CDPoint(t->x2, t->y2)}) {
                        lowGot = CDPoint(std::min(lowGot.x, p.x), std::min(lowGot.y, p.y));
                        highGot = CDPoint(std::max(highGot.x, p.x), std::max(highGot.y, p.y));
                    }
            if (std::fabs(lowGot.x - lowMeant.x - shift[s].x) > kReach ||
                std::fabs(lowGot.y - lowMeant.y - shift[s].y) > kReach ||
                std::fabs(highGot.x - highMeant.x - shift[s].x) > kReach ||
                std::fabs(highGot.y - highMeant.y - shift[s].y) > kReach) {
                std::snprintf(text, sizeof text, "%s side: tracks span (%.1f, %.1f)-(%.1f, %.1f), meant "
                              "(%.1f, %.1f)-(%.1f, %.1f)", name, lowGot.x - shift[s].x, lowGot.y - shift[s].y,
                              highGot.x - shift[s].x, highGot.y - shift[s].y, lowMeant.x, lowMeant.y,
                              highMeant.x, highMeant.y);
                faults.push_back(text);
            }
        }
    }
    // When the sides already fail, register, holes and outline are not judged.
    if (!faults.empty())
        return faults;
    // Register compares the two sides' shifts. Shifts of (500, 0) and (501.5, 0) are 1.5 mil
    // apart, which exceeds kReach.
    if (b.side[0] && b.side[1] &&
        std::hypot(shift[0].x - shift[1].x, shift[0].y - shift[1].y) > kReach) {
        std::snprintf(text, sizeof text, "sides out of register by (%.1f, %.1f)", shift[0].x - shift[1].x,
                      shift[0].y - shift[1].y);
        faults.push_back(text);
    }
    // Every hole where it was meant against the copper, of its size.
    const CDPoint to = shift[b.side[1] ? 1 : 0];
    std::vector<Pad> holes;
    for (const Pad& p : b.pads[b.side[1] ? 1 : 0])
        if (p.drill > 0)
            holes.push_back(p);
    holes.insert(holes.end(), b.mounts.begin(), b.mounts.end());
    // A wrong count is one fault. Otherwise each meant hole needs a loaded hole within kReach that
    // is of its size, and the first miss ends the check.
    if (holes.size() != loaded.holes.size()) {
        std::snprintf(text, sizeof text, "%zu holes, %zu meant", loaded.holes.size(), holes.size());
        faults.push_back(text);
    } else {
        for (const Pad& h : holes) {
            const CDPoint at(h.at.x + to.x, h.at.y + to.y);
            double distance = HUGE_VAL, diameter = 0;
            for (const Loaded::Hole& got : loaded.holes)
                if (const double d = std::hypot(got.at.x - at.x, got.at.y - at.y); d < distance) {
                    distance = d;
                    diameter = got.diameter;
                }
            if (distance > kReach || std::fabs(diameter - h.drill) > kReach) {
                std::snprintf(text, sizeof text, "hole meant at (%.1f, %.1f) of %.0f mil: nearest %.1f mil off, "
                              "of %.1f mil", h.at.x, h.at.y, h.drill, distance, diameter);
                faults.push_back(text);
                break;
            }
        }
    }
    // The route round the board, or a default outline round copper and holes.
    if (!loaded.route) {
        faults.push_back("no outline");
    } else if (order.route) {
        // The route's box must match the board's edge, moved by the shift used for the holes.
        if (std::fabs(loaded.routeLow.x - b.low.x - to.x) > kReach ||
            std::fabs(loaded.routeLow.y - b.low.y - to.y) > kReach ||
            std::fabs(loaded.routeHigh.x - b.high.x - to.x) > kReach ||
            std::fabs(loaded.routeHigh.y - b.high.y - to.y) > kReach) {
            std::snprintf(text, sizeof text, "route (%.1f, %.1f)-(%.1f, %.1f), meant (%.1f, %.1f)-(%.1f, %.1f)",
                          loaded.routeLow.x - to.x, loaded.routeLow.y - to.y, loaded.routeHigh.x - to.x,
                          loaded.routeHigh.y - to.y, b.low.x, b.low.y, b.high.x, b.high.y);
            faults.push_back(text);
        }
    } else {
        auto inside = [&](const CDPoint& p) {
            // The check is strict, so a pad or hole lying on the default outline counts as left
            // out.
            return p.x > loaded.routeLow.x && p.x < loaded.routeHigh.x && p.y > loaded.routeLow.y &&
                   p.y < loaded.routeHigh.y;
        };
        bool all = true;
        for (int s : {0, 1})
            for (const Loaded::Pad& f : loaded.pads[s])
                all = all && inside(CDPoint(f.x, f.y));
        for (const Loaded::Hole& h : loaded.holes)
            all = all && inside(h.at);
        if (!all)
            faults.push_back("the default outline leaves copper or holes out");
    }
    return faults;
}

// Whether `text` names a file of the work order.
bool NamesAFile(const WorkOrder& order, const std::string& text)
{
    // A message names a file only when it holds the file's full path.
    for (const std::string* path : {&order.component, &order.solder, &order.componentApertures,
                                     &order.solderApertures, &order.drill, &order.routeFile})
        if (!path->empty() && text.find(*path) != std::string::npos)
            return true;
    return false;
}

// A load with no faults is Right when silent and RightNoted when it showed any message. A faulty
// or refused load is Told if any message names one of the order's files; otherwise it is Wrong.
Verdict Judge(const WorkOrder& order, const Loaded& loaded, std::string& why)
{
    bool named = false;
    std::string said;
    for (const std::string& s : loaded.said) {
        // Any message naming a file counts, whether or not it concerns the fault found.
        named = named || NamesAFile(order, s);
        said += "  said: " + s + "\n";
    }
    std::vector<std::string> faults;
    if (!loaded.accepted)
        faults.push_back("refused");
    else
        faults = Faults(order, loaded);
    why.clear();
    for (const std::string& f : faults)
        why += "  " + f + "\n";
    why += said;
    if (faults.empty())
        return loaded.said.empty() ? Verdict::Right : Verdict::RightNoted;
    return named ? Verdict::Told : Verdict::Wrong;
}

struct Tally {
    int counts[4] = {0, 0, 0, 0};
};

class RandomWorkOrders : public ::testing::Test {
protected:
    // Runs count seeds from first. Each order is loaded twice, with automatic file handling and
    // then without, and every verdict is tallied by each factor and by combination. Only Wrong
    // verdicts fail the test, and only when not printing.
    void Run(unsigned first, int count, bool print)
    {
        std::map<std::string, std::map<std::string, Tally>> byFactor;
        std::map<std::string, Tally> byCombination;
        const char* keep = std::getenv("ORDUNE_RANDOM_WORK_ORDERS_KEEP");
        std::string wrongs, told;
        const bool showTold = std::getenv("ORDUNE_RANDOM_WORK_ORDERS_TOLD") != nullptr;
        for (int n = 0; n < count; ++n) {
            const unsigned seed = first + unsigned(n);
            // Each seed's files go in their own folder under the test directory. Its two loads go
            // in "auto" and "plain" below that folder.
            const std::string folder = JoinPath(TestDir(), "order" + std::to_string(seed));
            const WorkOrder order = MakeWorkOrder(seed, folder);
            for (int fileAuto : {1, 0}) {
                const Loaded loaded = Load(order, fileAuto, JoinPath(folder, fileAuto ? "auto" : "plain"));
                std::string why;
                const Verdict v = Judge(order, loaded, why);
                const std::string handling = fileAuto ? "automatic" : "plain";
                const std::pair<const char*, std::string> factors[] = {
                    {"file handling", handling},      {"sides", order.sidesKind},
                    {"copper", order.copperKind},     {"drill", order.drillKind},
                    {"route", order.route ? "route file" : "none"}, {"board", order.placeKind},
                    {"grid", order.board.grid},
                    {"drill format detection", order.drillAutoFormat ? "on" : "off"}};
                for (const auto& [factor, value] : factors)
                    ++byFactor[factor][value].counts[int(v)];
                // The combination takes only the first letter of the copper kind, X or D, so the
                // dialect and unit are not part of it.
                ++byCombination[handling + ", " + order.sidesKind + ", " + order.copperKind.substr(0, 1) + ", " +
                                order.drillKind + ", " + (order.route ? "route" : "no route")]
                      .counts[int(v)];
                if (v == Verdict::Told && showTold)
                    told += "seed " + std::to_string(seed) + ", " + handling + ", " + order.copperKind + ", drill " +
                            order.drillDescribed + ":\n" + why;
                if (v != Verdict::Wrong)
                    continue;
                wrongs += "seed " + std::to_string(seed) + ", " + handling + ", " + order.sidesKind + ", " +
                          order.copperKind + ", drill " + order.drillDescribed + ", " +
                          (order.route ? "route" : "no route") + ", board " + order.placeKind + " on " +
                          order.board.grid + ":\n" + why;
                // With a keep folder, every file of a wrong order is written to files.txt there.
                if (keep) {
                    const std::string to = JoinPath(keep, "order" + std::to_string(seed));
                    std::filesystem::create_directories(to);
                    std::ofstream(JoinPath(to, "files.txt")) << order.texts;
                }
                if (!print)
                    ADD_FAILURE() << "a wrong board loaded in silence, seed " << seed << "\n"
                                  << wrongs << order.texts;
            }
        }
        if (!print)
            return;
        // The columns follow the order of Verdict.
        std::printf("\nright silently | right, with a note | told | WRONG silently\n");
        for (const auto& [factor, values] : byFactor) {
            std::printf("%s:\n", factor.c_str());
            for (const auto& [value, t] : values)
                std::printf("  %-22s %4d %4d %4d %4d\n", value.c_str(), t.counts[0], t.counts[1], t.counts[2],
                            t.counts[3]);
        }
        std::printf("by combination:\n");
        for (const auto& [combination, t] : byCombination)
            std::printf("  %-70s %4d %4d %4d %4d\n", combination.c_str(), t.counts[0], t.counts[1], t.counts[2],
                        t.counts[3]);
        std::printf("%s%s", told.c_str(), wrongs.c_str());
    }
};

}  // namespace

TEST_F(RandomWorkOrders, LoadAsTheirBoardsOrSaySo)
{
    const char* count = std::getenv("ORDUNE_RANDOM_WORK_ORDERS");
    const char* first = std::getenv("ORDUNE_RANDOM_WORK_ORDERS_FIRST");
    // Without ORDUNE_RANDOM_WORK_ORDERS the run loads 12 orders from seed 1 and prints nothing. A
    // count that reads as 0 or less still loads one order.
    Run(first ? unsigned(std::atoi(first)) : 1u, count ? std::max(1, std::atoi(count)) : 12, count != nullptr);
}
