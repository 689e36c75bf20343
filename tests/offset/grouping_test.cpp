// Grouping: the discovery order, the counter and the reordered source list,
// the same on any number of threads, the numbers found without the order the
// same as the flood's, and groups equal to the connected components of copper
// closer than d as the judge measures it.
#include "offset/box_grid.h"
#include "offset/copper_distance.h"
#include "offset/grouping.h"
#include "offset/offset_constants.h"
#include "offset/source_elements.h"
#include "offset/touch_tests.h"
#include "platform/work_pool.h"
#include "offset_fixture.h"
#include "support/record_makers.h"
#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>

namespace {

constexpr float kD = 8.0f;

struct Grouping : ::testing::Test {
    COffsetEngineLists lists;
    CRefList<CIsoGroup> groups;

    CIsoElement* Add(const CIsoElement& e)
    {
        CIsoElement* own = lists.m_IsoElements.Add(e);
        lists.m_IsoSources.push_back(own);
        return own;
    }
    void Group() { BuildGroups(lists, lists.m_IsoSources, groups, kD, 0); }
    // Groups `elements` on 1, 2, 3 and 8 threads and expects the groups,
    // their numbers, the members' order and the list of `expected`, each
    // group's members by their place in `elements`.
    void ExpectGroups(const CRefList<CIsoElement>& elements,
                      const std::vector<std::vector<std::size_t>>& expected);
    // Lists `made` in a random order and expects the groups of the one by
    // one flood, over a thousand of them, the largest of more than
    // `leastLargest` elements.
    void ExpectTheOneByOneFlood(std::vector<CIsoElement>& made, std::mt19937& random,
                                std::size_t leastLargest);
};

}  // namespace

TEST_F(Grouping, AnEmptyListMakesNoGroup)
{
    lists.m_IsoGroupCount = 5;
    Group();
    EXPECT_EQ(lists.m_IsoGroupCount, 0);
    EXPECT_TRUE(groups.empty());
    EXPECT_TRUE(GroupNumbers({}, kD).empty());
}

TEST_F(Grouping, MembersStandInTheOrderTheyWereFound)
{
    // Tracks 0 - 1 - 2 in a chain (0 and 2 far apart), listed 2, lone, 0, 1:
    // the flood from 2 finds 1 first, then 0 from 1.
    CIsoElement* c = Add(MakeLine(200, 0, 300, 0, 10));
    CIsoElement* lone = Add(MakeCircle(0, 500, 10));
    CIsoElement* a = Add(MakeLine(0, 0, 100, 0, 10));
    CIsoElement* b = Add(MakeLine(100, 0, 200, 0, 10));
    Group();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->Sources, (CRefList<CIsoElement>{c, b, a}));
    EXPECT_EQ(groups[1]->Sources, (CRefList<CIsoElement>{lone}));
    EXPECT_EQ(lists.m_IsoSources, (CRefList<CIsoElement>{c, b, a, lone}));
    EXPECT_EQ(a->GroupNo[0], 1);
    EXPECT_EQ(lone->GroupNo[0], 2);
    EXPECT_EQ(groups[1]->GroupNo, 2);
    EXPECT_EQ(lists.m_IsoGroupCount, 2);
    EXPECT_EQ(lists.m_IsoGroups.size(), 2u);

    // A seed first in the list: A, B, C.
    lists.m_IsoSources = {a, b, c, lone};
    groups.clear();
    lists.m_IsoGroups.clear();
    Group();
    EXPECT_EQ(groups[0]->Sources, (CRefList<CIsoElement>{a, b, c}));
}

// The flood as one thread makes it with no lists made beforehand: from each
// element, its candidates asked of the grid as it is reached. Returns each
// group's members by their place in `elements`.
std::vector<std::vector<std::size_t>> FloodOneByOne(const CRefList<CIsoElement>& elements, float d)
{
    const double grow = d / 2.0 + offset::kEndJoinSlack / 2.0 + 0.1;
    std::vector<CBox> boxes;
    for (const CIsoElement* e : elements) {
        double b[4];
        CopperBox(*e, b);
        boxes.push_back(CBox{b[0], b[1], b[2], b[3]}.Grown(grow));
    }
    CBoxGrid grid(boxes);
    std::vector<int> group(elements.size(), -1);
    std::vector<std::vector<std::size_t>> groups;
    struct Frame {
        std::size_t element;
        std::vector<std::uint32_t> candidates;
        std::size_t next;
    };
    for (std::size_t seed = 0; seed < elements.size(); ++seed) {
        if (group[seed] >= 0)
            continue;
        groups.push_back({seed});
        group[seed] = int(groups.size());
        std::vector<Frame> stack(1, Frame{seed, {}, 0});
        grid.Find(boxes[seed], 0, stack.back().candidates);
        while (!stack.empty()) {
            Frame& top = stack.back();
            std::size_t found = elements.size();
            while (top.next < top.candidates.size() && found == elements.size()) {
                const std::uint32_t j = top.candidates[top.next++];
                if (group[j] < 0 && ElementsTouch(*elements[top.element], *elements[j], d))
                    found = j;
            }
            if (found == elements.size()) {
                stack.pop_back();
                continue;
            }
            group[found] = int(groups.size());
            groups.back().push_back(found);
            stack.push_back(Frame{found, {}, 0});
            grid.Find(boxes[found], 0, stack.back().candidates);
        }
    }
    return groups;
}

void Grouping::ExpectGroups(const CRefList<CIsoElement>& elements,
                            const std::vector<std::vector<std::size_t>>& expected)
{
    for (const int threads : {1, 2, 3, 8}) {
        SetWorkerThreads(threads);
        lists.m_IsoGroups.clear();
        lists.m_IsoSources = elements;
        groups.clear();
        Group();
        // The numbers alone, found tile by tile, are the flood's.
        const std::vector<std::int32_t> numbers = GroupNumbers(elements, kD);
        SetWorkerThreads(0);
        ASSERT_EQ(groups.size(), expected.size()) << threads << " threads";
        ASSERT_EQ(numbers.size(), elements.size());
        std::size_t wrong = 0, placed = 0, misnumbered = 0;
        for (std::size_t g = 0; g < expected.size(); ++g) {
            wrong += groups[g]->GroupNo != int(g + 1);
            for (std::size_t m = 0; m < expected[g].size(); ++m) {
                const CIsoElement* e = elements[expected[g][m]];
                wrong += m >= groups[g]->Sources.size() || groups[g]->Sources[m] != e ||
                         e->GroupNo[0] != int(g + 1) || lists.m_IsoSources[placed] != e;
                misnumbered += numbers[expected[g][m]] != int(g + 1);
                ++placed;
            }
        }
        EXPECT_EQ(wrong, 0u) << threads << " threads";
        EXPECT_EQ(misnumbered, 0u) << threads << " threads";
    }
}

void Grouping::ExpectTheOneByOneFlood(std::vector<CIsoElement>& made, std::mt19937& random,
                                      std::size_t leastLargest)
{
    std::shuffle(made.begin(), made.end(), random);
    CRefList<CIsoElement> elements;
    for (const CIsoElement& e : made)
        elements.push_back(Add(e));
    const std::vector<std::vector<std::size_t>> expected = FloodOneByOne(elements, kD);
    ASSERT_GT(expected.size(), 1000u);
    ASSERT_GT(std::max_element(expected.begin(), expected.end(),
                               [](const auto& a, const auto& b) { return a.size() < b.size(); })
                  ->size(),
              leastLargest);
    ExpectGroups(elements, expected);
}

TEST_F(Grouping, AnyNumberOfThreadsFindsTheGroupsInOneThreadsOrder)
{
    // 40,000 pads, bars, strokes and arcs over a wide board, listed in a
    // random order: most in chains in which each touches only the one before
    // and the one after (a chain is one group only if every member's
    // candidates were found), the rest in clusters, with a few long strokes
    // across the board. Groups of one element to thousands, strokes whose
    // candidates lie in many cells.
    std::mt19937 random(31);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    std::vector<CIsoElement> made;
    while (made.size() < 30000) {
        double x = uniform(0, 20000), y = uniform(0, 20000);
        const double a = int(uniform(0, 8)) * M_PI / 4;
        for (int k = int(uniform(20, 2000)); k > 0; --k) {
            switch (made.size() % 3) {
            case 0: made.push_back(MakeCircle(x, y, 3)); break;
            case 1: made.push_back(MakeRect(x, y, 6, 6)); break;
            default:
                made.push_back(MakeLine(x - 2 * std::cos(a), y - 2 * std::sin(a),
                                        x + 2 * std::cos(a), y + 2 * std::sin(a), 4));
                break;
            }
            x += 12 * std::cos(a);
            y += 12 * std::sin(a);
        }
    }
    while (made.size() < 40000) {
        const double cx = uniform(0, 20000), cy = uniform(0, 20000), spread = uniform(20, 400);
        const int count = int(uniform(1, 60));
        for (int k = 0; k < count; ++k) {
            const double x = cx + uniform(-spread, spread), y = cy + uniform(-spread, spread);
            switch (k % 4) {
            case 0: {
                const double a = uniform(0, 2 * M_PI), len = uniform(5, 80);
                made.push_back(MakeLine(x, y, x + len * std::cos(a), y + len * std::sin(a),
                                        uniform(2, 12)));
                break;
            }
            case 1: made.push_back(MakeCircle(x, y, uniform(2, 20))); break;
            case 2: made.push_back(MakeRect(x, y, uniform(4, 40), uniform(4, 40))); break;
            default: {
                const double start = uniform(0, 360);
                made.push_back(MakeArc(x, y, uniform(5, 60), start, start + uniform(10, 300),
                                       uniform(1, 5)));
                break;
            }
            }
        }
        if (made.size() % 50 == 0)
            made.push_back(MakeLine(uniform(0, 20000), uniform(0, 20000), uniform(0, 20000),
                                    uniform(0, 20000), 6));
    }
    ExpectTheOneByOneFlood(made, random, 1000);
}

TEST_F(Grouping, StrokesOverASparseBoardFindTheOneByOneFloodsGroups)
{
    // 3,000 pads apart from each other on a jittered grid, crossed by
    // strokes from side to side that touch the pads along them and each
    // other: slanted ones whose reach covers most of the board, whose
    // candidates are met by a walk over every element from the start, and
    // level ones over a row of cells, whose searches through their cells
    // grow costly with every pad found and give way to the walk.
    std::mt19937 random(77);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    std::vector<CIsoElement> made;
    for (int y = 0; y < 55; ++y)
        for (int x = 0; x < 55; ++x)
            made.push_back(MakeCircle(x * 360.0 + uniform(-40, 40), y * 360.0 + uniform(-40, 40),
                                      uniform(2, 6)));
    for (int k = 0; k < 12; ++k) {
        const double u = uniform(0, 4000);
        made.push_back(MakeLine(0, u, 19500, 19500 - u, uniform(100, 200)));
    }
    for (int k = 0; k < 12; ++k) {
        const double y = uniform(0, 19500);
        made.push_back(MakeLine(0, y, 19500, y + uniform(-100, 100), uniform(100, 200)));
    }
    ExpectTheOneByOneFlood(made, random, 300);
}

TEST_F(Grouping, AnElementListedTwiceJoinsItsGroupOnce)
{
    // a - b - c in a chain, a named again between b and c, and a lone pad
    // named twice at the end: a second place is passed over, as its element
    // is grouped already, whether the flood meets it from b, from the seed
    // or as a seed of its own.
    CIsoElement* a = Add(MakeLine(0, 0, 100, 0, 10));
    CIsoElement* b = Add(MakeLine(100, 0, 200, 0, 10));
    lists.m_IsoSources.push_back(a);
    CIsoElement* c = Add(MakeLine(200, 0, 300, 0, 10));
    CIsoElement* lone = Add(MakeCircle(0, 500, 10));
    lists.m_IsoSources.push_back(lone);
    const CRefList<CIsoElement> listed = lists.m_IsoSources;
    Group();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->Sources, (CRefList<CIsoElement>{a, b, c}));
    EXPECT_EQ(groups[1]->Sources, (CRefList<CIsoElement>{lone}));
    EXPECT_EQ(lists.m_IsoSources, (CRefList<CIsoElement>{a, b, c, lone}));
    EXPECT_EQ(lists.m_IsoGroupCount, 2);
    // Each place of an element takes its group's number.
    for (const int threads : {1, 8}) {
        SetWorkerThreads(threads);
        EXPECT_EQ(GroupNumbers(listed, kD), (std::vector<std::int32_t>{1, 1, 1, 1, 2, 2})) << threads;
    }
    SetWorkerThreads(0);
}

TEST_F(Grouping, OverlappingArcTracksFormOneGroup)
{
    Add(MakeArc(0, 0, 50, 0, 90, 3));
    Add(MakeArc(10, 0, 50, 0, 90, 3));
    Group();
    EXPECT_EQ(groups.size(), 1u);
}

TEST_F(Grouping, AFiftyThousandElementChainIsOneGroupWhoseFloodServesTheWindow)
{
    // Each track touches only its neighbours, so the flood runs 50,000 deep.
    for (int i = 0; i < 50000; ++i)
        Add(MakeLine(i * 10.0, 0, i * 10.0 + 10.0, 0, 4));
    Add(MakeCircle(-1000, 0, 5));
    // The window is served while the one large group grows, not only
    // between groups.
    int pumpsWhileGrowing = 0;
    TestHost().OnPump([&](int) {
        if (groups.size() == 1 && groups[0]->Sources.size() < 50000)
            ++pumpsWhileGrowing;
    });
    Group();
    TestHost().OnPump({});
    EXPECT_GT(pumpsWhileGrowing, 10);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0]->Sources.size(), 50000u);
    EXPECT_EQ(groups[0]->Sources[49999]->Pt1.x, 500000.0);
}

// Random boards of strokes, bars, arcs and pads, each new item placed so
// that its copper lies either clearly nearer than d to every other item or
// clearly farther (the end-point joins may reach a little beyond d). The
// groups must be the components of "copper nearer than d" as Boost.Geometry
// measures it.
TEST_F(Grouping, GroupsAreTheComponentsOfCopperNearerThanD)
{
    std::mt19937 random(2718);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    int joined = 0;   // pairs the judge puts together, so the boards are not all apart
    for (int board = 0; board < 6; ++board) {
        COwnedList<CTrackRecord> tracks;
        COwnedList<CFlashRecord> pads;
        std::vector<BShape> shapes;   // copper of each item, in order of making
        std::vector<int> trackItem, padItem;
        auto fits = [&](const BShape& shape) {
            for (const BShape& other : shapes) {
                double gap = bg::distance(shape, other);
                if (gap > kD - 1.5 && gap < kD + 4.0)
                    return false;
            }
            return true;
        };
        for (int item = 0; item < 40;) {
            int kind = item % 4;
            double x = uniform(0, 600), y = uniform(0, 600);
            COffsetEngineLists probe;
            COwnedList<CTrackRecord> oneTrack;
            COwnedList<CFlashRecord> onePad;
            if (kind == 0) {
                double a = uniform(0, 2 * M_PI), len = uniform(10, 120);
                AddTrack(oneTrack, 0, x, y, x + len * std::cos(a), y + len * std::sin(a),
                         uniform(4, 16));
            } else if (kind == 1) {
                double a = uniform(0, 2 * M_PI), len = uniform(10, 60);
                AddTrack(oneTrack, 1, x, y, x + len * std::cos(a), y + len * std::sin(a),
                         uniform(8, 30));
            } else if (kind == 2) {
                CTrackRecord* arc = AddTrack(oneTrack, 8, x, y, uniform(-M_PI, M_PI),
                                             uniform(-M_PI, M_PI), uniform(15, 60));
                arc->arcHalfWidth = uniform(2, 6);
            } else {
                AddFlash(onePad, x, y, uniform(4, 20));
            }
            BuildSourceElements(probe, oneTrack, onePad, 0);
            BShape shape = CopperShape(*probe.m_IsoSources[0]);
            if (!fits(shape))
                continue;
            shapes.push_back(shape);
            for (auto& t : oneTrack) {
                tracks.push_back(std::move(t));
                trackItem.push_back(item);
            }
            for (auto& p : onePad) {
                pads.push_back(std::move(p));
                padItem.push_back(item);
            }
            ++item;
        }

        // The judge's components over the items.
        std::vector<int> parent(shapes.size());
        std::iota(parent.begin(), parent.end(), 0);
        std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
        for (std::size_t i = 0; i < shapes.size(); ++i)
            for (std::size_t j = i + 1; j < shapes.size(); ++j)
                if (bg::distance(shapes[i], shapes[j]) < kD) {
                    parent[root(int(i))] = root(int(j));
                    ++joined;
                }

        COffsetEngineLists engine;
        BuildSourceElements(engine, tracks, pads, 0);
        CRefList<CIsoGroup> made;
        BuildGroups(engine, engine.m_IsoSources, made, kD, 0);
        // The item each source came from; corner circles follow their bar.
        auto recordOf = [&](const CIsoElement* e) {
            const CIsoElement* owner = e->Source ? e->Source : e;
            for (std::size_t i = 0; i < tracks.size(); ++i)
                if (owner->Origin == tracks[i].get())
                    return trackItem[i];
            for (std::size_t i = 0; i < pads.size(); ++i)
                if (owner->Origin == pads[i].get())
                    return padItem[i];
            return -1;
        };
        std::vector<int> groupOf(shapes.size(), -1);
        for (const CIsoElement* e : engine.m_IsoSources) {
            int record = recordOf(e);
            ASSERT_GE(record, 0);
            if (groupOf[record] >= 0) {
                EXPECT_EQ(groupOf[record], e->GroupNo[0]) << "a record split over groups";
            }
            groupOf[record] = e->GroupNo[0];
        }
        for (std::size_t i = 0; i < shapes.size(); ++i)
            for (std::size_t j = i + 1; j < shapes.size(); ++j)
                EXPECT_EQ(groupOf[i] == groupOf[j], root(int(i)) == root(int(j)))
                    << "board " << board << " records " << i << " and " << j;
    }
    EXPECT_GT(joined, 30);
}
