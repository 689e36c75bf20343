// Indices 0..n-1 in sets joined two at a time; each set's root is its lowest
// index, so the roots in rising order are the sets in the order of their
// first members.
#pragma once

#include <algorithm>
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
