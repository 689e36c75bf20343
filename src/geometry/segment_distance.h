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
// -1, 0 or 1 as SegmentSegmentDistance(a, b, c, d) is less than, equal to
// or more than `distance`: the same answer, with the distance's roots
// worked out only where it comes within a hair of `distance`.
int CompareSegmentDistance(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d, double distance);
// Whether all of a-b lies within `distance` of c-d: both its ends do, as the
// segment's reach is convex.
bool SegmentWholeWithin(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d, double distance);
// The part of a-b, as the run [from, to] of t in a + t (b - a) within [0, 1],
// that lies within `distance` of the segment c-d; false when none does. The
// points of a line within a distance of a segment are one run, as the
// segment's reach is convex.
bool SegmentPartWithin(const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d, double distance,
                       double& from, double& to);
