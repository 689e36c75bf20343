// How near a straight move of the cutter's centre comes to the working
// side's copper, measured on the copper records themselves: the clearing
// links run between the ends of two rows, across whatever lies between
// the rows, where the raster the strokes were cut from never looked.
#pragma once

#include "planning/cell_buckets.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CBoardModel;
class CDPoint;

// Where copper of two nets comes close: the middle of the narrowest gap
// between two of their shapes, the way across it (unit, from the one to
// the other) and half the gap (mil).
struct CCopperNeck {
    double x = 0.0, y = 0.0;
    double ux = 0.0, uy = 0.0;
    double half = 0.0;
    std::int32_t from = 0, to = 0;  // the nets on either side
};

// The copper of the model's working side (its track and flash lists as they
// are when made), indexed by place for many tests. Round and oval strokes
// are strokes with round ends of their width, rectangle strokes bars with
// square ends at their end points, flashes discs of their radius; an arc
// record is left to the chords that follow it, which are what the raster
// cuts.
class CCopperClearance {
public:
    explicit CCopperClearance(const CBoardModel& model);

    // While one of these lives (a calculation, from its first step to its
    // last), a clearance made over the same shapes as one of the last two
    // made shares that one's index and nets rather than making them again:
    // the tool runs and clearings of a calculation look at one side's copper
    // up to five times over. The indexes kept are let go with the last of
    // these.
    class CKeepIndexes {
    public:
        CKeepIndexes();
        ~CKeepIndexes();
        CKeepIndexes(const CKeepIndexes&) = delete;
        CKeepIndexes& operator=(const CKeepIndexes&) = delete;
    };
    // Makes the index of the model's copper now, on every thread, and keeps
    // it while a CKeepIndexes lives (else does nothing): for clearances
    // over the same copper to come on the pool's threads, where an index is
    // made on one thread.
    static void KeepIndexOf(const CBoardModel& model);

    // Whether every point of the straight move (x1, y1)-(x2, y2) lies at
    // least `clearance` mil from the edge of every copper shape.
    bool KeepsOff(double x1, double y1, double x2, double y2, double clearance) const;

    // The gaps wider than `nearest` and no wider than `farthest` (mil)
    // between shapes of two different nets: for each pair of shapes its
    // narrowest, and where they run side by side, one about every
    // `spacing` mil along them. The nets are the copper's own, shapes that
    // touch one net, whatever the records' group numbers, each numbered by
    // its lowest shape's place in the flash list and then the track list
    // (from 1); the looks below know them by these numbers.
    std::vector<CCopperNeck> Necks(double nearest, double farthest, double spacing);
    // How far (x, y) lies from the copper of net `net` (of every other net
    // when `others`), looked for within `reach`: `reach` when none is nearer.
    double NetDistance(double x, double y, std::int32_t net, bool others, double reach) const;
    // The shapes of nets `a` and `b` that reach into the box, for many
    // looks at the same place through the NetDistance below.
    std::vector<std::uint32_t> NetShapes(double x0, double y0, double x1, double y1, std::int32_t a,
                                         std::int32_t b) const;
    // The same as the NetDistance above (others false) among `shapes` only.
    double NetDistance(const std::vector<std::uint32_t>& shapes, double x, double y, std::int32_t net,
                       double reach) const;

private:
    struct Shape {
        float ax, ay, bx, by;  // the centre line's ends
        float half;            // half the width, or the radius
        bool bar;              // square ends at a and b
    };
    // The shapes, their cells and their nets (once asked for): what the
    // copper's shapes alone decide.
    struct Index;
    // The index of the model's working side: one kept (CKeepIndexes) where
    // its shapes are the same, else a new one.
    static std::shared_ptr<Index> IndexFor(const CBoardModel& model);
    // The shape of record `record` of the model (its flashes first, then
    // its tracks); false for one the index leaves out.
    static bool ShapeOf(const CBoardModel& model, std::size_t record, Shape& shape);
    // Whether `index` was made from copper the same as the model's.
    static bool MadeFrom(const CBoardModel& model, const Index& index);
    explicit CCopperClearance(std::shared_ptr<Index> index);
    // The copper's own net of each shape (from 1), worked out at the first
    // call for the index.
    const std::vector<std::int32_t>& Nets() const;
    double PointDistance(const Shape& s, double x, double y) const;
    // No more than the distance from (x, y) to the shape: to its box.
    static double BoxGap(const Shape& s, double x, double y);
    // How far apart two shapes are (0 when they touch or overlap), with
    // the point of each nearest to the other.
    static double Gap(const Shape& a, const Shape& b, CDPoint& p, CDPoint& q);
    // Runs made by `makeRun()` over the pairs of shapes i < j whose boxes
    // come within `reach` (mil) of each other and whose groups differ as
    // the run knows them (Group(i), which may only join as the run goes
    // on): each run is handed a share of the pairs by Visit(i, j) and then
    // End(), on every thread; the runs come back in the same order on any
    // number of threads, with the same shares.
    template <class Run, class MakeRun>
    std::vector<Run> NearPairs(double reach, const MakeRun& makeRun) const;
    // Calls `visit` with every shape that may reach into the box (some
    // more than once).
    void ForShapesIn(double x0, double y0, double x1, double y1,
                     const std::function<void(std::uint32_t)>& visit) const;
    // The point of the shape nearest to (x, y); the point itself inside.
    static void Nearest(const Shape& s, double& x, double& y);
    double Distance(const Shape& s, double x1, double y1, double x2, double y2) const;
    // The cells of a box (mil): columns c0..c1, rows r0..r1; a box beyond
    // the grid falls into its border cells.
    struct Cells {
        long long c0, r0, c1, r1;
        double Count() const { return double(c1 - c0 + 1) * double(r1 - r0 + 1); }
    };
    Cells CellsOf(double x0, double y0, double x1, double y1) const;
    // The same on the grid of `index`.
    static Cells CellsOf(const Index& index, double x0, double y0, double x1, double y1);

    std::shared_ptr<Index> m_Index;  // shared with the clearances over the same copper
    const std::vector<Shape>& m_Shapes;
    const std::vector<std::uint32_t>& m_Wide;  // over too many cells: always tested
    const std::vector<std::size_t>& m_CellStart;  // cells + 1 offsets into m_CellItems
    const CCellItems& m_CellItems;
    mutable std::vector<std::uint32_t> m_Seen;  // query stamp per shape
    mutable std::uint32_t m_Stamp = 0;
};
