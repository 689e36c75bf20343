// Files that once came out as a wrong board without a word: words of a block
// in any order, a format without its zero letter, macro assignments and
// names, a draw from a flash, numbers or repeats no board can hold, arcs
// the format cannot draw and coordinates declared incremental.
#include "import/gerber_interpreter.h"
#include "import/gerber_reader_state.h"
#include "platform/file_messages.h"
#include "import_fixture.h"
#include "resource_ids.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using GerberRobust = ImportTest;

// The tracks and pads a read left, to compare two spellings of one file.
std::vector<std::array<float, 5>> Strokes(const CVelmDoc& doc)
{
    std::vector<std::array<float, 5>> out;
    for (const auto& t : doc.m_TrackList)
        out.push_back({t->x1, t->y1, t->x2, t->y2, t->width});
    for (const auto& f : doc.m_FlashList)
        out.push_back({f->x, f->y, f->radius, 0, 0});
    return out;
}

TEST_F(GerberRobust, WordsOfABlockReadInAnyOrder)
{
    const char* ap = "%ADD10C,0.010*%\n";
    struct Case { const char* usual; const char* reordered; } cases[] = {
        {"D10*X3000Y2000D03*", "D10*Y2000X3000D03*"},
        {"G75*D10*X100Y0D02*G03X-100Y0I-100J0D01*", "G75*D10*X100Y0D02*G03I-100J0X-100Y0D01*"},
        {"G75*D10*X100Y0D02*G02X0Y-100I-100J0D01*", "G75*D10*X100Y0D02*G02J0Y-100I-100X0D01*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reordered);
        ASSERT_EQ(ReadLayer(Gerber(ap, c.usual)), 1);
        const auto usual = Strokes(*doc);
        ASSERT_EQ(ReadLayer(Gerber(ap, c.reordered)), 1);
        EXPECT_EQ(Strokes(*doc), usual);
        ASSERT_FALSE(usual.empty());
        for (const auto& s : usual)
            for (float v : s)
                EXPECT_LT(std::fabs(v), 5000.0f);  // no radius of millions of mil
    }
}

TEST_F(GerberRobust, AFormatWithoutZeroLetterOmitsLeadingZeros)
{
    for (int before : {0, 1, 2}) {
        g_GerberFormatDlg.ZeroSup = before;
        ASSERT_EQ(ReadLayer("%FSAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*X10000Y5000D03*M02*\n"), 1);
        EXPECT_EQ(g_GerberFormatDlg.ZeroSup, 0);
        ASSERT_EQ(doc->m_FlashList.size(), 1u);
        EXPECT_NEAR(doc->m_FlashList[0]->x, 1000.0, 1e-3);
        EXPECT_NEAR(doc->m_FlashList[0]->y, 500.0, 1e-3);
    }
}

TEST_F(GerberRobust, MacroAssignmentsNamesAndDivisionByZero)
{
    struct Case { const char* macro; const char* aperture; float radius; std::size_t boxes; } cases[] = {
        // $3 = 0.05 - 0.03: a circle of 20 mil.
        {"%AMBOX*$3=$1-$2*1,1,$3,0,0*%\n", "%ADD20BOX,0.05X0.03*%\n", 10.0f, 0},
        // An assignment may reuse a parameter and feed the next one.
        {"%AMTWO*$1=$1x2*$2=$1+0.01*1,1,$2,0,0*%\n", "%ADD20TWO,0.02*%\n", 25.0f, 0},
        {"%AMZ*1,1,0.02,0,0*%\n", "%ADD20Z*%\n", 10.0f, 0},
        // Division by zero: the diameter is 0 (no pad), said once for two flashes.
        {"%AMDIV*$2=$1/0*1,1,$2,0,0*1,1,0.02,0,0*%\n", "%ADD20DIV,0.05*%\n", 10.0f, 1},
        // x and / before + and -, parentheses first (gerbv reads this
        // without its parentheses, as 1+2x0.01: the format decides).
        {"%AMPAR*1,1,(1+2)x0.01,0,0*%\n", "%ADD20PAR*%\n", 15.0f, 0},
        {"%AMTW*1,1,$1x2-0.02,0,0*%\n", "%ADD20TW,0.05*%\n", 40.0f, 0},
        {"%AMNEG*$2=-$1x-2*1,1,0.1-$2-0.02,0,0*%\n", "%ADD20NEG,0.02*%\n", 20.0f, 0},
        // In millimetres: $1/2 of 2.0 mm is a circle 1.0 mm across.
        {"%MOMM*%\n%AMHALF*1,1,$1/2,0,0*%\n", "%ADD20HALF,2.0*%\n", 19.685f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro);
        const std::size_t before = TestHost().BoxTexts().size();
        ASSERT_EQ(ReadLayer(Gerber(std::string(c.macro) + c.aperture, "D20*X0Y0D03*X500Y0D03*")), 1);
        ASSERT_FALSE(doc->m_FlashList.empty());
        EXPECT_NEAR(doc->m_FlashList[0]->radius, c.radius, 1e-3);
        EXPECT_EQ(doc->m_FlashList.size(), 2u);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + c.boxes);
        if (c.boxes) {
            EXPECT_NE(TestHost().BoxTexts().back().find("layer.gbr"), std::string::npos);
        }
    }
}

// A macro the reader cannot follow (parentheses nested past its depth, a
// variable past $9999) would leave its pads off the board: the file is
// refused at the line of the first flash, naming what the macro holds.
// Nesting to the reader's depth is read.
TEST_F(GerberRobust, AMacroTheReaderCannotFollowIsRefusedNamingIt)
{
    const std::string path = JoinPath(TestDir(), "layer.gbr");
    auto nested = [](int depth) {
        return std::string(std::size_t(depth), '(') + "0.02" + std::string(std::size_t(depth), ')');
    };
    const std::string flashes = "D20*\nX0Y0D03*\nX500Y0D03*";
    ASSERT_EQ(ReadLayer(Gerber("%AMDEEP*1,1," + nested(64) + ",0,0*%\n%ADD20DEEP*%\n", flashes)), 1);
    ASSERT_EQ(doc->m_FlashList.size(), 2u);
    EXPECT_NEAR(doc->m_FlashList[0]->radius, 10.0, 1e-3);
    struct Case {
        std::string macro;
        std::string what;
    } cases[] = {
        {"%AMDEEP*1,1," + nested(65) + ",0,0*%\n", "an expression nested deeper than 64 parentheses"},
        {"%AMFAR*1,1,$10000,0,0*%\n", "the variable $10000 (the variables go to $9999)"},
        {"%AMFAR*$12345=0.02*1,1,$1,0,0*%\n", "the variable $12345 (the variables go to $9999)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro);
        const std::string text = Gerber(c.macro + "%ADD20" + c.macro.substr(3, c.macro.find('*') - 3) + "*%\n", flashes);
        const std::size_t before = TestHost().BoxTexts().size();
        EXPECT_EQ(ReadLayer(text), 0);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
        // The line of the first flash.
        long line = 1;
        for (std::size_t at = 0; at < text.find("X0Y0D03"); ++at)
            line += text[at] == '\n' ? 1 : 0;
        EXPECT_EQ(TestHost().BoxTexts().back(),
                  WithValues(IDS_GERBER_MACRO_UNREADABLE, {path, std::to_string(line), c.what}));
    }
}

// A moire of 100,000 rings a tenth of a mil wide is drawn with as many of
// its outer rings as a pad can have, and the operator hears once that the
// shape was cut short: the flash costs a bounded amount of work.
TEST_F(GerberRobust, AMacroOfEndlessRingsIsCutShortWithAMessage)
{
    const std::size_t before = TestHost().BoxTexts().size();
    ASSERT_EQ(ReadLayer(Gerber("%AMMOIRE*6,0,0,0.5,0.0001,0.0001,100000,0,0,0*%\n%ADD20MOIRE*%\n",
                               "D20*X1000Y1000D03*X3000Y1000D03*"),
                        true),
              1);
    ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
    EXPECT_EQ(TestHost().BoxTexts().back(), WithName(IDS_MACRO_CUT_SHORT, JoinPath(TestDir(), "layer.gbr")));
    // The outer ring of each flash is there, 250 mil from its centre.
    double minX = 1e9, maxX = -1e9;
    for (const auto& t : doc->m_TrackList) {
        minX = std::min({minX, double(t->x1), double(t->x2)});
        maxX = std::max({maxX, double(t->x1), double(t->x2)});
    }
    EXPECT_NEAR(minX, 750.0, 2.0);
    EXPECT_NEAR(maxX, 3250.0, 2.0);
}

// A file that cannot be a board is refused whole, naming file and line,
// and what was loaded stays.
TEST_F(GerberRobust, NumbersNoBoardCanHoldAndStepRepeatAreRefused)
{
    const std::string good = Gerber("%ADD10C,0.010*%\n", "D10*X0Y0D02*X100Y0D01*");
    // `dCode`: a legal D code past the table, which is said as such.
    struct Case { const char* text; long line; bool repeat = false; const char* dCode = nullptr; } cases[] = {
        {"%FSLAX23Y23*%\n%ADD10C,0.010*%\nD10*\nX12345678901234567890Y0D03*\nM02*\n", 4},
        {"%FSLAX23Y23*%\n%ADD10C,0.010*%\nD10*\nG03X0Y0I99999999999J0D01*\nM02*\n", 4},
        // Offsets that each fit, but put the centre past any coordinate.
        {"%FSLAX23Y23*%\n%ADD10C,0.010*%\nD10*X2740Y1250D03*\nG75*\nG02X100Y100I-99999999J99999999D01*\nM02*\n", 5},
        {"%FSLAX23Y23*%\n%ADD10C,1e30*%\nD10*X0Y0D03*\nM02*\n", 2},
        {"%FSLAX23Y23*%\n%ADD2147483648C,0.01*%\nD10*X0Y0D03*\nM02*\n", 2, false, "D2147483648"},
        {"%FSLAX23Y23*%\n%ADD100000C,0.01*%\nD10*X0Y0D03*\nM02*\n", 2, false, "D100000"},
        {"%FSLAX23Y23*%\n%ADD10C,0.010*%\nD10*X0Y0D03*\nD2147483648*X0Y0D03*\nM02*\n", 4, false,
         "D2147483648"},
        {"%FSLAX23Y23*%\n%ADD10C,0.010*%\nD10*X0Y0D03*\nX5Y5D100000*\nM02*\n", 4, false, "D100000"},
        {"%FSLAX23Y23*%\n%ADD10C,0.010*%\nD10*X0Y0D03*\nX5Y5D12\x01\x02\xFF\x7F*\nM02*\n", 4, false,
         "D12\x01\x02\xFF\x7F"},
        // Relative moves that add up past any absolute coordinate.
        {"%FSLAX53Y53*%\n%ADD10C,0.010*%\nG91*\nD10*\nX99999000Y0D02*\nX99999000Y0D02*\nM02*\n", 6},
        {"%FSLAX53Y53*%\n%ADD10C,0.010*%\nG91*\nD10*\nX0Y-99999000D02*\nY-99999000D01*\nM02*\n", 6},
        {"%FSLAX23Y23*%\n%AMFAR*20,1,0.01,0,0,1e30,0,0*%\n%ADD20FAR*%\nD20*\nX0Y0D03*\nM02*\n",
         5},
        // Copies past what a file may make.
        {"%FSLAX23Y23*%\n%ADD10C,0.010*%\n%SRX3000Y2000I0.001J0*%\nD10*X0Y0D03*\n%SR*%\nM02*\n", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(ReadLayer(good), 1);
        ASSERT_EQ(doc->m_TrackList.size(), 1u);
        const std::size_t before = TestHost().BoxTexts().size();
        EXPECT_EQ(ReadLayer(c.text), 0);
        EXPECT_EQ(doc->m_TrackList.size(), 1u);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
        const std::string path = JoinPath(TestDir(), "layer.gbr");
        EXPECT_EQ(TestHost().BoxTexts().back(),
                  c.repeat  ? TooManyCopiesMessage(path, c.line, "%SRX3000Y2000I0.001J0*%",
                                                   std::size_t(CGerberInterpreter::kMostCopiedOperations))
                  : c.dCode ? DCodeBeyondTableMessage(path, c.line, c.dCode)
                            : RefusedNumberMessage(path, c.line));
        // The code as written, its bytes that are no text escaped.
        if (c.dCode) {
            EXPECT_NE(TestHost().BoxTexts().back().find(PrintableText(c.dCode)), std::string::npos);
        }
    }
    // The largest code the table holds, and relative moves that stay on the
    // board however many they are, read as they should.
    ASSERT_EQ(ReadLayer("%FSLAX23Y23*%\n%ADD99999C,0.010*%\nD99999*X0Y0D03*\nM02*\n"), 1);
    EXPECT_EQ(doc->m_FlashList.size(), 1u);
    std::string walk = "%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.010*%\nG91*\nD10*\n";
    for (int i = 0; i < 2000; ++i)
        walk += i % 2 ? "X-90000D02*\n" : "X90000D02*\n";
    ASSERT_EQ(ReadLayer(walk + "X1000D03*\nM02*\n"), 1);
    ASSERT_EQ(doc->m_FlashList.size(), 1u);
    EXPECT_NEAR(doc->m_FlashList[0]->x, 1000.0, 1e-3);
    // One copy of a step and repeat is the file as it stands.
    EXPECT_EQ(ReadLayer("%FSLAX23Y23*%\n%SRX1Y1I0J0*%\n%ADD10C,0.010*%\nD10*X0Y0D03*\nM02*\n"), 1);
}

// A photoplot's coordinates are whole numbers in the format it declares. One
// written with a decimal point or comma was read by the format's digit
// arithmetic: "X1.5" in 2.4 came out 0.15 mil from the origin, not 1.5
// inches. The file is refused at the line, naming the coordinate.
TEST_F(GerberRobust, ACoordinateWithADecimalPointIsRefusedAtItsLine)
{
    const std::string good = Gerber("%ADD10C,0.010*%\n", "D10*X0Y0D02*X100Y0D01*");
    const struct {
        const char* body;
        long line;
        const char* coordinate;
    } cases[] = {
        {"X1.5Y2D03*\n", 5, "1.5"},
        {"X10000Y0D02*\nY2.25D01*\n", 6, "2.25"},
        {"X-.5Y0D03*\n", 5, "-.5"},
        {"X1,5Y0D03*\n", 5, "1,5"},
        {"G75*\nX0Y0D02*\nG03X20000Y0I1.0J0D01*\n", 7, "1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(ReadLayer(good), 1);
        const std::size_t before = TestHost().BoxTexts().size();
        EXPECT_EQ(ReadLayer(std::string("%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\n") + c.body + "M02*\n"), 0);
        EXPECT_EQ(doc->m_TrackList.size(), 1u);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(),
                  WithValues(IDS_VALUE_NOT_KEPT, {JoinPath(TestDir(), "layer.gbr"), std::to_string(c.line),
                                                  std::string("the coordinate ") + c.coordinate +
                                                      " is written with a decimal point, which the format's "
                                                      "whole numbers never have"}));
    }
}

// A hole lies inside its aperture. One that covers it leaves no copper, and
// was drawn as a ring about the aperture; a table written with decimal
// commas, which read as separators, gives such holes ("C,0,0500" is a hole
// of 500 in an aperture of 0). The file is refused at the definition.
TEST_F(GerberRobust, AnApertureWhoseHoleCoversItIsRefusedNamingIt)
{
    const std::string good = Gerber("%ADD10C,0.010*%\n", "D10*X0Y0D02*X100Y0D01*");
    const struct {
        const char* definition;
        bool refused;
    } cases[] = {
        {"ADD11C,0,0500", true},
        {"ADD11R,0,060X0,040", true},
        {"ADD11C,0.020X0.050", true},
        {"ADD11R,0.060X0.040X0.030X0.040", true},
        {"ADD11P,0.050X6X0X0.050", true},
        {"ADD11C,0.050X0.020", false},
        {"ADD11C,0.050X0.025X0.030", false},
        {"ADD11O,0.060X0.040X0.030", false},
        {"ADD11C,0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        ASSERT_EQ(ReadLayer(good), 1);
        const std::size_t before = TestHost().BoxTexts().size();
        const std::string text =
            std::string("%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.010*%\n%") + c.definition + "*%\nD10*X0Y0D03*\nM02*\n";
        EXPECT_EQ(ReadLayer(text), c.refused ? 0 : 1);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(TestHost().BoxTexts().back(),
                      WithValues(IDS_VALUE_NOT_KEPT,
                                 {JoinPath(TestDir(), "layer.gbr"), "4",
                                  std::string("the aperture %") + c.definition +
                                      "*% has a hole no smaller than itself, which leaves no copper (numbers "
                                      "written with decimal commas read so)"}));
        }
    }
}

// An image parameter that inverts, mirrors, scales, rotates, exchanges the
// axes of, shifts or knocks out the board would make it another board: the
// file is refused, naming the parameter. The same parameters that leave the
// image as it is read as if they were not there.
TEST_F(GerberRobust, ImageParametersThatChangeTheBoardAreRefusedByName)
{
    const std::string path = JoinPath(TestDir(), "layer.gbr");
    auto file = [](const std::string& parameters) {
        return "%FSLAX23Y23*%\n%MOIN*%\n" + parameters + "%ADD10C,0.010*%\nD10*X0Y0D02*X100Y0D01*\nM02*\n";
    };
    // `command`: the one command of the parameter that is named.
    struct Case { const char* parameter; const char* command; const char* what; } refused[] = {
        {"%IPNEG*%", "IPNEG", "inverts"}, {"%MIA1B0*%", "MIA1B0", "mirrors"}, {"%MIB1*%", "MIB1", "mirrors"},
        {"%SFA2B1*%", "SFA2B1", "scales"}, {"%SFA1B0.5*%", "SFA1B0.5", "scales"}, {"%IR270*%", "IR270", "rotates"},
        {"%ASAYBX*%", "ASAYBX", "exchanges the axes of"}, {"%OFA-2.0B-1.0*%", "OFA-2.0B-1.0", "shifts"},
        {"%OFB0.1*%", "OFB0.1", "shifts"}, {"%KOCX-1.5Y-1.5I3J3*%", "KOCX-1.5Y-1.5I3J3", "knocks out part of"},
        {"%IPPOS*MIA0B1*%", "MIA0B1", "mirrors"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.parameter);
        const std::size_t before = TestHost().BoxTexts().size();
        EXPECT_EQ(ReadLayer(file(std::string(c.parameter) + "\n")), 0);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(),
                  WithValues(IDS_VALUE_NOT_KEPT, {path, "3", std::string("the image parameter %") + c.command + "*% " +
                                                                 c.what + " the image, which is not supported"}));
    }
    for (const char* kept : {"%IPPOS*%", "%MIA0B0*%", "%SFA1B1*%", "%SFA1.0B1.0*%", "%IR0*%", "%IR360*%",
                             "%ASAXBY*%", "%OFA0B0*%", "%OFA0.0000B0.0000*%", "%KO*%"}) {
        SCOPED_TRACE(kept);
        const std::size_t before = TestHost().BoxTexts().size();
        EXPECT_EQ(ReadLayer(file(std::string(kept) + "\n")), 1);
        EXPECT_EQ(TestHost().BoxTexts().size(), before);
        EXPECT_EQ(doc->m_TrackList.size(), 1u);
    }
}

// Copper that reaches beyond any machine table is refused by the extent
// pre-scan, once, naming the file and the line that reaches so far: an arc
// whose centre lies far off sweeps far beyond its end points, a flash of a
// huge aperture, a coordinate at the limit of a file's format, and two
// files far apart. Nothing is measured then.
TEST_F(GerberRobust, ABoardBeyondAnyTableIsRefusedAtTheLineThatReachesThere)
{
    g_HasComponentSide = 1;
    const std::string ap = "%ADD10C,0.020*%\n";
    const std::string small = WriteFile("small.gbr", Gerber(ap, "D10*X0Y0D03*\n"));
    struct Case { const char* name; std::string text; long line; bool afterSmall = false; } cases[] = {
        {"arc.gbr", Gerber(ap, "G75*D10*X1000Y1000D02*\nG03X1100Y1000I90000J0D01*\nX0Y0D03*\n"), 5},
        {"flash.gbr", Gerber(ap + "%ADD11C,90.0*%\n", "D10*X0Y0D03*\nD11*X60000Y0D03*\n"), 6},
        {"limit.gbr", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*X0Y0D03*\nX9999999999Y0D03*\nM02*\n", 5},
        {"far.gbr", Gerber(ap, "D10*X500Y0D03*\nX200000Y0D03*\n"), 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(c.name, c.text);
        doc->m_GerberExtent = CExtent{1, 2, 3, 4};
        const std::size_t before = TestHost().BoxTexts().size();
        EXPECT_EQ(doc->ScanGerberExtent(c.afterSmall ? small + ";" + path : path), 0);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(), BoardBeyondTableMessage(path, c.line));
        EXPECT_EQ(doc->m_GerberExtent.maxX, 3);
    }
    // Arcs that stay on a table measure what they sweep, not only their
    // ends: a quarter turn in single-quadrant mode, a half turn below its
    // end points.
    struct Kept { std::string text; int width, height; } kept[] = {
        {Gerber(ap, "G74*D10*X0Y0D02*\nG03X1000Y1000I0J1000D01*\n"), 1020, 1020},
        {Gerber(ap, "G75*D10*X0Y0D02*\nG03X20000Y0I10000J0D01*\n"), 20020, 10020},
    };
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.text);
        const std::size_t before = TestHost().BoxTexts().size();
        EXPECT_EQ(doc->ScanGerberExtent(WriteFile("kept.gbr", k.text)), 1);
        EXPECT_EQ(TestHost().BoxTexts().size(), before);
        EXPECT_EQ(doc->m_GerberExtent.maxX, k.width);
        EXPECT_EQ(doc->m_GerberExtent.maxY, k.height);
    }
}

// An arc the format cannot draw is refused, naming the line, and what was
// loaded stays; the extent pre-scan moves no origin for it. gerbv draws
// such arcs all the same: the arc off its circle as one of its start's
// radius to the end's angle, ending some 190 mil short of where the file
// goes on from, and the single-quadrant arc that no centre brings to its
// end within a quarter turn as a dot at its start.
TEST_F(GerberRobust, ArcsTheFormatCannotDrawAreRefusedByLine)
{
    const std::string good = Gerber("%ADD10C,0.010*%\n", "D10*X0Y0D02*X100Y0D01*");
    const std::string head = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX10000Y10000D02*\n";
    struct Case { std::string text; std::string why; } cases[] = {
        // Its two centres that fit turn 158 and 202 degrees; those within a
        // quarter turn lie 490 mil and more off the end.
        {head + "G74*\nG02X20000Y10000I5000J1000D01*\nM02*\n",
         WithValues(IDS_GERBER_QUADRANT_ARC_UNDRAWABLE, {"G02"})},
        {head + "G74*\nG03X20000Y13000I0J10000D01*\nM02*\n",
         WithValues(IDS_GERBER_QUADRANT_ARC_UNDRAWABLE, {"G03"})},
        {head + "G75*\nG02X20000Y10000I4000J1000D01*\nM02*\n",
         WithValues(IDS_GERBER_ARC_OFF_CIRCLE, {"G02", "196.0", "412.3"})},
    };
    const std::string path = JoinPath(TestDir(), "layer.gbr");
    g_HasComponentSide = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(ReadLayer(good), 1);
        const std::size_t before = TestHost().BoxTexts().size();
        EXPECT_EQ(ReadLayer(c.text), 0);
        EXPECT_EQ(doc->m_TrackList.size(), 1u);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(), WithValues(IDS_VALUE_NOT_KEPT, {path, "7", c.why}));
        g_DataOriginX = g_DataOriginY = 1000000;
        EXPECT_EQ(doc->ScanGerberExtent(path), 1);
        EXPECT_EQ(g_DataOriginX, 1000000);
        EXPECT_EQ(g_DataOriginY, 1000000);
        g_DataOriginX = g_DataOriginY = 0;
    }
    // The files' rounding is no reason to refuse: a millimetre file of one
    // decimal, an end 5 mil off a circle of 1000 (whose single-quadrant
    // centre is the one a quarter turn away, not the start), a half-mil arc.
    struct Kept { std::string text; float cx, cy, radius; } kept[] = {
        {"%FSLAX31Y31*%\n%MOMM*%\n%ADD10C,0.25*%\nD10*\nG75*\nX100Y0D02*\nG03X71Y71I-100J0D01*\nM02*\n",
         0, 0, 393.7f},
        {Gerber("%ADD10C,0.010*%\n", "D10*G74*X0Y0D02*\nG03X1005Y1000I0J1000D01*\n"), 0, 1000, 1000},
        {"%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.001*%\nD10*\nG75*\nX50Y0D02*\nG03X0Y50I-50J0D01*\nM02*\n",
         0, 0, 0.5f},
    };
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.text);
        const std::size_t before = TestHost().BoxTexts().size();
        ASSERT_EQ(ReadLayer(k.text), 1) << TestHost().BoxTexts().back();
        EXPECT_EQ(TestHost().BoxTexts().size(), before);
        const auto arc = std::find_if(doc->m_TrackList.begin(), doc->m_TrackList.end(),
                                      [](const auto& t) { return t->type == 8; });
        ASSERT_NE(arc, doc->m_TrackList.end());
        EXPECT_NEAR((*arc)->x1, k.cx, 1e-3);
        EXPECT_NEAR((*arc)->y1, k.cy, 1e-3);
        EXPECT_NEAR((*arc)->width, k.radius, 0.05);
    }
}

// One rule for every way the unit or the number format changes mid-file:
// taken while nothing was read in the old one, refused at its line once
// apertures or coordinates were (a unit), or coordinates were (the
// digits or the zeros; the notation alone may change). A format statement
// whose Y digits are not its X digits is refused: both axes are read with
// one format, and Y would come out ten or a hundred times too large.
TEST_F(GerberRobust, AUnitOrFormatChangeMidFileIsOneRule)
{
    const std::string ap = "%ADD10C,0.010*%\n";
    const std::string path = JoinPath(TestDir(), "layer.gbr");
    auto refusal = [&](long line, const std::string& why) {
        return WithValues(IDS_VALUE_NOT_KEPT, {path, std::to_string(line), why});
    };
    const std::string unitAfter = " changes the unit after apertures or coordinates were given, which is not supported";
    struct Case {
        std::string text;
        std::string refused;  // empty: read, one flash at 1000, 2000 mil
    } cases[] = {
        {"%FSLAX23Y23*%\n%MOIN*%\n" + ap + "D10*X1000Y2000D03*\nM02*\n", ""},
        {"%MOIN*%\n%FSLAX23Y23*%\n%MOIN*%\n" + ap + "D10*X1000Y2000D03*\n%MOIN*%\nM02*\n", ""},
        {"%FSLAX23Y23*%\n%MOMM*%\n%MOIN*%\n" + ap + "D10*X1000Y2000D03*\nM02*\n", ""},
        {"%FSLAX23Y23*%\n%MOIN*%\n" + ap + "D10*X1000Y2000D03*\n%FSLAX23Y23*%\nM02*\n", ""},
        {"%FSLAX23Y23*%\n%MOIN*%\n" + ap + "%MOMM*%\nD10*X1000Y2000D03*\nM02*\n",
         refusal(4, "the unit statement %MOMM*%" + unitAfter)},
        {"%FSLAX23Y23*%\n%MOIN*%\n" + ap + "D10*X1000Y2000D03*\n%MOMM*%\nX0Y0D03*\nM02*\n",
         refusal(5, "the unit statement %MOMM*%" + unitAfter)},
        {"%FSLAX23Y23*%\n%MOIN*%\n" + ap + "D10*X1000Y2000D03*\n%FSLAX24Y24*%\nX0Y0D03*\nM02*\n",
         refusal(5, "the format statement %FSLAX24Y24*% changes how coordinates are read after "
                    "coordinates were given, which is not supported")},
        {"%FSLAX23Y23*%\n%MOIN*%\n" + ap + "D10*X1000Y2000D03*\n%FSTAX23Y23*%\nX0Y0D03*\nM02*\n",
         refusal(5, "the format statement %FSTAX23Y23*% changes how coordinates are read after "
                    "coordinates were given, which is not supported")},
        {"%FSLAX23Y34*%\n%MOIN*%\n" + ap + "D10*X1000Y20000D03*\nM02*\n",
         refusal(1, WithValues(IDS_GERBER_FORMAT_AXES_DIFFER, {"FSLAX23Y34"}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t boxes = TestHost().BoxTexts().size();
        if (c.refused.empty()) {
            ASSERT_EQ(ReadLayer(c.text), 1);
            EXPECT_EQ(TestHost().BoxTexts().size(), boxes);
            ASSERT_EQ(doc->m_FlashList.size(), 1u);
            EXPECT_NEAR(doc->m_FlashList[0]->x, 1000, 0.01);
            EXPECT_NEAR(doc->m_FlashList[0]->y, 2000, 0.01);
            continue;
        }
        EXPECT_EQ(ReadLayer(c.text), 0);
        ASSERT_EQ(TestHost().BoxTexts().size(), boxes + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(), c.refused);
    }
}

// An arc that ends where it starts: in multi-quadrant mode (G75) a whole
// circle, in single-quadrant mode (G74), which turns a quarter at most, no
// turn at all: the aperture's dot where it stands, no ring.
TEST_F(GerberRobust, AnArcThatEndsWhereItStartsIsACircleOnlyInMultiQuadrantMode)
{
    const std::string ap = "%ADD10C,0.010*%\n";
    // What a stroke of no length draws: the aperture's dot.
    ASSERT_EQ(ReadLayer(Gerber(ap, "D10*X1000Y1000D02*X1000Y1000D01*")), 1);
    ASSERT_TRUE(doc->m_TrackList.empty());
    ASSERT_EQ(doc->m_FlashList.size(), 1u);
    const CFlashRecord dot = *doc->m_FlashList[0];
    for (const bool multi : {true, false}) {
        SCOPED_TRACE(multi ? "G75" : "G74");
        const std::string body = std::string("D10*") + (multi ? "G75*" : "G74*") +
                                 "X1000Y1000D02*\nG02X1000Y1000I100J0D01*\n";
        const std::size_t boxes = TestHost().BoxTexts().size();
        ASSERT_EQ(ReadLayer(Gerber(ap, body)), 1);
        EXPECT_EQ(TestHost().BoxTexts().size(), boxes);
        if (multi) {
            // The whole circle about 1100, 1000, of radius 100.
            ASSERT_FALSE(doc->m_TrackList.empty());
            const auto& arc = *doc->m_TrackList[0];
            EXPECT_EQ(arc.type, 8);
            EXPECT_NEAR(arc.x1, 1100.0f, 1e-3);
            EXPECT_NEAR(arc.y1, 1000.0f, 1e-3);
            EXPECT_NEAR(arc.width, 100.0f, 1e-3);
            EXPECT_GT(doc->m_TrackList.size(), 8u);
        } else {
            EXPECT_TRUE(doc->m_TrackList.empty());
            ASSERT_EQ(doc->m_FlashList.size(), 1u);
            EXPECT_EQ(doc->m_FlashList[0]->x, dot.x);
            EXPECT_EQ(doc->m_FlashList[0]->y, dot.y);
            EXPECT_EQ(doc->m_FlashList[0]->radius, dot.radius);
        }
    }
}

// Coordinates declared incremental, in the format statement or by G91, add
// to the position (an arc's offsets stay offsets from its start), exactly
// however many steps there are; G90 or a later statement takes absolute
// ones again; a comment that names G91 changes nothing. The extent
// pre-scan reads them the same way. A format statement that names both
// notations, or no X digits, is refused by its line.
TEST_F(GerberRobust, IncrementalCoordinatesAddUp)
{
    const std::string ap = "%ADD10C,0.010*%\n";
    struct Case { std::string text; std::vector<std::array<float, 4>> tracks; } cases[] = {
        {"%FSLIX24Y24*%\n%MOIN*%\n" + ap + "D10*\nX10000Y10000D02*\nX10000Y0D01*\nY5000D01*\nM02*\n",
         {{1000, 1000, 2000, 1000}, {2000, 1000, 2000, 1500}}},
        {Gerber(ap, "G91*D10*X100Y100D02*X100Y0D01*G90*X0Y0D01*"), {{100, 100, 200, 100}, {200, 100, 0, 0}}},
        {"%FSLIX23Y23*%\n%MOIN*%\n" + ap + "D10*X100Y100D02*G90*X300Y100D01*\nM02*\n", {{100, 100, 300, 100}}},
        {Gerber(ap, "G04 the file is not in G91*D10*X100Y100D02*X300Y100D01*"), {{100, 100, 300, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(ReadLayer(c.text), 1);
        std::vector<std::array<float, 4>> tracks;
        for (const auto& t : doc->m_TrackList)
            tracks.push_back({t->x1, t->y1, t->x2, t->y2});
        EXPECT_EQ(tracks, c.tracks);
    }
    // An arc's end is a step, its offsets are not.
    ASSERT_EQ(ReadLayer("%FSLIX23Y23*%\n%MOIN*%\n" + ap + "D10*G75*X1000Y0D02*G03X-1000Y1000I-1000J0D01*\nM02*\n"), 1);
    ASSERT_FALSE(doc->m_TrackList.empty());
    EXPECT_EQ(doc->m_TrackList[0]->type, 8);
    EXPECT_NEAR(doc->m_TrackList[0]->x1, 0.0f, 1e-3);
    EXPECT_NEAR(doc->m_TrackList[0]->y1, 0.0f, 1e-3);
    EXPECT_NEAR(doc->m_TrackList[0]->width, 1000.0f, 1e-3);

    // A thousand steps of a tenth of a mil reach 100 mil, for the reader
    // and for the pre-scan, which takes whole mil.
    std::string walk = "%FSLIX24Y24*%\n%MOIN*%\n" + ap + "D10*\nX10000Y10000D02*\n";
    for (int k = 0; k < 1000; ++k)
        walk += "X1D01*\n";
    walk += "M02*\n";
    ASSERT_EQ(ReadLayer(walk), 1);
    EXPECT_NEAR(doc->m_TrackList.back()->x2, 1100.0f, 1e-2);
    const std::string path = JoinPath(TestDir(), "layer.gbr");
    g_HasComponentSide = 1;
    g_DataOriginX = g_DataOriginY = 1000000;
    const std::size_t before = TestHost().BoxTexts().size();
    EXPECT_EQ(doc->ScanGerberExtent(path), 1);
    EXPECT_EQ(TestHost().BoxTexts().size(), before);
    EXPECT_EQ(g_DataOriginX, 995);
    EXPECT_EQ(g_DataOriginY, 995);
    EXPECT_EQ(doc->m_GerberExtent.maxX, 110);
    EXPECT_EQ(doc->m_GerberExtent.maxY, 10);
    g_DataOriginX = g_DataOriginY = 0;

    for (const char* format : {"FSLAI24Y24", "FSLIAX24Y24", "FSLA24Y24"}) {
        SCOPED_TRACE(format);
        const std::size_t boxes = TestHost().BoxTexts().size();
        EXPECT_EQ(ReadLayer(std::string("%") + format + "*%\n%MOIN*%\n" + ap + "D10*X1Y1D03*\nM02*\n"), 0);
        ASSERT_EQ(TestHost().BoxTexts().size(), boxes + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(),
                  WithValues(IDS_VALUE_NOT_KEPT,
                             {path, "1", WithValues(IDS_GERBER_FORMAT_UNREADABLE, {format})}));
    }
}

}  // namespace
