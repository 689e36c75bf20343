// Random hairline arcs and lines through the RS-274X writer, read back by a
// reader of the format's definition written here (3.6 inch coordinates,
// G75 arcs: centre at the start plus I and J, counter-clockwise with G03,
// a whole circle where the arc ends at its start): every item must be drawn
// as the curve it is, arcs of every sweep (a hair's, all but a hair of a
// turn, a whole turn) at every size and far from the origin. Each curve is
// judged by the largest distance of either curve from the other.
//
// ORDUNE_GERBER_RANDOM_ARCS=n writes n files instead of the few of the
// normal run; ORDUNE_GERBER_RANDOM_ARCS_FIRST=s starts at seed s.
#include "exchange/gerber_writer.h"
#include "records/document_lists.h"
#include "support/curve_distance.h"
#include "support/env_number.h"
#include "support/record_makers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

CCurve Arc(double cx, double cy, double x1, double y1, double x2, double y2, bool whole)
{
    CCurve c;
    c.arc = true;
    c.cx = cx, c.cy = cy, c.r = std::hypot(x1 - cx, y1 - cy);
    c.from = std::atan2(y1 - cy, x1 - cx);
    if (whole) {
        c.sweep = 2 * kPi;
        return c;
    }
    c.sweep = std::atan2(y2 - cy, x2 - cx) - c.from;
    c.sweep -= 2 * kPi * std::floor(c.sweep / (2 * kPi));
    return c;
}

// The strokes of a file as the format defines them, in mil.
std::vector<CCurve> ReadStrokes(const std::string& text)
{
    std::vector<CCurve> strokes;
    long long x = 0, y = 0;
    bool ccw = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("G01", 0) == 0)
            ccw = false;
        if (line.rfind("G03", 0) == 0)
            ccw = true;
        long long nx = x, ny = y, i = 0, j = 0;
        const std::size_t at = line.find('X');
        if (at == std::string::npos)
            continue;
        std::sscanf(line.c_str() + at, "X%lldY%lld", &nx, &ny);
        if (const std::size_t ij = line.find('I'); ij != std::string::npos)
            std::sscanf(line.c_str() + ij, "I%lldJ%lld", &i, &j);
        const double u = 1.0 / GERBER_UNITS_PER_MIL;
        if (line.find("D01") != std::string::npos) {
            if (ccw) {
                strokes.push_back(Arc((x + i) * u, (y + j) * u, x * u, y * u, nx * u, ny * u, nx == x && ny == y));
            } else {
                CCurve c;
                c.x1 = x * u, c.y1 = y * u, c.x2 = nx * u, c.y2 = ny * u;
                strokes.push_back(c);
            }
        }
        x = nx, y = ny;
    }
    return strokes;
}

}  // namespace

TEST(GerberWriterArcs, EveryHairlineIsDrawnAsTheCurveItIs)
{
    const unsigned first = EnvNumber("ORDUNE_GERBER_RANDOM_ARCS_FIRST", 1);
    const unsigned count = EnvNumber("ORDUNE_GERBER_RANDOM_ARCS", 20);
    int wrong = 0;
    for (unsigned seed = first; seed < first + count; ++seed) {
        std::mt19937 random(seed);
        auto uniform = [&random](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
        auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        auto logUniform = [&](double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); };
        CDocumentLists model;
        CPathRecord& role = *model.AddPathLayer("TOP", 1, 1, 0, 0);
        std::vector<CCurve> expected;
        std::vector<std::string> what;
        for (int n = 0; n < 200; ++n) {
            const double cx = uniform(-1, 1) * std::array<double, 3>{10, 1e4, 9e5}[std::size_t(pick(3))];
            const double cy = uniform(-1, 1) * std::array<double, 3>{10, 1e4, 9e5}[std::size_t(pick(3))];
            const double r = std::min(logUniform(0.05, 5e4), 9.5e5 - std::max(std::fabs(cx), std::fabs(cy)));
            const double special[] = {0, kPi / 2, kPi, -kPi / 2, kPi / 4};
            const double a = pick(3) == 0 ? special[pick(5)] : uniform(-kPi, kPi);
            double sweep = 0;
            switch (pick(5)) {
            case 0: sweep = logUniform(1e-10, 1e-3); break;
            case 1: sweep = 2 * kPi - logUniform(1e-10, 1e-3); break;
            case 2: sweep = 2 * kPi; break;
            default: sweep = uniform(0.001, 2 * kPi - 0.001); break;
            }
            double x1 = cx + r * std::cos(a), y1 = cy + r * std::sin(a);
            double x2 = cx + r * std::cos(a + sweep), y2 = cy + r * std::sin(a + sweep);
            if (pick(2) == 0) {   // the calculation's single precision
                x1 = float(x1), y1 = float(y1), x2 = float(x2), y2 = float(y2);
            }
            if (sweep == 2 * kPi)
                x2 = x1, y2 = y1;
            AddSegment(role, 1, x1, y1, x2, y2, cx, cy)->radius = r;
            expected.push_back(Arc(cx, cy, x1, y1, x2, y2, x1 == x2 && y1 == y2));
            char line[200];
            std::snprintf(line, sizeof line, "seed %u arc %d about (%.9g, %.9g) r %.9g from %.9g deg through %.9g deg",
                          seed, n, cx, cy, r, a * 180 / kPi, sweep * 180 / kPi);
            what.push_back(line);
        }
        const std::vector<CCurve> read = ReadStrokes(RenderGerberRs274x(model, "TOP"));
        ASSERT_EQ(read.size(), expected.size());
        for (std::size_t k = 0; k < read.size(); ++k) {
            // The file's unit is a thousandth of a mil: ends, centre and so
            // the radius may each move by half of one.
            const double apart = Apart(expected[k], read[k]);
            if (apart > 0.003 && ++wrong <= 8)
                ADD_FAILURE() << what[k] << " is drawn " << apart << " mil off: read " << read[k].cx << ","
                              << read[k].cy << " r " << read[k].r << " from " << read[k].from << " sweep "
                              << read[k].sweep << "; meant " << expected[k].cx << "," << expected[k].cy << " r "
                              << expected[k].r << " from " << expected[k].from << " sweep " << expected[k].sweep;
        }
    }
    EXPECT_EQ(wrong, 0);
}
