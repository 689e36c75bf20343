// Items sorted into the cells of a grid, kept as one array with an offset per
// cell rather than a list per cell: the indexes of the copper are made anew
// for every run, and on a dense board a list per cell cost more to make and
// free than the queries that used it. The items are counted and placed on
// every thread, each thread taking a run of consecutive items, so that every
// cell still lists its items in rising order, as one walk over them would.
#pragma once

#include "platform/work_pool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// The cell spans of items, as columns c0..c1 and rows r0..r1 of a grid; an
// item whose c0 is kNotInCells lies in no cell (the caller keeps it aside).
struct CCellSpan {
    static constexpr std::int32_t kNotInCells = -1;
    std::int32_t c0 = kNotInCells, r0 = 0, c1 = -1, r1 = -1;

    bool InCells() const { return c0 != kNotInCells; }
};

// An allocator whose new elements are left as they come rather than set to
// zero: the threads that fill the cells write every item, and zeroing them
// first cost the calling thread megabytes of fresh pages (tens of
// milliseconds of a large board's calculation with the window waiting).
template <class T>
struct CLeftAsTheyCome : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = CLeftAsTheyCome<U>;
    };
    CLeftAsTheyCome() = default;
    template <class U>
    CLeftAsTheyCome(const CLeftAsTheyCome<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
using CCellItems = std::vector<std::uint32_t, CLeftAsTheyCome<std::uint32_t>>;

// The items of cell c are items[start[c]] .. items[start[c + 1] - 1], in
// rising order; `spans[i]` gives the cells of item i on a grid `columns`
// wide holding `cells` cells.
inline void FillCellBuckets(const std::vector<CCellSpan>& spans, std::size_t columns,
                            std::size_t cells, std::vector<std::size_t>& start, CCellItems& items)
{
    // Below this many items a run, a thread's own counts cost more than the
    // run saves.
    constexpr std::size_t kItemsPerRun = 16384;
    const std::size_t count = spans.size();
    const std::size_t runs =
        std::clamp<std::size_t>(count / kItemsPerRun, 1, std::size_t(WorkerThreads()));
    const std::size_t perRun = (count + runs - 1) / runs;
    auto forCells = [&](std::size_t i, auto&& visit) {
        const CCellSpan& s = spans[i];
        if (!s.InCells())
            return;
        for (std::size_t r = std::size_t(s.r0); r <= std::size_t(s.r1); ++r)
            for (std::size_t c = std::size_t(s.c0); c <= std::size_t(s.c1); ++c)
                visit(r * columns + c);
    };
    // Each run's count of items per cell, then where its next item of the
    // cell goes.
    std::vector<std::vector<std::size_t>> at(runs);
    RunInPieces(runs, 1, [&](std::size_t run, std::size_t) {
        std::vector<std::size_t>& n = at[run];
        n.assign(cells, 0);
        for (std::size_t i = run * perRun, end = std::min(count, i + perRun); i < end; ++i)
            forCells(i, [&](std::size_t cell) { ++n[cell]; });
    });
    start.assign(cells + 1, 0);
    std::size_t total = 0;
    for (std::size_t cell = 0; cell < cells; ++cell) {
        start[cell] = total;
        for (std::vector<std::size_t>& n : at) {
            const std::size_t here = n[cell];
            n[cell] = total;
            total += here;
        }
    }
    start[cells] = total;
    items.resize(total);
    RunInPieces(runs, 1, [&](std::size_t run, std::size_t) {
        std::vector<std::size_t>& next = at[run];
        for (std::size_t i = run * perRun, end = std::min(count, i + perRun); i < end; ++i)
            forCells(i, [&](std::size_t cell) { items[next[cell]++] = std::uint32_t(i); });
    });
}

// Calls work(from, to) over the items [0, count) on every thread, in runs
// large enough to be worth a thread.
template <class Work>
void ForItemRuns(std::size_t count, const Work& work)
{
    constexpr std::size_t kItemsPerPiece = 4096;
    RunInPieces(count, kItemsPerPiece, work);
}
