// The grid of boxes answers as a walk over every box would: the indices from
// the first asked for whose boxes meet, rising, once each, while boxes are
// added, shrink and the grid is laid out again.
#include "offset/box_grid.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<std::uint32_t> Walk(const std::vector<CBox>& boxes, const std::vector<bool>& added,
                                const CBox& box, std::uint32_t first)
{
    std::vector<std::uint32_t> out;
    for (std::uint32_t j = first; j < boxes.size(); ++j)
        if (added[j] && box.Meets(boxes[j]))
            out.push_back(j);
    return out;
}

}  // namespace

TEST(BoxGrid, FindsWhatAWalkOverEveryBoxFinds)
{
    // Small boxes crowded in one corner, long thin ones across the whole
    // extent, boxes far outside it and boxes of no size.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0.0, 1000.0), small(0.0, 5.0), corner(0.0, 40.0);
    auto make = [&](int kind) {
        const double x = kind == 0 ? corner(random) : at(random);
        const double y = kind == 0 ? corner(random) : at(random);
        switch (kind) {
        case 1: return CBox{x, 0.0, x + small(random), 1000.0};
        case 2: return CBox{x + 5000.0, y - 3000.0, x + 5001.0, y - 2999.0};
        case 3: return CBox{x, y, x, y};
        default: return CBox{x, y, x + small(random), y + small(random)};
        }
    };
    std::vector<CBox> boxes;
    for (int i = 0; i < 100; ++i)
        boxes.push_back(make(i % 4));
    CBoxGrid grid(boxes);
    std::vector<bool> added(boxes.size(), true);
    std::vector<std::uint32_t> found;
    for (int round = 0; round < 3000; ++round) {
        const int action = int(random() % 4);
        if (action == 0) {
            // Indices grow by leaps now and then; the grid is laid out
            // again as it fills.
            const auto index = std::uint32_t(boxes.size() + random() % 3);
            boxes.resize(index + 1, CBox{0, 0, 0, 0});
            added.resize(index + 1, false);
            boxes[index] = make(int(random() % 4));
            added[index] = true;
            grid.Add(index, boxes[index]);
        } else if (action == 1) {
            // A box shrinks within itself, as a split piece does.
            const auto index = std::uint32_t(random() % boxes.size());
            if (!added[index])
                continue;
            CBox& b = boxes[index];
            b.x1 = b.x0 + (b.x1 - b.x0) * 0.5;
            b.y1 = b.y0 + (b.y1 - b.y0) * 0.3;
            grid.Move(index, b);
        } else {
            const CBox query = make(int(random() % 4));
            const auto first = std::uint32_t(random() % (boxes.size() + 2));
            grid.Find(query, first, found);
            ASSERT_EQ(found, Walk(boxes, added, query, first)) << "round " << round;
        }
    }
}
