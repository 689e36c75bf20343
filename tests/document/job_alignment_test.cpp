// Jobs loaded as a new user loads them: a fresh settings file and system
// folder, File/New with automatic file handling (the default) and again with
// it off. In both the holes must lie on the pads of every copper side and the
// outline must stand where it stands against the copper; only a drill file
// that nothing can match may say so, once. The made-up jobs always run, the
// jobs of the shared corpus when it is there.
#include "document/velm_doc.h"
#include "platform/paths.h"
#include "platform/program_objects.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "records/track_geometry.h"
#include "resource_ids.h"
#include "settings/default_files.h"
#include "settings/drill_format_dlg.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"
#include "document/fresh_program.h"
#include "document/number_writing.h"
#include "ui/line_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// FILETYPE blocks of the settings file a new system folder starts with.
constexpr int kAnyDialect = -1;
constexpr int kOrcad = 4;
constexpr int kWorkbench = 6;

struct Job {
    const char* name = "";
    std::string component, solder, componentApertures, drill, route;
    int dialect = kAnyDialect;
    const char* dialectName = "";
    // The drill file is in another frame than the copper: only the search
    // of the automatic alignment can put its holes on the pads.
    bool otherFrame = false;
    // Neither the copper's shift nor the search puts the holes on the pads
    // (of a side that lacks most pads, or of a pattern no pad has): the load
    // says so once.
    bool saysNotAligned = false;
    // Slots the load says it drills as rows of holes.
    long slots = 0;
    // A copper file that does not say how its numbers read: the load says
    // which reading it took, as the header that would declare it, and the
    // copper's span in mil.
    const char* copperReading = nullptr;
    double copperWidth = 0.0, copperHeight = 0.0;
    // The drill format's detection on, as the operator may set it.
    bool drillAutoFormat = false;
};

// What one load left.
struct Loaded {
    std::size_t holes = 0;
    int onComponent = -1, onSolder = -1;   // -1: the job has no such side
    bool outline = false;
    CDPoint outlineFromCopper;             // the outline's low corner less the copper's
    std::vector<std::string> said;
    // Every hole with its tool's diameter, in the order of the hole list.
    struct Hole {
        float diameter;
        CDPoint at;
    };
    std::vector<Hole> drilled;
    // The centres of the round pads of each side the job has, as loaded.
    std::vector<CDPoint> pads[2];
};

// The low corner of copper records, by a measure that moves with them.
void Widen(CDPoint& low, const CSideRecords& side)
{
    for (const auto& f : side.flashes) {
        low.x = std::min(low.x, double(f->x) - f->radius);
        low.y = std::min(low.y, double(f->y) - f->radius);
    }
    for (const auto& t : side.tracks)
        if (t->type < 3) {
            low.x = std::min({low.x, double(t->x1), double(t->x2)});
            low.y = std::min({low.y, double(t->y1), double(t->y2)});
        }
}

// The holes whose centre lies inside a pad of `side` or one of its pads'
// strokes.
int HolesOnPads(const CSideRecords& side)
{
    int on = 0;
    for (const auto& tool : g_HoleList)
        for (const auto& hole : tool->holes) {
            bool inside = false;
            for (const auto& f : side.flashes)
                inside = inside || (f->type != 3 &&
                                    std::hypot(f->x - hole->x, f->y - hole->y) <= f->radius);
            for (const CTrackRecord* t : side.references)
                inside = inside || PointInTrack(*t, *hole);
            on += inside ? 1 : 0;
        }
    return on;
}

// What a load says of the slots of `drill` it drills as rows of holes.
std::string SlotsSaid(const std::string& drill, long slots)
{
    char text[1024];
    std::snprintf(text, sizeof text, LoadResString(IDS_DRILL_SLOTS_AS_ROWS).c_str(), drill.c_str(),
                  slots);
    return text;
}

// The job through File/New with a settings file and system folder never
// used before.
Loaded LoadFresh(const Job& job, int fileAuto, const std::string& folder)
{
    Loaded result;
    auto doc = FreshProgramIn(folder);
    g_FileAuto = fileAuto;
    if (job.drillAutoFormat)
        g_DrillFormatDlg.dAutoFormat = 1;
    if (job.dialect != kAnyDialect) {
        g_ApertureFormat = job.dialect;
        g_CadDialect = job.dialectName;
    }
    g_ComponentGerberFile = job.component;
    g_SolderGerberFile = job.solder;
    g_ComponentApertureFile = job.componentApertures;
    g_DrillFile = job.drill;
    g_RouteFile = job.route;
    const std::size_t before = TestHost().Boxes().size();
    EXPECT_TRUE(doc->LoadWorkOrder());
    for (std::size_t i = before; i < TestHost().Boxes().size(); ++i)
        result.said.push_back(TestHost().Boxes()[i].text);

    for (const auto& tool : g_HoleList) {
        result.holes += tool->holes.size();
        for (const auto& hole : tool->holes)
            result.drilled.push_back({tool->diameter, *hole});
    }
    CDPoint copper(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    for (int side : {0, 1}) {
        if (!(side == 0 ? g_HasComponentSide : g_HasSolderSide))
            continue;
        CSideRecords records;
        EXPECT_EQ(CVelmDoc::ReadTempFile(side == 0 ? "top.tmp" : "bot.tmp", records), 1);
        (side == 0 ? result.onComponent : result.onSolder) = HolesOnPads(records);
        for (const auto& f : records.flashes)
            if (f->type != 3)
                result.pads[side].emplace_back(f->x, f->y);
        Widen(copper, records);
    }
    if (const CNamedLayer* route = doc->FindNamedLayer("route"); route && !route->tracks.empty()) {
        CSideRecords outline;
        for (const auto& t : route->tracks)
            outline.tracks.push_back(std::make_unique<CTrackRecord>(*t));
        CDPoint low(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
        Widen(low, outline);
        result.outline = true;
        result.outlineFromCopper = low - copper;
    }
    return result;
}

// ---- made-up jobs: inch Gerber of format 2.3 (digits are mil), an inch
// drill file with decimal points ----

std::string Write(const std::string& name, const std::string& text)
{
    const std::string path = JoinPath(TestDir(), name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct Point {
    int x, y;
};

// A side of 60 mil round pads at `pads` and strokes `tracks` (pairs of ends).
std::string Side(const std::string& name, const std::vector<Point>& pads,
                 const std::vector<std::pair<Point, Point>>& tracks = {})
{
    std::ostringstream body;
    body << "%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.060*%\n%ADD11C,0.010*%\nD10*\n";
    for (const Point& p : pads)
        body << "X" << p.x << "Y" << p.y << "D03*\n";
    body << "D11*\n";
    for (const auto& [a, b] : tracks)
        body << "X" << a.x << "Y" << a.y << "D02*\nX" << b.x << "Y" << b.y << "D01*\n";
    body << "M02*\n";
    return Write(name, body.str());
}

std::string Drill(const std::string& name, const std::vector<Point>& holes, Point offset)
{
    std::ostringstream text;
    text << "M48\nINCH\nT1C0.035\n%\nG90\nG05\nT1\n" << std::fixed << std::setprecision(3);
    for (const Point& h : holes)
        text << "X" << (h.x + offset.x) / 1000.0 << "Y" << (h.y + offset.y) / 1000.0 << "\n";
    text << "M30\n";
    return Write(name, text.str());
}

std::string Outline(const std::string& name, Point low, Point high)
{
    std::ostringstream body;
    body << "%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\n"
         << "X" << low.x << "Y" << low.y << "D02*\n"
         << "X" << high.x << "Y" << low.y << "D01*\n"
         << "X" << high.x << "Y" << high.y << "D01*\n"
         << "X" << low.x << "Y" << high.y << "D01*\n"
         << "X" << low.x << "Y" << low.y << "D01*\nM02*\n";
    return Write(name, body.str());
}

// Through-hole pads of a made-up board, on both sides, in a pattern of no
// symmetry (a grid would match itself shifted).
std::vector<Point> ThroughHoles()
{
    std::vector<Point> pads;
    for (int i = 0; i < 12; ++i)
        pads.push_back({3000 + 100 * i, 2000 + (i * i * 37) % 500});
    for (int i = 0; i < 6; ++i)
        pads.push_back({3300 + 250 * i, 3100 - 90 * i});
    return pads;
}

Job MakeJob(const char* name, std::string component, std::string solder, std::string drill,
            std::string route)
{
    Job job;
    job.name = name;
    job.component = std::move(component);
    job.solder = std::move(solder);
    job.drill = std::move(drill);
    job.route = std::move(route);
    return job;
}

std::vector<Job> MadeUpJobs()
{
    const std::vector<Point> pads = ThroughHoles();
    // The component side's copper reaches past the board edge to the lower
    // left (a logo) and has a lone round pad beyond the solder side's top
    // right corner; the route is the board edge, inside that copper.
    std::vector<Point> component = pads;
    component.push_back({4700, 3600});
    const std::vector<std::pair<Point, Point>> logo = {{{2000, 1200}, {2600, 1200}},
                                                        {{2000, 1200}, {2000, 1700}}};
    std::vector<Job> jobs;
    jobs.push_back(MakeJob("made up: copper past the outline", Side("past-top.gbr", component, logo),
                           Side("past-bot.gbr", pads, {{{3000, 2000}, {3500, 2100}}}),
                           Drill("past.drl", pads, {0, 0}),
                           Outline("past-edge.gbr", {2800, 1800}, {4600, 3500})));
    // The solder side's lone pad near its top right corner, which the
    // component side lacks: the sides share every other pad and stay.
    std::vector<Point> loneCorner = pads;
    loneCorner.push_back({4700, 3600});
    jobs.push_back(MakeJob("made up: a lone corner pad on the solder side",
                           Side("lone-top.gbr", pads), Side("lone-bot.gbr", loneCorner),
                           Drill("lone.drl", pads, {0, 0}), ""));
    jobs.push_back(MakeJob("made up: drill file in another frame", Side("frame-top.gbr", pads),
                           Side("frame-bot.gbr", pads), Drill("frame.drl", pads, {-2750, 1234}),
                           Outline("frame-edge.gbr", {2900, 1900}, {4700, 3300})));
    jobs.back().otherFrame = true;
    // Holes of a pattern the pads do not have, nowhere near them.
    std::vector<Point> stray;
    for (int i = 0; i < 10; ++i)
        stray.push_back({5200 + 170 * i, 900 + (i * 53) % 310});
    jobs.push_back(MakeJob("made up: holes that match nothing", Side("stray-top.gbr", pads),
                           Side("stray-bot.gbr", pads), Drill("stray.drl", stray, {0, 0}), ""));
    jobs.back().saysNotAligned = true;
    return jobs;
}

std::vector<Job> CorpusJobs()
{
    auto c = [](const std::string& relative) { return CorpusPath(relative); };
    const std::string d1 = "boards/D1MiniGSR/D1MiniGSR-";
    const std::string ex = "boards/example_board_new_default/example_board-";
    const std::string mv = "boards/multivibrator/multivibrator";
    const std::string pc = "boards/project-controller/project-controller";
    const std::string hb = "gerbv-examples/hellboard/hellboard.";
    const std::string oc = "gerbv-examples/orcad/";
    std::vector<Job> jobs = {
        MakeJob("D1MiniGSR", c(d1 + "F_Cu.gbr"), c(d1 + "B_Cu.gbr"), c(d1 + "PTH.drl"),
                c(d1 + "Edge_Cuts.gbr")),
        MakeJob("example_board_new_default", c(ex + "F.Cu.gbr"), c(ex + "B.Cu.gbr"),
                c(ex + "PTH.drl"), c(ex + "Edge.Cuts.gbr")),
        MakeJob("multivibrator", "", c(mv + "-B.Cu.gbr"), c(mv + ".drl"), c(mv + "-Edge.Cuts.gbr")),
        MakeJob("project-controller", "", c(pc + "-B_Cu.gbr"), c(pc + ".drl"),
                c(pc + "-Edge_Cuts.gbr")),
        MakeJob("hellboard", c(hb + "front.gbr"), c(hb + "back.gbr"), c(hb + "plated-drill.cnc"), ""),
        MakeJob("orcad", c(oc + "rs232_cm.top"), c(oc + "rs232_cm.bot"), c(oc + "thruhole.tap"), ""),
        MakeJob("ekf", c("gerbv-examples/ekf/l1.off"), "", "", ""),
    };
    // Three oval holes, drilled as rows of holes along their pads.
    jobs[2].slots = 3;
    // Most pads of this board are not on the side the corpus has.
    jobs[3].saysNotAligned = true;
    // The aperture dialect an operator picks for these in the work order.
    jobs[5].dialect = kOrcad;
    jobs[5].dialectName = "ORCAD";
    jobs[6].componentApertures = c("gerbv-examples/ekf/ekf.gap");
    jobs[6].dialect = kWorkbench;
    jobs[6].dialectName = "WORKBENCH";
    // An RS-274D plot: 7.8 by 5.4 inches in format 2.3.
    jobs[6].copperReading = "%FSLAX23Y23*%%MOIN*%";
    jobs[6].copperWidth = 7772.0;
    jobs[6].copperHeight = 5422.0;
    return jobs;
}

std::string Count(int on, std::size_t holes)
{
    return on < 0 ? "-" : std::to_string(on) + "/" + std::to_string(holes);
}

std::string Said(const std::vector<std::string>& said)
{
    if (said.empty())
        return "nothing";
    std::string text;
    for (const std::string& s : said)
        text += (text.empty() ? "" : " | ") + s.substr(0, s.find('\n'));
    return std::to_string(said.size()) + ": " + text;
}

// Loads `job` both ways, checks what the loads left and adds its row to
// `table`.
void CheckJob(const Job& job, int& load, std::string& table)
{
    SCOPED_TRACE(job.name);
    Loaded automatic = LoadFresh(job, 1, JoinPath(TestDir(), "load" + std::to_string(++load)));
    Loaded plain = LoadFresh(job, 0, JoinPath(TestDir(), "load" + std::to_string(++load)));
    // Each load tells of the slots and of the copper's reading once.
    for (Loaded* loaded : {&automatic, &plain}) {
        if (job.slots > 0) {
            auto slots = std::find(loaded->said.begin(), loaded->said.end(),
                                   SlotsSaid(job.drill, job.slots));
            ASSERT_NE(slots, loaded->said.end()) << Said(loaded->said);
            loaded->said.erase(slots);
        }
        if (job.copperReading) {
            auto reading = std::find(loaded->said.begin(), loaded->said.end(),
                                     FormatResText(IDS_GERBER_READ_AS, job.component.c_str(), job.copperReading,
                                                   job.copperWidth, job.copperHeight));
            ASSERT_NE(reading, loaded->said.end()) << Said(loaded->said);
            loaded->said.erase(reading);
        }
    }

    ASSERT_EQ(automatic.holes, plain.holes);
    const int all = int(automatic.holes);
    for (auto [onAutomatic, onPlain] : {std::pair{automatic.onComponent, plain.onComponent},
                                        std::pair{automatic.onSolder, plain.onSolder}}) {
        if (job.otherFrame) {
            EXPECT_EQ(onAutomatic, all);
            EXPECT_EQ(onPlain, 0);
        } else {
            // The holes stand against the copper as the files have them.
            EXPECT_EQ(onAutomatic, onPlain);
        }
    }
    ASSERT_EQ(automatic.outline, plain.outline);
    if (automatic.outline) {
        EXPECT_NEAR(automatic.outlineFromCopper.x, plain.outlineFromCopper.x, 1.0);
        EXPECT_NEAR(automatic.outlineFromCopper.y, plain.outlineFromCopper.y, 1.0);
    }
    EXPECT_TRUE(plain.said.empty()) << Said(plain.said);
    if (job.saysNotAligned) {
        // Once, with what was tried: the holes on pads with the copper's
        // shift, and no shift found.
        const int onPads = automatic.onComponent < 0   ? automatic.onSolder
                           : automatic.onSolder < 0    ? automatic.onComponent
                                                       : std::min(automatic.onComponent,
                                                                  automatic.onSolder);
        char expected[512];
        std::snprintf(expected, sizeof expected, LoadResString(IDS_DRILLS_NOT_ALIGNED).c_str(),
                      onPads, all);
        ASSERT_EQ(automatic.said.size(), 1u) << Said(automatic.said);
        EXPECT_EQ(automatic.said[0], expected);
    } else {
        EXPECT_TRUE(automatic.said.empty()) << Said(automatic.said);
    }

    auto outline = [](const Loaded& l) {
        char text[64];
        if (!l.outline)
            return std::string("none");
        std::snprintf(text, sizeof text, "(%.1f, %.1f)", l.outlineFromCopper.x, l.outlineFromCopper.y);
        return std::string(text);
    };
    char row[1024];
    std::snprintf(row, sizeof row, "%s | %zu | %s, %s | %s, %s | %s | %s | %s | %s\n", job.name,
                  automatic.holes, Count(automatic.onComponent, automatic.holes).c_str(),
                  Count(automatic.onSolder, automatic.holes).c_str(),
                  Count(plain.onComponent, plain.holes).c_str(),
                  Count(plain.onSolder, plain.holes).c_str(), outline(automatic).c_str(),
                  outline(plain).c_str(), Said(automatic.said).c_str(), Said(plain.said).c_str());
    table += row;
}

void PrintTable(const std::string& rows)
{
    std::printf("\njob | holes | on pads, automatic (component, solder) | on pads, plain | outline - "
                "copper, automatic | outline - copper, plain | said, automatic | said, plain\n%s",
                rows.c_str());
}

}  // namespace

TEST(JobAlignment, MadeUpJobsOfCopperPastTheOutlineAndDrillsInAnotherFrame)
{
    std::string rows;
    int load = 0;
    for (const Job& job : MadeUpJobs())
        CheckJob(job, load, rows);
    PrintTable(rows);
}

// A drill file that names neither its unit nor its zeros, its fields inch
// 2.4 with the leading zeros left out (3000 mil is X30000). The format a
// fresh settings file stores leaves out the trailing zeros instead: read so,
// the holes stand ten times too far apart. The format detected from the file
// puts them on the pads, and nothing is said; holes that match nothing in
// either format keep the stored reading, and the load says so once.
TEST(JobAlignment, AnUndeclaredDrillFormatIsDetectedWhenTheStoredOneMissesThePads)
{
    // Two rows of a chip and a connector, in drilling order.
    std::vector<Point> pads;
    for (int row : {2000, 2300})
        for (int i = 0; i < 8; ++i)
            pads.push_back({3000 + 100 * i, row});
    for (int i = 0; i < 5; ++i)
        pads.push_back({4500, 2000 + 100 * i});
    auto undeclared = [](const std::string& name, const std::vector<Point>& holes) {
        std::ostringstream text;
        text << "M48\nT1C0.035\n%\nT1\n";
        for (const Point& h : holes)
            text << "X" << h.x * 10 << "Y" << h.y * 10 << "\n";
        text << "M30\n";
        return Write(name, text.str());
    };
    std::vector<Point> stray;
    for (int i = 0; i < 10; ++i)
        stray.push_back({5200 + 170 * i, 900 + (i * 53) % 310});

    struct Case {
        const char* name;
        std::vector<Point> holes;
        bool onPads;
    };
    const Case cases[] = {{"holes of the pads", pads, true},
                          {"holes that match nothing", stray, false}};
    int load = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Job job = MakeJob(c.name, Side("undeclared-top.gbr", pads),
                                Side("undeclared-bot.gbr", pads),
                                undeclared("undeclared.drl", c.holes), "");
        const Loaded loaded =
            LoadFresh(job, 1, JoinPath(TestDir(), "undeclared" + std::to_string(++load)));
        ASSERT_EQ(loaded.holes, c.holes.size());
        const CDrillFormatDlg& format = g_DrillFormatDlg;
        if (c.onPads) {
            EXPECT_TRUE(loaded.said.empty()) << Said(loaded.said);
            EXPECT_EQ(loaded.onComponent, int(c.holes.size()));
            EXPECT_EQ(loaded.onSolder, int(c.holes.size()));
            EXPECT_EQ(format.dZeroSup, 0);
            EXPECT_NEAR(loaded.drilled[0].diameter, 35.0f, 0.01);
        } else {
            char expected[512];
            std::snprintf(expected, sizeof expected,
                          LoadResString(IDS_DRILLS_NOT_ALIGNED).c_str(),
                          std::min(loaded.onComponent, loaded.onSolder), int(c.holes.size()));
            ASSERT_EQ(loaded.said.size(), 1u) << Said(loaded.said);
            EXPECT_EQ(loaded.said[0], expected);
            // The stored format and its reading stay: the first hole ten
            // times as far from the second as the file means.
            EXPECT_EQ(format.dZeroSup, 1);
            EXPECT_EQ(format.dUnitInt, 2);
            EXPECT_EQ(format.dUnitDec, 4);
            EXPECT_NEAR(loaded.drilled[1].at.x - loaded.drilled[0].at.x, 1700.0, 0.01);
        }
        EXPECT_EQ(format.dAutoFormat, 0);
    }
}

TEST(JobAlignment, EveryCorpusJobKeepsItsHolesOnThePadsAndItsOutline)
{
    if (CorpusPath("boards").empty())
        GTEST_SKIP() << "no corpus";
    std::string rows;
    int load = 0;
    for (const Job& job : CorpusJobs())
        CheckJob(job, load, rows);
    PrintTable(rows);
}

// ---- drill files as CAD tools write them, each loaded beside copper with a
// pad where each of its holes belongs ----

namespace {

using Writing = NumberWriting;

// What each hole of a load must be: on a pad centre of every side within a
// mil, of the diameter within a mil, one hole for each pad.
void ExpectHolesOnPadCentres(const Loaded& loaded, std::size_t holes, float diameter)
{
    ASSERT_EQ(loaded.holes, holes);
    for (const Loaded::Hole& hole : loaded.drilled) {
        EXPECT_NEAR(hole.diameter, diameter, 1.0);
        for (const auto& pads : loaded.pads) {
            double nearest = std::numeric_limits<double>::max();
            for (const CDPoint& pad : pads)
                nearest = std::min(nearest, std::hypot(pad.x - hole.at.x, pad.y - hole.at.y));
            EXPECT_LT(nearest, 1.0) << hole.at.x << ", " << hole.at.y;
        }
    }
}

}  // namespace

TEST(JobAlignment, DrillFileConstructsLandOnTheirPads)
{
    const std::vector<Point> pads = ThroughHoles();
    auto body = [&](const Writing& w, const std::string& first = "") {
        std::string text = first;
        for (std::size_t i = first.empty() ? 0 : 1; i < pads.size(); ++i)
            text += w.XY(pads[i].x, pads[i].y) + "\n";
        return text + "M30\n";
    };
    Writing inch23{false, 2, 3, Zeros::Leading, false};
    Writing metric44{true, 4, 4, Zeros::Trailing, false};
    Writing inch44{false, 4, 4, Zeros::None, false};
    Writing inch35{false, 3, 5, Zeros::None, false};
    Writing mmPoints{true, 3, 3, Zeros::None, true};
    Writing inch24{false, 2, 4, Zeros::Leading, false};
    // Incremental: each hole a step from the last, with decimal points.
    std::string steps = "X" + Decimal(pads[0].x / 1000.0, 3) + "Y" + Decimal(pads[0].y / 1000.0, 3) + "\n";
    for (std::size_t i = 1; i < pads.size(); ++i)
        steps += "X" + Decimal((pads[i].x - pads[i - 1].x) / 1000.0, 3) + "Y" +
                 Decimal((pads[i].y - pads[i - 1].y) / 1000.0, 3) + "\n";

    struct Case {
        const char* name;
        std::string drill;
        float diameter;
    };
    const Case cases[] = {
        {"digits from a FILE_FORMAT comment beside INCH,TZ",
         "M48\n;FILE_FORMAT=2:3\nINCH,TZ\nT1C0.035\n%\nT1\n" + body(inch23), 35.0f},
        {"METRIC,LZ and FILE_FORMAT 4:4, trailing zeros left out",
         "M48\n;FILE_FORMAT=4:4\nMETRIC,LZ\nT1C0.889\n%\nT1\n" + body(metric44), 35.0f},
        {"INCH,LZ with 8-digit fields and no digits",
         "M48\nINCH,LZ\nT1C0.035\n%\nT1\n" + body(inch44), 35.0f},
        {"no header, fields of 3:5 with both zeros",
         "%\nG90\nT01C0.0350\n" + body(inch35), 35.0f},
        {"tool table before the unit", "M48\nT01C.889\n%\nM71\nT01\n" + body(mmPoints), 35.0f},
        {"incremental coordinates", "M48\nINCH,TZ\nICI,ON\nT1C0.035\n%\nT1\n" + steps + "M30\n", 35.0f},
        {"tool select with the first hole",
         "M48\nINCH,TZ\nT1C0.035\n%\n" + body(inch24, "T1" + inch24.XY(pads[0].x, pads[0].y) + "\n"), 35.0f},
        {"tool number beyond 99", "M48\nINCH,TZ\nT100C0.035\n%\nT100\n" + body(inch24), 35.0f},
    };
    int load = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Job job = MakeJob(c.name, Side("construct-top.gbr", pads),
                                Side("construct-bot.gbr", pads), Write("construct.drl", c.drill), "");
        const Loaded loaded =
            LoadFresh(job, 1, JoinPath(TestDir(), "construct" + std::to_string(++load)));
        EXPECT_TRUE(loaded.said.empty()) << Said(loaded.said);
        ExpectHolesOnPadCentres(loaded, pads.size(), c.diameter);
    }
}

// A slot, routed as one CAD tool writes oval holes or drilled with G85, is
// drilled as a row of holes along its whole length, no further apart than a
// third of the diameter; the load says once how many slots it made rows of.
// The slot's copper is what CAD tools draw there: an oval or a rectangular
// pad, a track, a region. Wherever the row lies on that copper the holes
// are in register, and nothing else is said, also of a drill file in
// another frame than the copper.
TEST(JobAlignment, SlotsAreDrilledAsRowsOfHolesWithoutAWeb)
{
    const std::vector<Point> pads = {{3000, 2000}, {3400, 2300}, {3800, 2000}};
    const Point from{3000, 2600}, to{3500, 2600};   // the slot's ends
    // The round pads and, round the slot, its copper.
    auto side = [&](const std::string& slotCopper) {
        std::ostringstream text;
        text << "%FSLAX23Y23*%\n%MOIN*%\n%ADD10C,0.060*%\n%ADD11C,0.050*%\n"
                "%ADD12O,0.560X0.060*%\n%ADD13R,0.560X0.060*%\nD10*\n";
        for (const Point& p : pads)
            text << "X" << p.x << "Y" << p.y << "D03*\n";
        return text.str() + slotCopper + "M02*\n";
    };
    const std::string middle = "X" + std::to_string((from.x + to.x) / 2) + "Y" + std::to_string(from.y);
    const std::string ends = "X" + std::to_string(from.x) + "Y" + std::to_string(from.y) + "D02*\nX" +
                             std::to_string(to.x) + "Y" + std::to_string(to.y) + "D01*\n";
    struct Copper {
        const char* name;
        std::string gerber;
    };
    const Copper coppers[] = {
        {"oval pad", "D12*\n" + middle + "D03*\n"},
        {"rectangular pad", "D13*\n" + middle + "D03*\n"},
        {"track", "D11*\n" + ends},
        {"region", "G36*\nX2970Y2570D02*\nX3530Y2570D01*\nX3530Y2630D01*\nX2970Y2630D01*\n"
                   "X2970Y2570D01*\nG37*\n"},
    };
    auto mm = [](int mil) { return Decimal(mil * 0.0254, 4); };
    auto drill = [&](bool g85, Point offset) {
        auto at = [&](const Point& p) { return "X" + mm(p.x + offset.x) + "Y" + mm(p.y + offset.y); };
        std::string text = "M48\nMETRIC\nT1C1.000\n%\nG90\n" + std::string(g85 ? "" : "G05\n") + "T1\n";
        for (const Point& p : pads)
            text += at(p) + "\n";
        if (g85)
            return text + at(from) + "G85" + at(to) + "\nM30\n";
        return text + "G00" + at(from) + "\nM15\nG01" + at(to) + "\nM16\nG05\nM30\n";
    };
    struct Case {
        std::string name;
        std::string drill;
        const Copper* copper;
    };
    std::vector<Case> cases;
    for (const Copper& copper : coppers) {
        cases.push_back({std::string("routed slot on ") + copper.name, drill(false, {0, 0}), &copper});
        cases.push_back({std::string("G85 slot on ") + copper.name, drill(true, {0, 0}), &copper});
    }
    cases.push_back({"routed slot on a track, drill file in another frame", drill(false, {-2750, 1234}),
                     &coppers[2]});
    const float diameter = 1000.0f / 25.4f;
    int load = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Job job = MakeJob(c.name.c_str(), Write("slot-top.gbr", side(c.copper->gerber)),
                                Write("slot-bot.gbr", side(c.copper->gerber)),
                                Write("slot.drl", c.drill), "");
        const Loaded loaded = LoadFresh(job, 1, JoinPath(TestDir(), "slot" + std::to_string(++load)));
        ASSERT_EQ(loaded.said.size(), 1u) << Said(loaded.said);
        EXPECT_EQ(loaded.said[0], SlotsSaid(job.drill, 1));
        // Where the load put the copper: its pads against the written ones.
        CDPoint lowLoaded(1e9, 1e9), lowWritten(1e9, 1e9);
        for (const CDPoint& p : loaded.pads[0])
            lowLoaded = CDPoint(std::min(lowLoaded.x, p.x), std::min(lowLoaded.y, p.y));
        for (const Point& p : pads)
            lowWritten = CDPoint(std::min<double>(lowWritten.x, p.x), std::min<double>(lowWritten.y, p.y));
        const CDPoint origin = lowLoaded - lowWritten;
        // Each lone hole on its pad's centre, the row from one end to the other.
        std::vector<double> along;
        std::vector<Point> lone;
        for (const Loaded::Hole& hole : loaded.drilled) {
            EXPECT_NEAR(hole.diameter, diameter, 1.0);
            const CDPoint at = hole.at - origin;
            if (std::fabs(at.y - from.y) < 1.0) {
                along.push_back(at.x);
                continue;
            }
            for (const Point& p : pads)
                if (std::hypot(at.x - p.x, at.y - p.y) < 1.0)
                    lone.push_back(p);
        }
        EXPECT_EQ(lone.size(), pads.size());
        EXPECT_EQ(loaded.holes - along.size(), pads.size());
        std::sort(along.begin(), along.end());
        ASSERT_GE(along.size(), 2u);
        EXPECT_NEAR(along.front(), from.x, 1.0);
        EXPECT_NEAR(along.back(), to.x, 1.0);
        EXPECT_EQ(long(along.size()), 1 + long(std::ceil((to.x - from.x) / (diameter / 3.0))));
        for (std::size_t i = 1; i < along.size(); ++i)
            EXPECT_LE(along[i] - along[i - 1], diameter / 3.0 + 0.01);
    }
}

// A drill file alone, with no copper to align its holes to, that does not
// say how its coordinates read: 8-digit fields under a unit line that brings
// 6, or no header at all. Read as the settings fill in the rest, its holes
// come out at a hundredth or a tenth of the board, running into each other.
// The one reading that puts them on a 50-mil grid inside a machine table is
// taken; when several readings do (a board small enough that ten times it
// fits a table too), or the reading as set already could be a board (no
// holes running into each other: a small board on a 5-mil grid, which ten
// times its size would put on the grid), that one stays. Either way the load names the file, the reading and the span
// of the holes; a file that declares its reading is read as it says,
// without a word.
TEST(JobAlignment, ADrillFileAloneIsReadWhereItsHolesLieOnAGrid)
{
    // On a 100- and 50-mil grid, 2200 x 400 mil: ten times that fits no
    // machine table.
    std::vector<Point> board;
    for (int i = 0; i < 12; ++i)
        board.push_back({1000 + 200 * i, 2000 + 50 * ((i * 7) % 9)});
    // 800 x 400 mil: ten times that fits a table.
    std::vector<Point> small;
    for (int i = 0; i < 9; ++i)
        small.push_back({1000 + 100 * i, 2000 + 50 * ((i * 7) % 9)});
    // About an inch, on a 5-mil grid: read right as set, though ten times
    // its size would put it on the 50-mil grid inside a table.
    const std::vector<Point> offGrid = {{225, 230}, {240, 385}, {310, 410}, {340, 235}, {420, 260},
                                        {450, 600}, {455, 395}, {515, 260}, {635, 435}, {1000, 220},
                                        {1000, 320}, {1000, 420}, {1000, 520}};
    // Mounting holes on a 6-inch board, on the 50-mil grid, not the 100.
    const std::vector<Point> sparse = {{1050, 1000}, {7050, 1000}, {1000, 7050}, {7000, 7000},
                                       {4050, 4000}};
    auto drill = [](const std::string& header, const Writing& w, const std::vector<Point>& holes) {
        std::string text = header;
        for (const Point& h : holes)
            text += w.XY(h.x, h.y) + "\n";
        return text + "M30\n";
    };
    const Writing inch44{false, 4, 4, Zeros::None, false};
    const Writing inch35{false, 3, 5, Zeros::None, false};
    const Writing inch24{false, 2, 4, Zeros::Trailing, false};
    const std::string lz = "M48\nINCH,LZ\nT1C0.035\n%\nT1\n";
    const std::string none = "%\nG90\nT01C0.0350\n";
    struct Case {
        const char* name;
        std::string drill;
        std::vector<Point> holes;
        double scale;            // of the holes as loaded to the board
        unsigned said;           // 0: nothing
        const char* header;      // the reading the message names
    };
    const Case cases[] = {
        {"INCH,LZ with 8-digit fields", drill(lz, inch44, board), board, 1.0, IDS_DRILL_READ_ON_GRID,
         "INCH,LZ ;FILE_FORMAT=4:4"},
        {"no header, fields of 3:5", drill(none, inch35, board), board, 1.0, IDS_DRILL_READ_ON_GRID,
         "INCH,TZ ;FILE_FORMAT=3:5"},
        {"no header, fields the settings read right", drill(none, inch24, board), board, 1.0,
         IDS_DRILL_READ_AS_SET, "INCH,LZ ;FILE_FORMAT=2:4"},
        {"no header, a small board off the grid the settings read right",
         drill(none, Writing{false, 2, 4, Zeros::None, false}, offGrid),
         offGrid, 1.0, IDS_DRILL_READ_AS_SET, "INCH,LZ ;FILE_FORMAT=2:4"},
        {"no header, a board that fits a table ten times its size", drill(none, inch35, small),
         small, 0.1, IDS_DRILL_READ_AS_SET, "INCH,LZ ;FILE_FORMAT=2:6"},
        {"INCH,LZ with its 6-digit fields", drill(lz, Writing{false, 2, 4, Zeros::None, false}, board),
         board, 1.0, 0, ""},
        // Read 2.6 its holes are a board of 60 mil, apart and off the grid.
        {"no header, a sparse board of 4:4 fields", drill(none, inch44, sparse), sparse, 1.0,
         IDS_DRILL_READ_ON_GRID, "INCH,TZ ;FILE_FORMAT=4:4"},
    };
    int load = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Job job = MakeJob(c.name, "", "", Write("alone.drl", c.drill), "");
        const Loaded loaded = LoadFresh(job, 1, JoinPath(TestDir(), "alone" + std::to_string(++load)));
        ASSERT_EQ(loaded.holes, c.holes.size());
        for (std::size_t i = 0; i < c.holes.size(); ++i) {
            EXPECT_NEAR(loaded.drilled[i].at.x, c.holes[i].x * c.scale, 1.0) << i;
            EXPECT_NEAR(loaded.drilled[i].at.y, c.holes[i].y * c.scale, 1.0) << i;
            EXPECT_NEAR(loaded.drilled[i].diameter, 35.0f, 0.01);
        }
        if (!c.said) {
            EXPECT_TRUE(loaded.said.empty()) << Said(loaded.said);
            continue;
        }
        double spanX = 0.0, spanY = 0.0;
        for (const Point& h : c.holes)
            for (const Point& k : c.holes) {
                spanX = std::max(spanX, (h.x - k.x) * c.scale);
                spanY = std::max(spanY, (h.y - k.y) * c.scale);
            }
        char expected[1024];
        std::snprintf(expected, sizeof expected, LoadResString(c.said).c_str(), job.drill.c_str(),
                      c.header, spanX, spanY);
        ASSERT_EQ(loaded.said.size(), 1u) << Said(loaded.said);
        EXPECT_EQ(loaded.said[0], expected);
    }
}

// A header that declares how the numbers are written over numbers written
// otherwise (INCH,TZ over fields that keep their leading zeros): read as
// declared the holes make a board of a few mil that lands on no pad. Alone,
// the reading that puts them on a board's grid is taken; beside copper, the
// one that puts them on the pads; either way the operator is told what was
// declared and what was found. Holes that no reading makes a board are
// read as declared, and the operator is told so.
TEST(JobAlignment, ADeclaredFormatIsJudgedLikeAnyReading)
{
    std::vector<Point> board;
    for (int i = 0; i < 12; ++i)
        board.push_back({1000 + 200 * i, 2000 + 50 * ((i * 7) % 9)});
    // Overlapping holes off every grid at any scale a reading gives.
    std::vector<Point> crowd;
    for (int i = 0; i < 12; ++i)
        crowd.push_back({1003 + 7 * i, 1001 + 3 * i});
    auto drill = [](const std::string& name, const std::vector<Point>& holes) {
        const Writing keptLeading{false, 2, 4, Zeros::Trailing, false};
        std::string text = "M48\nINCH,TZ\nT1C0.035\n%\nT1\n";
        for (const Point& h : holes)
            text += keptLeading.XY(h.x, h.y) + "\n";
        return Write(name, text + "M30\n");
    };
    const std::string said = LoadResString(IDS_DRILL_DECLARED_READ_ON_GRID);
    struct Case {
        const char* name;
        Job job;
        std::vector<Point> holes;
        const char* message;   // how the one message begins, after the path
        bool onPads;
    };
    const Case cases[] = {
        {"alone", MakeJob("alone", "", "", drill("declared.drl", board), ""), board,
         " 宣告為 INCH,TZ, 但依此讀取的鑽孔點不像電路板: ", false},
        {"beside copper",
         MakeJob("copper", Side("declared-top.gbr", board), Side("declared-bot.gbr", board),
                 drill("declared-copper.drl", board), ""),
         board, " 宣告為 INCH,TZ, 但依此讀取的鑽孔點不在任何焊墊上。", true},
        {"no reading makes a board", MakeJob("crowd", "", "", drill("crowd.drl", crowd), ""), {},
         " 宣告為 INCH,TZ, 但依此讀取的鑽孔點不像電路板: ", false},
    };
    int load = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded =
            LoadFresh(c.job, 1, JoinPath(TestDir(), "declared" + std::to_string(++load)));
        ASSERT_EQ(loaded.said.size(), 1u) << Said(loaded.said);
        EXPECT_EQ(loaded.said[0].rfind(c.job.drill + c.message, 0), 0u) << loaded.said[0];
        if (c.holes.empty()) {
            EXPECT_NE(loaded.said[0].find("個鑽孔點與其他鑽孔重疊。沒有其他讀法能成為電路板"),
                      std::string::npos);
            continue;
        }
        EXPECT_NE(loaded.said[0].find("INCH,LZ ;FILE_FORMAT=2:"), std::string::npos)
            << loaded.said[0];
        ASSERT_EQ(loaded.holes, c.holes.size());
        if (c.onPads) {
            EXPECT_EQ(loaded.onComponent, int(c.holes.size()));
            EXPECT_EQ(loaded.onSolder, int(c.holes.size()));
            continue;
        }
        for (std::size_t i = 0; i < c.holes.size(); ++i) {
            EXPECT_NEAR(loaded.drilled[i].at.x, c.holes[i].x, 1.0) << i;
            EXPECT_NEAR(loaded.drilled[i].at.y, c.holes[i].y, 1.0) << i;
        }
    }
}

// Random drill files in every header style these loads meet, each beside
// copper with a pad where each of its holes belongs: a unit line with and
// without a FILE_FORMAT comment (either zero mode, 2:3 to 4:4 digits), no
// header at all, a tool table before a late M71, a header whose tool table
// is only comments. A fixed seed; ORDUNE_DRILL_JOBS sets how many jobs.
TEST(JobAlignment, GeneratedDrillFilesLandOnTheirPads)
{
    const char* count = std::getenv("ORDUNE_DRILL_JOBS");
    const int jobs = count ? std::atoi(count) : 24;
    std::mt19937 random(20261212);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int diameters[] = {24, 28, 32, 35, 40, 47};
    for (int n = 0; n < jobs; ++n) {
        std::vector<Point> pads;
        const int padCount = pick(8, 20);
        while (int(pads.size()) < padCount) {
            const Point p{5 * pick(100, 1200), 5 * pick(100, 800)};
            if (std::all_of(pads.begin(), pads.end(), [&](const Point& q) {
                    return std::abs(p.x - q.x) >= 100 || std::abs(p.y - q.y) >= 100;
                }))
                pads.push_back(p);
        }
        const int diameter = diameters[pick(0, 5)];
        const int style = pick(0, 4);
        Writing w;
        w.metric = pick(0, 1) == 1;
        w.zeros = pick(0, 1) ? Zeros::Leading : Zeros::Trailing;
        const std::string zeros = w.zeros == Zeros::Leading ? "TZ" : "LZ";
        const std::string unit = w.metric ? "METRIC" : "INCH";
        const std::string size = w.metric ? Decimal(diameter * 0.0254, 3) : Decimal(diameter / 1000.0, 4);
        std::string header;
        switch (style) {
        case 0:   // the unit line alone: its unit's usual digits
            w.integer = w.metric ? 3 : 2;
            w.decimals = w.metric ? 3 : 4;
            header = "M48\n" + unit + "," + zeros + "\nT1C" + size + "\n%\nT1\n";
            break;
        case 1:   // digits in a FILE_FORMAT comment
            w.integer = w.metric ? pick(3, 4) : pick(2, 4);
            w.decimals = pick(3, 4);
            header = "M48\n;FILE_FORMAT=" + std::to_string(w.integer) + ":" +
                     std::to_string(w.decimals) + "\n" + unit + "," + zeros + "\nT1C" + size +
                     "\n%\nT1\n";
            break;
        case 2:   // no header: inch digit fields keeping both zeros
            w.metric = false;
            w.zeros = Zeros::None;
            w.integer = pick(2, 4);
            w.decimals = w.integer == 3 ? pick(3, 5) : pick(3, 4);
            header = "%\nG90\nT01C" + Decimal(diameter / 1000.0, 4) + "\n";
            break;
        case 3:   // the tool table before the unit, millimetres with points
            w.metric = true;
            w.points = true;
            header = "M48\nT01C" + Decimal(diameter * 0.0254, 3) + "\n%\nM71\nT01\n";
            break;
        default:  // a tool table of comments, the size given where the tool is used
            w.integer = w.metric ? 3 : 2;
            w.decimals = w.metric ? 3 : 4;
            header = "M48\n;Tool table: T1 " + size + (w.metric ? " mm" : " in") + "\n" + unit +
                     "," + zeros + "\n%\nT1C" + size + "\n";
            break;
        }
        std::string drill = header;
        for (const Point& p : pads)
            drill += w.XY(p.x, p.y) + "\n";
        drill += "M30\n";

        SCOPED_TRACE("job " + std::to_string(n) + ", style " + std::to_string(style) + ":\n" + drill);
        const Job job = MakeJob("generated", Side("generated-top.gbr", pads),
                                Side("generated-bot.gbr", pads), Write("generated.drl", drill), "");
        const Loaded loaded =
            LoadFresh(job, 1, JoinPath(TestDir(), "generated" + std::to_string(n)));
        EXPECT_TRUE(loaded.said.empty()) << Said(loaded.said);
        ExpectHolesOnPadCentres(loaded, pads.size(), float(diameter));
        if (HasFailure())
            break;
    }
}

// A drill file that names no unit, its coordinates and tool sizes decimal
// millimetres. The reading that puts its holes on the pads (or, alone, on a
// board's grid) reads the coordinates as millimetres; the tool sizes are
// the file's too, and read as inch they would be drills of 25 times their
// size, put on the pads without a word.
TEST(JobAlignment, UnitlessMillimetreDrillsKeepTheirSizesInTheReadingTaken)
{
    // Beside copper a board on a 2 mm grid 250 mm out, whose unit the format
    // detection does not find; alone a board on a 50-mil grid.
    std::vector<std::pair<double, double>> besideCopper, alone;
    for (int i = 0; i < 12; ++i) {
        besideCopper.emplace_back(256 + 6 * i, 190 + 2 * ((i * 7) % 9));
        alone.emplace_back((1000 + 200 * i) * 0.0254, (2000 + 50 * ((i * 7) % 9)) * 0.0254);
    }
    struct Case {
        const char* name;
        const std::vector<std::pair<double, double>>& mm;
        bool copper;
    };
    const Case cases[] = {{"beside copper", besideCopper, true}, {"alone", alone, false}};
    int load = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point> board;
        std::string drill = "M48\nT1C0.889\n%\nT1\n";
        for (const auto& [x, y] : c.mm) {
            board.push_back({int(std::lround(x / 0.0254)), int(std::lround(y / 0.0254))});
            drill += "X" + Decimal(x, 3) + "Y" + Decimal(y, 3) + "\n";
        }
        const Job job = MakeJob(c.name, c.copper ? Side("mm-top.gbr", board) : "",
                                c.copper ? Side("mm-bot.gbr", board) : "", Write("mm.drl", drill + "M30\n"), "");
        const Loaded loaded = LoadFresh(job, 1, JoinPath(TestDir(), "unitless" + std::to_string(++load)));
        ASSERT_EQ(loaded.holes, board.size());
        if (c.copper) {
            EXPECT_EQ(loaded.onComponent, int(board.size()));
            EXPECT_EQ(loaded.onSolder, int(board.size()));
        }
        for (const Loaded::Hole& hole : loaded.drilled)
            EXPECT_NEAR(hole.diameter, 35.0f, 0.01);
        // The drill format's size unit stays the operator's.
        EXPECT_EQ(g_DrillFormatDlg.dInchMMSize, 0);
    }
}

// Without automatic file handling the holes stand where the file puts them,
// and the operator aligns them; a file that does not say how its numbers
// read, read so off the pads, is told by its name, as no alignment by hand
// mends a reading of a tenth of the board's size. The same file read right
// by the settings, and a declared file off the pads, load without a word.
TEST(JobAlignment, APlainLoadTellsAnOpenDrillReadingOffThePads)
{
    const std::vector<Point> pads = ThroughHoles();
    auto undeclared = [&](const std::string& name, Zeros zeros) {
        const Writing w{false, 2, 4, zeros, false};
        std::string text = "M48\nT1C0.035\n%\nT1\n";
        for (const Point& p : pads)
            text += w.XY(p.x, p.y) + "\n";
        return Write(name, text + "M30\n");
    };
    struct Case {
        const char* name;
        std::string drill;
        bool told;
    };
    const Case cases[] = {
        // The settings of a fresh file leave out the trailing zeros.
        {"leading zeros left out", undeclared("open-leading.drl", Zeros::Leading), true},
        {"trailing zeros left out", undeclared("open-trailing.drl", Zeros::Trailing), false},
        {"declared, in another frame", Drill("declared-frame.drl", pads, {-2750, 1234}), false},
    };
    int load = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Job job = MakeJob(c.name, Side("plain-top.gbr", pads), Side("plain-bot.gbr", pads), c.drill, "");
        const Loaded loaded = LoadFresh(job, 0, JoinPath(TestDir(), "plain" + std::to_string(++load)));
        ASSERT_EQ(loaded.holes, pads.size());
        if (!c.told) {
            EXPECT_TRUE(loaded.said.empty()) << Said(loaded.said);
            continue;
        }
        ASSERT_EQ(loaded.said.size(), 1u) << Said(loaded.said);
        EXPECT_EQ(loaded.said[0], FormatResText(IDS_DRILL_PLAIN_OFF_PADS, c.drill.c_str(),
                                                "INCH,LZ ;FILE_FORMAT=2:4", 0, int(pads.size())));
    }
}

// A board below and left of the origin, its drill file undeclared inch 2.4
// with the leading zeros left out, read with the drill format's detection
// on. A minus sign stands before every field: the detection that took no
// signed field for evidence kept the zeros of the settings and read the
// digits aligned left, which puts the holes of five-digit fields on their
// pads and the mounting holes within an inch of the origin, of four digits,
// ten times as far out, without a word; the pads cannot tell.
TEST(JobAlignment, ADetectedDrillFormatCountsTheDigitsOfNegativeFields)
{
    // On a 100-mil grid, in a pattern of no symmetry.
    std::vector<Point> pads;
    for (int i = 0; i < 16; ++i)
        pads.push_back({-3000 + 100 * i, -1500 - 100 * ((i * i * 7) % 11)});
    const std::vector<Point> mounts = {{-700, -3300}, {-3300, -800}};
    const Writing w{false, 2, 4, Zeros::Leading, false};
    std::string drill = "M48\nT1C0.035\nT2C0.125\n%\nT1\n";
    for (const Point& p : pads)
        drill += w.XY(p.x, p.y) + "\n";
    drill += "T2\n";
    for (const Point& p : mounts)
        drill += w.XY(p.x, p.y) + "\n";
    Job job = MakeJob("below the origin", Side("negative-top.gbr", pads), Side("negative-bot.gbr", pads),
                      Write("negative.drl", drill + "M30\n"), "");
    job.drillAutoFormat = true;
    for (int fileAuto : {1, 0}) {
        SCOPED_TRACE(fileAuto ? "automatic file handling" : "plain");
        const Loaded loaded = LoadFresh(job, fileAuto, JoinPath(TestDir(), "negative" + std::to_string(fileAuto)));
        EXPECT_TRUE(loaded.said.empty()) << Said(loaded.said);
        ASSERT_EQ(loaded.holes, pads.size() + mounts.size());
        EXPECT_EQ(loaded.onComponent, int(pads.size()));
        // The holes keep their places against each other: the first pad's
        // hole and each mounting hole as far apart as the file means.
        const CDPoint first = loaded.drilled[0].at;
        for (std::size_t m = 0; m < mounts.size(); ++m) {
            const CDPoint at = loaded.drilled[pads.size() + m].at;
            EXPECT_NEAR(at.x - first.x, mounts[m].x - pads[0].x, 1.0) << m;
            EXPECT_NEAR(at.y - first.y, mounts[m].y - pads[0].y, 1.0) << m;
        }
    }
}
