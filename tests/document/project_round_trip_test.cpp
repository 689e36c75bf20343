// A job the loader keeps saves as a project that opens again and then saves
// the same bytes: every job of the corpus (its boards as the operator names
// their files, and each of its files alone), and made boards up to the
// board's limit. A job no project could hold is refused at load, by the
// file and the value, and the open job stays.
#include "document/project_file.h"
#include "import/import_fixture.h"
#include "planning/tool_dialogs.h"
#include "platform/file_messages.h"
#include "settings/machine_settings.h"
#include "resource_ids.h"
#include "settings/drill_format_dlg.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/project_reopen.h"
#include "support/record_makers.h"
#include "support/scripted_host.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string LastBox()
{
    const auto texts = TestHost().BoxTexts();
    return texts.empty() ? std::string("no message") : texts.back();
}

// ---- the corpus ----

// One job: its files (paths under the corpus, "" for none) and how the
// operator reads them.
struct CorpusJob {
    std::string name;
    std::string component, solder, drill, route, apertures;
    int dialect = -1;   // the aperture source index, -1 as the settings have it
    std::string dialectName;
    int drillMetric = 0;
    int fileAuto = 1;
};

std::string Corpus(const std::string& relative)
{
    return relative.empty() ? std::string() : std::string(ORDUNE_CORPUS_DIR) + "/" + relative;
}

// The boards as the operator names their files.
std::vector<CorpusJob> NamedBoards()
{
    const std::string b = "boards/", g = "gerbv-examples/";
    const std::string d1 = b + "D1MiniGSR/D1MiniGSR-", ex = b + "example_board_new_default/example_board-",
                      mv = b + "multivibrator/multivibrator", pc = b + "project-controller/project-controller",
                      hb = g + "hellboard/hellboard.";
    // name, component, solder, drill, route, apertures, dialect, its name,
    // drill in mm, automatic file handling
    return {
        {"d1mini", d1 + "F_Cu.gbr", d1 + "B_Cu.gbr", d1 + "PTH.drl", d1 + "Edge_Cuts.gbr", "", 2, "PROTEL", 1, 1},
        {"d1mini_plain", d1 + "F_Cu.gbr", d1 + "B_Cu.gbr", d1 + "PTH.drl", "", "", 2, "PROTEL", 1, 0},
        {"example", ex + "F.Cu.gbr", ex + "B.Cu.gbr", ex + "PTH.drl", ex + "Edge.Cuts.gbr", "", 2, "PROTEL", 1, 1},
        {"multivibrator", "", mv + "-B.Cu.gbr", mv + ".drl", mv + "-Edge.Cuts.gbr", "", 2, "PROTEL", 1, 1},
        {"controller", "", pc + "-B_Cu.gbr", pc + ".drl", pc + "-Edge_Cuts.gbr", "", 2, "PROTEL", 1, 1},
        {"controller_route", "", "", "", pc + "-Edge_Cuts.gbr", "", -1, "", 0, 1},
        {"ekf", g + "ekf/l1.off", "", "", "", g + "ekf/ekf.gap", 6, "WORKBENCH", 0, 1},
        {"orcad", g + "orcad/rs232_cm.top", g + "orcad/rs232_cm.bot", g + "orcad/thruhole.tap", "", "", 4, "ORCAD",
         0, 1},
        {"orcad_plain", g + "orcad/rs232_cm.top", g + "orcad/rs232_cm.bot", "", "", "", 4, "ORCAD", 0, 0},
        {"hellboard", hb + "front.gbr", hb + "back.gbr", hb + "plated-drill.cnc", "", "", -1, "", 0, 1},
        {"hellboard_plain", hb + "front.gbr", hb + "back.gbr", "", "", "", -1, "", 0, 0},
    };
}

// The layers a board's manifest lists: name, format, side and type, one
// field a line.
std::vector<std::map<std::string, std::string>> ManifestLayers(const std::filesystem::path& manifest)
{
    std::vector<std::map<std::string, std::string>> layers;
    std::ifstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find("\":");
        const std::size_t open = line.find('"');
        if (colon == std::string::npos || open >= colon)
            continue;
        const std::string key = line.substr(open + 1, colon - open - 1);
        const std::size_t v1 = line.find('"', colon + 2), v2 = line.find('"', v1 + 1);
        if (v1 == std::string::npos || v2 == std::string::npos)
            continue;
        if (key == "name")
            layers.emplace_back();
        if (!layers.empty())
            layers.back()[key] = line.substr(v1 + 1, v2 - v1 - 1);
    }
    return layers;
}

// The boards whose manifests name their copper, drill and outline.
std::vector<CorpusJob> ManifestBoards()
{
    std::vector<CorpusJob> jobs;
    const std::filesystem::path root = std::string(ORDUNE_CORPUS_DIR) + "/tracespace/boards";
    std::error_code error;
    std::vector<std::filesystem::path> boards;
    for (const auto& entry : std::filesystem::directory_iterator(root, error))
        boards.push_back(entry.path());
    std::sort(boards.begin(), boards.end());
    for (const auto& board : boards) {
        CorpusJob job;
        job.name = board.filename().string();
        const std::string folder = "tracespace/boards/" + job.name + "/";
        for (auto& layer : ManifestLayers(board / "manifest.json")) {
            const std::string file = folder + layer["name"];
            if (layer["type"] == "copper" && layer["side"] == "top")
                job.component = file;
            else if (layer["type"] == "copper" && layer["side"] == "bottom")
                job.solder = file;
            else if (layer["type"] == "drill" && job.drill.empty())
                job.drill = file;
            else if (layer["type"] == "outline")
                job.route = file;
        }
        if (!job.component.empty() || !job.solder.empty())
            jobs.push_back(job);
    }
    return jobs;
}

bool IsDrillFile(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".drl" || ext == ".drd" || ext == ".exc" || ext == ".xnc" || ext == ".cnc" || ext == ".tap" ||
           ext == ".ncd" || (ext == ".txt" && path.string().find("tracespace/boards") != std::string::npos);
}

// Not board data: notes, licences, manifests, aperture tables (read beside
// their plots) and a CAD program's own file.
bool IsBoardFile(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (name.rfind("README", 0) == 0 || name.rfind("LICENSE", 0) == 0)
        return false;
    for (const char* other : {".json", ".md", ".gap", ".apt", ".pcb", ".gvp"})
        if (ext == other)
            return false;
    return ext != ".txt" || IsDrillFile(path);
}

// Each file of the corpus alone: a plot as a component side, a drill file
// as a job of holes alone.
std::vector<CorpusJob> SingleFiles()
{
    std::vector<CorpusJob> jobs;
    const std::filesystem::path root = ORDUNE_CORPUS_DIR;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
        if (entry.is_regular_file() && IsBoardFile(entry.path()))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        CorpusJob job;
        const std::string relative = std::filesystem::relative(file, root).string();
        job.name = relative;
        (IsDrillFile(file) ? job.drill : job.component) = relative;
        jobs.push_back(job);
    }
    return jobs;
}

// The boards first, then the single files; `boards` tells how many of the
// jobs are whole boards, which must load.
struct CorpusJobList {
    std::vector<CorpusJob> jobs;
    std::size_t boards = 0;
};

const CorpusJobList& CorpusJobsAndBoards()
{
    static const CorpusJobList list = [] {
        CorpusJobList all;
        if (CorpusPath("boards").empty())
            return all;
        for (auto boards : {NamedBoards(), ManifestBoards()})
            all.jobs.insert(all.jobs.end(), boards.begin(), boards.end());
        all.boards = all.jobs.size();
        const std::vector<CorpusJob> files = SingleFiles();
        all.jobs.insert(all.jobs.end(), files.begin(), files.end());
        return all;
    }();
    return list;
}

const std::vector<CorpusJob>& CorpusJobs() { return CorpusJobsAndBoards().jobs; }

class ProjectRoundTrip : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        g_SystemDir = TestDir();
    }
};

class CorpusRoundTrip : public ProjectRoundTrip, public testing::WithParamInterface<int> {};

TEST_P(CorpusRoundTrip, AJobThatLoadsSavesAsAProjectThatOpensToTheSameBytes)
{
    if (CorpusJobs().empty())
        GTEST_SKIP() << "no corpus";
    const CorpusJob& job = CorpusJobs()[std::size_t(GetParam())];
    if (job.dialect >= 0) {
        g_ApertureFormat = job.dialect;
        g_CadDialect = job.dialectName;
    }
    g_DrillFormatDlg.dInchMM = g_DrillFormatDlg.dInchMMSize = job.drillMetric;
    g_FileAuto = job.fileAuto;
    g_ComponentGerberFile = Corpus(job.component);
    g_SolderGerberFile = Corpus(job.solder);
    g_ComponentApertureFile = Corpus(job.apertures);
    g_DrillFile = Corpus(job.drill);
    g_RouteFile = Corpus(job.route);
    // A board loads; a file alone may be refused (it said why), and saves
    // nothing then. A job kept must reopen.
    const bool board = std::size_t(GetParam()) < CorpusJobsAndBoards().boards;
    if (!doc->LoadWorkOrder()) {
        EXPECT_FALSE(board) << LastBox();
        return;
    }
    EXPECT_TRUE(SavesAndReopens(*doc, JoinPath(TestDir(), "job.prj")));
}

// Names fit for a test: letters, digits and '_'.
std::string TestName(const testing::TestParamInfo<int>& info)
{
    if (CorpusJobs().empty())
        return "no_corpus";
    std::string name = std::to_string(info.param) + "_" + CorpusJobs()[std::size_t(info.param)].name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Jobs, CorpusRoundTrip, testing::Range(0, std::max(1, int(CorpusJobs().size()))),
                         TestName);

// ---- made boards at the limit and past it ----

// Round pads of 60 mil at (x, y) mil, and apertures of the job's own.
std::string Pads(const std::vector<std::pair<int, int>>& pads, const std::string& apertures = "")
{
    std::ostringstream body;
    body << "D10*";
    for (const auto& [x, y] : pads)
        body << "X" << x << "Y" << y << "D03*\n";
    return "%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.060*%\n" + apertures + body.str() + "M02*\n";
}

// Holes of 40 mil at (x, y) mil, in the drill format the test sets (inch,
// three decimals, leading zeros suppressed).
std::string Holes(const std::vector<std::pair<int, int>>& holes)
{
    std::ostringstream text;
    text << "M48\nT1C0.040\n%\nT1\n";
    for (const auto& [x, y] : holes)
        text << "X" << x << "Y" << y << "\n";
    text << "M30\n";
    return text.str();
}

const std::vector<std::pair<int, int>> kSmallBoard = {{1000, 1000}, {1500, 1000}, {2000, 1500}};

TEST_F(ProjectRoundTrip, JobsUpToTheBoardLimitSaveAsProjectsThatOpenAgain)
{
    g_DrillFormatDlg.dZeroSup = 0;
    g_DrillFormatDlg.dUnitInt = 2;
    g_DrillFormatDlg.dUnitDec = 3;
    struct Case {
        const char* what;
        std::string copper, drill;
        int fileAuto;
    } cases[] = {
        {"two pads 60 inches apart", Pads({{1000, 1000}, {61000, 1000}}), "", 1},
        {"an unused 20-inch aperture on a small board", Pads(kSmallBoard, "%ADD11C,20.0*%\n"), "", 1},
        {"a stray hole 60 inches away", Pads(kSmallBoard), Holes({{1000, 1000}, {1500, 1000}, {61000, 1000}}), 1},
        {"a board 90 inches from its origin, as it stands", Pads({{90000, 90000}, {91000, 90000}}), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_FileAuto = c.fileAuto;
        g_ComponentGerberFile = WriteFile("copper.gbr", c.copper);
        g_DrillFile = c.drill.empty() ? std::string() : WriteFile("holes.drl", c.drill);
        ASSERT_TRUE(doc->LoadWorkOrder()) << LastBox();
        EXPECT_TRUE(SavesAndReopens(*doc, JoinPath(TestDir(), "limit.prj")));
    }
}

TEST_F(ProjectRoundTrip, AJobNoProjectCouldHoldIsRefusedByTheValueAndTheOpenJobStays)
{
    g_DrillFormatDlg.dZeroSup = 0;
    g_DrillFormatDlg.dUnitInt = 2;
    g_DrillFormatDlg.dUnitDec = 3;
    g_ComponentGerberFile = WriteFile("open.gbr", Pads(kSmallBoard));
    ASSERT_TRUE(doc->LoadWorkOrder());
    ASSERT_TRUE(doc->SaveProject(JoinPath(TestDir(), "open.prj")));
    const std::vector<std::uint8_t> open = ReadBytes(JoinPath(TestDir(), "open.prj"));

    struct Case {
        const char* what;
        std::string copper, drill;
        int fileAuto;
        bool drillNamed;
        const char* value;
    } cases[] = {
        // The holes take the copper's move, so the stray one lands 150
        // inches off the board's corner.
        {"a hole 150 inches away", Pads(kSmallBoard), Holes({{1000, 1000}, {151000, 1000}}), 1, true,
         "a hole of T1 at (150.030, 0.030) in"},
        // Coordinates as they stand put the board past the limit.
        {"a board 150 inches from its origin, as it stands", Pads({{150000, 1000}, {151000, 1000}}), "", 0,
         false, "a pad at (150.000, 1.000) in, 0.060 in across"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As File/New has it: the work order as it was before the operator
        // named the new job's files.
        const CWorkOrderDlg before(g_WorkOrderDlg);
        g_FileAuto = c.fileAuto;
        const std::string copper = WriteFile("far.gbr", c.copper);
        g_ComponentGerberFile = copper;
        const std::string drill = c.drill.empty() ? std::string() : WriteFile("far.drl", c.drill);
        g_DrillFile = drill;
        EXPECT_FALSE(doc->LoadWorkOrder(before));
        EXPECT_EQ(LastBox(),
                  WithValues(IDS_JOB_BEYOND_PROJECT, {c.drillNamed ? drill : copper, c.value, "100"}));
        // The open job stays, and saves as it did.
        EXPECT_EQ(g_ComponentGerberFile, before.m_ComponentGerberFile);
        EXPECT_EQ(doc->m_FlashList.size(), 3u);
        ASSERT_TRUE(doc->SaveProject(JoinPath(TestDir(), "open.prj")));
        const std::vector<std::uint8_t> again = ReadBytes(JoinPath(TestDir(), "open.prj"));
        EXPECT_EQ(std::mismatch(again.begin(), again.end(), open.begin(), open.end()).first - again.begin(),
                  std::ptrdiff_t(open.size()));
    }
}

// What the operator puts by hand far off the board (copper, a hole, a
// path) lies beyond the area the reader holds a loaded job's positions to:
// the project reaches it, and opens again with it. What lies beyond any
// project's reach is named at the save, and nothing is written.
TEST_F(ProjectRoundTrip, WhatIsPutByHandFarOffTheBoardSavesOrIsNamed)
{
    g_DrillFormatDlg.dZeroSup = 0;
    g_DrillFormatDlg.dUnitInt = 2;
    g_DrillFormatDlg.dUnitDec = 3;
    g_ComponentGerberFile = WriteFile("board.gbr", Pads(kSmallBoard));
    g_DrillFile = WriteFile("board.drl", Holes(kSmallBoard));
    const std::string path = JoinPath(TestDir(), "far.prj");
    const double inches10 = 12000;
    struct Case {
        const char* what;
        std::function<void()> put;
        std::function<double()> reopened;   // where the thing put lies after reopening
    } cases[] = {
        {"copper drawn 10 inches off",
         [&] { AddTrack(doc->m_TrackList, 1, float(inches10), 500, float(inches10), 2000, 300); },
         [&] { return double(doc->m_TrackList.back()->x1); }},
        {"a hole added 10 inches off",
         [&] { g_HoleList.front()->holes.push_back(std::make_unique<CDPoint>(-inches10, 1000)); },
         [&] { return g_HoleList.front()->holes.back()->x; }},
        {"a path drawn 10 inches off",
         [&] { AddSegment(*doc->AddPathLayer("HAND", 8, 1, 0, 0), 0, 0, inches10, 1000, inches10); },
         [&] { return doc->m_PathLayerList.back()->items.back()->y2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(doc->LoadWorkOrder()) << LastBox();
        c.put();
        EXPECT_TRUE(SavesAndReopens(*doc, path));
        EXPECT_EQ(std::fabs(c.reopened()), inches10);
    }

    // 150 inches off no project reaches, nor a cutter of no width (as a
    // settings file someone edited gives it): the save names it and leaves
    // the project that was saved as it was.
    const std::vector<std::uint8_t> saved = ReadBytes(path);
    struct Beyond {
        const char* what;
        std::function<void()> put, takeBack;
        std::string named;
    } beyond[] = {
        {"copper 150 inches off", [&] { AddTrack(doc->m_TrackList, 0, 150000, 1000, 151000, 1000, 10); },
         [&] { doc->m_TrackList.pop_back(); },
         "a track at (150.000, 1.000) in to (151.000, 1.000) in, 0.010 in wide"},
        {"a panel copy laid out 150 inches off",
         [&] {
             auto block = std::make_unique<CLayoutBlock>(0, 0, 400, 300);
             block->m_Centre = CDPoint(150000, 1000);
             doc->m_PanelLayout.m_BlockList.push_back(std::move(block));
         },
         [&] { doc->m_PanelLayout.m_BlockList.pop_back(); },
         "the panel copy of the board at (0.200, 0.150) in, placed at (150.000, 1.000) in"},
        {"a cutter of no width", [&] { doc->m_ToolWidth2 = -20; }, [&] { doc->m_ToolWidth2 = 20; },
         "the cutter T2, -0.020 in wide and " + FormatG(PulsesToMm(24, g_ZPulsesPerMM)) + " mm deep"},
    };
    for (const Beyond& b : beyond) {
        SCOPED_TRACE(b.what);
        b.put();
        EXPECT_EQ(doc->SaveProject(path), 0);
        EXPECT_EQ(LastBox(), WithValues(IDS_PROJECT_BEYOND, {b.named, "100"}));
        EXPECT_TRUE(ReadBytes(path) == saved) << "the project saved before was changed";
        b.takeBack();
    }
}

}  // namespace
