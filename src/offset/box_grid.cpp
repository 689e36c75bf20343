// The grid of cells behind the neighbour searches of grouping and trimming.
#include "offset/box_grid.h"

#include <algorithm>
#include <cmath>

namespace {

// Fewer cells than boxes: each cell is a list of its own, and a few boxes
// more to test in a search cost less than the lists.
constexpr double kBoxesPerCell = 4.0;
// A grid is laid out again once it holds this many times the boxes it was
// laid out for (and at least kRelayoutFloor): trimming splits a few long
// pieces into thousands of short ones.
constexpr std::size_t kRelayoutGrowth = 4;
constexpr std::size_t kRelayoutFloor = 256;
// A search through several cells costs about this many times a walk's step
// for each entry it meets: it tells the indices met before apart and sorts
// what it found.
constexpr std::size_t kCellEntryCost = 2;

}  // namespace

CCellLayout LayOutCells(const std::vector<CBox>& boxes, double boxesPerCell, double typicalTimes)
{
    CBox all = boxes.front();
    for (const CBox& b : boxes)
        all = all.United(b);
    const double w = std::max(all.x1 - all.x0, 1.0), h = std::max(all.y1 - all.y0, 1.0);
    std::vector<double> sides;
    sides.reserve(boxes.size());
    for (const CBox& b : boxes)
        if (const double side = std::max(b.x1 - b.x0, b.y1 - b.y0); std::isfinite(side))
            sides.push_back(side);
    double typical = 0.0;
    if (!sides.empty()) {
        auto middle = sides.begin() + std::ptrdiff_t(sides.size() / 2);
        std::nth_element(sides.begin(), middle, sides.end());
        typical = *middle;
    }
    CCellLayout layout;
    layout.x0 = all.x0;
    layout.y0 = all.y0;
    layout.cell = std::max({std::sqrt(boxesPerCell * w * h / double(boxes.size())), typicalTimes * typical,
                            w / 2048.0, h / 2048.0});
    layout.cols = int(w / layout.cell) + 1;
    layout.rows = int(h / layout.cell) + 1;
    return layout;
}

CBoxGrid::CBoxGrid(const std::vector<CBox>& boxes)
    : m_Boxes(boxes), m_Added(boxes.size(), 1), m_Seen(boxes.size(), 0), m_Count(boxes.size())
{
    Layout();
}

void CBoxGrid::Layout()
{
    std::vector<CBox> added;
    added.reserve(m_Count);
    for (std::uint32_t i = 0; i < m_Boxes.size(); ++i)
        if (m_Added[i])
            added.push_back(m_Boxes[i]);
    const std::size_t count = added.size();
    m_LaidOutFor = count;
    // Cells no smaller than most boxes: a box spread over hundreds of
    // cells costs hundreds of list entries to add and hundreds of lists to
    // search.
    m_Layout = count > 0 ? LayOutCells(added, kBoxesPerCell, 1.0) : CCellLayout{};
    m_Cells.assign(m_Layout.CellCount(), {});
    // Counted first, so each cell's list is made once at its size; filed
    // in rising order, so each entry goes to the end.
    std::vector<std::uint32_t> sizes(m_Cells.size(), 0);
    for (std::uint32_t i = 0; i < m_Boxes.size(); ++i)
        if (m_Added[i])
            ForCells(m_Boxes[i], [&](std::size_t cell) { ++sizes[cell]; });
    for (std::size_t c = 0; c < m_Cells.size(); ++c)
        m_Cells[c].reserve(sizes[c]);
    for (std::uint32_t i = 0; i < m_Boxes.size(); ++i)
        if (m_Added[i])
            ForCells(m_Boxes[i], [&](std::size_t cell) { m_Cells[cell].push_back(i); });
}

template <class F>
void CBoxGrid::ForCells(const CBox& box, F f)
{
    m_Layout.ForCells(m_Layout.SpanOf(box), f);
}

// Cells stay in rising order, so a search from `first` skips the lower
// indices by halving; boxes mostly come in rising order, so this appends.
void CBoxGrid::Insert(std::uint32_t index, const CBox& box)
{
    ForCells(box, [&](std::size_t c) {
        auto& cell = m_Cells[c];
        if (cell.empty() || cell.back() < index)
            cell.push_back(index);
        else
            cell.insert(std::upper_bound(cell.begin(), cell.end(), index), index);
    });
}

void CBoxGrid::Add(std::uint32_t index, const CBox& box)
{
    if (index >= m_Boxes.size()) {
        m_Boxes.resize(index + 1, CBox{0, 0, 0, 0});
        m_Added.resize(index + 1, 0);
        m_Seen.resize(index + 1, 0);
    }
    m_Boxes[index] = box;
    if (!m_Added[index])
        ++m_Count;
    m_Added[index] = 1;
    if (m_Count >= kRelayoutFloor && m_Count > kRelayoutGrowth * m_LaidOutFor) {
        Layout();
        return;
    }
    Insert(index, box);
}

void CBoxGrid::Move(std::uint32_t index, const CBox& box)
{
    const CCellLayout::CSpan was = m_Layout.SpanOf(m_Boxes[index]), now = m_Layout.SpanOf(box);
    m_Boxes[index] = box;
    if (was.c0 == now.c0 && was.c1 == now.c1 && was.r0 == now.r0 && was.r1 == now.r1)
        return;
    for (int r = std::min(was.r0, now.r0); r <= std::max(was.r1, now.r1); ++r)
        for (int c = std::min(was.c0, now.c0); c <= std::max(was.c1, now.c1); ++c) {
            const bool in = was.Holds(c, r), stays = now.Holds(c, r);
            if (in == stays)
                continue;
            auto& cell = CellAt(c, r);
            auto at = std::lower_bound(cell.begin(), cell.end(), index);
            if (in)
                cell.erase(at);
            else
                cell.insert(at, index);
        }
}

void CBoxGrid::Find(const CBox& box, std::uint32_t first, std::vector<std::uint32_t>& out)
{
    out.clear();
    const std::size_t rest = m_Boxes.size() > first ? m_Boxes.size() - first : 0;
    if (rest == 0)
        return;
    auto meets = [&](std::uint32_t j) { return box.Meets(m_Boxes[j]); };
    const CCellLayout::CSpan span = m_Layout.SpanOf(box);
    // One cell holds each index once, in rising order.
    if (span.c0 == span.c1 && span.r0 == span.r1) {
        const auto& cell = CellAt(span.c0, span.r0);
        for (auto j = std::lower_bound(cell.begin(), cell.end(), first); j != cell.end(); ++j)
            if (meets(*j))
                out.push_back(*j);
        return;
    }
    // Over several cells an index met in one is passed over in the others,
    // and the found are sorted. A box over much of the grid (a long
    // source's reach in a group of short pieces) meets its boxes in fewer
    // steps by a walk of them all, which gives them in rising order as it
    // goes, than through cells that hold most of them several times over.
    m_Ranges.clear();
    std::size_t entries = 0;
    for (int r = span.r0; r <= span.r1; ++r)
        for (int c = span.c0; c <= span.c1; ++c) {
            const auto& cell = CellAt(c, r);
            const std::uint32_t* end = cell.data() + cell.size();
            const std::uint32_t* from = std::lower_bound(cell.data(), end, first);
            if (from == end)
                continue;
            m_Ranges.emplace_back(from, end);
            entries += std::size_t(end - from);
        }
    if (kCellEntryCost * entries >= rest) {
        for (std::uint32_t j = first; j < m_Boxes.size(); ++j)
            if (m_Added[j] && meets(j))
                out.push_back(j);
        return;
    }
    ++m_Search;
    for (const auto& [from, end] : m_Ranges)
        for (const std::uint32_t* j = from; j != end; ++j)
            if (m_Seen[*j] != m_Search && meets(*j)) {
                m_Seen[*j] = m_Search;
                out.push_back(*j);
            }
    if (m_Ranges.size() > 1)
        std::sort(out.begin(), out.end());
}
