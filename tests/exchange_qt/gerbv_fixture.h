// What the gerbv tests of DXF to Gerber share: the reference renderer run on
// a written file (its messages and its picture of a window of the board),
// a picture of what the drawing itself holds, painted from its geometry, and
// the count of pixels where the two differ beyond a pixel or two. Skips
// when gerbv is absent.
#pragma once

#include "exchange/exchange_fixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A window of the board in mil and the resolution both pictures share.
struct CBoardWindow {
    double left = 0, bottom = 0, width = 1000, height = 800;
    double dpi = 500;

    double MilPerPixel() const { return 1000.0 / dpi; }
    int Columns() const { return int(std::lround(width / MilPerPixel())); }
    int Rows() const { return int(std::lround(height / MilPerPixel())); }
    // The board point at the centre of pixel (i, j), row 0 at the top.
    double X(int i) const { return left + (i + 0.5) * MilPerPixel(); }
    double Y(int j) const { return bottom + height - (j + 0.5) * MilPerPixel(); }
};

struct CMilPoint {
    double x, y;
};

// The drawing's own picture. Each pixel is sampled at `samples` x `samples`
// points; it is copper when at least half of them are, inked when any is.
class CReferencePicture {
public:
    explicit CReferencePicture(const CBoardWindow& window, int samples = 1)
        : m_Window(window), m_Fine(window), m_Samples(samples), m_Columns(window.Columns()),
          m_Rows(window.Rows()), m_FineColumns(m_Columns * samples), m_FineRows(m_Rows * samples),
          m_Points(std::size_t(m_FineColumns) * std::size_t(m_FineRows), 0)
    {
        m_Fine.dpi = window.dpi * samples;
    }

    bool At(int i, int j) const { return Covered(i, j) * 2 >= m_Samples * m_Samples; }
    bool Inked(int i, int j) const { return Covered(i, j) > 0; }

    // Every point within `r` of the segment: a stroke with round ends.
    void Capsule(CMilPoint a, CMilPoint b, double r)
    {
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        Paint(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
              std::max(a.y, b.y) + r, [&](double x, double y) {
                  const double t =
                      len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0;
                  return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)) <= r;
              });
    }

    // A round stroke along a path of points.
    void Stroke(const std::vector<CMilPoint>& path, double r)
    {
        if (path.size() == 1)
            Capsule(path[0], path[0], r);
        for (std::size_t k = 1; k < path.size(); ++k)
            Capsule(path[k - 1], path[k], r);
    }

    void Disc(CMilPoint c, double r) { Capsule(c, c, r); }

    // Every point for which `inside` holds, over the whole window.
    template <class Inside>
    void Where(Inside inside)
    {
        Paint(m_Window.left, m_Window.bottom, m_Window.left + m_Window.width,
              m_Window.bottom + m_Window.height, inside);
    }

    // The inside of a closed outline, even-odd, row by row.
    void Area(const std::vector<CMilPoint>& outline)
    {
        const double step = m_Fine.MilPerPixel();
        std::vector<double> crossings;
        for (int j = 0; j < m_FineRows; ++j) {
            const double y = m_Fine.Y(j);
            crossings.clear();
            for (std::size_t k = 0, l = outline.size() - 1; k < outline.size(); l = k++) {
                const CMilPoint& p = outline[k];
                const CMilPoint& q = outline[l];
                if ((p.y > y) != (q.y > y))
                    crossings.push_back(p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y));
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
                const int from =
                    std::max(0, int(std::ceil((crossings[k] - m_Fine.left) / step - 0.5)));
                const int to = std::min(
                    m_FineColumns, int(std::ceil((crossings[k + 1] - m_Fine.left) / step - 0.5)));
                for (int i = from; i < to; ++i)
                    Set(i, j);
            }
        }
    }

private:
    int Covered(int i, int j) const
    {
        if (i < 0 || j < 0 || i >= m_Columns || j >= m_Rows)
            return 0;
        int n = 0;
        for (int b = 0; b < m_Samples; ++b)
            for (int a = 0; a < m_Samples; ++a)
                n += m_Points[std::size_t(j * m_Samples + b) * std::size_t(m_FineColumns) +
                              std::size_t(i * m_Samples + a)];
        return n;
    }

    template <class Inside>
    void Paint(double x0, double y0, double x1, double y1, Inside inside)
    {
        const double step = m_Fine.MilPerPixel();
        const int i0 = std::max(0, int(std::floor((x0 - m_Fine.left) / step)) - 1);
        const int i1 = std::min(m_FineColumns - 1, int(std::ceil((x1 - m_Fine.left) / step)) + 1);
        const double top = m_Fine.bottom + m_Fine.height;
        const int j0 = std::max(0, int(std::floor((top - y1) / step)) - 1);
        const int j1 = std::min(m_FineRows - 1, int(std::ceil((top - y0) / step)) + 1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                if (inside(m_Fine.X(i), m_Fine.Y(j)))
                    Set(i, j);
    }

    void Set(int i, int j)
    {
        m_Points[std::size_t(j) * std::size_t(m_FineColumns) + std::size_t(i)] = 1;
    }

    CBoardWindow m_Window, m_Fine;
    int m_Samples, m_Columns, m_Rows, m_FineColumns, m_FineRows;
    std::vector<unsigned char> m_Points;
};

// Pixels that are copper in either picture, and those copper in one picture
// with nothing inked in the other within `reach` pixels (a shape thinner than
// a pixel may be grey in one, copper in neither or in one); `where` the board
// points of a few of the latter. The window's edge is left out: gerbv may
// leave its outermost pixels blank. gerbv draws strokes from ends snapped to
// whole pixels, so its edges may lie a pixel off.
struct CPictureDifference {
    long either = 0, far = 0;
    std::vector<CMilPoint> where;
};

inline CPictureDifference ComparePictures(const QImage& gerbv, const CReferencePicture& reference,
                                          const CBoardWindow& window, int reach = 1)
{
    const int w = gerbv.width(), h = gerbv.height();
    auto grey = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < w && j < h ? qGray(gerbv.pixel(i, j)) : 0;
    };
    auto theirs = [&](int i, int j) { return grey(i, j) > 127; };
    auto theirsInked = [&](int i, int j) { return grey(i, j) > 24; };
    auto mine = [&](int i, int j) { return reference.At(i, j); };
    auto mineInked = [&](int i, int j) { return reference.Inked(i, j); };
    auto near = [reach](const auto& at, int i, int j) {
        for (int dj = -reach; dj <= reach; ++dj)
            for (int di = -reach; di <= reach; ++di)
                if (at(i + di, j + dj))
                    return true;
        return false;
    };
    CPictureDifference d;
    for (int j = 1; j + 1 < h; ++j)
        for (int i = 1; i + 1 < w; ++i) {
            const bool t = theirs(i, j), m = mine(i, j);
            d.either += t || m;
            if (t != m && !(t ? near(mineInked, i, j) : near(theirsInked, i, j))) {
                ++d.far;
                if (d.where.size() < 8)
                    d.where.push_back({window.X(i), window.Y(j)});
            }
        }
    return d;
}

class GerbvDxfTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        if (std::system("command -v gerbv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "gerbv is not installed";
        ExchangeTest::SetUp();
    }

    static std::string Quote(const std::string& s) { return "'" + s + "'"; }

    // gerbv's messages on reading `file`, and its picture of `window` in
    // `png`: copper white on black.
    std::string Gerbv(const std::string& file, const std::string& png,
                      const CBoardWindow& window = CBoardWindow())
    {
        const std::string log = TestDir() + "/gerbv.log";
        char options[200];
        std::snprintf(options, sizeof options,
                      " -x png -D %g -B 0 -O %.6gx%.6g -w %dx%d -b '#000000' -f '#FFFFFF' ",
                      window.dpi, window.left / 1000.0, window.bottom / 1000.0, window.Columns(),
                      window.Rows());
        const std::string command = "gerbv" + std::string(options) + "-o " + Quote(png) + " " +
                                    Quote(file) + " >" + Quote(log) + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What gerbv says of `file` that is an error or a warning: empty when
    // it reads the file clean.
    std::string GerbvComplaints(const std::string& file, const std::string& png,
                                const CBoardWindow& window = CBoardWindow())
    {
        std::string messages = Gerbv(file, png, window);
        std::string lower = messages;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        for (const char* bad : {"error", "warning", "critical"})
            if (lower.find(bad) != std::string::npos)
                return messages;
        return {};
    }
};
