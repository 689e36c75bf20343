#include "geometry/disjoint_sets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

// One instance serving run after run of joins, undone between them (as the
// neck search's threads keep theirs) gives each run the roots a fresh
// instance gives: the lowest index of each set, however the joins went.
TEST(DisjointSets, RunsOfJoinsUndoneBetweenThemMatchFreshSets)
{
    std::mt19937 rng(5);
    CDisjointSets<std::uint32_t> reused;
    for (std::size_t count : {10u, 200u, 50u, 3000u}) {
        SCOPED_TRACE(count);
        reused.Grow(count);
        std::uniform_int_distribution<std::uint32_t> index(0, std::uint32_t(count - 1));
        std::vector<std::pair<std::uint32_t, std::uint32_t>> joins(count / 2 + 1);
        for (auto& j : joins)
            j = {index(rng), index(rng)};
        CDisjointSets<std::uint32_t> fresh(count);
        for (const auto& [a, b] : joins) {
            reused.Join(a, b);
            fresh.Join(a, b);
        }
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(reused.Root(i), fresh.Root(i)) << i;
        reused.Undo();
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(reused.Root(i), i) << i;
    }
}
