// Small files that once cost the layer readers seconds or hundreds of
// megabytes: arcs of a radius of metres, tens of thousands of copies of a
// step and repeat, a clear region with a contour of no area. Each is now
// refused at the line that makes it no board before the costly work, or
// read as the format draws it. The work is judged by what the interpreter
// tells its sink, never by the time it takes.
#include "import/aperture_table.h"
#include "import/gerber_blocks.h"
#include "import/gerber_interpreter.h"
#include "import/gerber_reader_state.h"
#include "import_fixture.h"
#include "platform/binary_io.h"
#include "records/board_model.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

class GerberCostlyInputs : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // The D codes the files use without defining them, from the
        // aperture file of the work order.
        g_ApertureFormat = 6;  // WORKBENCH
        g_CurrentApertureFile = TestDataPath("apertures/workbench.gap");
        doc->LoadApertureFile();
        ASSERT_FALSE(doc->m_ApertureList.empty());
    }

    static std::string Fixture(const std::string& name) { return TestDataPath("costly/" + name); }

    static std::string Text(const std::string& path)
    {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes));
        return std::string(bytes.begin(), bytes.end());
    }
};

// Counts the shapes (strokes, flashes, arcs) a reading tells its sink.
class ShapeCount : public CGerberSink {
public:
    long shapes = 0;
    void Draw(const CDPoint&, const CDPoint&) override { ++shapes; }
    void Flash(const CDPoint&) override { ++shapes; }
    CDPoint Arc(const CDPoint&, const CGerberArc& arc) override
    {
        ++shapes;
        return arc.end;
    }
};

// Reads `text` as the copper layer readers do; the problem they would report.
std::string ReadAsCopper(const std::string& text, ShapeCount& sink)
{
    const std::string path = JoinPath(TestDir(), "copies.gbr");
    std::ofstream(path, std::ios::binary) << text;
    CBoardModel model;
    CApertureTable apertures(model);
    CGerberInterpreter interpreter(apertures, sink, kCopperLayerReading);
    CGerberSource in;
    EXPECT_TRUE(in.Open(path));
    interpreter.Read(in);
    return in.ProblemMessage(true);
}

// Both layer readers refuse each file, naming the line and what makes it no
// board, and leave the side as the last good read left it. `before` is
// measured first (the format it declares holds on for the next file).
TEST_F(GerberCostlyInputs, FilesNoBoardComesOfAreRefusedAtTheirLine)
{
    const std::string good = Gerber("%ADD10C,0.010*%\n", "D10*X0Y0D02*X100Y0D01*");
    struct Case { const char* file; const char* before; bool beyondTable; long line; } cases[] = {
        // An arc of 2500 inches' radius, then clear polarity: its chords
        // would be indexed cell by cell for the clear shapes.
        {"arc-huge-radius-then-clear.gbr", nullptr, true, 1},
        // An arc of 2147 mm's radius in the format the file before declared.
        {"mm-format-2-huge-arc.gbr", "mm-format-1-format.gbr", true, 2},
        // A step and repeat of 65535 copies left open by a file cut short:
        // of a whole circle, and of a dark and a clear flash.
        {"step-repeat-65535-full-circle.gbr", nullptr, false, 1},
        {"step-repeat-65535-clear-flash.gbr", nullptr, false, 3},
    };
    for (bool fill : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (fill ? " (area fill)" : " (plain)"));
            ASSERT_EQ(ReadLayer(good, fill), 1);
            const std::size_t tracks = doc->m_TrackList.size();
            ASSERT_GT(tracks, 0u);
            // The extent pre-scan leaves the format it read in force.
            if (c.before) {
                ASSERT_EQ(doc->ScanGerberExtent(Fixture(c.before)), 1);
            }
            const std::size_t boxes = TestHost().BoxTexts().size();
            const std::string path = Fixture(c.file);
            EXPECT_EQ(fill ? doc->ReadGerberLayerFill(path) : doc->ReadGerberLayer(path), 0);
            ASSERT_EQ(TestHost().BoxTexts().size(), boxes + 1);
            EXPECT_EQ(TestHost().BoxTexts().back(), c.beyondTable ? BoardBeyondTableMessage(path, c.line)
                                                                  : TruncatedFileMessage(path, c.line));
            EXPECT_EQ(doc->m_TrackList.size(), tracks);
        }
}

// The copies of a step and repeat are made only for a file that can be
// read: none for one cut short, every one for the same file complete, and
// only up to the first that reaches past any machine table, where the file
// is refused at the line that closes the repeat.
TEST_F(GerberCostlyInputs, CopiesAreMadeOnlyWhileTheFileCanBeABoard)
{
    const std::string circle = Text(Fixture("step-repeat-65535-full-circle.gbr"));
    const std::string flashes = Text(Fixture("step-repeat-65535-clear-flash.gbr"));
    const std::string path = JoinPath(TestDir(), "copies.gbr");
    struct Case { std::string text; std::string problem; long least, most; } cases[] = {
        {circle, TruncatedFileMessage(path, 1), 0, 0},
        {circle + "*%\nM02*\n", "", 65535, 65535},
        {flashes, TruncatedFileMessage(path, 3), 0, 0},
        // Half an inch apart, the 202nd copy stands 100 inches from the first.
        {flashes + "\n%SR*%\nM02*\n", BoardBeyondTableMessage(path, 4), 3 * 200, 3 * 202},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ShapeCount sink;
        EXPECT_EQ(ReadAsCopper(c.text, sink), c.problem);
        EXPECT_GE(sink.shapes, c.least);
        EXPECT_LE(sink.shapes, c.most);
    }
}

// A clear region whose first contour is a line (it encloses nothing) and
// whose second is a long sliver, over nothing dark: the area-fill reader
// draws nothing, instead of stroking the region dark with thousands of
// clear pads and cutting them one by one.
TEST_F(GerberCostlyInputs, AClearRegionWithAFlatContourDrawsNoCopper)
{
    const std::string path = Fixture("clear-region-with-a-flat-contour.gbr");
    EXPECT_EQ(doc->ReadGerberLayerFill(path), 1);
    EXPECT_TRUE(doc->m_TrackList.empty());
    EXPECT_TRUE(doc->m_FlashList.empty());
    // Only that the file never closes its region is told.
    ASSERT_EQ(TestHost().BoxTexts().size(), 1u);
    EXPECT_EQ(TestHost().BoxTexts().front().find(path), 0u);
}

}  // namespace
