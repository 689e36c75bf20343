// Offset pieces that add nothing to a group's outline because they lie
// within the isolation band of other copper of the group: a stroke's band
// reaches (d + width) / 2 from its centre segment, a round pad's d / 2 +
// radius from its centre. Such a piece is no path, yet trimming cuts it at
// every piece it crosses and the removal passes judge every part. Copper
// drawn as strokes laid side by side (a pad or area filled with a few dozen
// strokes) has most of its pieces so: the fill strokes' sides lie deep in
// their neighbours' bands, and their round ends, drawn on the outline's
// centre line, lie in the outline's band, touching its edge at one point.
#pragma once

#include "records/offset_records.h"

// A piece lying this far (mil) inside a band counts as buried: well beyond
// every slack of trimming and of the removal passes, which judge the parts
// near a band's edge.
constexpr double ISO_BURIED_DEPTH = 1.0;
// An arc whose whole circle lies within a band, or beyond it by no more
// than this (mil), counts as held by it.
constexpr double ISO_HELD_SLACK = 0.001;

// Deletes from `pieces` (and the pool) the line and arc pieces that lie
// wholly ISO_BURIED_DEPTH inside the band of one line source or round pad,
// and the arc pieces whose whole circle lies within the band of one such
// source of another element without being that band's own round end (two
// circles that meet at a point leave the outline as it is; one that runs
// along the band's edge is part of it). The others keep their order.
void DropBuriedPieces(CIsoElementPool& pool, const CRefList<CIsoElement>& sources,
                      CRefList<CIsoElement>& pieces, float d);
