// The files DXF to Gerber writes, read by the reference renderer gerbv: it
// reports no error or warning, and its picture of the copper file is the
// drawing's own picture (strokes, pad, filled outlines with an arc,
// hairlines; arcs whose ends meet) to within a pixel. Random drawings are
// judged the same way in gerbv_dxf_random_test.cpp. Skips when gerbv is
// absent.
#include "exchange_qt/gerbv_fixture.h"
#include "resource_ids.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

double SegmentDistance(double px, double py, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

bool InsidePolygon(const std::vector<std::pair<double, double>>& p, double x, double y)
{
    bool inside = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].second > y) != (p[j].second > y) &&
            x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) +
                    p[i].first)
            inside = !inside;
    return inside;
}

}  // namespace

TEST_F(GerbvDxfTest, WrittenFilesReadCleanAndLookLikeTheDrawing)
{
    const std::string dxf = WriteTestFile("board.dxf", DxfDrawing({
        DxfLwPolyline("TOP", 0, {{100, 100, 0}, {600, 100, 0}, {600, 400, 0}}, "20"),
        DxfCircle("TOP", 300, 300, 30),
        DxfLwPolyline("TOP", 1, {{700, 100, 0}, {900, 100, 0.5}, {900, 300, 0}, {700, 300, 0}},
                      "0"),
        DxfEntity("SOLID", {{8, "TOP"}, {10, "100"}, {20, "500"}, {11, "300"}, {21, "500"},
                            {12, "100"}, {22, "600"}, {13, "300"}, {23, "600"}}),
        DxfLine("TOP", 100, 700, 900, 700),
        DxfArc("TOP", 500, 500, 100, 0, 90),
        DxfCircle("DRILL", 200, 200, 16),
        DxfCircle("DRILL", 400, 200, 20),
    }));
    TestHost().QueueDialog(
        [](CDialog& d) {
            d.SetCurSel(IDC_DXF_TOP, d.FindStringExact(IDC_DXF_TOP, "TOP"));
            d.SetCurSel(IDC_DXF_DRILL, d.FindStringExact(IDC_DXF_DRILL, "DRILL"));
            d.SetCurSel(IDC_DXF_UNIT, d.FindStringExact(IDC_DXF_UNIT, "mil"));
            d.PressButton(IDOK);
        },
        IDD_DXF_SETTINGS);
    ASSERT_EQ(doc->ConvertDxfToGerber(dxf), 1);

    const CBoardWindow window;   // 0 to 1000 by 0 to 800 mil
    const std::string png = TestDir() + "/top.png";
    for (const char* file : {"/board.top", "/board.drl"})
        EXPECT_EQ(GerbvComplaints(TestDir() + file, png), "") << file;
    Gerbv(TestDir() + "/board.top", png);
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());

    // The drawing's copper, straight from its geometry.
    std::vector<std::pair<double, double>> bulged{{700, 100}, {900, 100}};
    for (int k = 1; k < 200; ++k) {
        const double a = -std::atan2(100, 75) + k * 2 * std::atan2(100, 75) / 200;
        bulged.push_back({825 + 125 * std::cos(a), 200 + 125 * std::sin(a)});
    }
    bulged.insert(bulged.end(), {{900, 300}, {700, 300}});
    const std::vector<std::pair<double, double>> solid{{100, 500}, {300, 500}, {300, 600}, {100, 600}};
    const double hair = window.MilPerPixel() / 2;
    auto copper = [&](double x, double y) {
        return SegmentDistance(x, y, 100, 100, 600, 100) <= 10 ||
               SegmentDistance(x, y, 600, 100, 600, 400) <= 10 ||
               std::hypot(x - 300, y - 300) <= 30 || InsidePolygon(bulged, x, y) ||
               InsidePolygon(solid, x, y) || SegmentDistance(x, y, 100, 700, 900, 700) <= hair ||
               (std::fabs(std::hypot(x - 500, y - 500) - 100) <= hair && x >= 500 && y >= 500);
    };
    CReferencePicture mine(window);
    mine.Where(copper);
    const CPictureDifference d = ComparePictures(image, mine, window);
    std::printf("  %ld of %ld copper pixels differ beyond one pixel\n", d.far, d.either);
    ASSERT_GT(d.either, 10000);
    EXPECT_LT(double(d.far) / double(d.either), 0.002) << d.far << " of " << d.either;
}

// ARCs whose ends the file cannot tell apart: a whole turn (0 to 360) and
// all but a turn are circles, an arc of a ten-millionth of a turn a dot.
// The tiny arc was written as an arc whose ends coincide, which a reader draws
// as a whole circle.
TEST_F(GerbvDxfTest, ArcsWhoseEndsMeetAreCirclesOrDotsAsTheirSweep)
{
    const std::string dxf = WriteTestFile("arcs.dxf", DxfDrawing({
        DxfEntity("ARC", {{8, "TOP"}, {10, "250"}, {20, "400"}, {40, "150"}, {50, "0"},
                          {51, "360"}}),
        DxfEntity("ARC", {{8, "TOP"}, {10, "750"}, {20, "400"}, {40, "150"}, {50, "30"},
                          {51, "29.99999999"}}),
        DxfEntity("ARC", {{8, "TOP"}, {10, "500"}, {20, "400"}, {40, "150"}, {50, "90"},
                          {51, "90.00000001"}}),
    }));
    TestHost().QueueDialog(
        [](CDialog& d) {
            d.SetCurSel(IDC_DXF_TOP, d.FindStringExact(IDC_DXF_TOP, "TOP"));
            d.SetCurSel(IDC_DXF_UNIT, d.FindStringExact(IDC_DXF_UNIT, "mil"));
            d.PressButton(IDOK);
        },
        IDD_DXF_SETTINGS);
    ASSERT_EQ(doc->ConvertDxfToGerber(dxf), 1);

    const CBoardWindow window;
    const std::string png = TestDir() + "/arcs.png";
    ASSERT_EQ(GerbvComplaints(TestDir() + "/arcs.top", png), "");
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    const double hair = window.MilPerPixel() / 2;
    CReferencePicture mine(window);
    mine.Where([&](double x, double y) {
        return std::fabs(std::hypot(x - 250, y - 400) - 150) <= hair ||
               std::fabs(std::hypot(x - 750, y - 400) - 150) <= hair ||
               std::hypot(x - 500, y - 550) <= hair;
    });
    const CPictureDifference d = ComparePictures(image, mine, window);
    EXPECT_LE(d.far, 4) << d.far << " of " << d.either;
}
