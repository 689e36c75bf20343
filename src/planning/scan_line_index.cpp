// The copies of the lines the cutters keep between cuts: reading a line
// into its copy, finding the intervals a reach along it meets, pointing a
// thread's copies at a list, and the passes during which the copies are
// trusted. Calls only the interval helpers of scan_raster_lines.h.
#include "planning/scan_raster.h"
#include "planning/scan_raster_index.h"

#include "platform/program_objects.h"

#include <cstring>

namespace scan_raster_internal {

namespace {

// Each thread of a banded pass keeps the copies of its own lines.
thread_local CRasterIndex s_Index;
CProgramObjectReset s_Reset([] {
    s_Index = CRasterIndex();
    s_PlainWalk = false;
    s_TrustedPasses = 0;
});

// A line of this many intervals or fewer is read afresh for every cut. A
// line laid out anew holds one interval, whose record may well take the
// freed address of one the copy remembers: only a line that the cutters have
// split is known by the identity of its intervals.
constexpr std::size_t kFewIntervals = 1;

}  // namespace

bool s_PlainWalk = false;
constinit thread_local int s_TrustedPasses = 0;

CRasterIndex& LineCopies() { return s_Index; }

void ReadLine(CLineIndex& index, const CSubList& line, ScanAxis axis)
{
    const auto& intervals = line.intervals;
    index.line = &line;
    index.Resize(intervals.size());
    index.holes = false;
    index.flat = false;
    for (const auto& iv : intervals)
        if (iv) {
            index.across = AcrossStart(*iv, axis);
            index.flat = true;
            break;
        }
    for (std::size_t k = 0; k < intervals.size(); ++k)
        Remember(index, k, intervals[k].get(), axis);
    index.Hold();
    index.orderAt = kOrderedFrom;
    index.Order();
}

bool StillHolds(const CLineIndex& index, const CSubList& line)
{
    const auto& intervals = line.intervals;
    static_assert(sizeof(intervals[0]) == sizeof(index.intervals[0]));
    return index.line == &line && index.intervals.size() == intervals.size() &&
           intervals.size() > kFewIntervals &&
           (s_TrustedPasses > 0 || std::memcmp(intervals.data(), index.intervals.data(),
                                               intervals.size() * sizeof(index.intervals[0])) == 0);
}

void FindReached(CLineIndex& index, float low, float high, std::vector<std::size_t>& reached)
{
    reached.clear();
    if (index.ordered && !std::isnan(low) && !std::isnan(high)) {
        // The spans that start up to `high`, back to the first that ends
        // before `low`: in an order of spans apart, the ends rise too.
        for (auto it = index.After(high); it != index.order.begin() && (it - 1)->high >= low; --it)
            reached.push_back((it - 1)->at);
        std::sort(reached.begin(), reached.end());
        return;
    }
    const float* a = index.starts.data();
    const float* b = index.ends.data();
    const std::size_t count = index.intervals.size();
    if (count < kReachBlock) {
        for (std::size_t j = 0; j < count; ++j)
            if (!SpanBeyond(a[j], b[j], low, high))
                reached.push_back(j);
        return;
    }
    for (std::size_t k = 0; k < count; k += kReachBlock) {
        int beyond = 0;
        for (std::size_t j = k; j < k + kReachBlock; ++j)
            beyond += int(((a[j] < low) & (b[j] < low)) | ((a[j] > high) & (b[j] > high)));
        if (beyond == int(kReachBlock))
            continue;
        for (std::size_t j = k; j < std::min(k + kReachBlock, count); ++j)
            if (!SpanBeyond(a[j], b[j], low, high))
                reached.push_back(j);
    }
}

void UseIndexFor(const COwnedList<CSubList>& lines, int origin, int pitch)
{
    if (s_Index.lines != &lines) {
        // The other list's copies are done with; their room serves this one.
        for (CLineIndex& index : s_Index.byLine)
            index.line = nullptr;
        s_Index.Unsettle();
        s_Index.lines = &lines;
    }
    if (s_Index.origin != origin || s_Index.pitch != pitch) {
        s_Index.Unsettle();
        s_Index.origin = origin;
        s_Index.pitch = pitch;
    }
    s_Index.Fit(lines.size());
}

bool LineRange(const CBoardModel& model, ScanAxis axis, float low, float high, int margin,
               long long& first, long long& last)
{
    const int pitch = model.m_GridStep;
    if (pitch <= 0)
        return false;
    const bool rows = axis == ScanAxis::Rows;
    const COwnedList<CSubList>& lines = rows ? model.m_RowList : model.m_ColumnList;
    const int origin = rows ? g_BoardMinY : g_BoardMinX;
    const float reach = float(margin * pitch);
    first = TruncIndex((low - float(origin)) / float(pitch) - reach);
    last = TruncIndex((high - float(origin)) / float(pitch) + reach);
    first = std::max(first, 0LL);
    last = std::min(last, static_cast<long long>(lines.size()));
    return first < last;
}

}  // namespace scan_raster_internal

using namespace scan_raster_internal;

void ForgetScanLineCopies() { s_Index = CRasterIndex(); }

CScanCutPass::CScanCutPass()
{
    ForgetScanLineCopies();
    ++s_TrustedPasses;
}

CScanCutPass::~CScanCutPass()
{
    --s_TrustedPasses;
    ForgetScanLineCopies();
}

void SetPlainScanWalk(bool plain)
{
    s_PlainWalk = plain;
    s_Index = CRasterIndex();
}
