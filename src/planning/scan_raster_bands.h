// What the cutters see of the banded passes: the lines of this thread's
// band, the measuring of a step's lines, and the work a measuring pass
// keeps for the bands. The cutters only ask whether they measure and walk
// their lines through CutLines; they know nothing of threads. Internal to
// the scan raster's files (planning/scan_raster*, scan_lines,
// scan_line_index, rectangle_cuts, round_cuts, banded_cuts).
#pragma once

#include "planning/scan_raster.h"
#include "planning/scan_raster_index.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace scan_raster_internal {

// The lines the cuts of this thread may change: all of them, or those of
// its band in a banded pass.
extern constinit thread_local const CScanBand* t_Band;

// The first stripe of this thread's band from the one that holds line
// `first` on (a band is set).
inline long long FirstOwnStripe(long long first)
{
    const long long width = (long long)t_Band->width, count = (long long)t_Band->count;
    const long long stripe = first / width;
    return stripe + (((long long)t_Band->index - stripe % count) % count + count) % count;
}

// Calls visit(from, to) for each run of the lines [first, last) that this
// thread's band holds, in order.
template <class Visit>
void EachBandRun(long long first, long long last, const Visit& visit)
{
    if (!t_Band) {
        visit(first, last);
        return;
    }
    const long long width = (long long)t_Band->width, count = (long long)t_Band->count;
    for (long long s = FirstOwnStripe(first); s * width < last; s += count)
        visit(std::max(first, s * width), std::min(last, (s + 1) * width));
}

// A band's thread sets up no cut for a shape with that extent across the
// lines that lies wholly in other bands: true for such a shape.
bool LiesInOtherBands(const CBoardModel& model, ScanAxis axis, float low, float high, int margin);

// The lines a step of a banded pass can change (see RunBandedCuts): those
// its cuts reach across, and their ranges, which take in the lines within
// the cutters' margin beyond. While a thread has one here, its cutters add
// the lines of each cut to it instead of making the cut.
struct CStepLines {
    CLineSpan across, looked;

    static void Join(CLineSpan& hull, CLineSpan span)
    {
        if (span.first >= span.last)
            return;
        hull = hull.first < hull.last
                   ? CLineSpan{std::min(hull.first, span.first), std::max(hull.last, span.last)}
                   : span;
    }
};
extern constinit thread_local CStepLines* t_Measuring;

// Whether this thread's cutters only measure the lines their cuts change.
inline bool Measuring() { return t_Measuring != nullptr; }

// Adds to t_Measuring the lines a cut with extent [low, high] across them
// and that miss would change (LineRange's and ReachedAcross's).
template <class Miss>
void MeasureLines(const CBoardModel& model, ScanAxis axis, float low, float high, int margin,
                  const Miss& miss)
{
    CLineSpan lines, reached;
    if (!CutLinesOf(model, axis, low, high, margin, miss, lines, reached))
        return;
    CStepLines::Join(t_Measuring->across, reached);
    CStepLines::Join(t_Measuring->looked, lines);
}

// Walks the lines of LineRange, those of this thread's band when it has
// one.
template <class Shape>
void CutLines(CBoardModel& model, ScanAxis axis, float low, float high, int margin,
              const Shape& shape, CCutRun& run)
{
    CLineSpan lines, reached;
    if (!CutLinesOf(model, axis, low, high, margin, shape.miss, lines, reached))
        return;
    EachBandRun(lines.first, lines.last, [&](long long first, long long last) {
        CutLineRun(model, axis, first, last, shape, reached, run);
    });
}

// Work the cutters do once in the measuring pass and keep for the bands, so
// that a band making a step does not do it again: one store a piece of
// steps, opaque to the scheduling, which only notes where each step's part
// of it starts and ends.
class CKeptWork {
public:
    CKeptWork();
    ~CKeptWork();
    CKeptWork(CKeptWork&&) noexcept;
    CKeptWork& operator=(CKeptWork&&) noexcept;

    // This thread's cutters keep here what they work out for up to `steps`
    // steps, until StopKeeping.
    void Keep(std::size_t steps);
    static void StopKeeping();
    // How much is kept so far.
    std::uint32_t Kept() const;
    // This thread's cutters take what was kept at [from, to) in turn, and
    // work out anything beyond it themselves, until StopTaking.
    void Take(std::uint32_t from, std::uint32_t to) const;
    static void StopTaking();

private:
    struct CStore;
    std::unique_ptr<CStore> m_Store;
};

}  // namespace scan_raster_internal
