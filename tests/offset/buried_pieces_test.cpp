// Pieces buried in the bands of other copper: which go before trimming,
// those deep in one band or whose circle a band holds, never a band's own
// round end. (The exact pass's judged boards hold such copper too.)
#include "exact_pass_fixture.h"
#include "offset/arc_families.h"
#include "offset/buried_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// The pieces of one group made from `copper`, arcs composed, before any
// are dropped.
struct CGroupPieces {
    COffsetEngineLists lists;
    CIsoGroup group;

    CGroupPieces(const std::vector<CIsoElement>& copper, float d)
    {
        for (const CIsoElement& e : copper) {
            CIsoElement* own = lists.m_IsoElements.Add(e);
            if (own->Kind == ISO_LINE)
                ComputeSegmentNormal(*own, d);
            group.Sources.push_back(own);
        }
        for (CIsoElement* s : group.Sources)
            OffsetSource(lists.m_IsoElements, group, *s, d);
        ComposeArcs(lists.m_IsoElements, group.Pieces);
    }

    // The pieces left of the first `n` sources and of the others.
    std::pair<int, int> Left(std::size_t n) const
    {
        std::pair<int, int> left{0, 0};
        for (const CIsoElement* p : group.Pieces) {
            const auto at = std::find(group.Sources.begin(), group.Sources.end(), p->Source);
            ++(std::size_t(at - group.Sources.begin()) < n ? left.first : left.second);
        }
        return left;
    }
};

}  // namespace

TEST(BuriedPieces, DeepOrHeldPiecesGoAndBandEndsStay)
{
    // Arcs on one circle are one piece by now (a corner's two round ends,
    // a pad's circle and a track's end at its centre), owned by either.
    struct Case {
        const char* name;
        std::vector<CIsoElement> copper;
        std::size_t first;            // sources counted apart
        std::pair<int, int> left;     // pieces left of them and of the others
    } cases[] = {
        // The fill strokes' sides lie deep in their neighbours' bands (and
        // so do the inner sides of the upright edges), their round ends
        // touch the edge of an edge stroke's band; the edges keep their
        // outer sides, the inner sides across the strokes and the corners.
        {"filled square", FilledSquare(0, 0, 20, 3, 2), 4, {10, 0}},
        // The stem's round end touches the bar's band at two points only.
        {"tee of equal strokes", {MakeLine(0, 0, 100, 0, 10), MakeLine(50, 0, 50, 60, 10)}, 1,
         {4, 3}},
        // Where two strokes meet, the round end is the band's own: it stays.
        {"corner of equal strokes", {MakeLine(0, 0, 100, 0, 10), MakeLine(100, 0, 100, 80, 10)},
         2, {7, 0}},
        {"track into a pad just as wide", {MakeLine(0, 0, 80, 0, 10), MakeCircle(80, 0, 5)}, 2,
         {4, 0}},
        {"pad inside a wider track", {MakeLine(0, 0, 100, 0, 20), MakeCircle(50, 3, 5)}, 1, {4, 0}},
        // Nothing lies in another's band.
        {"two tracks apart", {MakeLine(0, 0, 100, 0, 10), MakeLine(0, 30, 100, 30, 10)}, 1, {4, 4}},
        // A pad a little larger than the track's band pokes out of it.
        {"pad poking out of a track", {MakeLine(0, 0, 100, 0, 20), MakeCircle(50, 5.1, 5)}, 1,
         {4, 1}},
    };
    for (Case& c : cases) {
        CGroupPieces g(c.copper, 8.0f);
        DropBuriedPieces(g.lists.m_IsoElements, g.group.Sources, g.group.Pieces, 8.0f);
        EXPECT_EQ(g.Left(c.first), c.left) << c.name;
        EXPECT_EQ(g.lists.m_IsoElements.Count(), g.group.Sources.size() + g.group.Pieces.size())
            << c.name << ": dropped pieces leave the pool";
    }
}
