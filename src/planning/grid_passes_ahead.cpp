// The offset engine's grid passes side by side: each pass on a raster of its
// own over the copper lent by the document's model, cut and walked on the
// worker threads while the calling thread shows the passes' progress windows
// one after another, as single passes show theirs. It calls the run's steps
// of scan_isolation_internal.h, the raster's band messages and the work pool.
#include "planning/scan_isolation.h"

#include "planning/copper_clearance.h"
#include "planning/scan_isolation_internal.h"
#include "planning/scan_raster.h"
#include "platform/host.h"
#include "platform/message_pump.h"
#include "platform/resources.h"
#include "platform/work_pool.h"
#include "records/board_model.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "ui/message_dlg.h"
#include "ui/progress_dlg.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

using namespace scan_isolation_internal;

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
        // Each pass's raster is laid here, on the calling thread: the window
        // is served between them.
        ServeWindowWhenDue();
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
            // The walks of every pass test their moves against the same
            // lent copper: its index is made and kept here, on every
            // thread, rather than by each pass on its own thread.
            CCopperClearance::KeepIndexOf((*it)->copper->Model());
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
