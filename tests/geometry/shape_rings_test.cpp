#include "geometry/shape_rings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct HullCase {
    const char* what;
    std::vector<CDPoint> points;
    CRing hull;
};

TEST(ShapeRings, ConvexHullKeepsTheOuterCornersCounterClockwise)
{
    const std::vector<HullCase> cases = {
        {"nothing", {}, {}},
        {"a square with a point inside and one on an edge",
         {{2, 2}, {1, 1}, {0, 0}, {1, 0}, {2, 0}, {0, 2}},
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
        {"a triangle given twice over", {{4, 0}, {0, 0}, {2, 3}, {4, 0}, {0, 0}, {2, 3}}, {{0, 0}, {4, 0}, {2, 3}}},
        {"points on one line", {{3, 3}, {0, 0}, {1, 1}}, {{0, 0}, {3, 3}}},
    };
    for (const HullCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ConvexHull(c.points), c.hull);
    }
}

TEST(ShapeRings, SweptBoxIsAHexagonAcrossTheAxesAndARectangleAlongOne)
{
    // A 2 x 2 box moved diagonally covers the two squares and the band
    // between them; moved along x it covers one long rectangle.
    EXPECT_EQ(SweptBoxRing({0, 0}, {10, 10}, 1, 1),
              (CRing{{-1, -1}, {1, -1}, {11, 9}, {11, 11}, {9, 11}, {-1, 1}}));
    EXPECT_EQ(SweptBoxRing({0, 0}, {10, 0}, 1, 1), (CRing{{-1, -1}, {11, -1}, {11, 1}, {-1, 1}}));
}

}  // namespace
