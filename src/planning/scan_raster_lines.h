// What the scan raster's cutters share about one line's intervals: the
// marks a cut leaves on the ends it makes, the bookkeeping of one cut, and
// the walk over a line's intervals that every shape makes the same way.
// Internal to the scan raster's files (planning/scan_raster*, scan_lines,
// scan_line_index, rectangle_cuts, round_cuts, banded_cuts); others include
// planning/scan_raster.h.
#pragma once

#include "planning/scan_raster.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace scan_raster_internal {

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
CCutRun& OwnRun();

// Tells that a cut ran out of memory: at once on the main thread, else left
// for ShowBandMessages (its home is with the banded passes).
void TellOutOfMemory();

inline void MarkStart(CScanInterval& iv, float x, float y, const CEndMark& mark)
{
    iv.x1 = x;
    iv.y1 = y;
    iv.startTag = mark.tag;
    iv.startNet = mark.net;
    iv.startSource = mark.source;
}

inline void MarkEnd(CScanInterval& iv, float x, float y, const CEndMark& mark)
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
                   CFloatPoint x2, const CEndMark& mark, CCutRun& run);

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
inline float AlongStart(const CScanInterval& iv, ScanAxis axis) { return axis == ScanAxis::Rows ? iv.x1 : iv.y1; }
inline float AlongEnd(const CScanInterval& iv, ScanAxis axis) { return axis == ScanAxis::Rows ? iv.x2 : iv.y2; }
inline float AcrossStart(const CScanInterval& iv, ScanAxis axis) { return axis == ScanAxis::Rows ? iv.y1 : iv.x1; }
inline float AcrossEnd(const CScanInterval& iv, ScanAxis axis) { return axis == ScanAxis::Rows ? iv.y2 : iv.x2; }

// A span from a to b along a line lies beyond [low, high] (one with a NaN
// end never does).
inline bool SpanBeyond(float a, float b, float low, float high)
{
    return (a < low && b < low) || (a > high && b > high);
}

inline bool Beyond(const CScanInterval& iv, ScanAxis axis, float low, float high)
{
    return SpanBeyond(AlongStart(iv, axis), AlongEnd(iv, axis), low, high);
}

// Narrows [low, high] to [lo, hi]; false when nothing is left. Rounding
// the bounds to float is well within their slack.
inline bool Narrow(double lo, double hi, float& low, float& high)
{
    if (!(lo <= hi))
        return false;
    low = std::max(low, float(lo));
    high = std::min(high, float(hi));
    return low <= high;
}

// An index computed in floats, cut towards zero; NaN and values beyond any
// list come out as -1 and a large count.
long long TruncIndex(float v);

}  // namespace scan_raster_internal
