// Whole corpus jobs machined end to end against the controller simulator, on
// both controllers, as `ordune-tool machine` runs them: the record of what
// the simulator cut is compared with the calculated plan (every segment of
// every machined layer once, by its tool, at its depth, in the board's frame;
// every hole once with its drill; nothing else; the outline round the
// board), and in the table's own frame with the physics of the job (the
// holes drilled from one side inside the other side's rings after the board
// is turned; every panel copy the first one moved by its step). Records
// broken on purpose show that each comparison catches what it is for.
// Skips without the corpus.
#include "document/velm_doc.h"
#include "editing/block_layout.h"
#include "machine_record.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "settings/default_files.h"
#include "settings/drill_format_dlg.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/test_paths.h"
#include "view/velm_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPlace = 0.5;  // mil: where a cut or a hole must lie
constexpr double kPhysics = 1.0;  // mil: the turned board's fit

struct CBoardJob {
    const char* name;
    const char* component;
    const char* solder;
    const char* drill;
    const char* route;
    bool drillMM;
};

const CBoardJob kBoards[] = {
    {"d1mini", "boards/D1MiniGSR/D1MiniGSR-F_Cu.gbr", "boards/D1MiniGSR/D1MiniGSR-B_Cu.gbr",
     "boards/D1MiniGSR/D1MiniGSR-PTH.drl", "boards/D1MiniGSR/D1MiniGSR-Edge_Cuts.gbr", true},
    {"example", "boards/example_board_new_default/example_board-F.Cu.gbr",
     "boards/example_board_new_default/example_board-B.Cu.gbr",
     "boards/example_board_new_default/example_board-PTH.drl",
     "boards/example_board_new_default/example_board-Edge.Cuts.gbr", true},
    {"multivibrator", nullptr, "boards/multivibrator/multivibrator-B.Cu.gbr",
     "boards/multivibrator/multivibrator.drl", "boards/multivibrator/multivibrator-Edge.Cuts.gbr",
     true},
    {"controller", nullptr, "boards/project-controller/project-controller-B_Cu.gbr",
     "boards/project-controller/project-controller.drl",
     "boards/project-controller/project-controller-Edge_Cuts.gbr", true},
    {"hellboard", "gerbv-examples/hellboard/hellboard.front.gbr",
     "gerbv-examples/hellboard/hellboard.back.gbr",
     "gerbv-examples/hellboard/hellboard.plated-drill.cnc", nullptr, false},
};

// ---- The plan: what the calculation made, in the board's frame ----

struct CPlanCut {
    double x1, y1, x2, y2;
    bool arc;
    double cx, cy;
    double tool, depth;
    std::string layer;
};

struct CPlanHole {
    double x, y, drill;
};

// The layers the engraving of a side cuts (the working layers shown).
bool Machined(const std::string& name)
{
    for (const char* n : {"T1ISO", "T1MIL", "T2ISO", "T2MIL", "T3MIL"})
        if (name == n)
            return true;
    return false;
}

double ZPulsesPerMil() { return g_ZPulsesPerMM * 0.0254; }

std::vector<CPlanCut> PlanOf(const CVelmDoc& doc, int side)
{
    std::vector<CPlanCut> plan;
    for (const auto& layer : doc.m_PathLayerList) {
        if (layer->side != side || (side != 5 && !Machined(layer->name)))
            continue;
        for (const auto& s : layer->items) {
            if (s->flag != 0)
                continue;
            const bool arc = s->type == 1 || s->type == 2;
            // A layer's depth (Z pulses) goes below the engraving depth.
            const double depth = layer->depth / ZPulsesPerMil() + g_EngraveDepth / 0.0254;
            plan.push_back({s->x1, s->y1, s->x2, s->y2, arc, s->cx, s->cy, layer->size, depth,
                            layer->name});
        }
    }
    return plan;
}

std::vector<CPlanHole> PlanHoles()
{
    std::vector<CPlanHole> holes;
    for (const auto& tool : g_HoleList) {
        if (tool->mode == 0)
            continue;
        for (const auto& p : tool->holes)
            holes.push_back({p->x, p->y, tool->diameter});
    }
    return holes;
}

// ---- Matching, each recorded item used once ----

struct CVerdict {
    int planned = 0, missed = 0, extra = 0, wrongTool = 0, wrongDepth = 0;
    int closing = 0;   // the binary controller's closing moves of arcs
    int tooShort = 0;  // lines of the plan shorter than the tolerance, not moved
    int offCircle = 0; // arcs whose planned end lies off the circle they start on
    std::vector<std::string> examples;
    bool Good() const { return missed == 0 && extra == 0 && wrongTool == 0 && wrongDepth == 0; }
    void Note(const std::string& what)
    {
        if (examples.size() < 6)
            examples.push_back(what);
    }
    std::string Text() const
    {
        std::ostringstream out;
        out << planned << " planned, " << missed << " missed, " << extra << " extra, " << wrongTool
            << " wrong tool, " << wrongDepth << " wrong depth";
        for (const std::string& e : examples)
            out << "\n  " << e;
        return out.str();
    }
};

bool Near(double ax, double ay, double bx, double by, double limit)
{
    return std::fabs(ax - bx) <= limit && std::fabs(ay - by) <= limit;
}

// A grid of the recorded cuts by the mil cell of their start.
class CCutGrid {
public:
    explicit CCutGrid(const std::vector<CMachineCut>& cuts) : m_Cuts(cuts), m_Used(cuts.size(), false)
    {
        for (std::size_t i = 0; i < cuts.size(); ++i)
            m_Cells[Key(cuts[i].x1, cuts[i].y1)].push_back(i);
    }
    // The first unused cut whose start lies near (x, y) and that `fits`.
    template <class Fits>
    const CMachineCut* Take(double x, double y, Fits fits)
    {
        const long cx = std::lround(x), cy = std::lround(y);
        for (long dx = -1; dx <= 1; ++dx)
            for (long dy = -1; dy <= 1; ++dy) {
                auto it = m_Cells.find({cx + dx, cy + dy});
                if (it == m_Cells.end())
                    continue;
                for (std::size_t i : it->second)
                    if (!m_Used[i] && fits(m_Cuts[i])) {
                        m_Used[i] = true;
                        return &m_Cuts[i];
                    }
            }
        return nullptr;
    }
    std::vector<const CMachineCut*> Unused() const
    {
        std::vector<const CMachineCut*> left;
        for (std::size_t i = 0; i < m_Cuts.size(); ++i)
            if (!m_Used[i])
                left.push_back(&m_Cuts[i]);
        return left;
    }

private:
    static std::pair<long, long> Key(double x, double y) { return {std::lround(x), std::lround(y)}; }
    const std::vector<CMachineCut>& m_Cuts;
    std::vector<bool> m_Used;
    std::map<std::pair<long, long>, std::vector<std::size_t>> m_Cells;
};

std::string Describe(const CMachineCut& c)
{
    char text[200];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)-(%.2f, %.2f)%s tool %.2f depth %.2f copy %d", c.x1,
                  c.y1, c.x2, c.y2, c.arc ? " arc" : "", c.tool, c.depth, c.copy);
    return text;
}

// Where a planned arc ends on the circle it starts on: toward its planned
// end from the centre.
void OnStartCircle(const CPlanCut& p, double& x, double& y)
{
    const double r = std::hypot(p.x1 - p.cx, p.y1 - p.cy);
    const double reach = std::hypot(p.x2 - p.cx, p.y2 - p.cy);
    x = reach > 0 ? p.cx + (p.x2 - p.cx) * r / reach : p.x2;
    y = reach > 0 ? p.cy + (p.y2 - p.cy) * r / reach : p.y2;
}

// Every planned cut of every copy once, by its tool and at its depth;
// `passes` the outline's depth passes (each cuts every segment once).
CVerdict ComparePlan(const std::vector<CPlanCut>& plan, const std::vector<CMachineCut>& cuts,
                     int copies, const std::vector<double>& passes = {})
{
    CVerdict v;
    CCutGrid grid(cuts);
    const std::vector<double> depths = passes.empty() ? std::vector<double>{-1.0} : passes;
    // From the end of an arc on its start's circle to the plan's end.
    std::vector<std::array<double, 4>> closings;
    for (int copy = 0; copy < copies; ++copy)
        for (double passDepth : depths)
            for (const CPlanCut& p : plan) {
                ++v.planned;
                const double depth = passDepth < 0 ? p.depth : passDepth;
                const CMachineCut* c = grid.Take(p.x1, p.y1, [&](const CMachineCut& m) {
                    if (m.copy != copy || m.arc != p.arc || !Near(m.x1, m.y1, p.x1, p.y1, kPlace) ||
                        std::fabs(m.depth - depth) > 0.05)
                        return false;
                    if (!p.arc)
                        return Near(m.x2, m.y2, p.x2, p.y2, kPlace);
                    // An arc turns on the circle it starts on, toward the
                    // planned end: where the plan's end lies off that
                    // circle, a line of its own closes the gap after it.
                    double ex, ey;
                    OnStartCircle(p, ex, ey);
                    return Near(m.cx, m.cy, p.cx, p.cy, kPlace) && Near(m.x2, m.y2, ex, ey, kPlace);
                });
                // The machine moves in whole pulses: a line shorter than
                // the placement's tolerance may round to nothing.
                const bool tiny = !p.arc && std::hypot(p.x2 - p.x1, p.y2 - p.y1) < kPlace;
                if (!c && tiny) {
                    ++v.tooShort;
                    continue;
                }
                if (!c) {
                    // Placed right but with the wrong tool or depth?
                    const CMachineCut* near = grid.Take(p.x1, p.y1, [&](const CMachineCut& m) {
                        return m.copy == copy && Near(m.x1, m.y1, p.x1, p.y1, kPlace) &&
                               Near(m.x2, m.y2, p.x2, p.y2, kPlace);
                    });
                    if (near && std::fabs(near->depth - depth) > 0.05) {
                        ++v.wrongDepth;
                        v.Note("depth " + std::to_string(depth) + " wanted: " + Describe(*near));
                    } else if (near) {
                        ++v.missed;
                        v.Note("cut other than planned: " + Describe(*near));
                    } else {
                        ++v.missed;
                        char text[160];
                        std::snprintf(text, sizeof text, "not cut: %s (%.2f, %.2f)-(%.2f, %.2f)%s copy %d",
                                      p.layer.c_str(), p.x1, p.y1, p.x2, p.y2, p.arc ? " arc" : "", copy);
                        v.Note(text);
                    }
                    continue;
                }
                if (std::fabs(c->tool - p.tool) > 0.01) {
                    ++v.wrongTool;
                    v.Note("tool " + std::to_string(p.tool) + " wanted: " + Describe(*c));
                }
                if (p.arc) {
                    double ex, ey;
                    OnStartCircle(p, ex, ey);
                    if (!Near(ex, ey, p.x2, p.y2, kPlace)) {
                        ++v.offCircle;
                        closings.push_back({ex, ey, p.x2, p.y2});
                    }
                }
            }
    // The binary controller ends an arc a pulse short of its end, toward the
    // centre, and the link closes that gap with a line of its own: a move
    // within a pulse or two of an arc's end of the plan cuts nothing new.
    // Likewise the gap of an arc whose planned end lies off its circle.
    for (const CPlanCut& p : plan)
        if (p.arc)
            closings.push_back({p.x2, p.y2, p.x2, p.y2});
    for (const CMachineCut* c : grid.Unused()) {
        const bool closing = !c->arc && std::any_of(closings.begin(), closings.end(), [&](const auto& e) {
            return Near(c->x1, c->y1, e[0], e[1], kPlace) && Near(c->x2, c->y2, e[2], e[3], kPlace);
        });
        if (closing) {
            ++v.closing;
            continue;
        }
        ++v.extra;
        v.Note("cut not in the plan: " + Describe(*c));
    }
    return v;
}

CVerdict CompareHoles(const std::vector<CPlanHole>& plan, const std::vector<CMachineHole>& holes,
                      int copies)
{
    CVerdict v;
    std::vector<bool> used(holes.size(), false);
    for (int copy = 0; copy < copies; ++copy)
        for (const CPlanHole& p : plan) {
            ++v.planned;
            bool found = false;
            for (std::size_t i = 0; i < holes.size() && !found; ++i) {
                const CMachineHole& h = holes[i];
                if (used[i] || h.copy != copy || !Near(h.x, h.y, p.x, p.y, kPlace))
                    continue;
                used[i] = found = true;
                if (std::fabs(h.drill - p.drill) > 0.01) {
                    ++v.wrongTool;
                    v.Note("drill " + std::to_string(p.drill) + " wanted, " + std::to_string(h.drill) +
                           " used");
                }
            }
            if (!found) {
                ++v.missed;
                v.Note("not drilled: (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
            }
        }
    for (std::size_t i = 0; i < holes.size(); ++i)
        if (!used[i]) {
            ++v.extra;
            v.Note("drilled but not planned: (" + std::to_string(holes[i].x) + ", " +
                   std::to_string(holes[i].y) + ")");
        }
    return v;
}

// ---- The physics, in the table's frame alone ----

double SegmentDistance(double px, double py, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((px - x1) * dx + (py - y1) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

// The distance from a point to the nearest of `cuts` of one tool; an arc
// counts by its whole circle, in the plan and on the table alike (the rings
// round pads are arcs about the pad's centre).
double NearestCut(double x, double y, const std::vector<CMachineCut>& cuts, double tool)
{
    double best = 1e300;
    for (const CMachineCut& c : cuts) {
        if (std::fabs(c.tool - tool) > 0.01)
            continue;
        if (!c.arc) {
            best = std::min(best, SegmentDistance(x, y, c.x1, c.y1, c.x2, c.y2));
            continue;
        }
        const double r = std::hypot(c.x1 - c.cx, c.y1 - c.cy);
        best = std::min(best, std::fabs(std::hypot(x - c.cx, y - c.cy) - r));
    }
    return best;
}

// The board turned over the registration pins, which stand in pairs
// symmetric about the table's middle: x becomes W - x. With that one
// placement every hole drilled from the first side (table frame) must sit
// as far from the second side's finest isolation cuts (table frame) as the
// plan puts its pad's ring from it: hole and ring meet. The worst
// difference (mil) and how many holes were looked at.
double TurnedBoardMisfit(const CMachineRecord& record, const std::vector<CPlanCut>& secondPlan,
                         int& looked)
{
    looked = 0;
    const CMachineSide& first = record.sides[0];
    const CMachineSide& second = record.sides[1];
    double tool = 1e300;
    for (const CPlanCut& p : secondPlan)
        if (p.layer == "T1ISO")
            tool = std::min(tool, p.tool);
    std::vector<CMachineCut> ring;
    for (const CPlanCut& p : secondPlan)
        if (p.layer == "T1ISO")
            ring.push_back({p.x1, p.y1, p.x2, p.y2, p.arc, p.cx, p.cy, 0, p.tool, 0, 0});
    double worst = 0;
    for (std::size_t i = 0; i < first.table.holes.size(); ++i) {
        const CMachineHole& table = first.table.holes[i];
        const CMachineHole& board = first.board.holes[i];
        const double turnedX = record.tableWidth - table.x, turnedY = table.y;
        const double inTable = NearestCut(turnedX, turnedY, second.table.cuts, tool);
        const double inPlan = NearestCut(board.x, board.y, ring, tool);
        // Only the holes the plan rings closely: a hole far from any ring
        // says nothing about the turn.
        if (inPlan > 200)
            continue;
        ++looked;
        worst = std::max(worst, std::fabs(inTable - inPlan));
    }
    return worst;
}

// Every copy's table cuts are the first copy's moved by the copy's step:
// the count of cuts of the other copies that have no twin in the first.
int CopiesOffStep(const CMachineSide& side, std::string& example)
{
    std::vector<CMachineCut> first;
    for (const CMachineCut& c : side.table.cuts)
        if (c.copy == 0)
            first.push_back(c);
    int off = 0;
    for (std::size_t k = 1; k < side.copies.size(); ++k) {
        const double sx = side.copies[k].centreX - side.copies[0].centreX;
        const double sy = side.copies[k].centreY - side.copies[0].centreY;
        std::vector<CMachineCut> moved;
        std::size_t count = 0;
        for (const CMachineCut& c : side.table.cuts) {
            if (c.copy != static_cast<int>(k))
                continue;
            ++count;
            CMachineCut m = c;
            m.x1 -= sx, m.x2 -= sx, m.cx -= sx;
            m.y1 -= sy, m.y2 -= sy, m.cy -= sy;
            moved.push_back(m);
        }
        CCutGrid grid(moved);
        for (const CMachineCut& c : first) {
            const CMachineCut* twin = grid.Take(c.x1, c.y1, [&](const CMachineCut& m) {
                return Near(m.x1, m.y1, c.x1, c.y1, kPlace) && Near(m.x2, m.y2, c.x2, c.y2, kPlace) &&
                       m.tool == c.tool && std::fabs(m.depth - c.depth) < 0.05;
            });
            if (!twin) {
                ++off;
                if (example.empty())
                    example = "copy " + std::to_string(k) + " lacks " + Describe(c);
            }
        }
        off += static_cast<int>(grid.Unused().size());
        if (count != first.size() && example.empty())
            example = "copy " + std::to_string(k) + " has " + std::to_string(count) + " cuts, the first " +
                      std::to_string(first.size());
    }
    return off;
}

// ---- The runs ----

class MachineRecordTest : public testing::Test {
protected:
    bool Load(const CBoardJob& job)
    {
        auto path = [](const char* relative) { return relative ? CorpusPath(relative) : std::string(); };
        for (const char* f : {job.component, job.solder, job.drill, job.route})
            if (f && path(f).empty())
                return false;
        if (!SeedSystemDir(TestDir()))
            return false;
        g_SystemDir = TestDir();
        doc = std::make_unique<CVelmDoc>();
        if (!doc->LoadSettings())
            return false;
        g_ComponentGerberFile = path(job.component);
        g_SolderGerberFile = path(job.solder);
        g_DrillFile = path(job.drill);
        g_RouteFile = path(job.route);
        g_DrillFormatDlg.dInchMM = g_DrillFormatDlg.dInchMMSize = job.drillMM ? 1 : 0;
        if (!doc->LoadWorkOrder())
            return false;
        // As `ordune-tool calc` does.
        doc->ReadStoredTools();
        doc->m_T1Step = 2;
        return doc->ToolWidthsInOrder() && doc->CalculatePathLayers(CVelmDoc::CPathLayerChoice{});
    }

    bool Machine(EMachineController controller, CMachineRecord& record)
    {
        ::setenv("ORDUNE_MACHINE_TRACE", "1", 1);
        std::string error;
        const bool done = MachineDocument(*doc, controller, record, error);
        EXPECT_TRUE(done) << error;
        return done;
    }

    // The record against the plan, every frame and every step.
    void ExpectMatchesPlan(const CMachineRecord& record, int copies)
    {
        const bool two = g_HasComponentSide && g_HasSolderSide;
        ASSERT_EQ(record.sides.size(), two ? 2u : 1u);
        for (const CMachineSide& side : record.sides) {
            const CVerdict cuts = ComparePlan(PlanOf(*doc, side.side), side.board.cuts, copies);
            EXPECT_TRUE(cuts.Good()) << "side " << side.side << ": " << cuts.Text();
            EXPECT_GT(cuts.planned, 0);
        }
        const CVerdict holes = CompareHoles(PlanHoles(), record.sides[0].board.holes, copies);
        EXPECT_TRUE(holes.Good()) << holes.Text();
        for (std::size_t s = 1; s < record.sides.size(); ++s)
            EXPECT_TRUE(record.sides[s].table.holes.empty());
        // The outline: its route segments in every depth pass, at the end
        // the depth the machine parameters ask for.
        std::vector<double> passes;
        // The router goes 0.2 mm past each pass's depth.
        for (float mm : RoutePasses())
            passes.push_back((mm + 0.2) / 0.0254);
        const CVerdict outline = ComparePlan(PlanOf(*doc, 5), record.outlineBoard.cuts, copies, passes);
        EXPECT_TRUE(outline.Good()) << "outline: " << outline.Text();
        ExpectOutlineRoundTheBoard(record);
    }

    static std::vector<float> RoutePasses();

    // Every hole lies inside the outline's bounds (the copper need not: a
    // board may carry text past its edge), and the outline closes.
    void ExpectOutlineRoundTheBoard(const CMachineRecord& record)
    {
        double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
        for (const CMachineCut& c : record.outlineBoard.cuts) {
            if (c.copy != 0)
                continue;
            left = std::min({left, c.x1, c.x2}), right = std::max({right, c.x1, c.x2});
            top = std::min({top, c.y1, c.y2}), bottom = std::max({bottom, c.y1, c.y2});
        }
        int outside = 0;
        for (const CMachineSide& side : record.sides)
            for (const CMachineHole& h : side.board.holes)
                outside += h.copy == 0 && (h.x < left || h.x > right || h.y < top || h.y > bottom);
        EXPECT_EQ(outside, 0) << "holes outside the outline (" << left << ", " << top << ")-("
                              << right << ", " << bottom << ")";
        // Each end of a cut of a pass meets an end of another: a closed
        // route (the route drawing's strokes need not run one way round).
        int open = 0;
        for (std::size_t i = 0; i < record.outlineBoard.cuts.size(); ++i) {
            const CMachineCut& c = record.outlineBoard.cuts[i];
            for (const auto& [x, y] : {std::pair{c.x1, c.y1}, std::pair{c.x2, c.y2}}) {
                bool met = false;
                for (std::size_t j = 0; j < record.outlineBoard.cuts.size() && !met; ++j) {
                    const CMachineCut& d = record.outlineBoard.cuts[j];
                    met = j != i && d.copy == c.copy && d.depth == c.depth &&
                          (Near(d.x1, d.y1, x, y, kPlace) || Near(d.x2, d.y2, x, y, kPlace));
                }
                open += met ? 0 : 1;
            }
        }
        EXPECT_EQ(open, 0) << "the outline does not close";
    }

    std::unique_ptr<CVelmDoc> doc;
};

std::vector<float> MachineRecordTest::RoutePasses()
{
    std::vector<float> passes;
    float depth = 0.0f;
    // Passes of 0.6 mm down to the route depth when the machine steps its
    // outline, else one pass at the depth.
    while (g_RouteDepth > depth) {
        depth += 0.6f;
        if (depth > g_RouteDepth || !g_RouteAutoFlag)
            depth = g_RouteDepth;
        passes.push_back(depth);
    }
    return passes;
}

struct CRunCase {
    const CBoardJob* job;
    EMachineController controller;
};

class CorpusMachining : public MachineRecordTest, public testing::WithParamInterface<CRunCase> {};

TEST_P(CorpusMachining, TheRecordIsThePlan)
{
    const CRunCase run = GetParam();
    if (!Load(*run.job))
        GTEST_SKIP() << "no corpus, or the board did not load and calculate";
    CMachineRecord record;
    ASSERT_TRUE(Machine(run.controller, record));
    ExpectMatchesPlan(record, 1);
    if (record.sides.size() == 2) {
        int looked = 0;
        const double misfit = TurnedBoardMisfit(record, PlanOf(*doc, record.sides[1].side), looked);
        EXPECT_GT(looked, 0);
        EXPECT_LE(misfit, kPhysics) << looked << " holes";
    }
    // The estimate beside the simulator's clock, for the report.
    for (const CMachineStep& step : record.steps)
        if (step.estimateSeconds >= 0)
            std::printf("[ estimate ] %s %s %s: estimate %.0f s, simulator %.1f s, ratio %.3f\n",
                        run.job->name, record.controller.c_str(), step.name.c_str(),
                        step.estimateSeconds, step.simulatedSeconds,
                        step.estimateSeconds / std::max(step.simulatedSeconds, 1e-9));
    std::printf("[ estimate ] %s %s whole job: simulator %.1f s\n", run.job->name,
                record.controller.c_str(), record.simulatedSeconds);
}

std::vector<CRunCase> AllRuns()
{
    std::vector<CRunCase> runs;
    for (const CBoardJob& job : kBoards)
        for (EMachineController c : {EMachineController::Binary, EMachineController::Ascii})
            runs.push_back({&job, c});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusMachining, testing::ValuesIn(AllRuns()),
                         [](const testing::TestParamInfo<CRunCase>& info) {
                             return std::string(info.param.job->name) +
                                    (info.param.controller == EMachineController::Binary ? "_Binary"
                                                                                         : "_Ascii");
                         });

// ---- A panel, and each frame broken on purpose ----

class PanelMachining : public MachineRecordTest {
protected:
    // The two-sided board of the corpus, laid out 2 x 2 as Auto layout
    // lays it out, machined on the binary controller.
    bool MachinePanel(CMachineRecord& record)
    {
        if (!Load(kBoards[0]))
            return false;
        {
            CVelmView view(*doc);
            view.PlaceFirstCopyIfNone();
            const CLayoutBlock& first = *view.m_BlockList.front();
            PlaceBlockGrid(view.m_BlockList, view.m_OutlinePoints,
                           RECT{g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY}, g_TableWidth,
                           g_TableHeight, 2, 2, BlockOrientation{first.m_Swap, first.m_Sign});
        }
        EXPECT_EQ(doc->m_PanelLayout.m_BlockList.size(), 4u);
        return Machine(EMachineController::Binary, record);
    }
};

TEST_F(PanelMachining, EveryCopyIsTheFirstMovedByTheStep)
{
    CMachineRecord record;
    if (!MachinePanel(record))
        GTEST_SKIP() << "no corpus";
    ExpectMatchesPlan(record, 4);
    for (const CMachineSide& side : record.sides) {
        std::string example;
        EXPECT_EQ(CopiesOffStep(side, example), 0) << "side " << side.side << ": " << example;
    }
}

// Each comparison fails when its frame is broken: a sign (the board turned
// the wrong way), an offset (every hole moved by a mil), a copy's step (one
// copy of the panel moved by a mil), the turned board's placement.
TEST_F(PanelMachining, EachBrokenFrameFailsItsComparison)
{
    CMachineRecord record;
    if (!MachinePanel(record))
        GTEST_SKIP() << "no corpus";
    ASSERT_EQ(record.sides.size(), 2u);
    const std::vector<CPlanCut> solder = PlanOf(*doc, record.sides[1].side);
    ASSERT_TRUE(ComparePlan(solder, record.sides[1].board.cuts, 4).Good());

    struct CBreak {
        const char* name;
        void (*apply)(CMachineRecord&);
    };
    const CBreak breaks[] = {
        {"a sign: the solder side's board x mirrored about its copy's middle",
         [](CMachineRecord& r) {
             for (CMachineCut& c : r.sides[1].board.cuts) {
                 const double mid = 2 * 600.0;
                 c.x1 = mid - c.x1, c.x2 = mid - c.x2, c.cx = mid - c.cx;
             }
         }},
        {"an offset: the holes one mil down", [](CMachineRecord& r) {
             for (CMachineHole& h : r.sides[0].board.holes)
                 h.y += 1.0;
         }},
        {"a step: the last copy's table cuts one mil right", [](CMachineRecord& r) {
             for (CMachineCut& c : r.sides[0].table.cuts)
                 if (c.copy == 3)
                     c.x1 += 1.0, c.x2 += 1.0, c.cx += 1.0;
         }},
        {"the turn: the solder side's table y mirrored", [](CMachineRecord& r) {
             for (CMachineCut& c : r.sides[1].table.cuts)
                 c.y1 = r.tableHeight - c.y1, c.y2 = r.tableHeight - c.y2, c.cy = r.tableHeight - c.cy;
         }},
    };
    for (const CBreak& b : breaks) {
        CMachineRecord broken = record;
        b.apply(broken);
        const bool cuts = ComparePlan(solder, broken.sides[1].board.cuts, 4).Good();
        const bool holes = CompareHoles(PlanHoles(), broken.sides[0].board.holes, 4).Good();
        std::string example;
        const bool step = CopiesOffStep(broken.sides[0], example) == 0;
        int looked = 0;
        const bool turn = TurnedBoardMisfit(broken, solder, looked) <= kPhysics;
        EXPECT_FALSE(cuts && holes && step && turn) << b.name << " went unseen";
    }
    // Unbroken, all four hold.
    std::string example;
    EXPECT_EQ(CopiesOffStep(record.sides[0], example), 0) << example;
    int looked = 0;
    EXPECT_LE(TurnedBoardMisfit(record, solder, looked), kPhysics);
    EXPECT_TRUE(CompareHoles(PlanHoles(), record.sides[0].board.holes, 4).Good());
}

}  // namespace
