// The scan-line raster's look-ups and its cutters: each cutter finds the lines
// a widened copper shape can reach, and on each of them shortens, splits or
// removes the free intervals the shape covers, leaving its mark (tag, record
// id, source) on every end it makes.
#include "planning/scan_raster.h"

#include "geometry/plane_geometry.h"
#include "platform/host.h"
#include "platform/program_objects.h"
#include "platform/work_pool.h"
#include "records/board_extent.h"
#include "records/board_model.h"
#include "records/copper_records.h"
#include "records/track_geometry.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Lines a cutter looks at beyond the shape's extent on each side, as a
// factor of the pitch; the product is a count of lines, so a finer pitch
// looks at fewer mils. Circles look twice as far as straight shapes.
constexpr int kStraightLineMargin = 1;
constexpr int kFlashLineMargin = 2;
constexpr int kCapLineMargin = 1;

// A straight track whose ends differ by at most this much in x is cut as a
// vertical rectangle by the track cutters; the arc pieces need exact
// equality.
constexpr double kVerticalTrackSlack = 0.01;
// The row cutter of straight tracks tests its removal run on the ends of an
// interval pulled this far inward: an interval that sticks out of the track
// by less than this at either end goes whole, unless the end that sticks out
// was made by copper of another net (see CRectangleCut::RemovedInRun).
constexpr double kRowRemovalInset = 1.0;

// Circle cuts: an end counts as outside (inside) when it lies farther than
// the tolerance outside (inside) the circle, and as on the circle when within
// the nearness. Pads are cut finely, the round ends of tracks coarsely.
constexpr double kFlashTolerance = 0.001;
constexpr double kFlashNearness = 0.5;
constexpr double kCapTolerance = 1.0;
constexpr double kCapNearness = 1.0;
// The removal run of a cap takes whole intervals up to this much beyond its
// radius (on whole-mil distances).
constexpr double kCapRemovalSlack = 2.0;
// A circle splits an interval only where both of its crossings lie on the
// interval, give or take this much. Far from the origin a float carries a
// few thousandths of a mil, so an end made by this circle can read as just
// outside it; the line's second crossing then lies off the interval, and a
// split there would join the far crossing to the interval's old end,
// running the piece back across the circle.
constexpr double kSplitOnInterval = 0.5;

// Arc tracks: pieces of this much arc length (mil); the caps are this much
// smaller than half the stroke; the angle is kept within half a turn either
// way; the end is reached when less than a step (plus the slack) is left.
constexpr double kArcPieceLength = 3.0;
constexpr double kArcCapInset = 1.0;
constexpr double kHalfTurn = 3.14159;
constexpr double kTurn = 6.28318;
constexpr double kArcEndSlack = 0.00001;
// An arc whose end angle the stepping can never reach would go round for
// ever; no arc needs more than one turn of pieces (plus the two partial
// steps at its ends), and no board more pieces than this in one arc.
constexpr double kMaxArcPieces = 1 << 22;

// How far beyond a shape's extent along a line an interval may lie and still
// be changed: the crossing tests accept points up to 0.02 outside their
// segments, and the circle tests reach a little beyond the radius (a grazing
// line, the removal on whole mils, the slack of the caps).
constexpr float kStraightReach = 0.1f;
constexpr float kCircleReach = 3.5f;
// How far beyond its corners' box the inside test of a rectangle can find a
// point inside, by rounding: the two pairs of side lines it compares with
// bound the rectangle itself.
constexpr double kQuadRounding = 0.1;
// How far across the lines beyond a shape's extent a line may lie and still
// be changed. A row meets a track's edge only within the edge's own y range
// (a column: x range), and beyond that only the inside test can reach. A
// flash's inside test, on whole mils, holds up to 1 mil beyond its radius; a
// cap's removal up to 3 (its 2 mil slack on whole mils); a grazing line
// crosses a circle 0.1 beyond it. Each with room for rounding.
constexpr double kStraightAcrossReach = kQuadRounding;
constexpr double kFlashAcrossReach = 1.5;
constexpr double kCapAcrossReach = 3.5;
// The crossing tests accept a point this far outside either segment.
constexpr double kCrossingTolerance = 0.02;
// A rectangle's corners count as square when the cosine of each lies
// within this of 0.
constexpr double kSquareCorner = 0.05;
// A shape's reach along one line it crosses allows for the float arithmetic
// of the tests it stands for: a fixed part, and a part that grows with the
// size of the coordinates (a float carries about seven digits, this allows
// for a hundred times its rounding, the reach's own rounding to float
// among it).
constexpr double kLineReachSlack = 0.25;
constexpr double kLineReachRelative = 1e-5;
// A wide shape (a huge pad, a long sloped track) spans much of each line
// it crosses but touches it over a short part only, so it works out its
// reach on every line; a narrower one (a reach along the line up to this,
// mil) only where its whole reach finds more intervals than this.
constexpr double kWideReach = 200.0;
constexpr std::size_t kNarrowAbove = 4;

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
// Rectangles a piece keeps for the bands, a step: a track's sides and ends
// take two, an arc's pieces many.
constexpr std::size_t kWorkedPerStep = 2;
// A band reports a step that cut nothing of its own only every so many.
constexpr std::size_t kReportEvery = 64;

constexpr const char* kOutOfMemory = "Out of Memory !";

struct CFloatPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// What a cut leaves on an end it makes.
struct CEndMark {
    std::uint8_t tag;
    std::uint32_t net;
    void* source;
};

// Shared by the cutters of one call (an arc track makes many cuts): the
// allocation failure is told once. Also the pieces the cut has split off on
// the current line, by their ends.
struct CCutRun {
    bool outOfMemoryShown = false;
    std::vector<std::array<float, 4>> madeOnLine;
    // The walk's slots, the positions a cut reaches and those a line closes
    // up over, kept for their room.
    std::vector<std::size_t> slots, reached, gone;
};

// A fresh run for a cut of its own. Most cuts are: the room of the one
// before serves, so a cut allocates nothing for its bookkeeping. Each thread
// of a banded pass has its own.
CCutRun& OwnRun()
{
    thread_local CCutRun s_Run;
    s_Run.outOfMemoryShown = false;
    return s_Run;
}

// The lines the cuts of this thread may change: all of them, or those of
// its band in a banded pass.
thread_local const CScanBand* t_Band = nullptr;
// A cut on a band's thread that ran out of memory: the thread that follows
// the pass tells it.
std::atomic<bool> s_BandOutOfMemory{false};

void TellOutOfMemory()
{
    if (t_Band || OnWorkerThread())
        s_BandOutOfMemory.store(true);
    else
        AfxMessageBox(kOutOfMemory);
}

void MarkStart(CScanInterval& iv, float x, float y, const CEndMark& mark)
{
    iv.x1 = x;
    iv.y1 = y;
    iv.startTag = mark.tag;
    iv.startNet = mark.net;
    iv.startSource = mark.source;
}

void MarkEnd(CScanInterval& iv, float x, float y, const CEndMark& mark)
{
    iv.x2 = x;
    iv.y2 = y;
    iv.endTag = mark.tag;
    iv.endNet = mark.net;
    iv.endSource = mark.source;
}

// Cuts the gap between two crossings out of the interval at `index`: the
// interval keeps its start up to the crossing nearer to it (x2 on a tie), a
// new interval appended to the line runs from the other crossing to the old
// end with the old end's mark. Without memory the interval stays whole.
//
// A piece that starts where two edges meet (at a corner, within the crossing
// tests' tolerance, or anywhere on the flat rectangle of a track without
// length) meets both edges there and would be split again into a piece that
// is split the same way, for ever. Such a split would give a
// piece this cut has already had on the line (or the interval itself); it
// is not made, and the interval stays as it is.
void SplitInterval(COwnedList<CScanInterval>& line, std::size_t index, CFloatPoint x1,
                   CFloatPoint x2, const CEndMark& mark, CCutRun& run)
{
    CScanInterval* old = line[index].get();
    bool secondNearer =
        DistanceF(old->x1, old->y1, x2.x, x2.y) <= DistanceF(old->x1, old->y1, x1.x, x1.y);
    CFloatPoint near = secondNearer ? x2 : x1;
    CFloatPoint far = secondNearer ? x1 : x2;
    const std::array<float, 4> upper{far.x, far.y, old->x2, old->y2};
    if (upper == std::array<float, 4>{old->x1, old->y1, old->x2, old->y2} ||
        std::find(run.madeOnLine.begin(), run.madeOnLine.end(), upper) != run.madeOnLine.end())
        return;
    try {
        run.madeOnLine.push_back(upper);
        line.push_back(std::make_unique<CScanInterval>());
    } catch (const std::bad_alloc&) {
        if (!run.outOfMemoryShown) {
            run.outOfMemoryShown = true;
            TellOutOfMemory();
        }
        return;
    }
    CScanInterval& piece = *line.back();
    piece.x2 = old->x2;
    piece.y2 = old->y2;
    piece.endTag = old->endTag;
    piece.endNet = old->endNet;
    piece.endSource = old->endSource;
    MarkStart(piece, far.x, far.y, mark);
    MarkEnd(*old, near.x, near.y, mark);
}

// A slot of a walk that stands for a run of intervals beyond the shape's
// reach (see WalkLine).
constexpr std::size_t kFarRun = SIZE_MAX;

// One line walked as the cutters walk it, over `slots`, positions of the
// line in list order: per interval a removal run, the shape's own cut, then a
// look at the next interval, which is removed at once when it lies inside.
// Removed intervals leave empty slots until the end of the line, so splits
// appended meanwhile keep their place in the order; their positions join the
// walk as they are made. True when an interval was removed.
//
// An interval that lies wholly beyond the shape's reach along the line can
// neither lie inside nor be crossed: every test of it fails, so as the
// current interval it hands the look at the next one on, and as the next one
// it becomes the current one. A run of such intervals does just what one of
// them does, so a walk may give a whole run one kFarRun slot.
template <class Shape>
bool WalkLine(COwnedList<CScanInterval>& line, std::vector<std::size_t>& slots, const Shape& shape,
              CCutRun& run)
{
    run.madeOnLine.clear();
    bool removed = false;
    std::size_t known = line.size();
    auto live = [&](std::size_t k) { return slots[k] == kFarRun || line[slots[k]] != nullptr; };
    auto nextLive = [&](std::size_t k) {
        ++k;
        while (k < slots.size() && !live(k))
            ++k;
        return k;
    };
    auto reaches = [&](std::size_t k) { return slots[k] != kFarRun && shape.Reaches(*line[slots[k]]); };
    auto take = [&](std::size_t k) {
        line[slots[k]].reset();
        removed = true;
    };
    std::size_t i = !slots.empty() && !live(0) ? nextLive(0) : 0;
    while (i < slots.size()) {
        std::size_t next = nextLive(i);
        while (next < slots.size() && reaches(i) && shape.RemovedInRun(*line[slots[i]])) {
            take(i);
            i = next;
            next = nextLive(i);
        }
        if (reaches(i)) {
            shape.Cut(line, slots[i], run);
            for (; known < line.size(); ++known)
                slots.push_back(known);
        }
        next = nextLive(i);
        if (next >= slots.size()) {
            if (reaches(i) && shape.Inside(*line[slots[i]]))
                take(i);
            break;
        }
        if (reaches(next) && shape.Inside(*line[slots[next]])) {
            take(next);
            i = nextLive(next);
        } else {
            i = next;
        }
    }
    return removed;
}

// The interval's ends along its line and across it.
float AlongStart(const CScanInterval& iv, ScanAxis axis) { return axis == ScanAxis::Rows ? iv.x1 : iv.y1; }
float AlongEnd(const CScanInterval& iv, ScanAxis axis) { return axis == ScanAxis::Rows ? iv.x2 : iv.y2; }
float AcrossStart(const CScanInterval& iv, ScanAxis axis) { return axis == ScanAxis::Rows ? iv.y1 : iv.x1; }
float AcrossEnd(const CScanInterval& iv, ScanAxis axis) { return axis == ScanAxis::Rows ? iv.y2 : iv.x2; }

// A span from a to b along a line lies beyond [low, high] (one with a NaN
// end never does).
bool SpanBeyond(float a, float b, float low, float high)
{
    return (a < low && b < low) || (a > high && b > high);
}

bool Beyond(const CScanInterval& iv, ScanAxis axis, float low, float high)
{
    return SpanBeyond(AlongStart(iv, axis), AlongEnd(iv, axis), low, high);
}

// Narrows [low, high] to [lo, hi]; false when nothing is left. Rounding
// the bounds to float is well within their slack.
bool Narrow(double lo, double hi, float& low, float& high)
{
    if (!(lo <= hi))
        return false;
    low = std::max(low, float(lo));
    high = std::min(high, float(hi));
    return low <= high;
}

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

// Each thread of a banded pass keeps the copies of its own lines.
thread_local CRasterIndex s_Index;
bool s_PlainWalk = false;
thread_local int s_TrustedPasses = 0;
CProgramObjectReset s_Reset([] {
    s_Index = CRasterIndex();
    s_PlainWalk = false;
    s_TrustedPasses = 0;
});

}  // namespace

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

namespace {

// A line of this many intervals or fewer is read afresh for every cut. A
// line laid out anew holds one interval, whose record may well take the
// freed address of one the copy remembers: only a line that the cutters have
// split is known by the identity of its intervals.
constexpr std::size_t kFewIntervals = 1;

// Takes one interval at position k of the line into the copy; an empty
// slot reaches nothing.
void Remember(CLineIndex& index, std::size_t k, const CScanInterval* iv, ScanAxis axis)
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

// The copy still holds the line's intervals, in their order. Within a
// pass only the cuts change the lines, and each cut brings the copy along.
bool StillHolds(const CLineIndex& index, const CSubList& line)
{
    const auto& intervals = line.intervals;
    static_assert(sizeof(intervals[0]) == sizeof(index.intervals[0]));
    return index.line == &line && index.intervals.size() == intervals.size() &&
           intervals.size() > kFewIntervals &&
           (s_TrustedPasses > 0 || std::memcmp(intervals.data(), index.intervals.data(),
                                               intervals.size() * sizeof(index.intervals[0])) == 0);
}

// The positions in [from, to) hold a live interval.
bool AnyLive(const CLineIndex& index, std::size_t from, std::size_t to)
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

// An index computed in floats, cut towards zero; NaN and values beyond any
// list come out as -1 and a large count.
long long TruncIndex(float v)
{
    if (std::isnan(v))
        return -1;
    if (v <= -1e9f)
        return -1000000000;
    if (v >= 1e9f)
        return 1000000000;
    return static_cast<long long>(v);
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
    const long long reachFirst = std::clamp(reached.first, first, last);
    const long long reachLast = std::clamp(reached.last, reachFirst, last);
    auto cut = [&](long long n) {
        CSubList* line = lines[std::size_t(n)].get();
        if (!line)
            return;
        // A line the copy has seen lying flat where the raster lays it, out
        // of the shape's reach, is passed over unread: cut since, the copy
        // would know; laid out anew, it lies there again.
        if ((n < reachFirst || n >= reachLast) && s_Index.flatAt[std::size_t(n)] == line)
            return;
        CLineIndex& index = s_Index.byLine[std::size_t(n)];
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
        s_Index.SettleAsCopied(std::size_t(n), line);
    };
    if (s_TrustedPasses == 0) {
        for (long long n = first; n < last; ++n)
            cut(n);
        return;
    }
    s_Index.EachUnsettled(first, reachFirst, cut);
    for (long long n = reachFirst; n < reachLast; ++n)
        cut(n);
    s_Index.EachUnsettled(reachLast, last, cut);
}

// The lines that a shape with extent [low, high] across the lines can
// reach: from trunc((low - origin) / pitch - margin * pitch) up to, without,
// trunc((high - origin) / pitch + margin * pitch); false when there are none.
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

// The first stripe of this thread's band from the one that holds line
// `first` on (a band is set).
long long FirstOwnStripe(long long first)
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
thread_local CStepLines* t_Measuring = nullptr;

// The lines across that a straight shape misses: those beyond its corners'
// extent across by more than its tests reach.
struct CStraightMiss {
    double low, high;
    bool PassesBelow(float across) const { return double(across) > high; }
    bool PassesAbove(float across) const { return double(across) < low; }
    // About where it starts to pass below, and up to where it passes above.
    double BelowFrom() const { return high; }
    double AboveUpTo() const { return low; }
};

// The lines across that a circle misses: those beyond the centre's line by
// more than `reach` (the radius and the tests' reach across).
struct CRoundMiss {
    double centre, reach;
    bool PassesBelow(float across) const { return double(across) - centre > reach; }
    bool PassesAbove(float across) const { return centre - double(across) > reach; }
    double BelowFrom() const { return centre + reach; }
    double AboveUpTo() const { return centre - reach; }
};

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

// A straight track or arc piece widened to a rectangle: corners A, B at the
// lower end P, C, D at the other end Q, in order round it.
struct CRectangle {
    CFloatPoint a, b, c, d;
    std::uint8_t tag = ScanTag::kSlopedSide;
    double lowX = 0, highX = 0, lowY = 0, highY = 0;   // the corners' box and its rounding

    void Bound()
    {
        lowX = std::min({a.x, b.x, c.x, d.x}) - kQuadRounding;
        highX = std::max({a.x, b.x, c.x, d.x}) + kQuadRounding;
        lowY = std::min({a.y, b.y, c.y, d.y}) - kQuadRounding;
        highY = std::max({a.y, b.y, c.y, d.y}) + kQuadRounding;
    }

    // Most points a cut asks about lie well off the rectangle; the box
    // spares them the full test.
    bool Holds(float x, float y) const
    {
        if (x < lowX || x > highX || y < lowY || y > highY)
            return false;
        return PointInQuadF(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, x, y) != 0;
    }
};

CRectangle TrackRectangle(const CTrackRecord& t, bool nearlyVerticalIsVertical)
{
    const float h = t.width / 2.0f;
    CFloatPoint p{t.x1, t.y1}, q{t.x2, t.y2};
    if (t.y2 <= t.y1)
        std::swap(p, q);
    CRectangle r;
    bool vertical = nearlyVerticalIsVertical ? std::fabs(p.x - q.x) <= kVerticalTrackSlack
                                             : p.x == q.x;
    if (vertical) {
        r.a = {p.x - h, p.y};
        r.b = {p.x + h, p.y};
        r.c = {p.x + h, q.y};
        r.d = {p.x - h, q.y};
        r.tag = ScanTag::kVerticalSide;
        return r;
    }
    const float m = (p.y - q.y) / (p.x - q.x);
    const float c = p.y - m * p.x;
    // The side lines lie half the width away across the track, which is
    // h / cos of the slope angle along y.
    const float cPlus = float(c + h / std::sin(std::atan2(1.0, double(m))));
    const float cMinus = 2.0f * c - cPlus;
    if (m == 0.0f) {
        r.a = {p.x, p.y - h};
        r.b = {p.x, p.y + h};
        r.c = {q.x, q.y + h};
        r.d = {q.x, q.y - h};
        r.tag = ScanTag::kHorizontalSide;
        return r;
    }
    const float throughP = p.x / m + p.y;
    const float throughQ = q.x / m + q.y;
    PerpendicularFoot(&r.a.x, &r.a.y, m, cPlus, throughP);
    PerpendicularFoot(&r.b.x, &r.b.y, m, cMinus, throughP);
    PerpendicularFoot(&r.c.x, &r.c.y, m, cMinus, throughQ);
    PerpendicularFoot(&r.d.x, &r.d.y, m, cPlus, throughQ);
    r.tag = ScanTag::kSlopedSide;
    return r;
}

// A side of a rectangle as the inside test interpolates it: y at x on the
// line through two corners. Not usable when the corners share their x.
struct CSideLine {
    double x0 = 0, y0 = 0, slope = 0;
    bool usable = false;

    CSideLine() = default;
    CSideLine(CFloatPoint p, CFloatPoint q)
    {
        if (p.x == q.x)
            return;
        x0 = q.x;
        y0 = q.y;
        slope = (double(p.y) - q.y) / (double(p.x) - q.x);
        usable = std::isfinite(slope);
    }
    double At(double x) const { return y0 + (x - x0) * slope; }
};

// Where along one line a rectangle's cut can change an interval, worked out
// from what its tests accept rather than from the corners' box: the points
// of the line that the inside test (PointInQuadF behind CRectangle::Holds)
// can take for inside, and those where the crossing test can meet a side.
// Every bound is widened by `slack` for the float arithmetic of the tests.
class CRectangleReach {
public:
    CRectangleReach() = default;
    // `square`: SquareCorners(rect).
    CRectangleReach(const CRectangle& rect, ScanAxis axis, bool square)
        : m_Rect(rect), m_Rows(axis == ScanAxis::Rows),
          m_Sides{{rect.a, rect.b}, {rect.d, rect.c}, {rect.a, rect.d}, {rect.b, rect.c}}
    {
        const CFloatPoint corners[4] = {rect.a, rect.b, rect.c, rect.d};
        m_Size = 0;
        for (CFloatPoint c : corners)
            m_Size = std::max({m_Size, std::fabs(double(c.x)), std::fabs(double(c.y))});
        // The branches of the inside test, on the same float differences.
        const double d12 = std::fabs(rect.a.x - rect.b.x), d14 = std::fabs(rect.a.x - rect.d.x);
        if (d12 > 0.001 && d14 > 0.001)
            m_Inside = Inside::Sides;
        else if (d14 < 0.001 && !(d12 < 0.001))
            m_Inside = Inside::BoxAB;
        else if (d12 < 0.001)
            m_Inside = Inside::BoxAD;
        else
            m_Inside = Inside::Never;
        m_Square = square;
    }

    // Square corners turning one way: the lines of opposite sides then
    // meet (if at all) far beyond the corners' box, and the inside test
    // holds the rectangle itself, give or take its rounding.
    static bool SquareCorners(const CRectangle& rect)
    {
        const CFloatPoint corners[4] = {rect.a, rect.b, rect.c, rect.d};
        bool square = true;
        int turns = 0;
        for (int k = 0; k < 4; ++k) {
            const CFloatPoint p = corners[k], q = corners[(k + 1) % 4], r = corners[(k + 2) % 4];
            const double ux = double(q.x) - p.x, uy = double(q.y) - p.y;
            const double vx = double(r.x) - q.x, vy = double(r.y) - q.y;
            const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
            if (!(lengths > 0) || !(std::fabs(ux * vx + uy * vy) <= kSquareCorner * lengths))
                square = false;
            turns += ux * vy - uy * vx > 0 ? 1 : -1;
        }
        return square && std::abs(turns) == 4;
    }

    // The along range [lo, hi] on the line lying at `across`; false when
    // the cut can change nothing there. Unknown (non-finite) geometry keeps
    // the whole range.
    bool On(double across, double& lo, double& hi) const
    {
        const double size = std::max(m_Size, std::fabs(across));
        if (!std::isfinite(size)) {
            lo = -INFINITY;
            hi = INFINITY;
            return true;
        }
        const double slack = kLineReachSlack + kLineReachRelative * size;
        lo = INFINITY;
        hi = -INFINITY;
        CrossingsOn(across, slack, lo, hi);
        double insideLo, insideHi;
        if (InsideOn(across, slack, insideLo, insideHi)) {
            lo = std::min(lo, insideLo);
            hi = std::max(hi, insideHi);
        }
        lo -= kCrossingTolerance + slack;
        hi += kCrossingTolerance + slack;
        return lo <= hi;
    }

private:
    enum class Inside { Sides, BoxAB, BoxAD, Never };

    double Along(CFloatPoint p) const { return m_Rows ? p.x : p.y; }
    double Across(CFloatPoint p) const { return m_Rows ? p.y : p.x; }

    // A crossing lies on a side, within the test's tolerance across the
    // line and the rounding of its arithmetic: each side cut to that band.
    void CrossingsOn(double across, double slack, double& lo, double& hi) const
    {
        const double band = kCrossingTolerance + slack;
        const CFloatPoint corners[4] = {m_Rect.a, m_Rect.b, m_Rect.c, m_Rect.d};
        for (int k = 0; k < 4; ++k) {
            const CFloatPoint p = corners[k], q = corners[(k + 1) % 4];
            const double pv = Across(p), qv = Across(q), pu = Along(p), qu = Along(q);
            if (std::max(pv, qv) < across - band || std::min(pv, qv) > across + band)
                continue;
            double from = 0.0, to = 1.0;
            if (pv != qv) {
                double s1 = (across - band - pv) / (qv - pv), s2 = (across + band - pv) / (qv - pv);
                if (s1 > s2)
                    std::swap(s1, s2);
                from = std::max(from, s1);
                to = std::min(to, s2);
            }
            for (double s : {from, to}) {
                const double u = pu + (qu - pu) * s;
                lo = std::min(lo, u);
                hi = std::max(hi, u);
            }
        }
    }

    bool InsideOn(double across, double slack, double& lo, double& hi) const
    {
        const CRectangle& r = m_Rect;
        const double boxLo = m_Rows ? r.lowX : r.lowY, boxHi = m_Rows ? r.highX : r.highY;
        const double crossLo = m_Rows ? r.lowY : r.lowX, crossHi = m_Rows ? r.highY : r.highX;
        if (across < crossLo || across > crossHi)
            return false;
        lo = boxLo;
        hi = boxHi;
        switch (m_Inside) {
        case Inside::Never:
            return false;
        case Inside::BoxAB:
            return BoxOn(across, r.a.x, r.b.x, r.a.y, r.d.y, lo, hi);
        case Inside::BoxAD:
            return BoxOn(across, r.a.x, r.d.x, r.a.y, r.b.y, lo, hi);
        case Inside::Sides:
            break;
        }
        // Between the lines of A-B and D-C, and between those of A-D and
        // B-C, in y at the point's x. A square rectangle's inside lies
        // within its sides, which the crossings' reach covers already.
        if (m_Square)
            return false;
        const CSideLine* sides = m_Sides;
        for (int k = 0; k < 4; ++k) {
            const CSideLine& side = sides[k];
            if (!side.usable)
                return true;
        }
        if (!m_Rows) {
            // A column: x is fixed, so the four lines give four bounds.
            const double y[4] = {sides[0].At(across), sides[1].At(across), sides[2].At(across),
                                 sides[3].At(across)};
            double size = 0;
            for (double v : y)
                size = std::max(size, std::fabs(v));
            const double e = slack + kLineReachRelative * size;
            lo = std::max({lo, std::max(std::min(y[0], y[1]), std::min(y[2], y[3])) - e});
            hi = std::min({hi, std::min(std::max(y[0], y[1]), std::max(y[2], y[3])) + e});
            return lo <= hi;
        }
        // A row: y is fixed and x runs. Whether the row's y lies between two
        // lines (give or take the slack) changes only where a line passes
        // the slack's bounds, so the box is cut at those x and each piece
        // tested at its ends and its middle.
        double at[10];
        int n = 0;
        at[n++] = lo;
        at[n++] = hi;
        for (int k = 0; k < 4; ++k) {
            const CSideLine& side = sides[k];
            if (side.slope == 0.0)
                continue;
            for (double bound : {across - slack, across + slack}) {
                const double x = side.x0 + (bound - side.y0) / side.slope;
                if (x > lo && x < hi)
                    at[n++] = x;
            }
        }
        for (int k = 1; k < n; ++k)
            for (int j = k; j > 0 && at[j] < at[j - 1]; --j)
                std::swap(at[j], at[j - 1]);
        auto between = [&](const CSideLine& p, const CSideLine& q, double x) {
            const double yp = p.At(x), yq = q.At(x);
            return std::min(yp, yq) - slack <= across && across <= std::max(yp, yq) + slack;
        };
        auto holds = [&](double x) {
            return between(sides[0], sides[1], x) && between(sides[2], sides[3], x);
        };
        double from = INFINITY, to = -INFINITY;
        for (int k = 0; k < n; ++k) {
            if (holds(at[k])) {
                from = std::min(from, at[k]);
                to = std::max(to, at[k]);
            }
            if (k + 1 < n && holds((at[k] + at[k + 1]) / 2.0)) {
                from = std::min(from, at[k]);
                to = std::max(to, at[k + 1]);
            }
        }
        lo = from;
        hi = to;
        return lo <= hi;
    }

    // The inside test of a rectangle lying along the axes: x within
    // [x1, x2] and y within [y1, y2].
    bool BoxOn(double across, float x1, float x2, float y1, float y2, double& lo, double& hi) const
    {
        const double crossLo = m_Rows ? std::min(y1, y2) : std::min(x1, x2);
        const double crossHi = m_Rows ? std::max(y1, y2) : std::max(x1, x2);
        if (across < crossLo || across > crossHi)
            return false;
        lo = std::max(lo, double(m_Rows ? std::min(x1, x2) : std::min(y1, y2)));
        hi = std::min(hi, double(m_Rows ? std::max(x1, x2) : std::max(y1, y2)));
        return lo <= hi;
    }

    CRectangle m_Rect;
    bool m_Rows = true;
    CSideLine m_Sides[4];
    double m_Size = 0;
    Inside m_Inside = Inside::Never;
    bool m_Square = false;
};

// A rectangle's corners and whether they are square, which take a few
// calls to the maths library: a banded pass works them out once for all
// its bands. While a thread has a list in t_Worked, the rectangle cutter
// adds each rectangle it works out to it, as long as there is room; while
// it has a run of them in t_Taking, it takes each from there in turn, and
// works out those beyond the run itself.
struct CWorkedRectangle {
    CRectangle rect;
    bool square = false;
};
struct CWorkedRectangles {
    std::vector<CWorkedRectangle>* list = nullptr;
    // How many more it keeps: an arc of millions of pieces in a broken
    // file is cut, not kept.
    std::size_t room = 0;
};
thread_local CWorkedRectangles t_Worked;
struct CTakenRectangles {
    const CWorkedRectangle* next = nullptr;
    const CWorkedRectangle* end = nullptr;
};
thread_local CTakenRectangles t_Taking;

bool TakeWorkedRectangle(CWorkedRectangle& worked)
{
    if (t_Taking.next == t_Taking.end)
        return false;
    worked = *t_Taking.next++;
    return true;
}

// The cut of a rectangle from one line's intervals.
struct CRectangleCut {
    CRectangle rect;
    // The side A-D, the end at P, the side B-C, the end at Q: the order in
    // which the crossings are found decides the split's tie.
    CFloatPoint edges[4][2];
    CEndMark mark;
    ScanAxis axis;
    bool insetRemoval;   // the row cutter of straight tracks
    // The track's net; 0 for a shape that has none (a stroke that only
    // burns a clearing tool's path, the offset engine's own copper), whose
    // cut ends do not point at copper records.
    std::uint32_t net;
    float low, high;     // reach along the line
    float acrossLow, acrossHigh;   // the corners' extent across the lines
    CStraightMiss miss;
    CRectangleReach reach;

    bool Reaches(const CScanInterval& iv) const { return !Beyond(iv, axis, low, high); }

    bool MissesLine(float across) const { return miss.PassesBelow(across) || miss.PassesAbove(across); }

    // Narrows [low, high] to the reach on a line whose intervals all lie
    // at `across`; false when the cut changes nothing there.
    bool ReachOn(float across, float& low, float& high) const
    {
        double lo, hi;
        if (!reach.On(across, lo, hi))
            return false;
        return Narrow(lo, hi, low, high);
    }

    bool Inside(const CScanInterval& iv) const
    {
        return rect.Holds(iv.x1, iv.y1) && rect.Holds(iv.x2, iv.y2);
    }

    bool RemovedInRun(const CScanInterval& iv) const
    {
        if (!insetRemoval)
            return Inside(iv);
        if (!rect.Holds(float(iv.x1 + kRowRemovalInset), iv.y1) ||
            !rect.Holds(float(iv.x2 - kRowRemovalInset), iv.y2))
            return false;
        // A sliver between this track and another net's copper is the only
        // way the line has between the two: pads drawn as outlines leave
        // one a little wider than the tool, bounded by the outline's far
        // stroke. Between copper of one net it may go.
        return !(!rect.Holds(iv.x1, iv.y1) && OtherNet(iv.startTag, iv.startSource)) &&
               !(!rect.Holds(iv.x2, iv.y2) && OtherNet(iv.endTag, iv.endSource));
    }

    // Whether an end was cut by copper of another net than this track's.
    bool OtherNet(std::uint8_t tag, const void* source) const
    {
        std::uint32_t endNet = 0;
        if (net == 0 || (tag & ScanTag::kBoardEdge))
            return false;
        return !EndNet(tag, source, endNet) || endNet != net;
    }

    void Cut(COwnedList<CScanInterval>& line, std::size_t index, CCutRun& run) const
    {
        CScanInterval& iv = *line[index];
        CFloatPoint crossings[4];
        int count = 0;
        for (const auto& e : edges) {
            CFloatPoint x;
            if (IntersectSegmentsTolF(iv.x1, iv.y1, iv.x2, iv.y2, e[0].x, e[0].y, e[1].x, e[1].y,
                                      &x.x, &x.y))
                crossings[count++] = x;
        }
        // A line through a corner meets both edges there: one crossing, or
        // the three found would leave the line uncut across the rectangle.
        // The two are found apart by the crossing tests' rounding only.
        constexpr double kSameCorner = 0.1;
        if (count > 2) {
            int kept = 0;
            for (int k = 0; k < count; ++k) {
                bool seen = false;
                for (int j = 0; j < kept; ++j)
                    seen = seen || (std::fabs(crossings[k].x - crossings[j].x) <= kSameCorner &&
                                    std::fabs(crossings[k].y - crossings[j].y) <= kSameCorner);
                if (!seen)
                    crossings[kept++] = crossings[k];
            }
            count = kept;
        }
        if (count == 1) {
            if (rect.Holds(iv.x1, iv.y1))
                MarkStart(iv, crossings[0].x, crossings[0].y, mark);
            else if (rect.Holds(iv.x2, iv.y2))
                MarkEnd(iv, crossings[0].x, crossings[0].y, mark);
        } else if (count == 2) {
            SplitInterval(line, index, crossings[0], crossings[1], mark, run);
        }
    }
};

// `shared` carries the state of a run of cuts (an arc's); without it the
// cut is a run of its own.
void CutRectangle(CBoardModel& model, ScanAxis axis, const CTrackRecord& shape, void* source,
                  bool isArcPiece, CCutRun* shared = nullptr)
{
    CWorkedRectangle worked;
    if (!TakeWorkedRectangle(worked)) {
        worked.rect = TrackRectangle(shape, !isArcPiece);
        worked.square = CRectangleReach::SquareCorners(worked.rect);
        if (t_Worked.room > 0) {
            --t_Worked.room;
            t_Worked.list->push_back(worked);
        }
    }
    const CRectangle& rect = worked.rect;
    const CFloatPoint corners[4] = {rect.a, rect.b, rect.c, rect.d};
    const bool rows = axis == ScanAxis::Rows;
    float acrossLow = rows ? corners[0].y : corners[0].x, acrossHigh = acrossLow;
    float alongLow = rows ? corners[0].x : corners[0].y, alongHigh = alongLow;
    for (const CFloatPoint& c : corners) {
        float across = rows ? c.y : c.x, along = rows ? c.x : c.y;
        acrossLow = std::min(acrossLow, across);
        acrossHigh = std::max(acrossHigh, across);
        alongLow = std::min(alongLow, along);
        alongHigh = std::max(alongHigh, along);
    }
    const CStraightMiss miss{double(acrossLow) - kStraightAcrossReach,
                             double(acrossHigh) + kStraightAcrossReach};
    if (t_Measuring) {
        MeasureLines(model, axis, acrossLow, acrossHigh, kStraightLineMargin, miss);
        return;
    }
    // A band's thread sets up no cut for a shape that lies wholly in other
    // bands.
    if (t_Band && !ReachesOwnLines(model, axis, acrossLow, acrossHigh, kStraightLineMargin))
        return;
    CCutRun& run = shared ? *shared : OwnRun();
    CRectangleCut cut;
    cut.rect = rect;
    cut.rect.Bound();
    const CRectangle& r = cut.rect;
    const CFloatPoint edges[4][2] = {{r.a, r.d}, {r.a, r.b}, {r.c, r.b}, {r.c, r.d}};
    std::copy(&edges[0][0], &edges[0][0] + 8, &cut.edges[0][0]);
    cut.mark = {isArcPiece ? ScanTag::kFlash : cut.rect.tag, std::uint32_t(shape.recordNo), source};
    cut.axis = axis;
    cut.insetRemoval = !isArcPiece && axis == ScanAxis::Rows;
    cut.net = source ? static_cast<std::uint32_t>(shape.groupNo) : 0;
    cut.low = alongLow - kStraightReach;
    cut.high = alongHigh + kStraightReach;
    cut.acrossLow = acrossLow;
    cut.acrossHigh = acrossHigh;
    cut.miss = miss;
    cut.reach = CRectangleReach(cut.rect, axis, worked.square);
    CutLines(model, axis, acrossLow, acrossHigh, kStraightLineMargin, cut, run);
}

// The cut of a circle (a pad or a round end) from one line's intervals.
struct CCircleCut {
    const CFlashRecord* circle;
    CEndMark mark;
    ScanAxis axis;
    bool isFlash;        // a pad: finer tolerances, whole-mil distances
    double tolerance;
    double nearness;
    float low, high;     // reach along the line

    bool Reaches(const CScanInterval& iv) const { return !Beyond(iv, axis, low, high); }

    CRoundMiss miss;
    bool MissesLine(float across) const { return miss.PassesBelow(across) || miss.PassesAbove(across); }

    // Narrows [low, high] to the reach on a line whose intervals all lie
    // at `across`: the chord of the circle grown by the tests' reach (the
    // same that MissesLine allows across), and a split's slack along it.
    bool ReachOn(float across, float& low, float& high) const
    {
        const bool rows = axis == ScanAxis::Rows;
        const double centre = rows ? circle->y : circle->x, along = rows ? circle->x : circle->y;
        const double size = std::max({std::fabs(double(across)), std::fabs(double(circle->x)),
                                      std::fabs(double(circle->y)), std::fabs(double(circle->radius))});
        if (!std::isfinite(size))
            return true;
        const double slack = kLineReachSlack + kLineReachRelative * size;
        const double reach = std::fabs(double(circle->radius)) +
                             (isFlash ? kFlashAcrossReach : kCapAcrossReach) + slack;
        const double off = std::fabs(double(across) - centre);
        if (off > reach)
            return false;
        const double half = std::sqrt(reach * reach - off * off) + kSplitOnInterval + slack;
        return Narrow(along - half, along + half, low, high);
    }

    double DistanceTo(float x, float y) const { return DistanceF(circle->x, circle->y, x, y); }

    static bool OnInterval(const CScanInterval& iv, CFloatPoint p)
    {
        auto within = [](double v, double a, double b) {
            return v >= std::min(a, b) - kSplitOnInterval && v <= std::max(a, b) + kSplitOnInterval;
        };
        return within(p.x, iv.x1, iv.x2) && within(p.y, iv.y1, iv.y2);
    }

    bool Inside(const CScanInterval& iv) const
    {
        if (isFlash)
            return std::trunc(DistanceTo(iv.x1, iv.y1)) <= circle->radius &&
                   std::trunc(DistanceTo(iv.x2, iv.y2)) <= circle->radius;
        return DistanceTo(iv.x1, iv.y1) <= circle->radius && DistanceTo(iv.x2, iv.y2) <= circle->radius;
    }

    bool RemovedInRun(const CScanInterval& iv) const
    {
        const float r = circle->radius, cx = circle->x;
        if (isFlash) {
            // Across x whatever the line's direction.
            if (!(std::fabs(iv.x2 - iv.x1) < 2.0f * r && std::fabs(iv.x1 - cx) < r &&
                  std::fabs(iv.x2 - cx) < r))
                return false;
            return Inside(iv);
        }
        return std::trunc(DistanceTo(iv.x1, iv.y1)) <= r + kCapRemovalSlack &&
               std::trunc(DistanceTo(iv.x2, iv.y2)) <= r + kCapRemovalSlack;
    }

    void Cut(COwnedList<CScanInterval>& line, std::size_t index, CCutRun& run) const
    {
        CScanInterval& iv = *line[index];
        CFloatPoint a, b;
        if (IntersectSegmentCircleF(circle->x, circle->y, circle->radius, iv.x1, iv.y1, iv.x2,
                                    iv.y2, &a.x, &a.y, &b.x, &b.y, 0) != 1)
            return;
        const double startDistance = DistanceTo(iv.x1, iv.y1);
        const double endDistance = DistanceTo(iv.x2, iv.y2);
        const double d1 = startDistance - circle->radius;
        const double d2 = endDistance - circle->radius;
        const double t = tolerance;
        if (d1 > t && d2 > t && OnInterval(iv, a) && OnInterval(iv, b)) {
            SplitInterval(line, index, a, b, mark, run);
        } else if (d1 > t && d2 < -t) {
            MarkEnd(iv, a.x, a.y, mark);
        } else if (d1 < -t && d2 > t) {
            MarkStart(iv, a.x, a.y, mark);
        } else if (std::fabs(d1) < nearness || std::fabs(d2) < nearness) {
            // An end on the circle: the nearer end moves to the crossing
            // nearer the other end.
            if (startDistance <= endDistance) {
                bool first = DistanceF(a.x, a.y, iv.x2, iv.y2) <= DistanceF(b.x, b.y, iv.x2, iv.y2);
                CFloatPoint to = first ? a : b;
                MarkStart(iv, to.x, to.y, mark);
            } else {
                bool first = DistanceF(a.x, a.y, iv.x1, iv.y1) <= DistanceF(b.x, b.y, iv.x1, iv.y1);
                CFloatPoint to = first ? a : b;
                MarkEnd(iv, to.x, to.y, mark);
            }
        }
    }
};

void CutCircle(CBoardModel& model, ScanAxis axis, const CFlashRecord& circle, void* source,
               bool isFlash, CCutRun* shared = nullptr)
{
    const bool rows = axis == ScanAxis::Rows;
    const CRoundMiss miss{rows ? circle.y : circle.x,
                          std::fabs(double(circle.radius)) + (isFlash ? kFlashAcrossReach : kCapAcrossReach)};
    const float across = rows ? circle.y : circle.x;
    const int margin = isFlash ? kFlashLineMargin : kCapLineMargin;
    if (t_Measuring) {
        MeasureLines(model, axis, across - circle.radius, across + circle.radius, margin, miss);
        return;
    }
    CCutRun& run = shared ? *shared : OwnRun();
    CCircleCut cut;
    cut.circle = &circle;
    cut.mark = {isFlash ? ScanTag::kFlash : ScanTag::kCap, std::uint32_t(circle.recordNo), source};
    cut.axis = axis;
    cut.isFlash = isFlash;
    cut.tolerance = isFlash ? kFlashTolerance : kCapTolerance;
    cut.nearness = isFlash ? kFlashNearness : kCapNearness;
    cut.miss = miss;
    const float along = rows ? circle.x : circle.y;
    // A negative radius still crosses lines at its size.
    const float reach = std::fabs(circle.radius) + kCircleReach;
    cut.low = along - reach;
    cut.high = along + reach;
    CutLines(model, axis, across - circle.radius, across + circle.radius, margin, cut, run);
}

// The stroke width of an arc: its aperture's width (1.0 inside an area
// fill, 0 for an index beyond the table).
float ArcStrokeWidth(const CBoardModel& model, const CTrackRecord& arc)
{
    if (model.m_AreaFillFlag != 0)
        return 1.0f;
    if (arc.aperture >= model.m_ApertureList.size())
        return 0.0f;
    return model.m_ApertureList[arc.aperture]->width;
}

CFloatPoint ArcPoint(const CTrackRecord& arc, float radius, float angle)
{
    return {float(arc.x1 + double(radius) * std::sin(double(angle))),
            float(arc.y1 + double(radius) * std::cos(double(angle)))};
}

}  // namespace

CSubList* ListPositionAt(COwnedList<CSubList>& list, std::size_t n)
{
    return n < list.size() ? list[n].get() : nullptr;
}

CSubList* ScanLineAt(CBoardModel& model, COwnedList<CSubList>& list, float coordinate,
                     std::size_t* next)
{
    int origin;
    if (&list == &model.m_RowList)
        origin = g_BoardMinY;
    else if (&list == &model.m_ColumnList)
        origin = g_BoardMinX;
    else
        return nullptr;
    if (model.m_GridStep <= 0)
        return nullptr;
    long long n = TruncIndex((coordinate - float(origin)) / float(model.m_GridStep));
    // With nothing stepped over, the position stays at the head of the list.
    if (n <= 0) {
        if (next)
            *next = 0;
        return nullptr;
    }
    // Fewer than n + 1 lines: the position runs off the end.
    if (static_cast<unsigned long long>(n) >= list.size()) {
        if (next)
            *next = list.size();
        return nullptr;
    }
    if (next)
        *next = std::size_t(n);
    return list[std::size_t(n - 1)].get();
}

bool EndNet(std::uint8_t tag, const void* source, std::uint32_t& net)
{
    if (source == nullptr)
        return false;
    if ((tag & 0x0F) == ScanTag::kFlash)
        net = static_cast<std::uint32_t>(static_cast<const CFlashRecord*>(source)->groupNo);
    else
        net = static_cast<std::uint32_t>(static_cast<const CTrackRecord*>(source)->groupNo);
    return true;
}

CFlashRecord* FindNetShape(CBoardModel& model, std::int32_t id)
{
    for (auto& pad : model.m_PadList2) {
        if (pad->recordNo == id)
            return pad.get();
    }
    return nullptr;
}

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
    EachBandRun(0, (long long)lines.size(), [&](long long first, long long last) {
        for (long long n = first; n < last; ++n) {
            CSubList* line = lines[std::size_t(n)].get();
            if (!line)
                continue;
            ReadLine(s_Index.byLine[std::size_t(n)], *line, axis);
            s_Index.SettleAsCopied(std::size_t(n), line);
        }
    });
    long long unsettled = 0;
    EachBandRun(0, (long long)lines.size(), [&](long long first, long long last) {
        s_Index.EachUnsettled(first, last, [&](long long) { ++unsettled; });
    });
    s_Index.ownUnsettled = unsettled;
}

bool BandTakesCut(const CLineSpan& across, const CLineSpan& looked)
{
    if (BandHolds(across.first, across.last))
        return true;
    if (!BandHolds(looked.first, looked.last))
        return false;
    if (!t_Band || s_PlainWalk || s_TrustedPasses == 0 || !s_Index.lines)
        return true;
    if (s_Index.ownUnsettled == 0)
        return false;
    const long long count = (long long)s_Index.flatAt.size();
    bool flat = true;
    EachBandRun(std::max(0LL, looked.first), std::min(count, looked.last),
                [&](long long first, long long last) {
                    s_Index.EachUnsettled(first, last, [&](long long) { flat = false; });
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
    // Every entry is written by the pieces, so the room is left as it comes
    // and first touched on the threads that fill it.
    // The rectangles the cuts work out on the way are kept, by piece, for
    // the bands to take: each band then only sets up the cuts of a step
    // that reaches its lines.
    struct CStepReach {
        CStepLines lines;
        std::uint64_t across, looked;   // one bit a band
        std::uint32_t rectangles, rectanglesEnd;   // in its piece's list
    };
    const auto reaches = std::make_unique_for_overwrite<CStepReach[]>(steps);
    std::vector<std::vector<CWorkedRectangle>> worked((steps + kStepsPerPiece - 1) / kStepsPerPiece);
    RunInPieces(steps, kStepsPerPiece, [&](std::size_t from, std::size_t to) {
        std::vector<CWorkedRectangle>& rectangles = worked[from / kStepsPerPiece];
        struct CMeasuring {
            explicit CMeasuring(std::vector<CWorkedRectangle>& list)
            {
                t_Worked = {&list, kWorkedPerStep * kStepsPerPiece};
            }
            ~CMeasuring()
            {
                t_Measuring = nullptr;
                t_Worked = {};
            }
        } measuring(rectangles);
        for (std::size_t step = from; step < to; ++step) {
            CStepReach& reach = reaches[step];
            reach.lines = CStepLines{};
            reach.rectangles = std::uint32_t(rectangles.size());
            t_Measuring = &reach.lines;
            cut(step);
            reach.rectanglesEnd = std::uint32_t(rectangles.size());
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
            ~CTaking() { t_Taking = {}; }
        } taking;
        std::size_t step = from;
        for (; step < to && !cursor.Stopped(); ++step) {
            const CStepReach& reach = reaches[step];
            if ((reach.across & own) ||
                ((reach.looked & own) && BandTakesCut(reach.lines.across, reach.lines.looked))) {
                const CWorkedRectangle* rectangles = worked[step / kStepsPerPiece].data();
                t_Taking = {rectangles + reach.rectangles, rectangles + reach.rectanglesEnd};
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

void SetPlainScanWalk(bool plain)
{
    s_PlainWalk = plain;
    s_Index = CRasterIndex();
}

void CutTrack(CBoardModel& model, ScanAxis axis, const CTrackRecord& track, void* source)
{
    CutRectangle(model, axis, track, source, false);
}

void CutArcPiece(CBoardModel& model, ScanAxis axis, const CTrackRecord& piece, void* source)
{
    CutRectangle(model, axis, piece, source, true);
}

void CutFlash(CBoardModel& model, ScanAxis axis, const CFlashRecord& circle, void* source)
{
    CutCircle(model, axis, circle, source, true);
}

void CutEndCap(CBoardModel& model, ScanAxis axis, const CFlashRecord& circle, void* source)
{
    CutCircle(model, axis, circle, source, false);
}

void CutArcTrack(CBoardModel& model, ScanAxis axis, CTrackRecord& arc, float half)
{
    CutArcTrack(model, axis, arc, half, &arc);
}

void CutArcTrack(CBoardModel& model, ScanAxis axis, const CTrackRecord& arc, float half,
                 void* source)
{
    CCutRun& run = OwnRun();
    const float stroke = ArcStrokeWidth(model, arc);
    const float radius = arc.width;
    const float end = arc.y2;
    float angle = arc.x2;
    // Pieces carry the pad of the arc's record id, which the linking stage
    // reads the net from; without one they carry none.
    CFlashRecord* pad = FindNetShape(model, arc.recordNo);
    const float step = float((arc.type == 3 ? kArcPieceLength : -kArcPieceLength) / radius);

    CFlashRecord cap;
    cap.radius = float((stroke + half) / 2.0f - kArcCapInset);
    cap.recordNo = arc.recordNo;
    cap.groupNo = arc.groupNo;
    CFloatPoint p0 = ArcPoint(arc, radius, angle);
    cap.x = p0.x;
    cap.y = p0.y;
    CutCircle(model, axis, cap, source, false, &run);

    if (std::isfinite(step) && step != 0.0f) {
        const double maxPieces = std::min(std::ceil(kTurn / std::fabs(step)) + 2.0, kMaxArcPieces);
        CTrackRecord piece;
        piece.recordNo = arc.recordNo;
        piece.width = stroke + half;
        piece.chordMark = 0;
        double pieces = 0;
        do {
            angle += step;
            if (angle < -kHalfTurn)
                angle = float(angle + kTurn);
            else if (angle > kHalfTurn)
                angle = float(angle - kTurn);
            CFloatPoint p1 = ArcPoint(arc, radius, angle);
            piece.x1 = p0.x;
            piece.y1 = p0.y;
            piece.x2 = p1.x;
            piece.y2 = p1.y;
            LengthenTrack(piece, half / 2.0f);
            CutRectangle(model, axis, piece, pad, true, &run);
            p0 = p1;
        } while (std::fabs(step) <= std::fabs(end - angle) + kArcEndSlack && ++pieces < maxPieces);
    }

    cap.x = p0.x;
    cap.y = p0.y;
    CutCircle(model, axis, cap, source, false, &run);
}
