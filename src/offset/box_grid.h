// A grid of cells over boxes, to find the boxes that meet a given one without
// a walk over all of them. Boxes are added by index; an index is found
// through every cell its box covered when it was added. Boxes outside the
// grid's extent fall into its border cells, so nothing is ever missed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct CBox {
    double x0, y0, x1, y1;
    bool Meets(const CBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    CBox Grown(double g) const { return {x0 - g, y0 - g, x1 + g, y1 + g}; }
    // The smallest box holding both.
    CBox United(const CBox& o) const
    {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

// Square cells laid over boxes from the corner of their joint box: about
// `boxesPerCell` boxes to a cell of its area, and no smaller than
// `typicalTimes` the side of most boxes (boxes that all lie in one place
// overlap, however many they are), nor than a 2048th of either extent.
struct CCellLayout {
    double x0 = 0.0, y0 = 0.0, cell = 1.0;
    int cols = 1, rows = 1;

    // The cells a box covers: columns c0..c1, rows r0..r1; a box beyond the
    // cells falls into the border ones.
    struct CSpan {
        int c0, c1, r0, r1;
        bool Holds(int c, int r) const { return c0 <= c && c <= c1 && r0 <= r && r <= r1; }
        std::size_t Cells() const { return std::size_t(c1 - c0 + 1) * std::size_t(r1 - r0 + 1); }
    };
    CSpan SpanOf(const CBox& box) const
    {
        auto col = [&](double x) { return std::clamp(int((x - x0) / cell), 0, cols - 1); };
        auto row = [&](double y) { return std::clamp(int((y - y0) / cell), 0, rows - 1); };
        return {col(box.x0), col(box.x1), row(box.y0), row(box.y1)};
    }
    // Cells are numbered row by row.
    std::size_t Cell(int c, int r) const { return std::size_t(r) * std::size_t(cols) + std::size_t(c); }
    // f(cell) for each cell of `span`, row by row.
    template <class F>
    void ForCells(const CSpan& span, F f) const
    {
        for (int r = span.r0; r <= span.r1; ++r)
            for (int c = span.c0; c <= span.c1; ++c)
                f(Cell(c, r));
    }
    std::size_t CellCount() const { return std::size_t(cols) * std::size_t(rows); }
};
// `boxes` must not be empty.
CCellLayout LayOutCells(const std::vector<CBox>& boxes, double boxesPerCell, double typicalTimes);

class CBoxGrid {
public:
    // A grid over the boxes, a few boxes a cell, at most 2048 cells a
    // side; the boxes are added as indices 0, 1, ...
    explicit CBoxGrid(const std::vector<CBox>& boxes);

    // Adds box `index`; indices need not be dense. A grid that has come to
    // hold many times the boxes it was laid out for is laid out again over
    // them, so its cells stay a few boxes each.
    void Add(std::uint32_t index, const CBox& box);
    // Box `index` (added before) is now `box`: a box that shrank leaves the
    // cells it no longer covers.
    void Move(std::uint32_t index, const CBox& box);
    // The indices from `first` up whose added boxes meet `box`, rising.
    void Find(const CBox& box, std::uint32_t first, std::vector<std::uint32_t>& out);

private:
    CCellLayout m_Layout;
    std::vector<std::vector<std::uint32_t>> m_Cells;
    std::vector<CBox> m_Boxes;          // by index
    std::vector<std::uint8_t> m_Added;  // by index
    std::vector<std::uint32_t> m_Seen;  // by index: the last search that met it
    std::uint32_t m_Search = 0;
    std::size_t m_Count = 0;            // boxes added
    std::size_t m_LaidOutFor = 0;       // boxes the cells were sized for
    // The part of each searched cell from the first index asked for.
    std::vector<std::pair<const std::uint32_t*, const std::uint32_t*>> m_Ranges;

    // Sizes the cells for the added boxes over their extent and files them
    // all, each cell's list reserved to its size at once.
    void Layout();
    void Insert(std::uint32_t index, const CBox& box);
    std::vector<std::uint32_t>& CellAt(int c, int r) { return m_Cells[m_Layout.Cell(c, r)]; }
    template <class F>
    void ForCells(const CBox& box, F f);
};
