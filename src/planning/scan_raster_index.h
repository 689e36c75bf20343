// The copies the cutters keep of the lines they cut, and the walks of a
// shape's lines through them: which lines and which intervals of a line a
// cut can reach, so that it visits those only. Generic over the shape (its
// Reaches / Inside / RemovedInRun / Cut / MissesLine / ReachOn and its miss
// across the lines); calls nothing of the banded passes, for which it only
// keeps a band's count of its unsettled lines. Internal to the
// scan raster's files (planning/scan_raster*, scan_lines, scan_line_index,
// rectangle_cuts, round_cuts, banded_cuts).
#pragma once

#include "planning/scan_raster.h"
#include "planning/scan_raster_lines.h"

#include "records/board_extent.h"
#include "records/board_model.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace scan_raster_internal {

// A wide shape (a huge pad, a long sloped track) spans much of each line
// it crosses but touches it over a short part only, so it works out its
// reach on every line; a narrower one (a reach along the line up to this,
// mil) only where its whole reach finds more intervals than this.
constexpr double kWideReach = 200.0;
constexpr std::size_t kNarrowAbove = 4;

// Spans tested at once by FindReached.
constexpr std::size_t kReachBlock = 16;
// A line of at least this many intervals keeps their spans in order along
// it as well (see CLineIndex::order); a shorter one is tested span by span.
constexpr std::size_t kOrderedFrom = 8;

// An interval's span along its line, at its position in the line.
struct CSpan {
    float low, high;
    std::uint32_t at;
};

// What the cutters remember of a line between calls: its intervals in list
// order with their ends along the line, and whether all of them lie on one
// coordinate across it. A line of a dense board holds dozens to hundreds of
// intervals, of which a cut reaches one or two: with the copy a cut finds
// them in short arrays instead of visiting every interval's record, and
// passes over the lines of its range that it cannot reach at all.
struct CLineIndex {
    const CSubList* line = nullptr;
    std::vector<const CScanInterval*> intervals;
    std::vector<float> starts, ends;   // along the line
    float across = 0.0f;
    bool flat = false;    // every interval lies at `across`
    bool holes = false;   // the line has an empty slot
    // The spans of a line of few intervals, kept here as well: a wide
    // shape crosses thousands of lines, most of them left with an interval
    // or two by earlier cuts, and finds out from these alone that it
    // reaches none of them.
    static constexpr std::size_t kHeld = 4;
    std::array<float, kHeld> heldLow{}, heldHigh{};
    std::size_t heldCount = 0;
    bool held = false;    // heldLow/heldHigh span every interval of the line

    void Hold()
    {
        held = false;
        heldCount = 0;
        if (intervals.size() > kHeld)
            return;
        for (std::size_t k = 0; k < intervals.size(); ++k) {
            if (!intervals[k])
                continue;
            if (std::isnan(starts[k]) || std::isnan(ends[k]))
                return;
            heldLow[heldCount] = std::min(starts[k], ends[k]);
            heldHigh[heldCount] = std::max(starts[k], ends[k]);
            ++heldCount;
        }
        held = true;
    }

    // Some held span reaches [low, high], as FindReached tells it.
    bool HeldReaches(float low, float high) const
    {
        for (std::size_t k = 0; k < heldCount; ++k)
            if (!(heldHigh[k] < low || heldLow[k] > high))
                return true;
        return false;
    }

    // The spans of the live intervals of a long line in order along it,
    // while each lies apart from the next, as the cuts leave them: a split
    // leaves a gap between its pieces and a moved end stays within its
    // interval. A cut then finds the few spans it reaches by a binary
    // search instead of testing them all. Spans that touch or overlap, or
    // a NaN end, give the order up until the line has grown twice as long
    // or is read again.
    std::vector<CSpan> order;
    bool ordered = false;
    std::size_t orderAt = kOrderedFrom;   // the count at which to order the spans

    // Orders the spans when the line is long enough.
    void Order()
    {
        ordered = false;
        order.clear();
        if (intervals.size() < orderAt)
            return;
        orderAt = intervals.size() * 2;
        for (std::size_t k = 0; k < intervals.size(); ++k) {
            if (!intervals[k])
                continue;
            if (std::isnan(starts[k]) || std::isnan(ends[k]))
                return;
            order.push_back({std::min(starts[k], ends[k]), std::max(starts[k], ends[k]),
                             std::uint32_t(k)});
        }
        std::sort(order.begin(), order.end(),
                  [](const CSpan& a, const CSpan& b) { return a.low < b.low; });
        for (std::size_t k = 1; k < order.size(); ++k)
            if (!(order[k - 1].high < order[k].low))
                return;
        ordered = true;
    }

    // The first span of the order that starts beyond `along`.
    std::vector<CSpan>::iterator After(float along)
    {
        return std::upper_bound(order.begin(), order.end(), along,
                                [](float v, const CSpan& s) { return v < s.low; });
    }

    // Takes the span the interval at k had, from `start` to `end`, out of
    // the order.
    void Unorder(std::size_t k, float start, float end)
    {
        auto it = After(std::min(start, end));
        if (it == order.begin() || (it - 1)->at != k) {
            ordered = false;
            return;
        }
        order.erase(it - 1);
    }

    // Puts the span of the interval at k into the order, or gives the order
    // up when it touches another.
    void Reorder(std::size_t k)
    {
        const float start = starts[k], end = ends[k];
        if (std::isnan(start) || std::isnan(end)) {
            ordered = false;
            return;
        }
        const CSpan span{std::min(start, end), std::max(start, end), std::uint32_t(k)};
        auto it = After(span.low);
        if ((it != order.begin() && !((it - 1)->high < span.low)) ||
            (it != order.end() && !(span.high < it->low))) {
            ordered = false;
            return;
        }
        order.insert(it, span);
    }

    // The spans run on to whole blocks of FindReached, the rest reaching
    // nothing.
    void Resize(std::size_t count)
    {
        if (count == intervals.size())
            return;
        intervals.resize(count);
        const std::size_t padded = (count + kReachBlock - 1) / kReachBlock * kReachBlock;
        starts.resize(padded);
        ends.resize(padded);
        std::fill(starts.begin() + std::ptrdiff_t(count), starts.end(), -INFINITY);
        std::fill(ends.begin() + std::ptrdiff_t(count), ends.end(), -INFINITY);
    }
};

// The copies of one list's lines, by position; one list at a time, since
// the isolation cuts all the rows, then all the columns.
struct CRasterIndex {
    const COwnedList<CSubList>* lines = nullptr;
    std::vector<CLineIndex> byLine;
    // By position, the line whose copy has seen it lying flat where the
    // raster lays it (origin + n * pitch), else null: a cut passes over
    // those beyond its reach without a look at their copies.
    std::vector<const CSubList*> flatAt;
    // Bit n (of word n / 64) set while flatAt[n] is null. Within a pass the
    // lines stay those the copies were read from, so a cut visits only the
    // lines with their bit set beyond its reach.
    std::vector<std::uint64_t> unsettled;
    int origin = 0, pitch = 0;
    // How many of a band's own lines have their bit set, once ReadBandLines
    // has counted them (-1 before): the cuts of a band change its own lines
    // only, and Settle keeps the count.
    long long ownUnsettled = -1;

    void Unsettle()
    {
        std::fill(flatAt.begin(), flatAt.end(), nullptr);
        std::fill(unsettled.begin(), unsettled.end(), ~std::uint64_t(0));
        ownUnsettled = -1;
    }
    void Fit(std::size_t count)
    {
        if (byLine.size() >= count)
            return;
        byLine.resize(count);
        flatAt.resize(count, nullptr);
        unsettled.resize((count + 63) / 64, ~std::uint64_t(0));
    }
    void Settle(std::size_t n, const CSubList* flatLine)
    {
        flatAt[n] = flatLine;
        const std::uint64_t bit = std::uint64_t(1) << (n % 64);
        const std::uint64_t before = unsettled[n / 64];
        unsettled[n / 64] = flatLine ? before & ~bit : before | bit;
        if (ownUnsettled >= 0 && before != unsettled[n / 64])
            ownUnsettled += flatLine ? -1 : 1;
    }
    // Settles line n by what its copy now holds: flat where the raster
    // lays it (origin + n * pitch), or not.
    void SettleAsCopied(std::size_t n, const CSubList* line)
    {
        const CLineIndex& index = byLine[n];
        Settle(n, index.flat && index.across == float(origin + (long long)n * pitch) ? line : nullptr);
    }
    // Calls visit(n) for each n of [from, to) whose bit is set, in order.
    template <class Visit>
    void EachUnsettled(long long from, long long to, const Visit& visit) const
    {
        for (long long word = from / 64; word * 64 < to; ++word) {
            std::uint64_t bits = unsettled[std::size_t(word)];
            if (word * 64 < from)
                bits &= ~std::uint64_t(0) << (from - word * 64);
            if (to - word * 64 < 64)
                bits &= ~(~std::uint64_t(0) << (to - word * 64));
            for (; bits; bits &= bits - 1)
                visit(word * 64 + std::countr_zero(bits));
        }
    }
};

// This thread's copies (each thread of a banded pass keeps those of its own
// lines).
CRasterIndex& LineCopies();
// Set by SetPlainScanWalk: every cut walks each line of its range whole.
extern bool s_PlainWalk;
// How many CScanCutPass this thread is within.
extern constinit thread_local int s_TrustedPasses;

// Takes one interval at position k of the line into the copy; an empty
// slot reaches nothing.
inline void Remember(CLineIndex& index, std::size_t k, const CScanInterval* iv, ScanAxis axis)
{
    index.intervals[k] = iv;
    if (!iv) {
        index.starts[k] = index.ends[k] = -INFINITY;
        index.holes = true;
        return;
    }
    index.starts[k] = AlongStart(*iv, axis);
    index.ends[k] = AlongEnd(*iv, axis);
    if (AcrossStart(*iv, axis) != index.across || AcrossEnd(*iv, axis) != index.across)
        index.flat = false;
}

// Reads the line afresh into its copy.
void ReadLine(CLineIndex& index, const CSubList& line, ScanAxis axis);

// The copy still holds the line's intervals, in their order. Within a
// pass only the cuts change the lines, and each cut brings the copy along.
bool StillHolds(const CLineIndex& index, const CSubList& line);

// The positions in [from, to) hold a live interval.
inline bool AnyLive(const CLineIndex& index, std::size_t from, std::size_t to)
{
    if (!index.holes)
        return from < to;
    for (std::size_t k = from; k < to; ++k)
        if (index.intervals[k])
            return true;
    return false;
}

// The positions of the copy whose spans reach [low, high], in order: found
// in the order of a long line's spans, else by testing each span. Most of a
// line lies beyond a shape, so on a long line that has no order blocks of
// spans are first tested all at once, in a form the compiler can do side by
// side.
void FindReached(CLineIndex& index, float low, float high, std::vector<std::size_t>& reached);

// The shape's reach along a line whose copy holds it; false when it can
// change nothing there. A wide shape narrows its reach to the line at
// once, a narrow one keeps its reach over its whole extent.
template <class Shape>
bool ReachOnLine(const CLineIndex& index, const Shape& shape, float& low, float& high)
{
    low = shape.low;
    high = shape.high;
    if (!index.flat)
        return true;
    if (shape.MissesLine(index.across))
        return false;
    if (double(high) - low > kWideReach && !shape.ReachOn(index.across, low, high))
        return false;
    return !index.held || index.HeldReaches(low, high);
}

// One line cut through its copy, within the shape's reach [low, high] on
// it: the walk visits the intervals there, each run of others standing as
// one slot, and the copy follows what the cut did to the line.
template <class Shape>
void CutLineWithin(CLineIndex& index, CSubList& line, ScanAxis axis, const Shape& shape,
                   CCutRun& run, float low, float high)
{
    std::vector<std::size_t>& reached = run.reached;
    FindReached(index, low, high, reached);
    // A narrow shape that finds many intervals narrows its reach as well.
    if (index.flat && double(high) - low <= kWideReach && reached.size() > kNarrowAbove) {
        if (!shape.ReachOn(index.across, low, high))
            return;
        FindReached(index, low, high, reached);
    }
    const std::size_t count = index.intervals.size();
    std::vector<std::size_t>& slots = run.slots;
    slots.clear();
    std::size_t after = 0;   // the position after the last one reached
    for (std::size_t k : reached) {
        if (index.holes && !index.intervals[k])
            continue;
        if (AnyLive(index, after, k))
            slots.push_back(kFarRun);
        slots.push_back(k);
        after = k + 1;
    }
    if (slots.empty())
        return;
    if (AnyLive(index, after, count))
        slots.push_back(kFarRun);

    COwnedList<CScanInterval>& intervals = line.intervals;
    const bool removed = WalkLine(intervals, slots, shape, run);
    index.Resize(intervals.size());
    for (std::size_t slot : slots) {
        if (slot == kFarRun)
            continue;
        const bool had = slot < count && index.intervals[slot];
        const float start = had ? index.starts[slot] : 0.0f, end = had ? index.ends[slot] : 0.0f;
        Remember(index, slot, intervals[slot].get(), axis);
        if (!index.ordered)
            continue;
        const bool has = index.intervals[slot] != nullptr;
        if (had && has && index.starts[slot] == start && index.ends[slot] == end)
            continue;
        if (had)
            index.Unorder(slot, start, end);
        if (has && index.ordered)
            index.Reorder(slot);
    }
    if (!removed) {
        index.Hold();
        if (!index.ordered)
            index.Order();
        return;
    }
    // Only the walk's slots were emptied: the line closes up from the
    // first of them, and the ordered spans move down with their intervals.
    std::size_t kept = intervals.size();
    for (std::size_t slot : slots)
        if (slot != kFarRun && !intervals[slot])
            kept = std::min(kept, slot);
    std::vector<std::size_t>& gone = run.gone;
    gone.clear();
    for (std::size_t k = kept; k < intervals.size(); ++k) {
        if (!intervals[k]) {
            gone.push_back(k);
            continue;
        }
        intervals[kept] = std::move(intervals[k]);
        index.intervals[kept] = index.intervals[k];
        index.starts[kept] = index.starts[k];
        index.ends[kept] = index.ends[k];
        ++kept;
    }
    intervals.resize(kept);
    index.Resize(kept);
    index.holes = false;
    index.Hold();
    if (!index.ordered) {
        index.Order();
        return;
    }
    for (CSpan& span : index.order)
        span.at -= std::uint32_t(std::lower_bound(gone.begin(), gone.end(), span.at) - gone.begin());
}

// Every interval of the line walked: the reference the copies are held to.
template <class Shape>
void CutWholeLine(CSubList& line, const Shape& shape, CCutRun& run)
{
    COwnedList<CScanInterval>& intervals = line.intervals;
    std::vector<std::size_t>& slots = run.slots;
    slots.resize(intervals.size());
    for (std::size_t k = 0; k < slots.size(); ++k)
        slots[k] = k;
    if (WalkLine(intervals, slots, shape, run))
        intervals.erase(std::remove(intervals.begin(), intervals.end(), nullptr), intervals.end());
}

// The first n of [from, to) for which `holds` does not, where it holds for
// a run of the first ones only.
template <class Test>
long long FirstNot(long long from, long long to, const Test& holds)
{
    while (from < to) {
        const long long middle = from + (to - from) / 2;
        if (holds(middle))
            from = middle + 1;
        else
            to = middle;
    }
    return from;
}

// FirstNot, looked for from `guess` out a few steps each way before the
// halving: the answer is where `holds` stops holding, wherever the guess.
template <class Test>
long long FirstNotNear(long long from, long long to, long long guess, const Test& holds)
{
    constexpr int kSteps = 4;
    long long n = std::clamp(guess, from, to);
    if (n < to && holds(n)) {
        // The answer lies in (n, to].
        for (int k = 0; k < kSteps; ++k) {
            if (++n == to || !holds(n))
                return n;
        }
        return FirstNot(n + 1, to, holds);
    }
    // The answer lies in [from, n].
    for (int k = 0; k < kSteps; ++k) {
        if (n == from || holds(n - 1))
            return n;
        --n;
    }
    return FirstNot(from, n, holds);
}

// Points this thread's copies at `lines`, laid from `origin` at `pitch`.
void UseIndexFor(const COwnedList<CSubList>& lines, int origin, int pitch);

// The lines of `lines`, laid from `origin` at `pitch`, that a shape does
// not miss across (`miss` tells which it passes): the lines lie in order
// across, so those it passes below come first and those it passes above
// last.
//
// Each end is looked for from the line at the coordinate where the miss
// changes, within a few lines of which it lies: FirstNotNear.
template <class Miss>
CLineSpan ReachedAcross(int origin, int pitch, CLineSpan lines, const Miss& miss)
{
    auto at = [&](long long n) { return float(origin + n * pitch); };
    auto near = [&](double across, bool after) -> long long {
        const double n = (across - origin) / pitch;
        if (!(std::fabs(n) < 1.0e15))
            return lines.first;
        return after ? (long long)std::floor(n) + 1 : (long long)std::ceil(n);
    };
    const long long first = FirstNotNear(lines.first, lines.last, near(miss.AboveUpTo(), false),
                                         [&](long long n) { return miss.PassesAbove(at(n)); });
    const long long last = FirstNotNear(first, lines.last, near(miss.BelowFrom(), true),
                                        [&](long long n) { return !miss.PassesBelow(at(n)); });
    return {first, last};
}

// Cuts the lines [first, last) of the shape's range, `reached` those of
// the range it does not miss across (ReachedAcross).
template <class Shape>
void CutLineRun(CBoardModel& model, ScanAxis axis, long long first, long long last,
                const Shape& shape, CLineSpan reached, CCutRun& run)
{
    const int pitch = model.m_GridStep;
    const bool rows = axis == ScanAxis::Rows;
    COwnedList<CSubList>& lines = rows ? model.m_RowList : model.m_ColumnList;
    const int origin = rows ? g_BoardMinY : g_BoardMinX;
    if (s_PlainWalk) {
        for (long long n = first; n < last; ++n)
            if (CSubList* line = lines[std::size_t(n)].get())
                CutWholeLine(*line, shape, run);
        return;
    }
    UseIndexFor(lines, origin, pitch);
    CRasterIndex& copies = LineCopies();
    const long long reachFirst = std::clamp(reached.first, first, last);
    const long long reachLast = std::clamp(reached.last, reachFirst, last);
    auto cut = [&](long long n) {
        CSubList* line = lines[std::size_t(n)].get();
        if (!line)
            return;
        // A line the copy has seen lying flat where the raster lays it, out
        // of the shape's reach, is passed over unread: cut since, the copy
        // would know; laid out anew, it lies there again.
        if ((n < reachFirst || n >= reachLast) && copies.flatAt[std::size_t(n)] == line)
            return;
        CLineIndex& index = copies.byLine[std::size_t(n)];
        // Within a pass a copy, once read, holds its line (see
        // StillHolds): the cut learns from it alone whether it reaches the
        // line, which most lines a wide shape crosses it does not.
        if (s_TrustedPasses == 0 || index.line != line) {
            if (!StillHolds(index, *line))
                ReadLine(index, *line, axis);
        }
        float low, high;
        if (ReachOnLine(index, shape, low, high))
            CutLineWithin(index, *line, axis, shape, run, low, high);
        copies.SettleAsCopied(std::size_t(n), line);
    };
    if (s_TrustedPasses == 0) {
        for (long long n = first; n < last; ++n)
            cut(n);
        return;
    }
    copies.EachUnsettled(first, reachFirst, cut);
    for (long long n = reachFirst; n < reachLast; ++n)
        cut(n);
    copies.EachUnsettled(reachLast, last, cut);
}

// The lines that a shape with extent [low, high] across the lines can
// reach: from trunc((low - origin) / pitch - margin * pitch) up to, without,
// trunc((high - origin) / pitch + margin * pitch); false when there are none.
bool LineRange(const CBoardModel& model, ScanAxis axis, float low, float high, int margin,
               long long& first, long long& last);

// The lines a cut with extent [low, high] across them and that miss can
// change, LineRange's, and those of them it reaches across; false when
// there are none.
template <class Miss>
bool CutLinesOf(const CBoardModel& model, ScanAxis axis, float low, float high, int margin,
                const Miss& miss, CLineSpan& lines, CLineSpan& reached)
{
    if (!LineRange(model, axis, low, high, margin, lines.first, lines.last))
        return false;
    const bool rows = axis == ScanAxis::Rows;
    reached = ReachedAcross(rows ? g_BoardMinY : g_BoardMinX, model.m_GridStep, lines, miss);
    return true;
}

}  // namespace scan_raster_internal
