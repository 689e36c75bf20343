// Private to the scan-line isolation's files: the run's settings, the
// progress meter its stages feed, and the steps the general run, the tool
// runs, the clearing rows and the offset engine's grid passes share (the
// cutting pass, the links, the walks and the plunge). Defined in
// isolation_cut_pass.cpp, isolation_walks.cpp and template_grid_pass.cpp;
// they call only the raster, the walks and the ordering of planning/.
#pragma once

#include "planning/path_generation.h"
#include "planning/path_ordering.h"
#include "planning/scan_isolation.h"
#include "planning/scan_raster.h"
#include "platform/object_lists.h"
#include "ui/progress_dlg.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class CBoardModel;
class CCopperClearance;
class CMessageDlg;
struct CFlashRecord;

namespace scan_isolation_internal {

// Progress bars of the run.
constexpr int kBarColumns = 1;
constexpr int kBarRows = 2;
constexpr int kBarNets = 3;
constexpr int kBarLinks = 4;
// Records between two looks at the Cancel button when the percent stands.
constexpr std::size_t kCancelPollRecords = 256;

// One progress bar fed by a record counter.
class CStageMeter {
public:
    CStageMeter(CProgressDlg& progress, int bar, std::size_t total)
        : m_Progress(progress), m_Bar(bar), m_Total(total)
    {
    }
    void Restart(int bar)
    {
        m_Bar = bar;
        m_Done = 0;
        m_Percent = -1;
    }
    void SetTotal(std::size_t total) { m_Total = total; }
    // Counts one record; true when the operator cancelled.
    bool Step()
    {
        ++m_Done;
        const int percent = m_Total ? int(m_Done * 100 / m_Total) : 100;
        if (percent == m_Percent && m_Done % kCancelPollRecords != 0)
            return false;
        m_Percent = percent;
        m_Progress.SetPos(m_Bar, percent);
        return m_Progress.CheckCancelButton() != 0;
    }
    // Counts `count` records as as many calls of Step() would, going
    // straight to those that show or look for a cancel; true at the first
    // that tells of one.
    bool Advance(std::size_t count)
    {
        const std::size_t end = m_Done + count;
        while (m_Done < end) {
            std::size_t next = (m_Done / kCancelPollRecords + 1) * kCancelPollRecords;
            if (m_Percent < 0)
                next = m_Done + 1;
            else if (m_Total)
                next = std::min(next, ((std::size_t(m_Percent) + 1) * m_Total + 99) / 100);
            if (next > end) {
                m_Done = end;
                return false;
            }
            m_Done = next - 1;
            if (Step())
                return true;
        }
        return false;
    }

private:
    CProgressDlg& m_Progress;
    int m_Bar;
    std::size_t m_Total;
    std::size_t m_Done = 0;
    int m_Percent = -1;
};

struct CRunSettings {
    float offset = 0.0f;
    bool endCaps = false;        // the general run cuts caps at track ends
    bool linkEnds = true;        // tool 2 leaves the ends' markers as they are
    bool generatePaths = true;
    bool dropPointLines = false; // the tool runs drop walks that never moved
    bool cutColumns = true;      // a clearing tool's raster needs its rows only
    bool markedOnly = false;     // the offset engine's grid pass cuts marked copper only
    bool numberNets = true;      // the offset engine brings its own group numbers
    // The grid pass beside uncut copper widens a rectangle's corners round,
    // keeping these discs for the walks to go round; otherwise they are
    // widened square.
    COwnedList<CFlashRecord>* roundCorners = nullptr;
};

// ---- The cutting pass (isolation_cut_pass.cpp)

// The steps of a cutting pass, one meter step each: every track, every pad
// and (general run) the end caps of every track.
std::size_t CutSteps(const CBoardModel& model, const CRunSettings& run);

// Cuts one axis with every track, every pad and (general run) every track
// end, `discs` the pass's corner discs (MakeCornerDiscs); stepDone(step)
// once a step is done on every line, false when it stopped the cuts there.
// A stopped pass leaves every line cut by the same steps.
bool CutAxisSteps(CBoardModel& model, ScanAxis axis, const CRunSettings& run,
                  const std::vector<CFlashRecord*>& discs,
                  const std::function<bool(std::size_t step)>& stepDone);

// The links of every row, then every column; lineDone() after each line,
// false when it stops them.
bool LinkEndsSteps(CBoardModel& model, std::function<void()> missingPad,
                   const std::function<bool()>& lineDone);

// The first stage's text, then the progress window for stages 1 to 6.
bool CutRasterWithProgress(CBoardModel& model, const CRunSettings& run, const CPlanningHooks& hooks,
                           CMessageDlg& notice);

// Stages 1 to 6 of a tool's run in their windows. False when the operator
// cancelled: then nothing half made stays behind, the nets as they were and
// no partly cut raster for a clearing run to read.
bool CutToolRaster(CBoardModel& model, const CRunSettings& run, const CPlanningHooks& hooks,
                   CMessageDlg& notice);

// ---- The walks and the plunge (isolation_walks.cpp)

// The working side's copper records indexed for a tool run's looks at them
// (the sorting's moves, the cuts through the necks), once, at the first
// look: a run whose corners all stay as walked and that cuts no necks asks
// none.
class CRunCopper {
public:
    explicit CRunCopper(const CBoardModel& model);
    ~CRunCopper();
    CCopperClearance& Get();

private:
    const CBoardModel& m_Model;
    std::unique_ptr<CCopperClearance> m_Copper;
};

// Whether a straight move keeps half the isolation offset from every copper
// record, to the rounding of the float lines a corner is the meeting of.
CReachTest ReachTest(CRunCopper& copper, float offset);

// Every interval carries the plunge of the tool the raster was cut for.
void PlungeIntervals(CBoardModel& model);

// Stages 7 and 8: the walks, then the plunge value into the new segments
// and into every interval.
void WalkAndPlunge(CBoardModel& model, const CRunSettings& run, const CPlanningHooks& hooks,
                   CMessageDlg& notice, bool cancelled);

// The run is over: the machining ranges start afresh, the model holds paths
// and the view shows them.
void FinishRun(CBoardModel& model, const CPlanningHooks& hooks);

// ---- The offset engine's grid pass (template_grid_pass.cpp)

// The pitch of a grid pass at `distance`; below 2 mil it would be 0: no
// raster can be laid, so the pass makes nothing (and is not a cancel).
int TemplatePitch(float distance);

// The settings of a grid pass at `distance` with every record marked, which
// reads no mark: its cuts are those of TemplateRun's when nothing is
// unmarked.
CRunSettings AllCopperRun(float distance);

// The walks of a grid pass over its cut raster.
void WalkTemplate(CBoardModel& model, float distance, const CWalkStepHook& drawStep);

}  // namespace scan_isolation_internal
