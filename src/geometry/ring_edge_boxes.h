// The edges of a set of rings, found near a place without testing each.
#pragma once

#include "geometry/area_set.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

// The edges of a set of rings, boxed in runs of consecutive edges so that a
// search for the edges near a place skips a run whose box lies apart: the
// edges of a ring follow each other round it, so a run stays together. Two
// levels (16 edges, and 16 such runs) keep a search of a pour with tens of
// thousands of edges to a few hundred box tests.
class CRingEdgeBoxes {
public:
    struct Box {
        double lowX, lowY, highX, highY;
        bool Meets(double x0, double y0, double x1, double y1) const
        {
            return !(highX < x0 || lowX > x1 || highY < y0 || lowY > y1);
        }
    };
    static Box Empty()
    {
        const double infinity = std::numeric_limits<double>::infinity();
        return {infinity, infinity, -infinity, -infinity};
    }
    static void Widen(Box& box, const CDPoint& p)
    {
        box.lowX = std::min(box.lowX, p.x);
        box.lowY = std::min(box.lowY, p.y);
        box.highX = std::max(box.highX, p.x);
        box.highY = std::max(box.highY, p.y);
    }

    explicit CRingEdgeBoxes(const std::vector<CRing>& rings) : m_Rings(rings)
    {
        m_Fine.resize(rings.size());
        m_Coarse.resize(rings.size());
        for (std::size_t r = 0; r < rings.size(); ++r) {
            const CRing& ring = rings[r];
            const std::size_t n = ring.size();
            for (std::size_t e = 0; e < n; e += kRun) {
                Box box = Empty();
                for (std::size_t k = e; k < std::min(n, e + kRun); ++k) {
                    Widen(box, ring[k]);
                    Widen(box, ring[(k + 1) % n]);
                }
                m_Fine[r].push_back(box);
            }
            for (std::size_t f = 0; f < m_Fine[r].size(); f += kRun) {
                Box box = Empty();
                for (std::size_t k = f; k < std::min(m_Fine[r].size(), f + kRun); ++k)
                    Widen(box, m_Fine[r][k]);
                m_Coarse[r].push_back(box);
                Widen(m_Bounds, box);
            }
        }
    }

    // The box of every edge.
    const Box& Bounds() const { return m_Bounds; }

    // Calls `near`(ring, edge) for each edge (from point `edge` to the next)
    // that may meet the box, until it says true; true then.
    template <class Near>
    bool AnyNear(double x0, double y0, double x1, double y1, const Near& near) const
    {
        for (std::size_t r = 0; r < m_Rings.size(); ++r) {
            const std::size_t n = m_Rings[r].size();
            for (std::size_t c = 0; c < m_Coarse[r].size(); ++c) {
                if (!m_Coarse[r][c].Meets(x0, y0, x1, y1))
                    continue;
                for (std::size_t f = c * kRun; f < std::min(m_Fine[r].size(), (c + 1) * kRun); ++f) {
                    if (!m_Fine[r][f].Meets(x0, y0, x1, y1))
                        continue;
                    for (std::size_t e = f * kRun; e < std::min(n, (f + 1) * kRun); ++e)
                        if (near(r, e))
                            return true;
                }
            }
        }
        return false;
    }

private:
    static constexpr std::size_t kRun = 16;
    static void Widen(Box& box, const Box& other)
    {
        box.lowX = std::min(box.lowX, other.lowX);
        box.lowY = std::min(box.lowY, other.lowY);
        box.highX = std::max(box.highX, other.highX);
        box.highY = std::max(box.highY, other.highY);
    }

    const std::vector<CRing>& m_Rings;
    std::vector<std::vector<Box>> m_Fine, m_Coarse;
    Box m_Bounds = Empty();
};
