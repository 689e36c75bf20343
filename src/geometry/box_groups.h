// Boxes gathered into the groups that overlap, one box leading to the next.
#pragma once

#include "geometry/area_set.h"

#include <cstddef>
#include <vector>

// The boxes in groups whose members overlap, one step leading to the next:
// two boxes overlap where each reaches strictly past the other's edge on
// both axes (boxes that only touch do not, nor does a box of no finite
// size). Each group lists its boxes by number, in order, and the groups
// come in the order of their first box. A box is compared only with boxes
// that share a square of `cell` mil with it, and one spanning more than a
// few hundred squares with every box, so a board of thousands of small
// areas is grouped in about the time it takes to sort them.
std::vector<std::vector<std::size_t>> OverlappingBoxGroups(const std::vector<CAreaBox>& boxes, double cell);
