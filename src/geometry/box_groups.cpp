// Overlapping boxes in groups (see box_groups.h): the squares each box
// covers are listed in one array and sorted, so the boxes sharing a square
// stand together, without a list of its own for every square.
#include "geometry/box_groups.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A box over more squares than this is compared with every box instead.
constexpr double kMostSquares = 256.0;
// Squares this far from the origin are beyond any board; a box reaching
// them is compared with every box.
constexpr double kFar = 1e9;

bool Overlap(const CAreaBox& a, const CAreaBox& b)
{
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

}  // namespace

std::vector<std::vector<std::size_t>> OverlappingBoxGroups(const std::vector<CAreaBox>& boxes, double cell)
{
    const std::size_t n = boxes.size();
    std::vector<std::size_t> parent(n);
    for (std::size_t i = 0; i < n; ++i)
        parent[i] = i;
    auto root = [&](std::size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    auto join = [&](std::size_t a, std::size_t b) {
        if (Overlap(boxes[a], boxes[b]))
            parent[root(a)] = root(b);
    };

    // Each square a box covers as (square, box), the square's column and
    // row packed in one number; a little margin keeps boxes that meet on a
    // square's edge in one square.
    struct Entry {
        std::uint64_t square;
        std::size_t box;
    };
    std::vector<Entry> entries;
    entries.reserve(n * 4);
    std::vector<std::size_t> wide;
    const double margin = 0.002;
    for (std::size_t i = 0; i < n; ++i) {
        const CAreaBox& b = boxes[i];
        const double x1 = std::floor((b.minX - margin) / cell), y1 = std::floor((b.minY - margin) / cell);
        const double x2 = std::floor((b.maxX + margin) / cell), y2 = std::floor((b.maxY + margin) / cell);
        if (!(std::fabs(x1) < kFar && std::fabs(y1) < kFar && std::fabs(x2) < kFar && std::fabs(y2) < kFar) ||
            (x2 - x1 + 1) * (y2 - y1 + 1) > kMostSquares) {
            wide.push_back(i);
            continue;
        }
        for (auto cx = std::int64_t(x1); cx <= std::int64_t(x2); ++cx)
            for (auto cy = std::int64_t(y1); cy <= std::int64_t(y2); ++cy)
                entries.push_back({(std::uint64_t(std::uint32_t(cx)) << 32) | std::uint32_t(cy), i});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.square != b.square ? a.square < b.square : a.box < b.box;
    });
    for (std::size_t first = 0; first < entries.size();) {
        std::size_t end = first + 1;
        while (end < entries.size() && entries[end].square == entries[first].square)
            ++end;
        for (std::size_t a = first; a < end; ++a)
            for (std::size_t b = a + 1; b < end; ++b)
                join(entries[a].box, entries[b].box);
        first = end;
    }
    for (std::size_t w : wide)
        for (std::size_t i = 0; i < n; ++i)
            if (i != w)
                join(w, i);

    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> groupOf(n, n);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t& g = groupOf[root(i)];
        if (g == n) {
            g = groups.size();
            groups.emplace_back();
        }
        groups[g].push_back(i);
    }
    return groups;
}
