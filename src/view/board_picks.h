// The picks of the board view that need only the board's records and the
// layers that show: the nearest end a point snaps to, the path segment under
// a point and its deletion, the selection layers a band copies out of the
// path layers, and the holes a band takes away. The view's mouse workers
// (hit_picks.cpp, path_picks.cpp) call them and keep the modes, the rubber
// bands, the undo snapshot and the redraws.
#pragma once

#include "editing/band_cuts.h"
#include "editing/isolation_edit.h"
#include "records/board_model.h"
#include "records/board_records.h"
#include "view/visible_layers.h"

#include <cstddef>
#include <functional>
#include <optional>

// The nearest track end, or visible path-line end of the working side (and
// of side 5), to `point`, compared in whole mil; the first of equals wins.
// None when there is no end at all.
std::optional<CDPoint> NearestEnd(const CBoardModel& board, const CVisibleLayers& layers,
                                  CDPoint point);

// Whether `point` (mil) lies on the segment: a straight one (a line drawn by
// hand with Ctrl, type 10, too) as a track `lineWidth` wide, an arc within
// `arcTolerance` of its circle.
bool PathSegmentHit(const CPathSegment& s, CDPoint point, double lineWidth, double arcTolerance);

// The first segment of an `editable` layer under `point`, each layer's
// segments as wide as its tool.
struct CPathHit {
    CPathRecord* layer = nullptr;
    std::size_t index = 0;
};
std::optional<CPathHit> PathSegmentAt(COwnedList<CPathRecord>& layers,
                                      const PathLayerTest& editable, CDPoint point);
// Deletes the hit segment: with `wholeChain` a straight one's whole chain;
// with `closeGap` the straight neighbours that share an end with it are
// stretched over it, so the path stays closed.
void DeletePathHit(const CPathHit& hit, bool wholeChain, bool closeGap);

// A selection layer is named after its source layer with "-S".
bool IsSelectionLayer(const CPathRecord& layer);
// What a band holds of the `editable` layers, on every panel copy, copied
// into selection layers `depth` deep (each right after the first layer of
// its name); the number of segments copied.
int CopyIntoSelectionLayers(COwnedList<CPathRecord>& layers, const COwnedList<CLayoutBlock>& blocks,
                            const PathLayerTest& editable, const CBandRect& band, int depth);

// The holes whose whole-mil centres the band holds taken away, a tool left
// without holes with them; `changed` after each tool looked at. The number
// of holes taken.
int DeleteHolesInBand(COwnedList<CDrillTool>& tools, const CBandRect& band,
                      const std::function<void()>& changed);
