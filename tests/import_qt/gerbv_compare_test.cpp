// Real photoplots from other CAD tools, and small layers of one construct
// each, read by our Gerber import and compared pixel by pixel with the
// reference renderer gerbv: our copper is rasterised at gerbv's resolution
// and origin. The share of pixels where the two disagree (of the pixels
// either one covers) must stay small, and no place where one side's ink
// stands alone may be larger than a lost pad or a filled clearance: a
// board-wide share hides a pad lost on a pour. Skips when gerbv (or the
// corpus, for its boards) is absent.
#include "document/velm_doc.h"
#include "import_qt/gerbv_picture.h"
#include "platform/paths.h"
#include "settings/default_files.h"
#include "settings/gerber_format_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/gerber_text.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace gerbv_picture;

class GerbvComparison : public GerbvTest {
protected:
    // Reads `ours` with our import, renders `reference` with gerbv over the
    // same window and returns the mismatch share.
    double Compare(const std::string& ours, const std::string& reference)
    {
        const CComparison c = CompareAt(ours, reference, kDpi);
        EXPECT_LE(c.loneArea, kLoneInkBudget) << (c.loneOurs ? "our" : "gerbv's") << " ink alone near ("
                                              << c.loneX << ", " << c.loneY << ") mil";
        return c.share;
    }

    CComparison CompareAt(const std::string& ours, const std::string& reference, double maxDpi)
    {
        return CompareAt(ours, std::vector<std::string>{reference}, maxDpi);
    }

    // `ours` may name several files joined by ";", read as one side; gerbv
    // draws each of `references` over the others in the one colour.
    CComparison CompareAt(const std::string& ours, const std::vector<std::string>& references, double maxDpi)
    {
        const std::string& reference = references.front();
        CComparison result;
        EXPECT_EQ(doc->LoadGerber(ours), 1);
        EXPECT_TRUE(TestHost().BoxTexts().empty()) << TestHost().BoxTexts().front();
        if (doc->m_TrackList.empty() && doc->m_FlashList.empty())
            return result;
        Box box = CopperBox(*doc);
        const double margin = 20.0;
        const double ox = box.minX - margin, oy = box.minY - margin;
        const double spanX = box.maxX - box.minX + 2 * margin, spanY = box.maxY - box.minY + 2 * margin;
        const double dpi = std::min(maxDpi, kMaxPixels * 1000.0 / std::max(spanX, spanY));
        const double milPerPixel = 1000.0 / dpi;
        // The longer side's count comes to kMaxPixels and a rounding more.
        const int w = std::min(kMaxPixels, int(std::ceil(spanX / milPerPixel)));
        const int h = std::min(kMaxPixels, int(std::ceil(spanY / milPerPixel)));
        Raster raster(ox, oy, w, h, milPerPixel);
        Paint(*doc, raster);

        const CComparison c = CompareWithGerbv(raster, references, reference);
        EXPECT_TRUE(c.pictured) << "gerbv drew no picture of " << reference;
        return c;
    }

};

TEST_F(GerbvComparison, CopperOfTheCorpusBoards)
{
    const char* files[] = {
        "boards/D1MiniGSR/D1MiniGSR-F_Cu.gbr",
        "boards/D1MiniGSR/D1MiniGSR-B_Cu.gbr",
        "boards/example_board_new_default/example_board-F.Cu.gbr",
        "boards/example_board_new_default/example_board-B.Cu.gbr",
        "boards/multivibrator/multivibrator-B.Cu.gbr",
        "boards/project-controller/project-controller-B_Cu.gbr",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::string path = CorpusPath(file);
        if (path.empty())
            GTEST_SKIP() << "corpus absent";
        EXPECT_LT(Compare(path, path), kMismatchBudget);
    }
}

// One construct a layer, each where reading the file literally loses or
// invents copper: overlapping dark regions, clear regions, pads and tracks
// cut into a pour and dark pads redrawn inside their clearances, every
// macro primitive with its exposure on and off, apertures with holes,
// arcs whose G code is modal, single-quadrant arcs, regions of several
// contours, polygon apertures, strokes of rectangles and regions cut to
// sharp points. At 1000 dpi a pixel is a mil, so the two-pixel tolerance
// of the lone-ink check is finer than any clearance; a point of 8 to 45
// degrees that the fill rounds off loses a place of some 20 mil² beyond
// it, more than its layer allows.
TEST_F(GerbvComparison, ConstructsAsTheFileMeansThem)
{
    for (const char* name : {"overlapping_regions.gbr", "clear_regions.gbr", "clear_pads_tracks.gbr", "macros.gbr",
                             "macros_metric.gbr", "aperture_holes.gbr", "modal_arcs.gbr", "necked_pour.gbr",
                             "single_quadrant_arcs.gbr", "region_contours.gbr", "polygon_apertures.gbr",
                             "polygon_apertures_metric.gbr", "rectangle_strokes.gbr", "eagle_comments.gbr",
                             "macros_arith_metric.gbr", "macros_arith_inch.gbr", "sharp_regions.gbr"}) {
        SCOPED_TRACE(name);
        const double loneBudget = std::string(name) == "sharp_regions.gbr" ? kSharpPointLoneInk : kLoneInkBudget;
        const std::string path = TestDataPath(std::string("constructs/") + name);
        const CComparison c = CompareAt(path, path, 1000.0);
        EXPECT_LT(c.share, kMismatchBudget);
        EXPECT_LE(c.loneArea, loneBudget) << (c.loneOurs ? "our" : "gerbv's") << " ink alone near (" << c.loneX
                                          << ", " << c.loneY << ") mil";
    }
}

// Two layers of one job define a macro of the same name, each its own way:
// the second layer's pads take its own macro, not the first one's.
TEST_F(GerbvComparison, MacroNamesBelongToTheirFile)
{
    ASSERT_EQ(doc->LoadGerber(TestDataPath("constructs/macro_name_first.gbr")), 1);
    const std::string second = TestDataPath("constructs/macro_name_second.gbr");
    const CComparison c = CompareAt(second, second, 1000.0);
    EXPECT_LT(c.share, kMismatchBudget);
    EXPECT_LE(c.loneArea, kLoneInkBudget) << (c.loneOurs ? "our" : "gerbv's") << " ink alone near ("
                                          << c.loneX << ", " << c.loneY << ") mil";
}

// A side read from two files that define the same D codes each its own
// way: a circle and a rectangle exchanged, and a macro of one name that is
// a dot in one file and a hexagon in the other. Each file's pads and
// strokes take its own apertures.
TEST_F(GerbvComparison, AperturesBelongToTheirFile)
{
    const std::string first = TestDataPath("constructs/apertures_first.gbr");
    const std::string second = TestDataPath("constructs/apertures_second.gbr");
    const CComparison c = CompareAt(first + ";" + second, {first, second}, 1000.0);
    EXPECT_LT(c.share, kMismatchBudget);
    EXPECT_LE(c.loneArea, kLoneInkBudget) << (c.loneOurs ? "our" : "gerbv's") << " ink alone near ("
                                          << c.loneX << ", " << c.loneY << ") mil";
}

// Arcs stroked with rectangles cover what the rectangle sweeps along them.
// gerbv draws such an arc as a band of the rectangle's width whatever its
// height (a rectangle's arc is no longer part of the format, and a band is
// not what the aperture sweeps), so it is given the same layer with each
// arc written as the short straight strokes of the rectangle that follow
// it, which it sweeps as the rectangle does.
TEST_F(GerbvComparison, ArcsOfRectanglesSweepTheRectangle)
{
    const CComparison c = CompareAt(TestDataPath("constructs/rectangle_arcs.gbr"),
                                    TestDataPath("constructs/rectangle_arcs_reference.gbr"), 1000.0);
    EXPECT_LT(c.share, kMismatchBudget);
    EXPECT_LE(c.loneArea, kLoneInkBudget) << (c.loneOurs ? "our" : "gerbv's") << " ink alone near ("
                                          << c.loneX << ", " << c.loneY << ") mil";
}

// A layer of random pours, pads, tracks, arcs, thermals and holed pads,
// the polarity switched between them, every shape overlapping others:
// what a hand-made layer of one construct each does not meet. It keeps
// clear of two faults of the reference renderer: a macro flashed clear
// blanks its whole picture, and a thermal whose sizes are parameters is
// not drawn at all; so macros are flashed dark and thermals written out.
std::string RandomLayer(unsigned seed)
{
    std::mt19937 random(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto xy = [](double x, double y) {
        char text[64];
        std::snprintf(text, sizeof text, "X%lldY%lld", std::llround(x * 100), std::llround(y * 100));
        return std::string(text);
    };
    std::ostringstream g;
    g << "%FSLAX25Y25*%\n%MOIN*%\n"
      << "%AMTH1*7,0,0,0.090,0.060,0.012,45*%\n%AMTH2*7,0,0,0.070,0.040,0.010,0*%\n"
      << "%AMRING*1,1,$1,0,0*1,0,$2,0,0*%\n"
      << "%ADD10C,0.012*%\n%ADD11C,0.040*%\n%ADD12R,0.060X0.030*%\n%ADD13O,0.070X0.030*%\n"
      << "%ADD14C,0.070X0.030*%\n%ADD15R,0.080X0.080X0.035*%\n%ADD16TH1*%\n"
      << "%ADD17TH2*%\n%ADD18RING,0.080X0.050*%\n%ADD19C,0.025*%\n";
    const double size = 1500;
    bool clear = false;
    for (int object = 0; object < 40; ++object) {
        if (pick(5) == 0) {
            clear = pick(2) != 0;
            g << (clear ? "%LPC*%\n" : "%LPD*%\n");
        }
        switch (pick(5)) {
        case 0: {  // a region: a box, a star or a rounded box
            const double x = uniform(0, size), y = uniform(0, size), w = uniform(30, 500), h = uniform(30, 500);
            g << "G36*\n" << xy(x, y) << "D02*\nG01*\n";
            if (pick(2)) {
                g << xy(x + w, y) << "D01*\n" << xy(x + w, y + h) << "D01*\n" << xy(x, y + h) << "D01*\n";
            } else {
                const double r = std::min(w, h) / 4;
                g << xy(x + w, y) << "D01*\nG75*\nG03*\n" << xy(x + w + r, y + r) << "I0J" << std::llround(r * 100)
                  << "D01*\nG01*\n" << xy(x + w * 0.6, y + h) << "D01*\n";
            }
            g << xy(x, y) << "D01*\nG37*\n";
            break;
        }
        case 1:  // pads of every aperture
            for (int k = pick(6) + 1; k > 0; --k) {
                const int code = 11 + pick(9);
                g << "D" << (clear && code >= 16 && code <= 18 ? 11 : code) << "*\n"
                  << xy(uniform(0, size), uniform(0, size)) << "D03*\n";
            }
            break;
        case 2: {  // a track of a few strokes
            g << "D" << (pick(2) ? 10 : 19) << "*\n" << xy(uniform(0, size), uniform(0, size)) << "D02*\n";
            for (int k = pick(4) + 1; k > 0; --k)
                g << xy(uniform(0, size), uniform(0, size)) << "D01*\n";
            break;
        }
        case 3: {  // an arc, its G code given once and then modal
            const double x = uniform(100, size - 100), y = uniform(100, size - 100), r = uniform(20, 200);
            g << "D" << (pick(2) ? 10 : 11) << "*\nG75*\n" << xy(x + r, y) << "D02*\nG03*\n" << xy(x, y + r)
              << "I" << std::llround(-r * 100) << "J0D01*\n" << xy(x - r, y) << "J" << std::llround(-r * 100)
              << "D01*\nG01*\n";
            break;
        }
        default: {  // a pour with pads in clearances
            const double x = uniform(0, size - 300), y = uniform(0, size - 300);
            g << "%LPD*%\nG36*\n" << xy(x, y) << "D02*\nG01*\n" << xy(x + 300, y) << "D01*\n" << xy(x + 300, y + 300)
              << "D01*\n" << xy(x, y + 300) << "D01*\n" << xy(x, y) << "D01*\nG37*\n%LPC*%\nD11*\n";
            const CDPoint pads[] = {{x + 80, y + 80}, {x + 220, y + 150}, {x + 120, y + 230}};
            for (const CDPoint& p : pads)
                g << xy(p.x, p.y) << "D03*\n";
            g << "%LPD*%\nD" << 16 + pick(3) << "*\n";
            clear = false;
            for (const CDPoint& p : pads)
                g << xy(p.x, p.y) << "D03*\n";
            break;
        }
        }
    }
    g << "M02*\n";
    return g.str();
}

// ORDUNE_GERBV_RANDOM_LAYERS=n runs n layers instead of the dozen of the
// test run, with seeds from ORDUNE_GERBV_RANDOM_FIRST (or 1).
TEST_F(GerbvComparison, RandomLayersOfEveryConstruct)
{
    const char* count = std::getenv("ORDUNE_GERBV_RANDOM_LAYERS");
    const char* start = std::getenv("ORDUNE_GERBV_RANDOM_FIRST");
    const unsigned layers = count ? unsigned(std::max(1, std::atoi(count))) : 12;
    const unsigned first = start ? unsigned(std::max(1, std::atoi(start))) : 1;
    for (unsigned seed = first; seed < first + layers; ++seed) {
        SCOPED_TRACE(seed);
        const std::string path = JoinPath(TestDir(), "random" + std::to_string(seed) + ".gbr");
        std::ofstream(path, std::ios::binary) << RandomLayer(seed);
        if (const char* dir = std::getenv("ORDUNE_GERBV_DIFF_DIR"))
            std::ofstream(JoinPath(dir, "random" + std::to_string(seed) + ".gbr"), std::ios::binary) << RandomLayer(seed);
        const CComparison c = CompareAt(path, path, 1000.0);
        EXPECT_LT(c.share, kMismatchBudget);
        EXPECT_LE(c.loneArea, kLoneInkBudget) << (c.loneOurs ? "our" : "gerbv's") << " ink alone near ("
                                              << c.loneX << ", " << c.loneY << ") mil";
    }
}

// A layer of the constructs that change shape when read literally, in
// inches or in millimetres: regions of several contours each way round,
// single-quadrant arcs (kept within their quadrant, where gerbv draws them
// right), polygon apertures, rectangles flashed and stroked at any angle
// and along arcs, and macros with parameters, all dark. gerbv draws an arc
// of a rectangle as a band of the rectangle's width, not as what the
// rectangle sweeps: its `reference` writes each such arc as the short
// straight strokes that follow it.
std::string MixedLayer(unsigned seed, bool metric, bool reference = false)
{
    std::mt19937 random(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Lengths are made in mil and written in the file's unit.
    auto number = [&](double mil) {
        return std::llround(metric ? mil * 0.0254 * 10000 : mil * 100);
    };
    auto xy = [&](double x, double y) {
        return "X" + std::to_string(number(x)) + "Y" + std::to_string(number(y));
    };
    auto size = [&](double mil) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", metric ? mil * 0.0254 : mil / 1000);
        return std::string(text);
    };
    std::ostringstream g;
    g << (metric ? "%FSLAX34Y34*%\n%MOMM*%\n" : "%FSLAX25Y25*%\n%MOIN*%\n");
    g << "%AMBOX*21,1,$1,$2,0,0,$3*%\n%AMDISC*1,1,$1,$2,$3*%\n%AMPOLY*5,1,$1,0,0,$2,$3*%\n"
      << "%AMVEC*20,1,$1,$2,0,$3,0,$4*%\n";
    // An outline about its origin, its corners written with a minus (an
    // operation in a macro). Names differ with the unit, so a macro of one
    // layer flashed in another would show.
    const double x0 = -30, y0 = -20;
    const std::string unit = metric ? "MM" : "IN";
    g << "%AMOUT" << unit << "*4,1,4," << size(x0) << "," << size(y0) << "," << size(x0 + 60) << "," << size(y0) << ","
      << size(x0 + 60) << "," << size(y0 + 40) << "," << size(x0) << "," << size(y0 + 40) << "," << size(x0) << ","
      << size(y0) << ",$1*%\n";
    // Expressions of one and of several operations, worked out in the file's unit.
    g << "%AMCALC" << unit << "*1,1,$1x2-" << size(20) << ",0,0*21,1,$1+$2x2," << size(10) << "-$2/4,0,0,$3*%\n"
          << "%AMHALF" << unit << "*1,1,$1/2,0,0*21,1,$1,$2+" << size(10) << ",0,0,0*%\n";
    g << "%ADD10C," << size(10) << "*%\n%ADD11C," << size(uniform(15, 40)) << "*%\n";
    g << "%ADD12R," << size(uniform(30, 80)) << "X" << size(uniform(8, 30)) << "*%\n%ADD13R," << size(uniform(8, 30))
      << "X" << size(uniform(30, 80)) << "*%\n%ADD14R," << size(40) << "X" << size(40) << "*%\n";
    char polygon[96];
    for (int d : {15, 16}) {
        std::snprintf(polygon, sizeof polygon, "%%ADD%dP,%sX%dX%.2f*%%\n", d, size(uniform(40, 150)).c_str(),
                      3 + pick(10), uniform(-90, 360));
        g << polygon;
    }
    g << "%ADD17O," << size(uniform(40, 90)) << "X" << size(uniform(15, 40)) << "*%\n";
    char rotation[16];
    std::snprintf(rotation, sizeof rotation, "%.1f", uniform(0, 360));
    g << "%ADD20BOX," << size(uniform(30, 100)) << "X" << size(uniform(10, 50)) << "X" << rotation << "*%\n"
      << "%ADD21DISC," << size(uniform(20, 80)) << "X" << size(uniform(-20, 20)) << "X" << size(uniform(-20, 20))
      << "*%\n%ADD22POLY," << 3 + pick(8) << "X" << size(uniform(40, 120)) << "X" << rotation << "*%\n"
      << "%ADD23VEC," << size(uniform(8, 30)) << "X" << size(uniform(-50, 0)) << "X" << size(uniform(0, 50)) << "X"
      << rotation << "*%\n%ADD24OUT" << unit << "," << rotation << "*%\n";
    g << "%ADD26CALC" << unit << "," << size(uniform(30, 60)) << "X" << size(uniform(10, 20)) << "X" << rotation << "*%\n"
      << "%ADD27HALF" << unit << "," << size(uniform(40, 100)) << "X" << size(uniform(10, 30)) << "*%\n";
    const std::vector<int> macros = {20, 21, 22, 23, 24, 26, 27};
    const double span = 1500;
    for (int object = 0; object < 40; ++object) {
        switch (pick(8)) {
        case 0: {  // one region of a few contours, each way round, some inside others
            const double x = uniform(0, span - 400), y = uniform(0, span - 400);
            g << "G01*\nG36*\n";
            for (int k = pick(4) + 1; k > 0; --k) {
                const bool inner = pick(2) != 0;
                const double cx = inner ? x + uniform(100, 300) : x + uniform(0, 400);
                const double cy = inner ? y + uniform(100, 300) : y + uniform(0, 400);
                const double w = uniform(20, inner ? 80 : 300), h = uniform(20, inner ? 80 : 300);
                std::vector<CDPoint> corners = {{cx - w / 2, cy - h / 2}, {cx + w / 2, cy - h / 2}, {cx + w / 2, cy + h / 2}};
                if (pick(2))
                    corners.push_back({cx - w / 2, cy + h / 2});
                if (pick(2))
                    std::reverse(corners.begin(), corners.end());
                g << xy(corners[0].x, corners[0].y) << "D02*\n";
                for (std::size_t c = 1; c <= corners.size(); ++c)
                    g << xy(corners[c % corners.size()].x, corners[c % corners.size()].y) << "D01*\n";
            }
            g << "G37*\n";
            break;
        }
        case 1: {  // single-quadrant arcs, short and long, each way round
            g << "D" << (pick(2) ? 10 : 11) << "*\nG74*\n";
            for (int k = pick(3) + 1; k > 0; --k) {
                const double cx = uniform(150, span - 150), cy = uniform(150, span - 150);
                const double r = pick(3) ? uniform(3, 20) : uniform(20, 150);
                const double sweep = uniform(5, 88), from = 90 * pick(4) + 1 + uniform(0, 88 - sweep);
                const bool ccw = pick(2) != 0;
                const double a1 = (ccw ? from : from + sweep) * M_PI / 180, a2 = (ccw ? from + sweep : from) * M_PI / 180;
                const CDPoint start(cx + r * std::cos(a1), cy + r * std::sin(a1));
                g << xy(start.x, start.y) << "D02*\n" << (ccw ? "G03" : "G02") << xy(cx + r * std::cos(a2), cy + r * std::sin(a2))
                  << "I" << number(std::fabs(cx - start.x)) << "J" << number(std::fabs(cy - start.y)) << "D01*\n";
            }
            g << "G01*\n";
            break;
        }
        case 2: {  // rectangles stroked along X, along Y or at any angle
            g << "D" << 12 + pick(3) << "*\n";
            double x = uniform(100, span - 100), y = uniform(100, span - 100);
            g << xy(x, y) << "D02*\n";
            for (int k = pick(3) + 1; k > 0; --k) {
                const int along = pick(3);
                x = along == 1 ? x : std::clamp(x + uniform(-300, 300), 0.0, span);
                y = along == 0 ? y : std::clamp(y + uniform(-300, 300), 0.0, span);
                g << xy(x, y) << "D01*\n";
            }
            break;
        }
        case 3:  // polygons
            for (int k = pick(4) + 1; k > 0; --k)
                g << "D" << 15 + pick(2) << "*\n" << xy(uniform(0, span), uniform(0, span)) << "D03*\n";
            break;
        case 4:  // macros
            for (int k = pick(4) + 1; k > 0; --k)
                g << "D" << macros[std::size_t(pick(int(macros.size())))] << "*\n"
                  << xy(uniform(0, span), uniform(0, span)) << "D03*\n";
            break;
        case 5: {  // a round track
            g << "D" << (pick(2) ? 10 : 11) << "*\n" << xy(uniform(0, span), uniform(0, span)) << "D02*\n";
            for (int k = pick(3) + 1; k > 0; --k)
                g << xy(uniform(0, span), uniform(0, span)) << "D01*\n";
            break;
        }
        case 6: {  // arcs of rectangles, in either quadrant mode, each way round
            g << "D" << 12 + pick(3) << "*\n";
            const double cx = uniform(250, span - 250), cy = uniform(250, span - 250), r = uniform(20, 200);
            const bool single = pick(2) != 0, ccw = pick(2) != 0;
            const double sweep = single ? uniform(5, 88) : uniform(5, 359);
            const double from = single ? 90 * pick(4) + 1 + uniform(0, 88 - sweep) : uniform(0, 360);
            const double a1 = from * M_PI / 180, a2 = (ccw ? from + sweep : from - sweep) * M_PI / 180;
            const CDPoint start(cx + r * std::cos(a1), cy + r * std::sin(a1));
            const CDPoint end(cx + r * std::cos(a2), cy + r * std::sin(a2));
            g << xy(start.x, start.y) << "D02*\n";
            if (reference) {
                const int pieces = std::max(8, int(std::ceil(r * sweep * M_PI / 180)));
                for (int k = 1; k <= pieces; ++k) {
                    const double a = a1 + (a2 - a1) * k / pieces;
                    g << xy(cx + r * std::cos(a), cy + r * std::sin(a)) << "D01*\n";
                }
            } else if (single) {
                g << "G74*\n" << (ccw ? "G03" : "G02") << xy(end.x, end.y) << "I" << number(std::fabs(cx - start.x))
                  << "J" << number(std::fabs(cy - start.y)) << "D01*\nG01*\n";
            } else {
                g << "G75*\n" << (ccw ? "G03" : "G02") << xy(end.x, end.y) << "I" << number(cx - start.x) << "J"
                  << number(cy - start.y) << "D01*\nG01*\n";
            }
            break;
        }
        default:  // rectangles and obrounds flashed
            for (int k = pick(4) + 1; k > 0; --k)
                g << "D" << (pick(2) ? 12 + pick(3) : 17) << "*\n" << xy(uniform(0, span), uniform(0, span)) << "D03*\n";
            break;
        }
    }
    g << "M02*\n";
    return g.str();
}

// Layers of MixedLayer in both units. ORDUNE_GERBV_MIXED_LAYERS=n runs n
// of each (seeds from 1) instead of the few of the test run.
TEST_F(GerbvComparison, RandomLayersOfConstructsThatChangeShape)
{
    const char* count = std::getenv("ORDUNE_GERBV_MIXED_LAYERS");
    const unsigned layers = count ? unsigned(std::max(1, std::atoi(count))) : 6;
    for (unsigned seed = 1; seed <= layers; ++seed)
        for (bool metric : {false, true}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (metric ? " mm" : " inch"));
            const std::string name = "mixed" + std::to_string(seed) + (metric ? "mm" : "in") + ".gbr";
            const std::string path = JoinPath(TestDir(), name);
            const std::string reference = JoinPath(TestDir(), "reference_" + name);
            std::ofstream(path, std::ios::binary) << MixedLayer(seed, metric);
            std::ofstream(reference, std::ios::binary) << MixedLayer(seed, metric, true);
            if (const char* dir = std::getenv("ORDUNE_GERBV_DIFF_DIR"))
                std::ofstream(JoinPath(dir, name), std::ios::binary) << MixedLayer(seed, metric);
            const CComparison c = CompareAt(path, reference, 1000.0);
            EXPECT_LT(c.share, kMismatchBudget);
            EXPECT_LE(c.loneArea, kLoneInkBudget) << (c.loneOurs ? "our" : "gerbv's") << " ink alone near ("
                                                  << c.loneX << ", " << c.loneY << ") mil";
        }
}

// Corpus layers of the constructs that once changed shape: a photoplot
// whose short single-quadrant arcs took the wrong centre, polygon pads and
// strokes of rectangles.
TEST_F(GerbvComparison, CorpusLayersOfArcsPolygonsAndRectangleStrokes)
{
    for (const char* file : {"gerbv-examples/nollezappare/EtchLayer2Bottom.gdo", "tracespace/gerbers/pads/polygon.gbr",
                             "tracespace/gerbers/pads/polygon-rotated.gbr",
                             "tracespace/gerbers/strokes/rect-tool-single-segment.gbr",
                             "tracespace/gerbers/strokes/rect-tool-multi-segment.gbr"}) {
        SCOPED_TRACE(file);
        const std::string path = CorpusPath(file);
        if (path.empty())
            GTEST_SKIP() << "corpus absent";
        const CComparison c = CompareAt(path, path, 1000.0);
        EXPECT_LT(c.share, kMismatchBudget);
        EXPECT_LE(c.loneArea, kLoneInkBudget) << (c.loneOurs ? "our" : "gerbv's") << " ink alone near ("
                                              << c.loneX << ", " << c.loneY << ") mil";
    }
}

// ---- aperture transformations, aperture blocks, step and repeat ----

// A number of inches as a coordinate of format 2.4 (tenths of a mil).
std::string Coord(double inches) { return std::to_string(std::lround(inches * 10000.0)); }

std::string At(double x, double y) { return "X" + Coord(x) + "Y" + Coord(y); }

std::string Inches(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", v);
    return text;
}

// A layer of format 2.4 in inches.
std::string Layer(const std::string& body) { return "%FSLAX24Y24*%\n%MOIN*%\n" + body + "M02*\n"; }

std::string WriteLayer(const std::string& name, const std::string& text)
{
    const std::string path = JoinPath(TestDir(), name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Where a flash puts a block's shapes: mirrored left to right (first),
// scaled, turned by quarter turns, then moved to the flash point.
struct CPlacing {
    double x = 0, y = 0;
    int turns = 0;
    bool mirrorX = false;
    double scale = 1.0;

    std::pair<double, double> Map(double px, double py) const
    {
        if (mirrorX)
            px = -px;
        px *= scale;
        py *= scale;
        for (int k = 0; k < turns; ++k)
            std::tie(px, py) = std::pair(-py, px);
        return {x + px, y + py};
    }
    std::string Point(double px, double py) const
    {
        const auto [mx, my] = Map(px, py);
        return At(mx, my);
    }
    // The parameters that place a block so.
    std::string Parameters() const
    {
        return std::string(mirrorX ? "%LMX*%" : "%LMN*%") + "%LS" + Inches(scale) + "*%%LR" +
               std::to_string(90 * turns) + "*%";
    }
};

// A pad, a rectangle, a stroke and an arc of it, a region and a clear pad
// inside the first pad, placed so; each aperture defined afresh from `d` on
// (a block written out has an aperture of each size it is placed at).
std::string BlockShapes(const CPlacing& p, int& d)
{
    const double s = p.scale;
    const bool across = p.turns % 2 == 1;
    const int pad = d++, rect = d++, line = d++, hole = d++;
    auto define = [](int code, const std::string& shape) { return "%ADD" + std::to_string(code) + shape + "*%\n"; };
    std::string text = define(pad, "C," + Inches(0.04 * s)) +
                       define(rect, "R," + Inches((across ? 0.02 : 0.08) * s) + "X" + Inches((across ? 0.08 : 0.02) * s)) +
                       define(line, "C," + Inches(0.01 * s)) + define(hole, "C," + Inches(0.02 * s));
    auto select = [](int code) { return "D" + std::to_string(code) + "*"; };
    // The arc turns clockwise about (-0.05, 0.15), the other way mirrored.
    const auto [sx, sy] = p.Map(-0.1, 0.15);
    const auto [cx, cy] = p.Map(-0.05, 0.15);
    text += select(pad) + p.Point(0, 0) + "D03*" + select(rect) + p.Point(0.1, 0.06) + "D03*" + select(line) +
            p.Point(-0.1, 0) + "D02*" + p.Point(-0.1, 0.15) + "D01*G75*" + (p.mirrorX ? "G03" : "G02") +
            p.Point(-0.05, 0.2) + "I" + Coord(cx - sx) + "J" + Coord(cy - sy) + "D01*G01*\n" + "G36*" +
            p.Point(0.05, -0.05) + "D02*" + p.Point(0.15, -0.05) + "D01*" + p.Point(0.05, -0.12) + "D01*" +
            p.Point(0.05, -0.05) + "D01*G37*\n%LPC*%" + select(hole) + p.Point(0, 0) + "D03*%LPD*%\n";
    return text;
}

void ExpectAlike(const CComparison& c)
{
    EXPECT_LT(c.share, kMismatchBudget);
    EXPECT_LE(c.loneArea, kLoneInkBudget) << (c.loneOurs ? "our" : "gerbv's") << " ink alone near (" << c.loneX
                                          << ", " << c.loneY << ") mil";
}

// gerbv knows neither the aperture transformations nor aperture blocks: it
// is given the same copper written out, each placed aperture an aperture
// of its own and each flash of a block its shapes.
TEST_F(GerbvComparison, TransformedAperturesAsTheirShapesWrittenOut)
{
    const std::string transformed = WriteLayer(
        "transformed.gbr",
        Layer("%ADD10R,0.100X0.020*%\n%ADD11C,0.050*%\n%ADD12O,0.080X0.030*%\n"
              "%AMTRI*4,1,3,0,0,0.06,0,0,0.04,0,0,0*%\n%ADD13TRI*%\n%ADD14P,0.080X5X0*%\n%ADD15C,0.010*%\n"
              "%ADD16R,0.060X0.030*%\n"
              "D10*%LR90*%" + At(0.2, 0.2) + "D03*%LR30*%" + At(0.5, 0.2) + "D03*%LR0*%\n" +
              "D11*%LS2*%" + At(0.8, 0.2) + "D03*%LS1*%\n" +
              "D12*%LR60*%" + At(0.2, 0.5) + "D03*\n" +
              "D13*%LR45*%%LS1.5*%" + At(0.5, 0.5) + "D03*%LR0*%%LS1*%\n" +
              "D14*%LMX*%%LR20*%" + At(0.8, 0.5) + "D03*%LMN*%%LR0*%\n" +
              "D15*%LS3*%" + At(0.1, 0.8) + "D02*" + At(0.9, 0.8) + "D01*\n" +
              // A rectangle stroked turned by 30 degrees, and a region,
              // which no transformation changes.
              "D16*%LS1*%%LR30*%" + At(0.1, 1.0) + "D02*" + At(0.5, 1.2) + "D01*\n" +
              "G36*" + At(0.6, 1.0) + "D02*" + At(0.9, 1.0) + "D01*" + At(0.6, 1.2) + "D01*" + At(0.6, 1.0) +
              "D01*G37*\n"));
    // The oval turned by 60 degrees: its centre line and round ends.
    const double c60 = 0.5, s60 = std::sqrt(3.0) / 2;
    std::string ovalEnds;
    for (int sign : {-1, 1})
        ovalEnds += "1,1,0.030," + Inches(sign * 0.025 * c60) + "," + Inches(sign * 0.025 * s60) + "*";
    // The turned rectangle's stroke: the hull of the rectangle at both
    // ends, as a region.
    std::string swept = "G36*";
    {
        const double a = 30 * M_PI / 180;
        std::vector<std::pair<double, double>> corners;
        for (auto [cx, cy] : {std::pair{-0.03, -0.015}, {0.03, -0.015}, {0.03, 0.015}, {-0.03, 0.015}})
            corners.push_back({cx * std::cos(a) - cy * std::sin(a), cx * std::sin(a) + cy * std::cos(a)});
        const std::pair<double, double> from{0.1, 1.0}, to{0.5, 1.2};
        bool first = true;
        for (auto [p, k] : {std::pair{from, 0}, {to, 0}, {to, 1}, {to, 2}, {from, 2}, {from, 3}, {from, 0}}) {
            swept += At(p.first + corners[k].first, p.second + corners[k].second) + (first ? "D02*" : "D01*");
            first = false;
        }
        swept += "G37*\n";
    }
    const std::string written = WriteLayer(
        "transformed_written.gbr",
        Layer("%ADD10R,0.020X0.100*%\n%AMR30*21,1,0.100,0.020,0,0,30*%\n%ADD20R30*%\n%ADD11C,0.100*%\n"
              "%AMOV60*21,1,0.050,0.030,0,0,60*" + ovalEnds + "%\n%ADD12OV60*%\n"
              "%AMTRI*4,1,3,0,0,0.09,0,0,0.06,0,0,45*%\n%ADD13TRI*%\n%ADD14P,0.080X5X56*%\n%ADD15C,0.030*%\n"
              "D10*" + At(0.2, 0.2) + "D03*D20*" + At(0.5, 0.2) + "D03*D11*" + At(0.8, 0.2) + "D03*\n" +
              "D12*" + At(0.2, 0.5) + "D03*D13*" + At(0.5, 0.5) + "D03*D14*" + At(0.8, 0.5) + "D03*\n" +
              "D15*" + At(0.1, 0.8) + "D02*" + At(0.9, 0.8) + "D01*\n" + swept +
              "G36*" + At(0.6, 1.0) + "D02*" + At(0.9, 1.0) + "D01*" + At(0.6, 1.2) + "D01*" + At(0.6, 1.0) +
              "D01*G37*\n"));
    ExpectAlike(CompareAt(transformed, written, 1000.0));
}

// A block of a pad, a rectangle, a stroke and its arc, a region and a
// clear pad, flashed as it stands, turned, mirrored and scaled, and as part
// of another block.
TEST_F(GerbvComparison, ApertureBlocksAsTheirShapesWrittenOut)
{
    const std::vector<CPlacing> placings = {
        {0.3, 0.3, 0, false, 1.0}, {1.0, 0.3, 1, false, 1.0}, {0.3, 1.0, 0, true, 1.0}, {1.0, 1.0, 3, false, 2.0}};
    int d = 10;
    const std::string definition = BlockShapes(CPlacing(), d);
    std::string blocks = "%ABD90*%\n" + definition + "%AB*%\n%ABD91*%\nD90*X0Y0D03*" + At(0.4, 0) + "D03*%AB*%\n";
    std::string written;
    for (const CPlacing& p : placings) {
        blocks += p.Parameters() + "D90*" + At(p.x, p.y) + "D03*\n";
        written += BlockShapes(p, d);
    }
    blocks += "%LMN*%%LS1*%%LR0*%D91*" + At(1.6, 0.3) + "D03*\n";
    for (double x : {1.6, 2.0})
        written += BlockShapes({x, 0.3, 0, false, 1.0}, d);
    const std::string ours = WriteLayer("blocks.gbr", Layer(blocks));
    const std::string reference = WriteLayer("blocks_written.gbr", Layer(written));
    ExpectAlike(CompareAt(ours, reference, 1000.0));
}

// Step and repeat copies the blocks between two %SR parameters: gerbv of
// the file itself, and of its copies written out.
TEST_F(GerbvComparison, StepAndRepeatAsGerbvDrawsIt)
{
    int d = 10;
    const std::string copies = BlockShapes({0.2, 0.25, 0, false, 1.0}, d);
    const std::string ours = WriteLayer(
        "repeat.gbr", Layer("%SRX3Y2I0.6J0.45*%\n" + copies + "%SR*%\n%ADD99C,0.05*%D99*" + At(2.2, 1.5) + "D03*\n"));
    std::string written;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            written += BlockShapes({0.2 + 0.6 * i, 0.25 + 0.45 * j, 0, false, 1.0}, d);
    const std::string reference =
        WriteLayer("repeat_written.gbr", Layer(written + "%ADD99C,0.05*%D99*" + At(2.2, 1.5) + "D03*\n"));
    ExpectAlike(CompareAt(ours, reference, 1000.0));
    ExpectAlike(CompareAt(ours, ours, 1000.0));
}

// The corpus's step and repeat layers, as gerbv draws them. (gerbv draws
// each polarity's shapes of all the copies before the next polarity's; the
// copies of these layers overlap nowhere that would tell that from copy by
// copy. Copies that do are refused.)
TEST_F(GerbvComparison, CorpusStepAndRepeatLayers)
{
    for (const char* file : {"gerbv-tests/test-layer-step-and_repeat-1.gbx", "gerbv-tests/test-layer-step-and_repeat-2.gbx",
                             "tracespace/gerbers/step-repeats/one-polarity.gbr",
                             "tracespace/gerbers/step-repeats/multi-polarity.gbr",
                             "tracespace/gerbers/step-repeats/multi-polarity-over-existing.gbr"}) {
        SCOPED_TRACE(file);
        const std::string path = CorpusPath(file);
        if (path.empty())
            GTEST_SKIP() << "corpus absent";
        ExpectAlike(CompareAt(path, path, 1000.0));
    }
}

TEST_F(GerbvComparison, OrcadSet)
{
    for (const char* ext : {"top", "bot", "smt", "smb", "sst", "ssb", "ast", "asb"}) {
        SCOPED_TRACE(ext);
        const std::string path = CorpusPath(std::string("gerbv-examples/orcad/rs232_cm.") + ext);
        if (path.empty())
            GTEST_SKIP() << "corpus absent";
        EXPECT_LT(Compare(path, path), kMismatchBudget);
    }
}

// The RS-274D photoplot with its aperture table: gerbv gets the same data
// as RS-274X, with the table written as aperture definitions.
TEST_F(GerbvComparison, Rs274dWithApertureTable)
{
    const std::string plot = CorpusPath("gerbv-examples/ekf/l1.off");
    const std::string gap = CorpusPath("gerbv-examples/ekf/ekf.gap");
    if (plot.empty() || gap.empty())
        GTEST_SKIP() << "corpus absent";
    const std::string reference = JoinPath(TestDir(), "l1_rs274x.gbr");
    std::ofstream(reference, std::ios::binary) << Rs274xWithApertureTable(plot, gap);

    g_ApertureFormat = 6;  // the GAP-file block
    g_CurrentApertureFile = gap;
    EXPECT_LT(Compare(plot, reference), kMismatchBudget);
}

}  // namespace
