// Overlapping boxes in groups (see box_groups.h): the squares each box
// covers are listed in one array and sorted, so the boxes sharing a square
// stand together, without a list of its own for every square.
#include "geometry/box_groups.h"

#include "geometry/disjoint_sets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

bool CSquareSpan::Of(double minX, double minY, double maxX, double maxY, double cell)
{
    const double margin = 0.002;
    const double kFar = 1e9;  // squares beyond any board
    const double a = std::floor((minX - margin) / cell), b = std::floor((minY - margin) / cell);
    const double c = std::floor((maxX + margin) / cell), d = std::floor((maxY + margin) / cell);
    if (!(std::fabs(a) < kFar && std::fabs(b) < kFar && std::fabs(c) < kFar && std::fabs(d) < kFar))
        return false;
    x1 = std::int64_t(a), y1 = std::int64_t(b), x2 = std::int64_t(c), y2 = std::int64_t(d);
    return true;
}

namespace {

bool Overlap(const CAreaBox& a, const CAreaBox& b)
{
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

bool WideIn(const CAreaBox& b, double cell)
{
    CSquareSpan span;
    return !span.Of(b.minX, b.minY, b.maxX, b.maxY, cell) || span.Wide();
}

// The squares the boxes are sorted into: `cell`, or, where the boxes are
// much smaller, half the usual box's side, so that most boxes cover a
// square whole (see OverlappingBoxGroups); but never so small that more
// boxes span too many squares to be sorted into them.
double SquareSide(const std::vector<CAreaBox>& boxes, double cell)
{
    std::vector<double> sides;
    sides.reserve(boxes.size());
    for (const CAreaBox& b : boxes)
        if (!b.Empty())
            sides.push_back(std::max(b.maxX - b.minX, b.maxY - b.minY));
    if (sides.size() < 64)
        return cell;
    std::nth_element(sides.begin(), sides.begin() + std::ptrdiff_t(sides.size() / 2), sides.end());
    const double half = sides[sides.size() / 2] / 2;
    constexpr double kLeast = 0.01;  // mil: a smaller square holds no point apart
    if (!(half < cell / 2) || !(half >= kLeast))
        return cell;
    std::size_t wideBefore = 0, wideAfter = 0;
    for (const CAreaBox& b : boxes) {
        wideBefore += WideIn(b, cell);
        wideAfter += WideIn(b, half);
    }
    return wideAfter <= wideBefore + 64 ? half : cell;
}

}  // namespace

std::vector<std::vector<std::size_t>> OverlappingBoxGroups(const std::vector<CAreaBox>& boxes, double cell)
{
    cell = SquareSide(boxes, cell);
    const std::size_t n = boxes.size();
    CDisjointSets<std::size_t> sets(n);
    auto join = [&](std::size_t a, std::size_t b) {
        if (Overlap(boxes[a], boxes[b]))
            sets.Join(a, b);
    };

    // Each square a box covers as (square, box).
    struct Entry {
        std::uint64_t square;
        std::size_t box;
    };
    std::vector<Entry> entries;
    entries.reserve(n * 4);
    std::vector<std::size_t> wide;
    for (std::size_t i = 0; i < n; ++i) {
        const CAreaBox& b = boxes[i];
        CSquareSpan span;
        if (!span.Of(b.minX, b.minY, b.maxX, b.maxY, cell) || span.Wide()) {
            wide.push_back(i);
            continue;
        }
        for (std::int64_t cx = span.x1; cx <= span.x2; ++cx)
            for (std::int64_t cy = span.y1; cy <= span.y2; ++cy)
                entries.push_back({CSquareSpan::Key(cx, cy), i});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.square != b.square ? a.square < b.square : a.box < b.box;
    });
    // Two boxes that overlap do so over some square's inside, where both
    // are listed. Boxes that cover a square whole overlap each other and
    // every box that reaches into that square: there each box is joined to
    // one of them, not to every other, which keeps thousands of copies of a
    // shape heaped on one another from costing the square of their number.
    std::vector<std::size_t> partial;
    for (std::size_t first = 0; first < entries.size();) {
        std::size_t end = first + 1;
        while (end < entries.size() && entries[end].square == entries[first].square)
            ++end;
        const std::uint64_t key = entries[first].square;
        const double x0 = double(std::int32_t(std::uint32_t(key >> 32))) * cell;
        const double y0 = double(std::int32_t(std::uint32_t(key))) * cell;
        const double x1 = x0 + cell, y1 = y0 + cell;
        std::size_t whole = n;
        partial.clear();
        for (std::size_t a = first; a < end; ++a) {
            const std::size_t i = entries[a].box;
            const CAreaBox& b = boxes[i];
            if (b.minX <= x0 && b.minY <= y0 && b.maxX >= x1 && b.maxY >= y1) {
                if (whole != n)
                    join(whole, i);
                whole = i;
            } else {
                partial.push_back(i);
            }
        }
        if (whole != n) {
            for (std::size_t i : partial)
                join(whole, i);
        } else {
            for (std::size_t a = 0; a < partial.size(); ++a)
                for (std::size_t b = a + 1; b < partial.size(); ++b)
                    join(partial[a], partial[b]);
        }
        first = end;
    }
    for (std::size_t w : wide)
        for (std::size_t i = 0; i < n; ++i)
            if (i != w)
                join(w, i);

    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> groupOf(n, n);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t& g = groupOf[sets.Root(i)];
        if (g == n) {
            g = groups.size();
            groups.emplace_back();
        }
        groups[g].push_back(i);
    }
    return groups;
}
