// Saved, calculated projects of corpus boards, each copy with one byte
// changed at a random place: File/Open either refuses the copy with one
// message naming the file, or reads a job whose every coordinate and size
// is a number a board can have. A fixed seed and a sample of copies here;
// ORDUNE_DAMAGE_COPIES=2000 (and ORDUNE_DAMAGE_SEED) for the long run,
// which prints its counts. Skips without the corpus.
#include "doc_fixture.h"

#include "import/gerber_number.h"
#include "planning/process_macro.h"
#include "platform/paths.h"
#include "records/board_extent.h"
#include "settings/default_files.h"
#include "settings/drill_format_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/scripted_host.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

namespace {

struct DamageJob {
    const char* name;
    const char* component;
    const char* solder;
    const char* drill;
    const char* route;
    int drillMetric;
};

const DamageJob kJobs[] = {
    {"D1MiniGSR", "boards/D1MiniGSR/D1MiniGSR-F_Cu.gbr", "boards/D1MiniGSR/D1MiniGSR-B_Cu.gbr",
     "boards/D1MiniGSR/D1MiniGSR-PTH.drl", "boards/D1MiniGSR/D1MiniGSR-Edge_Cuts.gbr", 1},
    {"multivibrator", "", "boards/multivibrator/multivibrator-B.Cu.gbr",
     "boards/multivibrator/multivibrator.drl", "boards/multivibrator/multivibrator-Edge.Cuts.gbr", 1},
};

// What a board can hold: a number no farther out than a file can name.
bool BoardNumber(double v) { return std::isfinite(v) && std::fabs(v) <= GERBER_MAX_POSITION_MIL; }

// Every coordinate and size of the open job, the parked side's included;
// the first that no board can have, or "" when there is none.
std::string FirstImplausible(CVelmDoc& doc)
{
    auto tracks = [](const auto& list) {
        for (const auto& t : list)
            for (double v : {t->x1, t->y1, t->x2, t->y2, t->width})
                if (!BoardNumber(v))
                    return false;
        return true;
    };
    auto flashes = [](const auto& list) {
        for (const auto& f : list)
            for (double v : {f->x, f->y, f->radius})
                if (!BoardNumber(v))
                    return false;
        return true;
    };
    if (!tracks(doc.m_TrackList) || !flashes(doc.m_FlashList) || !flashes(doc.m_PadList2))
        return "working side";
    for (const char* name : {"top.tmp", "bot.tmp"}) {
        CSideRecords side;
        std::error_code error;
        if (std::filesystem::file_size(WorkingFilePath(name), error) > 0 && !error &&
            (!CVelmDoc::ReadTempFile(name, side) || !tracks(side.tracks) ||
             !flashes(side.flashes) || !flashes(side.pads2)))
            return name;
    }
    for (const auto& layer : doc.m_PathLayerList) {
        if (!BoardNumber(layer->size) || !BoardNumber(layer->depth))
            return "path layer " + layer->name;
        for (const auto& s : layer->items)
            for (double v : {s->x1, s->y1, s->x2, s->y2, s->cx, s->cy, s->radius})
                if (!BoardNumber(v))
                    return "path layer " + layer->name;
    }
    for (const auto& layer : doc.m_NamedLayerList)
        if (!tracks(layer->tracks) || !flashes(layer->flashes))
            return "named layer " + layer->name;
    for (const auto& tool : g_HoleList) {
        if (!BoardNumber(tool->diameter))
            return "drill tools";
        for (const auto& hole : tool->holes)
            if (!BoardNumber(hole->x) || !BoardNumber(hole->y))
                return "drill tools";
    }
    for (const auto& a : doc.m_ApertureList)
        if (!BoardNumber(a->width) || !BoardNumber(a->height))
            return "apertures";
    for (const auto& b : doc.m_PanelLayout.m_BlockList)
        for (double v : {b->m_Centre.x, b->m_Centre.y, b->m_RefCentre.x, b->m_RefCentre.y})
            if (!BoardNumber(v))
                return "panel";
    const CExtent& e = doc.m_DataExtent;
    for (double v : {double(e.minX), double(e.minY), double(e.maxX), double(e.maxY),
                     double(g_BoardMinX), double(g_BoardMinY), double(g_BoardMaxX), double(g_BoardMaxY)})
        if (!BoardNumber(v))
            return "extents";
    return "";
}

// The blocks a refusal may name.
const char* const kBlocks[] = {"head", "aperture table", "panel layout", "drill text and sizes",
                               "route text", "work stage", "side files", "path layers",
                               "number formats and layer names", "layer visibility", "drill tools",
                               "route layer", "machine values"};

int EnvNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

}  // namespace

TEST_F(DocumentTest, DamagedProjectsAreRefusedByNameOrReadWithBoardValues)
{
    if (CorpusPath("boards").empty())
        GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(SeedSystemDir(TestDir()));
    g_SystemDir = TestDir();

    // The saved projects, calculated.
    std::vector<std::vector<std::uint8_t>> projects;
    for (const DamageJob& job : kJobs) {
        SCOPED_TRACE(job.name);
        ASSERT_EQ(doc->LoadSettings(), 1);
        g_ApertureFormat = 2;   // the settings file's PROTEL block
        g_CadDialect = "PROTEL";
        g_DrillFormatDlg.dInchMM = g_DrillFormatDlg.dInchMMSize = job.drillMetric;
        auto corpus = [](const char* relative) { return *relative ? CorpusPath(relative) : ""; };
        g_ComponentGerberFile = corpus(job.component);
        g_SolderGerberFile = corpus(job.solder);
        g_DrillFile = corpus(job.drill);
        g_RouteFile = corpus(job.route);
        ASSERT_TRUE(doc->LoadWorkOrder());
        doc->m_T1Step = 2;
        ASSERT_EQ(doc->CalculatePathLayers(CVelmDoc::CPathLayerChoice{}), 1);
        ASSERT_FALSE(doc->m_PathLayerList.empty());
        const std::string saved = JoinPath(TestDir(), std::string(job.name) + ".prj");
        ASSERT_EQ(doc->SaveProject(saved), 1);
        projects.push_back(FileBytes(saved));
    }
    // Each project as it saves again from the damaged copies' path, which
    // the head stores: a copy read back as its original saves these bytes.
    const std::string damaged = JoinPath(TestDir(), "damaged.prj");
    std::vector<std::vector<std::uint8_t>> resaved;
    auto openAndSave = [&] {
        // As File/Open goes on: the working side from its file.
        if (g_CurrentSide == 0 || g_CurrentSide == 1)
            doc->LoadTempFile(g_CurrentSide == 0 ? "top.tmp" : "bot.tmp");
        return doc->SaveProject(damaged);
    };
    // What the jobs' loads told (the multivibrator's slots drilled as rows)
    // is theirs; an intact project opens and saves without a word.
    const std::size_t loadBoxes = TestHost().Boxes().size();
    for (const auto& bytes : projects) {
        PutFile(damaged, bytes);
        ASSERT_EQ(doc->LoadProject(damaged), 1);
        ASSERT_EQ(openAndSave(), 1);
        resaved.push_back(FileBytes(damaged));
    }
    ASSERT_EQ(TestHost().Boxes().size(), loadBoxes) << TestHost().BoxTexts().back();

    const int copies = EnvNumber("ORDUNE_DAMAGE_COPIES", 120);
    std::mt19937 random(static_cast<unsigned>(EnvNumber("ORDUNE_DAMAGE_SEED", 61)));
    int refused = 0, unchanged = 0, changed = 0;
    std::map<std::string, int> refusedBlocks;
    for (int copy = 0; copy < copies; ++copy) {
        const std::size_t project = std::size_t(copy) % projects.size();
        auto bytes = projects[project];
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
        bytes[at] = static_cast<std::uint8_t>(bytes[at] ^ std::uniform_int_distribution<int>(1, 255)(random));
        PutFile(damaged, bytes);
        const std::size_t boxes = TestHost().Boxes().size();
        if (!doc->LoadProject(damaged)) {
            ASSERT_EQ(TestHost().Boxes().size(), boxes + 1) << "copy " << copy << " byte " << at;
            const std::string& said = TestHost().Boxes().back().text;
            ASSERT_NE(said.find(damaged), std::string::npos) << said;
            ++refused;
            std::string block = "no block named";
            for (const char* name : kBlocks)
                if (said.find(name) != std::string::npos)
                    block = name;
            ++refusedBlocks[block];
            continue;
        }
        if (g_CurrentSide == 0 || g_CurrentSide == 1)
            doc->LoadTempFile(g_CurrentSide == 0 ? "top.tmp" : "bot.tmp");
        const std::string implausible = FirstImplausible(*doc);
        ASSERT_EQ(implausible, "") << "copy " << copy << ": byte " << at << " of project "
                                   << project << " read as a board";
        ASSERT_EQ(TestHost().Boxes().size(), boxes) << TestHost().Boxes().back().text;
        ASSERT_EQ(openAndSave(), 1);
        (FileBytes(damaged) == resaved[project] ? unchanged : changed)++;
    }
    std::printf("damaged copies: %d; refused with a message: %d; read, saving back the same "
                "bytes: %d; read with other values a board can have: %d\n",
                copies, refused, unchanged, changed);
    for (const auto& [block, n] : refusedBlocks)
        std::printf("  refused at %s %d\n", block.c_str(), n);
    EXPECT_EQ(refused + unchanged + changed, copies);
}
