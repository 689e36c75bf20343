// Small random files of every command of both input formats, each file a
// few objects that exercise one command (or a few) with random parameters.
// Each is loaded through the program's import, and then either
//  - it was refused, and the message names the line of the command and the
//    command (by its code or by what it does), or
//  - it was read, and what it made is what the reference makes of it:
//    a Gerber layer's copper is gerbv's picture of the same file (or, where
//    gerbv misreads a command, of the same copper written without it: said
//    at the command), a drill file's holes are the holes the generator
//    meant, as the format defines the commands it wrote. gerbv's own
//    reading of drill files guesses at the number format and leaves out
//    patterns, routed paths and canned cycles, so the drill files are judged
//    against the generator's holes instead.
// Nothing may load silently with copper or holes the reference lacks, or
// without copper or holes the reference has.
//
// The test run reads a few files of each command with fixed seeds;
// ORDUNE_COMMAND_SET_FILES=n reads n of each and prints a table by command
// of the files read as the reference reads them, refused by name, refused
// without the line or the command named, and WRONG (read silently
// otherwise).
//
// Files of the Gerber commands that place and copy objects together
// (blocks in blocks, flashed clear or transformed, copies, polarities,
// transformations) are judged against gerbv's picture of the same copper
// written plainly; ORDUNE_GERBER_COMBINATIONS=n reads n of them and prints
// a table by construct.
#include "document/fresh_program.h"
#include "document/velm_doc.h"
#include "import_qt/gerber_cases.h"
#include "platform/paths.h"
#include "platform/program_objects.h"
#include "records/board_records.h"
#include "settings/default_files.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/language.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace gerber_cases;

// ---------------------------------------------------------------- Gerber

class CGerberMaker {
public:
    CGerberMaker(unsigned seed, bool metric) : random(seed), metric(metric)
    {
        intDigits = metric ? 3 : 2;
        decDigits = metric ? 4 : 5;
    }

    double U(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); }
    int Pick(int n) { return int(random() % unsigned(n)); }
    double X() { return U(kLow, kHigh); }

    // A length in mil as the file's units.
    double Units(double mil) const { return metric ? mil * 0.0254 : mil / 1000.0; }
    long long Integer(double mil) const { return std::llround(Units(mil) * std::pow(10.0, decDigits)); }

    // A coordinate number in the file's zero omission.
    std::string Number(long long n) const
    {
        std::string digits = std::to_string(n < 0 ? -n : n);
        const std::string sign = n < 0 ? "-" : "";
        const std::size_t width = std::size_t(intDigits + decDigits);
        if (zeros == 'L')
            return sign + digits;
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), '0');
        if (zeros == 'T') {
            while (digits.size() > 1 && digits.back() == '0')
                digits.pop_back();
        }
        return sign + digits;
    }

    std::string XY(double x, double y)
    {
        const long long ix = Integer(x), iy = Integer(y);
        std::string s = "X" + Number(incremental ? ix - lastX : ix) + "Y" + Number(incremental ? iy - lastY : iy);
        lastX = ix;
        lastY = iy;
        return s;
    }
    // A position in mil as the file gives it.
    double Q(double mil) const
    {
        const double n = double(Integer(mil)) / std::pow(10.0, decDigits);
        return metric ? n / 0.0254 : n * 1000.0;
    }
    std::string IJ(double i, double j) const { return "I" + Number(Integer(i)) + "J" + Number(Integer(j)); }

    // A size of an aperture or a macro in the file's units.
    std::string Size(double mil) const
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.5f", Units(mil));
        return text;
    }

    std::string Format() const
    {
        const std::string digits = std::to_string(intDigits) + std::to_string(decDigits);
        return std::string("%FS") + zeros + (incremental ? "I" : "A") + "X" + digits + "Y" + digits + "*%\n";
    }

    // The file: a comment, the format and unit, the standard apertures
    // D10 to D14, the command's own header and its body.
    std::string Text() const
    {
        std::ostringstream t;
        t << "G04 command set*\n" << before << (fs.empty() ? Format() : fs)
          << (mo.empty() ? (metric ? "%MOMM*%\n" : "%MOIN*%\n") : mo) << "%ADD10C," << Size(10) << "*%\n%ADD11C,"
          << Size(d11) << "*%\n%ADD12R," << Size(r12w) << "X" << Size(r12h) << "*%\n%ADD13O," << Size(o13w) << "X"
          << Size(o13h) << "*%\n%ADD14P," << Size(p14) << "X" << p14n << "*%\n"
          << head.str() << body.str() << end;
        return t.str();
    }

    // A few pads and a track of the standard apertures around the command.
    void Company()
    {
        for (int k = Pick(3); k > 0; --k)
            body << "D" << 10 + Pick(5) << "*\n" << XY(X(), X()) << "D03*\n";
        if (Pick(2)) {
            body << "D" << (Pick(2) ? 10 : 11) << "*\n" << XY(X(), X()) << "D02*\n" << XY(X(), X()) << "D01*\n";
        }
    }

    std::mt19937 random;
    bool metric;
    int intDigits, decDigits;
    char zeros = 'L';
    bool incremental = false;
    long long lastX = 0, lastY = 0;
    std::string before, fs, mo, end = "M02*\n";
    double d11 = U(20, 60), r12w = U(20, 80), r12h = U(20, 80), o13w = U(20, 80), o13h = U(20, 80), p14 = U(30, 90);
    int p14n = 3 + Pick(10);
    std::ostringstream head, body;
};

// A number as a macro or aperture parameter.
std::string Decimal(double v, int places = 4)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", places, v);
    return text;
}

using GerberMake = std::function<void(CGerberMaker&, CGerberCase&)>;

// The arc of `radius` about `c` from angle `a1` sweeping `sweep` degrees
// (positive counterclockwise), written for the quadrant mode `multi`.
void WriteArc(CGerberMaker& g, CDPoint c, double radius, double a1, double sweep, bool multi)
{
    const double r1 = a1 * M_PI / 180, r2 = (a1 + sweep) * M_PI / 180;
    const CDPoint s(c.x + radius * std::cos(r1), c.y + radius * std::sin(r1));
    const CDPoint e(c.x + radius * std::cos(r2), c.y + radius * std::sin(r2));
    g.body << g.XY(s.x, s.y) << "D02*\n" << (multi ? "G75*\n" : "G74*\n") << (sweep > 0 ? "G03" : "G02")
           << g.XY(e.x, e.y);
    if (multi)
        g.body << g.IJ(c.x - s.x, c.y - s.y);
    else
        g.body << g.IJ(std::fabs(c.x - s.x), std::fabs(c.y - s.y));
    g.body << "D01*\nG01*\n";
}

// A macro of one primitive (or a few) flashed at random places, dark.
// `gerbvForm`, where given, is the same shape as gerbv draws it right.
void FlashMacro(CGerberMaker& g, CGerberCase& c, const std::string& macro, const std::string& gerbvForm = "")
{
    g.head << "%AMM1*" << macro << "*%\n%ADD20M1*%\n";
    g.body << "D20*\n";
    for (int k = 1 + g.Pick(3); k > 0; --k)
        g.body << g.XY(g.X(), g.X()) << "D03*\n";
    if (!gerbvForm.empty()) {
        c.swapFrom = "%AMM1*" + macro + "*%";
        c.swapTo = "%AMM1*" + gerbvForm + "*%";
    }
    c.markers = {"%AM"};
}

// `p` turned by `degrees` about the origin.
CDPoint Turned(CDPoint p, double degrees)
{
    const double a = degrees * M_PI / 180;
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}

double Rotation(CGerberMaker& g) { return g.Pick(3) ? std::round(g.U(0, 3600)) / 10 : 0; }

// The standard apertures of `g` in a plain reference layer of inch and six
// decimals, which gerbv reads as the format means it.
CGerberMaker PlainReference(const CGerberMaker& g)
{
    CGerberMaker r(0, false);
    r.d11 = g.d11, r.r12w = g.r12w, r.r12h = g.r12h, r.o13w = g.o13w, r.o13h = g.o13h, r.p14 = g.p14;
    r.p14n = g.p14n;
    r.intDigits = 3, r.decDigits = 6;
    return r;
}

// Flashes of rectangles and obrounds and strokes of circles under one
// aperture transformation: LM mirrors, LR rotates, LS scales each aperture
// about its own origin, the coordinates stay. gerbv leaves them out; it is
// given each flash as a macro of the transformed shape and each stroke with
// the scaled circle.
void TransformedApertures(CGerberMaker& g, CGerberCase& c, const std::string& which)
{
    bool mirrorX = false, mirrorY = false;
    double angle = 0, scale = 1;
    std::string param;
    if (which == "LM") {
        const int m = g.Pick(3);
        mirrorX = m != 1, mirrorY = m != 0;
        param = m == 0 ? "%LMX*%" : m == 1 ? "%LMY*%" : "%LMXY*%";
    } else if (which == "LR") {
        angle = g.U(1, 359);
        param = "%LR" + Decimal(angle, 2) + "*%";
    } else {
        scale = g.U(0.3, 2.5);
        param = "%LS" + Decimal(scale, 3) + "*%";
    }
    // An outline of an L shape, which shows a mirror.
    g.head << "%AMLSHAPE*4,1,6,0,0," << g.Size(60) << ",0," << g.Size(60) << "," << g.Size(20) << "," << g.Size(20)
           << "," << g.Size(20) << "," << g.Size(20) << "," << g.Size(50) << ",0," << g.Size(50) << ",0,0,0*%\n"
           << "%ADD20LSHAPE*%\n";
    CGerberMaker r = PlainReference(g);
    auto apply = [&](CDPoint p) {
        if (mirrorX)
            p.x = -p.x;
        if (mirrorY)
            p.y = -p.y;
        const double a = angle * M_PI / 180;
        return CDPoint((p.x * std::cos(a) - p.y * std::sin(a)) * scale, (p.x * std::sin(a) + p.y * std::cos(a)) * scale);
    };
    auto point = [&](CDPoint p) {
        const CDPoint q = apply(p);
        return r.Size(q.x) + "," + r.Size(q.y);
    };
    g.body << param << "\n";
    int code = 50;
    for (int k = 2 + g.Pick(4); k > 0; --k) {
        const double x = g.Q(g.X()), y = g.Q(g.X());
        const int shape = g.Pick(4);
        std::ostringstream macro;
        if (shape == 0) {   // the rectangle
            g.body << "D12*\n" << g.XY(x, y) << "D03*\n";
            const double w = g.r12w / 2, h = g.r12h / 2;
            macro << "4,1,4," << point({-w, -h}) << "," << point({w, -h}) << "," << point({w, h}) << ","
                  << point({-w, h}) << "," << point({-w, -h}) << ",0";
        } else if (shape == 1) {   // the obround
            g.body << "D13*\n" << g.XY(x, y) << "D03*\n";
            const double w = g.o13w, h = g.o13h, d = std::min(w, h);
            const CDPoint e = w >= h ? CDPoint((w - h) / 2, 0) : CDPoint(0, (h - w) / 2);
            macro << "20,1," << r.Size(d * scale) << "," << point({-e.x, -e.y}) << "," << point(e) << ",0*1,1,"
                  << r.Size(d * scale) << "," << point({-e.x, -e.y}) << "*1,1," << r.Size(d * scale) << ","
                  << point(e);
        } else if (shape == 2) {   // the L
            g.body << "D20*\n" << g.XY(x, y) << "D03*\n";
            macro << "4,1,6,0,0," << point({60, 0}) << "," << point({60, 20}) << "," << point({20, 20}) << ","
                  << point({20, 50}) << "," << point({0, 50}) << ",0,0,0";
        } else {   // a stroke of a circle
            const double x2 = g.Q(g.X()), y2 = g.Q(g.X());
            g.body << "D11*\n" << g.XY(x, y) << "D02*\n" << g.XY(x2, y2) << "D01*\n";
            r.head << "%ADD" << code << "C," << r.Size(g.d11 * scale) << "*%\n";
            r.body << "D" << code++ << "*\n" << r.XY(x, y) << "D02*\n" << r.XY(x2, y2) << "D01*\n";
            continue;
        }
        r.head << "%AMT" << code << "*" << macro.str() << "*%\n%ADD" << code << "T" << code << "*%\n";
        r.body << "D" << code++ << "*\n" << r.XY(x, y) << "D03*\n";
    }
    c.reference = r.Text();
    c.markers = {"%" + which};
}

// Arcs whose end lies off the circle about the centre given from the
// start: no arc can join the two, and the file is refused by name, or
// drawn as gerbv draws it.
void ArcsEndingOffTheCircle(CGerberMaker& g, CGerberCase& c, bool multi)
{
    g.body << "D10*\n";
    const double r = g.U(50, 300);
    const CDPoint centre(g.U(kLow + r, kHigh - r), g.U(kLow + r, kHigh - r));
    const double a1 = multi ? g.U(0, 360) : 90 * g.Pick(4) + g.U(1, 30), sweep = multi ? g.U(30, 300) : g.U(20, 55);
    const double r1 = a1 * M_PI / 180, r2 = (a1 + sweep) * M_PI / 180, off = r * g.U(0.2, 0.6) * (g.Pick(2) ? 1 : -1);
    const CDPoint s(centre.x + r * std::cos(r1), centre.y + r * std::sin(r1));
    const CDPoint e(centre.x + (r + off) * std::cos(r2), centre.y + (r + off) * std::sin(r2));
    g.body << g.XY(s.x, s.y) << "D02*\n" << (multi ? "G75*\n" : "G74*\n") << "G03" << g.XY(e.x, e.y)
           << (multi ? g.IJ(centre.x - s.x, centre.y - s.y) : g.IJ(std::fabs(centre.x - s.x), std::fabs(centre.y - s.y)))
           << "D01*\nG01*\n";
    c.names = {"arc"};
    c.markers = {"G03"};
}

// The commands of the Gerber format with what a file of each holds.
const std::vector<std::pair<std::string, GerberMake>>& GerberCommands()
{
    static const std::vector<std::pair<std::string, GerberMake>> commands = {
        {"G01", [](CGerberMaker& g, CGerberCase& c) {
             g.body << "D" << (g.Pick(2) ? 10 : 11) << "*\n" << g.XY(g.X(), g.X()) << "D02*\n";
             for (int k = 1 + g.Pick(4); k > 0; --k)
                 g.body << (g.Pick(2) ? "G01" : "") << g.XY(g.X(), g.X()) << "D01*\n";
             c.markers = {"D01"};
         }},
        {"G02 G03 G75", [](CGerberMaker& g, CGerberCase& c) {
             g.body << "D" << (g.Pick(2) ? 10 : 11) << "*\n";
             for (int k = 1 + g.Pick(3); k > 0; --k) {
                 const double r = g.U(20, 300);
                 const double sweep = g.Pick(4) == 0 ? (g.Pick(2) ? 360 : -360) : g.U(-359, 359);
                 WriteArc(g, {g.U(kLow + r, kHigh - r), g.U(kLow + r, kHigh - r)}, r, g.U(0, 360), sweep, true);
             }
             c.markers = {"G02", "G03", "G75"};
         }},
        {"G74", [](CGerberMaker& g, CGerberCase& c) {
             g.body << "D" << (g.Pick(2) ? 10 : 11) << "*\n";
             for (int k = 1 + g.Pick(3); k > 0; --k) {
                 const double r = g.U(10, 300), sweep = g.U(3, 87), from = 90 * g.Pick(4) + 1 + g.U(0, 87 - sweep);
                 const bool ccw = g.Pick(2);
                 WriteArc(g, {g.U(kLow + r, kHigh - r), g.U(kLow + r, kHigh - r)}, r, ccw ? from : from + sweep,
                          ccw ? sweep : -sweep, false);
             }
             c.markers = {"G74"};
         }},
        {"G36 G37", [](CGerberMaker& g, CGerberCase& c) {
             for (int k = 1 + g.Pick(2); k > 0; --k) {
                 g.body << "G36*\n";
                 for (int n = 1 + g.Pick(3); n > 0; --n) {
                     const double x = g.U(kLow, 600), y = g.U(kLow, 600), w = g.U(30, 300), h = g.U(30, 300);
                     g.body << g.XY(x, y) << "D02*\nG01" << g.XY(x + w, y) << "D01*\n";
                     if (g.Pick(2))
                         g.body << "G75*\nG03" << g.XY(x + w, y + h) << g.IJ(0, h / 2) << "D01*\nG01*\n";
                     else
                         g.body << g.XY(x + w, y + h) << "D01*\n";
                     g.body << g.XY(x + g.U(0, w), y + h + g.U(-20, 20)) << "D01*\n" << g.XY(x, y) << "D01*\n";
                 }
                 g.body << "G37*\n";
             }
             c.markers = {"G36", "G37"};
         }},
        {"D01 D02 D03 modal", [](CGerberMaker& g, CGerberCase& c) {
             // A coordinate without an operation repeats the operation
             // before it.
             g.body << "D" << (g.Pick(2) ? 10 : 11) << "*\n" << g.XY(g.X(), g.X()) << "D02*\n"
                    << g.XY(g.X(), g.X()) << "D01*\n";
             for (int k = 1 + g.Pick(3); k > 0; --k)
                 g.body << g.XY(g.X(), g.X()) << "*\n";
             g.body << "D" << 11 + g.Pick(4) << "*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             for (int k = 1 + g.Pick(3); k > 0; --k)
                 g.body << g.XY(g.X(), g.X()) << "*\n";
             c.markers = {"D0"};
         }},
        {"FS", [](CGerberMaker& g, CGerberCase& c) {
             g.zeros = g.Pick(2) ? 'L' : 'T';
             g.intDigits = (g.metric ? 2 : 1) + g.Pick(4);
             g.decDigits = (g.metric ? 3 : 3) + g.Pick(4);
             g.Company();
             g.body << "D11*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             c.markers = {"%FS"};
         }},
        {"FS incremental", [](CGerberMaker& g, CGerberCase& c) {
             g.zeros = g.Pick(2) ? 'L' : 'T';
             g.incremental = true;
             g.Company();
             g.body << "D11*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             c.markers = {"%FS"};
         }},
        {"MO", [](CGerberMaker& g, CGerberCase& c) {
             g.Company();
             g.body << "D12*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             c.markers = {"%MO"};
         }},
        {"AD C R O P", [](CGerberMaker& g, CGerberCase& c) {
             // Every standard aperture, some with a round hole.
             for (int d = 20; d < 24; ++d) {
                 const double a = g.U(30, 120), b = g.U(30, 120);
                 const double hole = g.Pick(2) ? g.U(5, std::min(a, b) * 0.4) : 0;
                 std::string shape = d == 20   ? "C," + g.Size(a)
                                     : d == 21 ? "R," + g.Size(a) + "X" + g.Size(b)
                                     : d == 22 ? "O," + g.Size(a) + "X" + g.Size(b)
                                               : "P," + g.Size(a) + "X" + std::to_string(3 + g.Pick(10)) +
                                                     (hole > 0 || g.Pick(2) ? "X" + Decimal(g.U(0, 360), 1) : "");
                 g.head << "%ADD" << d << shape << (hole > 0 ? "X" + g.Size(hole) : "") << "*%\n";
             }
             for (int k = 2 + g.Pick(4); k > 0; --k)
                 g.body << "D" << 20 + g.Pick(4) << "*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             // Strokes of the solid circle and rectangle.
             g.head << "%ADD24C," << g.Size(g.U(5, 40)) << "*%\n%ADD25R," << g.Size(g.U(5, 40)) << "X"
                    << g.Size(g.U(5, 40)) << "*%\n";
             for (int k = g.Pick(3); k > 0; --k)
                 g.body << "D" << 24 + g.Pick(2) << "*\n" << g.XY(g.X(), g.X()) << "D02*\n" << g.XY(g.X(), g.X())
                        << "D01*\n";
             c.markers = {"%ADD"};
         }},
        {"AM 1 circle", [](CGerberMaker& g, CGerberCase& c) {
             // gerbv does not turn a circle's centre about the macro's
             // origin: it is given the centre turned.
             const double d = g.U(10, 100), a = Rotation(g);
             const CDPoint at(g.U(-40, 40), g.U(-40, 40)), turned = Turned(at, a);
             FlashMacro(g, c, "1,1," + g.Size(d) + "," + g.Size(at.x) + "," + g.Size(at.y) + "," + Decimal(a, 1),
                        "1,1," + g.Size(d) + "," + g.Size(turned.x) + "," + g.Size(turned.y));
         }},
        {"AM 20 vector line", [](CGerberMaker& g, CGerberCase& c) {
             FlashMacro(g, c, "20,1," + g.Size(g.U(5, 40)) + "," + g.Size(g.U(-60, 60)) + "," + g.Size(g.U(-60, 60)) +
                                  "," + g.Size(g.U(-60, 60)) + "," + g.Size(g.U(-60, 60)) + "," + Decimal(Rotation(g), 1));
         }},
        {"AM 21 center line", [](CGerberMaker& g, CGerberCase& c) {
             FlashMacro(g, c, "21,1," + g.Size(g.U(5, 100)) + "," + g.Size(g.U(5, 100)) + "," + g.Size(g.U(-40, 40)) +
                                  "," + g.Size(g.U(-40, 40)) + "," + Decimal(Rotation(g), 1));
         }},
        {"AM 4 outline", [](CGerberMaker& g, CGerberCase& c) {
             const int n = 3 + g.Pick(6);
             // A star-free outline: corners in angle order about the centre.
             std::vector<double> angles;
             for (int k = 0; k < n; ++k)
                 angles.push_back(2 * M_PI * (k + g.U(0, 0.5)) / n);
             std::string m = "4,1," + std::to_string(n);
             std::string start;
             for (std::size_t k = 0; k < angles.size(); ++k) {
                 const double r = g.U(15, 70);
                 const std::string p = g.Size(r * std::cos(angles[k])) + "," + g.Size(r * std::sin(angles[k]));
                 if (k == 0)
                     start = p;
                 m += "," + p;
             }
             m += "," + start + "," + Decimal(Rotation(g), 1);
             FlashMacro(g, c, m);
         }},
        {"AM 5 polygon", [](CGerberMaker& g, CGerberCase& c) {
             // gerbv turns a polygon about its own centre, not about the
             // macro's origin: it is given the centre turned.
             const int n = 3 + g.Pick(10);
             const double d = g.U(20, 120), a = Rotation(g);
             const CDPoint at(g.U(-40, 40), g.U(-40, 40)), turned = Turned(at, a);
             const std::string head = "5,1," + std::to_string(n) + ",";
             FlashMacro(g, c, head + g.Size(at.x) + "," + g.Size(at.y) + "," + g.Size(d) + "," + Decimal(a, 1),
                        head + g.Size(turned.x) + "," + g.Size(turned.y) + "," + g.Size(d) + "," + Decimal(a, 1));
         }},
        {"AM 6 moire", [](CGerberMaker& g, CGerberCase& c) {
             // gerbv draws no picture of a moire: it is given the rings
             // as circles, each cleared inside, and the cross hair as two
             // centre lines.
             const double outer = g.U(60, 150), ring = g.U(4, 12), gap = g.U(4, 12);
             const int rings = 1 + g.Pick(std::max(1, int(outer / (2 * (ring + gap)))));
             // Cross hairs of 4 mil and more: a part of an area thinner than
             // the fill's 3-mil strokes stays unfilled, as the program says.
             const double cross = g.U(4, 8), length = g.U(outer, outer * 1.2), a = Rotation(g);
             const CDPoint at(g.U(-20, 20), g.U(-20, 20)), turned = Turned(at, a);
             std::string form;
             for (int k = 0; k < rings; ++k) {
                 const double d = outer - 2 * k * (ring + gap);
                 form += "1,1," + g.Size(d) + "," + g.Size(turned.x) + "," + g.Size(turned.y) + "*";
                 if (d - 2 * ring > 0)
                     form += "1,0," + g.Size(d - 2 * ring) + "," + g.Size(turned.x) + "," + g.Size(turned.y) + "*";
             }
             const std::string centre = g.Size(at.x) + "," + g.Size(at.y) + "," + Decimal(a, 1);
             form += "21,1," + g.Size(length) + "," + g.Size(cross) + "," + centre + "*21,1," + g.Size(cross) + "," +
                     g.Size(length) + "," + centre;
             FlashMacro(g, c, "6," + g.Size(at.x) + "," + g.Size(at.y) + "," + g.Size(outer) + "," + g.Size(ring) +
                                  "," + g.Size(gap) + "," + std::to_string(rings) + "," + g.Size(cross) + "," +
                                  g.Size(length) + "," + Decimal(a, 1),
                        form);
         }},
        {"AM 7 thermal", [](CGerberMaker& g, CGerberCase& c) {
             // gerbv leaves out some thermals and turns others about their
             // own centre: it is given the ring as two circles and the gaps
             // as cleared centre lines.
             const double outer = g.U(40, 150), inner = g.U(outer * 0.4, outer * 0.8), gap = g.U(3, inner * 0.5);
             const double a = Rotation(g);
             const CDPoint at(g.U(-20, 20), g.U(-20, 20)), turned = Turned(at, a);
             const std::string centre = g.Size(at.x) + "," + g.Size(at.y) + "," + Decimal(a, 1);
             const std::string form = "1,1," + g.Size(outer) + "," + g.Size(turned.x) + "," + g.Size(turned.y) +
                                      "*1,0," + g.Size(inner) + "," + g.Size(turned.x) + "," + g.Size(turned.y) +
                                      "*21,0," + g.Size(outer * 1.2) + "," + g.Size(gap) + "," + centre + "*21,0," +
                                      g.Size(gap) + "," + g.Size(outer * 1.2) + "," + centre;
             FlashMacro(g, c, "7," + centre.substr(0, centre.rfind(',')) + "," + g.Size(outer) + "," + g.Size(inner) +
                                  "," + g.Size(gap) + "," + Decimal(a, 1),
                        form);
         }},
        {"AM exposure off", [](CGerberMaker& g, CGerberCase& c) {
             const double r = g.U(40, 120);
             FlashMacro(g, c, "1,1," + g.Size(r) + ",0,0*" +
                                  (g.Pick(2) ? "1,0," + g.Size(g.U(5, r * 0.8)) + ",0,0"
                                             : "21,0," + g.Size(g.U(5, r)) + "," + g.Size(g.U(3, 20)) + ",0,0," +
                                                   Decimal(Rotation(g), 1)));
         }},
        {"AM variables", [](CGerberMaker& g, CGerberCase& c) {
             // Parameters, an assignment and the four operations.
             const double a = g.U(20, 60), b = g.U(5, 20);
             g.head << "%AMV1*$4=$1x2-$2*1,1,$4,0,0*21,1,$1+$2/2,$2,$3-" << g.Size(10) << ",0,$3x10*"
                    << "20,1,$2,0,0,$1,$1,-$3*%\n%ADD20V1," << g.Size(a) << "X" << g.Size(b) << "X" << g.Size(g.U(0, 2))
                    << "*%\n";
             g.body << "D20*\n";
             for (int k = 1 + g.Pick(3); k > 0; --k)
                 g.body << g.XY(g.X(), g.X()) << "D03*\n";
             c.markers = {"%AM", "$"};
         }},
        {"AM stroke", [](CGerberMaker& g, CGerberCase& c) {
             // A stroke of a macro aperture: gerbv draws nothing there, and
             // the format gives no shape a macro sweeps, so the file must be
             // refused or warned of by name.
             FlashMacro(g, c, "1,1," + g.Size(g.U(10, 40)) + ",0,0");
             g.body << g.XY(g.X(), g.X()) << "D02*\n" << g.XY(g.X(), g.X()) << "D01*\n";
             c.unknowable = true;
             c.names = {"macro", "D20", "stroke"};
             c.markers = {"D01"};
         }},
        {"AB", [](CGerberMaker& g, CGerberCase& c) {
             // A block of a few pads, flashed at several places; gerbv
             // does not know blocks, and is given the pads themselves.
             std::vector<std::pair<int, CDPoint>> pads;
             for (int k = 1 + g.Pick(3); k > 0; --k)
                 pads.push_back({10 + g.Pick(5), {g.Q(g.U(-80, 80)), g.Q(g.U(-80, 80))}});
             g.body << "%ABD30*%\n";
             for (auto& [d, p] : pads)
                 g.body << "D" << d << "*\n" << g.XY(p.x, p.y) << "D03*\n";
             g.body << "%AB*%\nD30*\n";
             std::vector<CDPoint> at;
             for (int k = 1 + g.Pick(3); k > 0; --k) {
                 at.push_back({g.Q(g.U(200, 800)), g.Q(g.U(200, 800))});
                 g.body << g.XY(at.back().x, at.back().y) << "D03*\n";
             }
             CGerberMaker r = PlainReference(g);
             for (const CDPoint& o : at)
                 for (auto& [d, p] : pads)
                     r.body << "D" << d << "*\n" << r.XY(o.x + p.x, o.y + p.y) << "D03*\n";
             c.reference = r.Text();
             c.markers = {"%AB"};
         }},
        {"LM", [](CGerberMaker& g, CGerberCase& c) { TransformedApertures(g, c, "LM"); }},
        {"LR", [](CGerberMaker& g, CGerberCase& c) { TransformedApertures(g, c, "LR"); }},
        {"LS", [](CGerberMaker& g, CGerberCase& c) { TransformedApertures(g, c, "LS"); }},
        {"G74 end off circle", [](CGerberMaker& g, CGerberCase& c) { ArcsEndingOffTheCircle(g, c, false); }},
        {"G75 end off circle", [](CGerberMaker& g, CGerberCase& c) { ArcsEndingOffTheCircle(g, c, true); }},
        {"SR", [](CGerberMaker& g, CGerberCase& c) {
             g.body << "%SRX" << 1 + g.Pick(3) << "Y" << 1 + g.Pick(3) << "I" << Decimal(g.Units(g.U(100, 250)), 4)
                    << "J" << Decimal(g.Units(g.U(100, 250)), 4) << "*%\n";
             for (int k = 1 + g.Pick(3); k > 0; --k)
                 g.body << "D" << 10 + g.Pick(5) << "*\n" << g.XY(g.U(kLow, 350), g.U(kLow, 350)) << "D03*\n";
             g.body << "%SR*%\n";
             c.names = {"step and repeat", "SR"};
             c.markers = {"%SR"};
         }},
        {"LP", [](CGerberMaker& g, CGerberCase& c) {
             g.body << "G36*\n" << g.XY(200, 200) << "D02*\nG01" << g.XY(800, 200) << "D01*\n" << g.XY(800, 800)
                    << "D01*\n" << g.XY(200, 800) << "D01*\n" << g.XY(200, 200) << "D01*\nG37*\n%LPC*%\n";
             // What is cleared stays well inside the pour: a strip of it
             // thinner than the fill's 3-mil strokes stays unfilled, as the
             // program says.
             for (int k = 1 + g.Pick(4); k > 0; --k)
                 g.body << "D" << 10 + g.Pick(5) << "*\n" << g.XY(g.U(300, 700), g.U(300, 700)) << "D03*\n";
             g.body << "D11*\n" << g.XY(g.U(300, 700), g.U(300, 700)) << "D02*\n" << g.XY(g.U(300, 700), g.U(300, 700))
                    << "D01*\n%LPD*%\n";
             for (int k = g.Pick(3); k > 0; --k)
                 g.body << "D" << 10 + g.Pick(5) << "*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             c.markers = {"%LP"};
         }},
        {"TF TA TO TD G04", [](CGerberMaker& g, CGerberCase& c) {
             g.before = "%TF.GenerationSoftware,Made,Here,1*%\n%TF.FileFunction,Copper,L1,Top*%\n";
             g.head << "%TA.AperFunction,ComponentPad*%\n%ADD20C," << g.Size(g.U(20, 80)) << "*%\n%TD.AperFunction*%\n";
             g.body << "G04 a comment X1Y1D03*\n%TO.N,GND*%\n%TO.C,R1*%\nD20*\n" << g.XY(g.X(), g.X()) << "D03*\n%TD*%\n";
             g.Company();
             c.markers = {"%T", "G04"};
         }},
        {"M02", [](CGerberMaker& g, CGerberCase& c) {
             // What follows the end is no part of the image.
             g.Company();
             g.body << "D11*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             g.end = "M02*\nD11*\n" + g.XY(g.X(), g.X()) + "D03*\n";
             c.markers = {"M02"};
         }},
        {"IP", [](CGerberMaker& g, CGerberCase& c) {
             g.before = g.Pick(2) ? "%IPPOS*%\n" : "%IPNEG*%\n";
             g.Company();
             g.body << "D11*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             c.names = {"IP", "invert"};
             c.markers = {"%IP"};
         }},
        {"image parameters", [](CGerberMaker& g, CGerberCase& c) {
             // OF, MI, SF, IR, AS and KO: neutral values, or ones that
             // change the image.
             const bool change = g.Pick(2);
             std::string p;
             switch (g.Pick(6)) {
             case 0: p = change ? "%OFA" + Decimal(g.Units(g.U(10, 100)), 3) + "B0*%" : "%OFA0B0*%"; c.names = {"OF"}; break;
             case 1: p = change ? "%MIA1B0*%" : "%MIA0B0*%"; c.names = {"MI"}; break;
             case 2: p = change ? "%SFA1.5B1.5*%" : "%SFA1B1*%"; c.names = {"SF"}; break;
             case 3: p = change ? "%IR90*%" : "%IR0*%"; c.names = {"IR"}; break;
             case 4: p = change ? "%ASAYBX*%" : "%ASAXBY*%"; c.names = {"AS"}; break;
             default: p = change ? "%KOC*%" : "%KO*%"; c.names = {"KO"}; break;
             }
             g.before = p + "\n";
             g.Company();
             g.body << "D11*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             c.markers = {p.substr(0, 3)};
         }},
        {"LN IN", [](CGerberMaker& g, CGerberCase& c) {
             g.before = "%INBOARD*%\n";
             g.body << "%LNTOP*%\n";
             g.Company();
             g.body << "D11*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             c.markers = {"%LN", "%IN"};
         }},
        {"G54 G55", [](CGerberMaker& g, CGerberCase& c) {
             for (int k = 1 + g.Pick(3); k > 0; --k)
                 g.body << "G54D" << 10 + g.Pick(5) << "*\n" << (g.Pick(2) ? "G55" : "") << g.XY(g.X(), g.X())
                        << "D03*\n";
             g.body << "G54D11*\n" << g.XY(g.X(), g.X()) << "D02*\n" << g.XY(g.X(), g.X()) << "D01*\n";
             c.markers = {"G54", "G55"};
         }},
        {"G70 G71", [](CGerberMaker& g, CGerberCase& c) {
             g.mo = g.metric ? "G71*\n" : "G70*\n";
             g.Company();
             g.body << "D12*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             c.markers = {"G70", "G71"};
         }},
        {"G90", [](CGerberMaker& g, CGerberCase& c) {
             g.body << "G90*\n";
             g.Company();
             g.body << "D11*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             c.markers = {"G90"};
         }},
        {"G91", [](CGerberMaker& g, CGerberCase& c) {
             g.body << "G91*\n";
             g.incremental = true;
             g.Company();
             g.body << "D11*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             c.markers = {"G91"};
         }},
        {"M00 M01", [](CGerberMaker& g, CGerberCase& c) {
             // M01 stops nothing; M00 ends the program as M02 does.
             g.Company();
             g.body << "M01*\nD11*\n" << g.XY(g.X(), g.X()) << "D03*\n";
             if (g.Pick(2))
                 g.end = "M00*\nD11*\n" + g.XY(g.X(), g.X()) + "D03*\nM02*\n";
             c.markers = {"M00", "M01"};
         }},
    };
    return commands;
}

class CommandSet : public GeneratedGerberTest {
protected:
    // How many files of each command, and whether this is the long run.
    static int FilesPerCommand(bool& large)
    {
        const char* count = std::getenv("ORDUNE_COMMAND_SET_FILES");
        large = count != nullptr;
        return large ? std::max(1, std::atoi(count)) : 3;
    }

    Verdict JudgeGerber(const std::string& command, unsigned seed, std::string& said)
    {
        CGerberMaker g(seed * 7919u + unsigned(std::hash<std::string>()(command)), seed % 2 == 0);
        CGerberCase c;
        c.names = {command.substr(0, 2)};
        for (const auto& [name, make] : GerberCommands())
            if (name == command)
                make(g, c);
        c.text = g.Text();
        std::string stem = command + "_" + std::to_string(seed);
        std::replace(stem.begin(), stem.end(), ' ', '_');
        const std::string path = JoinPath(TestDir(), stem + ".gbr");
        std::ofstream(path, std::ios::binary) << c.text;
        if (!c.swapFrom.empty()) {
            c.reference = c.text;
            c.reference.replace(c.reference.find(c.swapFrom), c.swapFrom.size(), c.swapTo);
        }
        std::string reference = path;
        if (!c.reference.empty()) {
            reference = JoinPath(TestDir(), stem + "_reference.gbr");
            std::ofstream(reference, std::ios::binary) << c.reference;
        }
        if (const char* dir = std::getenv("ORDUNE_GERBV_DIFF_DIR"))
            std::ofstream(JoinPath(dir, stem + ".gbr"), std::ios::binary) << c.text;

        return JudgeGerberFile(*doc, path, reference, c, stem, said);
    }

};

// ORDUNE_COMMAND_SET_ONLY=text runs only the commands whose name holds it.
bool Chosen(const std::string& command)
{
    const char* only = std::getenv("ORDUNE_COMMAND_SET_ONLY");
    return !only || command.find(only) != std::string::npos;
}

TEST_F(CommandSet, EveryGerberCommandIsDrawnAsGerbvDrawsItOrRefusedByName)
{
    bool large = false;
    const int files = FilesPerCommand(large);
    std::map<std::string, Tally> tallies;
    for (const auto& [command, make] : GerberCommands()) {
        if (!Chosen(command))
            continue;
        for (int seed = 1; seed <= files; ++seed) {
            std::string said;
            const Verdict v = JudgeGerber(command, unsigned(seed), said);
            Count(tallies[command], v, said);
            if (!large) {
                EXPECT_TRUE(v == Verdict::AsReference || v == Verdict::RefusedByName)
                    << command << " seed " << seed << ": " << said;
            }
        }
    }
    if (large)
        PrintTable("Gerber commands", tallies);
}


// ---------------------------------------------------------------- Gerber commands together

// A linear map of the plane, the test's own: x' = a x + b y, y' = c x + d y.
struct CLinear {
    double a = 1, b = 0, c = 0, d = 1;

    CDPoint Apply(const CDPoint& p) const { return {a * p.x + b * p.y, c * p.x + d * p.y}; }
    // This map after `inner`.
    CLinear operator*(const CLinear& inner) const
    {
        return {a * inner.a + b * inner.c, a * inner.b + b * inner.d, c * inner.a + d * inner.c,
                c * inner.b + d * inner.d};
    }
    double Scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
    bool Mirrored() const { return a * d - b * c < 0; }
    // An aperture's transformation: mirrored, then scaled, then turned.
    static CLinear Of(bool mirrorX, bool mirrorY, double scale, double degrees)
    {
        const double r = degrees * M_PI / 180;
        const CLinear mirror{mirrorX ? -1.0 : 1.0, 0, 0, mirrorY ? -1.0 : 1.0}, scaled{scale, 0, 0, scale};
        const CLinear turn{std::cos(r), -std::sin(r), std::sin(r), std::cos(r)};
        return turn * scaled * mirror;
    }
};

// One object of a layer where the file finally puts it: a flash, a stroke
// or an arc of an aperture under its transformation, or a region; dark or
// clear. Positions in mil.
struct CEdge {
    CDPoint to;
    bool arc = false, ccw = false;
    CDPoint centre;
};
struct CObject {
    enum Kind { kFlash, kStroke, kArc, kRegion } kind = kFlash;
    int d = 10;   // the aperture
    CLinear m;
    CDPoint a, b, c;   // a flash at a; a stroke from a to b; an arc from a to b about c
    bool ccw = false;
    std::vector<CEdge> edges;   // a region's, from a
    bool clear = false;
};
using CObjects = std::vector<CObject>;

// `o` of a block flashed at `at` under `t`, in the other polarity where
// `toggle`: the block's points are placed by the transformation about the
// block's origin, its apertures are transformed by it after their own.
CObject Placed(CObject o, const CDPoint& at, const CLinear& t, bool toggle)
{
    auto place = [&](const CDPoint& p) { return at + t.Apply(p); };
    o.a = place(o.a);
    o.b = place(o.b);
    o.c = place(o.c);
    o.m = t * o.m;
    o.ccw = o.ccw != t.Mirrored();
    for (CEdge& e : o.edges) {
        e.to = place(e.to);
        e.centre = place(e.centre);
        e.ccw = e.ccw != t.Mirrored();
    }
    o.clear = o.clear != toggle;
    return o;
}

// A part of an aperture's shape about its origin: a disc or a polygon.
struct CPart {
    double d = 0;   // a disc's diameter; 0 for a polygon
    CDPoint c;
    std::vector<CDPoint> corners;
};

// Files of the Gerber commands that place and copy objects, each command
// on what the ones before it left: aperture blocks (nested, flashed under
// either polarity and under the aperture transformations), step and
// repeat, %LP, %LM, %LR, %LS, regions, arcs of both quadrant modes,
// strokes, macros and polygons. The file's graphics state runs through it
// as the commands set it, blocks and copies included; each object is also
// kept where it ends up, for a reference that draws the same copper with
// nothing but plain apertures, macros of outlines and circles, regions
// and multi-quadrant arcs, which gerbv reads as the format means them.
//
// What the file's commands mean, as assumed here: the commands in a
// block's definition set the graphics state as anywhere else, so the
// polarity, the aperture, the transformation and the quadrant mode they
// leave hold after it; a block's objects take the polarity in force where
// they are made, and a block flashed clear turns each of them to the
// other; a block flashed under a transformation is mirrored, scaled and
// turned about its origin, its apertures transformed by that after their
// own. The point after a block definition or a step and repeat is not
// relied on (each stroke, arc and region begins with a move), nor are
// blocks defined inside a definition flashed outside it.
class CCombinedMaker {
public:
    explicit CCombinedMaker(CGerberMaker& maker) : g(maker)
    {
        d21 = g.U(20, 50), x21 = g.U(-15, 15), y21 = g.U(-15, 15);
        w21 = g.U(30, 80), h21 = g.U(8, 20), bx21 = g.U(-20, 20), by21 = g.U(-20, 20), r21 = Rotation(g);
        g.head << "%AMLSHAPE*4,1,6,0,0," << g.Size(60) << ",0," << g.Size(60) << "," << g.Size(20) << ","
               << g.Size(20) << "," << g.Size(20) << "," << g.Size(20) << "," << g.Size(50) << ",0," << g.Size(50)
               << ",0,0,0*%\n%ADD20LSHAPE*%\n"
               << "%AMDISCBAR*1,1," << g.Size(d21) << "," << g.Size(x21) << "," << g.Size(y21) << "*21,1,"
               << g.Size(w21) << "," << g.Size(h21) << "," << g.Size(bx21) << "," << g.Size(by21) << ","
               << Decimal(r21, 1) << "*%\n%ADD21DISCBAR*%\n";
    }

    // The file's body: a pour first or not, and a few commands.
    void Make()
    {
        if (g.Pick(2)) {
            objects.push_back(Region({500, 500}, 0, true));
            used.insert("pour");
        }
        Items(objects, 0, {500, 500}, 330, 3 + g.Pick(5), false);
        // A dark track last: no file's copper is all cleared, which would
        // leave gerbv's specks to compare.
        Polarity(false);
        Select(11);
        CObject s;
        s.kind = CObject::kStroke;
        s.d = 11;
        s.a = Point({300, 300}, 150);
        s.b = Point({700, 700}, 150);
        s.m = Transform();
        g.body << g.XY(s.a.x, s.a.y) << "D02*\nG01" << g.XY(s.b.x, s.b.y) << "D01*\n";
        objects.push_back(s);
    }

    // The parts of aperture `d`.
    std::vector<CPart> Parts(int d) const
    {
        auto box = [](double x0, double y0, double x1, double y1) {
            CPart p;
            p.corners = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            return p;
        };
        switch (d) {
        case 10: return {{10, {}, {}}};
        case 11: return {{g.d11, {}, {}}};
        case 12: return {box(-g.r12w / 2, -g.r12h / 2, g.r12w / 2, g.r12h / 2)};
        case 13: {
            const double w = g.o13w, h = g.o13h;
            if (w >= h)
                return {{h, {-(w - h) / 2, 0}, {}}, {h, {(w - h) / 2, 0}, {}},
                        box(-(w - h) / 2, -h / 2, (w - h) / 2, h / 2)};
            return {{w, {0, -(h - w) / 2}, {}}, {w, {0, (h - w) / 2}, {}},
                    box(-w / 2, -(h - w) / 2, w / 2, (h - w) / 2)};
        }
        case 14: {
            CPart p;
            for (int k = 0; k < g.p14n; ++k)
                p.corners.push_back(Turned({g.p14 / 2, 0}, 360.0 * k / g.p14n));
            return {p};
        }
        case 20: {
            CPart p;
            p.corners = {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 50}, {0, 50}};
            return {p};
        }
        default: {
            CPart bar = box(bx21 - w21 / 2, by21 - h21 / 2, bx21 + w21 / 2, by21 + h21 / 2);
            for (CDPoint& p : bar.corners)
                p = Turned(p, r21);
            return {{d21, {x21, y21}, {}}, bar};
        }
        }
    }

    // The box `o` covers.
    void Bounds(const CObject& o, Box& box) const
    {
        const double s = o.m.Scale();
        switch (o.kind) {
        case CObject::kFlash:
            for (const CPart& p : Parts(o.d)) {
                if (p.d > 0) {
                    const CDPoint c = o.a + o.m.Apply(p.c);
                    box.Add(c.x, c.y, p.d * s / 2);
                }
                for (const CDPoint& q : p.corners) {
                    const CDPoint c = o.a + o.m.Apply(q);
                    box.Add(c.x, c.y, 0);
                }
            }
            break;
        case CObject::kStroke:
            box.Add(o.a.x, o.a.y, Parts(o.d)[0].d * s / 2);
            box.Add(o.b.x, o.b.y, Parts(o.d)[0].d * s / 2);
            break;
        case CObject::kArc:
            box.Add(o.c.x, o.c.y, std::hypot(o.a.x - o.c.x, o.a.y - o.c.y) + Parts(o.d)[0].d * s / 2);
            break;
        case CObject::kRegion:
            box.Add(o.a.x, o.a.y, 0);
            for (const CEdge& e : o.edges)
                box.Add(e.arc ? e.centre.x : e.to.x, e.arc ? e.centre.y : e.to.y,
                        e.arc ? std::hypot(e.to.x - e.centre.x, e.to.y - e.centre.y) : 0);
            break;
        }
    }

    // The reference: `objects` in their order, each in its polarity, in a
    // plain layer of inch.
    std::string Reference() const
    {
        CGerberMaker r = PlainReference(g);
        bool clear = false;
        int code = 50;
        auto circle = [&](const CObject& o) {
            r.head << "%ADD" << code << "C," << r.Size(Parts(o.d)[0].d * o.m.Scale()) << "*%\n";
            r.body << "D" << code++ << "*\n";
        };
        // A whole circle as two halves: gerbv draws one arc all the way
        // round only now and then.
        std::function<void(const CDPoint&, const CDPoint&, const CDPoint&, bool)> arc;
        arc = [&](const CDPoint& from, const CDPoint& to, const CDPoint& c, bool ccw) {
            if (from.x == to.x && from.y == to.y) {
                const CDPoint half(2 * c.x - from.x, 2 * c.y - from.y);
                arc(from, half, c, ccw);
                arc(half, to, c, ccw);
                return;
            }
            r.body << "G75*\n" << (ccw ? "G03" : "G02") << r.XY(to.x, to.y) << r.IJ(c.x - from.x, c.y - from.y)
                   << "D01*\n";
        };
        for (const CObject& o : objects) {
            if (o.clear != clear)
                r.body << (o.clear ? "%LPC*%\n" : "%LPD*%\n");
            clear = o.clear;
            switch (o.kind) {
            case CObject::kFlash:
                if (o.d == 10 || o.d == 11) {
                    circle(o);
                } else {
                    std::ostringstream macro;
                    const char* star = "";
                    for (const CPart& p : Parts(o.d)) {
                        macro << star;
                        star = "*";
                        if (p.d > 0) {
                            const CDPoint c = o.m.Apply(p.c);
                            macro << "1,1," << r.Size(p.d * o.m.Scale()) << "," << r.Size(c.x) << "," << r.Size(c.y);
                            continue;
                        }
                        macro << "4,1," << p.corners.size();
                        for (std::size_t k = 0; k <= p.corners.size(); ++k) {
                            const CDPoint c = o.m.Apply(p.corners[k % p.corners.size()]);
                            macro << "," << r.Size(c.x) << "," << r.Size(c.y);
                        }
                        macro << ",0";
                    }
                    r.head << "%AMT" << code << "*" << macro.str() << "*%\n%ADD" << code << "T" << code << "*%\n";
                    r.body << "D" << code++ << "*\n";
                }
                r.body << r.XY(o.a.x, o.a.y) << "D03*\n";
                break;
            case CObject::kStroke:
                circle(o);
                r.body << r.XY(o.a.x, o.a.y) << "D02*\nG01" << r.XY(o.b.x, o.b.y) << "D01*\n";
                break;
            case CObject::kArc:
                circle(o);
                r.body << r.XY(o.a.x, o.a.y) << "D02*\n";
                arc(o.a, o.b, o.c, o.ccw);
                r.body << "G01*\n";
                break;
            case CObject::kRegion: {
                r.body << "G36*\n" << r.XY(o.a.x, o.a.y) << "D02*\n";
                CDPoint from = o.a;
                for (const CEdge& e : o.edges) {
                    if (e.arc)
                        arc(from, e.to, e.centre, e.ccw);
                    else
                        r.body << "G01" << r.XY(e.to.x, e.to.y) << "D01*\n";
                    from = e.to;
                }
                r.body << "G37*\n";
                break;
            }
            }
        }
        return r.Text();
    }

    CGerberMaker& g;
    CObjects objects;
    std::set<std::string> used;   // the constructs the file holds

private:
    static constexpr int kApertures[] = {10, 11, 12, 13, 14, 20, 21};

    CDPoint Point(const CDPoint& o, double reach)
    {
        return {g.Q(o.x + g.U(-reach, reach)), g.Q(o.y + g.U(-reach, reach))};
    }
    CLinear Transform() const { return CLinear::Of(mirrorX, mirrorY, scale, rotation); }
    bool Transformed() const { return mirrorX || mirrorY || scale != 1 || rotation != 0; }

    // The polarity, the aperture and the quadrant mode, written where they
    // change (and now and then where they do not).
    void Polarity(bool c)
    {
        if (c != clear || !g.Pick(8))
            g.body << (c ? "%LPC*%\n" : "%LPD*%\n");
        clear = c;
    }
    void Select(int d)
    {
        if (d != aperture || !g.Pick(8))
            g.body << "D" << d << "*\n";
        aperture = d;
    }
    void Quadrants(bool multi)
    {
        if (quadrant != (multi ? 75 : 74) || !g.Pick(8))
            g.body << (multi ? "G75*\n" : "G74*\n");
        quadrant = multi ? 75 : 74;
    }
    void NewTransform(int depth, bool inRepeat)
    {
        switch (g.Pick(4)) {
        case 0: {
            const int m = g.Pick(4);
            mirrorX = m == 1 || m == 3;
            mirrorY = m >= 2;
            g.body << "%LM" << (m == 0 ? "N" : m == 1 ? "X" : m == 2 ? "Y" : "XY") << "*%\n";
            break;
        }
        case 1:
            rotation = g.Pick(3) ? std::round(g.U(0, 360) * 100) / 100 : 90.0 * g.Pick(4);
            g.body << "%LR" << Decimal(rotation, 2) << "*%\n";
            break;
        case 2:
            scale = std::round(g.U(0.6, 1.5) * 1000) / 1000;
            g.body << "%LS" << Decimal(scale, 3) << "*%\n";
            break;
        default:
            mirrorX = mirrorY = false, scale = 1, rotation = 0;
            g.body << "%LMN*%\n%LR0*%\n%LS1*%\n";
            break;
        }
        used.insert(depth > 0 ? "LM LR LS in AB" : inRepeat ? "LM LR LS in SR" : "LM LR LS");
    }

    // A region about `o`: a polygon of three to five corners in angle
    // order, one of its sides an arc now and then.
    CObject Region(const CDPoint& o, double reach, bool pour = false)
    {
        const CDPoint c = Point(o, reach * 0.4);
        const double radius = pour ? 320 : g.U(reach * 0.3, reach * 0.6);
        const int n = pour ? 4 : 3 + g.Pick(3);
        // Never the closing side: the region ends where it began.
        const int arcSide = pour ? -1 : g.Pick(2) ? g.Pick(n - 1) : -1;
        const double turn = g.U(0, 360);
        std::vector<CDPoint> corners;
        for (int k = 0; k < n; ++k) {
            const double a = (turn + 360.0 * (k + (pour ? 0.5 : g.U(0, 0.4))) / n) * M_PI / 180;
            corners.push_back({g.Q(c.x + radius * std::cos(a)), g.Q(c.y + radius * std::sin(a))});
        }
        CObject r;
        r.kind = CObject::kRegion;
        r.clear = clear;
        r.a = corners[0];
        g.body << "G36*\n" << g.XY(r.a.x, r.a.y) << "D02*\n";
        for (int k = 0; k < n; ++k) {
            CEdge e;
            e.to = corners[std::size_t((k + 1) % n)];
            const CDPoint from = corners[std::size_t(k)];
            if (k == arcSide) {
                // An arc about the centre through both corners: the
                // corners moved onto one circle.
                const double a1 = std::atan2(from.y - c.y, from.x - c.x);
                double a2 = std::atan2(e.to.y - c.y, e.to.x - c.x);
                if (a2 <= a1)
                    a2 += 2 * M_PI;
                const double rr = std::hypot(from.x - c.x, from.y - c.y);
                const bool multi = a2 - a1 > 80 * M_PI / 180 || g.Pick(2);
                const double i = g.Q(c.x - from.x), j = g.Q(c.y - from.y);
                e.to = CDPoint(g.Q(from.x + i + rr * std::cos(a2)), g.Q(from.y + j + rr * std::sin(a2)));
                e.arc = true;
                e.ccw = true;
                e.centre = CDPoint(from.x + i, from.y + j);
                Quadrants(multi);
                g.body << "G03" << g.XY(e.to.x, e.to.y)
                       << (multi ? g.IJ(i, j) : g.IJ(std::fabs(i), std::fabs(j))) << "D01*\n";
                corners[std::size_t(k + 1)] = e.to;
            } else {
                g.body << "G01" << g.XY(e.to.x, e.to.y) << "D01*\n";
            }
            r.edges.push_back(e);
        }
        g.body << "G37*\n";
        return r;
    }

    // Block `code` flashed once or twice about `o`, now and then under a
    // new transformation or polarity.
    void FlashBlock(CObjects& out, int code, int depth, const CDPoint& o, double reach, bool inRepeat)
    {
        const std::string where = depth > 0 ? " in AB" : inRepeat ? " in SR" : "";
        if (!g.Pick(3))
            NewTransform(depth, inRepeat);
        if (!g.Pick(3))
            Polarity(!clear);
        Select(code);
        for (int n = 1 + g.Pick(2); n > 0; --n) {
            const CDPoint at = Point(o, reach * 0.5);
            g.body << g.XY(at.x, at.y) << "D03*\n";
            for (const CObject& b : blocks[code])
                out.push_back(Placed(b, at, Transform(), clear));
        }
        used.insert("AB flash" + where);
        if (clear)
            used.insert("AB flash clear" + where);
        if (Transformed())
            used.insert("AB flash transformed" + where);
    }

    // `count` commands about `o` within `reach`, the objects they make put
    // into `out`; `depth` blocks deep in definitions.
    void Items(CObjects& out, int depth, const CDPoint& o, double reach, int count, bool inRepeat)
    {
        const std::string where = depth > 0 ? " in AB" : inRepeat ? " in SR" : "";
        for (int k = 0; k < count; ++k) {
            int what = g.Pick(depth < 2 ? 11 : 9);
            if (what == 10 && (depth > 0 || inRepeat))
                what = 9;
            switch (what) {
            case 0:
            case 1: {   // a flash
                const int d = kApertures[g.Pick(7)];
                Select(d);
                CObject f;
                f.d = d;
                f.a = Point(o, reach * 0.8);
                f.m = Transform();
                f.clear = clear;
                g.body << g.XY(f.a.x, f.a.y) << "D03*\n";
                out.push_back(f);
                used.insert((d >= 20 ? "macro" : d == 14 ? "polygon" : "flash") + where);
                if (Transformed())
                    used.insert("transformed flash" + where);
                break;
            }
            case 2: {   // a stroke
                Select(10 + g.Pick(2));
                CObject s;
                s.kind = CObject::kStroke;
                s.d = aperture;
                s.a = Point(o, reach * 0.8);
                s.b = Point(o, reach * 0.8);
                s.m = Transform();
                s.clear = clear;
                g.body << g.XY(s.a.x, s.a.y) << "D02*\nG01" << g.XY(s.b.x, s.b.y) << "D01*\n";
                out.push_back(s);
                used.insert("stroke" + where);
                break;
            }
            case 3: {   // an arc, of either quadrant mode
                Select(10 + g.Pick(2));
                const bool multi = g.Pick(2);
                const double radius = g.U(reach * 0.2, reach * 0.6);
                const CDPoint c = Point(o, reach * 0.3);
                const double a1 = g.U(0, 360);
                const double sweep = multi ? (g.Pick(6) ? g.U(-350, 350) : 360 * (g.Pick(2) ? 1 : -1))
                                           : g.U(10, 80) * (g.Pick(2) ? 1 : -1);
                CObject a;
                a.kind = CObject::kArc;
                a.d = aperture;
                a.a = CDPoint(g.Q(c.x + radius * std::cos(a1 * M_PI / 180)),
                              g.Q(c.y + radius * std::sin(a1 * M_PI / 180)));
                const double i = g.Q(c.x - a.a.x), j = g.Q(c.y - a.a.y);
                a.c = CDPoint(a.a.x + i, a.a.y + j);
                a.b = std::fabs(sweep) == 360
                          ? a.a
                          : CDPoint(g.Q(a.c.x + radius * std::cos((a1 + sweep) * M_PI / 180)),
                                    g.Q(a.c.y + radius * std::sin((a1 + sweep) * M_PI / 180)));
                a.ccw = sweep > 0;
                a.m = Transform();
                a.clear = clear;
                g.body << g.XY(a.a.x, a.a.y) << "D02*\n";
                Quadrants(multi);
                g.body << (a.ccw ? "G03" : "G02") << g.XY(a.b.x, a.b.y)
                       << (multi ? g.IJ(i, j) : g.IJ(std::fabs(i), std::fabs(j))) << "D01*\n";
                out.push_back(a);
                used.insert((multi ? "arc G75" : "arc G74") + where);
                break;
            }
            case 4:   // a region
                out.push_back(Region(o, reach));
                used.insert("region" + where);
                break;
            case 5:   // the polarity
                Polarity(!clear);
                used.insert("LP" + where);
                break;
            case 6:   // a transformation
                NewTransform(depth, inRepeat);
                break;
            case 7:
            case 8: {   // a block flashed, if there is one
                std::vector<int> codes;
                for (const auto& scope : scopes)
                    codes.insert(codes.end(), scope.begin(), scope.end());
                if (!codes.empty())
                    FlashBlock(out, codes[std::size_t(g.Pick(int(codes.size())))], depth, o, reach, inRepeat);
                break;
            }
            case 9: {   // a block defined (and flashed, mostly)
                if (depth >= 2 || inRepeat) {
                    Polarity(!clear);
                    break;
                }
                const int code = nextBlock++;
                g.body << "%ABD" << code << "*%\n";
                scopes.emplace_back();
                CObjects inside;
                Items(inside, depth + 1, {0, 0}, depth == 0 ? 110 : 45, 1 + g.Pick(4), false);
                scopes.pop_back();
                g.body << "%AB*%\n";
                blocks[code] = inside;
                scopes.back().push_back(code);
                used.insert(depth > 0 ? "AB defined in AB" : "AB defined");
                if (g.Pick(3))
                    FlashBlock(out, code, depth, o, reach, inRepeat);
                break;
            }
            default: {   // step and repeat
                // The copied commands are made first: the steps clear what they draw.
                const std::string before = g.body.str();
                g.body.str("");
                CObjects one;
                Items(one, 0, {kLow + 110, kLow + 110}, 100, 1 + g.Pick(4), true);
                const std::string copy = g.body.str();
                g.body.str(before);
                g.body.seekp(0, std::ios::end);
                Box box;
                box.Add(kLow + 110, kLow + 110, 50);   // copies of nothing step too
                for (const CObject& b : one)
                    Bounds(b, box);
                const int nx = 1 + g.Pick(3), ny = nx == 1 ? 2 + g.Pick(2) : 1 + g.Pick(3);
                // Copies apart; or, all dark, overlapping now and then (the
                // order they are drawn in then changes nothing).
                const bool dark = std::none_of(one.begin(), one.end(), [](const CObject& b) { return b.clear; });
                const bool overlap = dark && g.Pick(2);
                const double di = g.Q(overlap ? (box.maxX - box.minX) * g.U(0.3, 1) : box.maxX - box.minX + g.U(5, 60));
                const double dj = g.Q(overlap ? (box.maxY - box.minY) * g.U(0.3, 1) : box.maxY - box.minY + g.U(5, 60));
                if (overlap)
                    used.insert("SR overlapping");
                g.body << "%SRX" << nx << "Y" << ny << "I" << Decimal(g.Units(di), 5) << "J" << Decimal(g.Units(dj), 5)
                       << "*%\n" << copy << "%SR*%\n";
                for (int j = 0; j < ny; ++j)
                    for (int i = 0; i < nx; ++i)
                        for (const CObject& b : one)
                            out.push_back(Placed(b, {i * di, j * dj}, CLinear(), false));
                used.insert("SR");
                break;
            }
            }
        }
    }

    std::map<int, CObjects> blocks;
    // The blocks each definition open (and the file) has defined so far.
    std::vector<std::vector<int>> scopes{1};
    int nextBlock = 30;
    // The graphics state as the file has set it.
    int aperture = 0, quadrant = 0;
    bool clear = false, mirrorX = false, mirrorY = false;
    double scale = 1, rotation = 0;
    // The macro D21: a disc and a turned bar.
    double d21, x21, y21, w21, h21, bx21, by21, r21;
};

// A file of the commands together, judged against gerbv's picture of its
// copper written plainly; `used` gets the constructs it holds.
Verdict JudgeTogether(CVelmDoc& doc, unsigned seed, std::set<std::string>& used, std::string& said)
{
    CGerberMaker g(seed * 15485863u + 3u, seed % 2 == 0);
    CCombinedMaker maker(g);
    maker.Make();
    used = maker.used;
    CGerberCase c;
    c.text = g.Text();
    c.names = {"aperture block", "step and repeat", "polarity", "arc", "region", "macro", "%LM", "%LR", "%LS"};
    c.markers = {"%AB", "%SR", "%LP", "%LM", "%LR", "%LS", "G36", "G74", "G75", "G02", "G03"};
    const std::string stem = "together_" + std::to_string(seed);
    const std::string path = JoinPath(TestDir(), stem + ".gbr");
    const std::string reference = JoinPath(TestDir(), stem + "_reference.gbr");
    std::ofstream(path, std::ios::binary) << c.text;
    std::ofstream(reference, std::ios::binary) << maker.Reference();
    if (const char* dir = std::getenv("ORDUNE_GERBV_DIFF_DIR")) {
        std::ofstream(JoinPath(dir, stem + ".gbr"), std::ios::binary) << c.text;
        std::ofstream(JoinPath(dir, stem + "_reference.gbr"), std::ios::binary) << maker.Reference();
    }
    return JudgeGerberFile(doc, path, reference, c, stem, said);
}

// ORDUNE_GERBER_COMBINATIONS=n reads n files and prints a table by the
// constructs the files hold (a file counts under each of its constructs),
// and the refusals met; ORDUNE_GERBER_COMBINATIONS_FROM=s starts at seed s.
TEST_F(CommandSet, GerberCommandsTogetherAreDrawnAsTheFileMeansOrRefusedByName)
{
    const char* count = std::getenv("ORDUNE_GERBER_COMBINATIONS");
    const char* from = std::getenv("ORDUNE_GERBER_COMBINATIONS_FROM");
    const bool large = count != nullptr;
    const int files = large ? std::max(1, std::atoi(count)) : 8, first = from ? std::max(1, std::atoi(from)) : 1;
    std::map<std::string, Tally> tallies;
    std::map<std::string, std::string> refusals;   // the seeds of each
    for (int seed = first; seed < first + files; ++seed) {
        std::set<std::string> used;
        std::string said;
        const Verdict v = JudgeTogether(*doc, unsigned(seed), used, said);
        used.insert("(every file)");
        for (const std::string& construct : used)
            Count(tallies[construct], v, "seed " + std::to_string(seed) + ": " + said.substr(0, 300));
        if (v == Verdict::RefusedByName) {
            // What was refused, without the file, the line and the values.
            const std::size_t at = said.find(": ", said.find(", line "));
            std::string what = said.substr(at == std::string::npos ? 0 : at + 2, 60);
            what = what.substr(0, what.find('%'));
            refusals[what] += (refusals[what].empty() ? "" : " ") + std::to_string(seed);
        }
        if (!large) {
            EXPECT_TRUE(v == Verdict::AsReference || v == Verdict::RefusedByName) << "seed " << seed << ": " << said;
        }
    }
    if (large) {
        PrintTable("Gerber commands together", tallies);
        for (const auto& [what, seeds] : refusals)
            std::printf("refused: %s (seeds %s)\n", what.c_str(), seeds.c_str());
    }
}

// ---------------------------------------------------------------- drill

struct CHole {
    double x, y, d;   // mil
};
// A routed path or a slot: the tool's diameter along a polyline.
struct CRoute {
    std::vector<CDPoint> points;
    double d;
};

struct CDrillCase {
    std::string text;
    bool unknowable = false;   // what the file drills is not in the file
    std::vector<CHole> holes;
    std::vector<CRoute> routes;
    std::vector<std::string> names;
    std::vector<std::string> markers;
};

class CDrillMaker {
public:
    CDrillMaker(unsigned seed, bool metric) : random(seed), metric(metric)
    {
        intDigits = metric ? 3 : 2;
        decDigits = metric ? 3 : 4;
    }

    double U(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); }
    int Pick(int n) { return int(random() % unsigned(n)); }
    double X() { return U(kLow, kHigh); }

    double Units(double mil) const { return metric ? mil * 0.0254 : mil / 1000.0; }
    double Mil(double units) const { return metric ? units / 0.0254 : units * 1000.0; }
    long long Integer(double mil) const { return std::llround(Units(mil) * std::pow(10.0, decDigits)); }
    double MilOf(long long n) const { return Mil(double(n) / std::pow(10.0, decDigits)); }

    // A number: with a decimal point, or in the file's zeros (`zeros` 'L'
    // keeps the leading zeros, 'T' the trailing ones).
    std::string Number(long long n) const
    {
        std::string digits = std::to_string(n < 0 ? -n : n);
        const std::string sign = n < 0 ? "-" : "";
        const std::size_t width = std::size_t(intDigits + decDigits);
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), '0');
        if (zeros == 'P') {
            std::string whole = digits.substr(0, digits.size() - std::size_t(decDigits));
            while (whole.size() > 1 && whole[0] == '0')
                whole.erase(0, 1);
            return sign + whole + "." + digits.substr(digits.size() - std::size_t(decDigits));
        }
        if (zeros == 'L') {
            while (digits.size() > 1 && digits.back() == '0')
                digits.pop_back();
        } else {
            while (digits.size() > 1 && digits[0] == '0')
                digits.erase(0, 1);
        }
        return sign + digits;
    }

    // The words of a position; `at` becomes the position as the file
    // gives it, less the origin.
    std::string XY(double x, double y)
    {
        const long long ix = Integer(x - origin.x), iy = Integer(y - origin.y);
        std::string s;
        if (incremental)
            s = "X" + Number(ix - lastX) + "Y" + Number(iy - lastY);
        else
            s = (ix != lastX || !Pick(4) ? "X" + Number(ix) : "") + (iy != lastY || !Pick(4) ? "Y" + Number(iy) : "");
        if (s.empty())
            s = "X" + Number(ix);
        lastX = ix;
        lastY = iy;
        at = Here();
        return s;
    }
    CDPoint Here() const { return {origin.x + MilOf(lastX), origin.y + MilOf(lastY)}; }

    std::string Size(double mil) const
    {
        char text[32];
        std::snprintf(text, sizeof text, metric ? "%.3f" : "%.4f", Units(mil));
        return text;
    }
    double SizeMil(double mil) const { return Mil(std::atof(Size(mil).c_str())); }

    std::string UnitLine() const
    {
        const char declared = declaredZeros ? declaredZeros : zeros;
        return std::string(metric ? "METRIC" : "INCH") + (declared == 'T' ? ",TZ" : ",LZ");
    }

    // A tool of a random size defined in the header.
    int Tool(const std::string& extra = "")
    {
        const int t = int(tools.size()) + 1;
        const double d = U(10, 120);
        tools[t] = SizeMil(d);
        header << "T" << (Pick(2) ? "0" : "") << t << extra << "C" << Size(d) << "\n";
        return t;
    }

    // Holes of tool `t` at random places.
    void Holes(int t, CDrillCase& c, int n)
    {
        body << "T" << (Pick(2) ? "0" : "") << t << "\n";
        for (int k = 0; k < n; ++k) {
            body << XY(X(), X()) << "\n";
            c.holes.push_back({at.x, at.y, tools[t]});
        }
    }

    std::string Text() const
    {
        std::string text = "M48\n" + top + UnitLine() + "\n" + header.str() + "%\n" +
                           (ici ? "" : incremental ? "G91\n" : "G90\n") + "G05\n" + body.str() + end;
        if (lower)
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char ch) { return char(std::tolower(ch)); });
        return text;
    }

    // A hole on the 50-mil grid of a board too large to fit a table at ten
    // times its size: the one reading of its numbers that makes a board.
    CDPoint OnTheGrid(int k)
    {
        const double side = 2400.0;
        if (k == 0)
            return {150.0, 150.0};
        if (k == 1)
            return {150.0 + side, 150.0 + side};
        return {150.0 + 50.0 * Pick(int(side / 50.0)), 150.0 + 50.0 * Pick(int(side / 50.0))};
    }

    std::mt19937 random;
    bool metric;
    int intDigits, decDigits;
    char zeros = 'P';
    char declaredZeros = 0;   // the zeros the header declares, where not `zeros`
    bool incremental = false, ici = false, lower = false;
    long long lastX = 0, lastY = 0;
    CDPoint at, origin;
    std::map<int, double> tools;
    std::string top, end = "M30\n";
    std::ostringstream header, body;
};

using DrillMake = std::function<void(CDrillMaker&, CDrillCase&)>;

// One to three tools with their holes, the numbers in either zeros.
void ToolsInEitherZeros(CDrillMaker& g, CDrillCase& c)
{
    g.zeros = g.Pick(2) ? 'L' : 'T';
    for (int k = 1 + g.Pick(3); k > 0; --k)
        g.Tool();
    for (auto& [t, d] : g.tools)
        g.Holes(t, c, 1 + g.Pick(4));
}

const std::vector<std::pair<std::string, DrillMake>>& DrillCommands()
{
    static const std::vector<std::pair<std::string, DrillMake>> commands = {
        {"INCH METRIC LZ TZ", [](CDrillMaker& g, CDrillCase& c) {
             ToolsInEitherZeros(g, c);
             c.markers = {"INCH", "METRIC"};
         }},
        {"M71 M72", [](CDrillMaker& g, CDrillCase& c) {
             // The unit by its M code, numbers with decimal points.
             g.top = g.metric ? "M71\n" : "M72\n";
             g.Holes(g.Tool(), c, 1 + g.Pick(4));
             c.markers = {"M71", "M72"};
         }},
        {"FMAT VER", [](CDrillMaker& g, CDrillCase& c) {
             g.top = std::string(g.Pick(2) ? "VER,1\n" : "VER,2\n") + (g.Pick(2) ? "FMAT,2\n" : "FMAT,1\n");
             g.zeros = g.Pick(3) ? 'P' : 'L';
             g.Holes(g.Tool(), c, 1 + g.Pick(4));
             c.markers = {"FMAT", "VER"};
         }},
        {"ICI", [](CDrillMaker& g, CDrillCase& c) {
             // ICI alone turns incremental input on as ICI,ON does.
             const int form = g.Pick(3);
             g.incremental = g.ici = form != 2;
             g.top = form == 0 ? "ICI,ON\n" : form == 1 ? "ICI\n" : "ICI,OFF\n";
             g.Holes(g.Tool(), c, 2 + g.Pick(4));
             c.markers = {"ICI"};
         }},
        {"tool C F S B H", [](CDrillMaker& g, CDrillCase& c) {
             for (int k = 1 + g.Pick(3); k > 0; --k) {
                 std::string extra;
                 if (g.Pick(2))
                     extra += "F" + std::to_string(50 + g.Pick(200));
                 if (g.Pick(2))
                     extra += "S" + std::to_string(10 + g.Pick(90));
                 if (g.Pick(2))
                     extra += "B" + std::to_string(50 + g.Pick(200));
                 if (g.Pick(2))
                     extra += "H" + std::to_string(100 + g.Pick(2000));
                 g.Tool(extra);
             }
             for (auto& [t, d] : g.tools)
                 g.Holes(t, c, 1 + g.Pick(3));
             c.markers = {"C"};
         }},
        {"G00 G01 M15 M16 M17", [](CDrillMaker& g, CDrillCase& c) {
             const int t = g.Tool();
             g.Holes(t, c, g.Pick(2));
             g.body << "G00" << g.XY(g.X(), g.X()) << "\nM15\n";
             CRoute r{{g.at}, g.tools[t]};
             for (int k = 1 + g.Pick(3); k > 0; --k) {
                 g.body << "G01" << g.XY(g.X(), g.X()) << "\n";
                 r.points.push_back(g.at);
             }
             g.body << (g.Pick(2) ? "M16\n" : "M17\n") << "G05\n";
             c.routes.push_back(r);
             g.Holes(t, c, g.Pick(2));
             c.names = {"rout", "G00", "G01", "M15"};
             c.markers = {"G00", "G01", "M15"};
         }},
        {"G02 G03", [](CDrillMaker& g, CDrillCase& c) {
             // Routed arcs, their centre given as offsets from the start.
             const int t = g.Tool();
             const double radius = g.U(30, 300);
             const CDPoint centre(g.U(kLow + radius, kHigh - radius), g.U(kLow + radius, kHigh - radius));
             const double a1 = g.U(0, 2 * M_PI), sweep = g.U(0.2, 1.6 * M_PI) * (g.Pick(2) ? 1 : -1);
             g.body << "T" << t << "\nG00" << g.XY(centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1))
                    << "\nM15\n";
             const CDPoint start = g.at;
             const CDPoint end(centre.x + radius * std::cos(a1 + sweep), centre.y + radius * std::sin(a1 + sweep));
             const std::string to = g.XY(end.x, end.y);
             g.body << (sweep > 0 ? "G03" : "G02") << to << "I" << g.Number(g.Integer(centre.x - start.x)) << "J"
                    << g.Number(g.Integer(centre.y - start.y)) << "\nM16\nG05\n";
             CRoute r{{}, g.tools[t]};
             for (int k = 0; k <= 64; ++k) {
                 const double a = a1 + sweep * k / 64;
                 r.points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
             }
             c.routes.push_back(r);
             c.names = {"G02", "G03", "arc", "rout"};
             c.markers = {"G02", "G03"};
         }},
        {"G85", [](CDrillMaker& g, CDrillCase& c) {
             const int t = g.Tool();
             g.body << "T" << t << "\n";
             for (int k = 1 + g.Pick(3); k > 0; --k) {
                 const std::string from = g.XY(g.X(), g.X());
                 const CDPoint a = g.at;
                 const std::string to = g.XY(g.X(), g.X());
                 g.body << from << "G85" << to << "\n";
                 c.routes.push_back({{a, g.at}, g.tools[t]});
             }
             c.markers = {"G85"};
         }},
        {"G90 G91", [](CDrillMaker& g, CDrillCase& c) {
             const int t = g.Tool();
             g.Holes(t, c, 1);
             g.body << "G91\n";
             g.incremental = true;
             for (int k = 1 + g.Pick(3); k > 0; --k) {
                 g.body << g.XY(g.X(), g.X()) << "\n";
                 c.holes.push_back({g.at.x, g.at.y, g.tools[t]});
             }
             g.body << "G90\n";
             g.incremental = false;
             g.Holes(t, c, 1);
             c.markers = {"G91", "G90"};
         }},
        {"R repeat", [](CDrillMaker& g, CDrillCase& c) {
             const int t = g.Tool();
             g.Holes(t, c, 1);
             const int n = 1 + g.Pick(5);
             const double sx = g.U(-100, 100), sy = g.U(-100, 100);
             const long long ix = g.Integer(sx), iy = g.Integer(sy);
             g.body << "R" << n << "X" << g.Number(ix) << "Y" << g.Number(iy) << "\n";
             for (int k = 1; k <= n; ++k) {
                 g.lastX += ix;
                 g.lastY += iy;
                 c.holes.push_back({g.Here().x, g.Here().y, g.tools[t]});
             }
             c.markers = {"R"};
         }},
        {"M25 pattern", [](CDrillMaker& g, CDrillCase& c) {
             // A pattern of holes, repeated at offsets with M02 and ended
             // with M08.
             const int t = g.Tool();
             g.body << "T" << t << "\nM25\n";
             std::vector<CDPoint> pattern;
             for (int k = 1 + g.Pick(3); k > 0; --k) {
                 g.body << g.XY(g.U(kLow, 400), g.U(kLow, 400)) << "\n";
                 pattern.push_back(g.at);
             }
             g.body << "M01\n";
             for (const CDPoint& p : pattern)
                 c.holes.push_back({p.x, p.y, g.tools[t]});
             // Each M02's offset adds to the ones before it, as the
             // program's own walk of a drill text (the machining jobs')
             // reads them: the board loaded is the board drilled.
             double offsetX = 0.0, offsetY = 0.0;
             for (int k = 1 + g.Pick(2); k > 0; --k) {
                 const long long dx = g.Integer(g.U(50, 400)), dy = g.Integer(g.U(50, 400));
                 g.body << "M02X" << g.Number(dx) << "Y" << g.Number(dy) << "\n";
                 offsetX += g.MilOf(dx);
                 offsetY += g.MilOf(dy);
                 for (const CDPoint& p : pattern)
                     c.holes.push_back({p.x + offsetX, p.y + offsetY, g.tools[t]});
             }
             g.body << "M08\n";
             c.names = {"M25", "M02", "pattern"};
             c.markers = {"M25", "M01", "M02", "M08"};
         }},
        {"M97 M98 text", [](CDrillMaker& g, CDrillCase& c) {
             // Canned text, drilled in the machine's own letters: no file
             // can say where its holes are, so it is refused by name.
             g.Holes(g.Tool(), c, 1);
             g.body << (g.Pick(2) ? "M97,TEXT" : "M98,TEXT") << g.Pick(10) << "\n";
             g.Holes(1, c, g.Pick(2));
             c.unknowable = true;
             c.names = {"M97", "M98", "text"};
             c.markers = {"M97", "M98"};
         }},
        {"G93", [](CDrillMaker& g, CDrillCase& c) {
             const int t = g.Tool();
             g.Holes(t, c, g.Pick(2));
             const double ox = g.U(-100, 100), oy = g.U(-100, 100);
             const long long ix = g.Integer(ox), iy = g.Integer(oy);
             g.body << "G93X" << g.Number(ix) << "Y" << g.Number(iy) << "\n";
             g.origin = CDPoint(g.MilOf(ix), g.MilOf(iy));
             g.lastX = g.lastY = 1LL << 40;
             g.Holes(t, c, 1 + g.Pick(3));
             c.markers = {"G93"};
         }},
        {"tool size in comment", [](CDrillMaker& g, CDrillCase& c) {
             // The sizes only in the comments a CAD tool writes beside
             // the tools: read from there, or refused by name.
             const int t = g.Tool();
             std::string header = g.header.str();
             const std::string size = header.substr(header.find('C') + 1);
             header = header.substr(0, header.find('C'));
             g.header.str("");
             if (g.Pick(2))
                 g.top = "; Holesize " + std::to_string(t) + ". = " + Decimal(g.tools[t], 6) +
                         " Tolerance = +0.000000/-0.000000 PLATED MILS Quantity = 1\n";
             else   // "; T1 0.800mm", as other CAD tools list the sizes
                 g.top = "; T" + std::to_string(t) + " " + size.substr(0, size.find('\n')) +
                         (g.metric ? "mm\n" : "in\n");
             g.header << header << "\n";
             g.Holes(t, c, 1 + g.Pick(3));
             c.names = {"size"};
             c.markers = {"T"};
         }},
        {"tool redefined", [](CDrillMaker& g, CDrillCase& c) {
             // A tool given a new size in the body: the holes after it are
             // drilled at the new size.
             const int t = g.Tool();
             g.Holes(t, c, 1 + g.Pick(3));
             for (int k = 1 + g.Pick(2); k > 0; --k) {
                 const double d = g.U(10, 120);
                 g.tools[t] = g.SizeMil(d);
                 g.body << "T" << (g.Pick(2) ? "0" : "") << t << "C" << g.Size(d) << "\n";
                 for (int n = 1 + g.Pick(3); n > 0; --n) {
                     g.body << g.XY(g.X(), g.X()) << "\n";
                     c.holes.push_back({g.at.x, g.at.y, g.tools[t]});
                 }
             }
             c.markers = {"C"};
         }},
        {"tool sized late", [](CDrillMaker& g, CDrillCase& c) {
             // Selected and drilling before the file gives its size: the
             // size given later is the holes' (and the operator is told).
             const int t = 1;
             const double d = g.U(10, 120);
             g.tools[t] = g.SizeMil(d);
             g.Holes(t, c, 1 + g.Pick(3));
             g.body << "T" << t << "C" << g.Size(d) << "\n";
             for (int n = g.Pick(3); n > 0; --n) {
                 g.body << g.XY(g.X(), g.X()) << "\n";
                 c.holes.push_back({g.at.x, g.at.y, g.tools[t]});
             }
             c.names = {"size"};
             c.markers = {"T"};
         }},
        {"lower case", [](CDrillMaker& g, CDrillCase& c) {
             ToolsInEitherZeros(g, c);
             g.lower = true;
             c.markers = {"inch", "metric"};
         }},
        {"concatenated programs", [](CDrillMaker& g, CDrillCase& c) {
             // A second program joined after the first one's M30 is not
             // drilled; the operator is told of it.
             const int t = g.Tool();
             g.Holes(t, c, 1 + g.Pick(3));
             g.end = "M30\nM48\n" + g.UnitLine() + "\nT1C" + g.Size(g.U(10, 120)) + "\n%\nT1\n" +
                     g.XY(g.X(), g.X()) + "\nM30\n";
             c.names = {"M30"};
             c.markers = {"M30", "M48"};
         }},
        {"declared format disagrees", [](CDrillMaker& g, CDrillCase& c) {
             // The header declares leading zeros left out (TZ), the numbers
             // leave out the trailing ones: read as declared the holes are
             // no board; the reading that makes one is taken, and told.
             g.zeros = 'L';
             g.declaredZeros = 'T';
             const int t = g.Tool();
             g.body << "T" << t << "\n";
             for (int k = 0; k < 6 + g.Pick(6); ++k) {
                 const CDPoint p = g.OnTheGrid(k);
                 g.body << g.XY(p.x, p.y) << "\n";
                 c.holes.push_back({g.at.x, g.at.y, g.tools[t]});
             }
             c.names = {"TZ"};
             c.markers = {"INCH", "METRIC"};
         }},
        {"M30", [](CDrillMaker& g, CDrillCase& c) {
             // Nothing after the end is drilled.
             const int t = g.Tool();
             g.Holes(t, c, 1 + g.Pick(3));
             g.end = "M30\n" + g.XY(g.X(), g.X()) + "\n";
             c.markers = {"M30"};
         }},
    };
    return commands;
}

// The distance from `p` to the segment ab.
double ToSegment(const CDPoint& p, const CDPoint& a, const CDPoint& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Whether the drilled holes are the holes and the routes of `c`: every
// hole meant is drilled with its tool, every route is drilled along its
// whole length with holes of its tool that stay on it, and nothing else is
// drilled. `why` says what differs.
bool SameHoles(const std::vector<CHole>& drilled, const CDrillCase& c, std::string& why)
{
    constexpr double kAt = 0.6, kSize = 0.6;   // mil
    std::vector<bool> used(drilled.size(), false), found(c.holes.size(), false);
    for (std::size_t e = 0; e < c.holes.size(); ++e)
        for (std::size_t k = 0; k < drilled.size() && !found[e]; ++k)
            if (!used[k] && std::hypot(drilled[k].x - c.holes[e].x, drilled[k].y - c.holes[e].y) <= kAt &&
                std::fabs(drilled[k].d - c.holes[e].d) <= kSize)
                used[k] = found[e] = true;
    char text[160];
    for (std::size_t e = 0; e < c.holes.size(); ++e)
        if (!found[e]) {
            std::snprintf(text, sizeof text, "hole of %.1f mil at (%.1f, %.1f) not drilled", c.holes[e].d, c.holes[e].x,
                          c.holes[e].y);
            why = text;
            return false;
        }
    for (const CRoute& r : c.routes) {
        // Holes of the tool on the route.
        std::vector<CDPoint> on;
        for (std::size_t k = 0; k < drilled.size(); ++k) {
            if (std::fabs(drilled[k].d - r.d) > kSize)
                continue;
            for (std::size_t s = 0; s + 1 < r.points.size(); ++s)
                if (ToSegment({drilled[k].x, drilled[k].y}, r.points[s], r.points[s + 1]) <= kAt + r.d * 0.02) {
                    used[k] = true;
                    on.push_back({drilled[k].x, drilled[k].y});
                    break;
                }
        }
        // Every point of the route lies within the tool's radius of one of them.
        for (std::size_t s = 0; s + 1 < r.points.size(); ++s) {
            const CDPoint a = r.points[s], b = r.points[s + 1];
            const int steps = std::max(1, int(std::hypot(b.x - a.x, b.y - a.y) / 2));
            for (int k = 0; k <= steps; ++k) {
                const CDPoint p(a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps);
                bool covered = false;
                for (const CDPoint& h : on)
                    covered = covered || std::hypot(h.x - p.x, h.y - p.y) <= r.d / 2 + kAt;
                if (!covered) {
                    std::snprintf(text, sizeof text, "route of %.1f mil not drilled at (%.1f, %.1f)", r.d, p.x, p.y);
                    why = text;
                    return false;
                }
            }
        }
    }
    for (std::size_t k = 0; k < drilled.size(); ++k)
        if (!used[k]) {
            std::snprintf(text, sizeof text, "hole of %.1f mil at (%.1f, %.1f) drilled that the file does not have",
                          drilled[k].d, drilled[k].x, drilled[k].y);
            why = text;
            return false;
        }
    return true;
}

class DrillCommandSet : public testing::Test {
protected:
    // The drill file through File/New, as a new user loads it: a fresh
    // settings file and system folder, the file handled as it stands.
    Verdict Judge(const std::string& command, unsigned seed, std::string& said)
    {
        CDrillMaker g(seed * 7919u + unsigned(std::hash<std::string>()(command)), seed % 2 == 0);
        return Judge(g, {command}, command + "_" + std::to_string(seed), said);
    }

    // A file of the commands in their order, each made on what the ones
    // before it left: its tools, its mode, its origin and its position.
    Verdict Judge(CDrillMaker& g, const std::vector<std::string>& commands, std::string stem, std::string& said)
    {
        CDrillCase c;
        for (const std::string& command : commands) {
            const std::vector<std::string> names = c.names, markers = c.markers;
            c.names = {command.substr(0, 3)};
            for (const auto& [name, make] : DrillCommands())
                if (name == command)
                    make(g, c);
            c.names.insert(c.names.end(), names.begin(), names.end());
            c.markers.insert(c.markers.end(), markers.begin(), markers.end());
        }
        c.text = g.Text();
        if (g.lower)
            for (std::size_t k = 0, n = c.markers.size(); k < n; ++k)
                c.markers.push_back(Lower(c.markers[k]));
        std::replace(stem.begin(), stem.end(), ' ', '_');
        const std::string folder = JoinPath(TestDir(), "drill_" + stem);
        std::filesystem::create_directories(folder);
        const std::string path = JoinPath(folder, stem + ".drl");
        std::ofstream(path, std::ios::binary) << c.text;
        if (const char* dir = std::getenv("ORDUNE_GERBV_DIFF_DIR"))
            std::ofstream(JoinPath(dir, stem + ".drl"), std::ios::binary) << c.text;

        auto doc = FreshProgramIn(folder);
        EXPECT_TRUE(LoadLanguageLibraryForTest());
        g_FileAuto = 0;
        g_DrillFile = path;
        const std::size_t before = TestHost().Boxes().size();
        const bool loaded = doc->LoadWorkOrder();
        said.clear();
        for (std::size_t i = before; i < TestHost().Boxes().size(); ++i)
            said += TestHost().Boxes()[i].text + "\n";
        std::vector<CHole> drilled;
        for (const auto& tool : g_HoleList)
            for (const auto& hole : tool->holes)
                drilled.push_back({hole->x, hole->y, tool->diameter});
        if (!loaded || (drilled.empty() && !said.empty()))
            return NamesTheCommand(said, c.text, c.markers, c.names) ? Verdict::RefusedByName : Verdict::RefusedUnnamed;
        std::string why = "read, though what it drills is not in the file";
        const bool same = !c.unknowable && SameHoles(drilled, c, why);
        said += stem + ": " + why;
        return same ? Verdict::AsReference : Verdict::Wrong;
    }
};

TEST_F(DrillCommandSet, EveryExcellonCommandIsDrilledAsTheFileMeansOrRefusedByName)
{
    const char* count = std::getenv("ORDUNE_COMMAND_SET_FILES");
    const bool large = count != nullptr;
    const int files = large ? std::max(1, std::atoi(count)) : 3;
    std::map<std::string, Tally> tallies;
    for (const auto& [command, make] : DrillCommands()) {
        if (!Chosen(command))
            continue;
        for (int seed = 1; seed <= files; ++seed) {
            std::string said;
            const Verdict v = Judge(command, unsigned(seed), said);
            Count(tallies[command], v, said);
            if (!large) {
                EXPECT_TRUE(v == Verdict::AsReference || v == Verdict::RefusedByName)
                    << command << " seed " << seed << ": " << said;
            }
        }
    }
    if (large)
        PrintTable("Excellon commands", tallies);
}

// Where a command can stand in a file of several: first (it sets the
// numbers' form, the unit or the mode of the whole file), in the body, or
// last (it ends the program).
enum class Place { First, Body, Last, Alone };

Place PlaceOf(const std::string& command)
{
    static const std::map<std::string, Place> places = {
        {"INCH METRIC LZ TZ", Place::First}, {"M71 M72", Place::First}, {"FMAT VER", Place::First},
        {"ICI", Place::First}, {"lower case", Place::First}, {"M30", Place::Last},
        {"concatenated programs", Place::Last}, {"tool C F S B H", Place::Body},
        {"G00 G01 M15 M16 M17", Place::Body}, {"G02 G03", Place::Body}, {"G85", Place::Body},
        {"G90 G91", Place::Body}, {"R repeat", Place::Body}, {"M25 pattern", Place::Body}, {"G93", Place::Body},
        {"tool redefined", Place::Body}};
    const auto p = places.find(command);
    return p == places.end() ? Place::Alone : p->second;
}

// Files of several commands together: a form or unit first, two to five
// body commands in any order, sometimes an end. Incremental positions have
// no pattern or zero set among them: the format leaves open where those
// put an incremental position.
TEST_F(DrillCommandSet, CommandsTogetherAreDrilledAsTheFileMeansOrRefusedByName)
{
    const char* count = std::getenv("ORDUNE_COMMAND_SET_COMBINATIONS");
    const bool large = count != nullptr;
    const int files = large ? std::max(1, std::atoi(count)) : 12;
    std::vector<std::string> first, body, last;
    for (const auto& [command, make] : DrillCommands())
        switch (PlaceOf(command)) {
        case Place::First: first.push_back(command); break;
        case Place::Body: body.push_back(command); break;
        case Place::Last: last.push_back(command); break;
        case Place::Alone: break;
        }
    std::map<std::string, Tally> tallies;
    for (int seed = 1; seed <= files; ++seed) {
        CDrillMaker g(unsigned(seed) * 104729u + 17u, seed % 2 == 0);
        std::vector<std::string> commands;
        if (g.Pick(3))
            commands.push_back(first[std::size_t(g.Pick(int(first.size())))]);
        const bool incremental = !commands.empty() && commands[0] == "ICI";
        for (int k = 2 + g.Pick(4); k > 0; --k) {
            const std::string& command = body[std::size_t(g.Pick(int(body.size())))];
            if (!(incremental && (command == "M25 pattern" || command == "G93")))
                commands.push_back(command);
        }
        if (!g.Pick(3))
            commands.push_back(last[std::size_t(g.Pick(int(last.size())))]);
        std::string said, name;
        for (const std::string& command : commands)
            name += (name.empty() ? "" : "+") + command;
        const Verdict v = Judge(g, commands, "together_" + std::to_string(seed), said);
        Count(tallies[name], v, said);
        if (!large) {
            EXPECT_TRUE(v == Verdict::AsReference || v == Verdict::RefusedByName)
                << name << " seed " << seed << ": " << said;
        }
    }
    if (large)
        PrintTable("Excellon commands together", tallies);
}

}  // namespace
