// How far apart the copper of two source elements lies, computed exactly from
// their shapes: a line is its centre segment grown by half its width, an arc
// track its centre arc grown by its half width, a round pad a disc, a
// rectangle the filled rectangle (its corner circles are its corner points).
// Overlapping copper is 0 apart or less.
#pragma once

#include "geometry/segment_distance.h"
#include "records/offset_records.h"

// The gap between the copper of a and b: the distance of their centre shapes
// less both half widths; negative when they overlap.
double CopperGap(const CIsoElement& a, const CIsoElement& b);

// The distance between the centre shapes of two elements; a line or arc
// piece is its own centre shape.
double CentreShapeDistance(const CIsoElement& a, const CIsoElement& b);
// How far p lies from the element's centre shape.
double PointCentreDistance(const CDPoint& p, const CIsoElement& e);

// How far the element's copper reaches beyond its centre shape.
double CopperHalfWidth(const CIsoElement& e);
// The box of the element's copper: min x, min y, max x, max y.
void CopperBox(const CIsoElement& e, double box[4]);
