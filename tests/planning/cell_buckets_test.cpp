// The cell lists the copper indexes are made of, counted and filled on many
// threads: each cell lists its items in rising order, exactly as one walk
// over the items makes the lists, whatever the thread count.
#include "planning/cell_buckets.h"
#include "platform/work_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace {

class CellBuckets : public ::testing::Test {
protected:
    void TearDown() override { SetWorkerThreads(0); }
};

// Items in one cell, in a few, along a whole row or column, in none, on the
// grid's edges and corners, in a random order of kinds.
std::vector<CCellSpan> MadeSpans(std::size_t count, std::int32_t columns, std::int32_t rows,
                                 unsigned seed)
{
    std::mt19937 random(seed);
    auto uniform = [&](std::int32_t lo, std::int32_t hi) {
        return std::uniform_int_distribution<std::int32_t>(lo, hi)(random);
    };
    std::vector<CCellSpan> spans(count);
    for (CCellSpan& s : spans) {
        const std::int32_t c = uniform(0, columns - 1), r = uniform(0, rows - 1);
        switch (uniform(0, 5)) {
        case 0:
            break;  // in no cell
        case 1:
            s = {0, r, columns - 1, r};
            break;
        case 2:
            s = {c, 0, c, rows - 1};
            break;
        case 3:
            s = {c, r, std::min(columns - 1, c + uniform(0, 3)), std::min(rows - 1, r + uniform(0, 2))};
            break;
        default:
            s = {c, r, c, r};
            break;
        }
    }
    return spans;
}

}  // namespace

TEST_F(CellBuckets, EachCellListsItsItemsInRisingOrderOnAnyThreadCount)
{
    struct Case {
        const char* what;
        std::size_t items;
        std::int32_t columns, rows;
    };
    // Enough items for every thread to take a run of its own, and few
    // enough for one run; a grid of one cell, of one row and of one column.
    const Case cases[] = {
        {"many items", 150000, 97, 61},
        {"few items", 300, 9, 7},
        {"one cell", 70000, 1, 1},
        {"one row", 70000, 300, 1},
        {"one column", 70000, 1, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CCellSpan> spans = MadeSpans(c.items, c.columns, c.rows, 7);
        const std::size_t cells = std::size_t(c.columns) * std::size_t(c.rows);
        // The lists as one walk over the items in order makes them.
        std::vector<std::vector<std::uint32_t>> want(cells);
        for (std::size_t i = 0; i < spans.size(); ++i) {
            if (!spans[i].InCells())
                continue;
            for (std::int32_t r = spans[i].r0; r <= spans[i].r1; ++r)
                for (std::int32_t col = spans[i].c0; col <= spans[i].c1; ++col)
                    want[std::size_t(r) * std::size_t(c.columns) + std::size_t(col)].push_back(
                        std::uint32_t(i));
        }
        for (int threads : {1, 2, 3, 8}) {
            SCOPED_TRACE(threads);
            SetWorkerThreads(threads);
            std::vector<std::size_t> start;
            CCellItems items;
            FillCellBuckets(spans, std::size_t(c.columns), cells, start, items);
            ASSERT_EQ(start.size(), cells + 1);
            ASSERT_EQ(start.back(), items.size());
            std::size_t differing = 0;
            for (std::size_t cell = 0; cell < cells; ++cell)
                differing += std::vector<std::uint32_t>(items.begin() + std::ptrdiff_t(start[cell]),
                                                        items.begin() + std::ptrdiff_t(start[cell + 1])) !=
                             want[cell];
            EXPECT_EQ(differing, 0u) << "cells listing other items or in another order";
        }
    }
}
