// The rings of the shapes the readers draw, with their curves in straight
// pieces, for the area sets (area_set.h) to unite and cut.
#pragma once

#include "geometry/point.h"

#include <vector>

using CRing = std::vector<CDPoint>;

// Rings of the shapes the readers draw, counter-clockwise, with corners no
// farther than about 0.02 mil inside the true curve.
CRing CircleRing(const CDPoint& centre, double radius);
// A stroke of radius r from a to b with round ends.
CRing RoundStrokeRing(const CDPoint& a, const CDPoint& b, double r);
// A bar of half width `half` from a to b ending square at a and b; a bar
// of no length is the square round its point.
CRing SquareStrokeRing(const CDPoint& a, const CDPoint& b, double half);
// The ground an upright box of half sizes halfX and halfY covers as it is
// moved from a to b: a hexagon, or a rectangle along either axis.
CRing SweptBoxRing(const CDPoint& a, const CDPoint& b, double halfX, double halfY);
// The convex hull of `points`, counter-clockwise, without corners on the
// line between their neighbours.
CRing ConvexHull(std::vector<CDPoint> points);
// The corners of an arc of radius r about `centre` from angle a1 to a2
// (radians; a2 < a1 runs clockwise), both ends included.
void AppendArc(CRing& ring, const CDPoint& centre, double r, double a1, double a2);
// How many straight pieces keep an arc of radius r and `sweep` radians
// within about 0.02 mil of the curve (at least 1, at most a few thousand).
int ArcPieces(double r, double sweep);
