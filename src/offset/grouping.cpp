// Grouping by flooding: from each ungrouped seed, every ungrouped element
// that touches an element of the group joins it. Each element's candidates
// are the elements whose reach boxes meet its own, taken in the order of the
// source list, so the result is the one a walk of the whole list would give.
// They come from a grid of cells from which grouped elements drop out as
// they join, so the flood reads each cell entry still in play rather than
// every candidate again and again; the boxes and their cells are worked out
// on all the calculation's threads, the flood runs on one. It keeps its own
// stack, since a group can hold tens of thousands of elements.
//
// Which elements end up together does not depend on the order: a group is
// all the copper that touches its seed's, directly or through others. That
// much is found on every thread at once by flooding tiles of the board one
// by one (an element whose box crosses tiles is flooded in each); groups of
// tiles that share an element are one.
#include "offset/grouping.h"

#include "geometry/disjoint_sets.h"
#include "offset/box_grid.h"
#include "offset/copper_distance.h"
#include "offset/offset_constants.h"
#include "offset/touch_tests.h"
#include "platform/message_pump.h"
#include "platform/work_pool.h"
#include "ui/message_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace {

// Elements a piece of work boxes.
constexpr std::size_t kBoxPiece = 4096;
// Tiles each thread floods, about, when groups are only numbered: a few, so
// that a thread done with an empty one takes another.
constexpr std::size_t kTilesPerThread = 8;
// Boxes a cell of the grid is laid out for, at least.
constexpr double kBoxesPerCell = 4.0;
// Touch tests of the grouping flood between two looks at the window.
constexpr std::size_t kTouchTestsPerPump = 256;

// Each element's box grown so that any two elements that can touch have
// boxes that meet: the gap may reach d, and the end-point joins reach d/2 +
// 1.0 beyond band corners that lie d/2 outside the copper.
std::vector<CBox> ReachBoxes(const CRefList<CIsoElement>& elements, float d)
{
    const double grow = d / 2.0 + offset::kEndJoinSlack / 2.0 + 0.1;
    std::vector<CBox> boxes(elements.size());
    RunInPieces(elements.size(), kBoxPiece, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            double b[4];
            CopperBox(*elements[i], b);
            boxes[i] = CBox{b[0], b[1], b[2], b[3]}.Grown(grow);
        }
    });
    return boxes;
}

// The elements not yet grouped, filed by the cells of a grid their reach
// boxes cover, each cell's in rising order. An element grouped drops out of
// its cells at once: its entries point on to a later one of the same cell,
// and a search follows them, shortening the chains as it goes, so grouped
// elements are passed over in a step or two.
class CUngroupedCells {
public:
    explicit CUngroupedCells(const std::vector<CBox>& boxes)
        : m_Boxes(boxes), m_Grouped(boxes.size(), 0)
    {
        Layout();
        m_Spans.resize(boxes.size());
        m_FirstPlace.resize(boxes.size() + 1);
        std::vector<std::uint32_t> sizes(m_Grid.CellCount(), 0);
        RunInPieces(boxes.size(), kBoxPiece, [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                m_Spans[i] = SpanOf(boxes[i]);
        });
        // The filing runs on one thread, tens of milliseconds on a large
        // board: the window is served every few thousand elements.
        CWindowLooks looks;
        std::size_t places = 0;
        for (std::uint32_t i = 0; i < boxes.size(); ++i) {
            looks.Next();
            m_FirstPlace[i] = places;
            places += m_Spans[i].Cells();
            ForCells(m_Spans[i], [&](std::size_t cell) { ++sizes[cell]; });
        }
        m_FirstPlace[boxes.size()] = places;
        // Each cell ends with an entry that is never taken out and that
        // no search takes.
        m_Start.resize(m_Grid.CellCount() + 1);
        std::size_t at = 0;
        for (std::size_t c = 0; c < m_Grid.CellCount(); ++c) {
            m_Start[c] = std::uint32_t(at);
            at += sizes[c] + 1;
        }
        // Places are counted in 32 bits, as elements are; a grid too large
        // for that is too large for the memory as well.
        if (at >= kNone)
            throw std::bad_alloc();
        m_Start[m_Grid.CellCount()] = std::uint32_t(at);
        m_Slots.resize(at);
        for (std::size_t k = 0; k < at; ++k) {
            looks.Next();
            m_Slots[k] = {kNone, std::uint32_t(k)};
        }
        m_Places.resize(places);
        std::vector<std::uint32_t> fill(m_Start.begin(), m_Start.end() - 1);
        std::size_t place = 0;
        for (std::uint32_t i = 0; i < boxes.size(); ++i) {
            looks.Next();
            ForCells(m_Spans[i], [&](std::size_t cell) {
                m_Places[place++] = fill[cell];
                m_Slots[fill[cell]++].element = i;
            });
        }
    }

    static constexpr std::uint32_t kNone = UINT32_MAX;

    // A span kept in 16 bits a side: a grid has at most 2048 cells a side.
    struct CSpan {
        std::uint16_t c0, c1, r0, r1;
        std::size_t Cells() const { return std::size_t(c1 - c0 + 1) * std::size_t(r1 - r0 + 1); }
    };
    const CSpan& SpanOfElement(std::uint32_t i) const { return m_Spans[i]; }
    bool Grouped(std::uint32_t i) const { return m_Grouped[i] != 0; }

    // Element i leaves every cell it is filed in.
    void Remove(std::uint32_t i)
    {
        m_Grouped[i] = 1;
        for (std::size_t k = m_FirstPlace[i]; k < m_FirstPlace[i + 1]; ++k)
            m_Slots[m_Places[k]].next = m_Places[k] + 1;
    }

    // The place of the first entry still filed at place `at` or after it,
    // in the same cell.
    std::uint32_t Present(std::uint32_t at)
    {
        while (m_Slots[at].next != at) {
            m_Slots[at].next = m_Slots[m_Slots[at].next].next;
            at = m_Slots[at].next;
        }
        return at;
    }
    std::uint32_t Entry(std::uint32_t at) const { return m_Slots[at].element; }
    std::uint32_t CellStart(std::size_t cell) const { return m_Start[cell]; }
    template <class F>
    void ForCells(const CSpan& span, F f) const
    {
        m_Grid.ForCells({span.c0, span.c1, span.r0, span.r1}, f);
    }

private:
    const std::vector<CBox>& m_Boxes;
    CCellLayout m_Grid;
    std::vector<std::uint8_t> m_Grouped;
    std::vector<CSpan> m_Spans;
    // By cell, where its entries begin; each entry, the element filed there
    // and, once that one is grouped, a later place of the same cell.
    std::vector<std::uint32_t> m_Start;
    struct CSlot {
        std::uint32_t element, next;
    };
    std::vector<CSlot> m_Slots;
    // By element, where in m_Places the places it is filed at begin.
    std::vector<std::size_t> m_FirstPlace;
    std::vector<std::uint32_t> m_Places;

    void Layout()
    {
        if (m_Boxes.empty())
            return;
        // A few boxes a cell, and cells twice the side of most boxes: a
        // search then looks through two or three cells, each fuller, and
        // a cell looked at costs more than an entry passed over.
        m_Grid = LayOutCells(m_Boxes, kBoxesPerCell, 2.0);
    }
    CSpan SpanOf(const CBox& box) const
    {
        const CCellLayout::CSpan s = m_Grid.SpanOf(box);
        return {std::uint16_t(s.c0), std::uint16_t(s.c1), std::uint16_t(s.r0), std::uint16_t(s.r1)};
    }
};

// An element of the group whose candidates are being tried.
struct Frame {
    std::uint32_t element;
    // The lowest index its next search takes: every candidate below it
    // has been tried or was grouped when the search passed it.
    std::uint32_t from;
    // Where its places in the cells of its span lie in the stack's room,
    // or kWalk once it walks the elements instead.
    std::uint32_t room;
    // What its searches through the cells have cost so far.
    std::uint32_t cost;
};
constexpr std::uint32_t kWalk = UINT32_MAX;

// The flood over a list of reach boxes: each group grows from its seed, in
// the order described at the head of this file.
class CFlood {
public:
    explicit CFlood(const std::vector<CBox>& boxes)
        : m_Boxes(boxes), m_Cells(boxes), m_WalkCost(boxes.size() / 8 + 64)
    {
    }

    bool Grouped(std::uint32_t i) const { return m_Cells.Grouped(i); }

    // Grows the group of `seed`, which is not grouped: every element not yet
    // grouped whose box meets a member's is tried in turn, and joins when
    // touch(member, element); join(element) is told of each, the seed first.
    // An element that taken() names grouped already drops out untried.
    template <class Touch, class Taken, class Join>
    void Grow(std::uint32_t seed, Touch touch, Taken taken, Join join)
    {
        join(seed);
        m_Cells.Remove(seed);
        Push(seed);
        while (!m_Stack.empty()) {
            Frame& top = m_Stack.back();
            const std::uint32_t found = Next(top);
            if (found == CUngroupedCells::kNone) {
                if (top.room != kWalk)
                    m_Room.resize(top.room);
                m_Stack.pop_back();
                continue;
            }
            top.from = found + 1;
            if (taken(found)) {
                m_Cells.Remove(found);
                continue;
            }
            if (!touch(top.element, found))
                continue;
            join(found);
            m_Cells.Remove(found);
            Push(found);
        }
    }

private:
    const std::vector<CBox>& m_Boxes;
    CUngroupedCells m_Cells;
    std::vector<Frame> m_Stack;
    // Each frame's place in each cell of its span: before it, every entry
    // is grouped, below the frame's search or out of its reach.
    std::vector<std::uint32_t> m_Room;
    // A frame searches through the cells of its span until that has cost
    // it about what a walk over every element costs; from then on (or at
    // once, for a span of that many cells) it walks the elements from its
    // search on. So a long stroke over the whole board with hundreds of
    // pads along it costs no more than the walk.
    std::size_t m_WalkCost;

    void Push(std::uint32_t element)
    {
        const std::size_t spanCells = m_Cells.SpanOfElement(element).Cells();
        if (spanCells >= m_WalkCost || m_Room.size() + spanCells >= kWalk) {
            m_Stack.push_back({element, 0, kWalk, 0});
            return;
        }
        m_Stack.push_back({element, 0, std::uint32_t(m_Room.size()), std::uint32_t(spanCells)});
        m_Cells.ForCells(m_Cells.SpanOfElement(element),
                         [&](std::size_t cell) { m_Room.push_back(m_Cells.CellStart(cell)); });
    }

    // The lowest index from top.from up, not yet grouped, whose box meets
    // top's: what a walk of top's candidates in rising order meets next.
    std::uint32_t Next(Frame& top)
    {
        const CBox& box = m_Boxes[top.element];
        if (top.room == kWalk) {
            for (std::uint32_t j = top.from; j < m_Boxes.size(); ++j)
                if (!m_Cells.Grouped(j) && box.Meets(m_Boxes[j]))
                    return j;
            return CUngroupedCells::kNone;
        }
        std::uint32_t best = CUngroupedCells::kNone;
        std::uint32_t* place = m_Room.data() + top.room;
        std::size_t cost = top.cost;
        m_Cells.ForCells(m_Cells.SpanOfElement(top.element), [&](std::size_t) {
            std::uint32_t at = *place;
            for (;; ++at) {
                ++cost;
                at = m_Cells.Present(at);
                const std::uint32_t j = m_Cells.Entry(at);
                if (j >= best)
                    break;
                if (j >= top.from && box.Meets(m_Boxes[j])) {
                    best = j;
                    break;
                }
            }
            *place++ = at;
        });
        top.cost = std::uint32_t(std::min<std::size_t>(cost, kWalk));
        // The frame is the top one: its places are the last in the room.
        if (top.cost >= m_WalkCost) {
            m_Room.resize(top.room);
            top.room = kWalk;
        }
        return best;
    }
};

}  // namespace

void BuildGroups(COffsetEngineLists& lists, CRefList<CIsoElement>& sources,
                 CRefList<CIsoGroup>& groups, float d, int mark)
{
    CMessageDlg notice;
    lists.m_IsoGroupCount = 0;
    for (CIsoElement* e : sources)
        e->GroupNo[mark] = -1;

    const CRefList<CIsoElement> elements = sources;
    const std::vector<CBox> boxes = ReachBoxes(elements, d);
    CFlood flood(boxes);
    CRefList<CIsoGroup> made;
    // One group may hold most of a board's copper: its flood serves the
    // window as it goes, asking every few tests whether a pump is due.
    std::size_t tests = 0;
    auto touch = [&](std::uint32_t a, std::uint32_t b) {
        if (++tests % kTouchTestsPerPump == 0)
            PumpMessages();
        return ElementsTouch(*elements[a], *elements[b], d) != 0;
    };
    // A list that names an element twice: its other place is grouped already.
    auto taken = [&](std::uint32_t i) { return elements[i]->GroupNo[mark] >= 0; };
    for (std::uint32_t seed = 0; seed < elements.size(); ++seed) {
        if (flood.Grouped(seed) || taken(seed))
            continue;
        lists.m_IsoGroups.push_back(std::make_unique<CIsoGroup>());
        CIsoGroup* group = lists.m_IsoGroups.back().get();
        groups.push_back(group);
        made.push_back(group);
        group->GroupNo = ++lists.m_IsoGroupCount;
        flood.Grow(seed, touch, taken, [&](std::uint32_t i) {
            elements[i]->GroupNo[mark] = group->GroupNo;
            group->Sources.push_back(elements[i]);
        });
        notice.ShowF("%ld", long(lists.m_IsoGroupCount));
    }

    sources.clear();
    for (CIsoGroup* group : made)
        sources.insert(sources.end(), group->Sources.begin(), group->Sources.end());
}

std::vector<std::int32_t> GroupNumbers(const CRefList<CIsoElement>& sources, float d)
{
    const std::size_t n = sources.size();
    std::vector<std::int32_t> numbers(n, 0);
    if (n == 0)
        return numbers;
    const std::vector<CBox> boxes = ReachBoxes(sources, d);
    const double tilesWanted = double(kTilesPerThread) * double(std::max(WorkerThreads(), 1));
    const CCellLayout tiles = LayOutCells(boxes, std::max(1.0, double(n) / tilesWanted), 0.0);

    // By tile, its elements in rising order and for each the first element of
    // its group within the tile. Two elements that touch have boxes that
    // meet, so some tile holds both, and its flood joins them.
    const std::size_t tileCount = tiles.CellCount();
    std::vector<std::vector<std::uint32_t>> members(tileCount), leaders(tileCount);
    // The filing and the numbering at the end run on one thread: the window
    // is served every few thousand elements.
    CWindowLooks looks;
    for (std::uint32_t i = 0; i < n; ++i) {
        looks.Next();
        tiles.ForCells(tiles.SpanOf(boxes[i]), [&](std::size_t t) { members[t].push_back(i); });
    }
    RunInPieces(tileCount, 1, [&](std::size_t from, std::size_t to) {
        for (std::size_t t = from; t < to; ++t) {
            const std::vector<std::uint32_t>& in = members[t];
            std::vector<CBox> local(in.size());
            for (std::size_t k = 0; k < in.size(); ++k)
                local[k] = boxes[in[k]];
            std::vector<std::uint32_t>& lead = leaders[t];
            lead.assign(in.size(), 0);
            CFlood flood(local);
            auto touch = [&](std::uint32_t a, std::uint32_t b) {
                return ElementsTouch(*sources[in[a]], *sources[in[b]], d) != 0;
            };
            for (std::uint32_t seed = 0; seed < in.size(); ++seed)
                if (!flood.Grouped(seed))
                    flood.Grow(seed, touch, [](std::uint32_t) { return false; },
                               [&](std::uint32_t k) { lead[k] = in[seed]; });
        }
    });

    // Groups are numbered in the order of their lowest elements, their
    // seeds in the flood.
    CDisjointSets<std::uint32_t> sets(n);
    for (std::size_t t = 0; t < tileCount; ++t)
        for (std::size_t k = 0; k < members[t].size(); ++k) {
            looks.Next();
            sets.Join(members[t][k], leaders[t][k]);
        }
    std::int32_t next = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        looks.Next();
        const std::uint32_t root = sets.Root(i);
        numbers[i] = root == i ? ++next : numbers[root];
    }
    return numbers;
}
