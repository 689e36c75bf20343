// Milling order of the isolation segments: points dropped, chains taken one
// after another and turned round where needed, small zig-zags at corners cut
// off, and whole chains ordered by their lowest start.
#pragma once

#include "platform/object_lists.h"
#include "records/planner_records.h"

#include <functional>

// Whether a point (mil) keeps the isolation's distance from the copper.
using CCornerTest = std::function<bool(float x, float y)>;
// Whether every point of a straight move (mil) keeps the isolation's
// distance from the copper, measured on the copper itself.
using CReachTest = std::function<bool(float x1, float y1, float x2, float y2)>;

// The full ordering of a grid path list; `pitch` (mil) scales the corner
// limits. A corner moves to where its two lines meet only where
// `cornerClear` (when given) accepts that point and `reachClear` (when
// given) finds it clear of the copper. Where the lines meet beyond the gap
// between them, in the tip of a narrow wedge of free board, the corner
// moves there only when `reachClear` finds both lines' stretches to the
// meeting clear. Afterwards each segment's value is its index within its
// chain.
void SortIsolationPaths(COwnedList<CGridPathSegment>& segments, int pitch,
                        const CCornerTest& cornerClear = {}, const CReachTest& reachClear = {});
// The corners of the walks' segments from `first` on, in the order the walks
// made them, moved into the tips of narrow wedges as the full ordering moves
// them, each only where `reachClear` finds both stretches to the meeting
// clear of the copper; no other corner moves and nothing is reordered.
void ReachIntoWedges(COwnedList<CGridPathSegment>& segments, std::size_t first, int pitch,
                     const CReachTest& reachClear);
// The short form for the offset engine: clean-up and chaining only, with
// looser tolerances.
void SortSegmentList(COwnedList<CGridPathSegment>& segments);
