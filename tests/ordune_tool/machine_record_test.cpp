// Whole corpus jobs machined end to end against the controller simulator, on
// both controllers, as `ordune-tool machine` runs them: the record of what
// the simulator cut is compared with the calculated plan (every segment of
// every machined layer once, by its tool, at its depth, each arc the way round
// it was planned, in the board's frame;
// every hole once with its drill; nothing else; the outline round the
// board), and in the table's own frame with the physics of the job (the
// holes drilled from one side inside the other side's rings after the board
// is turned over the pins of the registration holes it drilled; every panel
// copy the first one moved by its step), and the program's estimate of each
// step against the simulator's clock. A generated job puts arcs of many
// radii at negative table coordinates. Records broken on purpose show that
// each comparison catches what it is for. The corpus runs skip without the
// corpus.
#include "document/velm_doc.h"
#include "editing/block_layout.h"
#include "link/program_upload.h"
#include "machine_record.h"
#include "platform/program_objects.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "settings/default_files.h"
#include "settings/drill_format_dlg.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPlace = 0.5;  // mil: where a cut or a hole must lie
constexpr double kPhysics = 1.0;  // mil: the turned board's fit
constexpr double kJoin = 1.0;     // mil: the gap the jobs close without lifting the tool
constexpr double kTwin = 2 * kPlace;  // mil: two copies' cuts of one segment
// Where the binary controller ends an arc, in mil: on the planned end's
// pulse, or the next one where no circle about a whole pulse runs from the
// pulse the tool stands on to the end's own; a pulse and a half, in the
// machine's own pulses (0.3 mil at 200 pulses a mm, 0.37 at 160).
double BinaryArcEnd() { return 1.5 / g_PulsesPerMil; }

// A machine's step scales, pulses a mm; 0: the settings' own.
struct CStepScales {
    float xy = 0.0f, z = 0.0f;
};

struct CBoardJob {
    const char* name;
    const char* component;
    const char* solder;
    const char* drill;
    const char* route;
    bool drillMM;
    // Machined only with ORDUNE_MACHINE_LARGE=1: a board whose plan and run
    // take longer than the test run should wait.
    bool large = false;
    // Machined with the offset engine's plan too in the test run.
    bool offsetRun = false;
};

const CBoardJob kBoards[] = {
    {"d1mini", "boards/D1MiniGSR/D1MiniGSR-F_Cu.gbr", "boards/D1MiniGSR/D1MiniGSR-B_Cu.gbr",
     "boards/D1MiniGSR/D1MiniGSR-PTH.drl", "boards/D1MiniGSR/D1MiniGSR-Edge_Cuts.gbr", true, false, true},
    {"example", "boards/example_board_new_default/example_board-F.Cu.gbr",
     "boards/example_board_new_default/example_board-B.Cu.gbr",
     "boards/example_board_new_default/example_board-PTH.drl",
     "boards/example_board_new_default/example_board-Edge.Cuts.gbr", true},
    {"multivibrator", nullptr, "boards/multivibrator/multivibrator-B.Cu.gbr",
     "boards/multivibrator/multivibrator.drl", "boards/multivibrator/multivibrator-Edge.Cuts.gbr",
     true, false, true},
    {"controller", nullptr, "boards/project-controller/project-controller-B_Cu.gbr",
     "boards/project-controller/project-controller.drl",
     "boards/project-controller/project-controller-Edge_Cuts.gbr", true},
    {"hellboard", "gerbv-examples/hellboard/hellboard.front.gbr",
     "gerbv-examples/hellboard/hellboard.back.gbr",
     "gerbv-examples/hellboard/hellboard.plated-drill.cnc", nullptr, false, true},
};

// ---- The plan: what the calculation made, in the board's frame ----

struct CPlanCut {
    double x1, y1, x2, y2;
    bool arc;
    double cx, cy;
    double tool, depth;
    std::string layer;
    bool growing = false;  // an arc whose angle grows from its start to its end (type 1)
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

void AddLayerPlan(const CPathRecord& layer, std::vector<CPlanCut>& plan)
{
    for (const auto& s : layer.items) {
        if (s->flag != 0)
            continue;
        const bool arc = s->type == 1 || s->type == 2;
        // A layer's depth (Z pulses) goes below the engraving depth.
        const double depth = layer.depth / ZPulsesPerMil() + g_EngraveDepth / 0.0254;
        plan.push_back({s->x1, s->y1, s->x2, s->y2, arc, s->cx, s->cy, layer.size, depth, layer.name,
                        s->type == 1});
    }
}

std::vector<CPlanCut> PlanOf(const CVelmDoc& doc, int side)
{
    std::vector<CPlanCut> plan;
    for (const auto& layer : doc.m_PathLayerList)
        if (layer->side == side && (side == 5 || Machined(layer->name)))
            AddLayerPlan(*layer, plan);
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
    int tooShort = 0;  // lines under a mil, of the plan not moved or moved unplanned
    int offCircle = 0; // arcs whose planned end lies off the circle they start on
    int joined = 0;    // lines begun where the last cut ended, off the plan's start
                       // (or from there onto an arc's start)
    int wrongWay = 0;  // arcs turned the other way round from their start, or further or
                       // less far round, than planned
    std::vector<std::string> examples;
    bool Good() const
    {
        return missed == 0 && extra == 0 && wrongTool == 0 && wrongDepth == 0 && wrongWay == 0;
    }
    void Note(const std::string& what)
    {
        if (examples.size() < 6)
            examples.push_back(what);
    }
    std::string Text() const
    {
        std::ostringstream out;
        out << planned << " planned, " << missed << " missed, " << extra << " extra, " << wrongTool
            << " wrong tool, " << wrongDepth << " wrong depth, " << wrongWay << " arcs the wrong way round";
        for (const std::string& e : examples)
            out << "\n  " << e;
        return out.str();
    }
};

bool Near(double ax, double ay, double bx, double by, double limit)
{
    return std::fabs(ax - bx) <= limit && std::fabs(ay - by) <= limit;
}

// Placed as planned: within `limit` of it in any direction.
bool Within(double ax, double ay, double bx, double by, double limit)
{
    return std::hypot(ax - bx, ay - by) <= limit;
}

// A grid of the recorded cuts by the mil cell of their start.
class CCutGrid {
public:
    explicit CCutGrid(const std::vector<CMachineCut>& cuts) : m_Cuts(cuts), m_Used(cuts.size(), false)
    {
        for (std::size_t i = 0; i < cuts.size(); ++i)
            m_Cells[Key(cuts[i].x1, cuts[i].y1)].push_back(i);
    }
    // Of the unused cuts whose start lies near (x, y) and that `fits`, the
    // one `farOff` puts nearest (by default the first): two planned
    // segments a fraction of a mil apart, as the offset engine's passes
    // leave, each take their own cut.
    template <class Fits>
    const CMachineCut* Take(double x, double y, Fits fits,
                            const std::function<double(const CMachineCut&)>& farOff = nullptr)
    {
        const long cx = std::lround(x), cy = std::lround(y);
        std::size_t best = m_Cuts.size();
        double bestOff = 0.0;
        for (long dx = -2; dx <= 2; ++dx)
            for (long dy = -2; dy <= 2; ++dy) {
                auto it = m_Cells.find({cx + dx, cy + dy});
                if (it == m_Cells.end())
                    continue;
                for (std::size_t i : it->second) {
                    if (m_Used[i] || !fits(m_Cuts[i]))
                        continue;
                    if (!farOff)
                        return Use(i);
                    const double off = farOff(m_Cuts[i]);
                    if (best == m_Cuts.size() || off < bestOff) {
                        best = i;
                        bestOff = off;
                    }
                }
            }
        return best == m_Cuts.size() ? nullptr : Use(best);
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
    const CMachineCut* Use(std::size_t i)
    {
        m_Used[i] = true;
        return &m_Cuts[i];
    }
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

// The farthest a recorded arc ends from the end of its planned arc (mil):
// each planned arc against the recorded arc that starts at its start about
// its centre and ends nearest its end. Measured loosely, so that the figure
// is there to read even where the placement fails.
double WorstArcEnd(const std::vector<CPlanCut>& plan, const std::vector<CMachineCut>& cuts)
{
    double worst = 0;
    for (const CPlanCut& p : plan) {
        if (!p.arc)
            continue;
        double best = 1e300;
        for (const CMachineCut& c : cuts)
            if (c.arc && std::hypot(c.x1 - p.x1, c.y1 - p.y1) <= kJoin &&
                std::hypot(c.cx - p.cx, c.cy - p.cy) <= kJoin)
                best = std::min(best, std::hypot(c.x2 - p.x2, c.y2 - p.y2));
        if (best < 1e300)
            worst = std::max(worst, best);
    }
    return worst;
}

// The sweep of a planned arc (degrees, counter-clockwise > 0): from its
// start's angle about the centre to its end's, the way its type turns; an
// arc back at its start is a whole turn.
double PlannedSweep(const CPlanCut& p)
{
    const double a = std::atan2(p.y1 - p.cy, p.x1 - p.cx) * 180.0 / M_PI;
    const double b = std::atan2(p.y2 - p.cy, p.x2 - p.cx) * 180.0 / M_PI;
    double turn = std::fmod(p.growing ? b - a : a - b, 360.0);
    if (turn <= 0.0)
        turn += 360.0;
    return p.growing ? turn : -turn;
}

// A cut arc matched to a planned one by its start, centre and end may still
// have gone round the other way, or round once more: its sweep must be the
// plan's within a mil of travel along the circle.
bool WrongWayRound(const CPlanCut& p, const CMachineCut& c)
{
    const double r = std::hypot(p.x1 - p.cx, p.y1 - p.cy);
    return std::fabs(c.sweep - PlannedSweep(p)) * M_PI / 180.0 * r > kJoin;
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
    struct CWanted {
        const CPlanCut* p;
        int copy;
        double depth;
    };
    std::vector<CWanted> wanted;
    for (int copy = 0; copy < copies; ++copy)
        for (double passDepth : depths)
            for (const CPlanCut& p : plan)
                wanted.push_back({&p, copy, passDepth < 0 ? p.depth : passDepth});
    v.planned = static_cast<int>(wanted.size());
    // Each planned item takes a cut placed as planned; only then do the
    // items left take a line that the job began where the last cut ended.
    std::vector<const CMachineCut*> taken(wanted.size(), nullptr);
    for (double startLimit : {kPlace, kJoin + kPlace})
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const CPlanCut& p = *wanted[i].p;
            if (taken[i] || (p.arc && startLimit > kPlace))
                continue;
            taken[i] = grid.Take(p.x1, p.y1, [&](const CMachineCut& m) {
                if (m.copy != wanted[i].copy || m.arc != p.arc ||
                    std::fabs(m.depth - wanted[i].depth) > 0.05 || !Near(m.x1, m.y1, p.x1, p.y1, startLimit))
                    return false;
                // A line runs from where the tool stands: the job joins a
                // segment that starts within a mil of the last one's end
                // without lifting, so its start may lie that far off.
                if (!p.arc)
                    return Within(m.x2, m.y2, p.x2, p.y2, kPlace);
                // An arc is cut as an arc from its start to its planned end.
                return Within(m.x1, m.y1, p.x1, p.y1, kPlace) && Within(m.cx, m.cy, p.cx, p.cy, kPlace) &&
                       Within(m.x2, m.y2, p.x2, p.y2, kPlace);
            }, [&](const CMachineCut& m) {
                return std::hypot(m.x1 - p.x1, m.y1 - p.y1) + std::hypot(m.x2 - p.x2, m.y2 - p.y2);
            });
        }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const CPlanCut& p = *wanted[i].p;
        const int copy = wanted[i].copy;
        const double depth = wanted[i].depth;
        const CMachineCut* c = taken[i];
        // The machine moves in whole pulses: a line of the plan shorter
        // than the join (the planner's steps of a fraction of a pulse at the
        // ends of arcs) may round to nothing or merge with its neighbour.
        const bool tiny = !p.arc && std::hypot(p.x2 - p.x1, p.y2 - p.y1) < kJoin;
        if (!c && tiny) {
            ++v.tooShort;
            continue;
        }
        if (!c) {
            // Placed right but with the wrong depth?
            const CMachineCut* near = grid.Take(p.x1, p.y1, [&](const CMachineCut& m) {
                return m.copy == copy && Near(m.x1, m.y1, p.x1, p.y1, kPlace) &&
                       Near(m.x2, m.y2, p.x2, p.y2, kPlace);
            });
            if (near) {
                ++v.wrongDepth;
                v.Note("depth " + std::to_string(depth) + " wanted: " + Describe(*near));
            } else {
                ++v.missed;
                char text[160];
                std::snprintf(text, sizeof text, "not cut: %s (%.2f, %.2f)-(%.2f, %.2f)%s copy %d",
                              p.layer.c_str(), p.x1, p.y1, p.x2, p.y2, p.arc ? " arc" : "", copy);
                v.Note(text);
            }
            continue;
        }
        if (!Near(c->x1, c->y1, p.x1, p.y1, kPlace))
            ++v.joined;
        if (std::fabs(c->tool - p.tool) > 0.01) {
            ++v.wrongTool;
            v.Note("tool " + std::to_string(p.tool) + " wanted: " + Describe(*c));
        }
        if (p.arc && WrongWayRound(p, *c)) {
            ++v.wrongWay;
            char text[160];
            std::snprintf(text, sizeof text, "sweep %.3f wanted, %.3f cut: %s", PlannedSweep(p), c->sweep,
                          Describe(*c).c_str());
            v.Note(text);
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
    // Where no circle about a whole pulse runs from the pulse the tool
    // stands on to the end's pulse, the binary controller ends an arc a
    // pulse beside it and the link closes that gap with a line of its own:
    // a move within a pulse or two of an arc's end of the plan cuts nothing
    // new.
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
        // An arc that starts within the join of where the last cut ended is
        // reached by a line from there onto its start.
        const bool ontoArc = !c->arc && std::hypot(c->x2 - c->x1, c->y2 - c->y1) <= kJoin + kPlace &&
                             std::any_of(plan.begin(), plan.end(), [&](const CPlanCut& p) {
                                 return p.arc && Near(c->x2, c->y2, p.x1, p.y1, kPlace);
                             });
        if (ontoArc) {
            ++v.joined;
            continue;
        }
        // Likewise a line shorter than the join: the rest of such a run of
        // tiny steps, rounded to pulses.
        if (!c->arc && std::hypot(c->x2 - c->x1, c->y2 - c->y1) < kJoin) {
            ++v.tooShort;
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
                // A hole past the largest drill is milled: its size is the
                // router's circle, on whole pulses, and the router's width.
                const double sizeLimit = p.drill / 39.37 > g_SimDrillSize ? 2 * kPlace : 0.01;
                if (std::fabs(h.drill - p.drill) > sizeLimit) {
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

// The board turned over the registration pins, which stand in the holes
// the record drilled: x becomes twice their middle less x. With that one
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
    // The board turns over its pins: x becomes the pins' middle twice less x.
    double pinsMiddle = record.tableWidth / 2;
    if (!record.registrationHoles.empty()) {
        double sum = 0;
        for (const CMachineHole& h : record.registrationHoles)
            sum += h.x;
        pinsMiddle = sum / static_cast<double>(record.registrationHoles.size());
    }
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
        const double turnedX = 2 * pinsMiddle - table.x, turnedY = table.y;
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
    // A cut under a mil may round to a pulse or two in one copy and to
    // nothing in another: a cut of a mil or more must have its twin, which
    // may itself be a little shorter. Each copy lies within the placement's
    // tolerance of the plan, so twins lie within twice that of each other.
    auto length = [](const CMachineCut& c) { return c.arc ? 1e300 : std::hypot(c.x2 - c.x1, c.y2 - c.y1); };
    int off = 0;
    for (std::size_t k = 1; k < side.copies.size(); ++k) {
        const double sx = side.copies[k].centreX - side.copies[0].centreX;
        const double sy = side.copies[k].centreY - side.copies[0].centreY;
        std::vector<CMachineCut> first, moved;
        for (const CMachineCut& c : side.table.cuts) {
            if (c.copy == 0)
                first.push_back(c);
            if (c.copy != static_cast<int>(k))
                continue;
            CMachineCut m = c;
            m.x1 -= sx, m.x2 -= sx, m.cx -= sx;
            m.y1 -= sy, m.y2 -= sy, m.cy -= sy;
            moved.push_back(m);
        }
        // Both ways round: the first copy's cuts in copy k, and copy k's in
        // the first.
        for (int way = 0; way < 2; ++way) {
            const std::vector<CMachineCut>& from = way == 0 ? first : moved;
            CCutGrid grid(way == 0 ? moved : first);
            for (const CMachineCut& c : from) {
                if (length(c) < kJoin)
                    continue;
                const CMachineCut* twin = grid.Take(c.x1, c.y1, [&](const CMachineCut& m) {
                    return Near(m.x1, m.y1, c.x1, c.y1, kTwin) && Near(m.x2, m.y2, c.x2, c.y2, kTwin) &&
                           m.tool == c.tool && std::fabs(m.depth - c.depth) < 0.05;
                });
                if (!twin) {
                    ++off;
                    if (example.empty())
                        example = "copy " + std::to_string(k) + (way == 0 ? " lacks " : " has besides ") +
                                  Describe(c);
                }
            }
        }
    }
    return off;
}

// ---- The runs ----

class MachineRecordTest : public testing::Test {
protected:
    void TearDown() override
    {
        // The next test's machine is the settings' own.
        if (m_Scales.xy) {
            SetXYPulsesPerMM(m_KeptScales.xy);
            g_ZPulsesPerMM = m_KeptScales.z;
        }
    }

    bool Load(const CBoardJob& job, bool offset = false)
    {
        auto path = [](const char* relative) { return relative ? CorpusPath(relative) : std::string(); };
        for (const char* f : {job.component, job.solder, job.drill, job.route})
            if (f && path(f).empty())
                return false;
        return LoadFiles(path(job.component), path(job.solder), path(job.drill), path(job.route),
                         job.drillMM, offset);
    }

    // A job of files by their paths (empty: none), loaded and calculated
    // with the scan-line engine or, with `offset`, the offset engine.
    bool LoadFiles(const std::string& component, const std::string& solder, const std::string& drill,
                   const std::string& route, bool drillMM, bool offset = false)
    {
        if (!SeedSystemDir(TestDir()))
            return false;
        g_SystemDir = TestDir();
        doc = std::make_unique<CVelmDoc>();
        if (!doc->LoadSettings())
            return false;
        g_ComponentGerberFile = component;
        g_SolderGerberFile = solder;
        g_DrillFile = drill;
        g_RouteFile = route;
        g_DrillFormatDlg.dInchMM = g_DrillFormatDlg.dInchMMSize = drillMM ? 1 : 0;
        if (!doc->LoadWorkOrder())
            return false;
        // The machine's step scales, as its model's settings give them (the
        // load has read the settings), before anything is calculated in its
        // pulses.
        if (m_Scales.xy) {
            m_KeptScales = {g_XYPulsesPerMM, g_ZPulsesPerMM};
            SetXYPulsesPerMM(m_Scales.xy);
            g_ZPulsesPerMM = m_Scales.z;
        }
        // As `ordune-tool calc` does.
        doc->ReadStoredTools();
        if (offset) {
            doc->m_KeepDuplicates = 1;
            return doc->CalculateOffsetPathLayers() != 0;
        }
        doc->m_T1Step = 2;
        return doc->ToolWidthsInOrder() && doc->CalculatePathLayers(CVelmDoc::CPathLayerChoice{});
    }

    bool Machine(EMachineController controller, CMachineRecord& record)
    {
        // The jobs store their progress after every item; as in the tool,
        // the settings file is written once at the end.
        CRegistryBatch batch;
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

    // The estimate of the whole job, made before the first step from what
    // the program sends the controller: every step (the registration
    // holes, the drilling, each side, the outline, the tool changes) within
    // a tenth of the simulator's clock for it, and so the whole job.
    void ExpectEstimateWithinATenth(const CMachineRecord& record, const std::string& name)
    {
        for (const CMachineStep& step : record.steps) {
            const double ratio = step.estimateSeconds / std::max(step.simulatedSeconds, 1e-9);
            std::printf("[ seconds  ] %s %s %s: simulator %.1f s, estimate %.1f s, ratio %.3f\n",
                        name.c_str(), record.controller.c_str(), step.name.c_str(), step.simulatedSeconds,
                        step.estimateSeconds, ratio);
            EXPECT_GE(step.estimateSeconds, 0.0) << step.name << " not estimated";
            EXPECT_GT(step.simulatedSeconds, 0.0) << step.name;
            EXPECT_GE(ratio, 0.9) << step.name;
            EXPECT_LE(ratio, 1.1) << step.name;
        }
        const double wholeRatio = record.estimateSeconds / std::max(record.simulatedSeconds, 1e-9);
        EXPECT_GE(wholeRatio, 0.9) << name;
        EXPECT_LE(wholeRatio, 1.1) << name;
        // The tool changes are a step of their own, out of the steps they
        // interrupted: the steps add up to no more than the whole job.
        double steps = 0;
        for (const CMachineStep& step : record.steps)
            steps += step.simulatedSeconds;
        ASSERT_FALSE(record.steps.empty());
        EXPECT_EQ(record.steps.back().name, "tool changes");
        EXPECT_GT(record.steps.back().simulatedSeconds, 0.0);
        EXPECT_LE(steps, record.simulatedSeconds + 1e-6);
        std::printf("[ seconds  ] %s %s whole job: simulator %.1f s, estimate %.1f s, ratio %.3f\n",
                    name.c_str(), record.controller.c_str(), record.simulatedSeconds, record.estimateSeconds,
                    wholeRatio);
    }

    // Each side's arcs end on their own circles, with no line from the
    // circle to a planned end, and the binary controller ends each within
    // its pulse of the plan's end.
    void ExpectArcsAsPlanned(const CMachineRecord& record, EMachineController controller,
                             const std::string& name)
    {
        for (const CMachineSide& side : record.sides) {
            const CVerdict cuts = ComparePlan(PlanOf(*doc, side.side), side.board.cuts, 1);
            const double worst = WorstArcEnd(PlanOf(*doc, side.side), side.board.cuts);
            std::printf("[ local    ] %s %s side %d: %d planned, %d lines under a mil unmatched, %d joined, "
                        "%d arcs ending off their circle, %d closing moves, worst arc end %.3f mil\n",
                        name.c_str(), record.controller.c_str(), side.side, cuts.planned, cuts.tooShort,
                        cuts.joined, cuts.offCircle, cuts.closing, worst);
            EXPECT_EQ(cuts.offCircle, 0) << name << " side " << side.side;
            if (controller == EMachineController::Binary) {
                EXPECT_LE(worst, BinaryArcEnd()) << name << " side " << side.side;
            }
        }
    }

    // The first copy placed as the layout stage places it (the table's y
    // runs the other way from the board's; the solder side is seen from
    // below); its orientation.
    BlockOrientation PlaceFirstCopy()
    {
        BlockOrientation orientation;
        orientation.sign = POINT{g_CurrentSide == 1 ? -1 : 1, -1};
        CPanelLayout& panel = doc->m_PanelLayout;
        const RECT board{g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY};
        PlaceFirstBlock(panel.m_BlockList, panel.m_OutlinePoints, board, g_TableWidth, g_TableHeight,
                        orientation);
        return orientation;
    }

    // A two-sided job drills the holes of the pins it is turned over: in
    // pairs mirrored about the table's middle, where the board turns, each
    // hole with its twin across that line; turned over them, the second
    // side lies in register with the holes drilled from the first.
    void ExpectTurnedOverItsPins(const CMachineRecord& record)
    {
        if (record.sides.size() != 2) {
            EXPECT_TRUE(record.registrationHoles.empty());
            return;
        }
        ASSERT_GE(record.registrationHoles.size(), 2u);
        for (const CMachineHole& h : record.registrationHoles)
            EXPECT_TRUE(std::any_of(record.registrationHoles.begin(), record.registrationHoles.end(),
                                    [&](const CMachineHole& twin) {
                                        return &twin != &h &&
                                               Within(twin.x, twin.y, record.tableWidth - h.x, h.y, kPhysics);
                                    }))
                << "registration hole (" << h.x << ", " << h.y << ") has no twin";
        int looked = 0;
        const double misfit = TurnedBoardMisfit(record, PlanOf(*doc, record.sides[1].side), looked);
        EXPECT_GT(looked, 0);
        EXPECT_LE(misfit, kPhysics) << looked << " holes";
    }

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
    // The step scales the next load gives the machine, and those it had.
    CStepScales m_Scales, m_KeptScales;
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

// A corpus job (none: each board of a folder) planned by one engine and
// machined on one controller.
struct CRunCase {
    const CBoardJob* job;
    EMachineController controller;
    bool offset = false;
    CStepScales scales;
};

void PrintTo(const CRunCase& run, std::ostream* out)
{
    *out << (run.job ? run.job->name : "the folder's boards") << ", " << (run.offset ? "offset" : "scan")
         << " engine, " << (run.controller == EMachineController::Binary ? "binary" : "ASCII") << " controller";
    if (run.scales.xy)
        *out << ", " << run.scales.xy << " and " << run.scales.z << " pulses a mm";
}

std::string ControllerWord(EMachineController controller)
{
    return controller == EMachineController::Binary ? "Binary" : "Ascii";
}

// The run's name: its job, the offset engine where it plans, the controller.
std::string RunName(const CRunCase& run)
{
    return (run.job ? std::string(run.job->name) + "_" : std::string()) + (run.offset ? "Offset_" : "") +
           (run.scales.xy ? "XY" + std::to_string(int(run.scales.xy)) + "Z" + std::to_string(int(run.scales.z)) + "_"
                          : std::string()) +
           ControllerWord(run.controller);
}

std::string RunParamName(const testing::TestParamInfo<CRunCase>& info) { return RunName(info.param); }

class CorpusMachining : public MachineRecordTest, public testing::WithParamInterface<CRunCase> {};

TEST_P(CorpusMachining, TheRecordIsThePlan)
{
    const CRunCase run = GetParam();
    m_Scales = run.scales;
    if (!Load(*run.job, run.offset))
        GTEST_SKIP() << "no corpus, or the board did not load and calculate";
    // A model whose spindle turns for the touch-off, run as it is.
    g_MachineModel = "KX4100H";
    CMachineRecord record;
    ASSERT_TRUE(Machine(run.controller, record));
    ExpectMatchesPlan(record, 1);
    ExpectTurnedOverItsPins(record);
    const std::string name = RunName(run);
    ExpectArcsAsPlanned(record, run.controller, name);
    std::printf("[ local    ] %s %s outline: worst arc end %.3f mil\n", name.c_str(), record.controller.c_str(),
                WorstArcEnd(PlanOf(*doc, 5), record.outlineBoard.cuts));
    ExpectEstimateWithinATenth(record, name);
}

// Every job with the scan-line engine's plan; two with the offset engine's
// too, whose pieces (arcs among them) often start within a mil of the last
// one's end.
std::vector<CRunCase> AllRuns()
{
    std::vector<CRunCase> runs;
    const bool large = std::getenv("ORDUNE_MACHINE_LARGE") != nullptr;
    for (const CBoardJob& job : kBoards)
        for (bool offset : {false, true})
            for (EMachineController c : {EMachineController::Binary, EMachineController::Ascii})
                if ((large || !job.large) && (!offset || large || job.offsetRun))
                    runs.push_back({&job, c, offset, {}});
    // The first board again on machines whose Z has another step scale than
    // X and Y, as most models have: every depth, arc and estimate in the
    // machine's own pulses.
    for (CStepScales scales : {CStepScales{160.0f, 200.0f}, CStepScales{200.0f, 500.0f}})
        for (EMachineController c : {EMachineController::Binary, EMachineController::Ascii})
            runs.push_back({&kBoards[0], c, false, scales});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusMachining, testing::ValuesIn(AllRuns()), RunParamName);

// ---- Boards from a folder: ORDUNE_MACHINE_BOARDS=dir machines every
// Gerber layer in it as a one-sided job (or, with
// ORDUNE_MACHINE_BOTH_SIDES=1, as both sides' copper; with
// ORDUNE_MACHINE_ROUTE, outlined by that route drawing), planned by each
// engine, on both controllers (the isolation corpus writes its random
// boards' layers there with ORDUNE_ORACLE_IMAGE_DIR). Without it the test
// is skipped. ----

// The Gerber layers (.gbr) of `folder`, in name order.
std::vector<std::string> GerberLayersIn(const char* folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".gbr")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// ORDUNE_MACHINE_BOTH_SIDES=1: each layer is both sides' copper.
bool BothSidesAsked()
{
    const char* both = std::getenv("ORDUNE_MACHINE_BOTH_SIDES");
    return both && std::string(both) == "1";
}

class FolderMachining : public MachineRecordTest, public testing::WithParamInterface<CRunCase> {};

TEST_P(FolderMachining, EveryBoardIsMachinedAsPlanned)
{
    const char* folder = std::getenv("ORDUNE_MACHINE_BOARDS");
    if (!folder || !*folder)
        GTEST_SKIP() << "ORDUNE_MACHINE_BOARDS names no folder";
    const std::vector<std::string> files = GerberLayersIn(folder);
    ASSERT_FALSE(files.empty()) << "no .gbr layer in " << folder;
    const CRunCase run = GetParam();
    // ORDUNE_MACHINE_ROUTE=file: every job's outline is that route drawing.
    const bool bothSides = BothSidesAsked();
    const char* routeFile = std::getenv("ORDUNE_MACHINE_ROUTE");
    const std::string route = routeFile ? routeFile : "";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // Each board as a program of its own machines it: the program's
        // windows (the registration holes' among them) start afresh.
        ResetProgramObjects();
        const std::string name =
            std::filesystem::path(file).stem().string() + (run.offset ? "_offset" : "_scan");
        ASSERT_TRUE(LoadFiles(file, bothSides ? file : "", "", route, false, run.offset));
        g_MachineModel = "KX4100H";
        CMachineRecord record;
        ASSERT_TRUE(Machine(run.controller, record));
        ExpectMatchesPlan(record, 1);
        // The turn is judged by the holes drilled from the first side.
        if (!record.sides.empty() && !record.sides[0].table.holes.empty())
            ExpectTurnedOverItsPins(record);
        ExpectArcsAsPlanned(record, run.controller, name);
        ExpectEstimateWithinATenth(record, name);
    }
}

INSTANTIATE_TEST_SUITE_P(BothEnginesBothControllers, FolderMachining,
                         testing::Values(CRunCase{nullptr, EMachineController::Binary, false, {}},
                                         CRunCase{nullptr, EMachineController::Ascii, false, {}},
                                         CRunCase{nullptr, EMachineController::Binary, true, {}},
                                         CRunCase{nullptr, EMachineController::Ascii, true, {}}),
                         RunParamName);

// ---- The third controller's programs: what the drill and engraving
// uploads would send, read back as the record format defines it, laid over
// the plan of every copy of a panel in every orientation ----

constexpr double kMilPerMM = 1.0 / 0.0254;

// The centre of the circle through three points; false when they lie on a
// line.
bool CircleThrough(double ax, double ay, double bx, double by, double cx, double cy, double& ox, double& oy)
{
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (std::fabs(d) < 1e-12)
        return false;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    ox = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    oy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    return true;
}

// The sweep (degrees, counter-clockwise > 0) of the arc about (cx, cy) from
// `s` to `e` that passes `m`.
double SweepThrough(double cx, double cy, const CDPoint& s, const CDPoint& m, const CDPoint& e)
{
    auto ccw = [](double from, double to) {
        const double t = std::fmod(to - from, 2 * M_PI);
        return t < 0 ? t + 2 * M_PI : t;
    };
    const double a = std::atan2(s.y - cy, s.x - cx), b = std::atan2(m.y - cy, m.x - cx),
                 c = std::atan2(e.y - cy, e.x - cx);
    return (ccw(a, b) < ccw(a, c) ? ccw(a, c) : -ccw(c, a)) * 180.0 / M_PI;
}

// A program's records as the machine would cut them (table frame, mil): a
// chain start moves to its point with the tool lifted and goes down; a cut
// point cuts to it, along the arc through the mid point before it when
// there is one; a chain's last point cuts to it and lifts; a full circle is
// a whole turn about its centre; a drill record drills with the last tool.
// A point cut while no chain has begun is counted in `unstarted`.
struct CUploadedWork {
    std::vector<CMachineCut> cuts;
    std::vector<CDPoint> mids;  // by cut: an arc's mid point record (table frame, mil)
    std::vector<CMachineHole> holes;
    std::vector<CMachineCut> circles;  // centre (cx, cy) and radius (x1 - cx); the start is not the record's
    int unstarted = 0, straightArcs = 0;
};

CUploadedWork ReadUpload(const CUplProgram& program)
{
    CUploadedWork work;
    double tool = 0, x = 0, y = 0;
    bool down = false, mid = false;
    double mx = 0, my = 0;
    for (const CUplRecord& r : program.Records()) {
        const double px = r.first * kMilPerMM, py = r.second * kMilPerMM;
        switch (r.kind) {
        case UPL_TOOL: tool = r.second * kMilPerMM; break;
        case UPL_CHAIN_START:
            x = px, y = py, down = true, mid = false;
            break;
        case UPL_ARC_MID:
            mx = px, my = py, mid = true;
            break;
        case UPL_CUT_TO:
        case UPL_CHAIN_END: {
            if (!down)
                ++work.unstarted;
            CMachineCut c;
            c.x1 = x, c.y1 = y, c.x2 = px, c.y2 = py, c.tool = tool;
            if (mid) {
                c.arc = CircleThrough(x, y, mx, my, px, py, c.cx, c.cy);
                if (!c.arc)
                    ++work.straightArcs;
                else
                    c.sweep = SweepThrough(c.cx, c.cy, CDPoint(x, y), CDPoint(mx, my), CDPoint(px, py));
            }
            work.cuts.push_back(c);
            work.mids.push_back(CDPoint(mx, my));
            x = px, y = py, mid = false;
            down = r.kind == UPL_CUT_TO;
            break;
        }
        case UPL_CIRCLE: {
            CMachineCut c;
            c.arc = true;
            c.cx = px, c.cy = py, c.tool = tool;
            c.x1 = c.x2 = px + r.value16 / 200.0 * kMilPerMM;
            c.y1 = c.y2 = py;
            work.circles.push_back(c);
            down = false;
            break;
        }
        case UPL_DRILL: work.holes.push_back({px, py, tool, 0}); break;
        default: break;
        }
    }
    return work;
}

struct CUploadCase {
    const CBoardJob* job;
    bool offset;  // planned by the offset engine, else the scan-line engine
};

class UploadMachining : public MachineRecordTest, public testing::WithParamInterface<CUploadCase> {
protected:
    // The first copy as the layout stage places it, then three more beside
    // it: turned a quarter (x and y exchanged), turned a half, and mirrored
    // and turned.
    void PlaceFourOrientations()
    {
        PlaceFirstCopy();
        COwnedList<CLayoutBlock>& blocks = doc->m_PanelLayout.m_BlockList;
        ASSERT_EQ(blocks.size(), 1u);
        const CLayoutBlock first = *blocks[0];
        const double halfW = std::abs(first.m_Extent.right - first.m_Extent.left) / 2.0;
        const double halfH = std::abs(first.m_Extent.bottom - first.m_Extent.top) / 2.0;
        const double step = 2 * std::max(halfW, halfH) + 200;
        struct COrientation {
            POINT sign;
            std::uint32_t swap;
        } more[] = {{first.m_Sign, 1},
                    {POINT{-first.m_Sign.x, -first.m_Sign.y}, 0},
                    {POINT{-first.m_Sign.x, first.m_Sign.y}, 1}};
        for (std::size_t k = 0; k < std::size(more); ++k) {
            auto copy = std::make_unique<CLayoutBlock>(first);
            copy->m_Sign = more[k].sign;
            copy->m_Swap = more[k].swap;
            copy->m_Centre.x += step * double(k + 1);
            const double hw = more[k].swap ? halfH : halfW, hh = more[k].swap ? halfW : halfH;
            copy->m_Extent = RECT{int(copy->m_Centre.x - hw), int(copy->m_Centre.y - hh),
                                  int(copy->m_Centre.x + hw), int(copy->m_Centre.y + hh)};
            blocks.push_back(std::move(copy));
        }
    }

    // Three points fix an arc, but the centre of a shallow one moves far
    // for a float's rounding of its mid point: an arc whose start, mid
    // point and end lie within the placement of a planned arc's (its mid
    // point on its start's circle halfway round the way it turns) follows
    // that arc's circle, and turns the way its own mid point says.
    static void FollowPlannedCircle(CMachineCut& c, const CDPoint& mid, const std::vector<CPlanCut>& plan)
    {
        for (const CPlanCut& p : plan) {
            if (!p.arc || !Within(c.x1, c.y1, p.x1, p.y1, kPlace) || !Within(c.x2, c.y2, p.x2, p.y2, kPlace))
                continue;
            const double r = std::hypot(p.x1 - p.cx, p.y1 - p.cy);
            const double half = std::atan2(p.y1 - p.cy, p.x1 - p.cx) + PlannedSweep(p) / 2 * M_PI / 180.0;
            if (!Within(mid.x, mid.y, p.cx + r * std::cos(half), p.cy + r * std::sin(half), kPlace))
                continue;
            c.cx = p.cx, c.cy = p.cy;
            c.sweep = SweepThrough(c.cx, c.cy, CDPoint(c.x1, c.y1), mid, CDPoint(c.x2, c.y2));
            return;
        }
    }

    // The program's cuts in the board frame of the copies they fell in;
    // each full circle given the start and way round of the planned whole
    // turn about its centre at its radius (the record has neither).
    std::vector<CMachineCut> OnTheBoard(const CUploadedWork& work, const std::vector<CPlanCut>& plan, double depth,
                                        int& unmatchedCircles)
    {
        const COwnedList<CLayoutBlock>& blocks = doc->m_PanelLayout.m_BlockList;
        std::vector<CMachineCut> board;
        auto place = [&](CMachineCut c, const CDPoint& at) {
            c.copy = CopyAt(blocks, at);
            c = CutOnBoard(*blocks[std::size_t(c.copy)], c);
            c.depth = depth;
            return c;
        };
        for (std::size_t i = 0; i < work.cuts.size(); ++i) {
            CMachineCut c = place(work.cuts[i], CDPoint((work.cuts[i].x1 + work.cuts[i].x2) / 2,
                                                        (work.cuts[i].y1 + work.cuts[i].y2) / 2));
            if (c.arc)
                FollowPlannedCircle(c, TableToBoard(*blocks[std::size_t(c.copy)], work.mids[i]), plan);
            board.push_back(c);
        }
        for (const CMachineCut& circle : work.circles) {
            CMachineCut c = place(circle, CDPoint(circle.cx, circle.cy));
            const double r = std::hypot(c.x1 - c.cx, c.y1 - c.cy);
            const auto whole = std::find_if(plan.begin(), plan.end(), [&](const CPlanCut& p) {
                return p.arc && std::hypot(p.x2 - p.x1, p.y2 - p.y1) < 0.1 &&
                       Within(p.cx, p.cy, c.cx, c.cy, kPlace) &&
                       std::fabs(std::hypot(p.x1 - p.cx, p.y1 - p.cy) - r) <= kPlace;
            });
            if (whole == plan.end()) {
                ++unmatchedCircles;
                continue;
            }
            c.x1 = whole->x1, c.y1 = whole->y1, c.x2 = whole->x2, c.y2 = whole->y2;
            c.sweep = PlannedSweep(*whole);
            board.push_back(c);
        }
        return board;
    }

    // The drill and engraving uploads of the loaded job on a panel of four
    // orientations, read back and laid over the plan.
    void ExpectUploadsAsPlanned(const std::string& name)
    {
        PlaceFourOrientations();
        const COwnedList<CLayoutBlock>& blocks = doc->m_PanelLayout.m_BlockList;
        ASSERT_EQ(blocks.size(), 4u);
        for (int side : {0, 1}) {
            for (const auto& layer : doc->m_PathLayerList) {
                if (layer->side != side || !Machined(layer->name))
                    continue;
                SCOPED_TRACE(layer->name + " side " + std::to_string(side));
                std::vector<CPlanCut> plan;
                AddLayerPlan(*layer, plan);
                CUplProgram program;
                BuildPathBody(program, {layer.get()}, blocks);
                const CUploadedWork work = ReadUpload(program);
                int unmatchedCircles = 0;
                const std::vector<CMachineCut> cuts =
                    OnTheBoard(work, plan, plan.empty() ? 0.0 : plan[0].depth, unmatchedCircles);
                const CVerdict v = ComparePlan(plan, cuts, 4);
                std::printf("[ upload   ] %s %s side %d: %d planned, %zu circles, %d lines under a mil unmatched, "
                            "%d joined\n",
                            name.c_str(), layer->name.c_str(), side, v.planned, work.circles.size(), v.tooShort,
                            v.joined);
                EXPECT_TRUE(v.Good()) << v.Text();
                EXPECT_EQ(work.unstarted, 0);
                EXPECT_EQ(work.straightArcs, 0);
                EXPECT_EQ(unmatchedCircles, 0);
            }
        }
        CUplProgram drills;
        BuildDrillBody(drills, g_HoleList, blocks, std::vector<float>(DRILL_TOOL_SIZES, 1.0f));
        CUploadedWork work = ReadUpload(drills);
        for (CMachineHole& h : work.holes) {
            h.copy = CopyAt(blocks, CDPoint(h.x, h.y));
            h = HoleOnBoard(*blocks[std::size_t(h.copy)], h);
        }
        const CVerdict holes = CompareHoles(PlanHoles(), work.holes, 4);
        EXPECT_TRUE(holes.Good()) << holes.Text();
    }
};

TEST_P(UploadMachining, EveryCopyOfEveryLayerAndHoleIsUploadedAsPlanned)
{
    if (!Load(*GetParam().job, GetParam().offset))
        GTEST_SKIP() << "no corpus";
    ExpectUploadsAsPlanned(GetParam().job->name);
}

std::vector<CUploadCase> UploadCases()
{
    std::vector<CUploadCase> cases;
    const bool large = std::getenv("ORDUNE_MACHINE_LARGE") != nullptr;
    for (const CBoardJob& job : kBoards)
        for (bool offset : {false, true})
            if ((large || !job.large) && (!offset || large || job.offsetRun))
                cases.push_back({&job, offset});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Corpus, UploadMachining, testing::ValuesIn(UploadCases()),
                         [](const testing::TestParamInfo<CUploadCase>& info) {
                             return std::string(info.param.job->name) + (info.param.offset ? "_Offset" : "");
                         });

// ORDUNE_MACHINE_BOARDS=dir: every Gerber layer in it uploaded as above (as
// both sides' copper with ORDUNE_MACHINE_BOTH_SIDES=1), planned by each
// engine; skipped without it.
class FolderUploads : public UploadMachining {};

TEST_P(FolderUploads, EveryBoardIsUploadedAsPlanned)
{
    const char* folder = std::getenv("ORDUNE_MACHINE_BOARDS");
    if (!folder || !*folder)
        GTEST_SKIP() << "ORDUNE_MACHINE_BOARDS names no folder";
    const std::vector<std::string> files = GerberLayersIn(folder);
    ASSERT_FALSE(files.empty()) << "no .gbr layer in " << folder;
    const bool bothSides = BothSidesAsked();
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ResetProgramObjects();
        ASSERT_TRUE(LoadFiles(file, bothSides ? file : "", "", "", false, GetParam().offset));
        ExpectUploadsAsPlanned(std::filesystem::path(file).stem().string());
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, FolderUploads,
                         testing::Values(CUploadCase{nullptr, false}, CUploadCase{nullptr, true}),
                         [](const testing::TestParamInfo<CUploadCase>& info) {
                             return std::string(info.param.offset ? "Offset" : "Scan");
                         });

// ---- A generated job: round pads of many radii and an arc track, every
// coordinate of the board negative, the same copper on both sides ----

std::string Gerber(double mm) { return std::to_string(std::lround(mm * 1e6)); }

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

bool WriteArcJob(const std::string& dir, std::string& copper, std::string& drill, std::string& route)
{
    const double kDiameters[] = {0.7, 1.1, 1.6, 2.3, 3.3, 4.7};  // mm
    std::ostringstream gbr, drl;
    gbr << "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.300000*%\n";
    for (int i = 0; i < 6; ++i)
        gbr << "%ADD" << 11 + i << "C," << kDiameters[i] << "*%\n";
    drl << "M48\nMETRIC,TZ\nT1C0.500\n%\nG90\nG05\nT1\n";
    auto padX = [](int i) { return -40.0 + 7.0 * i; };
    auto padY = [](int i) { return -25.0 - 6.0 * (i % 2); };
    gbr << "G01*\nD10*\n";
    for (int i = 0; i + 1 < 6; i += 2)
        gbr << 'X' << Gerber(padX(i)) << 'Y' << Gerber(padY(i)) << "D02*\n"
            << 'X' << Gerber(padX(i + 1)) << 'Y' << Gerber(padY(i + 1)) << "D01*\n";
    // A track of 200 degrees counter-clockwise about (-22, -19), radius 3.
    const double end = 200.0 * M_PI / 180.0;
    gbr << "G75*\nX" << Gerber(-19.0) << 'Y' << Gerber(-19.0) << "D02*\nG03X" << Gerber(-22.0 + 3.0 * std::cos(end))
        << 'Y' << Gerber(-19.0 + 3.0 * std::sin(end)) << 'I' << Gerber(-3.0) << "J0D01*\nG01*\n";
    for (int i = 0; i < 6; ++i) {
        gbr << 'D' << 11 + i << "*\nX" << Gerber(padX(i)) << 'Y' << Gerber(padY(i)) << "D03*\n";
        drl << 'X' << padX(i) << 'Y' << padY(i) << '\n';
    }
    gbr << "M02*\n";
    drl << "T0\nM30\n";
    std::ostringstream edge;
    edge << "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\n";
    const double corners[][2] = {{-46, -36}, {0, -36}, {0, -14}, {-46, -14}, {-46, -36}};
    for (int i = 0; i < 5; ++i)
        edge << 'X' << Gerber(corners[i][0]) << 'Y' << Gerber(corners[i][1]) << (i ? "D01*\n" : "D02*\n");
    edge << "M02*\n";
    copper = dir + "/arcs-copper.gbr";
    drill = dir + "/arcs.drl";
    route = dir + "/arcs-edge.gbr";
    return WriteText(copper, gbr.str()) && WriteText(drill, drl.str()) && WriteText(route, edge.str());
}

std::string ControllerName(const testing::TestParamInfo<EMachineController>& info)
{
    return ControllerWord(info.param);
}

class GeneratedMachining : public MachineRecordTest,
                           public testing::WithParamInterface<EMachineController> {};

TEST_P(GeneratedMachining, ArcsOfManyRadiiAtTheTablesZeroCornerAreCutAsPlanned)
{
    std::string copper, drill, route;
    ASSERT_TRUE(WriteArcJob(TestDir(), copper, drill, route));
    ASSERT_TRUE(LoadFiles(copper, copper, drill, route, true));
    g_MachineModel = "KX4100H";
    // The plan rings the pads: arcs of many radii.
    std::vector<long> radii;
    for (int side : {0, 1})
        for (const CPlanCut& p : PlanOf(*doc, side))
            if (p.arc)
                radii.push_back(std::lround(std::hypot(p.x1 - p.cx, p.y1 - p.cy)));
    std::sort(radii.begin(), radii.end());
    radii.erase(std::unique(radii.begin(), radii.end()), radii.end());
    EXPECT_GE(radii.size(), 6u);
    // The copy placed as the layout stage places it, then moved to the
    // table's zero corner for the first side, 300 mil off both edges, where
    // the controller is given the smallest coordinates the table takes (the
    // solder side seen from below is the component side's mirror about the
    // table's middle). Past the table's zero no job starts: the machine
    // cannot go there.
    PlaceFirstCopy();
    CPanelLayout& panel = doc->m_PanelLayout;
    ASSERT_EQ(panel.m_BlockList.size(), 1u);
    CLayoutBlock& copy = *panel.m_BlockList[0];
    const double halfWidth = std::abs(copy.m_Extent.right - copy.m_Extent.left) / 2.0;
    const double halfHeight = std::abs(copy.m_Extent.bottom - copy.m_Extent.top) / 2.0;
    const double firstSideX = halfWidth + 300;
    const long dx = std::lround(copy.m_Centre.x - (g_CurrentSide == 1 ? g_TableWidth - firstSideX : firstSideX));
    const long dy = std::lround(copy.m_Centre.y - (halfHeight + 300));
    copy.m_Centre.x -= dx, copy.m_Centre.y -= dy;
    copy.m_Extent.left -= dx, copy.m_Extent.right -= dx;
    copy.m_Extent.top -= dy, copy.m_Extent.bottom -= dy;

    CMachineRecord record;
    ASSERT_TRUE(Machine(GetParam(), record));
    int arcs = 0;
    for (const CMachineCut& c : record.sides[0].table.cuts)
        arcs += c.arc;
    EXPECT_GT(arcs, 0);
    ExpectMatchesPlan(record, 1);
    ExpectTurnedOverItsPins(record);
    for (const CMachineSide& side : record.sides) {
        const double worst = WorstArcEnd(PlanOf(*doc, side.side), side.board.cuts);
        std::printf("[ local    ] generated %s side %d: worst arc end %.3f mil\n", record.controller.c_str(),
                    side.side, worst);
        if (GetParam() == EMachineController::Binary) {
            EXPECT_LE(worst, BinaryArcEnd()) << "side " << side.side;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothControllers, GeneratedMachining,
                         testing::Values(EMachineController::Binary, EMachineController::Ascii),
                         ControllerName);

// The board's engraving cuts on without lifting where a segment starts
// within a mil of the last end, as the offset engine's pieces often do. An
// arc begun from beside its start turned about its centre on a circle of
// another radius, the whole arc off the plan, and the estimate counted a
// lift and a plunge at every such gap. The arc job's plan, each line that
// leads into another segment ended 0.7 mil short of it, is machined as
// planned on both controllers, and its estimate keeps within a tenth of
// the simulator.
TEST_P(GeneratedMachining, SegmentsBegunBesideTheLastEndAreCutAsPlanned)
{
    std::string copper, drill, route;
    ASSERT_TRUE(WriteArcJob(TestDir(), copper, drill, route));
    ASSERT_TRUE(LoadFiles(copper, copper, drill, route, true));
    g_MachineModel = "KX4100H";
    int gaps = 0, beforeArcs = 0;
    for (const auto& layer : doc->m_PathLayerList) {
        if (!Machined(layer->name))
            continue;
        for (std::size_t i = 1; i < layer->items.size(); ++i) {
            CPathSegment& before = *layer->items[i - 1];
            const CPathSegment& next = *layer->items[i];
            const bool line = before.type == 0 || before.type == 10;
            if (line && before.x2 == next.x1 && before.y2 == next.y1 && before.flag == 0 && next.flag == 0 &&
                std::hypot(before.x2 - before.x1, before.y2 - before.y1) > 2.0) {
                before.x2 -= 0.5;
                before.y2 += 0.5;
                ++gaps;
                beforeArcs += next.type == 1 || next.type == 2;
            }
        }
    }
    ASSERT_GE(beforeArcs, 10);
    ASSERT_GE(gaps, 100);
    CMachineRecord record;
    ASSERT_TRUE(Machine(GetParam(), record));
    ExpectMatchesPlan(record, 1);
    ExpectArcsAsPlanned(record, GetParam(), "joined segments");
    ExpectEstimateWithinATenth(record, "joined segments");
}

// ---- A generated job: drills numbered past the size table, mounting holes
// beyond the copper, no route file ----

// One copper side: six round pads of 100 mil, 200 mil apart, joined by
// tracks, each drilled by its own tool from T100 up; four 3.2 mm mounting
// holes (T105: past the largest drill, so milled) 300 mil beyond the
// copper's corners on both axes. The drill file is in inches, the copper in
// millimetres, every position on the 100 mil grid so both read exactly.
bool WriteMountingHoleJob(const std::string& dir, std::string& copper, std::string& drill)
{
    struct CPad {
        double x, y;  // inch
        int tool;
    };
    const CPad pads[] = {{0.4, 0.4, 100}, {0.6, 0.4, 101}, {0.8, 0.4, 102},
                         {0.8, 0.7, 103}, {0.6, 0.7, 104}, {0.4, 0.7, 101}};
    // The copper runs 0.35..0.85 by 0.35..0.75 inch.
    const double mounts[][2] = {{0.05, 0.05}, {1.15, 0.05}, {1.15, 1.05}, {0.05, 1.05}};
    auto mm = [](double inch) { return Gerber(inch * 25.4); };
    std::ostringstream gbr, drl;
    gbr << "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.400000*%\n%ADD11C,2.540000*%\nG01*\nD10*\n";
    for (std::size_t i = 0; i + 1 < std::size(pads); ++i)
        gbr << 'X' << mm(pads[i].x) << 'Y' << mm(pads[i].y) << "D02*\nX" << mm(pads[i + 1].x) << 'Y'
            << mm(pads[i + 1].y) << "D01*\n";
    gbr << "D11*\n";
    for (const CPad& p : pads)
        gbr << 'X' << mm(p.x) << 'Y' << mm(p.y) << "D03*\n";
    gbr << "M02*\n";
    drl << "M48\nINCH,LZ\nT100C0.0236\nT101C0.0315\nT102C0.0394\nT103C0.0512\nT104C0.0787\n"
           "T105C0.1260\n%\nG90\nG05\n";
    for (int tool = 100; tool <= 104; ++tool) {
        drl << 'T' << tool << '\n';
        for (const CPad& p : pads)
            if (p.tool == tool)
                drl << 'X' << p.x << 'Y' << p.y << '\n';
    }
    drl << "T105\n";
    for (const auto& m : mounts)
        drl << 'X' << m[0] << 'Y' << m[1] << '\n';
    drl << "T0\nM30\n";
    copper = dir + "/mounting-copper.gbr";
    drill = dir + "/mounting.drl";
    return WriteText(copper, gbr.str()) && WriteText(drill, drl.str());
}

// The crossing count of a ray from (x, y) toward +x over the outline's
// cuts of one pass: odd inside. Arcs count by their chord.
bool InsideOutline(double x, double y, const std::vector<CMachineCut>& pass)
{
    bool inside = false;
    for (const CMachineCut& c : pass)
        if ((c.y1 > y) != (c.y2 > y) && x < c.x1 + (y - c.y1) * (c.x2 - c.x1) / (c.y2 - c.y1))
            inside = !inside;
    return inside;
}

class MountingHoleMachining : public MachineRecordTest,
                              public testing::WithParamInterface<EMachineController> {};

TEST_P(MountingHoleMachining, EveryHoleIsDrilledAndInsideTheDefaultOutline)
{
    std::string copper, drill;
    ASSERT_TRUE(WriteMountingHoleJob(TestDir(), copper, drill));
    ASSERT_TRUE(LoadFiles(copper, "", drill, "", false));
    g_MachineModel = "KX4100H";
    // Six sizes of six tool numbers from 100 up, the largest past the
    // largest drill.
    std::map<double, int> sizes;
    for (const auto& tool : g_HoleList)
        if (tool->mode != 0)
            sizes[tool->diameter] += static_cast<int>(tool->holes.size());
    ASSERT_EQ(sizes.size(), 6u);
    EXPECT_EQ(sizes.rbegin()->second, 4);
    EXPECT_GT(sizes.rbegin()->first / 39.37, g_SimDrillSize);

    CMachineRecord record;
    ASSERT_TRUE(Machine(GetParam(), record));
    ASSERT_EQ(record.sides.size(), 1u);
    ExpectMatchesPlan(record, 1);
    ExpectTurnedOverItsPins(record);
    // Each hole drilled once, each with its own size.
    const std::vector<CPlanHole> plan = PlanHoles();
    ASSERT_EQ(plan.size(), 10u);
    const CVerdict holes = CompareHoles(plan, record.sides[0].board.holes, 1);
    EXPECT_TRUE(holes.Good()) << holes.Text();
    EXPECT_EQ(record.sides[0].board.holes.size(), plan.size());

    // The outline the loader drew closes round every hole: each hole's
    // whole circle inside it, clear of the router's cut, in every pass.
    std::map<double, std::vector<CMachineCut>> passes;
    for (const CMachineCut& c : record.outlineBoard.cuts)
        passes[c.depth].push_back(c);
    ASSERT_EQ(passes.size(), RoutePasses().size());
    double leastMargin = 1e300;  // mil between a hole's edge and the cut's
    for (const auto& [depth, pass] : passes) {
        for (const CPlanHole& h : plan) {
            double clear = 1e300;
            for (const CMachineCut& c : pass)
                clear = std::min(clear, SegmentDistance(h.x, h.y, c.x1, c.y1, c.x2, c.y2) - c.tool / 2);
            leastMargin = std::min(leastMargin, clear - h.drill / 2);
            EXPECT_TRUE(InsideOutline(h.x, h.y, pass))
                << "hole (" << h.x << ", " << h.y << ") outside the outline at depth " << depth;
            EXPECT_GE(clear, h.drill / 2) << "the outline cuts into the hole (" << h.x << ", " << h.y
                                          << ") at depth " << depth;
        }
    }
    std::printf("[ local    ] mounting holes %s: %zu holes of %zu sizes drilled, outline of %zu cuts "
                "in %zu passes, the nearest hole %.1f mil inside the outline's cut\n",
                record.controller.c_str(), record.sides[0].board.holes.size(), sizes.size(),
                record.outlineBoard.cuts.size(), passes.size(), leastMargin);
}

INSTANTIATE_TEST_SUITE_P(BothControllers, MountingHoleMachining,
                         testing::Values(EMachineController::Binary, EMachineController::Ascii),
                         ControllerName);

// ---- A panel, and each frame broken on purpose ----

class PanelMachining : public MachineRecordTest {
protected:
    // The two-sided board of the corpus, laid out 2 x 2 as Auto layout
    // lays it out, machined on the binary controller.
    bool MachinePanel(CMachineRecord& record)
    {
        if (!Load(kBoards[0]))
            return false;
        // The first copy as the layout stage places it, then the grid of
        // Auto layout in its orientation.
        const BlockOrientation orientation = PlaceFirstCopy();
        CPanelLayout& panel = doc->m_PanelLayout;
        const RECT board{g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY};
        PlaceBlockGrid(panel.m_BlockList, panel.m_OutlinePoints, board, g_TableWidth, g_TableHeight, 2,
                       2, orientation);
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

    // Which comparison must see the break.
    enum class ECheck { BoardCuts, BoardHoles, CopySteps, Turn };
    struct CBreak {
        const char* name;
        ECheck check;
        void (*apply)(CMachineRecord&);
    };
    const CBreak breaks[] = {
        {"a sign: the solder side's board x mirrored", ECheck::BoardCuts,
         [](CMachineRecord& r) {
             for (CMachineCut& c : r.sides[1].board.cuts)
                 c.x1 = 1000.0 - c.x1, c.x2 = 1000.0 - c.x2, c.cx = 1000.0 - c.cx;
         }},
        {"a way round: the solder side's arcs turned the other way between the same ends", ECheck::BoardCuts,
         [](CMachineRecord& r) {
             for (CMachineCut& c : r.sides[1].board.cuts)
                 if (c.arc)
                     c.sweep += c.sweep > 0 ? -360.0 : 360.0;
         }},
        {"an offset: the holes one mil down", ECheck::BoardHoles,
         [](CMachineRecord& r) {
             for (CMachineHole& h : r.sides[0].board.holes)
                 h.y += 1.0;
         }},
        {"a step: the last copy's table cuts two mil right", ECheck::CopySteps,
         [](CMachineRecord& r) {
             for (CMachineCut& c : r.sides[0].table.cuts)
                 if (c.copy == 3)
                     c.x1 += 2.0, c.x2 += 2.0, c.cx += 2.0;
         }},
        {"the turn: the solder side's table y mirrored", ECheck::Turn,
         [](CMachineRecord& r) {
             for (CMachineCut& c : r.sides[1].table.cuts)
                 c.y1 = r.tableHeight - c.y1, c.y2 = r.tableHeight - c.y2, c.cy = r.tableHeight - c.cy;
         }},
        {"the turn: the solder side's table cuts two mil left", ECheck::Turn,
         [](CMachineRecord& r) {
             for (CMachineCut& c : r.sides[1].table.cuts)
                 c.x1 -= 2.0, c.x2 -= 2.0, c.cx -= 2.0;
         }},
    };
    auto holds = [&](const CMachineRecord& r, ECheck check) {
        std::string example;
        int looked = 0;
        switch (check) {
        case ECheck::BoardCuts: return ComparePlan(solder, r.sides[1].board.cuts, 4).Good();
        case ECheck::BoardHoles: return CompareHoles(PlanHoles(), r.sides[0].board.holes, 4).Good();
        case ECheck::CopySteps: return CopiesOffStep(r.sides[0], example) == 0;
        case ECheck::Turn: return TurnedBoardMisfit(r, solder, looked) <= kPhysics;
        }
        return true;
    };
    for (const CBreak& b : breaks) {
        EXPECT_TRUE(holds(record, b.check)) << b.name << ": fails unbroken";
        CMachineRecord broken = record;
        b.apply(broken);
        EXPECT_FALSE(holds(broken, b.check)) << b.name << " went unseen";
    }
}

}  // namespace
