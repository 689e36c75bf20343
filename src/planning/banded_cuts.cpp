// The banded cutting passes: the lines of a pass shared out among the
// worker threads in stripes, the measuring pass that works out each step's
// lines once, and the messages the bands' cuts leave. Calls the copies of
// the lines (scan_raster_index.h) and the caller's `cut`, never a shape.
#include "planning/scan_raster.h"
#include "planning/scan_raster_bands.h"

#include "platform/host.h"
#include "platform/work_pool.h"
#include "records/board_extent.h"
#include "records/board_model.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace scan_raster_internal {

namespace {

// How many threads share the cutting of `lines` lines: none of them gets
// fewer than this many, and no more than this many threads (one bit each in
// a step's reach).
constexpr std::size_t kLeastLinesPerThread = 32;
constexpr std::size_t kMostBands = 64;
// A thread's lines lie in stripes dealt out in turn, so that dense and
// sparse parts of the board fall to every thread alike: about this many
// stripes a thread, each of these many lines at least and at most (wider
// only where most cuts reach across more lines).
constexpr std::size_t kStripesPerThread = 8;
constexpr std::size_t kNarrowestStripe = 4;
constexpr std::size_t kWidestStripe = 64;
// The stripes are as wide as the reach across that only about one step in
// kTypicalReach goes beyond, taken from every kSampleEvery-th step.
constexpr std::size_t kSampleEvery = 16;
constexpr std::size_t kTypicalReach = 4;
// The lines of this many steps are worked out as one piece of work.
constexpr std::size_t kStepsPerPiece = 2048;
// A band reports a step that cut nothing of its own only every so many.
constexpr std::size_t kReportEvery = 64;

constexpr const char* kOutOfMemory = "Out of Memory !";

// A cut on a band's thread that ran out of memory: the thread that follows
// the pass tells it.
std::atomic<bool> s_BandOutOfMemory{false};

}  // namespace

constinit thread_local const CScanBand* t_Band = nullptr;
constinit thread_local CStepLines* t_Measuring = nullptr;

void TellOutOfMemory()
{
    if (t_Band || OnWorkerThread())
        s_BandOutOfMemory.store(true);
    else
        AfxMessageBox(kOutOfMemory);
}

namespace {

// Whether this thread's band holds any line of [first, last): whether its
// first stripe from the one that holds `first` on starts before `last`.
bool BandHolds(long long first, long long last)
{
    if (!t_Band)
        return first < last;
    return first < last && FirstOwnStripe(first) * (long long)t_Band->width < last;
}

// Whether a shape with that extent can reach a line this thread cuts: a
// band's thread sets up no cut for a shape that lies wholly in other bands.
bool ReachesOwnLines(const CBoardModel& model, ScanAxis axis, float low, float high, int margin)
{
    long long first = 0, last = 0;
    return LineRange(model, axis, low, high, margin, first, last) &&
           (!t_Band || BandHolds(first, last));
}

}  // namespace

bool LiesInOtherBands(const CBoardModel& model, ScanAxis axis, float low, float high, int margin)
{
    return t_Band && !ReachesOwnLines(model, axis, low, high, margin);
}

}  // namespace scan_raster_internal

using namespace scan_raster_internal;

CScanBandScope::CScanBandScope(const CScanBand& band) : m_Before(t_Band) { t_Band = &band; }

CScanBandScope::~CScanBandScope() { t_Band = m_Before; }

void ReadBandLines(CBoardModel& model, ScanAxis axis)
{
    if (!t_Band || s_PlainWalk || s_TrustedPasses == 0)
        return;
    const int pitch = model.m_GridStep;
    const bool rows = axis == ScanAxis::Rows;
    COwnedList<CSubList>& lines = rows ? model.m_RowList : model.m_ColumnList;
    const int origin = rows ? g_BoardMinY : g_BoardMinX;
    UseIndexFor(lines, origin, pitch);
    CRasterIndex& copies = LineCopies();
    EachBandRun(0, (long long)lines.size(), [&](long long first, long long last) {
        for (long long n = first; n < last; ++n) {
            CSubList* line = lines[std::size_t(n)].get();
            if (!line)
                continue;
            ReadLine(copies.byLine[std::size_t(n)], *line, axis);
            copies.SettleAsCopied(std::size_t(n), line);
        }
    });
    long long unsettled = 0;
    EachBandRun(0, (long long)lines.size(), [&](long long first, long long last) {
        copies.EachUnsettled(first, last, [&](long long) { ++unsettled; });
    });
    copies.ownUnsettled = unsettled;
}

bool BandTakesCut(const CLineSpan& across, const CLineSpan& looked)
{
    if (BandHolds(across.first, across.last))
        return true;
    if (!BandHolds(looked.first, looked.last))
        return false;
    CRasterIndex& copies = LineCopies();
    if (!t_Band || s_PlainWalk || s_TrustedPasses == 0 || !copies.lines)
        return true;
    if (copies.ownUnsettled == 0)
        return false;
    const long long count = (long long)copies.flatAt.size();
    bool flat = true;
    EachBandRun(std::max(0LL, looked.first), std::min(count, looked.last),
                [&](long long first, long long last) {
                    copies.EachUnsettled(first, last, [&](long long) { flat = false; });
                });
    return !flat;
}

bool RunBandedCuts(CBoardModel& model, ScanAxis axis, std::size_t steps,
                   const std::function<void(std::size_t step)>& cut,
                   const std::function<bool(std::size_t step)>& stepDone)
{
    const std::size_t count = (axis == ScanAxis::Rows ? model.m_RowList : model.m_ColumnList).size();
    const std::size_t threads = std::min({std::size_t(std::max(WorkerThreads(), 1)),
                                          count / kLeastLinesPerThread, kMostBands});
    if (threads <= 1 || steps == 0) {
        CScanCutPass pass;
        for (std::size_t step = 0; step < steps; ++step) {
            cut(step);
            if (stepDone(step))
                return false;
        }
        return true;
    }
    // The lines each step can change, worked out once for all the bands by
    // the cutters themselves, which only measure: most cuts reach the lines
    // of one band or two, and every band looking at every cut would cost as
    // much as the cuts. A band makes a step that reaches its lines across,
    // or one within whose margin it has a line that no longer lies flat
    // where it was laid; no band sets up a step that misses it.
    // Every entry is made by the piece that fills it, so the room is left as
    // it comes and first touched on the threads that fill it: an array of
    // them made here would be set to zero on this thread first (a span starts
    // empty), megabytes of fresh pages while the window waits.
    // The work the cuts do on the way is kept, by piece, for the bands to
    // take: each band then only sets up the cuts of a step that reaches its
    // lines.
    struct CStepReach {
        CStepLines lines;
        std::uint64_t across, looked;   // one bit a band
        std::uint32_t kept, keptEnd;   // in its piece's store
    };
    static_assert(std::is_trivially_destructible_v<CStepReach>);
    const auto room = std::make_unique_for_overwrite<std::byte[]>(steps * sizeof(CStepReach));
    CStepReach* const reaches = reinterpret_cast<CStepReach*>(room.get());
    std::vector<CKeptWork> worked((steps + kStepsPerPiece - 1) / kStepsPerPiece);
    RunInPieces(steps, kStepsPerPiece, [&](std::size_t from, std::size_t to) {
        CKeptWork& kept = worked[from / kStepsPerPiece];
        struct CMeasuring {
            explicit CMeasuring(CKeptWork& store) { store.Keep(kStepsPerPiece); }
            ~CMeasuring()
            {
                t_Measuring = nullptr;
                CKeptWork::StopKeeping();
            }
        } measuring(kept);
        for (std::size_t step = from; step < to; ++step) {
            CStepReach& reach = *new (&reaches[step]) CStepReach;
            reach.kept = kept.Kept();
            t_Measuring = &reach.lines;
            cut(step);
            reach.keptEnd = kept.Kept();
        }
    });
    std::vector<long long> sample;
    for (std::size_t step = 0; step < steps; step += kSampleEvery) {
        const CLineSpan across = reaches[step].lines.across;
        if (across.first < across.last)
            sample.push_back(across.last - across.first);
    }
    std::size_t typical = 0;
    if (!sample.empty()) {
        auto at = sample.begin() + std::ptrdiff_t(sample.size() * (kTypicalReach - 1) / kTypicalReach);
        std::nth_element(sample.begin(), at, sample.end());
        typical = std::size_t(*at);
    }
    const std::size_t width =
        std::clamp(std::max(count / (threads * kStripesPerThread), typical), kNarrowestStripe,
                   std::max(kWidestStripe, count / threads));
    std::vector<CScanBand> bands(threads);
    for (std::size_t b = 0; b < threads; ++b)
        bands[b] = {width, threads, b};
    auto bandsOf = [&](const CLineSpan& span) {
        std::uint64_t mask = 0;
        if (span.first < span.last) {
            const long long stride = (long long)width, bandCount = (long long)threads;
            const long long firstStripe = span.first / stride, lastStripe = (span.last - 1) / stride;
            for (long long s = firstStripe; s <= lastStripe && s < firstStripe + bandCount; ++s)
                mask |= std::uint64_t(1) << (s % bandCount);
        }
        return mask;
    };
    RunInPieces(steps, kStepsPerPiece, [&](std::size_t from, std::size_t to) {
        for (std::size_t step = from; step < to; ++step) {
            CStepReach& reach = reaches[step];
            reach.across = bandsOf(reach.lines.across);
            reach.looked = bandsOf(reach.lines.looked);
        }
    });
    const CBandWork work = [&](std::size_t band, std::size_t from, std::size_t to,
                               CBandCursor& cursor) {
        CScanCutPass pass;
        CScanBandScope scope(bands[band]);
        ReadBandLines(model, axis);
        const std::uint64_t own = std::uint64_t(1) << band;
        struct CTaking {
            ~CTaking() { CKeptWork::StopTaking(); }
        } taking;
        std::size_t step = from;
        for (; step < to && !cursor.Stopped(); ++step) {
            const CStepReach& reach = reaches[step];
            if ((reach.across & own) ||
                ((reach.looked & own) && BandTakesCut(reach.lines.across, reach.lines.looked))) {
                worked[step / kStepsPerPiece].Take(reach.kept, reach.keptEnd);
                cut(step);
                cursor.Finished(step + 1);
            } else if ((step + 1) % kReportEvery == 0) {
                cursor.Finished(step + 1);
            }
        }
        cursor.Finished(step);
    };
    const bool finished = RunBandedSteps(threads, steps, work, stepDone);
    ShowBandMessages();
    return finished;
}

void ShowBandMessages()
{
    if (s_BandOutOfMemory.exchange(false))
        AfxMessageBox(kOutOfMemory);
}
