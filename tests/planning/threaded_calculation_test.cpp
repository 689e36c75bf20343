// The path calculation spread over worker threads: both engines make the
// same project on one thread and on many, byte for byte (a made two-sided
// board, and corpus boards where the corpus is present), and a Cancel at
// any of many points of a many-threaded calculation gives both sides'
// layers back as they were.
#include "document/velm_doc.h"
#include "platform/binary_io.h"
#include "platform/paths.h"
#include "platform/program_state.h"
#include "platform/work_pool.h"
#include "records/board_extent.h"
#include "resource_ids.h"
#include "settings/default_files.h"
#include "settings/drill_format_dlg.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum class Engine { Scan, Offset };

const char* EngineName(Engine engine) { return engine == Engine::Scan ? "scan" : "offset"; }

// A side of a made board in inch, 2.4 format: a grid of round and square
// pads joined by level, upright and sloped tracks, an arc track between two
// pads and a pad close beside a track, so that every cutter has work on
// many lines and the bands meet in the middle of shapes.
std::string MadeSide(int seed)
{
    std::ostringstream g;
    auto at = [](double mil) { return long(mil * 10.0 + 0.5); };
    g << "%FSLAX24Y24*%\n%MOIN*%\n";
    g << "%ADD10C,0.0100*%\n%ADD11C,0.0600*%\n%ADD12R,0.0550X0.0550*%\n%ADD13C,0.0160*%\n";
    g << "G01*\n";
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 6; ++column) {
            g << ((row + column + seed) % 3 == 0 ? "D12*\n" : "D11*\n");
            g << "X" << at(100 + 110 * column) << "Y" << at(100 + 120 * row) << "D03*\n";
        }
    g << "D10*\n";
    for (int row = 0; row < 5; ++row) {
        if ((row + seed) % 2 == 0) {
            g << "X" << at(100) << "Y" << at(100 + 120 * row) << "D02*\n";
            g << "X" << at(650) << "Y" << at(100 + 120 * row) << "D01*\n";
        }
    }
    g << "D13*\n";
    g << "X" << at(210) << "Y" << at(100) << "D02*\nX" << at(210) << "Y" << at(580) << "D01*\n";
    g << "X" << at(320) << "Y" << at(100) << "D02*\nX" << at(540 - 10 * seed) << "Y" << at(340)
      << "D01*\n";
    // Half a turn round between two pads of the top row.
    g << "G75*\nX" << at(430) << "Y" << at(580) << "D02*\n";
    g << "G03X" << at(650) << "Y" << at(580) << "I" << at(110) << "J0D01*\nG01*\n";
    // A lone pad a little off a track.
    g << "D11*\nX" << at(375) << "Y" << at(165 + 3 * seed) << "D03*\n";
    g << "M02*\n";
    return g.str();
}

// Every path layer of both sides with every item, and the clearing
// regions' strokes, as text.
std::string LayersOf(const CVelmDoc& doc)
{
    std::ostringstream out;
    out.precision(17);
    for (const auto& layer : doc.m_PathLayerList) {
        out << layer->name << " side " << layer->side << " kind " << layer->kind << " size "
            << layer->size << " depth " << layer->depth << " colour " << layer->colour << " visible "
            << layer->visible << "\n";
        for (const auto& i : layer->items)
            out << " " << i->x1 << " " << i->y1 << " " << i->x2 << " " << i->y2 << " " << i->cx << " "
                << i->cy << " " << i->radius << " " << i->type << " " << i->value << " " << i->flag
                << "\n";
    }
    for (const auto& region : doc.m_ClearRegionList)
        out << "region of " << region->strokes.size() << " strokes\n";
    return out.str();
}

std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

class ThreadedCalculation : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SeedSystemDir(TestDir()));
        g_SystemDir = TestDir();
        m_Job = JoinPath(TestDir(), "job.prj");
        m_Out = JoinPath(TestDir(), "paths.prj");
    }
    void TearDown() override { SetWorkerThreads(0); }

    // File/New of the two sides (and a drill file), saved as the job.
    void LoadJob(const std::string& component, const std::string& solder,
                 const std::string& drill = "", int drillMetric = 0)
    {
        CVelmDoc doc;
        ASSERT_EQ(doc.LoadSettings(), 1);
        g_ComponentGerberFile = component;
        g_SolderGerberFile = solder;
        g_DrillFile = drill;
        g_DrillFormatDlg.dInchMM = g_DrillFormatDlg.dInchMMSize = drillMetric;
        ASSERT_TRUE(doc.LoadWorkOrder());
        ASSERT_EQ(doc.SaveProject(m_Job), 1);
    }

    void LoadMadeJob()
    {
        const std::string top = JoinPath(TestDir(), "made.top.gbr");
        const std::string bottom = JoinPath(TestDir(), "made.bot.gbr");
        std::ofstream(top) << MadeSide(0);
        std::ofstream(bottom) << MadeSide(1);
        LoadJob(top, bottom);
    }

    // The job opened as File/Open opens it, with the tools of the command
    // line's calculation.
    std::unique_ptr<CVelmDoc> OpenJob()
    {
        auto doc = std::make_unique<CVelmDoc>();
        EXPECT_EQ(doc->LoadProject(m_Job), 1);
        EXPECT_EQ(doc->LoadTempFile(g_CurrentSide == 0 ? "top.tmp" : "bot.tmp"), 1);
        doc->m_ToolWidth1 = 7.874f;
        doc->m_ToolWidth2 = 19.685f;
        doc->m_ToolWidth3 = 59.055f;
        doc->m_T1Step = 2;
        doc->m_KeepDuplicates = 1;
        return doc;
    }

    static int Calculate(CVelmDoc& doc, Engine engine)
    {
        return engine == Engine::Scan ? doc.CalculatePathLayers(CVelmDoc::CPathLayerChoice{})
                                      : doc.CalculateOffsetPathLayers();
    }

    // The project a whole calculation on `threads` threads saves.
    std::vector<std::uint8_t> CalculatedProject(Engine engine, int threads)
    {
        SetWorkerThreads(threads);
        auto doc = OpenJob();
        EXPECT_EQ(Calculate(*doc, engine), 1) << EngineName(engine) << " on " << threads;
        EXPECT_EQ(doc->SaveProject(m_Out), 1);
        return FileBytes(m_Out);
    }

    void ExpectSameOnEveryThreadCount(const char* board)
    {
        for (Engine engine : {Engine::Scan, Engine::Offset}) {
            const std::vector<std::uint8_t> one = CalculatedProject(engine, 1);
            ASSERT_GT(one.size(), 1000u);
            for (int threads : {2, 3, 8})
                EXPECT_TRUE(CalculatedProject(engine, threads) == one)
                    << board << ", " << EngineName(engine) << " engine on " << threads
                    << " threads";
        }
    }

    std::string m_Job, m_Out;
};

}  // namespace

TEST_F(ThreadedCalculation, MadeBoardIsTheSameOnOneThreadAndOnMany)
{
    LoadMadeJob();
    ExpectSameOnEveryThreadCount("made board");
}

TEST_F(ThreadedCalculation, CorpusBoardsAreTheSameOnOneThreadAndOnMany)
{
    const std::string d1 = CorpusPath("boards/D1MiniGSR/D1MiniGSR-F_Cu.gbr");
    if (d1.empty())
        GTEST_SKIP() << "no corpus";
    LoadJob(d1, CorpusPath("boards/D1MiniGSR/D1MiniGSR-B_Cu.gbr"),
            CorpusPath("boards/D1MiniGSR/D1MiniGSR-PTH.drl"), 1);
    ExpectSameOnEveryThreadCount("D1MiniGSR");
    LoadJob("", CorpusPath("boards/multivibrator/multivibrator-B.Cu.gbr"),
            CorpusPath("boards/multivibrator/multivibrator.drl"), 1);
    ExpectSameOnEveryThreadCount("multivibrator");
}

// Cancel pressed in the progress window at the k-th pump of the message
// queue, for points spread over the progress windows of a whole
// calculation of both sides on eight threads: the path layers of both sides, every item of them, and the
// clearing regions are those of before.
TEST_F(ThreadedCalculation, CancelAtAnyPointGivesBothSidesLayersBack)
{
    LoadMadeJob();
    // Layers of an earlier calculation, which the cancelled one must keep.
    {
        SetWorkerThreads(1);
        auto doc = OpenJob();
        ASSERT_EQ(Calculate(*doc, Engine::Scan), 1);
        ASSERT_EQ(doc->SaveProject(m_Job), 1);
    }
    SetWorkerThreads(8);
    for (Engine engine : {Engine::Scan, Engine::Offset}) {
        // The pumps of a whole calculation at which a progress window is
        // open, where the operator can press its Cancel.
        std::vector<int> open;
        TestHost().RecordPumpsWith(IDD_PROGRESS, open);
        {
            auto doc = OpenJob();
            ASSERT_EQ(Calculate(*doc, engine), 1);
        }
        ASSERT_GT(open.size(), 100u) << EngineName(engine);
        // A cancelled run leaves the next one a few pumps shorter (on one
        // thread as on many), so the last points stay short of the end.
        constexpr std::size_t kPoints = 16;
        for (std::size_t point = 0; point < kPoints; ++point) {
            const int cancelAt = open[open.size() * 9 / 10 * point / kPoints];
            auto doc = OpenJob();
            const std::string before = LayersOf(*doc);
            ASSERT_GT(before.size(), 1000u);
            bool pressed = false;
            TestHost().CancelAtPump(cancelAt, IDD_PROGRESS, pressed);
            EXPECT_EQ(Calculate(*doc, engine), 0)
                << EngineName(engine) << ", cancelled at pump " << cancelAt;
            TestHost().OnPump({});
            ASSERT_TRUE(pressed) << cancelAt;
            EXPECT_EQ(LayersOf(*doc), before)
                << EngineName(engine) << ", cancelled at pump " << cancelAt << " of " << open.back();
        }
    }
}
