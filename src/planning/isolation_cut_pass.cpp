// The cutting pass of a scan-line isolation run: the pass's steps (every
// track, every pad, the end caps, a rectangle's round corners), cut on the
// banded lines of one axis at a time; the links of the cut ends to their
// nets; and stages 1 to 6 of a run in the progress window, which is fed once
// a percent (and every few hundred records), when the window may be served
// and Cancel looked at; the window itself is served once a frame
// (CHost::PumpDue), however often it is fed. It calls the raster's cutters,
// the net numbering and the view's hooks.
#include "planning/scan_isolation_internal.h"

#include "planning/net_numbering.h"
#include "planning/scan_raster.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "records/board_model.h"
#include "records/copper_records.h"
#include "records/track_geometry.h"
#include "resource_ids.h"
#include "ui/message_dlg.h"
#include "ui/progress_dlg.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace scan_isolation_internal {

namespace {

// An end cap sits a little inside the widened track's width.
constexpr float kCapInset = 0.05f;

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

}  // namespace

std::size_t CutSteps(const CBoardModel& model, const CRunSettings& run)
{
    return model.m_TrackList.size() + model.m_FlashList.size() +
           (run.endCaps ? model.m_TrackList.size() : 0);
}

bool CutAxisSteps(CBoardModel& model, ScanAxis axis, const CRunSettings& run,
                  const std::vector<CFlashRecord*>& discs,
                  const std::function<bool(std::size_t step)>& stepDone)
{
    return RunBandedCuts(
        model, axis, CutSteps(model, run),
        [&](std::size_t step) { CutStep(model, axis, run, discs, step); }, stepDone);
}

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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

}  // namespace scan_isolation_internal
