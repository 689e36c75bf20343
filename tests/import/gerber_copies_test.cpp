// What a file draws through its aperture transformations (%LR, %LS, %LM),
// its aperture blocks (%AB) and its step and repeat (%SR): the records the
// copper reader makes, the extent the pre-scan measures, and the refusals
// of what cannot be drawn.
#include "import/extent_scan.h"
#include "import/gerber_interpreter.h"
#include "import/gerber_reader_state.h"
#include "import_fixture.h"
#include "records/board_extent.h"
#include "resource_ids.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using GerberCopies = ImportTest;

// A track as x1 y1 x2 y2 width type, a pad as x y radius.
using Shape = std::vector<double>;

std::vector<Shape> Shapes(const CVelmDoc& doc)
{
    std::vector<Shape> out;
    for (const auto& t : doc.m_TrackList)
        out.push_back({t->x1, t->y1, t->x2, t->y2, t->width, double(t->type)});
    for (const auto& f : doc.m_FlashList)
        out.push_back({f->x, f->y, f->radius});
    return out;
}

// One shape with its ends in either order.
Shape Track(double x1, double y1, double x2, double y2, double width, int type)
{
    if (std::make_pair(x2, y2) < std::make_pair(x1, y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    return {x1, y1, x2, y2, width, double(type)};
}

// Rounded to a thousandth of a mil, each track's ends in one order, and
// sorted, so that two lists of shapes compare.
std::vector<Shape> Sorted(std::vector<Shape> shapes)
{
    for (Shape& s : shapes) {
        for (double& v : s)
            v = std::round(v * 1000.0) / 1000.0 + 0.0;
        if (s.size() == 6)
            s = Track(s[0], s[1], s[2], s[3], s[4], int(s[5]));
    }
    std::sort(shapes.begin(), shapes.end());
    return shapes;
}

}  // namespace

TEST_F(GerberCopies, ApertureTransformationsPlaceTheAperture)
{
    const std::string apertures =
        "%ADD10R,0.100X0.020*%\n%ADD11C,0.050*%\n%ADD12O,0.060X0.020*%\n%ADD13C,0.010*%\n"
        "%AMLINE*21,1,0.100,0.020,0,0,0*%\n%ADD14LINE*%\n";
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2, h45 = std::sqrt(0.5) * 20;
    struct Case {
        const char* body;
        std::vector<Shape> shapes;
    } cases[] = {
        // A rectangle as it stands, turned a quarter (20 by 100 instead of
        // 100 by 20), turned by 30 degrees.
        {"D10*X1000Y1000D03*", {Track(1000, 990, 1000, 1010, 100, 1)}},
        {"%LR90*%D10*X1000Y1000D03*", {Track(1000, 950, 1000, 1050, 20, 1)}},
        {"%LR30*%D10*X1000Y1000D03*",
         {Track(1000 + 10 * s30, 1000 - 10 * c30, 1000 - 10 * s30, 1000 + 10 * c30, 100, 1)}},
        // Mirrored, a rectangle is the same rectangle.
        {"%LMXY*%D10*X1000Y1000D03*", {Track(1000, 990, 1000, 1010, 100, 1)}},
        // A circle scaled to twice its size; turned or mirrored it is the
        // same circle.
        {"%LS2.0*%D11*X1000Y1000D03*", {{1000, 1000, 50}}},
        {"%LR33*%%LMX*%D11*X1000Y1000D03*", {{1000, 1000, 25}}},
        // An oval turned by 45 degrees and scaled by 1.5: its round-ended
        // track and the pads at its ends.
        {"%LR45*%%LS1.5*%D12*X1000Y1000D03*",
         {Track(1000 - h45 * 1.5, 1000 - h45 * 1.5, 1000 + h45 * 1.5, 1000 + h45 * 1.5, 30, 0),
          {1000 - h45 * 1.5, 1000 - h45 * 1.5, 15},
          {1000 + h45 * 1.5, 1000 + h45 * 1.5, 15}}},
        // A circle's stroke grows with the scale.
        {"%LS2*%D13*X0Y0D02*X100Y0D01*", {Track(0, 0, 100, 0, 20, 0), {0, 0, 9.97}, {100, 0, 9.97}}},
        // A macro turned and scaled about its origin.
        {"%LR90*%%LS0.5*%D14*X1000Y1000D03*", {Track(1000, 975, 1000, 1025, 10, 1)}},
        // The transformations hold until they change.
        {"%LR90*%D10*X1000Y1000D03*X2000Y1000D03*%LR0*%X3000Y1000D03*",
         {Track(1000, 950, 1000, 1050, 20, 1), Track(2000, 950, 2000, 1050, 20, 1),
          Track(3000, 990, 3000, 1010, 100, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(ReadLayer(Gerber(apertures, c.body)), 1);
        EXPECT_TRUE(TestHost().BoxTexts().empty());
        EXPECT_EQ(Sorted(Shapes(*doc)), Sorted(c.shapes));
    }
}

// A region is no aperture's: the transformations leave it as it is, in the
// plain reader's outline and the area-fill reader's fill alike.
TEST_F(GerberCopies, RegionsAreNotTransformed)
{
    const std::string region = "D11*G36*X0Y0D02*X300Y0D01*X300Y200D01*X0Y0D01*G37*";
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill);
        ASSERT_EQ(ReadLayer(Gerber("%ADD11C,0.050*%\n", region), fill), 1);
        const std::vector<Shape> plain = Sorted(Shapes(*doc));
        ASSERT_FALSE(plain.empty());
        ASSERT_EQ(ReadLayer(Gerber("%ADD11C,0.050*%\n", "%LS2*%%LR30*%%LMX*%" + region), fill), 1);
        EXPECT_EQ(Sorted(Shapes(*doc)), plain);
    }
}

TEST_F(GerberCopies, ApertureBlocksAreDrawnWhereTheyAreFlashed)
{
    // A pad at the block's origin and a rectangle beside it.
    const std::string block = "%ADD10C,0.020*%\n%ADD11R,0.040X0.020*%\n"
                              "%ABD12*%\nD10*X0Y0D03*D11*X100Y0D03*%AB*%\n";
    struct Case {
        const char* body;
        std::vector<Shape> shapes;
    } cases[] = {
        // The definition alone draws nothing.
        {"", {}},
        {"D12*X1000Y1000D03*X3000Y1000D03*",
         {{1000, 1000, 10}, Track(1100, 990, 1100, 1010, 40, 1), {3000, 1000, 10},
          Track(3100, 990, 3100, 1010, 40, 1)}},
        // Turned about the flash point, as a whole.
        {"%LR90*%D12*X1000Y1000D03*", {{1000, 1000, 10}, Track(1000, 1080, 1000, 1120, 20, 1)}},
        // Mirrored and scaled about it.
        {"%LMX*%%LS2*%D12*X1000Y1000D03*", {{1000, 1000, 20}, Track(800, 980, 800, 1020, 80, 1)}},
        // A block in a block, and what was selected before a block is
        // selected again after a flash of it only by the file.
        {"%ABD13*%D12*X0Y0D03*X0Y500D03*%AB*%D13*X1000Y0D03*D10*X5000Y0D03*",
         {{1000, 0, 10}, Track(1100, -10, 1100, 10, 40, 1), {1000, 500, 10}, Track(1100, 490, 1100, 510, 40, 1),
          {5000, 0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(ReadLayer(Gerber(block, c.body)), 1);
        EXPECT_TRUE(TestHost().BoxTexts().empty()) << TestHost().BoxTexts().front();
        EXPECT_EQ(Sorted(Shapes(*doc)), Sorted(c.shapes));
    }
}

TEST_F(GerberCopies, StepAndRepeatDrawsEveryCopy)
{
    const std::string apertures = "%ADD10C,0.020*%\n";
    // Three by two copies, 500 mil apart across and 250 up; a pad and a
    // track from it in each; the copies end with %SR*%, the next %SR or the file.
    std::vector<Shape> expected;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            const double x = 500.0 * i, y = 250.0 * j;
            expected.push_back({100 + x, 100 + y, 10});
            expected.push_back(Track(100 + x, 100 + y, 200 + x, 100 + y, 20, 0));
            expected.push_back({200 + x, 100 + y, 9.97});
        }
    const std::string copies = "%SRX3Y2I0.5J0.25*%\nD10*X100Y100D03*X200Y100D01*\n";
    for (const std::string end : {"%SR*%\n", "%SRX1Y1I0J0*%\n", ""}) {
        SCOPED_TRACE(end);
        ASSERT_EQ(ReadLayer(Gerber(apertures, copies + end + "X5000Y5000D03*\n")), 1);
        EXPECT_TRUE(TestHost().BoxTexts().empty()) << TestHost().BoxTexts().front();
        std::vector<Shape> all = expected;
        if (end[0])
            all.push_back({5000, 5000, 10});
        else  // still copied
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 3; ++i)
                    all.push_back({5000.0 + 500 * i, 5000.0 + 250 * j, 10});
        EXPECT_EQ(Sorted(Shapes(*doc)), Sorted(all));
    }
    // In millimetres, and with an aperture block among the copies.
    ASSERT_EQ(ReadLayer("%FSLAX23Y23*%\n%MOMM*%\n%ADD10C,0.508*%\n%ABD11*%D10*X0Y0D03*%AB*%\n"
                        "%SRX2Y1I25.4J0*%D11*X2540Y0D03*%SR*%M02*\n"),
              1);
    const std::vector<Shape> pads = Sorted(Shapes(*doc)), expectedPads = {{100, 0, 10}, {1100, 0, 10}};
    ASSERT_EQ(pads.size(), expectedPads.size());
    for (std::size_t k = 0; k < pads.size(); ++k)
        for (std::size_t v = 0; v < 3; ++v)
            EXPECT_NEAR(pads[k][v], expectedPads[k][v], 0.01);  // millimetres made mil
}

// A region repeated 150 x 150 times, 1 mil apart, is copper that the copies
// overlap into: read, it fills as the one region that outlines them all
// does (the copies are united half by half, as one pass would cost the
// square of their number).
TEST_F(GerberCopies, OverlappingCopiesOfARegionFillAsOneArea)
{
    auto region = [](const std::vector<std::pair<int, int>>& corners) {
        std::string text = "G36*\n";
        for (std::size_t k = 0; k <= corners.size(); ++k) {
            const auto& [x, y] = corners[k % corners.size()];
            text += "X" + std::to_string(x) + "Y" + std::to_string(y) + (k ? "D01*\n" : "D02*\n");
        }
        return text + "G37*\n";
    };
    const std::string apertures = "%ADD10C,0.010*%\nD10*\n";
    const std::string copies = "%SRX150Y150I0.001J0.001*%\n" +
                               region({{4, 0}, {8, 0}, {12, 4}, {12, 8}, {8, 12}, {4, 12}, {0, 8}, {0, 4}}) + "%SR*%\n";
    const std::string whole =
        region({{4, 0}, {157, 0}, {161, 4}, {161, 157}, {157, 161}, {4, 161}, {0, 157}, {0, 4}});
    ASSERT_EQ(ReadLayer(Gerber(apertures, whole), true), 1);
    const std::vector<Shape> expected = Sorted(Shapes(*doc));
    ASSERT_GT(expected.size(), 80u);  // strokes 2 mil apart across it
    ASSERT_EQ(ReadLayer(Gerber(apertures, copies), true), 1);
    EXPECT_TRUE(TestHost().BoxTexts().empty()) << TestHost().BoxTexts().front();
    EXPECT_EQ(Sorted(Shapes(*doc)), expected);
    std::vector<int> groups;
    for (const auto& t : doc->m_TrackList)
        groups.push_back(t->groupNo);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), groups.front()), std::ptrdiff_t(groups.size()));
}

// The pre-scan measures the copies where they are drawn, and not the
// blocks that define them where they stand: the board's origin and size.
TEST_F(GerberCopies, ThePreScanMeasuresTheCopies)
{
    struct Case {
        const char* body;
        int minX, minY, maxX, maxY;
    } cases[] = {
        // (Two pads of a block whose own points lie at the origin.)
        {"%ABD12*%D10*X0Y0D03*%AB*%D12*X2000Y2000D03*X3000Y2500D03*", 1990, 1990, 3010, 2510},
        {"%SRX3Y2I1J0.5*%D10*X2000Y2000D03*%SR*%", 1990, 1990, 4010, 2510},
        {"%LS3*%D10*X2000Y2000D03*", 1970, 1970, 2030, 2030},
        // A 2 x 2 panel of rings, the copies' arcs all the way round: the
        // ring about 2500, 2000 of radius 500, 2000 and 1500 mil apart.
        {"%SRX2Y2I2J1.5*%D10*X2000Y2000D02*G75*G03X2000Y2000I500J0D01*%SR*%", 1990, 1490, 5010,
         4010},
    };
    // The pre-scan widens the points by the apertures of a copper side.
    g_HasComponentSide = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string path = WriteFile("layer.gbr", Gerber("%ADD10C,0.020*%\n", c.body));
        g_DataOriginX = g_DataOriginY = 1000000;
        g_BoardMaxX = g_BoardMaxY = 0;
        ASSERT_EQ(doc->ScanGerberExtent(path), 1);
        EXPECT_EQ(g_DataOriginX, c.minX);
        EXPECT_EQ(g_DataOriginY, c.minY);
        EXPECT_EQ(doc->m_GerberExtent.maxX, c.maxX - c.minX);
        EXPECT_EQ(doc->m_GerberExtent.maxY, c.maxY - c.minY);
    }
}

// What cannot be drawn as the format defines it is refused, naming the
// construct and its line, and what was loaded stays.
TEST_F(GerberCopies, WhatCannotBeDrawnIsRefused)
{
    const std::string path = JoinPath(TestDir(), "layer.gbr");
    const std::string head = "%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.010*%\n";
    // Blocks of ten times ten times ... flashes: a flash of D15 copies
    // about four million operations.
    std::string nested = head + "%ABD11*%\nD10*";
    for (int k = 0; k < 100; ++k)
        nested += "X" + std::to_string(k) + "Y0D03*";
    nested += "%AB*%\n";
    for (int level = 12; level <= 14; ++level) {
        nested += "%ABD" + std::to_string(level) + "*%\nD" + std::to_string(level - 1) + "*";
        for (int k = 0; k < (level == 14 ? 4 : 100); ++k)
            nested += "X0Y" + std::to_string(k) + "D03*";
        nested += "%AB*%\n";
    }
    const std::string most = std::to_string(std::size_t(CGerberInterpreter::kMostCopiedOperations));
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {head + "%ABD12*%\nD10*X0Y0D03*%AB*%\nD12*\nX0Y0D02*\nX100Y0D01*\nM02*\n",
         GerberConstructMessage(IDS_GERBER_BLOCK_DRAWN, path, 8, "D12")},
        {head + "%ABD12*%\nD10*X0Y0D03*%AB*%\nD12*\nG75*G03X100Y0I50J0D01*\nM02*\n",
         GerberConstructMessage(IDS_GERBER_BLOCK_DRAWN, path, 7, "D12")},
        {head + "D10*\n%ABD12*%\nX0Y0D03*\nM02*\n", GerberConstructMessage(IDS_GERBER_BLOCK_NOT_CLOSED, path, 5, "D12")},
        {head + "%ABD12*%\n%SRX2Y2I1J1*%\nD10*X0Y0D03*\n%SR*%\n%AB*%\nM02*\n",
         GerberConstructMessage(IDS_GERBER_REPEAT_IN_BLOCK, path, 5, "D12")},
        {head + "D10*X0Y0D03*\n%AB*%\nM02*\n", GerberConstructMessage(IDS_GERBER_BLOCK_NOT_OPEN, path, 5, "")},
        {head + "%LS0*%\nD10*X0Y0D03*\nM02*\n", GerberConstructMessage(IDS_GERBER_BAD_SCALE, path, 4, "%LS0*%")},
        {head + "%LS-2*%\nD10*X0Y0D03*\nM02*\n", GerberConstructMessage(IDS_GERBER_BAD_SCALE, path, 4, "%LS-2*%")},
        {head + "D10*\n%SRX3000Y2000I0.01J0.01*%\nX0Y0D03*\n%SR*%\nM02*\n",
         TooManyCopiesMessage(path, 5, "%SRX3000Y2000I0.01J0.01*%", std::size_t(CGerberInterpreter::kMostCopiedOperations))},
        // Copies that overlap, with clear shapes: drawn copy by copy or
        // polarity by polarity, they differ.
        {head + "%ADD11C,0.050*%\n%SRX2Y1I0.03J0*%\nD11*X0Y0D03*\n%LPC*%\nD10*X0Y0D03*\n%SR*%\nM02*\n",
         GerberConstructMessage(IDS_GERBER_REPEAT_OVERLAP, path, 5, "%SRX2Y1I0.03J0*%")},
        {nested + "D14*\nX0Y0D03*\nM02*\n",
         TooManyCopiesMessage(path, 13, "the flash of the aperture block D14",
                              std::size_t(CGerberInterpreter::kMostCopiedOperations))},
    };
    ASSERT_NE(cases[7].message.find(most), std::string::npos);
    const std::string good = Gerber("%ADD10C,0.010*%\n", "D10*X0Y0D02*X100Y0D01*");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 200));
        ASSERT_EQ(ReadLayer(good), 1);
        ASSERT_EQ(doc->m_TrackList.size(), 1u);
        const std::size_t before = TestHost().BoxTexts().size();
        EXPECT_EQ(ReadLayer(c.text), 0);
        EXPECT_EQ(doc->m_TrackList.size(), 1u);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(), c.message);
    }
}
