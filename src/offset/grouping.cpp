// Grouping by flooding: from each ungrouped seed, every ungrouped element
// that touches an element of the group joins it. Candidates come from a grid
// of cells over the copper, in the order of the source list, so the result
// is the one a walk of the whole list would give; they are found for every
// element at once on all the calculation's threads, the flood itself runs on
// one. It keeps its own stack, since a group can hold tens of thousands of
// elements.
#include "offset/grouping.h"

#include "offset/box_grid.h"
#include "offset/copper_distance.h"
#include "offset/offset_constants.h"
#include "offset/touch_tests.h"
#include "platform/message_pump.h"
#include "platform/work_pool.h"
#include "ui/message_dlg.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace {

// Each element's box grown so that any two elements that can touch have
// boxes that meet: the gap may reach d, and the end-point joins reach d/2 +
// 1.0 beyond band corners that lie d/2 outside the copper.
std::vector<CBox> ReachBoxes(const CRefList<CIsoElement>& elements, float d)
{
    const double grow = d / 2.0 + offset::kEndJoinSlack / 2.0 + 0.1;
    std::vector<CBox> boxes;
    boxes.reserve(elements.size());
    for (const CIsoElement* e : elements) {
        double b[4];
        CopperBox(*e, b);
        boxes.push_back(CBox{b[0], b[1], b[2], b[3]}.Grown(grow));
    }
    return boxes;
}

// Each element's candidates, rising: every element whose box meets its own,
// itself among them, as a walk of the whole list would meet them. They do
// not depend on the flood, so they are found side by side before it, in
// slices with the window served between them; the flood then tests them in
// turn as it did.
class CCandidates {
public:
    explicit CCandidates(const std::vector<CBox>& boxes)
        : m_Pieces((boxes.size() + kPiece - 1) / kPiece), m_Begin(boxes.size(), 0),
          m_End(boxes.size(), 0)
    {
        const CBoxGrid grid(boxes);
        const std::size_t count = boxes.size();
        // A piece's lists lie one after another in its own array.
        auto find = [&](std::size_t from, std::size_t to) {
            std::vector<std::uint32_t>& found = m_Pieces[from / kPiece];
            CBoxGrid::CFindRoom room;
            for (std::size_t i = from; i < to; ++i) {
                const std::span<const std::uint32_t> near = grid.FindShared(boxes[i], 0, room);
                m_Begin[i] = std::uint32_t(found.size());
                found.insert(found.end(), near.begin(), near.end());
                m_End[i] = std::uint32_t(found.size());
            }
            found.shrink_to_fit();
        };
        for (std::size_t slice = 0; slice < count; slice += kSlice) {
            const std::size_t sliceEnd = std::min(count, slice + kSlice);
            RunInPieces(sliceEnd - slice, kPiece, [&](std::size_t from, std::size_t to) {
                find(from + slice, to + slice);
            });
            if (sliceEnd < count)
                PumpMessages();
        }
    }
    const std::uint32_t* begin(std::uint32_t i) const { return m_Pieces[i / kPiece].data() + m_Begin[i]; }
    const std::uint32_t* end(std::uint32_t i) const { return m_Pieces[i / kPiece].data() + m_End[i]; }

private:
    // Elements a piece of work takes, and a slice between two turns of the
    // window.
    static constexpr std::size_t kPiece = 256;
    static constexpr std::size_t kSlice = 64 * kPiece;
    std::vector<std::vector<std::uint32_t>> m_Pieces;
    // By element, where its list begins and ends in its piece's array.
    std::vector<std::uint32_t> m_Begin, m_End;
};

struct Frame {
    std::uint32_t element;
    const std::uint32_t* next;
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
    const CCandidates candidates(ReachBoxes(elements, d));
    std::vector<Frame> stack;
    CRefList<CIsoGroup> made;
    // By index, the elements grouped so far: most candidates are, and this
    // tells so without a visit to the element. (A list that names an
    // element twice leaves its second place unmarked; its own group number
    // still tells.)
    std::vector<std::uint8_t> grouped(elements.size(), 0);

    for (std::uint32_t seed = 0; seed < elements.size(); ++seed) {
        if (elements[seed]->GroupNo[mark] >= 0)
            continue;
        lists.m_IsoGroups.push_back(std::make_unique<CIsoGroup>());
        CIsoGroup* group = lists.m_IsoGroups.back().get();
        groups.push_back(group);
        made.push_back(group);
        group->GroupNo = ++lists.m_IsoGroupCount;
        elements[seed]->GroupNo[mark] = group->GroupNo;
        grouped[seed] = 1;
        group->Sources.push_back(elements[seed]);

        stack.push_back({seed, candidates.begin(seed)});
        while (!stack.empty()) {
            Frame& top = stack.back();
            const CIsoElement& x = *elements[top.element];
            const std::uint32_t* end = candidates.end(top.element);
            while (top.next != end) {
                if (!grouped[*top.next]) {
                    const CIsoElement& y = *elements[*top.next];
                    if (y.GroupNo[mark] < 0 && ElementsTouch(x, y, d))
                        break;
                }
                ++top.next;
            }
            if (top.next == end) {
                stack.pop_back();
                continue;
            }
            const std::uint32_t found = *top.next++;
            elements[found]->GroupNo[mark] = group->GroupNo;
            grouped[found] = 1;
            group->Sources.push_back(elements[found]);
            stack.push_back({found, candidates.begin(found)});
        }
        notice.ShowF("%ld", long(lists.m_IsoGroupCount));
    }

    sources.clear();
    for (CIsoGroup* group : made)
        sources.insert(sources.end(), group->Sources.begin(), group->Sources.end());
}
