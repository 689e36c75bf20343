#include "geometry/ring_edge_boxes.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace {

using Edge = std::pair<std::size_t, std::size_t>;

// Rings that wander as pours do, each edge a short step from the last, of
// sizes about a run of 16 and a run of runs of 256, and the lone point.
std::vector<CRing> WanderingRings(std::mt19937& random)
{
    std::uniform_real_distribution<double> step(-8.0, 8.0), start(-500.0, 500.0);
    std::vector<CRing> rings;
    for (std::size_t size : {1, 2, 3, 15, 16, 17, 255, 256, 257, 1000}) {
        CRing ring;
        CDPoint p(start(random), start(random));
        for (std::size_t k = 0; k < size; ++k) {
            ring.push_back(p);
            p = CDPoint(p.x + step(random), p.y + step(random));
        }
        rings.push_back(ring);
    }
    return rings;
}

}  // namespace

// Every edge whose box meets the place asked about is offered, in any run
// of any ring, the closing edge of each ring included.
TEST(RingEdgeBoxes, OffersEveryEdgeNearAPlace)
{
    std::mt19937 random(7);
    const std::vector<CRing> rings = WanderingRings(random);
    const CRingEdgeBoxes boxes(rings);
    std::uniform_real_distribution<double> corner(-700.0, 700.0), size(0.0, 60.0);
    std::size_t found = 0;
    for (int query = 0; query < 3000; ++query) {
        const double x0 = corner(random), y0 = corner(random);
        const double x1 = x0 + size(random), y1 = y0 + size(random);
        std::set<Edge> offered;
        EXPECT_FALSE(boxes.AnyNear(x0, y0, x1, y1, [&](std::size_t r, std::size_t e) {
            offered.insert({r, e});
            return false;
        }));
        for (std::size_t r = 0; r < rings.size(); ++r)
            for (std::size_t e = 0; e < rings[r].size(); ++e) {
                const CDPoint &a = rings[r][e], &b = rings[r][(e + 1) % rings[r].size()];
                if (std::max(a.x, b.x) < x0 || std::min(a.x, b.x) > x1 || std::max(a.y, b.y) < y0 ||
                    std::min(a.y, b.y) > y1)
                    continue;
                ++found;
                EXPECT_TRUE(offered.count({r, e})) << "ring " << r << ", edge " << e << ", query " << query;
            }
    }
    // The queries met edges in rings of every size.
    EXPECT_GT(found, 1000u);
}

// The search stops at the first edge that answers yes.
TEST(RingEdgeBoxes, StopsAtTheFirstEdgeThatAnswers)
{
    const std::vector<CRing> rings = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {6, 5}, {6, 6}}};
    const CRingEdgeBoxes boxes(rings);
    int asked = 0;
    EXPECT_TRUE(boxes.AnyNear(-1, -1, 20, 20, [&](std::size_t, std::size_t) { return ++asked == 2; }));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(boxes.AnyNear(100, 100, 120, 120, [&](std::size_t, std::size_t) { return true; }));
}
