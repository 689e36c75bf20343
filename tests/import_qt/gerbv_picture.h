// Our reading of a layer against gerbv's picture of it: our copper is
// rasterised at gerbv's resolution and origin, and the two pictures are
// compared by the share of copper that differs beyond one pixel and by the
// largest place where one side's ink stands alone beyond two.
#pragma once

#include "document/velm_doc.h"
#include "platform/paths.h"
#include "settings/default_files.h"
#include "settings/work_order_dlg.h"
#include "support/test_paths.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace gerbv_picture {

// 300 dpi, less for boards that would pass gerbv's largest window.
constexpr double kDpi = 300.0;
constexpr int kMaxPixels = 2000;
// Pixels where one rendering has copper and the other none within one
// pixel (so rounding at the edges does not count), as a share of the copper.
constexpr double kMismatchBudget = 0.01;
// The largest place (mil²) where one rendering has ink and the other none
// within two pixels.
constexpr double kLoneInkBudget = 100.0;
// The same on a layer of sharp points, each of which is lost copper when
// its tip is rounded off.
constexpr double kSharpPointLoneInk = 6.0;

struct CComparison {
    double share = 1.0;       // of the copper, beyond one pixel
    double loneArea = 0.0;    // mil², the largest place beyond two pixels
    double loneX = 0.0, loneY = 0.0;
    bool loneOurs = false;    // whose ink it is
    bool pictured = false;    // gerbv drew a picture
};

// A one-bit picture of the board, row 0 at the top (largest y).
struct Raster {
    int width = 0, height = 0;
    double originX = 0, originY = 0;  // mil, lower left corner
    double kMilPerPixel = 1000.0 / kDpi;
    std::vector<std::uint8_t> on;

    Raster(double ox, double oy, int w, int h, double milPerPixel)
        : width(w), height(h), originX(ox), originY(oy), kMilPerPixel(milPerPixel),
          on(std::size_t(w) * h) {}

    double X(int i) const { return originX + (i + 0.5) * kMilPerPixel; }
    double Y(int j) const { return originY + (height - j - 0.5) * kMilPerPixel; }

    // Every pixel of the box whose centre passes `inside`.
    template <class Inside>
    void Fill(double minX, double minY, double maxX, double maxY, Inside inside)
    {
        const int i0 = std::max(0, int(std::floor((minX - originX) / kMilPerPixel)));
        const int i1 = std::min(width - 1, int(std::ceil((maxX - originX) / kMilPerPixel)));
        const int j0 = std::max(0, int(std::floor(height - (maxY - originY) / kMilPerPixel)) - 1);
        const int j1 = std::min(height - 1, int(std::ceil(height - (minY - originY) / kMilPerPixel)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                if (!on[std::size_t(j) * width + i] && inside(X(i), Y(j)))
                    on[std::size_t(j) * width + i] = 1;
    }

    // Like the reference renderer, nothing is thinner than one pixel.
    double Visible(double r) const { return std::max(r, kMilPerPixel / 2); }

    void Disc(double x, double y, double r)
    {
        r = Visible(r);
        Fill(x - r, y - r, x + r, y + r, [&](double px, double py) { return std::hypot(px - x, py - y) <= r; });
    }

    // A stroke of width 2r: round ends, or square ends at the end points.
    void Stroke(double x1, double y1, double x2, double y2, double r, bool squareEnds)
    {
        r = Visible(r);
        const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
        Fill(std::min(x1, x2) - r, std::min(y1, y2) - r, std::max(x1, x2) + r, std::max(y1, y2) + r,
             [&](double px, double py) {
                 double t = len2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / len2 : 0.0;
                 if (squareEnds) {
                     if (t < 0 || t > 1)
                         return false;
                     const double len = std::sqrt(len2);
                     return len == 0 ? std::fabs(px - x1) <= r && std::fabs(py - y1) <= r
                                     : std::fabs((px - x1) * dy - (py - y1) * dx) / len <= r;
                 }
                 t = std::clamp(t, 0.0, 1.0);
                 return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy)) <= r;
             });
    }
};

struct Box {
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    void Add(double x, double y, double r)
    {
        minX = std::min(minX, x - r);
        minY = std::min(minY, y - r);
        maxX = std::max(maxX, x + r);
        maxY = std::max(maxY, y + r);
    }
};

inline Box CopperBox(const CVelmDoc& doc)
{
    Box box;
    for (auto& t : doc.m_TrackList) {
        if (t->type == 8)
            continue;
        box.Add(t->x1, t->y1, t->width / 2);
        box.Add(t->x2, t->y2, t->width / 2);
    }
    for (auto& f : doc.m_FlashList)
        box.Add(f->x, f->y, f->radius);
    return box;
}

inline void Paint(const CVelmDoc& doc, Raster& raster)
{
    for (auto& t : doc.m_TrackList)
        if (t->type != 8)
            raster.Stroke(t->x1, t->y1, t->x2, t->y2, t->width / 2.0, t->type == 1);
    for (auto& f : doc.m_FlashList)
        raster.Disc(f->x, f->y, f->radius);
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The command that has gerbv picture `references` (drawn over each other
// in one colour) over `raster`'s window into the PNG file `png`.
inline std::string GerbvCommand(const Raster& raster, const std::vector<std::string>& references,
                                const std::string& png)
{
    char args[256];
    std::snprintf(args, sizeof args, " -x png -D %g -B 0 -O %.6fx%.6f -w %dx%d -b '#000000' ",
                  1000.0 / raster.kMilPerPixel, raster.originX / 1000.0, raster.originY / 1000.0, raster.width,
                  raster.height);
    std::string command = "gerbv" + std::string(args);
    for (std::size_t k = 0; k < references.size(); ++k)
        command += "-f '#FFFFFF' ";
    command += "-o " + Quote(png);
    for (const std::string& file : references)
        command += " " + Quote(file);
    return command + " >/dev/null 2>&1";
}

// `raster` compared with gerbv's picture of its window in `png` (made by
// GerbvCommand). `label` names the comparison in the line printed unless
// `quiet`.
inline CComparison ComparePicture(const Raster& raster, const std::string& png, const std::string& label,
                                  bool quiet = false)
{
    CComparison result;
    const int w = raster.width, h = raster.height;
    const double milPerPixel = raster.kMilPerPixel, dpi = 1000.0 / milPerPixel;
    const std::string& reference = label;
    QImage image(QString::fromStdString(png));
    if (image.isNull())
        return result;
    result.pictured = true;
    // gerbv's ink a byte a pixel, read from the picture once: the
    // comparison below asks for each pixel many times.
    const int iw = image.width(), ih = image.height();
    std::vector<std::uint8_t> ink(std::size_t(iw) * std::size_t(ih));
    for (int j = 0; j < ih; ++j)
        for (int i = 0; i < iw; ++i)
            ink[std::size_t(j) * iw + i] = qGray(image.pixel(i, j)) > 127;
    // gerbv rounds its pixel origin its own way: the two pictures are
    // registered at the best whole-pixel shift of at most one pixel.
    auto theirsAt = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < iw && j < ih && ink[std::size_t(j) * iw + i] != 0;
    };
    long both = 0, either = 0;
    int shiftX = 0, shiftY = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            long differ = 0, any = 0;
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    const bool theirs = theirsAt(i + dx, j + dy);
                    const bool mine = raster.on[std::size_t(j) * w + i] != 0;
                    any += (theirs || mine);
                    differ += (theirs != mine);
                }
            if (either == 0 || differ * either < both * any) {
                both = differ;
                either = any;
                shiftX = dx;
                shiftY = dy;
            }
        }
    const double raw = either ? double(both) / double(either) : 0.0;
    auto mineAt = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < w && j < h && raster.on[std::size_t(j) * w + i] != 0;
    };
    auto near = [](auto at, int i, int j, int reach = 1) {
        for (int dj = -reach; dj <= reach; ++dj)
            for (int di = -reach; di <= reach; ++di)
                if (at(i + di, j + dj))
                    return true;
        return false;
    };
    auto theirsShifted = [&](int a, int b) { return theirsAt(a + shiftX, b + shiftY); };
    // Ink alone beyond two pixels, in 8-connected places.
    std::vector<std::uint8_t> lone(std::size_t(w) * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const bool theirs = theirsShifted(i, j), mine = mineAt(i, j);
            if (theirs != mine && !(theirs ? near(mineAt, i, j, 2) : near(theirsShifted, i, j, 2)))
                lone[std::size_t(j) * w + i] = 1;
        }
    std::vector<std::pair<int, int>> stack;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (!lone[std::size_t(j) * w + i])
                continue;
            long count = 0;
            lone[std::size_t(j) * w + i] = 0;
            stack.assign(1, {i, j});
            while (!stack.empty()) {
                auto [a, b] = stack.back();
                stack.pop_back();
                ++count;
                for (int db = -1; db <= 1; ++db)
                    for (int da = -1; da <= 1; ++da) {
                        const int x = a + da, y = b + db;
                        if (x >= 0 && y >= 0 && x < w && y < h && lone[std::size_t(y) * w + x]) {
                            lone[std::size_t(y) * w + x] = 0;
                            stack.push_back({x, y});
                        }
                    }
            }
            const double area = double(count) * milPerPixel * milPerPixel;
            if (area > result.loneArea) {
                result.loneArea = area;
                result.loneX = raster.X(i);
                result.loneY = raster.Y(j);
                result.loneOurs = mineAt(i, j);
            }
        }
    long far = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const bool theirs = theirsAt(i + shiftX, j + shiftY), mine = mineAt(i, j);
            if (theirs != mine &&
                !(theirs ? near(mineAt, i, j)
                         : near([&](int a, int b) { return theirsAt(a + shiftX, b + shiftY); }, i, j))) {
                if (std::getenv("ORDUNE_GERBV_DIFF_DIR") && far % 50 == 0)
                    std::printf("    %s only at (%.0f, %.0f) mil\n", theirs ? "gerbv" : "ours",
                                raster.X(i), raster.Y(j));
                ++far;
            }
        }
    const double share = either ? double(far) / double(either) : 0.0;
    // ORDUNE_GERBV_DIFF_DIR keeps a picture of the differences: white
    // both, red gerbv only, green ours only.
    if (const char* dir = std::getenv("ORDUNE_GERBV_DIFF_DIR")) {
        QImage diff(w, h, QImage::Format_RGB32);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const bool theirs = theirsAt(i + shiftX, j + shiftY);
                const bool mine = raster.on[std::size_t(j) * w + i] != 0;
                diff.setPixel(i, j, theirs && mine ? qRgb(128, 128, 128)
                                    : theirs       ? qRgb(255, 0, 0)
                                    : mine         ? qRgb(0, 255, 0)
                                                   : qRgb(0, 0, 0));
            }
        std::string name = reference.substr(reference.find_last_of('/') + 1);
        diff.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
    if (!quiet)
        std::printf("  mismatch %-30s %6.3f %% beyond one pixel, %6.3f %% in all, of %ld copper pixels at %.0f dpi;"
                " largest lone ink %.0f mil²\n",
                reference.substr(reference.find_last_of('/') + 1).c_str(), share * 100, raw * 100,
                either, dpi, result.loneArea);
    result.share = share;
    return result;
}

// gerbv's picture of `references` (drawn over each other in one colour)
// over `raster`'s window, compared with `raster`. `label` names the
// comparison in the line printed unless `quiet`.
inline CComparison CompareWithGerbv(const Raster& raster, const std::vector<std::string>& references,
                                    const std::string& label, bool quiet = false)
{
    const std::string png = JoinPath(TestDir(), "gerbv.png");
    if (std::system(GerbvCommand(raster, references, png).c_str()) != 0)
        return CComparison();
    return ComparePicture(raster, png, label, quiet);
}

// A document on a fresh system folder, each test's origin and aperture
// file cleared; skipped where gerbv is absent.
class GerbvTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v gerbv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "gerbv is not installed";
        doc = std::make_unique<CVelmDoc>();
        ASSERT_TRUE(SeedSystemDir(TestDir()));
        ASSERT_EQ(doc->LoadSettings(JoinPath(TestDir(), "ORDUNE.INI")), 1);
        g_DataOriginX = 0;
        g_DataOriginY = 0;
        g_CurrentApertureFile.clear();
    }

    std::unique_ptr<CVelmDoc> doc;
};

}  // namespace gerbv_picture
