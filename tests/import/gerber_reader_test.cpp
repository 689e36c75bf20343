// The Gerber layer readers: draws, flashes of every shape, arcs in chords,
// regions (outline or fill), grouping, file lists and refused files.
#include "import/aperture_dialogs.h"
#include "import/gerber_blocks.h"
#include "import/gerber_reader_state.h"
#include "import_fixture.h"
#include "platform/binary_io.h"
#include "platform/file_messages.h"
#include "resource_ids.h"
#include "settings/model_defaults.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Stroke {
    float x1, y1, x2, y2, width;
    int type;
};

void ExpectStroke(const CTrackRecord& t, const Stroke& s)
{
    EXPECT_NEAR(t.x1, s.x1, 1e-3);
    EXPECT_NEAR(t.y1, s.y1, 1e-3);
    EXPECT_NEAR(t.x2, s.x2, 1e-3);
    EXPECT_NEAR(t.y2, s.y2, 1e-3);
    EXPECT_NEAR(t.width, s.width, 1e-3);
    EXPECT_EQ(t.type, s.type);
}

const char* kApertures =
    "%ADD10C,0.010*%\n%ADD11O,0.020X0.010*%\n%ADD12R,0.030X0.020*%\n%ADD13O,0.010X0.030*%\n";

using GerberLayer = ImportTest;

TEST_F(GerberLayer, ZeroLengthAndRectangleDraws)
{
    struct Case { const char* body; std::size_t tracks, pads; Stroke track; float padRadius;
                  std::size_t padTracks; };
    const Case cases[] = {
        // Round 10: a flash of radius 5, no track.
        {"D10*X50Y50D02*X50Y50D01*", 0, 1, {}, 5.0f, 0},
        // Oval 20 x 10: a horizontal track of length 10 and width 10.
        {"D11*X50Y50D02*X50Y50D01*", 1, 0, {45, 50, 55, 50, 10, 2}, 0, 1},
        // Oval 10 x 30: a vertical track of length 20 and width 10.
        {"D13*X50Y50D02*X50Y50D01*", 1, 0, {50, 40, 50, 60, 10, 2}, 0, 1},
        // Rectangle 30 x 20 at one point: vertical, width 30.
        {"D12*X50Y50D02*X50Y50D01*", 1, 0, {50, 40, 50, 60, 30, 1}, 0, 1},
        // Rectangle 30 x 20 drawn along X: lengthened by half its width,
        // as wide as it is high; drawn down along Y: lengthened by half its
        // height, as wide as it is wide.
        {"D12*X0Y0D02*X100Y0D01*", 1, 0, {-15, 0, 115, 0, 20, 1}, 0, 0},
        {"D12*X0Y100D02*X0Y0D01*", 1, 0, {0, 110, 0, -10, 30, 1}, 0, 0},
        // A D01 right after a flash draws from the flash point: the track's
        // end pad comes first, then the flash.
        {"D10*X0Y0D03*X100Y0D01*", 1, 2, {0, 0, 100, 0, 10, 0}, 4.97f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(ReadLayer(Gerber(kApertures, c.body)), 1);
        ASSERT_EQ(doc->m_TrackList.size(), c.tracks);
        ASSERT_EQ(doc->m_FlashList.size(), c.pads);
        if (c.tracks)
            ExpectStroke(*doc->m_TrackList[0], c.track);
        if (c.pads) {
            EXPECT_FLOAT_EQ(doc->m_FlashList[0]->radius, c.padRadius);
        }
        EXPECT_EQ(doc->m_TrackRefList.size(), c.padTracks);
    }
}

TEST_F(GerberLayer, RoundStrokesGetEndPadsAndRecordNumbers)
{
    ASSERT_EQ(ReadLayer(Gerber(kApertures, "D10*X0Y0D02*X100Y0D01*X100Y100D01*")), 1);
    ASSERT_EQ(doc->m_TrackList.size(), 2u);
    ExpectStroke(*doc->m_TrackList[0], {0, 0, 100, 0, 10, 0});
    ExpectStroke(*doc->m_TrackList[1], {100, 0, 100, 100, 10, 0});
    EXPECT_EQ(doc->m_TrackList[0]->recordNo, 1);
    EXPECT_EQ(doc->m_TrackList[1]->recordNo, 2);
    // Pads at the head of the list, newest first: end of the second
    // stroke, end of the first, its start.
    ASSERT_EQ(doc->m_FlashList.size(), 3u);
    const float r = 5.0f - 0.03f;
    const float expected[3][3] = {{100, 100, 3}, {100, 0, 2}, {0, 0, 2}};
    for (int k = 0; k < 3; ++k) {
        const CFlashRecord& f = *doc->m_FlashList[std::size_t(k)];
        EXPECT_FLOAT_EQ(f.x, expected[k][0]);
        EXPECT_FLOAT_EQ(f.y, expected[k][1]);
        EXPECT_FLOAT_EQ(f.radius, r);
        EXPECT_EQ(f.type, 3);
        EXPECT_EQ(f.recordNo, int(expected[k][2]));
    }
}

TEST_F(GerberLayer, FlashesOfEveryShape)
{
    const std::string macros =
        "%AMCIRC*1,1,$1,0.1,0,90*%\n"            // circle 0.1 right of the origin, turned 90 deg
        "%AMLINE*20,1,0.01,0,0,0.1,0,90*%\n"      // vector line along X, turned to Y
        "%AMBAR*21,1,0.1,0.02,0,0,90*%\n"         // 100 x 20 centre line, turned upright
        "%AMSQ*4,1,4,0,0,0.1,0,0.1,0.1,0,0.1,0,0,0*%\n"
        "%AMHEX*5,1,6,0,0,0.1,0*%\n"
        "%AMODD*0 comment*9,1,0.1*%\n"
        "%AMODDER*8,1,0.1*9,1,0.1*%\n"
        "%AMLL*22,1,0.1,0.02,0,0,90*%\n";            // 100 x 20 from its corner, turned upright
    const std::string apertures = std::string(kApertures) + macros +
                                  "%ADD20CIRC,0.05*%%ADD21LINE*%%ADD22BAR*%%ADD23SQ*%"
                                  "%ADD24HEX*%%ADD25ODD*%%ADD26ODDER*%%ADD27LL*%\n";
    struct Case { const char* body; std::size_t tracks, pads; };
    const Case cases[] = {
        {"D10*X100Y200D03*", 0, 1},  // round: one flash record
        {"D12*X100Y200D03*", 1, 0},  // rectangle: one square-ended track
        {"D11*X100Y200D03*", 1, 2},  // oval: a track with two pads
        {"D20*X100Y200D03*", 0, 1},
        {"D21*X100Y200D03*", 1, 0},
        {"D22*X100Y200D03*", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(ReadLayer(Gerber(apertures, c.body)), 1);
        EXPECT_EQ(doc->m_TrackList.size(), c.tracks);
        EXPECT_EQ(doc->m_FlashList.size(), c.pads);
    }
    ReadLayer(Gerber(apertures, "D12*X100Y200D03*"));
    ExpectStroke(*doc->m_TrackList[0], {100, 190, 100, 210, 30, 1});
    ReadLayer(Gerber(apertures, "D11*X100Y200D03*"));
    ExpectStroke(*doc->m_TrackList[0], {95, 200, 105, 200, 10, 0});
    EXPECT_FLOAT_EQ(doc->m_FlashList[0]->radius, 5.0f);

    // Macro rotations turn every primitive about the flash point.
    ReadLayer(Gerber(apertures, "D20*X100Y200D03*"));
    EXPECT_NEAR(doc->m_FlashList[0]->x, 100.0f, 1e-3);
    EXPECT_NEAR(doc->m_FlashList[0]->y, 300.0f, 1e-3);
    EXPECT_NEAR(doc->m_FlashList[0]->radius, 25.0f, 1e-3);
    ReadLayer(Gerber(apertures, "D21*X100Y200D03*"));
    ExpectStroke(*doc->m_TrackList[0], {100, 200, 100, 300, 10, 1});
    ReadLayer(Gerber(apertures, "D22*X100Y200D03*"));
    ExpectStroke(*doc->m_TrackList[0], {100, 150, 100, 250, 20, 1});
    ReadLayer(Gerber(apertures, "D27*X100Y200D03*"));
    ExpectStroke(*doc->m_TrackList[0], {90, 200, 90, 300, 20, 1});

    // Outlines (primitive 4, and the polygon 5) are filled with strokes.
    for (const char* body : {"D23*X100Y200D03*", "D24*X100Y200D03*"}) {
        SCOPED_TRACE(body);
        ReadLayer(Gerber(apertures, body));
        ASSERT_GT(doc->m_TrackList.size(), 10u);
        float minX = 1e9f, maxX = -1e9f;
        for (auto& t : doc->m_TrackList) {
            minX = std::min({minX, t->x1 - t->width / 2, t->x2 - t->width / 2});
            maxX = std::max({maxX, t->x1 + t->width / 2, t->x2 + t->width / 2});
        }
        EXPECT_NEAR(maxX - minX, 100.0f, 1.0f);
        EXPECT_EQ(doc->m_FlashList.size(), 2 * doc->m_TrackList.size());
    }
    EXPECT_TRUE(TestHost().BoxTexts().empty());

    // Each unsupported primitive is named once per file.
    ReadLayer(Gerber(apertures, "D25*X100Y200D03*X300Y200D03*D26*X500Y200D03*"));
    ASSERT_EQ(TestHost().BoxTexts().size(), 2u);
    EXPECT_NE(TestHost().BoxTexts()[0].find(" 9"), std::string::npos);
    EXPECT_NE(TestHost().BoxTexts()[1].find(" 8"), std::string::npos);
}

TEST_F(GerberLayer, ArcsBecomeChords)
{
    // Counter-clockwise quarter arc of radius 50 about the origin.
    ASSERT_EQ(ReadLayer(Gerber(kApertures, "G75*D10*X50Y0D02*G03X0Y50I-50J0D01*")), 1);
    ASSERT_FALSE(doc->m_TrackList.empty());
    const CTrackRecord& arc = *doc->m_TrackList[0];
    EXPECT_EQ(arc.type, 8);
    EXPECT_FLOAT_EQ(arc.width, 50.0f);
    EXPECT_NEAR(arc.x2, 0.0f, 1e-5);
    EXPECT_NEAR(arc.y2, M_PI / 2, 1e-5);
    // Steps of at most 0.2 rad that keep every chord within a tenth of a mil
    // of the arc (0.127 rad at this radius): 12 full chords and the last one
    // to the end point.
    EXPECT_EQ(doc->m_TrackList.size(), 1u + 13u);
    for (std::size_t k = 1; k < doc->m_TrackList.size(); ++k) {
        const CTrackRecord& t = *doc->m_TrackList[k];
        EXPECT_EQ(t.chordMark, 100);
        EXPECT_NEAR(std::hypot(t.x2, t.y2), 50.0, 1e-3);
        EXPECT_GE(std::hypot((t.x1 + t.x2) / 2, (t.y1 + t.y2) / 2), 50.0 - 0.1 - 1e-4);
    }
    EXPECT_NEAR(doc->m_TrackList.back()->x2, 0.0f, 1e-3);
    EXPECT_NEAR(doc->m_TrackList.back()->y2, 50.0f, 1e-3);

    // Full circles (start = end) sweep all round in both directions, also
    // when they start away from angle 0.
    for (const char* body : {"D10*X50Y0D02*G03X50Y0I-50J0D01*", "D10*X0Y50D02*G03X0Y50I0J-50D01*",
                             "D10*X0Y50D02*G02X0Y50I0J-50D01*"}) {
        SCOPED_TRACE(body);
        ReadLayer(Gerber(kApertures, std::string("G75*") + body));
        double swept = 0;
        for (std::size_t k = 1; k < doc->m_TrackList.size(); ++k) {
            const CTrackRecord& t = *doc->m_TrackList[k];
            swept += std::hypot(t.x2 - t.x1, t.y2 - t.y1);
        }
        EXPECT_NEAR(swept, 2 * M_PI * 50, 2.0);
    }

    // Without G75 and outside the four signed dialects the centre is the
    // candidate whose radii agree.
    g_CadDialect = "ORCAD";
    ReadLayer(Gerber(kApertures, "D10*X0Y100D02*G02X100Y0I0J100D01*"));
    EXPECT_NEAR(doc->m_TrackList[0]->x1, 0.0f, 1e-3);
    EXPECT_NEAR(doc->m_TrackList[0]->y1, 0.0f, 1e-3);
}

// A macro aperture strokes nothing, along a line or an arc, wherever the
// data origin lies: no record of a stroke of it is left behind (an arc's
// chords used to be kept as zero-width curved tracks, their second ends
// left out of the shift to the origin). The format strokes with circles and
// rectangles alone: the operator hears of the file's first such stroke.
TEST_F(GerberLayer, StrokesOfAMacroApertureDrawNothing)
{
    const std::string apertures = std::string(kApertures) + "%AMBOX*21,1,0.050,0.020,0,0,0*%\n%ADD20BOX*%\n";
    g_DataOriginX = -500;
    g_DataOriginY = 300;
    for (bool fill : {false, true}) {
        struct Case { const char* body; const char* code; } cases[] = {
            {"D20*X0Y0D02*\nX400Y0D01*X400Y0D01*", "G01"},
            {"G75*D20*X500Y0D02*\nG03X0Y500I-500J0D01*X0Y0D01*", "G03"},
            {"G74*D20*X500Y0D02*\nG03X0Y500I500J0D01*", "G03"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.body << (fill ? " filled" : ""));
            const std::size_t boxes = TestHost().BoxTexts().size();
            const std::string text = Gerber(apertures, std::string("D10*X0Y0D02*X100Y0D01*") + c.body);
            ASSERT_EQ(ReadLayer(text, fill), 1);
            // The round stroke before it alone.
            ASSERT_EQ(doc->m_TrackList.size(), 1u);
            ExpectStroke(*doc->m_TrackList[0], {500, -300, 600, -300, 10, 0});
            EXPECT_EQ(doc->m_FlashList.size(), 2u);
            // Said once a file, at the first such stroke: the body's second
            // line, the file's last.
            const long line = long(std::count(text.begin(), text.end(), '\n'));
            ASSERT_EQ(TestHost().BoxTexts().size(), boxes + 1);
            EXPECT_EQ(TestHost().BoxTexts().back(),
                      WithValues(IDS_GERBER_MACRO_STROKE,
                                 {JoinPath(TestDir(), "layer.gbr"), std::to_string(line), c.code, "D20"}));
        }
    }
}

// A single-quadrant arc spans at most 90 degrees the way its G code turns:
// that alone tells the signs of its offsets where the radii of several
// sign choices agree within the 2 mil a file's rounding needs (short arcs),
// and for arcs across an axis through the centre, which gerbv draws wrong.
TEST_F(GerberLayer, ASingleQuadrantArcTurnsAtMostAQuarterCircleItsOwnWay)
{
    g_CadDialect = "ORCAD";
    struct Case { double r, from, sweep; };  // degrees; a negative sweep is clockwise
    const Case cases[] = {
        {6, 90, -30}, {6, 85, -40}, {4, 10, 80}, {5, 5, 40}, {3, 65, -45}, {8, 270, -45},
        {70, 100, -90}, {70, 45, 80}, {70, 350, 20}, {70, 190, -30}, {70, 0, 90}, {70, 180, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << " from " << c.from << " sweep " << c.sweep);
        const double a1 = c.from * M_PI / 180, a2 = (c.from + c.sweep) * M_PI / 180;
        const CDPoint centre(300, 200);
        const CDPoint start(centre.x + c.r * std::cos(a1), centre.y + c.r * std::sin(a1));
        const CDPoint end(centre.x + c.r * std::cos(a2), centre.y + c.r * std::sin(a2));
        // The offsets as the file writes them, to a hundredth of a mil.
        const double i = std::round(std::fabs(centre.x - start.x) * 100) / 100;
        const double j = std::round(std::fabs(centre.y - start.y) * 100) / 100;
        const CDPoint found = GerberArcCentre(start, end, i, j, false, c.sweep > 0);
        EXPECT_NEAR(found.x, centre.x, 0.02);
        EXPECT_NEAR(found.y, centre.y, 0.02);
    }
}

TEST_F(GerberLayer, RegionsOutlinedOrFilled)
{
    const std::string square = "D10*G36*X0Y0D02*X100Y0D01*X100Y100D01*X0Y100D01*X0Y0D01*G37*";
    // The plain reader draws the outline with 1-mil round strokes.
    ASSERT_EQ(ReadLayer(Gerber(kApertures, square)), 1);
    ASSERT_EQ(doc->m_TrackList.size(), 4u);
    for (auto& t : doc->m_TrackList)
        EXPECT_FLOAT_EQ(t->width, 1.0f);
    EXPECT_EQ(doc->m_AreaFillFlag, 0);

    // The area-fill reader fills it with strokes of width 3 whose sides
    // stand on its edges (the centre lines 1.5 inside), two pads per
    // record, one group.
    ASSERT_EQ(ReadLayer(Gerber(kApertures, square), true), 1);
    std::size_t fills = 0;
    for (auto& t : doc->m_TrackList) {
        EXPECT_FLOAT_EQ(t->width, 3.0f);
        for (float v : {t->x1, t->y1, t->x2, t->y2}) {
            EXPECT_GE(v, 1.5f - 1e-3f);
            EXPECT_LE(v, 98.5f + 1e-3f);
        }
        fills += t->x1 == t->x2;
        EXPECT_EQ(t->groupNo, doc->m_TrackList[0]->groupNo);
    }
    EXPECT_GT(fills, 40u);
    EXPECT_EQ(doc->m_FlashList.size(), 2 * doc->m_TrackList.size());
    for (auto& f : doc->m_FlashList) {
        EXPECT_EQ(f->type, 3);
        EXPECT_EQ(f->spare40, 1);
    }

    // A G37 without its own G36 adds nothing (and owns nothing twice).
    const std::size_t once = doc->m_TrackList.size();
    ReadLayer(Gerber(kApertures, square + "G37*"), true);
    EXPECT_EQ(doc->m_TrackList.size(), once);
}

TEST_F(GerberLayer, ADamagedHugeRegionIsOutlinedReportedOnceAndReadQuickly)
{
    // Two regions spanning 60 inches, wider than any machine's table (one
    // of 999 inches is refused at once, as no board): a damaged coordinate.
    // They are one area (the same twice), kept as its outline; the operator
    // hears of it once.
    const std::string huge = "G36*X0Y0D02*X60000Y0D01*X60000Y100D01*X0Y100D01*X0Y0D01*G37*";
    ASSERT_EQ(ReadLayer(Gerber(kApertures, huge + huge), true), 1);
    EXPECT_EQ(doc->m_TrackList.size(), 4u);
    ASSERT_EQ(TestHost().Boxes().size(), 1u);
    EXPECT_NE(TestHost().Boxes()[0].text.find("layer.gbr"), std::string::npos);
}

TEST_F(GerberLayer, TheHugeRegionMessageShowsTheFileNameAsItIs)
{
    // A control byte in the name is shown escaped, and a "%s" in it is part
    // of the name, not a place for the table's width.
    const std::string huge = "G36*X0Y0D02*X60000Y0D01*X60000Y100D01*X0Y100D01*X0Y0D01*G37*";
    const std::string path = WriteFile("odd\x01%s.gbr", Gerber(kApertures, huge));
    ASSERT_EQ(doc->ReadGerberLayerFill(path), 1);
    ASSERT_EQ(TestHost().Boxes().size(), 1u);
    const std::string& text = TestHost().Boxes()[0].text;
    EXPECT_EQ(text.find(JoinPath(TestDir(), "odd\\x01%s.gbr")), 0u) << text;
    EXPECT_EQ(text.find('\x01'), std::string::npos) << text;
}

// An area with the corners `corners`, mil.
std::string Area(std::initializer_list<std::pair<int, int>> corners)
{
    auto at = [](std::pair<int, int> p) {
        return "X" + std::to_string(p.first) + "Y" + std::to_string(p.second);
    };
    std::string area = "G36*" + at(*corners.begin()) + "D02*";
    for (auto it = corners.begin() + 1; it != corners.end(); ++it)
        area += at(*it) + "D01*";
    return area + at(*corners.begin()) + "D01*G37*";
}

std::string Area(int x0, int y0, int x1, int y1) { return Area({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

// Whether any copper record covers (x, y): round tracks with their ends,
// square-ended ones without, pads.
bool Copper(const CVelmDoc& doc, double x, double y)
{
    for (auto& t : doc.m_TrackList) {
        if (t->type == 8)
            continue;
        const double dx = t->x2 - t->x1, dy = t->y2 - t->y1, len2 = dx * dx + dy * dy;
        const double u = len2 > 0 ? ((x - t->x1) * dx + (y - t->y1) * dy) / len2 : 0.0;
        if (t->type == 1 && (u < 0 || u > 1))
            continue;
        const double c = std::clamp(u, 0.0, 1.0);
        if (std::hypot(x - (t->x1 + c * dx), y - (t->y1 + c * dy)) <= t->width / 2.0)
            return true;
    }
    for (auto& f : doc.m_FlashList)
        if (std::hypot(x - f->x, y - f->y) <= f->radius)
            return true;
    return false;
}

// Dark over dark is copper, whatever the overlap deletion setting says:
// the later of two overlapping regions cuts nothing out of the earlier,
// and the two are filled as one area.
TEST_F(GerberLayer, OverlappingDarkRegionsAreOneArea)
{
    const std::string body = "D10*" + Area(0, 0, 100, 300) + Area(0, 100, 100, 200) + Area(80, 120, 300, 180);
    for (int overlapDelete : {0, 1}) {
        SCOPED_TRACE(overlapDelete);
        g_GerberFormatDlg.OverlapDelete = overlapDelete;
        ASSERT_EQ(ReadLayer(Gerber(kApertures, body), true), 1);
        for (const CDPoint& p : {CDPoint(50, 50), CDPoint(50, 150), CDPoint(50, 250), CDPoint(99, 150),
                                 CDPoint(200, 150), CDPoint(1, 299)})
            EXPECT_TRUE(Copper(*doc, p.x, p.y)) << p.x << ", " << p.y;
        for (const CDPoint& p : {CDPoint(200, 100), CDPoint(200, 200), CDPoint(301, 150), CDPoint(50, 301)})
            EXPECT_FALSE(Copper(*doc, p.x, p.y)) << p.x << ", " << p.y;
        for (auto& t : doc->m_TrackList)
            EXPECT_EQ(t->groupNo, doc->m_TrackList[0]->groupNo);
    }
}

// Two regions crossing so that the point of one (62 degrees) stands 2.4 mil
// out past the other's edge: a region is copper to its corners, so the
// point is copper to its tip, and the area-fill reader's strokes reach it
// to within a mil, as they do at any sharp corner. The inset outline of the
// two as one area loses that short point altogether; the strokes into the
// corner used to be left out with it, so its last 1.4 mil stayed bare and
// the isolation of both engines cut 1.2 to 1.3 mil into the true tip.
TEST_F(GerberLayer, APointStandingOutPastAnotherRegionIsFilledToItsTip)
{
    const std::string body = "D10*" + Area({{448, 415}, {332, 375}, {351, 491}}) + Area({{230, 474}, {351, 379}, {219, 320}});
    ASSERT_EQ(ReadLayer(Gerber(kApertures, body), true), 1);
    // Along the point's bisector from a mil off its tip at (351, 379).
    const double bx = -0.99249, by = 0.12233;
    for (double d = 1.0; d <= 6.0; d += 0.25)
        EXPECT_TRUE(Copper(*doc, 351.0 + d * bx, 379.0 + d * by)) << d << " mil from the tip";
}

// A clear shape takes away what was drawn before it (a region, a track, a
// pad), and only that: what is drawn dark after it is copper again, and
// records it does not meet stay as they were. Both readers.
TEST_F(GerberLayer, ClearShapesCutWhatWasDrawnBefore)
{
    const std::string body = "%ADD15C,0.040*%%ADD16R,0.060X0.020*%D10*X400Y50D02*X400Y550D01*X700Y50D02*X700Y550D01*" +
                             Area(0, 0, 300, 300) + "%LPC*%D15*X100Y100D03*D16*X250Y100D03*X400Y300D03*" +
                             Area(150, 200, 250, 250) + "%LPD*%D10*X100Y100D03*" + Area(200, 210, 220, 240) +
                             "%LPC*%%LPD*%";
    for (bool fill : {true, false}) {
        SCOPED_TRACE(fill);
        ASSERT_EQ(ReadLayer(Gerber(kApertures, body), fill), 1);
        // Inside the region only the area-fill reader's copper is there:
        // the plain one outlines regions.
        struct Point {
            double x, y;
            bool copper, inRegion;
        } points[] = {
            {50, 50, true, true},     {290, 290, true, true},   {100, 100, true, false},  // a pad redrawn in its clearance
            {100, 112, false, false}, {88, 100, false, false},  {250, 100, false, false}, {219, 100, true, true},
            {250, 89, true, true},    {170, 225, false, false}, {210, 225, true, true},   {400, 300, false, false},
            {400, 100, true, false},  {400, 500, true, false},  {700, 300, true, false},
        };
        for (const Point& p : points) {
            if (fill || !p.inRegion) {
                EXPECT_EQ(Copper(*doc, p.x, p.y), p.copper) << p.x << ", " << p.y;
            }
        }
        // The track no clear shape met is still one stroke.
        std::size_t whole = 0;
        for (auto& t : doc->m_TrackList)
            whole += t->x1 == 700.0f && t->x2 == 700.0f && t->width == 10.0f;
        EXPECT_EQ(whole, 1u);
    }
    EXPECT_TRUE(TestHost().BoxTexts().empty());
}

// A comb `width` mil wide of `teeth` teeth 20 mil high: every column
// crosses two edges a tooth.
std::string Comb(int width, int teeth)
{
    std::string area = "G36*X0Y0D02*";
    for (int k = 0; k < teeth; ++k) {
        const std::string y0 = std::to_string(40 * k), y1 = std::to_string(40 * k + 20);
        area += "X" + std::to_string(width) + "Y" + y0 + "D01*X" + std::to_string(width) + "Y" + y1 + "D01*";
        if (k + 1 < teeth)
            area += "X10Y" + y1 + "D01*X10Y" + std::to_string(40 * k + 40) + "D01*";
    }
    return area + "X0Y" + std::to_string(40 * teeth - 20) + "D01*X0Y0D01*G37*";
}

TEST_F(GerberLayer, AnAreaNoMachineTakesIsOutlinedWithOneWarning)
{
    // Wider or taller than the largest table, or crossed so often that its
    // fill would be millions of strokes: outlined, said once per file, in
    // a time that grows with the corners, not with the strokes.
    const int table = int(LargestTableSide());
    // The two overlapping areas are one, outlined on its four corners.
    struct Case { std::string areas; std::size_t outline; bool filled; } cases[] = {
        {Area(0, 0, table - 100, 100), 0, true},
        {Area(0, 0, 100, table - 100), 0, true},
        {Area(0, 0, table + 100, 100), 4, false},
        {Area(0, 0, 100, table + 100) + Area(0, 0, 200, table + 200), 4, false},
        {Comb(table - 100, 300), 4 * 300, false},
        {Comb(400, 300), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.areas.substr(0, 60));
        const std::size_t before = TestHost().Boxes().size();
        ASSERT_EQ(ReadLayer(Gerber(kApertures, "D10*" + c.areas), true), 1);
        std::size_t edges = 0, fills = 0;
        for (auto& t : doc->m_TrackList)
            (t->width == 1.0f ? edges : fills) += 1;
        EXPECT_EQ(edges, c.outline);
        EXPECT_EQ(fills > 0, c.filled);
        ASSERT_EQ(TestHost().Boxes().size(), before + (c.filled ? 0 : 1));
        if (!c.filled) {
            const std::string& text = TestHost().Boxes().back().text;
            EXPECT_NE(text.find("layer.gbr"), std::string::npos);
            EXPECT_NE(text.find(std::to_string(table / 1000)), std::string::npos) << text;
        }
    }
}

TEST_F(GerberLayer, FillReaderPadsAndTypes)
{
    ReadLayer(Gerber(kApertures, "D10*X0Y0D02*X100Y0D01*"), true);
    ASSERT_EQ(doc->m_FlashList.size(), 2u);
    EXPECT_FLOAT_EQ(doc->m_FlashList[0]->radius, 4.5f);
    EXPECT_EQ(doc->m_TrackList[0]->joined, 1);
    ReadLayer(Gerber(kApertures, "D11*X0Y0D03*"), true);
    EXPECT_EQ(doc->m_TrackList[0]->type, 2);
}

// CAD tools paint pads and pours with strokes of a mil and less: each
// stroke still covers both its round ends, so each end has a pad inside
// the stroke's width, in both readers, for straight draws, arcs' chords and
// flashes of ovals.
TEST_F(GerberLayer, HairlineStrokesKeepPadsAtBothEnds)
{
    struct Case { const char* apertures; float width; bool fill; };
    const Case cases[] = {
        {"%ADD20C,0.001*%\n%ADD21O,0.001X0.003*%\n", 1.0f, true},
        {"%ADD20C,0.0005*%\n%ADD21O,0.0005X0.0015*%\n", 0.5f, true},
        {"%ADD20C,0.0005*%\n%ADD21O,0.0005X0.0015*%\n", 0.5f, false},
        {"%ADD20C,0.00005*%\n%ADD21O,0.00005X0.00015*%\n", 0.05f, false},
    };
    for (const Case& c : cases) {
        for (const char* body :
             {"D20*X0Y0D02*X100Y0D01*", "D20*X100Y0D02*G75*G03X0Y100I-100J0D01*", "D21*X0Y0D03*"}) {
            SCOPED_TRACE(std::string(c.apertures) + (c.fill ? "fill " : "plain ") + body);
            ASSERT_EQ(ReadLayer(Gerber(c.apertures, body), c.fill), 1);
            std::vector<const CTrackRecord*> strokes;
            for (auto& t : doc->m_TrackList)
                if (t->type != 8)
                    strokes.push_back(t.get());
            ASSERT_FALSE(strokes.empty());
            auto padAt = [&](float x, float y) {
                for (auto& f : doc->m_FlashList)
                    if (f->type == 3 && std::hypot(f->x - x, f->y - y) < 1e-3 && f->radius > 0.0f &&
                        f->radius <= c.width / 2.0f)
                        return true;
                return false;
            };
            for (const CTrackRecord* t : strokes) {
                EXPECT_TRUE(padAt(t->x1, t->y1)) << t->x1 << ", " << t->y1;
                EXPECT_TRUE(padAt(t->x2, t->y2)) << t->x2 << ", " << t->y2;
            }
        }
    }
}

TEST_F(GerberLayer, GroupingJoinsTouchingTracks)
{
    g_GerberFormatDlg.GroupFlag = 1;
    ReadLayer(Gerber(kApertures, "D10*X0Y0D02*X100Y0D01*X100Y100D01*X500Y500D02*X600Y500D01*"));
    ASSERT_EQ(doc->m_TrackList.size(), 3u);
    EXPECT_EQ(doc->m_TrackList[0]->groupNo, doc->m_TrackList[1]->groupNo);
    EXPECT_NE(doc->m_TrackList[0]->groupNo, doc->m_TrackList[2]->groupNo);
    for (auto& f : doc->m_FlashList)
        if (f->x == 100 && f->y == 0) {
            EXPECT_EQ(f->groupNo, doc->m_TrackList[0]->groupNo);
        }
}

TEST_F(GerberLayer, GroupsAreTheConnectedSetsOfTouchingTracks)
{
    g_GerberFormatDlg.GroupFlag = 1;
    struct Case {
        const char* what;
        std::string body;
        std::vector<int> groups;  // the same number: the same group, in list order
    };
    const Case cases[] = {
        // B joins t to A; C touches t at its start, after the nested join.
        {"a track after a nested join",
         "D10*X0Y0D02*X10Y0D01*X100Y0D02*X110Y0D01*X10Y0D02*X100Y0D01*X0Y0D02*X0Y10D01*",
         {0, 0, 0, 0}},
        // A rectangle and a stroke meet t's far end; x meets its near end.
        {"both ends of the first track",
         "D10*X0Y0D02*X40Y0D01*D12*X40Y-50D02*X40Y50D01*D10*X80Y0D02*X40Y0D01*X0Y0D02*X-50Y0D01*"
         "X0Y300D02*X50Y300D01*",
         {0, 0, 0, 0, 1}},
        // A rectangle first: the round track ending in it is its group.
        {"a rectangle met by a round end",
         "D12*X0Y0D02*X100Y0D01*D10*X100Y5D02*X200Y5D01*X300Y300D02*X400Y300D01*",
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ReadLayer(Gerber(kApertures, c.body)), 1);
        ASSERT_EQ(doc->m_TrackList.size(), c.groups.size());
        for (std::size_t i = 0; i < c.groups.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_EQ(doc->m_TrackList[i]->groupNo == doc->m_TrackList[j]->groupNo,
                          c.groups[i] == c.groups[j])
                    << i << " and " << j;
    }

    // A chain of 100,000 strokes is one group, joined without recursion.
    std::string chain = "D10*X0Y0D02*";
    for (int k = 1; k <= 100000; ++k)
        chain += "X" + std::to_string(k % 2 ? 0 : 10) + "Y" + std::to_string(k) + "D01*";
    ASSERT_EQ(ReadLayer(Gerber(kApertures, chain)), 1);
    ASSERT_EQ(doc->m_TrackList.size(), 100000u);
    for (auto& t : doc->m_TrackList)
        ASSERT_EQ(t->groupNo, doc->m_TrackList[0]->groupNo);
}

TEST_F(GerberLayer, AnAreaWithoutItsEndIsClosedAtTheEndOfTheFile)
{
    const std::string open = "D10*G36*X0Y0D02*X100Y0D01*X100Y100D01*X0Y100D01*X0Y0D01*";
    const std::string closed = "D10*G36*X0Y0D02*X100Y0D01*X100Y100D01*X0Y100D01*X0Y0D01*G37*";
    const std::string next = WriteFile("next.gbr", Gerber(kApertures, "D10*X0Y0D02*X0Y500D01*"));
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "area fill" : "plain");
        auto read = [&](const std::string& paths) {
            return fill ? doc->ReadGerberLayerFill(paths) : doc->ReadGerberLayer(paths);
        };
        const std::size_t boxes = TestHost().Boxes().size();
        ASSERT_EQ(read(WriteFile("closed.gbr", Gerber(kApertures, closed)) + ";" + next), 1);
        const std::size_t whole = doc->m_TrackList.size();
        ASSERT_EQ(TestHost().Boxes().size(), boxes);

        // The same area without its G37 is kept as if it had one, and the
        // next file's stroke is not taken into it.
        ASSERT_EQ(read(WriteFile("open.gbr", Gerber(kApertures, open)) + ";" + next), 1);
        EXPECT_EQ(doc->m_TrackList.size(), whole);
        EXPECT_FLOAT_EQ(doc->m_TrackList.back()->y2, 500.0f);
        ASSERT_EQ(TestHost().BoxTexts().size(), boxes + 1);
        EXPECT_NE(TestHost().BoxTexts().back().find("open.gbr"), std::string::npos);
        EXPECT_EQ(doc->m_AreaFillFlag, 0);
    }
}

TEST_F(GerberLayer, FileListsOriginAndMissingFiles)
{
    const std::string a = WriteFile("a.gbr", Gerber(kApertures, "D10*X0Y0D02*X100Y0D01*"));
    const std::string b = WriteFile("b.gbr", Gerber(kApertures, "D10*X0Y0D02*X0Y100D01*"));
    g_DataOriginX = 10;
    g_DataOriginY = 20;
    int zooms = 0;
    doc->m_ViewHooks.zoomToFit = [&] { ++zooms; };
    ASSERT_EQ(doc->ReadGerberLayer(a + ";" + b), 1);
    ASSERT_EQ(doc->m_TrackList.size(), 2u);
    EXPECT_EQ(doc->m_TrackList[1]->recordNo, 1);  // restarts per file
    EXPECT_GT(doc->m_TrackList[1]->groupNo, doc->m_TrackList[0]->groupNo);
    ExpectStroke(*doc->m_TrackList[1], {-10, -20, -10, 80, 10, 0});
    EXPECT_EQ(zooms, 1);

    EXPECT_EQ(doc->ReadGerberLayer(a + ";" + JoinPath(TestDir(), "gone.gbr")), 0);
    EXPECT_EQ(doc->m_TrackList.size(), 1u);
    ASSERT_EQ(TestHost().BoxTexts().size(), 1u);
    EXPECT_NE(TestHost().BoxTexts()[0].find("gone.gbr"), std::string::npos);
    EXPECT_EQ(doc->ReadGerberLayer(""), 1);
    EXPECT_TRUE(doc->m_TrackList.empty());
}

// The byte images of every record, for comparing two reads.
std::vector<std::uint8_t> Images(const CVelmDoc& d)
{
    CBinaryWriter out;
    for (auto& t : d.m_TrackList)
        t->WriteImage(out);
    for (auto& f : d.m_FlashList)
        f->WriteImage(out);
    return out.Data();
}

TEST_F(GerberLayer, CrlfReadsTheSameAndCutFilesAreRefused)
{
    std::string text = Gerber(kApertures,
                              "G75*D10*X0Y0D02*X100Y0D01*G03X0Y100I-100J0D01*G36*X0Y0D02*X50Y0D01*"
                              "X50Y50D01*X0Y0D01*G37*D11*X300Y300D03*");
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill);
        ASSERT_EQ(ReadLayer(text, fill), 1);
        const auto lf = Images(*doc);
        std::string crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        ASSERT_EQ(ReadLayer(crlf, fill), 1);
        EXPECT_EQ(Images(*doc), lf);

        // Cut in half: refused with a message naming the file and line, the
        // copper and the apertures as they were.
        const std::size_t apertures = doc->m_ApertureList.size();
        const int unitDec = g_GerberFormatDlg.UnitDec;
        g_GerberFormatDlg.UnitDec = 5;
        for (std::size_t cut : {text.size() / 2, std::size_t(20), text.size() - 5}) {
            SCOPED_TRACE(cut);
            TestHost().QueueAnswer(IDOK);
            EXPECT_EQ(ReadLayer(text.substr(0, cut), fill), 0);
            EXPECT_EQ(Images(*doc), lf);
            EXPECT_EQ(doc->m_ApertureList.size(), apertures);
            EXPECT_EQ(g_GerberFormatDlg.UnitDec, 5);
            ASSERT_FALSE(TestHost().BoxTexts().empty());
            EXPECT_NE(TestHost().BoxTexts().back().find("layer.gbr"), std::string::npos);
        }
        g_GerberFormatDlg.UnitDec = unitDec;
    }
}

TEST_F(GerberLayer, LoadGerberFollowsTheAreaFillOption)
{
    const std::string square = "D10*G36*X0Y0D02*X100Y0D01*X100Y100D01*X0Y100D01*X0Y0D01*G37*";
    const std::string path = WriteFile("s.gbr", Gerber(kApertures, square));
    g_GerberFormatDlg.AreaFill = 0;
    doc->LoadGerber(path);
    EXPECT_EQ(doc->m_TrackList.size(), 4u);
    g_GerberFormatDlg.AreaFill = 1;
    doc->LoadGerber(path);
    EXPECT_GT(doc->m_TrackList.size(), 4u);
}

}  // namespace

namespace {

TEST_F(GerberLayer, UnknownApertureIsAskedMidRead)
{
    TestHost().QueueDialog(
        [](CDialog& d) {
            d.SetDlgItemText(IDC_APERTURE_WIDTH, "20");
            d.PressButton(IDOK);
        },
        IDD_APERTURE_DEF);
    ASSERT_EQ(ReadLayer(Gerber("", "D77*X0Y0D02*X100Y0D01*")), 1);
    ASSERT_EQ(doc->m_TrackList.size(), 1u);
    EXPECT_FLOAT_EQ(doc->m_TrackList[0]->width, 20.0f);
    EXPECT_EQ(TestHost().UnansweredDialogs(), 0);
}

// G71 and G70, the unit codes of older photoplots, choose millimetres and
// inches for what follows as %MOMM*% and %MOIN*% do; one that repeats the
// unit in force changes nothing, and one that changes it after apertures
// or coordinates were given in the other is refused at its line.
TEST_F(GerberLayer, UnitCodesG70AndG71ChooseTheUnit)
{
    const std::string body = "%ADD10C,0.254*%\nD10*\nX2540Y5080D03*\nM02*\n";
    for (const char* units : {"G71*\n", "%MOMM*%\nG71*\n", "G70*\nG71*\n"}) {
        SCOPED_TRACE(units);
        ASSERT_EQ(ReadLayer(std::string("%FSLAX32Y32*%\n") + units + body), 1);
        ASSERT_EQ(doc->m_FlashList.size(), 1u);
        EXPECT_NEAR(doc->m_FlashList[0]->x, 1000, 0.01);
        EXPECT_NEAR(doc->m_FlashList[0]->y, 2000, 0.01);
        EXPECT_NEAR(doc->m_FlashList[0]->radius, 5, 0.01);
    }
    ASSERT_EQ(ReadLayer("%FSLAX23Y23*%\n%MOIN*%\nG70*\n%ADD10C,0.010*%\nD10*\nX1000Y2000D03*\nM02*\n"), 1);
    ASSERT_EQ(doc->m_FlashList.size(), 1u);
    EXPECT_NEAR(doc->m_FlashList[0]->x, 1000, 0.01);
    EXPECT_NEAR(doc->m_FlashList[0]->radius, 5, 0.01);

    const std::size_t before = TestHost().BoxTexts().size();
    EXPECT_EQ(ReadLayer("%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX1000Y2000D03*\nG71*\nX2000Y2000D03*\nM02*\n"),
              0);
    ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
    const std::string said = TestHost().BoxTexts().back();
    EXPECT_NE(said.find("第 6 行"), std::string::npos) << said;
    EXPECT_NE(said.find("G71"), std::string::npos) << said;
}

TEST_F(GerberLayer, ApertureUnitsOfAnRs274dFile)
{
    // An aperture file in inches: a mean width of at most 0.1 is scaled by
    // 1000 at the first linear block.
    g_ApertureFormat = 2;  // the PROTEL block: D code, shape, X, Y
    g_CurrentApertureFile = WriteFile("inch.apr", "D10 ROUNDED 0.010 0.010\nD11 ROUNDED 0.020 0.020\n");
    g_GerberFormatDlg.AutoFormat = 1;
    ASSERT_EQ(ReadLayer("D10*X0Y0D02*X100Y0D01*M02*\n"), 1);
    ASSERT_EQ(doc->m_TrackList.size(), 1u);
    EXPECT_FLOAT_EQ(doc->m_TrackList[0]->width, 10.0f);
    EXPECT_FLOAT_EQ(doc->FindAperture("D11")->width, 20.0f);
    EXPECT_EQ(g_GerberFormatDlg.InchMM2, 0);
}

}  // namespace

namespace {

TEST_F(GerberLayer, WideApertureTablesAreReportedNotWrapped)
{
    std::string apertures;
    for (int d = 10; d < 310; ++d)
        apertures += "%ADD" + std::to_string(d) + "C,0.010*%\n";
    ASSERT_EQ(ReadLayer(Gerber(apertures, "D309*X0Y0D02*X100Y0D01*")), 1);
    ASSERT_EQ(doc->m_TrackList.size(), 1u);
    EXPECT_EQ(doc->m_TrackList[0]->apertureNo, 0);  // straight draws carry no index
    ASSERT_EQ(ReadLayer(Gerber(apertures, "G75*D309*X100Y0D02*G03X100Y0I-100J0D01*")), 1);
    const CTrackRecord& chord = *doc->m_TrackList[1];
    EXPECT_EQ(chord.apertureNo, 299);
    EXPECT_EQ(chord.aperture, 255);
    ASSERT_EQ(TestHost().BoxTexts().size(), 2u);  // once per read
    EXPECT_NE(TestHost().BoxTexts()[0].find("300"), std::string::npos);
}

// A clear region whose first contour runs along a line (enclosing nothing)
// and whose second covers the middle of a dark track takes that middle
// away, and draws nothing of its own.
TEST_F(GerberLayer, AClearRegionWithAContourOfNoAreaCutsWhatItCovers)
{
    const std::string text = Gerber(kApertures, "D10*X0Y0D02*X1000Y0D01*\n%LPC*%\n"
                                                "G36*X0Y500D02*X100Y500D01*X200Y500D01*X0Y500D01*\n"
                                                "X400Y-100D02*X600Y-100D01*X600Y100D01*X400Y100D01*"
                                                "X400Y-100D01*G37*\n%LPD*%\n");
    ASSERT_EQ(ReadLayer(text, true), 1);
    EXPECT_TRUE(TestHost().BoxTexts().empty());
    for (const CDPoint& p : {CDPoint(100, 0), CDPoint(900, 0)})
        EXPECT_TRUE(Copper(*doc, p.x, p.y)) << p.x << ", " << p.y;
    for (const CDPoint& p : {CDPoint(500, 0), CDPoint(450, 80), CDPoint(100, 500)})
        EXPECT_FALSE(Copper(*doc, p.x, p.y)) << p.x << ", " << p.y;
}

}  // namespace
