// The stages of a scan-line isolation run and the layers the tool runs make
// of it. The progress window is fed once a percent (and every few hundred
// records), which is when the window may be served and Cancel looked at;
// the window itself is served once a frame (CHost::PumpDue), however often
// it is fed.
#include "planning/scan_isolation.h"

#include "geometry/plane_geometry.h"
#include "geometry/point.h"
#include "planning/copper_clearance.h"
#include "planning/isolation_necks.h"
#include "planning/net_numbering.h"
#include "planning/path_ordering.h"
#include "planning/scan_raster.h"
#include "platform/host.h"
#include "platform/message_pump.h"
#include "platform/program_objects.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "platform/work_pool.h"
#include "records/board_extent.h"
#include "records/board_model.h"
#include "records/board_records.h"
#include "records/copper_records.h"
#include "records/track_geometry.h"
#include "resource_ids.h"
#include "settings/registry.h"
#include "settings/work_order_dlg.h"
#include "ui/edit_wnd.h"
#include "ui/message_dlg.h"
#include "ui/progress_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

int g_PlungeOffsetPulses = 0;

namespace {

CProgramObjectReset s_Reset([] { g_PlungeOffsetPulses = 0; });

// Progress bars of the run.
constexpr int kBarColumns = 1;
constexpr int kBarRows = 2;
constexpr int kBarNets = 3;
constexpr int kBarLinks = 4;
// Records between two looks at the Cancel button when the percent stands.
constexpr std::size_t kCancelPollRecords = 256;
// An end cap sits a little inside the widened track's width.
constexpr float kCapInset = 0.05f;
// How far from a free interval a moved corner may lie, besides half a
// pitch, mil: none. A free end may itself lie up to half a mil inside the
// copper, where a round end's pad is read that much smaller than the
// stroke; a corner no farther from a free interval than half a pitch lies
// no deeper in the copper than the raster's own lines may stray.
constexpr float kCornerSlack = 0.0f;
// How far inside the isolation's distance from the copper a moved corner
// may lie, mil: the rounding of the float lines it is the meeting of.
constexpr double kReachSlack = 0.02;
// Pitch of the tool-2 raster (mil).
constexpr int kTool2Pitch = 3;
// The offset engine's grid passes use no coarser pitch (mil).
constexpr int kTemplatePitchLimit = 6;

// Layer kinds: the PATH layer is what rectangle clearing cuts later.
constexpr int kIsolationKind = 0;
constexpr int kClearingKind = 1;

constexpr COLORREF kT1IsoColour = 0xAAAADC;
constexpr COLORREF kT2IsoColour = 0xAADCDC;
constexpr COLORREF kT1PathColour = 0xAAAA78;
constexpr COLORREF kT2PathColour = 0xAA7878;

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

// A rectangle track widened by `offset` with round corners, as the exact
// offset of the copper is: its sides pushed out, its ends pushed out, and a
// disc of half the offset at each corner. Widened square, its corners would
// reach 41% farther than the offset, into copper the grid pass does not cut
// (the exact groups' beside it, which may lie just the offset away).
//
// The discs are the walks' sources, kept in the run's list. They are made
// on the calling thread before a pass (MakeCornerDiscs), in the order of the
// tracks, so that every worker of a banded pass cuts the same discs.
constexpr std::size_t kDiscsPerCorneredBar = 4;

// The corner discs of every rectangle the pass widens round, four a track
// (null where a track has none), added to `corners` in the tracks' order.
std::vector<CFlashRecord*> MakeCornerDiscs(CBoardModel& model, const CRunSettings& run)
{
    std::vector<CFlashRecord*> discs;
    if (!run.roundCorners)
        return discs;
    const float offset = run.offset;
    discs.assign(model.m_TrackList.size() * kDiscsPerCorneredBar, nullptr);
    for (std::size_t i = 0; i < model.m_TrackList.size(); ++i) {
        const CTrackRecord& bar = *model.m_TrackList[i];
        if (bar.type != 1 || (run.markedOnly && !bar.used))
            continue;
        const double length = std::hypot(double(bar.x2) - bar.x1, double(bar.y2) - bar.y1);
        if (!(length > 0.0) || !(bar.width > 0.0f))
            continue;
        const double nx = -(double(bar.y2) - bar.y1) / length * bar.width / 2.0;
        const double ny = (double(bar.x2) - bar.x1) / length * bar.width / 2.0;
        std::size_t k = i * kDiscsPerCorneredBar;
        for (const auto& [x, y] : {std::pair{double(bar.x1), double(bar.y1)}, std::pair{double(bar.x2), double(bar.y2)}})
            for (double side : {1.0, -1.0}) {
                auto disc = std::make_unique<CFlashRecord>();
                disc->x = float(x + side * nx);
                disc->y = float(y + side * ny);
                disc->radius = offset / 2.0f;
                disc->recordNo = bar.recordNo;
                disc->groupNo = bar.groupNo;
                disc->used = 1;
                discs[k++] = AddTail(*run.roundCorners, std::move(disc));
            }
    }
    return discs;
}

// Cuts rectangle `bar` widened round; `discs`: its four corner discs, or
// null when it has none.
void CutRoundCornered(CBoardModel& model, ScanAxis axis, CTrackRecord& bar, float offset,
                      CFlashRecord* const* discs)
{
    CTrackRecord sides = bar;
    sides.width += offset;
    CutTrack(model, axis, sides, &bar);
    CTrackRecord ends = bar;
    LengthenTrack(ends, offset / 2.0f);
    CutTrack(model, axis, ends, &bar);
    if (!discs)
        return;
    for (std::size_t k = 0; k < kDiscsPerCorneredBar; ++k)
        if (discs[k])
            CutFlash(model, axis, *discs[k], discs[k]);
}

// Whether a straight move keeps half the isolation offset from every copper
// record, to the rounding of the float lines a corner is the meeting of.
// The records are indexed at the first question: a run whose corners all
// stay as walked asks none.
CReachTest ReachTest(const CBoardModel& model, float offset)
{
    auto copper = std::make_shared<std::unique_ptr<CCopperClearance>>();
    const double clearance = offset / 2.0 - kReachSlack;
    return [&model, copper, clearance](float x1, float y1, float x2, float y2) {
        if (!*copper)
            *copper = std::make_unique<CCopperClearance>(model);
        return (*copper)->KeepsOff(x1, y1, x2, y2, clearance);
    };
}

// The steps of a cutting pass, one meter step each: every track, every pad
// and (general run) the end caps of every track.
std::size_t CutSteps(const CBoardModel& model, const CRunSettings& run)
{
    return model.m_TrackList.size() + model.m_FlashList.size() +
           (run.endCaps ? model.m_TrackList.size() : 0);
}

// Step `step` of the pass on the calling thread's lines. The records are
// widened on copies, so they are left exactly as they were and every thread
// of a banded pass reads them as they are. `discs`: the pass's corner discs
// (MakeCornerDiscs).
void CutStep(CBoardModel& model, ScanAxis axis, const CRunSettings& run,
             const std::vector<CFlashRecord*>& discs, std::size_t step)
{
    const float offset = run.offset;
    const std::size_t tracks = model.m_TrackList.size(), flashes = model.m_FlashList.size();
    if (step < tracks) {
        CTrackRecord* track = model.m_TrackList[step].get();
        if (run.markedOnly && !track->used)
            return;
        switch (track->type) {
        case 0:
        case 2: {
            CTrackRecord wide = *track;
            wide.width += offset;
            CutTrack(model, axis, wide, track);
            break;
        }
        case 1: {
            if (run.roundCorners) {
                CutRoundCornered(model, axis, *track, offset,
                                 discs.empty() ? nullptr : &discs[step * kDiscsPerCorneredBar]);
                break;
            }
            CTrackRecord wide = *track;
            LengthenTrack(wide, offset / 2.0f);
            wide.width += offset;
            CutTrack(model, axis, wide, track);
            break;
        }
        case 3:
        case 4: {
            // The arc's caps and pieces refer to the record itself.
            CTrackRecord wide = *track;
            wide.width += offset;
            CutArcTrack(model, axis, wide, offset / 2.0f, track);
            break;
        }
        default:
            break;
        }
        return;
    }
    if (step < tracks + flashes) {
        CFlashRecord* flash = model.m_FlashList[step - tracks].get();
        if (run.markedOnly && !flash->used)
            return;
        CFlashRecord wide = *flash;
        wide.radius += offset / 2.0f;
        CutFlash(model, axis, wide, flash);
        return;
    }
    CTrackRecord* track = model.m_TrackList[step - tracks - flashes].get();
    if (track->type != 0 && track->type != 2)
        return;
    CFlashRecord cap;
    cap.x = track->x1;
    cap.y = track->y1;
    cap.radius = (track->width + offset) / 2.0f - kCapInset;
    cap.recordNo = track->recordNo;
    cap.groupNo = track->groupNo;
    CutEndCap(model, axis, cap, track);
    cap.x = track->x2;
    cap.y = track->y2;
    CutEndCap(model, axis, cap, track);
}

// Cuts one axis with every track, every pad and (general run) every track
// end, `discs` the pass's corner discs (MakeCornerDiscs); stepDone(step)
// once a step is done on every line, false when it stopped the cuts there.
// A stopped pass leaves every line cut by the same steps.
bool CutAxisSteps(CBoardModel& model, ScanAxis axis, const CRunSettings& run,
                  const std::vector<CFlashRecord*>& discs,
                  const std::function<bool(std::size_t step)>& stepDone)
{
    return RunBandedCuts(
        model, axis, CutSteps(model, run),
        [&](std::size_t step) { CutStep(model, axis, run, discs, step); }, stepDone);
}

// The same with the meter stepped, so that the progress and the looks at
// Cancel come as they do on one thread.
bool CutAxis(CBoardModel& model, ScanAxis axis, const CRunSettings& run, CStageMeter& meter)
{
    return CutAxisSteps(model, axis, run, MakeCornerDiscs(model, run),
                        [&](std::size_t) { return meter.Step(); });
}

// Replaces the cutting record's id in each cut end by the net of the copper
// beside it. A piece of an arc whose pad record is missing has no source:
// its end takes the arc's own net, found by the id it carries.
class CEndLinker {
public:
    // `missingPad` tells the operator, once, of an arc piece without its pad.
    CEndLinker(CBoardModel& model, std::function<void()> missingPad)
        : m_Model(model), m_MissingPad(std::move(missingPad))
    {
    }

    void Link(std::uint8_t tag, std::uint32_t& net, void* source)
    {
        if (net == 0)
            return;
        if (!EndNet(tag, source, net))
            net = ArcNet(net);
    }

private:
    std::uint32_t ArcNet(std::uint32_t id)
    {
        if (m_Arcs.empty())
            for (auto& t : m_Model.m_TrackList)
                if (t->type == 3 || t->type == 4)
                    m_Arcs.emplace(static_cast<std::uint32_t>(t->recordNo), t.get());
        if (!m_Missing) {
            m_Missing = true;
            m_MissingPad();
        }
        auto it = m_Arcs.find(id);
        return it == m_Arcs.end() ? 0u : static_cast<std::uint32_t>(it->second->groupNo);
    }

    CBoardModel& m_Model;
    std::function<void()> m_MissingPad;
    std::unordered_map<std::uint32_t, CTrackRecord*> m_Arcs;
    bool m_Missing = false;
};

// The links of every row, then every column; lineDone() after each line,
// false when it stops them.
bool LinkEndsSteps(CBoardModel& model, std::function<void()> missingPad,
                   const std::function<bool()>& lineDone)
{
    CEndLinker linker(model, std::move(missingPad));
    for (auto* lines : {&model.m_RowList, &model.m_ColumnList})
        for (auto& line : *lines) {
            for (auto& in : line->intervals) {
                linker.Link(in->startTag, in->startNet, in->startSource);
                linker.Link(in->endTag, in->endNet, in->endSource);
            }
            if (lineDone())
                return false;
        }
    return true;
}

bool LinkEnds(CBoardModel& model, CProgressDlg& progress)
{
    CStageMeter meter(progress, kBarLinks, model.m_RowList.size() + model.m_ColumnList.size());
    return LinkEndsSteps(
        model, [] { AfxMessageBox(LoadResString(IDS_ARC_WITHOUT_PAD), MB_OK); },
        [&] { return meter.Step(); });
}

// The net numbers of every record, to put back when a tool run is cancelled.
struct CNetSnapshot {
    std::vector<std::int32_t> tracks, flashes;
    explicit CNetSnapshot(const CBoardModel& model)
    {
        for (const auto& t : model.m_TrackList)
            tracks.push_back(t->groupNo);
        for (const auto& f : model.m_FlashList)
            flashes.push_back(f->groupNo);
    }
    void Restore(CBoardModel& model) const
    {
        for (std::size_t i = 0; i < tracks.size() && i < model.m_TrackList.size(); ++i)
            model.m_TrackList[i]->groupNo = tracks[i];
        for (std::size_t i = 0; i < flashes.size() && i < model.m_FlashList.size(); ++i)
            model.m_FlashList[i]->groupNo = flashes[i];
    }
};

// Stages 1 to 6: nets, a new raster, the cuts and the links. False when
// the operator cancelled; the stages that cannot be cancelled (the raster's
// rebuilding) run all the same.
bool CutRaster(CBoardModel& model, const CRunSettings& run, const CPlanningHooks& hooks,
               CMessageDlg& notice, CProgressDlg& progress)
{
    bool cancelled = false;
    if (run.numberNets) {
        CStageMeter meter(progress, kBarNets, 0);
        CNetNumbering nets(model);
        cancelled = !nets.NumberAll([&](std::size_t, std::size_t total) {
            meter.SetTotal(total);
            return meter.Step();
        });
    } else {
        // The records are only counted through, with the queue drained and
        // Cancel looked at as the numbering would.
        CStageMeter meter(progress, kBarNets,
                          model.m_FlashList.size() + model.m_TrackList.size());
        for (std::size_t i = 0; i < model.m_FlashList.size() + model.m_TrackList.size(); ++i)
            if (meter.Step()) {
                cancelled = true;
                break;
            }
    }
    notice.ShowId(IDS_CALC_STEP_REMOVE_TEMPLATES);
    model.m_RowList.clear();
    model.m_ColumnList.clear();
    notice.ShowId(IDS_CALC_STEP_TEMPLATE_START);
    if (hooks.initCells)
        hooks.initCells();

    const std::size_t total = model.m_FlashList.size() +
                              model.m_TrackList.size() * (run.endCaps ? 2 : 1);
    CStageMeter meter(progress, kBarColumns, total);
    if (run.cutColumns) {
        notice.ShowId(IDS_CALC_STEP_CUT_X);
        if (!cancelled)
            cancelled = !CutAxis(model, ScanAxis::Columns, run, meter);
    }
    notice.ShowId(IDS_CALC_STEP_CUT_Y);
    meter.Restart(kBarRows);
    if (!cancelled)
        cancelled = !CutAxis(model, ScanAxis::Rows, run, meter);
    notice.ShowId(IDS_CALC_STEP_LINK_TEMPLATES);
    if (!cancelled && run.linkEnds)
        cancelled = !LinkEnds(model, progress);
    return !cancelled;
}

// Every interval carries the plunge of the tool the raster was cut for.
void PlungeIntervals(CBoardModel& model)
{
    for (auto* lines : {&model.m_RowList, &model.m_ColumnList})
        for (auto& line : *lines)
            for (auto& in : line->intervals)
                in->startNet = static_cast<std::uint32_t>(g_PlungeOffsetPulses);
}

// The first stage's text, then the progress window for stages 1 to 6.
bool CutRasterWithProgress(CBoardModel& model, const CRunSettings& run, const CPlanningHooks& hooks,
                           CMessageDlg& notice)
{
    CProgressDlg progress;
    notice.ShowId(IDS_CALC_STEP_CONNECTIONS);
    progress.Create();
    const bool finished = CutRaster(model, run, hooks, notice, progress);
    progress.DestroyWindow();
    return finished;
}

// Stages 7 and 8: the walks, then the plunge value into the new segments
// and into every interval.
void WalkAndPlunge(CBoardModel& model, const CRunSettings& run, const CPlanningHooks& hooks,
                   CMessageDlg& notice, bool cancelled)
{
    notice.ShowId(IDS_CALC_STEP_TEMPLATE_PATHS);
    auto& segments = model.m_GridPathList;
    const std::size_t before = segments.size();
    if (!cancelled && run.generatePaths) {
        GenerateWalkPaths(model, hooks.drawStep);
    }
    notice.ShowId(IDS_CALC_STEP_PLUNGE_DEPTHS);
    if (run.generatePaths) {
        std::size_t keep = before;
        for (std::size_t i = before; i < segments.size(); ++i) {
            CGridPathSegment& s = *segments[i];
            if (run.dropPointLines && s.type == 0 && s.x1 == s.x2 && s.y1 == s.y2)
                continue;
            s.value = static_cast<std::uint32_t>(g_PlungeOffsetPulses);
            segments[keep++] = std::move(segments[i]);
        }
        segments.resize(keep);
    }
    PlungeIntervals(model);
}

void FinishRun(CBoardModel& model, const CPlanningHooks& hooks)
{
    for (const char* name : {"MILL_TO", "MILL_FROM", "OUTLINE_TO", "OUTLINE_FROM"})
        RegSetLongValue(name, 0);
    model.m_IsolationDone = 1;
    model.m_WorkStage = static_cast<std::uint8_t>(WorkStage::Paths);
    if (hooks.pathsShown)
        hooks.pathsShown();
}

// The isolation layer: the ordered segments as items, a new chain number
// wherever a segment does not start where the one before ended. Tool 2
// first joins each arc piece that spirals inwards to its start's radius.
std::unique_ptr<CPathRecord> IsolationLayer(CBoardModel& model, bool radialJoins, int* chain)
{
    auto layer = std::make_unique<CPathRecord>();
    int n = 0;
    CDPoint previousEnd(0.0, 0.0);
    for (auto& seg : model.m_GridPathList) {
        CGridPathSegment& s = *seg;
        if (radialJoins && s.type != 0) {
            const double d1 = DistanceF(s.x1, s.y1, s.cx, s.cy);
            const double d2 = DistanceF(s.x2, s.y2, s.cx, s.cy);
            if (d2 < d1) {
                const float mx = float(s.cx + (double(s.x1) - s.cx) * d2 / d1);
                const float my = float(s.cy + (double(s.y1) - s.cy) * d2 / d1);
                AddItem(*layer, {s.x1, s.y1}, {mx, my}, {0.0, 0.0}, 0, n);
                s.x1 = mx;
                s.y1 = my;
            }
        }
        if (CDPoint(s.x1, s.y1) != previousEnd)
            ++n;
        AddItem(*layer, {s.x1, s.y1}, {s.x2, s.y2}, {s.cx, s.cy}, s.type, n);
        previousEnd = CDPoint(s.x2, s.y2);
    }
    *chain = n;
    return layer;
}

void NameLayer(CPathRecord& layer, const char* name, COLORREF colour, float width, float depth,
               int kind)
{
    layer.size = width;
    layer.depth = depth;
    layer.side = g_CurrentSide;
    layer.name = name;
    layer.kind = kind;
    layer.colour = colour;
    layer.visible = 1;
}

// Stages 1 to 6 of a tool's run in their windows. False when the operator
// cancelled: then nothing half made stays behind, the nets as they were and
// no partly cut raster for a clearing run to read.
bool CutToolRaster(CBoardModel& model, const CRunSettings& run, const CPlanningHooks& hooks,
                   CMessageDlg& notice)
{
    const CNetSnapshot nets(model);
    if (CutRasterWithProgress(model, run, hooks, notice))
        return true;
    nets.Restore(model);
    model.m_RowList.clear();
    model.m_ColumnList.clear();
    return false;
}

}  // namespace

CCalculating::CCalculating()
{
    g_Calculating = 1;
    if (g_MeasureDataWnd.IsVisible())
        g_MeasureDataWnd.ShowWindow(false);
    if (g_RouteDataWnd.IsVisible())
        g_RouteDataWnd.ShowWindow(false);
}

CCalculating::~CCalculating() { g_Calculating = 0; }

// One item of a layer as the generators make it (flag 0).
void AddItem(CPathRecord& layer, CDPoint start, CDPoint end, CDPoint centre, int type, int value)
{
    auto item = std::make_unique<CPathSegment>();
    item->x1 = start.x;
    item->y1 = start.y;
    item->x2 = end.x;
    item->y2 = end.y;
    item->cx = centre.x;
    item->cy = centre.y;
    item->type = type;
    item->value = value;
    layer.items.push_back(std::move(item));
}

int AppendRowIntervals(const CBoardModel& model, CPathRecord& layer, int chain)
{
    for (const auto& row : model.m_RowList)
        for (const auto& in : row->intervals)
            AddItem(layer, {in->x1, in->y1}, {in->x2, in->y2}, {0.0, 0.0}, 0, chain++);
    return chain;
}

std::function<bool(float x, float y)> RasterCornerTest(const CBoardModel& model)
{
    return [&model](float x, float y) {
        const int pitch = model.m_GridStep;
        if (pitch <= 0)
            return true;
        const float slack = float(pitch) / 2.0f + kCornerSlack;
        auto nearest = [pitch](float v, int origin) {
            return std::lround((double(v) - origin) / pitch);
        };
        const long row = nearest(y, g_BoardMinY), column = nearest(x, g_BoardMinX);
        const auto& rows = model.m_RowList;
        const auto& columns = model.m_ColumnList;
        // Off the raster there is no copper to keep from.
        if (row < 0 || column < 0 || row >= long(rows.size()) || column >= long(columns.size()))
            return true;
        const float rowY = float(g_BoardMinY + row * pitch), columnX = float(g_BoardMinX + column * pitch);
        return FreeOnLine(*rows[std::size_t(row)], true, x, y - rowY, slack) ||
               FreeOnLine(*columns[std::size_t(column)], false, y, x - columnX, slack);
    };
}

void CalcIsolationLines(CBoardModel& model, float offset, int pitch, int generateLines,
                        const CPlanningHooks& hooks)
{
    model.m_GridStep = pitch;
    CCalculating calculating;
    CRunSettings run;
    run.offset = offset;
    run.endCaps = true;
    run.generatePaths = generateLines != 0;
    bool cancelled = false;
    CMessageDlg notice;
    cancelled = !CutRasterWithProgress(model, run, hooks, notice);
    WalkAndPlunge(model, run, hooks, notice, cancelled);
    FinishRun(model, hooks);
}

int CalcIsolationTool(CBoardModel& model, int tool, int extra, float width, float depth,
                      int t1Pitch, const CPlanningHooks& hooks)
{
    const bool first = tool == 1;
    CRunSettings run;
    run.offset = float(extra) + width;
    run.linkEnds = first;
    run.dropPointLines = true;
    model.m_GridStep = first ? t1Pitch : kTool2Pitch;
    if (model.m_GridStep <= 0)
        return 0;
    {
        CCalculating calculating;
        CMessageDlg notice;
        if (!CutToolRaster(model, run, hooks, notice))
            return 0;
        WalkAndPlunge(model, run, hooks, notice, false);
        FinishRun(model, hooks);
        notice.ShowId(IDS_SORTING_ISOLATION);
        SortIsolationPaths(model.m_GridPathList, model.m_GridStep, RasterCornerTest(model),
                           ReachTest(model, run.offset));
        if (first)
            CutIsolationNecks(model, run.offset, model.m_GridStep);
    }

    int chain = 0;
    auto iso = IsolationLayer(model, !first, &chain);
    NameLayer(*iso, first ? "T1ISO" : "T2ISO", first ? kT1IsoColour : kT2IsoColour, width, depth,
              kIsolationKind);
    auto path = std::make_unique<CPathRecord>();
    AppendRowIntervals(model, *path, chain);
    NameLayer(*path, first ? "T1PATH" : "T2PATH", first ? kT1PathColour : kT2PathColour, width,
              depth, kClearingKind);
    auto& layers = model.m_PathLayerList;
    if (first)
        AddHead(layers, std::move(iso));
    else
        AddTail(layers, std::move(iso));
    AddHead(layers, std::move(path));
    return 1;
}

int CutClearingRows(CBoardModel& model, float offset, int pitch, const CPlanningHooks& hooks)
{
    model.m_GridStep = pitch;
    if (pitch <= 0)
        return 0;
    CRunSettings run;
    run.offset = offset;
    run.linkEnds = false;
    run.generatePaths = false;
    run.cutColumns = false;
    CCalculating calculating;
    CMessageDlg notice;
    if (!CutToolRaster(model, run, hooks, notice))
        return 0;
    PruneShortIntervals(model);
    PlungeIntervals(model);
    FinishRun(model, hooks);
    return 1;
}

namespace {

// The pitch of a grid pass at `distance`; below 2 mil it would be 0: no
// raster can be laid, so the pass makes nothing (and is not a cancel).
int TemplatePitch(float distance)
{
    return std::min(static_cast<int>(distance / 2.0f), kTemplatePitchLimit);
}

// The settings of a grid pass at `distance`. Beside copper the grid does not
// cut (the exact groups') a rectangle is widened round; where the grid holds
// all the copper, a square corner meets the others' widened copper on the
// raster and is cut off there. The discs go to `corners`: they are the
// walks' sources and live until the walks are done.
CRunSettings TemplateRun(const CBoardModel& model, float distance, COwnedList<CFlashRecord>& corners)
{
    CRunSettings run;
    run.offset = distance;
    run.markedOnly = true;
    run.numberNets = false;
    const bool someUncut =
        std::any_of(model.m_TrackList.begin(), model.m_TrackList.end(), [](const auto& t) { return !t->used; }) ||
        std::any_of(model.m_FlashList.begin(), model.m_FlashList.end(), [](const auto& f) { return !f->used; });
    if (someUncut)
        run.roundCorners = &corners;
    return run;
}

// The settings of a grid pass at `distance` with every record marked, which
// reads no mark: its cuts are those of TemplateRun's when nothing is
// unmarked.
CRunSettings AllCopperRun(float distance)
{
    CRunSettings run;
    run.offset = distance;
    run.numberNets = false;
    return run;
}

// The walks of a grid pass over its cut raster.
void WalkTemplate(CBoardModel& model, float distance, const CWalkStepHook& drawStep)
{
    // The offset engine takes these pieces for exact ones: they keep to the
    // points walked, round ends round.
    const std::size_t before = model.m_GridPathList.size();
    GenerateWalkPaths(model, drawStep, CWalkPieces::True);
    // Its pieces are not ordered into chains as the isolation's are, but
    // they part the copper the same way: into the tips of narrow wedges.
    ReachIntoWedges(model.m_GridPathList, before, model.m_GridStep, ReachTest(model, distance));
    model.m_IsolationDone = 1;
}

}  // namespace

int TemplateGridPass(CBoardModel& model, float distance, const CPlanningHooks& hooks)
{
    const int pitch = TemplatePitch(distance);
    if (pitch <= 0)
        return 1;
    model.m_GridStep = pitch;
    COwnedList<CFlashRecord> corners;
    const CRunSettings run = TemplateRun(model, distance, corners);
    CCalculating calculating;
    CMessageDlg notice;
    if (!CutRasterWithProgress(model, run, hooks, notice))
        return 0;
    notice.ShowId(IDS_CALC_STEP_TEMPLATE_PATHS);
    WalkTemplate(model, distance, hooks.drawStep);
    return 1;
}

namespace {

// A board model with a raster of its own over the copper of another: the
// other's records are lent to it (a grid pass only reads them) and left
// unowned when it ends. Its aperture table holds the widths alone, all that
// the cutters read of it.
class CLentCopper {
public:
    // All the records but the first `leftOutPads` pads.
    CLentCopper(const CBoardModel& from, std::size_t leftOutPads)
    {
        try {
            Lend(from.m_TrackList, 0, m_Model.m_TrackList);
            Lend(from.m_FlashList, leftOutPads, m_Model.m_FlashList);
            Lend(from.m_PadList2, 0, m_Model.m_PadList2);
            for (const auto& aperture : from.m_ApertureList) {
                auto width = std::make_unique<CApertureRecord>();
                width->width = aperture->width;
                m_Model.m_ApertureList.push_back(std::move(width));
            }
        } catch (...) {
            GiveBack();
            throw;
        }
        m_Model.m_AreaFillFlag = from.m_AreaFillFlag;
    }
    ~CLentCopper() { GiveBack(); }
    CLentCopper(const CLentCopper&) = delete;
    CLentCopper& operator=(const CLentCopper&) = delete;

    CBoardModel& Model() { return m_Model; }

private:
    template <class T>
    static void Lend(const COwnedList<T>& from, std::size_t first, COwnedList<T>& to)
    {
        first = std::min(first, from.size());
        to.reserve(from.size() - first);
        for (auto it = from.begin() + std::ptrdiff_t(first); it != from.end(); ++it)
            to.emplace_back(it->get());
    }
    template <class T>
    static void Release(COwnedList<T>& list)
    {
        for (auto& record : list)
            (void)record.release();
        list.clear();
    }
    void GiveBack()
    {
        Release(m_Model.m_TrackList);
        Release(m_Model.m_FlashList);
        Release(m_Model.m_PadList2);
    }

    CBoardModel m_Model;
};

// One grid pass of TemplateGridPasses: its model, and what its tasks have
// done so far, for the calling thread to show.
struct CSidePass {
    float distance = 0.0f;
    std::unique_ptr<CLentCopper> copper;   // none: the pass makes nothing
    CRunSettings run;
    std::size_t steps = 0;
    std::atomic<std::size_t> cut[2] = {0, 0};
    std::atomic<std::size_t> linked{0};
    std::atomic<int> axesLeft{2};
    std::atomic<bool> missingPad{false};
    std::atomic<std::size_t> walked{0};   // 1 once walked
    // The lines of its raster, which the cuts do not change.
    std::size_t lines = 0;
    // The last pass's raster stays for the document; the others go once
    // walked, on the task that walked them.
    bool keepsRaster = false;
    // The walk's steps, to be drawn on the calling thread.
    std::vector<std::pair<float, float>> drawn;
};

constexpr ScanAxis kPassAxes[2] = {ScanAxis::Columns, ScanAxis::Rows};
// Steps a task makes between two reports to the calling thread.
constexpr std::size_t kStepsPerReport = 256;
// The longest the calling thread waits without serving the window.
constexpr std::chrono::milliseconds kLongestWait{50};

// The links and walks of a pass whose axes are both cut, on the task that
// cut the later one.
void FinishPass(CSidePass& pass, CTaskGroup& tasks, bool drawSteps)
{
    CBoardModel& model = pass.copper->Model();
    if (pass.run.linkEnds) {
        std::size_t lines = 0;
        const bool linked = LinkEndsSteps(
            model, [&pass] { pass.missingPad.store(true); },
            [&] {
                pass.linked.store(++lines, std::memory_order_relaxed);
                if (lines % kStepsPerReport == 0)
                    tasks.Report();
                return tasks.Stopped();
            });
        if (!linked)
            return;
    }
    CWalkStepHook draw;
    if (drawSteps)
        draw = [&pass](float x, float y) { pass.drawn.emplace_back(x, y); };
    WalkTemplate(model, pass.distance, draw);
    if (!pass.keepsRaster) {
        model.m_RowList.clear();
        model.m_ColumnList.clear();
    }
    pass.walked.store(1);
    tasks.Report();
}

// The calling thread follows `done` up to `steps`, advancing a meter by the
// steps made since it last looked, and calls idle() when a wait for the
// tasks brought nothing; false when advance() or idle() tells of a cancel,
// or the tasks stopped.
bool FollowSteps(const std::atomic<std::size_t>& done, std::size_t steps, CTaskGroup& tasks,
                 const std::function<bool(std::size_t)>& advance, const std::function<bool()>& idle)
{
    std::size_t followed = 0;
    while (followed < steps) {
        const unsigned seen = tasks.Reports();
        const std::size_t now = std::min(done.load(std::memory_order_relaxed), steps);
        if (now > followed && advance(now - followed))
            return false;
        followed = std::max(followed, now);
        if (followed >= steps)
            break;
        if (tasks.Stopped())
            return false;
        tasks.WaitForReport(seen, kLongestWait);
        if (done.load(std::memory_order_relaxed) == followed && idle())
            return false;
    }
    return true;
}

// The window of one pass as TemplateGridPass shows it, following the pass's
// tasks; false when the operator cancelled.
bool FollowPass(CBoardModel& model, CSidePass& pass, CTaskGroup& tasks)
{
    CMessageDlg notice;
    {
        CProgressDlg progress;
        notice.ShowId(IDS_CALC_STEP_CONNECTIONS);
        progress.Create();
        struct CClose {
            CProgressDlg& p;
            ~CClose() { p.DestroyWindow(); }
        } close{progress};
        // The records are only counted through, with the queue drained and
        // Cancel looked at, as a single pass does.
        const std::size_t records = model.m_FlashList.size() + model.m_TrackList.size();
        if (CStageMeter(progress, kBarNets, records).Advance(records))
            return false;
        notice.ShowId(IDS_CALC_STEP_REMOVE_TEMPLATES);
        notice.ShowId(IDS_CALC_STEP_TEMPLATE_START);
        // With nothing reported for a while, Cancel is looked at all the same.
        auto cancelled = [&] { return progress.CheckCancelButton() != 0; };
        CStageMeter meter(progress, kBarColumns, pass.steps);
        notice.ShowId(IDS_CALC_STEP_CUT_X);
        if (!FollowSteps(pass.cut[0], pass.steps, tasks, [&](std::size_t n) { return meter.Advance(n); }, cancelled))
            return false;
        notice.ShowId(IDS_CALC_STEP_CUT_Y);
        meter.Restart(kBarRows);
        if (!FollowSteps(pass.cut[1], pass.steps, tasks, [&](std::size_t n) { return meter.Advance(n); }, cancelled))
            return false;
        notice.ShowId(IDS_CALC_STEP_LINK_TEMPLATES);
        if (pass.run.linkEnds) {
            CStageMeter links(progress, kBarLinks, pass.lines);
            if (!FollowSteps(pass.linked, pass.lines, tasks, [&](std::size_t n) { return links.Advance(n); }, cancelled))
                return false;
            if (pass.missingPad.load())
                AfxMessageBox(LoadResString(IDS_ARC_WITHOUT_PAD), MB_OK);
        }
    }
    notice.ShowId(IDS_CALC_STEP_TEMPLATE_PATHS);
    // The walk has no meter: the window is only served.
    return FollowSteps(pass.walked, 1, tasks, [](std::size_t) { return false; }, [] {
        PumpMessages();
        return false;
    });
}

}  // namespace

struct CGridPassesAhead::CState {
    CBoardModel& model;
    CPlanningHooks hooks;
    std::vector<std::unique_ptr<CSidePass>> passes;
    // Ended before the passes it works on.
    CTaskGroup tasks;
};

CGridPassesAhead::CGridPassesAhead(CBoardModel& model, const std::vector<float>& distances,
                                   const CPlanningHooks& hooks, std::size_t leftOutPads)
    : m_State(new CState{model, hooks, {}, {}})
{
    CState& state = *m_State;
    for (float distance : distances) {
        auto pass = std::make_unique<CSidePass>();
        pass->distance = distance;
        const int pitch = TemplatePitch(distance);
        if (pitch > 0) {
            pass->copper = std::make_unique<CLentCopper>(model, leftOutPads);
            CBoardModel& own = pass->copper->Model();
            own.m_GridStep = pitch;
            if (hooks.layRaster)
                hooks.layRaster(own);
            pass->run = AllCopperRun(distance);
            pass->steps = CutSteps(own, pass->run);
            pass->lines = own.m_RowList.size() + own.m_ColumnList.size();
        }
        state.passes.push_back(std::move(pass));
    }
    for (auto it = state.passes.rbegin(); it != state.passes.rend(); ++it)
        if ((*it)->copper) {
            (*it)->keepsRaster = true;
            break;
        }
    const bool drawSteps = bool(hooks.drawStep);
    CTaskGroup& tasks = state.tasks;
    for (auto& pass : state.passes) {
        if (!pass->copper)
            continue;
        for (int a = 0; a < 2; ++a)
            tasks.Post([&tasks, drawSteps, pass = pass.get(), a] {
                // Copies of lines another pass's task read are no use here.
                ForgetScanLineCopies();
                CBoardModel& own = pass->copper->Model();
                std::atomic<std::size_t>& cut = pass->cut[a];
                const bool finished =
                    CutAxisSteps(own, kPassAxes[a], pass->run, {}, [&](std::size_t step) {
                        cut.store(step + 1, std::memory_order_relaxed);
                        if ((step + 1) % kStepsPerReport == 0)
                            tasks.Report();
                        return tasks.Stopped();
                    });
                tasks.Report();
                if (finished && pass->axesLeft.fetch_sub(1) == 1)
                    FinishPass(*pass, tasks, drawSteps);
            });
    }
}

CGridPassesAhead::~CGridPassesAhead() = default;

int CGridPassesAhead::Finish(std::vector<COwnedList<CGridPathSegment>>& made)
{
    CState& state = *m_State;
    CBoardModel& model = state.model;
    CTaskGroup& tasks = state.tasks;
    made.clear();
    made.resize(state.passes.size());
    CCalculating calculating;
    for (auto& pass : state.passes) {
        if (!pass->copper)
            continue;
        if (!FollowPass(model, *pass, tasks)) {
            tasks.Stop();
            tasks.Join();
            ShowBandMessages();
            return 0;
        }
    }
    tasks.Join();
    ShowBandMessages();
    for (std::size_t i = 0; i < state.passes.size(); ++i) {
        CSidePass& pass = *state.passes[i];
        if (!pass.copper)
            continue;
        CBoardModel& own = pass.copper->Model();
        if (state.hooks.drawStep)
            for (const auto& [x, y] : pass.drawn)
                state.hooks.drawStep(x, y);
        made[i] = std::move(own.m_GridPathList);
        // The model keeps the last raster, as passes one after another leave it.
        model.m_GridStep = own.m_GridStep;
        if (pass.keepsRaster) {
            model.m_RowList = std::move(own.m_RowList);
            model.m_ColumnList = std::move(own.m_ColumnList);
        }
        model.m_IsolationDone = 1;
    }
    ForgetScanLineCopies();
    return 1;
}

int TemplateGridPasses(CBoardModel& model, const std::vector<float>& distances,
                       const CPlanningHooks& hooks, std::vector<COwnedList<CGridPathSegment>>& made)
{
    return CGridPassesAhead(model, distances, hooks).Finish(made);
}

void CutThroughNecks(CBoardModel& model, float distance)
{
    CutIsolationNecks(model, distance, std::max(TemplatePitch(distance), 1));
}
