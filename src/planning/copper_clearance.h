// How near a straight move of the cutter's centre comes to the working
// side's copper, measured on the copper records themselves: the clearing
// links run between the ends of two rows, across whatever lies between
// the rows, where the raster the strokes were cut from never looked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CBoardModel;

// The copper of the model's working side (its track and flash lists as they
// are when made), indexed by place for many tests. Round and oval strokes
// are strokes with round ends of their width, rectangle strokes bars with
// square ends at their end points, flashes discs of their radius; an arc
// record is left to the chords that follow it, which are what the raster
// cuts.
class CCopperClearance {
public:
    explicit CCopperClearance(const CBoardModel& model);

    // Whether every point of the straight move (x1, y1)-(x2, y2) lies at
    // least `clearance` mil from the edge of every copper shape.
    bool KeepsOff(double x1, double y1, double x2, double y2, double clearance) const;

private:
    struct Shape {
        float ax, ay, bx, by;  // the centre line's ends
        float half;            // half the width, or the radius
        bool bar;              // square ends at a and b
    };
    double Distance(const Shape& s, double x1, double y1, double x2, double y2) const;
    // The cells of a box (mil): columns c0..c1, rows r0..r1; a box beyond
    // the grid falls into its border cells.
    struct Cells {
        long long c0, r0, c1, r1;
        double Count() const { return double(c1 - c0 + 1) * double(r1 - r0 + 1); }
    };
    Cells CellsOf(double x0, double y0, double x1, double y1) const;
    Cells CellsOf(const Shape& s) const;

    std::vector<Shape> m_Shapes;
    std::vector<std::uint32_t> m_Wide;       // over too many cells: always tested
    double m_MinX = 0.0, m_MinY = 0.0, m_PerMil = 1.0;  // cells per mil
    long long m_Columns = 0, m_Rows = 0;
    std::vector<std::size_t> m_CellStart;    // cells + 1 offsets into m_CellItems
    std::vector<std::uint32_t> m_CellItems;
    mutable std::vector<std::uint32_t> m_Seen;  // query stamp per shape
    mutable std::uint32_t m_Stamp = 0;
};
