// The Gerber interpreter on its own: short files against the calls a
// recording sink receives, on a bare board model (no document).
#include "import/aperture_table.h"
#include "import/gerber_blocks.h"
#include "import/gerber_interpreter.h"
#include "platform/paths.h"
#include "records/board_model.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Pt(const CDPoint& p)
{
    // %g keeps at most six significant digits, so two numbers and a comma fit in 64 bytes; whole
    // values print bare, as in "50,0", and halves as in "1234.5,-1234.5", which is the form every
    // expected call string is written in.
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", p.x, p.y);
    return text;
}

// Writes every call it receives as one line of text.
class RecordingSink : public CGerberSink {
public:
    // Only when set does Block add a line, so the cases that leave it off compare operations
    // alone.
    bool recordBlocks = false;
    // Stops the file once the aperture table holds something.
    const CBoardModel* stopOnApertures = nullptr;
    // One entry per call, in the order received, across every file of a list; Interpret hands back
    // a copy.
    std::vector<std::string> calls;

    void BeginFile(const std::string&) override { calls.push_back("file"); }
    bool Stopped() const override
    {
        // A null pointer never stops; otherwise the file stops once the watched model holds at
        // least one aperture, whichever file put it there.
        return stopOnApertures && !stopOnApertures->m_ApertureList.empty();
    }
    void Block(const CGerberBlock& b) override
    {
        // A block that is a lone newline is written as backslash and n, so each expected entry
        // stays one line, e.g. "block 0 [\\n]".
        if (recordBlocks)
            calls.push_back("block " + std::to_string(b.kind) + " [" +
                            (b.text == "\n" ? std::string("\\n") : b.text) + "]");
    }
    // The flag is the sink's own, set only by RegionBegin and cleared only by RegionEnd.
    bool InRegion() const override { return m_InRegion; }
    void RegionBegin() override
    {
        m_InRegion = true;
        calls.push_back("region begin");
    }
    void RegionEnd() override
    {
        m_InRegion = false;
        calls.push_back("region end");
    }
    void SelectAperture(const std::string& code) override { calls.push_back("aperture " + code); }
    void Move(const CDPoint& to) override { calls.push_back("move " + Pt(to)); }
    void Draw(const CDPoint& from, const CDPoint& to) override
    {
        calls.push_back("draw " + Pt(from) + " " + Pt(to));
    }
    void Flash(const CDPoint& at) override { calls.push_back("flash " + Pt(at)); }
    void Polarity(bool clear) override { calls.push_back(clear ? "clear" : "dark"); }
    CDPoint Arc(const CDPoint& from, const CGerberArc& arc) override
    {
        calls.push_back(std::string(arc.ccw ? "ccw " : "cw ") + Pt(from) + " " + Pt(arc.end) +
                        " ij " + Pt(CDPoint(arc.i, arc.j)) + (arc.multiQuadrant ? " multi" : ""));
        // The returned end is where the pen stands after the arc, so the next draw starts there,
        // as "draw 0,50 10,10" follows an arc ending at 0,50.
        return arc.end;
    }

private:
    bool m_InRegion = false;
};

// Reads each text as one file of a list (mil, leading zeros left out) with
// one interpreter.
std::vector<std::string> Interpret(CBoardModel& model, RecordingSink& sink,
                                   const std::vector<std::string>& files,
                                   CGerberInterpreter::Options options = {})
{
    // One table and one interpreter serve every file of the list, so what the interpreter keeps
    // between files, such as the last move, shows in later files' calls.
    CApertureTable apertures(model);
    CGerberInterpreter interpreter(apertures, sink, options);
    int n = 0;
    for (const std::string& body : files) {
        // Files are numbered from 1 in the test directory, so a second call overwrites the first
        // call's f1.gbr.
        const std::string path = JoinPath(TestDir(), "f" + std::to_string(++n) + ".gbr");
        // Each body gets a header of leading zeros left out, two integer and three decimal digits,
        // in inches, and a closing M02; X100 is then 0.100 inch, reported as 100. The temporary
        // stream is flushed and closed at the end of this statement, before Open reads the file.
        std::ofstream(path, std::ios::binary) << "%FSLAX23Y23*%\n%MOIN*%\n" << body << "M02*\n";
        CGerberSource in;
        // A failed open is recorded as a test failure, but the file is still handed to the
        // interpreter.
        EXPECT_TRUE(in.Open(path));
        interpreter.Read(in);
    }
    return sink.calls;
}

// options start at their defaults unless a case names them; blocks turns on recordBlocks for that
// case.
struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> calls;
    CGerberInterpreter::Options options = {};
    bool blocks = false;
};

// Some cases' arcs are half circles or end off their circles, which no
// single-quadrant arc draws: they show which events the blocks make, and
// the readers' refusal of such arcs is left out of them.
constexpr CGerberInterpreter::Options kArcEventsOnly{.refuseUndrawableArcs = false};

TEST(GerberInterpreter, TellsTheSinkWhatEachBlockDoes)
{
    const Case cases[] = {
        {"operations, their modal repeat, and the move that follows a D code",
         {"D10*X0Y0D02*X100Y0D01*Y100*X50Y50D03*X60*"},
         {"file", "aperture D10", "move 0,0", "move 0,0", "draw 0,0 100,0", "draw 100,0 100,100",
          "flash 50,50", "flash 60,50"}},
        {"short operation codes, and a coordinate block before any D code",
         {"X5Y5*D11*X0Y0D2*X5Y5D1*X9Y9D3*"},
         {"file", "aperture ", "move 5,5", "aperture D11", "move 5,5", "move 0,0",
          "draw 0,0 5,5", "flash 9,9"}},
        {"incremental coordinates",
         {"G91*X10Y10D02*X10Y0D01*"},
         {"file", "move 10,10", "draw 10,10 20,10"}},
        {"a lone D01 goes back to the last move; in a region it stays",
         {"X0Y0D02*X100Y0D01*D01*G36*X0Y0D02*X100Y0D01*D01*G37*"},
         {"file", "move 0,0", "draw 0,0 100,0", "draw 100,0 0,0", "region begin", "move 0,0",
          "draw 0,0 100,0", "draw 100,0 100,0", "region end"}},
        {"axes exchanged from the block after G94",
         {"X1Y2D02*G94*X100Y300D02*"},
         {"file", "move 1,2", "move 300,100"}},
        {"arcs with signed offsets after G75, one quadrant again after G74",
         {"X50Y0D02*G75*G03X0Y50I-50J0D01*G74*G02X50Y0I0J50D01*"},
         {"file", "move 50,0", "ccw 50,0 0,50 ij -50,0 multi", "cw 0,50 50,0 ij 0,50"}},
        {"the short arc words, and G words after the coordinates",
         {"X50Y0D02*G3X0Y50I-50J0D01*X0Y0D02*G2X50Y0I25J0D01*X0Y0D02*X50Y0I25J0G03D01*"},
         {"file", "move 50,0", "ccw 50,0 0,50 ij -50,0", "move 0,0", "cw 0,0 50,0 ij 25,0",
          "move 0,0", "ccw 0,0 50,0 ij 25,0"},
         kArcEventsOnly},
        {"G36 and G37 with words of their own begin and end a region, never an arc",
         {"G36X0Y0D02*X100Y0D01*X100Y100G37D01*X0Y0D01*"},
         {"file", "region begin", "move 0,0", "draw 0,0 100,0", "region end",
          "draw 100,0 100,100", "draw 100,100 0,0"}},
        {"an arc word takes its end and offsets from the next block",
         {"X50Y0D02*G03*\nX0Y50I-50J0D01*X10Y10D01*"},
         {"file", "move 50,0", "ccw 50,0 0,50 ij -50,0", "draw 0,50 10,10"}},
        {"... but not from a move or a flash, which it leaves to do what they say",
         {"X50Y0D02*G03*\nX0Y0D02*X0Y50I0J25D01*G03*\nX5Y5D03*"},
         {"file", "move 50,0", "move 0,0", "ccw 0,0 0,50 ij 0,25", "flash 5,5"},
         kArcEventsOnly},
        {"a J offset continues the last arc for the copper readers",
         {"X50Y0D02*G03X0Y50I-50J0D01*X-50Y0J-50D01*X0Y0D01*"},
         {"file", "move 50,0", "ccw 50,0 0,50 ij -50,0", "ccw 0,50 -50,0 ij 0,-50",
          "draw -50,0 0,0"}},
        {"... as does an I offset alone or both without the G code; G01 ends the arcs",
         {"X0Y0D02*G02X100Y0I50J0D01*X200Y0I50D01*X300Y0I50J0D01*G01X400Y0I50J0D01*"},
         {"file", "move 0,0", "cw 0,0 100,0 ij 50,0", "cw 100,0 200,0 ij 50,0", "cw 200,0 300,0 ij 50,0",
          "draw 300,0 400,0"},
         kArcEventsOnly},
        {"the copper reader's lone D01 draws where the pen stands",
         {"X0Y0D02*X100Y0D01*D01*"},
         {"file", "move 0,0", "draw 0,0 100,0", "draw 100,0 100,0"},
         {.loneDrawGoesBack = false}},
        {"polarity changes reach the sink before the block they come with",
         {"X0Y0D02*%LPC*%X10Y0D01*%LPC*%X20Y0D01*%LPD*%X30Y0D01*"},
         {"file", "move 0,0", "clear", "draw 0,0 10,0", "draw 10,0 20,0", "dark", "draw 20,0 30,0"}},
        {"... and is a straight draw for the route reader",
         {"X50Y0D02*G03X0Y50I-50J0D01*X-50Y0J-50D01*"},
         {"file", "move 50,0", "ccw 50,0 0,50 ij -50,0", "draw 0,50 -50,0"},
         {.explicitArcs = true}},
        {"float mil",
         {"%FSLAX24Y24*%X12345Y-12345D03*"},
         {"file", "flash 1234.5,-1234.5"}},
        {"... or whole mil",
         {"%FSLAX24Y24*%X12345Y-12345D03*"},
         {"file", "flash 1234,-1234"},
         {.wholeMil = true}},
        {"every parsed block in file order, those an arc reads included",
         {"G04 note*D10*G03*\nX0Y50I-50J0D01*"},
         {"file", "block 0 [\\n]", "block 0 [\\n]", "block 0 []", "block 4 [D10]", "aperture D10",
          "move 0,0", "block 0 [G03]", "block 0 [\\n]", "block 1 [X0Y50I-50J0D01]",
          "ccw 0,0 0,50 ij -50,0", "block 0 [M02]", "block 0 [\\n]"},
         kArcEventsOnly,
         true},
        {"each file starts afresh; the last move carries over",
         {"G94*X30Y40D02*", "X1Y2D01*D01*"},
         {"file", "move 40,30", "file", "draw 0,0 1,2", "draw 1,2 40,30"}},
    };
    // Each case gets a fresh model and sink, so its aperture table and call list start empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBoardModel model;
        RecordingSink sink;
        sink.recordBlocks = c.blocks;
        EXPECT_EQ(Interpret(model, sink, c.files, c.options), c.calls);
    }
}

TEST(GerberInterpreter, ParametersGoToTheTableAsTheyAreMet)
{
    CBoardModel model;
    RecordingSink sink;
    // A macro with parameters, an aperture using it, a flash, then a circle of 0.02 inch after the
    // flash.
    Interpret(model, sink, {"%AMBOX*21,1,$1,$2,0,0,0*%%ADD15BOX,0.1X0.05*%D15*X0Y0D03*%ADD16C,0.02*%"});
    ASSERT_EQ(model.m_ApertureList.size(), 2u);
    // Entries keep the order of their definitions: the macro aperture first, then the circle.
    EXPECT_EQ(model.m_ApertureList[0]->shape, "MACRO");
    // 0.02 inch is stored as 20 mil.
    EXPECT_FLOAT_EQ(model.m_ApertureList[1]->width, 20.0f);
    // The macro is listed once, apart from the aperture that uses it.
    ASSERT_EQ(model.m_MacroList.size(), 1u);
}

TEST(GerberInterpreter, AStoppedFileIsReadNoFurther)
{
    // The sink stops at the first aperture definition, as the format
    // detection does: the block behind the definition is not reported, the
    // next definition never read, and a later file stops at once. An arc
    // whose end block comes after the stop is not reported either.
    struct StopCase {
        // name labels the case in the trace; files are read in order by one interpreter.
        const char* name;
        std::vector<std::string> files;
        // Every call expected across all files of the case, in order.
        std::vector<std::string> calls;
    };
    const StopCase cases[] = {
        {"between blocks",
         {"X1Y1D03*%ADD20C,0.01*%X2Y2D03*%ADD21C,0.02*%X3Y3D03*", "X4Y4D03*"},
         {"file", "flash 1,1", "file"}},
        {"inside an arc",
         {"X1Y1D02*G03*%ADD20C,0.01*%\n%ADD21C,0.02*%X0Y50I-50J0D01*"},
         {"file", "move 1,1"}},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBoardModel model;
        RecordingSink sink;
        // The sink watches the same model the interpreter fills, so adding D20 is what stops the
        // read.
        sink.stopOnApertures = &model;
        EXPECT_EQ(Interpret(model, sink, c.files), c.calls);
        // Exactly one aperture proves that reading stopped before D21 was entered.
        ASSERT_EQ(model.m_ApertureList.size(), 1u);
        EXPECT_EQ(model.m_ApertureList[0]->dCode, "D20");
    }
}

// Each object a block or a copy draws in the polarity it was made in,
// turned over by every clear flash of a block it lies in, whatever the
// blocks it flashes before it leave the sink in.
TEST(GerberInterpreter, BlocksAndCopiesDrawEachObjectInItsOwnPolarity)
{
    // D11: a pad made clear. D12: D11 and a dark pad after it.
    const std::string blocks = "%ADD10C,0.010*%%ABD11*%%LPC*%D10*X0Y0D03*%AB*%%LPD*%"
                               "%ABD12*%D11*X0Y0D03*D10*X100Y0D03*%AB*%";
    struct PolarityCase {
        const char* name;
        std::string body;
        // Each flash prefixed with the polarity last told before it, e.g. "clear 1000,0".
        std::vector<std::string> flashes;
    };
    const PolarityCase cases[] = {
        {"a block flashed in a block", blocks + "D12*X1000Y0D03*", {"clear 1000,0", "dark 1100,0"}},
        {"... flashed clear, each object turned over",
         blocks + "%LPC*%D12*X1000Y0D03*%LPD*%D10*X2000Y0D03*",
         {"dark 1000,0", "clear 1100,0", "dark 2000,0"}},
        {"a block flashed in the copies of a step and repeat",
         blocks + "%SRX2Y1I1J0*%D11*X0Y0D03*D10*X100Y0D03*%SR*%",
         {"clear 0,0", "dark 100,0", "clear 1000,0", "dark 1100,0"}},
    };
    for (const PolarityCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBoardModel model;
        RecordingSink sink;
        std::vector<std::string> flashes;
        // A flash before any polarity call counts as dark.
        std::string polarity = "dark";
        for (const std::string& call : Interpret(model, sink, {c.body})) {
            // Only polarity and flash entries matter; moves, draws and aperture selections are
            // passed over.
            if (call == "clear" || call == "dark")
                polarity = call;
            else if (call.rfind("flash ", 0) == 0)
                flashes.push_back(polarity + call.substr(5));
        }
        // Order matters: each copy or nested object must come out in sequence with its own
        // polarity.
        EXPECT_EQ(flashes, c.flashes);
    }
}

}  // namespace
