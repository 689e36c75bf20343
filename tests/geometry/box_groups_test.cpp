#include "geometry/box_groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// The groups by comparing every pair, as the definition says.
std::vector<std::vector<std::size_t>> EveryPairGroups(const std::vector<CAreaBox>& boxes)
{
    const std::size_t n = boxes.size();
    std::vector<std::size_t> group(n);
    for (std::size_t i = 0; i < n; ++i)
        group[i] = i;
    auto overlap = [](const CAreaBox& a, const CAreaBox& b) {
        return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < n; ++k)
                if (overlap(boxes[i], boxes[k]) && group[k] < group[i]) {
                    group[i] = group[k];
                    changed = true;
                }
    }
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> index(n, n);
    for (std::size_t i = 0; i < n; ++i) {
        if (index[group[i]] == n) {
            index[group[i]] = groups.size();
            groups.emplace_back();
        }
        groups[index[group[i]]].push_back(i);
    }
    return groups;
}

}  // namespace

// Random boards of small areas, with some spanning the board, some meeting
// only on an edge or a corner (which keeps them apart), some far from the
// origin or with a corner at infinity, grouped as comparing every pair
// groups them.
TEST(BoxGroups, GroupsAsEveryPairComparedDoes)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(-3000.0, 3000.0), size(0.5, 150.0), unit(0.0, 1.0);
    const double infinity = std::numeric_limits<double>::infinity();
    for (int board = 0; board < 40; ++board) {
        std::vector<CAreaBox> boxes;
        const int count = 1 + board * 10;
        for (int i = 0; i < count; ++i) {
            const double x = std::round(place(random)), y = std::round(place(random));
            const double kind = unit(random);
            CAreaBox b{x, y, x + std::round(size(random)), y + std::round(size(random))};
            if (kind < 0.03)
                b = {x, y, x + 4000.0, y + 300.0};  // a pour across the board
            else if (kind < 0.15 && !boxes.empty())
                b = {boxes.back().maxX, y, boxes.back().maxX + 40.0, y + 40.0};  // abuts on x only
            else if (kind < 0.2 && !boxes.empty())
                b = boxes.back();  // drawn twice
            else if (kind < 0.22)
                b = {x + 1e12, y, x + 1e12 + 10.0, y + 10.0};  // beyond any board
            else if (kind < 0.23)
                b = {x, y, infinity, y + 10.0};
            boxes.push_back(b);
        }
        SCOPED_TRACE(board);
        EXPECT_EQ(OverlappingBoxGroups(boxes, 64.0), EveryPairGroups(boxes));
    }
}

// Boxes that share no square can still overlap through a box spanning them
// all; a box that only touches another on its edge, exactly on a square's
// edge, stays apart.
TEST(BoxGroups, ChainsAndTouches)
{
    const std::vector<CAreaBox> boxes = {
        {0, 0, 64, 64},        // 0
        {64, 0, 128, 64},      // 1: touches 0 on x = 64, a square's edge
        {500, 500, 510, 510},  // 2
        {-1000, 505, 9000, 600},  // 3: spans hundreds of squares, through 2 and 4
        {8000, 500, 8010, 510},   // 4
        {127, 63, 200, 100},   // 5: overlaps 1 at a corner
    };
    const std::vector<std::vector<std::size_t>> expected = {{0}, {1, 5}, {2, 3, 4}};
    EXPECT_EQ(OverlappingBoxGroups(boxes, 64.0), expected);
    EXPECT_EQ(EveryPairGroups(boxes), expected);
}

// Thousands of copies of a shape heaped on one another, in a grid whose
// copies only touch, in rows crossed by long boxes, and mixed with a few
// large ones: the squares are made smaller than the usual box and most
// boxes cover one whole; the groups are still those of every pair compared.
TEST(BoxGroups, CrowdedCopiesGroupAsEveryPairComparedDoes)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> place(0.0, 400.0), unit(0.0, 1.0);
    struct Case {
        const char* name;
        std::vector<CAreaBox> boxes;
    };
    std::vector<Case> cases(4);
    cases[0].name = "heaped";
    cases[1].name = "touching grid";
    cases[2].name = "rows and long boxes";
    cases[3].name = "random with large ones";
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i) {
            cases[0].boxes.push_back({0.5 * i, 0.5 * j, 0.5 * i + 12, 0.5 * j + 12});
            cases[1].boxes.push_back({12.0 * i, 12.0 * j, 12.0 * i + 12, 12.0 * j + 12});
            cases[2].boxes.push_back({12.5 * i, 30.0 * j, 12.5 * i + 12, 30.0 * j + 12});
        }
    for (int j = 0; j < 40; j += 3)
        cases[2].boxes.push_back({100.0, 30.0 * j + 11.9, 101.0, 30.0 * j + 30.5});
    cases[2].boxes.push_back({-5.0, 0.0, 600.0, 0.1});
    for (int k = 0; k < 1600; ++k) {
        const double x = place(random), y = place(random), side = unit(random) < 0.02 ? 150.0 : 2.0 + 10 * unit(random);
        cases[3].boxes.push_back({x, y, x + side, y + side});
    }
    for (const Case& c : cases)
        EXPECT_EQ(OverlappingBoxGroups(c.boxes, 256.0), EveryPairGroups(c.boxes)) << c.name;
}
