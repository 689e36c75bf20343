// The isolation oracle's copper drawn by gerbv from the Gerber file itself:
// it registers with the board to a pixel, across gerbv's tiles, and judges
// the file where the records a faulty reading would give judge wrongly.
// Skips without gerbv.
#include "gerbv_copper.h"

#include "records/board_model.h"
#include "support/isolation_oracle.h"
#include "support/record_makers.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The file's coordinates lie this far (mil) from the board's, as a job's
// data origin puts them.
const CDPoint kFileOrigin(1000, 2000);
constexpr float kTool = 8.0f;
constexpr double kClearance = 4.0;
constexpr double kTolerance = 1.5;

// A Gerber file (inch, 2.4) of the given body, its coordinates written in
// board mil.
class CGerberFile {
public:
    explicit CGerberFile(const std::string& name) : m_Path(TestDir() + "/" + name) {}
    std::string At(double x, double y) const
    {
        return "X" + std::to_string(std::lround((x + kFileOrigin.x) * 10)) + "Y" +
               std::to_string(std::lround((y + kFileOrigin.y) * 10));
    }
    const std::string& Write(const std::string& body) const
    {
        std::ofstream(m_Path) << "%FSLAX24Y24*%\n%MOIN*%\n" << body << "M02*\n";
        return m_Path;
    }

private:
    std::string m_Path;
};

CPathRecord ToolLayer()
{
    CPathRecord layer;
    layer.size = kTool;
    return layer;
}

class GerbvCopperTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!GerbvInstalled())
            GTEST_SKIP() << "gerbv is not installed";
    }

    static std::shared_ptr<const COracleCopper> Gerbv(const CBoardModel& board, const CPathRecord& layer,
                                                      const std::string& file)
    {
        return std::make_shared<COracleCopper>(board, std::vector<const CPathRecord*>{&layer},
                                               GerbvCopper(file, kFileOrigin, TestDir()),
                                               COracleOptions{0.25, 10.0, -1.0, kGerbvOverdraw});
    }
};

// Two pads 600 mil apart and a track joining none of them: at a quarter mil
// the raster is wider than gerbv's largest window, so it comes in tiles.
TEST_F(GerbvCopperTest, TheFilesCopperLiesOnTheBoardsPixelsAcrossTiles)
{
    CGerberFile file("pads.gbr");
    const std::string& path = file.Write("%ADD10C,0.0600*%\n%ADD11C,0.0100*%\nD10*\n" + file.At(0, 0) + "D03*\n" +
                                         file.At(600, 0) + "D03*\nD11*\n" + file.At(0, 200) + "D02*\n" +
                                         file.At(600, 200) + "D01*\n");
    CBoardModel board;
    AddFlash(board.m_FlashList, 0, 0, 30);
    AddFlash(board.m_FlashList, 600, 0, 30);
    AddTrack(board.m_TrackList, 0, 0, 200, 600, 200, 10);
    const CPathRecord layer = ToolLayer();
    const auto copper = Gerbv(board, layer, path);
    ASSERT_EQ(copper->Error(), "");
    ASSERT_GT(copper->Width(), 2000);
    EXPECT_EQ(copper->NetCount(), 3);
    EXPECT_EQ(copper->NetAt(0, 200), copper->NetAt(600, 200));
    // Pixels whose centres lie a third of a pixel inside or outside an edge.
    const struct {
        double x, y;
        bool copper;
    } points[] = {
        {29.9, 0, true},   {30.1, 0, false},  {570.1, 0, true},  {569.9, 0, false},
        {0, -29.9, true},  {0, -30.1, false}, {300, 204.9, true}, {300, 205.1, false},
        {-4.9, 200, true}, {-5.1, 200, false}, {604.9, 200, true}, {605.1, 200, false},
    };
    for (const auto& p : points) {
        int i, j;
        ASSERT_TRUE(copper->PixelOf(p.x, p.y, i, j));
        const CDPoint centre = copper->PixelCentre(i, j);
        EXPECT_EQ(copper->CopperAt(p.x, p.y), p.copper) << "pixel centred at (" << centre.x << ", " << centre.y << ")";
    }
}

// Arcs of more than half a turn whose ends lie in the lower tiles and whose
// bulge alone reaches into the upper ones (gerbv leaves such an arc out of
// a window that holds only its bulge), one turning each way, and one in
// the inch format that omits trailing zeros.
TEST_F(GerbvCopperTest, AnArcsBulgeIsDrawnInATileItsEndsLieBelow)
{
    // Two pads lay out the raster: its tiles part at y 456.
    CBoardModel board;
    AddFlash(board.m_FlashList, 0, 0, 30);
    AddFlash(board.m_FlashList, 600, 560, 5);
    const CPathRecord layer = ToolLayer();
    const CDPoint centre(300, 330);
    const double r = 150.0, pi = 3.14159265358979323846;
    auto on = [&](double degrees) {
        return CDPoint(centre.x + r * std::cos(degrees * pi / 180), centre.y + r * std::sin(degrees * pi / 180));
    };
    const struct {
        const char* name;
        bool clockwise;
        bool trailingZerosOmitted;
    } cases[] = {{"clockwise", true, false}, {"anticlockwise", false, false}, {"trailing zeros left out", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGerberFile file("arc.gbr");
        // From 77 degrees below the right, through the bottom, the left and
        // the top, to 45 degrees above the right (or back).
        const CDPoint a = on(c.clockwise ? -76.8 : 45.5), b = on(c.clockwise ? 45.5 : -76.8);
        std::string body = "%ADD10C,0.0600*%\n%ADD11C,0.0100*%\n%ADD12C,0.0100*%\nD10*\n" + file.At(0, 0) + "D03*\nD11*\n" +
                           file.At(a.x, a.y) + "D02*\nG75*\n" + (c.clockwise ? "G02" : "G03") + file.At(b.x, b.y) + "I" +
                           std::to_string(std::lround((centre.x - a.x) * 10)) + "J" +
                           std::to_string(std::lround((centre.y - a.y) * 10)) + "D01*\nD12*\n" + file.At(600, 560) + "D03*\n";
        if (c.trailingZerosOmitted) {
            // The same numbers written to all six digits read alike.
            std::string padded;
            for (std::size_t k = 0; k < body.size();) {
                const char letter = body[k];
                padded += body[k++];
                if (body.find('%', k) != std::string::npos ||
                    (letter != 'X' && letter != 'Y' && letter != 'I' && letter != 'J'))
                    continue;
                std::string number;
                if (k < body.size() && body[k] == '-')
                    padded += body[k++];
                while (k < body.size() && std::isdigit(static_cast<unsigned char>(body[k])))
                    number += body[k++];
                padded += std::string(6 - std::min<std::size_t>(6, number.size()), '0') + number;
            }
            body = padded;
        }
        std::string path = file.Write(body);
        if (c.trailingZerosOmitted) {
            std::ifstream in(path);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            std::ofstream(path) << text.replace(text.find("%FSLA"), 5, "%FSTA");
        }
        const auto copper = Gerbv(board, layer, path);
        ASSERT_EQ(copper->Error(), "");
        ASSERT_GT(copper->Height(), 2000);
        ASSERT_LT(copper->PixelCentre(0, 1999).y, centre.y + r - 10);
        for (double degrees : {60.0, 90.0, 120.0, 180.0, 270.0})
            EXPECT_TRUE(copper->CopperAt(on(degrees).x, on(degrees).y)) << degrees << " degrees";
        EXPECT_FALSE(copper->CopperAt(centre.x, centre.y + r + 6));
        EXPECT_EQ(copper->NetCount(), 3);
    }
}

// Copper a faulty reading loses or invents, judged against the records it
// would give and against gerbv's picture of the file: only the file's
// copper tells a cut from a clear pass.
TEST_F(GerbvCopperTest, ARingInAClearanceAndALostPadAreJudgedAsTheFileHasThem)
{
    CGerberFile file("pour.gbr");
    const struct {
        const char* name;
        std::string body;
        std::function<void(CBoardModel&)> records;  // as the faulty reading gives them
        std::function<void(CPathRecord&)> path;
        bool recordsPass, filePass;
        int fileNets;
    } cases[] = {
        {"a pad inside a clear ring of a pour, read as if the ring were copper",
         "G36*\n" + file.At(-100, -100) + "D02*\nG01*\n" + file.At(100, -100) + "D01*\n" + file.At(100, 100) +
             "D01*\n" + file.At(-100, 100) + "D01*\n" + file.At(-100, -100) + "D01*\nG37*\n%LPC*%\n%ADD10C,0.0400*%\nD10*\n" +
             file.At(0, 0) + "D03*\n%LPD*%\n%ADD11C,0.0200*%\nD11*\n" + file.At(0, 0) + "D03*\n",
         [](CBoardModel& b) {
             AddTrack(b.m_TrackList, 1, -100, 0, 100, 0, 200);
             AddFlash(b.m_FlashList, 0, 0, 10);
         },
         // A ring midway in the 10 mil of clearance.
         [](CPathRecord& l) { AddSegment(l, 1, 15, 0, 15, 0, 0, 0); }, false, true, 2},
        {"a pad the reading lost, a line cut across it",
         "%ADD10C,0.0600*%\nD10*\n" + file.At(0, 0) + "D03*\n" + file.At(100, 0) + "D03*\n",
         [](CBoardModel& b) { AddFlash(b.m_FlashList, 0, 0, 30); },
         // A ring round the first pad, a line across the second and a
         // ring round both that holds the second inside the raster.
         [](CPathRecord& l) {
             AddSegment(l, 1, 34, 0, 34, 0, 0, 0);
             AddSegment(l, 0, 100, -60, 100, 60);
             AddSegment(l, 1, 150, 0, 150, 0, 50, 0);
         },
         true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBoardModel board;
        c.records(board);
        CPathRecord layer = ToolLayer();
        c.path(layer);
        const CIsolationOracle records(board, layer);
        EXPECT_EQ(CheckClearance(records, kClearance, kTolerance).Passed(), c.recordsPass);

        const CIsolationOracle gerbv(Gerbv(board, layer, file.Write(c.body)), layer);
        ASSERT_EQ(gerbv.Error(), "");
        EXPECT_EQ(gerbv.NetCount(), c.fileNets);
        const CClearanceReport clearance = CheckClearance(gerbv, kClearance, kTolerance);
        EXPECT_EQ(clearance.Passed(), c.filePass) << DescribeClearance(gerbv, clearance);
        // Each ring parts its pad from the rest.
        const CIsolationReport isolation = CheckIsolation(gerbv);
        EXPECT_TRUE(isolation.Passed()) << DescribeIsolation(gerbv, isolation);
    }
}

}  // namespace
