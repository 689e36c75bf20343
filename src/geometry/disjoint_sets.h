// Indices 0..n-1 in sets joined two at a time; each set's root is its lowest
// index, so the roots in rising order are the sets in the order of their
// first members.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <numeric>
#include <vector>

template <class Index>
class CDisjointSets {
public:
    explicit CDisjointSets(std::size_t count) : m_Parent(count)
    {
        std::iota(m_Parent.begin(), m_Parent.end(), Index(0));
    }

    Index Root(Index i)
    {
        while (m_Parent[i] != i)
            i = m_Parent[i] = m_Parent[m_Parent[i]];
        return i;
    }

    void Join(Index a, Index b)
    {
        a = Root(a);
        b = Root(b);
        if (a != b)
            m_Parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<Index> m_Parent;
};

// The same sets (each root its lowest index) joined from many threads at
// once: a join only ever points a root at a lower one, so whatever order the
// threads' joins take, the sets and their roots come out the same. A thread
// may see another's join late; it then only looks a step further.
template <class Index>
class CSharedDisjointSets {
public:
    explicit CSharedDisjointSets(std::size_t count) : m_Parent(count)
    {
        for (std::size_t i = 0; i < count; ++i)
            m_Parent[i].store(Index(i), std::memory_order_relaxed);
    }

    Index Root(Index i)
    {
        for (;;) {
            Index parent = m_Parent[i].load(std::memory_order_relaxed);
            if (parent == i)
                return i;
            const Index grand = m_Parent[parent].load(std::memory_order_relaxed);
            // Halving the way: any index above i on it will do.
            if (grand != parent)
                m_Parent[i].compare_exchange_weak(parent, grand, std::memory_order_relaxed);
            i = grand;
        }
    }

    void Join(Index a, Index b)
    {
        for (;;) {
            a = Root(a);
            b = Root(b);
            if (a == b)
                return;
            if (a > b)
                std::swap(a, b);
            // Only while b is a root still: else another thread moved it
            // first, and the roots are looked for again.
            Index expected = b;
            if (m_Parent[b].compare_exchange_strong(expected, a, std::memory_order_relaxed))
                return;
        }
    }

private:
    std::vector<std::atomic<Index>> m_Parent;
};
