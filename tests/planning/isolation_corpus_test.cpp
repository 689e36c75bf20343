// Every path layer of both engines on every real board of the shared corpus
// and on generated boards that stress what real ones do, judged by the
// isolation oracle: each job is loaded through File/New as an operator would
// load it, the scan-line engine's path calculation and the offset engine's
// passes are made on each side the job has, and every layer is swept with
// its own tool over the side's copper. The corpus boards skip without the
// corpus; the generated ones always run.
//
// Every arc of every layer ends on the circle its start lies on.
//
// The copper each side is judged against is gerbv's picture of the side's
// own file, not the program's reading of it, so that copper the reading
// loses or invents shows as copper cut or nets joined; without gerbv it is
// the program's reading.
//
// ORDUNE_ORACLE_IMAGE_DIR=/some/folder keeps a picture of each layer judged
// (ORDUNE_ORACLE_WINDOW=minX,minY,maxX,maxY of only that part of the board)
// and the Gerber file of each made board.
#include "gerbv_copper.h"

#include "document/velm_doc.h"
#include "offset/pass_driver.h"
#include "planning/calc_settings_dlg.h"
#include "planning/region_clearing.h"
#include "platform/paths.h"
#include "records/board_extent.h"
#include "settings/default_files.h"
#include "settings/drill_format_dlg.h"
#include "settings/gerber_format_dlg.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/gerber_text.h"
#include "support/isolation_oracle.h"
#include "support/record_makers.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Nets whose copper lies closer than the tool's width and this much more
// may stay joined (they are reported, not failed): between them the tool
// has no room to pass, or barely, and one outline may go round both. Pads
// 0.83 mil wider apart than the tool (0.2 mm between pads 8.7 mil apart)
// are parted.
constexpr double kRoomBeyondTool = 0.5;
// The scan-line engine's lines may stray by half their raster's pitch, and
// its arcs' chords by half a mil more. Its clearing strokes keep closer:
// they run along scan lines of their own tools' pitches and their ends are
// trimmed to whole steps. The links between them are items of the layer
// like the strokes and are judged alike, though they cross ground between
// the rows that no scan line looked at.
constexpr double kChordSlack = 0.5;
constexpr double kClearingTolerance = 1.5;
// The short gaps the board-wide gap clearing takes (mil), as the view's
// command asks.
constexpr int kShortGapLimit = 25;
// The pitch of the scan-line engine's raster for the second tool's isolation,
// and the offset it adds to the tool's width there.
constexpr int kTool2Pitch = 3;
constexpr double kTool2Extra = 5.0;
// The offset engine's exact pieces lie on the grown outline; its grid
// passes' pieces may stray as the scan-line engine's do, by half the grid's
// pitch (half the pass's distance, at most 6 mil) and half a mil.
constexpr double kExactSlack = 0.5;
constexpr int kGridPitchLimit = 6;

// FILETYPE blocks of the settings file (resources/system/ORDUNE.INI), in
// its order.
constexpr int kNoDialect = -1;
constexpr int kProtel = 2;
constexpr int kOrcad = 4;
constexpr int kWorkbench = 6;

// One job of the corpus as its files are loaded (paths under the corpus).
struct CorpusJob {
    std::string name;
    const char* component;
    const char* solder;
    const char* componentApertures;
    const char* drill;
    const char* route;
    int dialect;
    const char* dialectName;
    int drillMetric;  // the operator's drill format: 1 mm, 0 inch
    // A generated board: its component side's Gerber text for the tool
    // widths of the loaded settings (component is then unused).
    std::function<std::string(double tool1, double tool2)> generate = {};
};

// ---- generated boards ----

// A component side in Gerber (inch, 2.4: coordinates in tenths of a mil),
// written in mil.
class CGerberText {
public:
    CGerberText() { m_Out << "%FSLAX24Y24*%\n%MOIN*%\n"; }
    // A round aperture of `diameter` mil, or a rectangle of w by h mil.
    void Round(int code, double diameter) { Define(code, "C," + Inch(diameter)); }
    void Rect(int code, double w, double h) { Define(code, "R," + Inch(w) + "X" + Inch(h)); }
    void Oval(int code, double w, double h) { Define(code, "O," + Inch(w) + "X" + Inch(h)); }
    void Use(int code) { m_Out << "D" << code << "*\n"; }
    void Move(double x, double y)
    {
        m_Out << At(x, y) << "D02*\n";
        PenTo(x, y);
    }
    void Line(double x, double y)
    {
        m_Out << "G01" << At(x, y) << "D01*\n";
        PenTo(x, y);
    }
    void Flash(double x, double y)
    {
        m_Out << At(x, y) << "D03*\n";
        PenTo(x, y);
    }
    // An arc from where the pen is to (x, y) round (cx, cy); the centre is
    // written relative to the pen's place.
    void Arc(double x, double y, double cx, double cy, bool ccw)
    {
        m_Out << "G75*\n" << (ccw ? "G03" : "G02") << At(x, y) << "I" << Tenths(cx - m_PenX)
              << "J" << Tenths(cy - m_PenY) << "D01*\n";
        PenTo(x, y);
    }
    void RegionBegin() { m_Out << "G36*\n"; }
    void RegionEnd() { m_Out << "G37*\n"; }
    std::string Text() const { return m_Out.str() + "M02*\n"; }

private:
    static long Tenths(double mil) { return std::lround(mil * 10.0); }
    static std::string Inch(double mil)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", mil / 1000.0);
        return text;
    }
    static std::string At(double x, double y)
    {
        return "X" + std::to_string(Tenths(x)) + "Y" + std::to_string(Tenths(y));
    }
    void Define(int code, const std::string& shape) { m_Out << "%ADD" << code << shape << "*%\n"; }
    void PenTo(double x, double y)
    {
        m_PenX = x;
        m_PenY = y;
    }
    std::ostringstream m_Out;
    double m_PenX = 0.0, m_PenY = 0.0;
};

constexpr double kPi = 3.14159265358979323846;

// A closed outline of a rectangle x0..x1, y0..y1 with corners of radius r,
// anticlockwise from the lower edge: its corners as arcs meeting the edges
// at tangents, or as `chords` short lines each.
void RoundedOutline(CGerberText& g, double x0, double y0, double x1, double y1, double r, int chords)
{
    const double cx[4] = {x1 - r, x1 - r, x0 + r, x0 + r}, cy[4] = {y0 + r, y1 - r, y1 - r, y0 + r};
    g.Move(x0 + r, y0);
    for (int k = 0; k < 4; ++k) {
        const double a0 = (k - 1) * kPi / 2;
        const double sx = cx[k] + r * std::cos(a0), sy = cy[k] + r * std::sin(a0);
        g.Line(sx, sy);
        const double ex = cx[k] + r * std::cos(a0 + kPi / 2), ey = cy[k] + r * std::sin(a0 + kPi / 2);
        if (chords == 0) {
            g.Arc(ex, ey, cx[k], cy[k], true);
        } else {
            for (int c = 1; c <= chords; ++c) {
                const double a = a0 + kPi / 2 * c / chords;
                g.Line(cx[k] + r * std::cos(a), cy[k] + r * std::sin(a));
            }
        }
    }
    g.Line(x0 + r, y0);
}

// A disc of radius r as a region: as many short chords, or two half turns.
void DiscRegion(CGerberText& g, double cx, double cy, double r, int chords)
{
    g.RegionBegin();
    g.Move(cx + r, cy);
    if (chords == 0) {
        g.Arc(cx - r, cy, cx, cy, true);
        g.Arc(cx + r, cy, cx, cy, true);
    } else {
        for (int c = 1; c <= chords; ++c)
            g.Line(cx + r * std::cos(2 * kPi * c / chords), cy + r * std::sin(2 * kPi * c / chords));
    }
    g.RegionEnd();
}

// Regions with curved outlines, drawn as many short chords and as arcs, and
// tracks beside them: one just wide enough for the finest tool and one
// a mil more, one too narrow for it.
std::string CurvedRegions(double tool1, double)
{
    CGerberText g;
    g.Round(10, 10.0);
    const double roomy = tool1 + 1.5, narrow = tool1 - 1.0;
    for (int k = 0; k < 2; ++k) {
        const double cx = 300 + 450 * k, cy = 300, r = 150;
        DiscRegion(g, cx, cy, r, k == 0 ? 180 : 0);
        g.Use(10);
        // Over the top, beside the right and across the lower left.
        g.Move(cx - 80, cy + r + roomy + 5);
        g.Line(cx + 80, cy + r + roomy + 5);
        g.Move(cx + r + narrow + 5, cy - 60);
        g.Line(cx + r + narrow + 5, cy + 60);
        const double d = r + tool1 + 5, a = 1.25 * kPi;
        g.Move(cx + d * std::cos(a) - 60 * std::sin(a), cy + d * std::sin(a) + 60 * std::cos(a));
        g.Line(cx + d * std::cos(a) + 60 * std::sin(a), cy + d * std::sin(a) - 60 * std::cos(a));
    }
    for (int k = 0; k < 2; ++k) {
        const double x0 = 100 + 450 * k, y0 = 600, x1 = x0 + 300, y1 = y0 + 160;
        g.RegionBegin();
        RoundedOutline(g, x0, y0, x1, y1, 45, k == 0 ? 24 : 0);
        g.RegionEnd();
        g.Use(10);
        g.Move(x0 + 20, y1 + roomy + 5);
        g.Line(x1 - 20, y1 + roomy + 5);
        // Round the upper right corner at a roomy gap.
        const double cx = x1 - 45, cy = y1 - 45, rr = 45 + roomy + 5;
        g.Move(cx + rr, cy - 40);
        g.Line(cx + rr, cy);
        g.Arc(cx, cy + rr, cx, cy, true);
    }
    return g.Text();
}

// Tracks of lines and arcs meeting at tangents, wound into serpentines that
// run side by side at gaps of the finest tool and a mil and a half more, of
// the second tool and a mil more, and of a mil less than the finest tool.
std::string TangentArcs(double tool1, double tool2)
{
    CGerberText g;
    const double width = 10.0, R = 90.0;
    g.Round(10, width);
    g.Use(10);
    const double gaps[] = {tool1 + 1.5, tool2 + 1.5, tool1 - 1.0};
    double offset = 0.0;
    for (int k = 0; k <= 3; ++k) {
        const double o = offset, xa = 150, xb = 450, y0 = 200;
        g.Move(xa, y0 - o);
        g.Line(xb, y0 - o);
        g.Arc(xb, y0 + 2 * R + o, xb, y0 + R, true);
        g.Line(xa, y0 + 2 * R + o);
        g.Arc(xa, y0 + 4 * R - o, xa, y0 + 3 * R, false);
        g.Line(xb, y0 + 4 * R - o);
        if (k < 3)
            offset += width + gaps[k];
    }
    return g.Text();
}

// Rows of rectangular and of round pads at the finest and the second
// tool's widths, a mil less and a mil more.
std::string FinePitchPads(double tool1, double tool2)
{
    CGerberText g;
    g.Rect(12, 12.0, 50.0);
    g.Round(13, 24.0);
    const double gaps[] = {tool1 - 1.0, tool1, tool1 + 1.0, tool2 - 1.0, tool2 + 1.0};
    double y = 100;
    for (double gap : gaps) {
        g.Use(12);
        for (int k = 0; k < 6; ++k)
            g.Flash(100 + k * (12.0 + gap), y);
        g.Use(13);
        for (int k = 0; k < 6; ++k)
            g.Flash(500 + k * (24.0 + gap), y);
        y += 50.0 + tool2 + 2.0;
    }
    return g.Text();
}

// Round-ended tracks at the pitch of the second pass's grid: pairs side by
// side at gaps of whole and half pitches and at 0.43 mm, their ends moved
// across the grid a quarter pitch at a time, lengthwise and crosswise.
std::string GridPitchTracks(double tool1, double)
{
    CGerberText g;
    const double width = 11.811;  // 0.3 mm
    g.Round(10, width);
    g.Use(10);
    const int pitch = std::min(int(tool1), kGridPitchLimit);
    const double gaps[] = {2.0 * pitch, 3.0 * pitch, 16.929, 2.5 * pitch};
    double y = 100;
    for (double gap : gaps)
        for (int shift = 0; shift < 4; ++shift) {
            const double s = 0.25 * pitch * shift, x0 = 100 + s, y0 = y + s;
            for (int side = 0; side < 2; ++side) {
                const double at = y0 + side * (width + gap);
                g.Move(x0 + 10 * side, at);
                g.Line(x0 + 10 * side + 20 * pitch, at);
            }
            // The same pair upright, and a track of one pitch's length.
            const double ux = 400 + 90 * shift + s;
            for (int side = 0; side < 2; ++side) {
                const double at = ux + side * (width + gap);
                g.Move(at, y0 + 10 * side);
                g.Line(at, y0 + 10 * side + 10 * pitch);
            }
            g.Move(800 + 40 * shift + s, y0);
            g.Line(800 + 40 * shift + s + pitch, y0);
            y += 2 * width + gap + 20;
        }
    return g.Text();
}

// Oval pads of 70 by 40 mil, lying and standing, with 10-mil tracks
// leaving them at slants past the middle of the pad, 21 mil from its
// centre: the side of such a track nearer the centre runs through the
// pad from one round end to the other without crossing its centre line.
std::string OvalPadTracks(double, double)
{
    CGerberText g;
    g.Oval(11, 70.0, 40.0);
    g.Oval(12, 40.0, 70.0);
    g.Round(10, 10.0);
    for (int k = 0; k < 2; ++k) {
        const double cx = 150 + 350 * k;
        for (int n = 0; n < 4; ++n) {
            const double cy = 150 + 150 * n;
            g.Use(11 + k);
            g.Flash(cx, cy);
            g.Use(10);
            // The track's direction, and its nearest point to the centre.
            const double a = (30.0 + 10.0 * n) * kPi / 180.0 + (k == 0 ? 0.0 : kPi / 2);
            const double ux = std::cos(a), uy = std::sin(a);
            const double fx = cx + 21.0 * uy, fy = cy - 21.0 * ux;
            g.Move(fx - 40.0 * ux, fy - 40.0 * uy);
            g.Line(fx + 90.0 * ux, fy + 90.0 * uy);
        }
    }
    return g.Text();
}

// Half turns of 25-mil arc track of radius 100 with 16-mil tracks of
// their own net past their round ends: across the arc's end at slants, a
// little beyond where its angles stop (`across`), or beside it, running on
// from the end in the arc's direction and off to its side. The sides of
// these tracks run through the arc's round end, outside its angles.
std::string ArcTrackEnds(bool across)
{
    CGerberText g;
    g.Round(10, 25.0);
    g.Round(11, 16.0);
    const double r = 100.0;
    auto track = [&](const CDPoint& m, double degrees, double before, double after) {
        const double a = degrees * kPi / 180.0;
        const CDPoint u(std::cos(a), std::sin(a));
        g.Move(m.x - before * u.x, m.y - before * u.y);
        g.Line(m.x + after * u.x, m.y + after * u.y);
    };
    for (int k = across ? 0 : 2; k < (across ? 2 : 3); ++k) {
        for (int n = 0; n < 3; ++n) {
            const double cx = 150 + 300 * n, cy = 150 + 200 * k;
            g.Use(10);
            g.Move(cx + r, cy);
            g.Arc(cx - r, cy, cx, cy, true);
            g.Use(11);
            // The arc ends at (cx - r, cy) heading down.
            const CDPoint end(cx - r, cy);
            if (k == 0) {
                // Across, past the end by 6, 10 and 14 mil, at 45 degrees.
                const double past = 6.0 + 4.0 * n;
                track(CDPoint(end.x, end.y - past), 45.0, 60.0, 60.0);
            } else if (k == 1) {
                // Across at 30, 75 and 120 degrees, 10 mil past the end.
                track(CDPoint(end.x, end.y - 10.0), 30.0 + 45.0 * n, 60.0, 60.0);
            } else {
                // Beside: along the arc's tangent at its end, 8, 12 and 16
                // mil outside and inside it, from 20 mil before the end on.
                const double off = 8.0 + 4.0 * n;
                track(CDPoint(end.x - off, end.y), -90.0, 20.0, 60.0);
                track(CDPoint(end.x + off + 200.0, end.y), -90.0, 20.0, 60.0);
            }
        }
    }
    return g.Text();
}

std::string ArcTrackAcross(double, double) { return ArcTrackEnds(true); }
std::string ArcTrackBeside(double, double) { return ArcTrackEnds(false); }

// Regions with sharp corners, which a photoplot draws sharp: small
// triangles with a tip of 20, 30, 45, 60 and 90 degrees, each with a track
// across from its tip a roomy gap away, and two quadrilaterals with tips of
// 25 and 60 degrees, the second of more fill strokes than the exact pass
// takes.
std::string SharpRegionCorners(double tool1, double)
{
    CGerberText g;
    g.Round(10, 10.0);
    const double roomy = tool1 + 1.5;
    const double tips[] = {20.0, 30.0, 45.0, 60.0, 90.0};
    for (int k = 0; k < 5; ++k) {
        const double half = tips[k] / 2.0 * kPi / 180.0, high = 50.0;
        const double cx = 80 + 120 * k, base = 100, w = high * std::tan(half);
        g.RegionBegin();
        g.Move(cx - w, base);
        g.Line(cx + w, base);
        g.Line(cx, base + high);
        g.Line(cx - w, base);
        g.RegionEnd();
        g.Use(10);
        g.Move(cx - 30, base + high + roomy + 5);
        g.Line(cx + 30, base + high + roomy + 5);
    }
    for (int k = 0; k < 2; ++k) {
        // The tip at the left, right angles at the right.
        const double x0 = 60 + 330 * k, y0 = 250, w = k == 0 ? 250 : 850, tip = (k == 0 ? 25.0 : 60.0) * kPi / 180.0;
        g.RegionBegin();
        g.Move(x0, y0);
        g.Line(x0 + w, y0);
        g.Line(x0 + w, y0 + 160);
        g.Line(x0 + w - 160 / std::tan(tip), y0 + 160);
        g.Line(x0, y0);
        g.RegionEnd();
    }
    return g.Text();
}

// ---- random boards ----

// What a random board may hold beyond tracks, arcs, pads of every shape and
// regions: pads painted with hairline strokes (an outline and fill lines
// of 0.012 to 0.025 mm, as CAD tools fill areas), pads drawn as closed
// 5.5-mil stroke outlines with fill lines, and necks a little wider than
// the finest tool (AddNecks). All are on; ORDUNE_RANDOM_HAIRLINES=0,
// ORDUNE_RANDOM_OUTLINED=0 and ORDUNE_RANDOM_NECKS=0 leave them out,
// ORDUNE_RANDOM_BOARDS=n judges n boards instead of the few the test run
// takes, from the seed ORDUNE_RANDOM_FIRST_SEED on (59 when not set), so
// that seeds no test run uses can be judged (and ORDUNE_ORACLE_FILES
// single corpus files).
struct RandomBoardOptions {
    bool hairlineFills = true;
    bool outlinedPads = true;
    bool necks = true;
};

constexpr int kRandomBoardsInRun = 3;
constexpr unsigned kRandomBoardSeed = 59;

// A switch of the environment, `otherwise` when it is not set.
bool EnvFlag(const char* name, bool otherwise)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) != "0" : otherwise;
}

// A rectangle w by h about (cx, cy) painted with strokes of aperture
// `code`, `width` mil wide: its outline on the edge's inside and fill lines
// across it `pitch` apart.
void StrokedPad(CGerberText& g, int code, double width, double pitch, double cx, double cy, double w, double h)
{
    const double x0 = cx - w / 2 + width / 2, x1 = cx + w / 2 - width / 2;
    const double y0 = cy - h / 2 + width / 2, y1 = cy + h / 2 - width / 2;
    g.Use(code);
    g.Move(x0, y0);
    g.Line(x1, y0);
    g.Line(x1, y1);
    g.Line(x0, y1);
    g.Line(x0, y0);
    for (double y = y0 + pitch; y < y1; y += pitch) {
        g.Move(x0, y);
        g.Line(x1, y);
    }
}

// Pairs of pads 10.3 mil apart painted with hairlines of 0.5 and 1 mil
// (0.013 and 0.025 mm, as CAD tools fill), beside a pair of flashed pads of
// the same size.
std::string HairlinePads(double, double)
{
    CGerberText g;
    const double w = 40.0, h = 60.0, gap = 10.3;
    const double hairlines[] = {0.5, 1.0};
    for (int k = 0; k < 2; ++k) {
        g.Round(10 + k, hairlines[k]);
        for (int pad = 0; pad < 2; ++pad)
            StrokedPad(g, 10 + k, hairlines[k], 0.8 * hairlines[k], 100 + 150 * k + w / 2 + pad * (w + gap),
                       100 + h / 2, w, h);
    }
    g.Rect(12, w, h);
    g.Use(12);
    for (int pad = 0; pad < 2; ++pad)
        g.Flash(400 + w / 2 + pad * (w + gap), 100 + h / 2);
    return g.Text();
}

// Six 11 x 27.6 mil pads 8.7 mil apart, flashed, and the same pads drawn as
// closed outlines of a 5.5 mil stroke with a fill line down the middle, as
// several CAD tools write them.
std::string OutlinedPads(double, double)
{
    CGerberText g;
    const double w = 11.0, h = 27.6, gap = 8.7, stroke = 5.5;
    g.Rect(10, w, h);
    g.Use(10);
    for (int k = 0; k < 6; ++k)
        g.Flash(100 + w / 2 + k * (w + gap), 100 + h / 2);
    g.Round(11, stroke);
    for (int k = 0; k < 6; ++k) {
        const double cx = 100 + w / 2 + k * (w + gap), cy = 200 + h / 2;
        StrokedPad(g, 11, stroke, h, cx, cy, w, h);
        g.Move(cx, cy - h / 2 + stroke / 2);
        g.Line(cx, cy + h / 2 - stroke / 2);
    }
    return g.Text();
}

// A round track end in the corner between a rectangular pad and a track
// of another shape of the same net, poking out of the corner their grown
// sides make: the isolation's corner moves to where the two sides' lines
// meet only where that keeps off the round end. Sixteen copies, half a mil
// apart against the raster's pitch each way.
std::string CornerCaps(double, double)
{
    CGerberText g;
    g.Rect(10, 38.0, 79.0);
    g.Round(11, 5.5);
    g.Round(12, 25.4);
    for (int k = 0; k < 16; ++k) {
        const double x = 150.0 * (k % 4) + 0.5 * (k % 4), y = 150.0 * (k / 4) + 0.5 * (k / 4);
        g.Use(10);
        g.Flash(x + 91.4, y + 105.9);
        g.Use(11);
        g.Move(x + 86.6, y + 75.2);
        g.Line(x + 156.6, y + 75.2);
        g.Use(12);
        g.Move(x + 104.5, y + 20.0);
        g.Line(x + 104.5, y + 70.4);
    }
    return g.Text();
}

// The outline of an isosceles triangle with its point at `tip`, pointing
// at the angle `direction`, `half` its point's half angle (radians) and
// `length` mil from the point to its base.
void PointedOutline(CGerberText& g, const CDPoint& tip, double direction, double half, double length)
{
    g.Move(tip.x, tip.y);
    for (double side : {1.0, -1.0})
        g.Line(tip.x - length * std::cos(direction + side * half) / std::cos(half),
               tip.y - length * std::sin(direction + side * half) / std::cos(half));
    g.Line(tip.x, tip.y);
}

// Regions cut to sharp points, 10 to 45 degrees, pointing four ways, with
// a track of another net across the line each point runs on, the finest
// tool and a mil and a half beyond the point.
std::string SharpRegions(double tool1, double)
{
    CGerberText g;
    g.Round(10, 10.0);
    const double angles[] = {10.0, 15.0, 20.0, 30.0, 45.0};
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col) {
            const double d = (90.0 * col + 20.0) * kPi / 180.0, h = angles[row] / 2 * kPi / 180.0;
            const CDPoint tip(150.0 + 250.0 * col, 150.0 + 250.0 * row), u(std::cos(d), std::sin(d));
            g.RegionBegin();
            PointedOutline(g, tip, d, h, 120.0);
            g.RegionEnd();
            const double beyond = tool1 + 1.5 + 5.0;
            g.Use(10);
            g.Move(tip.x + beyond * u.x - 50.0 * u.y, tip.y + beyond * u.y + 50.0 * u.x);
            g.Line(tip.x + beyond * u.x + 50.0 * u.y, tip.y + beyond * u.y - 50.0 * u.x);
        }
    return g.Text();
}

// Copper of two nets a little farther apart than the finest tool is wide,
// where it closes in at a neck, as CAD jobs lay it: 27-mil vias beside the
// corner of a square pour turned any way, vias in the notch between two
// rounded pads, and channels between two tracks, each gap 0.1 to 3 mil
// wider than the tool. Drawn from a generator of their own, after the rest
// of the board, so that the rest stays as each seed made it before.
void AddNecks(CGerberText& g, unsigned seed, double tool1, double side)
{
    std::mt19937 rng(seed ^ 0x5eedu);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto at = [&] { return CDPoint(uniform(80.0, side - 80.0), uniform(80.0, side - 80.0)); };
    auto gap = [&] { return tool1 + uniform(0.1, 3.0); };
    const double via = 27.0, pad = 24.0, track = 10.0;
    g.Round(60, via);
    g.Round(61, pad);
    g.Round(62, track);
    for (int k = 1 + pick(2); k > 0; --k) {
        // A pour 40 to 80 mil a side, its corner pointing at the via.
        const CDPoint c = at();
        const double t = uniform(0.0, 2.0 * kPi), size = uniform(40.0, 80.0);
        const CDPoint d1(std::cos(t), std::sin(t)), d2(-std::sin(t), std::cos(t));
        g.RegionBegin();
        g.Move(c.x, c.y);
        g.Line(c.x + size * d1.x, c.y + size * d1.y);
        g.Line(c.x + size * (d1.x + d2.x), c.y + size * (d1.y + d2.y));
        g.Line(c.x + size * d2.x, c.y + size * d2.y);
        g.Line(c.x, c.y);
        g.RegionEnd();
        const double out = (gap() + via / 2.0) * std::sqrt(0.5);
        g.Use(60);
        g.Flash(c.x - out * (d1.x + d2.x), c.y - out * (d1.y + d2.y));
    }
    for (int k = 1 + pick(2); k > 0; --k) {
        // Two rounded pads drawn as strokes, the via below their round ends.
        const CDPoint c = at();
        const double t = uniform(0.0, 2.0 * kPi), s = uniform(16.0, 24.0);
        const CDPoint d1(std::cos(t), std::sin(t)), d2(-std::sin(t), std::cos(t));
        g.Use(61);
        for (int side2 : {-1, 1}) {
            g.Move(c.x + side2 * s * d1.x, c.y + side2 * s * d1.y);
            g.Line(c.x + side2 * s * d1.x + 40.0 * d2.x, c.y + side2 * s * d1.y + 40.0 * d2.y);
        }
        const double reach = pad / 2.0 + gap() + via / 2.0, down = std::sqrt(reach * reach - s * s);
        g.Use(60);
        g.Flash(c.x - down * d2.x, c.y - down * d2.y);
    }
    for (int k = 1 + pick(2); k > 0; --k) {
        // Two tracks side by side, 60 to 150 mil long.
        const CDPoint c = at();
        const double t = pick(2) ? pick(8) * kPi / 4.0 : uniform(0.0, 2.0 * kPi), half = uniform(30.0, 75.0);
        const double off = (gap() + track) / 2.0;
        const CDPoint d1(std::cos(t), std::sin(t)), d2(-std::sin(t), std::cos(t));
        g.Use(62);
        for (int side2 : {-1, 1}) {
            g.Move(c.x - half * d1.x + side2 * off * d2.x, c.y - half * d1.y + side2 * off * d2.y);
            g.Line(c.x + half * d1.x + side2 * off * d2.x, c.y + half * d1.y + side2 * off * d2.y);
        }
    }
}

// A board of some 600 mil square: tracks of one to three segments, arc
// tracks, round, rectangular and oval pads and regions strewn at random,
// touching and crossing as they fall; each seed gives the same board.
std::string RandomBoard(unsigned seed, const RandomBoardOptions& options, double tool1)
{
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const double side = 600.0;
    CGerberText g;
    // Apertures: strokes 10..17, round pads 20..24, rectangles 30..34,
    // ovals 40..44, a 5.5-mil outline stroke 50, hairlines 51..52.
    for (int k = 0; k < 8; ++k)
        g.Round(10 + k, std::round(uniform(6.0, 30.0) * 10) / 10);
    for (int k = 0; k < 5; ++k) {
        g.Round(20 + k, std::round(uniform(20.0, 80.0)));
        g.Rect(30 + k, std::round(uniform(15.0, 80.0)), std::round(uniform(15.0, 80.0)));
        const double a = std::round(uniform(20.0, 90.0)), b = std::round(uniform(15.0, a - 5.0));
        pick(2) ? g.Oval(40 + k, a, b) : g.Oval(40 + k, b, a);
    }
    g.Round(50, 5.5);
    g.Round(51, 0.012 / 0.0254);
    g.Round(52, 0.025 / 0.0254);
    auto at = [&] { return CDPoint(uniform(40.0, side - 40.0), uniform(40.0, side - 40.0)); };

    const int pads = 10 + pick(8);
    for (int k = 0; k < pads; ++k) {
        const CDPoint p = at();
        g.Use(std::array{20, 30, 40}[std::size_t(pick(3))] + pick(5));
        g.Flash(p.x, p.y);
    }
    const int tracks = 8 + pick(6);
    for (int k = 0; k < tracks; ++k) {
        g.Use(10 + pick(8));
        CDPoint p = at();
        g.Move(p.x, p.y);
        for (int n = 1 + pick(3); n > 0; --n) {
            const double a = pick(4) ? pick(8) * kPi / 4 : uniform(0.0, 2 * kPi), len = uniform(20.0, 200.0);
            p = CDPoint(std::clamp(p.x + len * std::cos(a), 20.0, side - 20.0),
                        std::clamp(p.y + len * std::sin(a), 20.0, side - 20.0));
            g.Line(p.x, p.y);
        }
    }
    const int arcs = 3 + pick(5);
    for (int k = 0; k < arcs; ++k) {
        g.Use(10 + pick(8));
        const CDPoint c = at();
        const double r = uniform(15.0, 150.0), a0 = uniform(0.0, 2 * kPi), sweep = uniform(0.2, 1.8) * kPi;
        const bool ccw = pick(2) != 0;
        const double a1 = ccw ? a0 + sweep : a0 - sweep;
        g.Move(c.x + r * std::cos(a0), c.y + r * std::sin(a0));
        g.Arc(c.x + r * std::cos(a1), c.y + r * std::sin(a1), c.x, c.y, ccw);
    }
    for (int k = pick(3); k > 0; --k) {
        const CDPoint c = at();
        const double w = uniform(40.0, 160.0), h = uniform(40.0, 160.0);
        g.RegionBegin();
        const int kind = pick(3);
        if (kind == 0) {
            RoundedOutline(g, c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2, uniform(0.0, 0.45) * std::min(w, h),
                           pick(2) ? 0 : 6);
        } else if (kind == 1) {
            // A quadrilateral, its corners moved off a rectangle's by up to
            // nine tenths of half its sides: some corners sharp.
            const double jx = 0.45 * w, jy = 0.45 * h;
            const CDPoint first(c.x - w / 2 + uniform(0, jx), c.y - h / 2 + uniform(0, jy));
            g.Move(first.x, first.y);
            g.Line(c.x + w / 2 - uniform(0, jx), c.y - h / 2 + uniform(0, jy));
            g.Line(c.x + w / 2 - uniform(0, jx), c.y + h / 2 - uniform(0, jy));
            g.Line(c.x - w / 2 + uniform(0, jx), c.y + h / 2 - uniform(0, jy));
            g.Line(first.x, first.y);
        } else {
            // A triangle whose point is 10 to 60 degrees, pointing anywhere.
            const double a = uniform(0.0, 2 * kPi), half = uniform(5.0, 30.0) * kPi / 180.0, length = std::max(w, h);
            PointedOutline(g, CDPoint(c.x + length / 2 * std::cos(a), c.y + length / 2 * std::sin(a)), a, half, length);
        }
        g.RegionEnd();
    }
    if (options.hairlineFills)
        for (int k = 1 + pick(3); k > 0; --k) {
            const int code = 51 + pick(2);
            const double width = code == 51 ? 0.012 / 0.0254 : 0.025 / 0.0254;
            const CDPoint c = at();
            StrokedPad(g, code, width, width * uniform(0.6, 1.0), c.x, c.y, uniform(15.0, 80.0), uniform(15.0, 80.0));
        }
    if (options.outlinedPads)
        for (int k = 1 + pick(3); k > 0; --k) {
            const CDPoint c = at();
            StrokedPad(g, 50, 5.5, uniform(3.0, 5.5), c.x, c.y, uniform(15.0, 80.0), uniform(15.0, 80.0));
        }
    if (options.necks)
        AddNecks(g, seed, tool1, side);
    return g.Text();
}

// The fixed jobs, then the random boards.
const std::vector<CorpusJob>& Jobs()
{
    static const std::vector<CorpusJob> jobs = [] {
        std::vector<CorpusJob> list = {
        {"D1MiniGSR", "boards/D1MiniGSR/D1MiniGSR-F_Cu.gbr", "boards/D1MiniGSR/D1MiniGSR-B_Cu.gbr", "",
     "boards/D1MiniGSR/D1MiniGSR-PTH.drl", "boards/D1MiniGSR/D1MiniGSR-Edge_Cuts.gbr", kProtel, "PROTEL", 1},
        {"example_board", "boards/example_board_new_default/example_board-F.Cu.gbr",
     "boards/example_board_new_default/example_board-B.Cu.gbr", "",
     "boards/example_board_new_default/example_board-PTH.drl",
     "boards/example_board_new_default/example_board-Edge.Cuts.gbr", kProtel, "PROTEL", 0},
        {"multivibrator", "", "boards/multivibrator/multivibrator-B.Cu.gbr", "",
     "boards/multivibrator/multivibrator.drl", "boards/multivibrator/multivibrator-Edge.Cuts.gbr", kProtel,
     "PROTEL", 1},
        {"project_controller", "", "boards/project-controller/project-controller-B_Cu.gbr", "",
     "boards/project-controller/project-controller.drl",
     "boards/project-controller/project-controller-Edge_Cuts.gbr", kProtel, "PROTEL", 1},
        {"hellboard", "gerbv-examples/hellboard/hellboard.front.gbr", "gerbv-examples/hellboard/hellboard.back.gbr",
     "", "gerbv-examples/hellboard/hellboard.plated-drill.cnc", "", kNoDialect, "", 0},
        {"orcad", "gerbv-examples/orcad/rs232_cm.top", "gerbv-examples/orcad/rs232_cm.bot", "",
     "gerbv-examples/orcad/thruhole.tap", "", kOrcad, "ORCAD", 0},
        {"ekf", "gerbv-examples/ekf/l1.off", "", "gerbv-examples/ekf/ekf.gap", "", "", kWorkbench, "WORKBENCH", 0},
        {"curved_regions", "", "", "", "", "", kNoDialect, "", 0, CurvedRegions},
        {"tangent_arcs", "", "", "", "", "", kNoDialect, "", 0, TangentArcs},
        {"fine_pitch_pads", "", "", "", "", "", kNoDialect, "", 0, FinePitchPads},
        {"grid_pitch_tracks", "", "", "", "", "", kNoDialect, "", 0, GridPitchTracks},
        {"oval_pad_tracks", "", "", "", "", "", kNoDialect, "", 0, OvalPadTracks},
        {"arc_track_across", "", "", "", "", "", kNoDialect, "", 0, ArcTrackAcross},
        {"arc_track_beside", "", "", "", "", "", kNoDialect, "", 0, ArcTrackBeside},
        {"sharp_region_corners", "", "", "", "", "", kNoDialect, "", 0, SharpRegionCorners},
        {"hairline_pads", "", "", "", "", "", kNoDialect, "", 0, HairlinePads},
        {"outlined_pads", "", "", "", "", "", kNoDialect, "", 0, OutlinedPads},
        {"corner_caps", "", "", "", "", "", kNoDialect, "", 0, CornerCaps},
        {"sharp_regions", "", "", "", "", "", kNoDialect, "", 0, SharpRegions},
        {"arduino_uno", "tracespace/boards/arduino-uno/arduino-uno.cmp",
         "tracespace/boards/arduino-uno/arduino-uno.sol", "", "tracespace/boards/arduino-uno/arduino-uno.drd",
         "tracespace/boards/arduino-uno/arduino-uno.gko", kNoDialect, "", 0},
        };
        int count = kRandomBoardsInRun;
        if (const char* n = std::getenv("ORDUNE_RANDOM_BOARDS"))
            count = std::max(0, std::atoi(n));
        const RandomBoardOptions options{EnvFlag("ORDUNE_RANDOM_HAIRLINES", true),
                                          EnvFlag("ORDUNE_RANDOM_OUTLINED", true),
                                          EnvFlag("ORDUNE_RANDOM_NECKS", true)};
        unsigned firstSeed = kRandomBoardSeed;
        if (const char* n = std::getenv("ORDUNE_RANDOM_FIRST_SEED"); n && *n)
            firstSeed = unsigned(std::strtoul(n, nullptr, 10));
        for (int k = 0; k < count; ++k) {
            const unsigned seed = firstSeed + unsigned(k);
            list.push_back({"random_" + std::to_string(seed), "", "", "", "", "", kNoDialect, "", 0,
                            [seed, options](double tool1, double) { return RandomBoard(seed, options, tool1); }});
        }
        // ORDUNE_ORACLE_FILES=a:b judges the corpus files a and b (paths
        // within the corpus) each as a one-sided job of its own.
        static std::vector<std::string> files;
        if (const char* v = std::getenv("ORDUNE_ORACLE_FILES"); v && *v) {
            std::stringstream named(v);
            for (std::string file; std::getline(named, file, ':');)
                if (!file.empty())
                    files.push_back(file);
        }
        for (const std::string& file : files) {
            // A test's name takes letters, digits and underscores only.
            std::string name = "file_" + file.substr(file.find_last_of('/') + 1);
            std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum((unsigned char)c); }, '_');
            list.push_back({name, file.c_str(), "", "", "", "", kNoDialect, "", 0});
        }
        return list;
    }();
    return jobs;
}

std::string Corpus(const char* relative) { return *relative ? CorpusPath(relative) : std::string(); }

// For each net of `copper`, the group of nets its copper joins when every
// shape (or, for a renderer's copper, every copper pixel) grows by
// `clearance`: nets of one group lie closer than twice the clearance
// somewhere.
std::vector<int> CrowdedGroups(const COracleCopper& copper, double clearance)
{
    std::vector<int> group(std::size_t(copper.NetCount()) + 1, 0);
    if (copper.Rendered()) {
        // A copper pixel's centre lies inside the copper's edge, half a
        // pixel on average: grown from the centres by only the clearance,
        // copper 25.5 mil apart on half-mil pixels would pass for 26.
        const COracleCopper wide(copper.Layout(), GrowCopper(copper, clearance + copper.Pixel() / 2.0));
        for (int n = 1; n <= copper.NetCount(); ++n)
            group[std::size_t(n)] = wide.NetAt(copper.Net(n).at.x, copper.Net(n).at.y);
        return group;
    }
    CBoardModel grown;
    for (const COracleShape& s : copper.Shapes()) {
        if (s.kind == COracleShape::Kind::Disc) {
            AddFlash(grown.m_FlashList, float(s.a.x), float(s.a.y), float(s.half + clearance));
            continue;
        }
        if (s.kind == COracleShape::Kind::Arc) {
            // An arc record: its angles run anticlockwise, equal for a full
            // turn.
            const double end = s.sweep < 2 * kPi ? s.start + s.sweep : s.start;
            AddTrack(grown.m_TrackList, 8, float(s.centre.x), float(s.centre.y), float(s.start), float(end),
                     float(s.radius))
                ->arcHalfWidth = float(s.half + clearance);
            continue;
        }
        CDPoint a = s.a, b = s.b;
        if (s.kind == COracleShape::Kind::Bar) {
            // A square end grows along the bar as its sides grow across it.
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const CDPoint along((b.x - a.x) / len * clearance, (b.y - a.y) / len * clearance);
            a -= along;
            b += along;
        }
        AddTrack(grown.m_TrackList, s.kind == COracleShape::Kind::Bar ? 1 : 0, float(a.x), float(a.y),
                 float(b.x), float(b.y), float(2 * (s.half + clearance)));
    }
    const COracleCopper wide(grown, {}, COracleOptions{copper.Pixel()});
    for (int n = 1; n <= copper.NetCount(); ++n)
        group[std::size_t(n)] = wide.NetAt(copper.Net(n).at.x, copper.Net(n).at.y);
    return group;
}

// The joins of nets of different crowded groups (`group` from
// CrowdedGroups); `crowdedPairs` gets the number of pairs of nets of one
// group.
std::size_t RoomyJoins(const std::vector<int>& group, const CIsolationReport& isolation,
                       std::size_t& crowdedPairs)
{
    std::map<int, std::size_t> groupSize;
    for (std::size_t n = 1; n < group.size(); ++n)
        ++groupSize[group[n]];
    std::size_t roomyJoins = 0;
    crowdedPairs = 0;
    for (const auto& [id, size] : groupSize)
        crowdedPairs += size * (size - 1) / 2;
    for (const CJoinedNets& join : isolation.joins)
        roomyJoins += group[std::size_t(join.netA)] != group[std::size_t(join.netB)];
    return roomyJoins;
}

// The job through File/New as an operator loads it.
void LoadJob(CVelmDoc& doc, const CorpusJob& job)
{
    ASSERT_TRUE(SeedSystemDir(TestDir()));
    g_SystemDir = TestDir();
    ASSERT_EQ(doc.LoadSettings(), 1);
    if (job.dialect != kNoDialect) {
        g_ApertureFormat = job.dialect;
        g_CadDialect = job.dialectName;
    }
    g_DrillFormatDlg.dInchMM = g_DrillFormatDlg.dInchMMSize = job.drillMetric;
    g_ComponentGerberFile = Corpus(job.component);
    if (job.generate) {
        g_ComponentGerberFile = TestDir() + "/" + job.name + ".gbr";
        const std::string text = job.generate(doc.m_ToolWidth1, doc.m_ToolWidth2);
        std::ofstream(g_ComponentGerberFile) << text;
        // A made board's file is kept beside its pictures, to be looked at.
        if (const char* dir = std::getenv("ORDUNE_ORACLE_IMAGE_DIR"))
            std::ofstream(std::string(dir) + "/" + job.name + ".gbr") << text;
    }
    g_SolderGerberFile = Corpus(job.solder);
    g_ComponentApertureFile = Corpus(job.componentApertures);
    g_DrillFile = Corpus(job.drill);
    g_RouteFile = Corpus(job.route);
    ASSERT_TRUE(doc.LoadWorkOrder()) << job.name << " did not load";
}

// The oracle's pixel: a quarter mil, or on a board so large that eleven
// layers a side would take minutes at that, half a mil (still half the mil
// the isolation rule leaves beyond the tool, and the clearance is measured
// on the exact shapes). gerbv draws no more than 2000 pixels a side a call
// and reads the whole file for each: its copper of a board of square metres
// takes pixels of two mil, some 260 calls for 78 x 54 in, where a mil would
// take a thousand; the records' exact shapes still measure the clearance
// there.
constexpr double kFinePixel = 0.25;
constexpr double kCoarsePixel = 0.5;
constexpr double kVastPixel = 2.0;
constexpr double kFineRasterPixels = 2.0e8;
constexpr double kCoarseRenderedPixels = 2.0e9;

double SidePixel(bool rendered)
{
    const double area = double(g_BoardMaxX - g_BoardMinX) * double(g_BoardMaxY - g_BoardMinY);
    if (area / (kFinePixel * kFinePixel) <= kFineRasterPixels)
        return kFinePixel;
    return rendered && area / (kCoarsePixel * kCoarsePixel) > kCoarseRenderedPixels ? kVastPixel : kCoarsePixel;
}

// How far an arc's end may lie from the circle through its start: the
// rounding of the float records on boards of a few thousand mil.
constexpr double kOnCircle = 1e-3;

// The arcs of a layer whose end lies off the circle their start lies on: a
// controller cuts such an arc at the start's radius and then a line to the
// end, off the path the screen shows.
std::string ArcsOffTheirCircle(const CPathRecord& layer)
{
    std::ostringstream out;
    std::size_t count = 0;
    for (const auto& s : layer.items) {
        if (s->type == 0)
            continue;
        const double r1 = std::hypot(double(s->x1) - s->cx, double(s->y1) - s->cy);
        const double r2 = std::hypot(double(s->x2) - s->cx, double(s->y2) - s->cy);
        if (std::fabs(r2 - r1) <= kOnCircle)
            continue;
        if (++count <= 5)
            out << "arc (" << s->x1 << ", " << s->y1 << ") to (" << s->x2 << ", " << s->y2 << ") round ("
                << s->cx << ", " << s->cy << "): radius " << r1 << " at its start, " << r2 << " at its end\n";
    }
    if (count > 5)
        out << "and " << count - 5 << " more\n";
    return out.str();
}

// One layer's verdict, a row of the table printed at the end.
struct CLayerVerdict {
    std::string engine, board, side, layer;
    bool clearing = false;     // a clearing layer, else an isolation layer
    double tool = 0.0;
    double tolerance = 0.0;    // the largest the layer's pieces are allowed
    bool judgedIsolation = false;
    int nets = 0;
    std::size_t crowdedPairs = 0;
    std::size_t roomyJoins = 0;
    double deepestCut = 0.0;   // of the tool's edge into copper, mil (0: none)
    std::size_t offending = 0; // segments cutting deeper than allowed
    double deepestShapes = 0.0;   // the same against the records' shapes
    std::size_t offendingShapes = 0;
    bool gerbv = false;        // judged against gerbv's copper, else the records'
};

// The copper of one side, drawn once for all the layers of both engines,
// and its crowded groups per clearance.
struct CSideCopper {
    std::shared_ptr<const COracleCopper> copper;
    std::map<double, std::vector<int>> crowded;

    const std::vector<int>& Crowded(double clearance)
    {
        auto it = crowded.find(clearance);
        if (it == crowded.end())
            it = crowded.emplace(clearance, CrowdedGroups(*copper, clearance)).first;
        return it->second;
    }
};

class IsolationCorpus : public testing::TestWithParam<int> {
protected:
    // Each test starts with its job loaded through File/New.
    void SetUp() override
    {
        if (!job.generate && CorpusPath("boards").empty())
            GTEST_SKIP() << "no corpus";
        doc = std::make_unique<CVelmDoc>();
        LoadJob(*doc, job);
    }

    const CorpusJob& job = Jobs()[std::size_t(GetParam())];
    std::unique_ptr<CVelmDoc> doc;
    CSideCopper sides[2];

    static void TearDownTestSuite()
    {
        if (Table().empty())
            return;
        std::printf("\n== every layer of both engines, judged by the oracle ==\n"
                    "%-7s %-19s %-9s %-6s %-5s %7s %6s %5s %8s %7s %8s %6s %-7s %8s %6s\n",
                    "engine", "board", "side", "layer", "kind", "tool", "allow", "nets", "crowded", "joined",
                    "deepest", "offend", "copper", "records", "offend");
        for (const CLayerVerdict& v : Table()) {
            char joined[16] = "-", crowded[16] = "-";
            if (v.judgedIsolation) {
                std::snprintf(joined, sizeof joined, "%zu", v.roomyJoins);
                std::snprintf(crowded, sizeof crowded, "%zu", v.crowdedPairs);
            }
            std::printf("%-7s %-19s %-9s %-6s %-5s %7.3f %6.2f %5d %8s %7s %8.3f %6zu %-7s %8.3f %6zu\n",
                        v.engine.c_str(), v.board.c_str(), v.side.c_str(), v.layer.c_str(),
                        v.clearing ? "clear" : "iso", v.tool, v.tolerance, v.nets, crowded, joined, v.deepestCut,
                        v.offending, v.gerbv ? "gerbv" : "records", v.deepestShapes, v.offendingShapes);
        }
        // The random boards by engine and kind of layer: how many leave nets
        // joined that the tool could part (and how many such pairs), how many
        // have a layer cutting deeper than it is allowed, and how far the
        // finest tool's isolation cuts into the records' exact copper.
        for (const char* engine : {"scan", "offset"})
            for (bool clearing : {false, true}) {
                std::set<std::string> boards, joined, offending, cut;
                std::size_t pairs = 0;
                double deepest = 0.0;
                for (const CLayerVerdict& v : Table()) {
                    if (v.engine != engine || v.clearing != clearing || v.board.rfind("random_", 0) != 0)
                        continue;
                    boards.insert(v.board);
                    pairs += v.roomyJoins;
                    if (v.roomyJoins > 0)
                        joined.insert(v.board);
                    if (v.offending + v.offendingShapes > 0)
                        offending.insert(v.board);
                    if (v.layer != "T1ISO")
                        continue;
                    if (v.deepestShapes > 1.0)
                        cut.insert(v.board);
                    deepest = std::max(deepest, v.deepestShapes);
                }
                if (boards.empty())
                    continue;
                std::printf("random boards, %s engine, %s layers: %zu judged, %zu with nets joined (%zu pairs), "
                            "%zu with a layer cutting beyond its allowance",
                            engine, clearing ? "clearing" : "isolation", boards.size(), joined.size(), pairs,
                            offending.size());
                if (!clearing)
                    std::printf(", %zu whose T1ISO cuts deeper than 1 mil (deepest %.3f mil)", cut.size(),
                                deepest);
                std::printf("\n");
            }
    }

    static std::vector<CLayerVerdict>& Table()
    {
        static std::vector<CLayerVerdict> table;
        return table;
    }

    CSideCopper& Side(int side)
    {
        CSideCopper& s = sides[side];
        if (s.copper)
            return s;
        if (!GerbvInstalled()) {
            s.copper = std::make_shared<COracleCopper>(*doc, std::vector<const CPathRecord*>{},
                                                       COracleOptions{SidePixel(false)});
            return s;
        }
        // The records lay out the raster; gerbv draws the copper.
        const COracleOptions options{SidePixel(true), 10.0, -1.0, kGerbvOverdraw};
        s.copper = std::make_shared<COracleCopper>(
            *doc, std::vector<const CPathRecord*>{},
            GerbvCopper(SideFileForGerbv(side), CDPoint(g_DataOriginX, g_DataOriginY), TestDir()), options);
        return s;
    }

    // The file a side's copper was read from, as gerbv takes it: an
    // RS-274D plot states no number format, so it is written out as RS-274X
    // with its aperture table and the format it was read in.
    std::string SideFileForGerbv(int side) const
    {
        const std::string& file = side == 0 ? g_ComponentGerberFile : g_SolderGerberFile;
        const std::string& apertures = side == 0 ? g_ComponentApertureFile : g_SolderApertureFile;
        if (apertures.empty())
            return file;
        const CGerberFormatDlg& format = g_GerberFormatDlg;
        const std::string path = TestDir() + "/" + job.name + (side == 0 ? "-component" : "-solder") + ".gbx";
        std::ofstream(path, std::ios::binary)
            << Rs274xWithApertureTable(file, apertures,
                                       {format.UnitInt, format.UnitDec, format.InchMM == 1, format.ZeroSup == 1});
        return path;
    }

    // One layer of the working side: swept by its own tool, its centre line
    // keeps the tool's radius from the copper, less what the piece it
    // belongs to may stray (toleranceOf); an isolation layer made at
    // `offset` joins no two nets whose copper lies the tool's width (or the
    // offset, when wider) and a mil apart.
    void Judge(const char* engine, int side, const CPathRecord& layer, double offset,
               const std::function<double(const CPathSegment&)>& toleranceOf, double allowed);
};

void IsolationCorpus::Judge(const char* engine, int side, const CPathRecord& layer, double offset,
                            const std::function<double(const CPathSegment&)>& toleranceOf, double allowed)
{
    const char* sideName = side == 0 ? "component" : "solder";
    SCOPED_TRACE(std::string(engine) + " " + sideName + " " + layer.name);
    const std::string offCircle = ArcsOffTheirCircle(layer);
    EXPECT_TRUE(offCircle.empty()) << offCircle;
    CSideCopper& copper = Side(side);
    ASSERT_EQ(copper.copper->Error(), "");
    const CIsolationOracle oracle(copper.copper, layer);
    const double radius = oracle.ToolRadius();
    const CClearanceReport clearance = CheckClearance(oracle, radius, toleranceOf);

    CLayerVerdict v{engine, job.name, sideName, layer.name, layer.kind != 0, double(layer.size), allowed};
    v.nets = oracle.NetCount();
    v.deepestCut = std::max(0.0, radius - clearance.nearest);
    v.offending = clearance.violations.size();
    v.gerbv = copper.copper->Rendered();
    EXPECT_TRUE(clearance.Passed()) << DescribeClearance(oracle, clearance);
    // Against gerbv's pixels a cut shows to a pixel or so; where the reading
    // is right, the records' exact shapes show it finer.
    v.deepestShapes = v.deepestCut;
    v.offendingShapes = v.offending;
    if (v.gerbv) {
        const CClearanceReport exact = CheckClearance(oracle, radius, toleranceOf, CClearanceAgainst::Shapes);
        v.deepestShapes = std::max(0.0, radius - exact.nearest);
        v.offendingShapes = exact.violations.size();
        EXPECT_TRUE(exact.Passed()) << "against the records' shapes: " << DescribeClearance(oracle, exact);
    }
    CIsolationReport isolation;
    if (layer.kind == 0) {
        v.judgedIsolation = true;
        isolation = CheckIsolation(oracle);
        const double reach = std::max(2 * radius, offset) + kRoomBeyondTool;
        v.roomyJoins = RoomyJoins(copper.Crowded(reach / 2.0), isolation, v.crowdedPairs);
        EXPECT_EQ(v.roomyJoins, 0u) << DescribeIsolation(oracle, isolation, 20);
    }
    if (const char* dir = std::getenv("ORDUNE_ORACLE_IMAGE_DIR")) {
        // A window of the board, in mil, when one is asked for.
        COracleWindow window;
        if (const char* w = std::getenv("ORDUNE_ORACLE_WINDOW"))
            std::sscanf(w, "%lf,%lf,%lf,%lf", &window.minX, &window.minY, &window.maxX, &window.maxY);
        WriteOracleImage(oracle, std::string(dir) + "/" + job.name + "-" + engine + "-" + sideName + "-" +
                                     layer.name + "-" + std::to_string(Table().size()) + ".ppm",
                         &clearance, layer.kind == 0 ? &isolation : nullptr, window);
    }
    Table().push_back(v);
}

// A segment by its two ends, whichever way it runs.
using SegmentKey = std::array<float, 4>;
SegmentKey KeyOf(double x1, double y1, double x2, double y2)
{
    SegmentKey a{float(x1), float(y1), float(x2), float(y2)}, b{a[2], a[3], a[0], a[1]};
    return std::min(a, b);
}

// The segments the exact groups' pieces become in the first pass's layer.
std::set<SegmentKey> ExactSegments(const CVelmDoc& doc)
{
    std::set<SegmentKey> keys;
    COwnedList<CGridPathSegment> segments;
    for (const auto& g : doc.m_IsoGroups)
        if (g->GroupNo != 0)
            for (const CIsoElement* p : g->Pieces)
                AppendPieceSegment(*p, CPieceCut::PassLayer, segments);
    for (const auto& s : segments)
        keys.insert(KeyOf(s->x1, s->y1, s->x2, s->y2));
    return keys;
}

// The board's sides, component first, as the job has them.
std::vector<int> SidesOf()
{
    std::vector<int> out;
    if (g_HasComponentSide)
        out.push_back(0);
    if (g_HasSolderSide)
        out.push_back(1);
    return out;
}

// Where each clearing tool clears and how far apart it takes its rows, as
// the operator's settings give them.
struct ClearingTool {
    const char* layer;
    double inset;     // of the region from the board extent, each side
    double spacing;   // between the rows it takes
    int pitch;        // of the rows it takes them from
};

// The board extent inset by the tool's inset, each coordinate truncated;
// an inset of more than half the board clears the whole board.
CClearingRegion ClearingRegionOf(double inset)
{
    CClearingRegion r{std::trunc(g_BoardMinX + inset), std::trunc(g_BoardMinY + inset),
                      std::trunc(g_BoardMaxX - inset), std::trunc(g_BoardMaxY - inset)};
    if (r.minX > r.maxX || r.minY > r.maxY)
        r = {double(g_BoardMinX), double(g_BoardMinY), double(g_BoardMaxX), double(g_BoardMaxY)};
    return r;
}

// The scan-line engine's whole path calculation, then the offset engine's
// passes on each side and its whole calculation, every layer judged. The
// clearing strokes of both engines' clearing runs also stay inside their
// tool's region, and their rows lie the tool's spacing apart: a row is
// taken once the last one lies a spacing behind, counted from where the
// tool looked, on whole mils, so less a mil and a pitch.
TEST_P(IsolationCorpus, EveryLayerOfBothEnginesKeepsOffTheCopperAndPartsTheNets)
{
    const std::vector<int> boardSides = SidesOf();
    ASSERT_FALSE(boardSides.empty());

    // The path calculation runs the finest tool at a 2 mil pitch.
    doc->m_T1Step = 2;
    ASSERT_EQ(doc->CalculatePathLayers(CVelmDoc::CPathLayerChoice{}), 1);
    const double t1 = doc->m_ToolWidth1, t2 = doc->m_ToolWidth2, t3 = doc->m_ToolWidth3;
    const double overlap = doc->m_ClearOverlap;
    const ClearingTool tools[] = {
        {"T1MIL", t2, t1 / 2.0, doc->m_T1Step},
        {"T2MIL", t2, t2 * (1.0 - overlap), int(t2 / 1.6)},
        {"T3MIL", t3 / 1.5, t3 * (1.0 - overlap), int(t3 / 4.0)},
    };
    for (int side : boardSides) {
        side == 0 ? doc->OnComponentSide() : doc->OnSolderSide();
        for (const char* name : {"T1ISO", "T2ISO"}) {
            const CPathRecord* layer = doc->FindPathLayerOnSide(name, side);
            ASSERT_NE(layer, nullptr) << name;
            EXPECT_FALSE(layer->items.empty()) << name;
            const bool first = name[1] == '1';
            const int pitch = first ? doc->m_T1Step : kTool2Pitch;
            const double offset = first ? t1 : t2 + kTool2Extra;
            const double tolerance = pitch / 2.0 + kChordSlack;
            Judge("scan", side, *layer, offset, [&](const CPathSegment&) { return tolerance; }, tolerance);
        }
        for (const ClearingTool& tool : tools) {
            const CPathRecord* layer = doc->FindPathLayerOnSide(tool.layer, side);
            if (!layer)
                continue;
            Judge("scan", side, *layer, 0.0, [](const CPathSegment&) { return kClearingTolerance; },
                  kClearingTolerance);
            const CClearingReport placed =
                CheckClearingStrokes(*layer, ClearingRegionOf(tool.inset), tool.spacing, 1.0 + tool.pitch);
            EXPECT_TRUE(placed.Passed()) << tool.layer << "\n" << DescribeClearing(*layer, placed);
        }
    }

    // Region clearing over the general run's raster at the operator's scan
    // pitch, laid for the cutter of that step (its regions ask for it): the
    // mill-pads regions and one over the board by rows, then one over the
    // board by columns and one of the board's short gaps, every stroke and
    // connecting stroke of each judged as one layer of that cutter. On the
    // made boards only: a corpus board's thousands of pad regions would take
    // minutes of the run.
    const int regionPitch = g_CalcSettingsDlg.m_DataDensity;
    const RECT board{g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY};
    struct RegionLayer {
        const char* name;
        bool millPads;
        CRegionGenerator generate;
    };
    const RegionLayer regionLayers[] = {
        {"REGION", true, ClearRegionRows},
        {"REGCOL", false, ClearRegionColumns},
        {"REGGAP", false, [](CBoardModel& m, CClearRegion& r) { return ClearRegionSmall(m, r, kShortGapLimit); }},
    };
    for (int side : job.generate ? boardSides : std::vector<int>{}) {
        side == 0 ? doc->OnComponentSide() : doc->OnSolderSide();
        for (const RegionLayer& layer : regionLayers) {
            doc->ClearToolPaths();
            doc->CalcIsolationLines(float(regionPitch), regionPitch, 1);
            if (layer.millPads)
                doc->OnMillPads();
            AddClearRegion(*doc, board, layer.generate);
            CPathRecord regions;
            regions.name = layer.name;
            regions.kind = 1;
            regions.size = float(regionPitch);
            regions.side = side;
            for (const auto& region : doc->m_ClearRegionList)
                for (const auto& s : region->strokes)
                    AddSegment(regions, 0, s->x1, s->y1, s->x2, s->y2);
            doc->ClearToolPaths();
            if (regions.items.empty())
                continue;
            Judge("scan", side, regions, 0.0, [](const CPathSegment&) { return kClearingTolerance; },
                  kClearingTolerance);
        }
    }

    // The offset engine, each pass on its own layer. The exact pieces of the
    // first pass are told from the grid's by their groups, which carry the
    // number of their copper's group (the grid's carry none).
    const CIsoPassTable table = BuildPassTable(doc->IsoToolSettings());
    for (int side : boardSides) {
        side == 0 ? doc->OnComponentSide() : doc->OnSolderSide();
        doc->ClearToolPaths();
        doc->m_KeepDuplicates = 1;
        const std::size_t before = doc->m_PathLayerList.size();
        ASSERT_EQ(doc->GenerateIsolationPaths(0), 1);
        ASSERT_EQ(doc->m_PathLayerList.size(), before + 6);
        const std::set<SegmentKey> exact = ExactSegments(*doc);
        auto gridSlack = [&table](std::size_t pass) {
            return std::min(int(table.distance[pass] / 2.0f), kGridPitchLimit) / 2.0 + kChordSlack;
        };
        for (std::size_t pass = 0; pass < 6; ++pass) {
            const CPathRecord& layer = *doc->m_PathLayerList[before + pass];
            double grid = gridSlack(pass);
            // A clearing pass keeps the clearance its tool's isolation keeps,
            // though its own grid is coarser.
            if (layer.kind != 0)
                for (std::size_t iso = 0; iso < 6; ++iso)
                    if (doc->m_PathLayerList[before + iso]->kind == 0 &&
                        doc->m_PathLayerList[before + iso]->size == layer.size)
                        grid = std::min(grid, gridSlack(iso));
            Judge("offset", side, layer, table.distance[pass],
                  [&](const CPathSegment& s) {
                      return pass == 0 && exact.count(KeyOf(s.x1, s.y1, s.x2, s.y2)) ? kExactSlack : grid;
                  },
                  grid);
        }
    }

    // The offset engine's calculation as the operator runs it: the passes,
    // then on each side the widest tool's raster and its clearing, which is
    // judged as the scan-line engine's clearing is (the passes are those
    // judged above).
    ASSERT_EQ(doc->CalculateOffsetPathLayers(), 1);
    for (int side : boardSides) {
        side == 0 ? doc->OnComponentSide() : doc->OnSolderSide();
        const ClearingTool& tool = tools[2];
        const CPathRecord* layer = nullptr;
        for (const auto& l : doc->m_PathLayerList)
            if (l->side == side && l->kind != 0 && l->name == tool.layer)
                layer = l.get();
        if (!layer)
            continue;
        Judge("offset", side, *layer, 0.0, [](const CPathSegment&) { return kClearingTolerance; },
              kClearingTolerance);
        const CClearingReport placed =
            CheckClearingStrokes(*layer, ClearingRegionOf(tool.inset), tool.spacing, 1.0 + tool.pitch);
        EXPECT_TRUE(placed.Passed()) << "offset " << tool.layer << "\n" << DescribeClearing(*layer, placed);
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, IsolationCorpus, testing::Range(0, int(Jobs().size())),
                         [](const testing::TestParamInfo<int>& info) { return Jobs()[std::size_t(info.param)].name; });

}  // namespace
