#include "geometry/disjoint_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <thread>
#include <utility>
#include <vector>

// Joins made from many threads at once, each thread a share of them in its
// own order, leave the sets and roots the joins made one after another on
// one thread leave: chains of neighbours, and joins to a few hubs, where the
// threads' joins meet on the same roots most often. Rounds of them, since a
// join lost to another thread's at the same moment shows only now and then.
TEST(DisjointSets, JoinsFromManyThreadsAtOnceMatchTheSameJoinsOnOne)
{
    std::mt19937 rng(9);
    constexpr std::size_t kThreads = 8;
    for (int round = 0; round < 12; ++round) {
        const std::size_t count = round % 3 == 0 ? 64 : 40000;
        SCOPED_TRACE(round);
        std::uniform_int_distribution<std::uint32_t> index(0, std::uint32_t(count - 1)), hub(0, 15);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> joins;
        for (std::uint32_t i = 1; i < count; i += 3)
            joins.emplace_back(i - 1, i);
        for (std::size_t k = 0; k < count / 2; ++k)
            joins.emplace_back(index(rng), k % 4 ? index(rng) : hub(rng) * std::uint32_t(count / 16));
        std::shuffle(joins.begin(), joins.end(), rng);
        CDisjointSets<std::uint32_t> one(count);
        for (const auto& [a, b] : joins)
            one.Join(a, b);
        CSharedDisjointSets<std::uint32_t> shared(count);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                std::vector<std::size_t> share;
                for (std::size_t k = t; k < joins.size(); k += kThreads)
                    share.push_back(k);
                // Half the threads join their share backwards.
                if (t % 2)
                    std::reverse(share.begin(), share.end());
                for (std::size_t k : share)
                    shared.Join(joins[k].first, joins[k].second);
            });
        for (std::thread& thread : threads)
            thread.join();
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(shared.Root(i), one.Root(i)) << i;
    }
}
