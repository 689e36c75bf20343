// The edges of a set of rings, found near a place without testing each.
#pragma once

#include "geometry/area_set.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

// Items in an order where each lies near the one before (the edges round a
// ring, the strokes drawn along it), boxed in runs of consecutive items so
// that a search for the items near a place skips a run whose box lies
// apart. Two levels (16 items, and 16 such runs) keep a search of a pour
// with tens of thousands of edges to a few hundred box tests.
class CRunBoxes {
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
    // The box of the segment a-b.
    static Box Of(const CDPoint& a, const CDPoint& b)
    {
        Box box = Empty();
        Widen(box, a);
        Widen(box, b);
        return box;
    }
    static void Widen(Box& box, const Box& other)
    {
        box.lowX = std::min(box.lowX, other.lowX);
        box.lowY = std::min(box.lowY, other.lowY);
        box.highX = std::max(box.highX, other.highX);
        box.highY = std::max(box.highY, other.highY);
    }

    // `boxOf`(i) is the box of item i of `count`.
    template <class BoxOf>
    CRunBoxes(std::size_t count, const BoxOf& boxOf) : m_Count(count)
    {
        for (std::size_t e = 0; e < count; e += kRun) {
            Box box = Empty();
            for (std::size_t k = e; k < std::min(count, e + kRun); ++k)
                Widen(box, boxOf(k));
            m_Fine.push_back(box);
        }
        for (std::size_t f = 0; f < m_Fine.size(); f += kRun) {
            Box box = Empty();
            for (std::size_t k = f; k < std::min(m_Fine.size(), f + kRun); ++k)
                Widen(box, m_Fine[k]);
            m_Coarse.push_back(box);
            Widen(m_Bounds, box);
        }
    }

    // The box of every item.
    const Box& Bounds() const { return m_Bounds; }
    std::size_t Count() const { return m_Count; }

    // Calls `near`(item) for each item whose run's box meets the box, in
    // order, until it says true; true then.
    template <class Near>
    bool AnyNear(double x0, double y0, double x1, double y1, const Near& near) const
    {
        for (std::size_t c = 0; c < m_Coarse.size(); ++c) {
            if (!m_Coarse[c].Meets(x0, y0, x1, y1))
                continue;
            for (std::size_t f = c * kRun; f < std::min(m_Fine.size(), (c + 1) * kRun); ++f) {
                if (!m_Fine[f].Meets(x0, y0, x1, y1))
                    continue;
                for (std::size_t e = f * kRun; e < std::min(m_Count, (f + 1) * kRun); ++e)
                    if (near(e))
                        return true;
            }
        }
        return false;
    }

private:
    static constexpr std::size_t kRun = 16;
    std::size_t m_Count;
    std::vector<Box> m_Fine, m_Coarse;
    Box m_Bounds = Empty();
};

// The edges of a set of rings, each ring's edges boxed in runs round it.
class CRingEdgeBoxes {
public:
    using Box = CRunBoxes::Box;
    static Box Empty() { return CRunBoxes::Empty(); }
    static void Widen(Box& box, const CDPoint& p) { CRunBoxes::Widen(box, p); }

    explicit CRingEdgeBoxes(const std::vector<CRing>& rings)
    {
        m_Rings.reserve(rings.size());
        for (const CRing& ring : rings) {
            const std::size_t n = ring.size();
            m_Rings.emplace_back(n, [&](std::size_t k) { return CRunBoxes::Of(ring[k], ring[(k + 1) % n]); });
            CRunBoxes::Widen(m_Bounds, m_Rings.back().Bounds());
        }
    }

    // The box of every edge.
    const Box& Bounds() const { return m_Bounds; }

    // Calls `near`(ring, edge) for each edge (from point `edge` to the next)
    // that may meet the box, until it says true; true then.
    template <class Near>
    bool AnyNear(double x0, double y0, double x1, double y1, const Near& near) const
    {
        for (std::size_t r = 0; r < m_Rings.size(); ++r)
            if (m_Rings[r].AnyNear(x0, y0, x1, y1, [&](std::size_t e) { return near(r, e); }))
                return true;
        return false;
    }

private:
    std::vector<CRunBoxes> m_Rings;
    Box m_Bounds = Empty();
};
