// The grid of boxes answers as a walk over every box would: the indices from
// the first asked for whose boxes meet, rising, once each, while boxes are
// added, shrink and the grid is laid out again, and when threads search it
// side by side.
#include "offset/box_grid.h"
#include "platform/work_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    CBoxGrid::CFindRoom room;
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
            const std::vector<std::uint32_t> walked = Walk(boxes, added, query, first);
            const auto shared = grid.FindShared(query, first, room);
            ASSERT_EQ(std::vector<std::uint32_t>(shared.begin(), shared.end()), walked)
                << "round " << round;
            grid.Find(query, first, found);
            ASSERT_EQ(found, walked) << "round " << round;
        }
    }
}

TEST(BoxGrid, ThreadsSearchingSideBySideFindWhatAWalkFinds)
{
    // Boxes of every size from a point to a sixth of the extent, so that
    // searches cover one cell, a few or many, some boxes moved to other
    // cells and some added after the layout; every box searched for from
    // several first indices on eight threads at once.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(0.0, 3000.0), side(0.0, 1.0);
    auto make = [&] {
        const double x = at(random), y = at(random);
        const double s = 500.0 * std::pow(side(random), 4.0);
        return CBox{x, y, x + s * side(random), y + s};
    };
    std::vector<CBox> boxes;
    for (int i = 0; i < 4000; ++i)
        boxes.push_back(make());
    CBoxGrid grid(boxes);
    for (int i = 0; i < 600; ++i) {
        const auto index = std::uint32_t(random() % boxes.size());
        boxes[index] = make();
        grid.Move(index, boxes[index]);
    }
    for (int i = 0; i < 500; ++i) {
        boxes.push_back(make());
        grid.Add(std::uint32_t(boxes.size() - 1), boxes.back());
    }
    const std::vector<bool> added(boxes.size(), true);
    const std::uint32_t firsts[] = {0, 1, 1999, 4499, 4500};
    std::vector<int> wrong(boxes.size(), 0);
    SetWorkerThreads(8);
    RunInPieces(boxes.size(), 64, [&](std::size_t from, std::size_t to) {
        CBoxGrid::CFindRoom room;
        for (std::size_t i = from; i < to; ++i)
            for (const std::uint32_t first : firsts) {
                const auto found = grid.FindShared(boxes[i], first, room);
                if (std::vector<std::uint32_t>(found.begin(), found.end()) !=
                    Walk(boxes, added, boxes[i], first))
                    ++wrong[i];
            }
    });
    SetWorkerThreads(0);
    EXPECT_EQ(std::count(wrong.begin(), wrong.end(), 0), std::ptrdiff_t(boxes.size()));
}
