// Boxes gathered into the groups that overlap, one box leading to the next.
#pragma once

#include "geometry/area_set.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The squares of a grid of square cells that a box covers, by column and
// row, a little beyond its edges, so that points closer than 0.001 mil fall
// in one square.
struct CSquareSpan {
    // A box over more squares than this is best compared with every other.
    static constexpr std::int64_t kMostSquares = 256;

    std::int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    // False for a box not finite or reaching past any board.
    bool Of(double minX, double minY, double maxX, double maxY, double cell);
    bool Wide() const { return (x2 - x1 + 1) * (y2 - y1 + 1) > kMostSquares; }
    // One number for a square.
    static std::uint64_t Key(std::int64_t column, std::int64_t row)
    {
        return (std::uint64_t(std::uint32_t(column)) << 32) | std::uint32_t(row);
    }
};

// The boxes in groups whose members overlap, one step leading to the next:
// two boxes overlap where each reaches strictly past the other's edge on
// both axes (boxes that only touch do not, nor does a box of no finite
// size). Each group lists its boxes by number, in order, and the groups
// come in the order of their first box. A box is compared only with boxes
// that share a square of `cell` mil with it (smaller squares where most
// boxes are much smaller), and one spanning more than a few hundred squares
// with every box, so a board of thousands of small areas, even heaped on
// one another, is grouped in about the time it takes to sort them.
std::vector<std::vector<std::size_t>> OverlappingBoxGroups(const std::vector<CAreaBox>& boxes, double cell);
