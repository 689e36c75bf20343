// How near a straight move of the cutter's centre comes to the working
// side's copper, measured on the copper records themselves: the clearing
// links run between the ends of two rows, across whatever lies between
// the rows, where the raster the strokes were cut from never looked.
#pragma once

#include <cstddef>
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
        double ax, ay, bx, by;  // the centre line's ends
        double half;            // half the width, or the radius
        bool bar;               // square ends at a and b
    };
    double Distance(const Shape& s, double x1, double y1, double x2, double y2) const;

    std::vector<Shape> m_Shapes;
    std::vector<std::size_t> m_Wide;       // over too many cells: always tested
    double m_MinX = 0.0, m_MinY = 0.0, m_Side = 1.0;
    long long m_Columns = 0, m_Rows = 0;
    std::vector<std::size_t> m_CellStart;  // cells + 1 offsets into m_CellItems
    std::vector<std::size_t> m_CellItems;
    mutable std::vector<std::size_t> m_Seen;  // query stamp per shape
    mutable std::size_t m_Stamp = 0;
};
