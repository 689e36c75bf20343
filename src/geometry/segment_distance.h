// Distances between points and straight segments, exact in double: the
// offset engine measures copper with them and the area fill looks for edges
// near a corner.
#pragma once

#include "geometry/point.h"

// How far p lies from the segment a-b (from a when the segment has no length).
double PointSegmentDistance(const CDPoint& p, const CDPoint& a, const CDPoint& b);
// How far apart the segments a-b and c-d lie: 0 when they cross or touch.
double SegmentSegmentDistance(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d);
// Whether segments a-b and c-d come within `distance` of each other: the
// same as SegmentSegmentDistance(a, b, c, d) <= distance, without a root.
bool SegmentsWithin(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d, double distance);
