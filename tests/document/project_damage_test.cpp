// Saved, calculated projects of corpus boards, each copy with one byte
// changed at a random place or one count or embedded length one up or
// down: File/Open either refuses the copy with one message naming the file
// and the block, or reads a job the original's board could be (positions
// near its own, no size made 0 or less, no unknown type, side or kind,
// printable names). A fixed seed and a sample of copies here;
// ORDUNE_DAMAGE_COPIES=2000 (and ORDUNE_DAMAGE_SEED) for the long run,
// which prints its counts. Skips without the corpus.
#include "doc_fixture.h"

#include "planning/process_macro.h"
#include "platform/paths.h"
#include "records/board_extent.h"
#include "settings/default_files.h"
#include "settings/drill_format_dlg.h"
#include "settings/machine_param_dlg.h"
#include "settings/model_defaults.h"
#include "settings/work_order_dlg.h"
#include "support/env_number.h"
#include "support/scripted_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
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

// What the undamaged job held, to judge a damaged copy's reading by: the
// box of its board positions, and how many of each kind of size were not
// above 0.
struct OriginalJob {
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    std::map<std::string, int> unsized;
};

// Every board position, size and kind of the open job, the parked side's
// included: `position` takes each board position, `size` each size by its
// kind, `fault` each thing no board has.
struct JobWalk {
    std::function<void(double, double)> position;
    std::function<void(const char*, double)> size;
    std::function<void(const std::string&)> fault;
};

bool Printable(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

void WalkJob(CVelmDoc& doc, const JobWalk& walk)
{
    auto tracks = [&](const auto& list, const char* what) {
        for (const auto& t : list) {
            walk.position(t->x1, t->y1);
            // An arc record's end holds its angles.
            if (t->type != 8)
                walk.position(t->x2, t->y2);
            walk.size(what, t->width);
        }
    };
    auto flashes = [&](const auto& list, const char* what) {
        for (const auto& f : list) {
            walk.position(f->x, f->y);
            walk.size(what, f->radius);
        }
    };
    tracks(doc.m_TrackList, "track width");
    flashes(doc.m_FlashList, "flash radius");
    flashes(doc.m_PadList2, "flash radius");
    for (const char* name : {"top.tmp", "bot.tmp"}) {
        CSideRecords side;
        std::error_code error;
        if (std::filesystem::file_size(WorkingFilePath(name), error) == 0 || error)
            continue;
        if (!CVelmDoc::ReadTempFile(name, side)) {
            walk.fault(std::string(name) + " unreadable");
            continue;
        }
        tracks(side.tracks, "track width");
        flashes(side.flashes, "flash radius");
        flashes(side.pads2, "flash radius");
    }
    for (const auto& layer : doc.m_PathLayerList) {
        if (!Printable(layer->name))
            walk.fault("path layer name");
        const int side = layer->side;
        if (!((side >= 0 && side <= 2) || side == 5 || side == 6))
            walk.fault("path layer side " + std::to_string(side));
        if ((layer->kind != 0 && layer->kind != 1) || (layer->visible != 0 && layer->visible != 1))
            walk.fault("path layer kind or visibility");
        walk.size("path tool", layer->size);
        for (const auto& s : layer->items) {
            if (s->type < 0 || s->type > 5)
                walk.fault("path item type " + std::to_string(s->type));
            walk.position(s->x1, s->y1);
            walk.position(s->x2, s->y2);
            if (s->type == 1 || s->type == 2)
                walk.position(s->cx, s->cy);
        }
    }
    for (const auto& layer : doc.m_NamedLayerList) {
        if (!Printable(layer->name))
            walk.fault("named layer name");
        tracks(layer->tracks, "route width");
        flashes(layer->flashes, "route flash");
    }
    for (const auto& tool : g_HoleList) {
        walk.size("drill diameter", tool->diameter);
        for (const auto& hole : tool->holes)
            walk.position(hole->x, hole->y);
    }
    for (const auto& a : doc.m_ApertureList) {
        if (!Printable(a->dCode) || !Printable(a->shape) || !Printable(a->comment))
            walk.fault("aperture text");
        walk.size("aperture width", a->width);
        walk.size("aperture height", a->height);
    }
    // The copies lie anywhere on a table.
    for (const auto& b : doc.m_PanelLayout.m_BlockList)
        for (double v : {b->m_Centre.x, b->m_Centre.y, b->m_RefCentre.x, b->m_RefCentre.y})
            if (!(std::fabs(v) <= 2.0 * LargestTableSide()))
                walk.fault("panel copy");
    if (!Printable(doc.m_LayerName))
        walk.fault("layer list");
    // The machine's speeds, and its depths (mm) within what a cutter of
    // these machines reaches.
    for (float v : {g_RapidSpeed, g_EngraveSpeed, g_RouteSpeed, g_PlungeSpeed, g_LiftSpeed})
        walk.size("machine speed", v);
    for (float v : {g_DrillDepth, g_EngraveDepth, g_RouteDepth})
        if (!(std::fabs(v) <= 20.0f))
            walk.fault("machine depth " + std::to_string(v));
    for (float v : {doc.m_ToolWidth1, doc.m_ToolWidth2, doc.m_ToolWidth3})
        walk.size("cutter width", v);
}

OriginalJob Original(CVelmDoc& doc)
{
    OriginalJob job;
    WalkJob(doc, {[&](double x, double y) {
                      job.minX = std::min(job.minX, x);
                      job.minY = std::min(job.minY, y);
                      job.maxX = std::max(job.maxX, x);
                      job.maxY = std::max(job.maxY, y);
                  },
                  [&](const char* what, double v) { job.unsized[what] += !(v > 0.0); },
                  [](const std::string& what) { ADD_FAILURE() << "the undamaged job has " << what; }});
    return job;
}

// The first thing of the open job that the original's board could not be:
// a position farther from the original's box than the box is long (and 3000
// mil), a size that is no number or below 0, more sizes of a kind not above
// 0 than the original had, an unknown type, side or kind, a name with
// control bytes. "" when there is none.
std::string Misread(CVelmDoc& doc, const OriginalJob& original)
{
    const double margin =
        std::max(original.maxX - original.minX, original.maxY - original.minY) + 3000.0;
    std::string found;
    std::map<std::string, int> unsized;
    WalkJob(doc, {[&](double x, double y) {
                      if (found.empty() && !(x >= original.minX - margin && x <= original.maxX + margin &&
                                             y >= original.minY - margin && y <= original.maxY + margin))
                          found = "position (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                  },
                  [&](const char* what, double v) {
                      if (found.empty() && !(std::isfinite(v) && v >= 0.0))
                          found = std::string(what) + " " + std::to_string(v);
                      unsized[what] += !(v > 0.0);
                  },
                  [&](const std::string& what) {
                      if (found.empty())
                          found = what;
                  }});
    for (const auto& [what, n] : unsized) {
        auto was = original.unsized.find(what);
        if (found.empty() && n > (was == original.unsized.end() ? 0 : was->second))
            found = what + " made 0";
    }
    return found;
}

// The offsets of every count and embedded length of a project of the
// newest version, found by walking its blocks as the format lays them out
// (the side files' own counts too).
std::vector<std::size_t> CountOffsets(const std::vector<std::uint8_t>& p)
{
    std::vector<std::size_t> at;
    std::size_t pos = 912;
    auto word = [&](std::size_t o) {
        std::int32_t v = 0;
        std::memcpy(&v, &p[o], 4);
        return std::size_t(v);
    };
    auto list = [&](std::size_t image) {
        at.push_back(pos);
        const std::size_t n = word(pos);
        pos += 4 + n * image;
        return n;
    };
    list(72);                    // apertures
    list(8);                     // outline points
    list(72);                    // layout blocks
    list(1);                     // drill text
    pos += 100 * 4;              // tool sizes
    list(1);                     // route text
    pos += 4 + 1 + 1 + 4;        // work stage
    for (int side = 0; side < 2; ++side) {
        const std::size_t length = list(1);
        if (length == 0)
            continue;
        std::size_t in = pos - length + 4;   // behind the magic
        for (std::size_t image : {48, 4, 44, 44}) {
            at.push_back(in);
            in += 4 + word(in) * image;
        }
    }
    const std::size_t layers = list(0);
    for (std::size_t i = 0; i < layers; ++i) {
        list(72);
        pos += 10 + 6 * 4;       // name, colour, depth, size, side, visible, kind
    }
    pos += 6 * 4 + 10 * 4;       // cutters, number formats
    list(1);                     // hole text
    list(1);                     // plane data
    pos += 200 + 5 * 4;          // layer names, visibility
    const std::size_t tools = list(0);
    for (std::size_t i = 0; i < tools; ++i) {
        list(16);
        pos += 4 + 4 + 4;        // diameter, number, mode
    }
    pos += 40;                   // route name
    list(44);
    list(48);
    pos += 8 * 4;                // machine values
    EXPECT_EQ(pos, p.size());
    return at;
}

// The blocks a refusal may name.
const char* const kBlocks[] = {"head", "aperture table", "panel layout", "drill text and sizes",
                               "route text", "work stage", "side files", "path layers",
                               "number formats and layer names", "layer visibility", "drill tools",
                               "route layer", "machine values", "bytes after the"};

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
    std::vector<OriginalJob> originals;
    std::vector<std::vector<std::size_t>> counts;
    for (const auto& bytes : projects) {
        PutFile(damaged, bytes);
        ASSERT_EQ(doc->LoadProject(damaged), 1);
        ASSERT_EQ(openAndSave(), 1);
        resaved.push_back(FileBytes(damaged));
        originals.push_back(Original(*doc));
        counts.push_back(CountOffsets(bytes));
        ASSERT_GT(counts.back().size(), 20u);
    }
    ASSERT_EQ(TestHost().Boxes().size(), loadBoxes) << TestHost().BoxTexts().back();

    // Every other copy has one byte changed at a random place, the others
    // one count or embedded length one up or down.
    const int copies = EnvNumber("ORDUNE_DAMAGE_COPIES", 160);
    std::mt19937 random(static_cast<unsigned>(EnvNumber("ORDUNE_DAMAGE_SEED", 61)));
    struct Tally {
        int refused = 0, unchanged = 0, changed = 0;
    };
    std::map<std::string, Tally> tallies;
    std::map<std::string, int> refusedBlocks;
    for (int copy = 0; copy < copies; ++copy) {
        const std::size_t project = std::size_t(copy / 2) % projects.size();
        auto bytes = projects[project];
        const bool byte = copy % 2 == 0;
        std::size_t at = 0;
        if (byte) {
            at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
            bytes[at] = static_cast<std::uint8_t>(bytes[at] ^ std::uniform_int_distribution<int>(1, 255)(random));
        } else {
            const auto& offsets = counts[project];
            at = offsets[std::uniform_int_distribution<std::size_t>(0, offsets.size() - 1)(random)];
            std::int32_t count = 0;
            std::memcpy(&count, &bytes[at], 4);
            count += std::uniform_int_distribution<int>(0, 1)(random) ? 1 : -1;
            std::memcpy(&bytes[at], &count, 4);
        }
        Tally& tally = tallies[byte ? "a byte changed" : "a count one up or down"];
        PutFile(damaged, bytes);
        const std::size_t boxes = TestHost().Boxes().size();
        if (!doc->LoadProject(damaged)) {
            ASSERT_EQ(TestHost().Boxes().size(), boxes + 1) << "copy " << copy << " byte " << at;
            const std::string& said = TestHost().Boxes().back().text;
            ASSERT_NE(said.find(damaged), std::string::npos) << said;
            ++tally.refused;
            std::string block = "no block named";
            for (const char* name : kBlocks)
                if (said.find(name) != std::string::npos)
                    block = name;
            ++refusedBlocks[block];
            continue;
        }
        if (g_CurrentSide == 0 || g_CurrentSide == 1)
            doc->LoadTempFile(g_CurrentSide == 0 ? "top.tmp" : "bot.tmp");
        const std::string misread = Misread(*doc, originals[project]);
        ASSERT_EQ(misread, "") << "copy " << copy << ": byte " << at << " of project " << project
                               << (byte ? " changed" : " (a count) one off") << ", read as a board";
        ASSERT_EQ(TestHost().Boxes().size(), boxes) << TestHost().Boxes().back().text;
        ASSERT_EQ(openAndSave(), 1);
        (FileBytes(damaged) == resaved[project] ? tally.unchanged : tally.changed)++;
    }
    int total = 0;
    for (const auto& [kind, t] : tallies) {
        std::printf("%s: %d copies; refused with a message: %d; read, saving back the same "
                    "bytes: %d; read with other values the board can have: %d\n",
                    kind.c_str(), t.refused + t.unchanged + t.changed, t.refused, t.unchanged, t.changed);
        total += t.refused + t.unchanged + t.changed;
    }
    for (const auto& [block, n] : refusedBlocks)
        std::printf("  refused at %s %d\n", block.c_str(), n);
    EXPECT_EQ(total, copies);
}

