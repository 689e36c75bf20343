// Filled areas as polygons, for the copper a photoplot means where its
// shapes overlap: dark over dark is their union, and a clear shape takes
// away what was drawn before it. The polygon work is done by the clipping
// library on whole numbers (a thousandth of a mil), which keeps unions of
// thousands of touching shapes exact and never leaves slivers between them.
// The rings of the readers' shapes that the sets take are built in
// shape_rings.h.
#pragma once

#include "geometry/point.h"
#include "geometry/shape_rings.h"

#include <clipper.hpp>

#include <cstddef>
#include <functional>
#include <vector>

struct CAreaBox {
    double minX = 0.0, minY = 0.0, maxX = -1.0, maxY = -1.0;
    bool Empty() const { return maxX < minX || maxY < minY; }
    bool Meets(const CAreaBox& o) const
    {
        return !Empty() && !o.Empty() && minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
    void Add(const CAreaBox& o);
};

// A set of areas. Whatever is added is normalised as it comes in: the set
// always holds rings that do not cross, outer rings counter-clockwise and
// holes clockwise, so sets can be added to each other and compared.
class CAreaSet {
public:
    // Coordinates farther out than this (mil) are no board's: a shape that
    // reaches them is left out rather than overflow the whole numbers.
    static constexpr double kMaxCoordinate = 1e10;

    bool Empty() const { return m_Paths.empty(); }
    const CAreaBox& Box() const { return m_Box; }

    // The area the rings enclose under the non-zero rule, each ring taken
    // with the direction it was drawn in (a ring drawn the other way inside
    // another is a hole, as a photoplot's region means it); united with
    // what the set holds. False, with nothing added, for a ring that is not
    // finite or lies beyond any board.
    bool AddRings(const std::vector<CRing>& rings);
    bool AddRing(const CRing& ring) { return AddRings({ring}); }
    // The union of several sets into this one: at one pass, unless that
    // pass would cost more than kMostUnionSweep (UnionSweepCost), as
    // thousands of copies of a shape overlapping one another or standing in
    // one row do; such sets are united half by half, in time that grows
    // with their number rather than its square.
    static constexpr double kMostUnionSweep = 2e7;
    void Unite(const std::vector<const CAreaSet*>& others);
    void Unite(const CAreaSet& other) { Unite(std::vector<const CAreaSet*>{&other}); }
    // Takes `clear` out of this set.
    void Subtract(const CAreaSet& clear);

    // Calls `visit` with each connected piece, a set of its own: an outer
    // ring (counter-clockwise) with the holes inside it (clockwise). A set
    // of one ring is its own only piece, and no copy is made of it.
    void ForEachPiece(const std::function<void(const CAreaSet&)>& visit) const;
    // The set shrunk by `distance` mil on every side (holes grow); corners
    // that turn into the area are rounded, as the cutter would leave them.
    CAreaSet Shrunk(double distance) const;
    // The set's rings, in mil.
    std::vector<CRing> Rings() const;
    double AreaSize() const;  // mil²
    bool Contains(const CDPoint& p) const;

private:
    void SetPaths(ClipperLib::Paths&& paths);

    ClipperLib::Paths m_Paths;
    CAreaBox m_Box;
};

// What a union at one pass of sets with these boxes costs the clipping
// library's sweep, in steps of its walk along the edges it holds.
double UnionSweepCost(const std::vector<CAreaBox>& boxes);

// The sets work out what a shape repeated across a board gives (its shrink,
// where its edges meet) once, and keep it for the next copy. Forgets what
// was kept on this thread: called once a file's areas are filled, as the
// next file's shapes are others, and what is kept would only hold memory.
void ForgetRepeatedShapes();
