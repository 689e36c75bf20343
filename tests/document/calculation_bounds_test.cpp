// A path calculation stays bounded on any board: copper that reaches beyond
// any machine table is refused at load (file and line said once) and the
// job that stays open is calculated by both engines; a board beyond any
// table is not calculated; a calculation that runs out of memory says so
// and the program goes on.
#include "import/gerber_reader_state.h"
#include "import/import_fixture.h"
#include "platform/file_messages.h"
#include "platform/resources.h"
#include "platform/work_pool.h"
#include "records/board_extent.h"
#include "resource_ids.h"
#include "settings/system_settings_dlg.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Lets a test make one allocation fail: the one `g_FailAfter` allocations
// from when it was set. Counting only, when negative.
namespace {
long g_FailAfter = -1;
long g_Allocations = 0;
}

// Kept out of line: an optimiser that sees malloc() inside would take the
// library's operator delete at every unique_ptr for a mismatched free.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    ++g_Allocations;
    if (g_FailAfter >= 0 && g_FailAfter-- == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The library's operator delete frees with free(), which fits.

namespace {

class CalculationBounds : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        g_SystemDir = TestDir();
        g_FileAuto = 1;
    }
    void TearDown() override
    {
        g_FailAfter = -1;
        SetWorkerThreads(0);
    }

    // A solder side of three pads and a track, which both engines isolate.
    static std::string GoodSide()
    {
        return WriteFile("bot.gbr", Gerber("%ADD10C,0.060*%\n%ADD12C,0.010*%\n",
                                           "D10*X1000Y1000D03*X1500Y1000D03*X2000Y1200D03*\n"
                                           "D12*X1000Y1000D02*X1500Y1000D01*\n"));
    }

    // The tool-path layers of a board side.
    std::size_t SideLayers(int side) const
    {
        std::size_t n = 0;
        for (const auto& layer : doc->m_PathLayerList)
            n += layer->side == side;
        return n;
    }

    std::size_t RoundPads() const
    {
        std::size_t n = 0;
        for (const auto& f : doc->m_FlashList)
            n += f->type == 0;
        return n;
    }

    bool BoardWithinTable() const
    {
        return double(g_BoardMaxX) - g_BoardMinX <= BOARD_TABLE_LIMIT_MIL &&
               double(g_BoardMaxY) - g_BoardMinY <= BOARD_TABLE_LIMIT_MIL;
    }
};

TEST_F(CalculationBounds, CopperBeyondAnyTableIsRefusedAtLoadAndTheOpenJobIsCalculated)
{
    const std::string ap = "%ADD10C,0.020*%\n";
    using Message = std::string (*)(const std::string&, long);
    struct Case { const char* name; std::string text; long line; Message message; } cases[] = {
        // A far-off arc centre: the arc sweeps a circle of 180 inches.
        {"arc.gbr", Gerber(ap, "G75*D10*X1000Y1000D02*\nG03X1100Y1000I90000J0D01*\n"), 5,
         BoardBeyondTableMessage},
        // A 150-inch aperture: refused where it is defined, used or not.
        {"flash.gbr", Gerber(ap + "%ADD11C,150.0*%\n", "D10*X1000Y1000D03*\nD11*X1500Y1000D03*\n"), 4,
         RefusedNumberMessage},
        // The largest coordinate a 4.6 millimetre file can write.
        {"limit.gbr", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*X0Y0D03*\nX9999999999Y0D03*\nM02*\n", 5,
         BoardBeyondTableMessage},
    };
    for (int fileAuto : {1, 0})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fileAuto ? " aligned" : " as it stands"));
            g_FileAuto = fileAuto;
            // The open job: the good side alone. A File/New that adds the
            // far copper to it is refused, and the open job stays.
            g_ComponentGerberFile.clear();
            g_SolderGerberFile = GoodSide();
            ASSERT_TRUE(doc->LoadWorkOrder());
            g_ComponentGerberFile = WriteFile(c.name, c.text);
            const std::size_t before = TestHost().BoxTexts().size();
            EXPECT_FALSE(doc->LoadWorkOrder());
            ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
            EXPECT_EQ(TestHost().BoxTexts().back(),
                      c.message(g_ComponentGerberFile, c.line));
            EXPECT_EQ(g_HasComponentSide, 0);
            ASSERT_EQ(g_HasSolderSide, 1);
            EXPECT_EQ(RoundPads(), 3u);
            EXPECT_TRUE(BoardWithinTable());

            ASSERT_EQ(doc->CalculatePathLayers(CVelmDoc::CPathLayerChoice{}), 1);
            EXPECT_EQ(SideLayers(0), 0u);
            EXPECT_GT(SideLayers(1), 0u);
            ASSERT_EQ(doc->CalculateOffsetPathLayers(), 1);
            EXPECT_GT(SideLayers(1), 0u);
            EXPECT_EQ(TestHost().BoxTexts().size(), before + 1);
        }
}

// A coordinate at the limit of a 2.3 inch file lies within a table: the
// board of nearly 100 inches square is kept and both engines calculate it.
TEST_F(CalculationBounds, ABoardAtTheLimitOfTheTableIsCalculated)
{
    g_SolderGerberFile = WriteFile("bot.gbr", Gerber("%ADD10C,0.020*%\n",
                                                     "D10*X0Y0D03*X99000Y99000D03*\n"
                                                     "X500Y500D02*X1500Y500D01*\n"));
    EXPECT_TRUE(doc->LoadWorkOrder());
    EXPECT_GT(g_BoardMaxX - g_BoardMinX, 99000);
    EXPECT_TRUE(BoardWithinTable());
    EXPECT_EQ(doc->CalculatePathLayers(CVelmDoc::CPathLayerChoice{}), 1);
    EXPECT_GT(SideLayers(1), 0u);
    EXPECT_EQ(doc->CalculateOffsetPathLayers(), 1);
    EXPECT_GT(SideLayers(1), 0u);
    // The offset engine shows its counts in the caption while it runs; the
    // caption names the job again afterwards.
    EXPECT_EQ(doc->GetTitle(), g_SolderGerberFile);
}

// A board that reaches beyond any table (a project of an earlier load) is
// refused by either engine before any work, naming its file.
TEST_F(CalculationBounds, ABoardBeyondAnyTableIsNotCalculated)
{
    g_SolderGerberFile = GoodSide();
    ASSERT_TRUE(doc->LoadWorkOrder());
    g_BoardMaxX = g_BoardMinX + int(BOARD_TABLE_LIMIT_MIL) + 1000;
    for (bool offset : {false, true}) {
        SCOPED_TRACE(offset ? "offset" : "scan");
        const std::size_t before = TestHost().BoxTexts().size();
        EXPECT_EQ(offset ? doc->CalculateOffsetPathLayers()
                         : doc->CalculatePathLayers(CVelmDoc::CPathLayerChoice{}),
                  0);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(), WithName(IDS_BOARD_BEYOND_TABLE, g_SolderGerberFile));
        EXPECT_EQ(SideLayers(1), 0u);
    }
}

// An allocation that fails anywhere in a calculation is said once (by the
// raster's own message where the raster is laid out or cut, where the cut
// goes on without the piece); it never ends the program, and the next
// calculation works.
TEST_F(CalculationBounds, ACalculationOutOfMemorySaysSoAndTheProgramGoesOn)
{
    // The allocations are counted on one thread: on many, the one that fails
    // would be any thread's, wherever it stood.
    SetWorkerThreads(1);
    g_SolderGerberFile = GoodSide();
    ASSERT_TRUE(doc->LoadWorkOrder());
    const std::vector<std::string> messages = {"Out of Memory !",
                                               LoadResString(IDS_CELLS_OUT_OF_MEMORY)};
    for (bool offset : {false, true}) {
        auto calculate = [&] {
            return offset ? doc->CalculateOffsetPathLayers()
                          : doc->CalculatePathLayers(CVelmDoc::CPathLayerChoice{});
        };
        g_Allocations = 0;
        ASSERT_EQ(calculate(), 1);
        const long allocations = g_Allocations;
        ASSERT_GT(allocations, 100);
        for (int tenth = 1; tenth < 10; ++tenth) {
            SCOPED_TRACE(std::string(offset ? "offset" : "scan") + ", allocation " +
                         std::to_string(allocations * tenth / 10));
            const std::size_t before = TestHost().BoxTexts().size();
            g_FailAfter = allocations * tenth / 10;
            EXPECT_NO_THROW(calculate());
            g_FailAfter = -1;
            ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
            EXPECT_THAT(messages, testing::Contains(TestHost().BoxTexts().back()));
        }
        EXPECT_EQ(calculate(), 1);
        EXPECT_GT(SideLayers(1), 0u);
    }
}

}  // namespace
