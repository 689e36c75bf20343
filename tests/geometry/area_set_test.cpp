// The shrinking of areas, judged against the clipping library's own offset
// of the same rings: the fill's strokes run on the shrunk rings, so a fault
// here puts copper past a region's edge or leaves a seam inside it.
#include "geometry/area_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kScale = 1000.0;  // the set's whole numbers per mil

ClipperLib::Paths ToPaths(const std::vector<CRing>& rings)
{
    ClipperLib::Paths paths;
    for (const CRing& ring : rings) {
        ClipperLib::Path path;
        for (const CDPoint& p : ring)
            path.emplace_back(ClipperLib::cInt(std::llround(p.x * kScale)), ClipperLib::cInt(std::llround(p.y * kScale)));
        paths.push_back(path);
    }
    return paths;
}

// A ring about (cx, cy) whose corners lie at random distances, so that it
// has sharp corners, corners that turn back into it and, where a corner
// comes close to the middle, narrow necks that the shrinking parts.
CRing Star(std::mt19937& random, double cx, double cy, int corners, double small, double large)
{
    std::uniform_real_distribution<double> radius(small, large);
    CRing ring;
    for (int k = 0; k < corners; ++k) {
        const double a = 2 * M_PI * k / corners;
        const double r = radius(random);
        ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return ring;
}

// A piece of a pour round a round pad: a box with a circular bite out of
// one side, drawn as short straight pieces the way CAD tools write them,
// and a sliver where the bite comes close to the far side.
CRing Bitten(double width, double height, double biteRadius, double biteX, int pieces)
{
    CRing ring{{0, 0}, {width, 0}, {width, height}};
    for (int k = 0; k <= pieces; ++k) {
        const double a = M_PI * k / pieces;
        ring.emplace_back(biteX + biteRadius * std::cos(a), height - biteRadius * std::sin(a));
    }
    ring.emplace_back(0, height);
    return ring;
}

// The ring with each edge cut into pieces about `piece` long whose corners
// stand up to `rough` off the edge, either way: many short edges beside
// corners of both turns, which the shrinking makes vanish one after
// another.
CRing Roughened(std::mt19937& random, const CRing& ring, double piece, double rough)
{
    std::uniform_real_distribution<double> off(-rough, rough);
    CRing out;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const CDPoint& a = ring[i];
        const CDPoint& b = ring[(i + 1) % ring.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const int n = std::max(1, int(len / piece));
        out.push_back(a);
        for (int k = 1; k < n; ++k) {
            const double t = double(k) / n, o = off(random);
            out.emplace_back(a.x + t * (b.x - a.x) - o * (b.y - a.y) / len, a.y + t * (b.y - a.y) + o * (b.x - a.x) / len);
        }
    }
    return out;
}

// A strip of pour `width` wide and `length` long that round clearances
// bite into, each at height y from the right side (side 1) or the left
// (side -1), leaving `gap` of the strip beside it: where the gap is
// narrower than the strokes, the shrinking parts the strip there.
struct Bite {
    double y;
    int side;
    double gap;
};
CRing BittenStrip(double width, double length, const std::vector<Bite>& bites)
{
    constexpr double radius = 29.5;
    CRing ring{{0, 0}, {width, 0}};
    // One side of the strip, from `from` to `to` along it, with the bites
    // of that side drawn as arcs in 10-degree pieces.
    auto side = [&](int which, double x) {
        std::vector<Bite> here;
        for (const Bite& b : bites)
            if (b.side == which)
                here.push_back(b);
        std::sort(here.begin(), here.end(), [which](const Bite& a, const Bite& b) { return (a.y < b.y) == (which > 0); });
        for (const Bite& b : here) {
            // The clearance's centre, outside the strip on its side.
            const double cx = which > 0 ? b.gap + radius : width - b.gap - radius;
            const double a = std::acos((x - cx) / radius);  // where the circle meets this side
            const double from = which > 0 ? 2 * M_PI - a : a, to = which > 0 ? a : -a;
            const int pieces = std::max(2, int(std::fabs(to - from) / (M_PI / 18)));
            for (int k = 0; k <= pieces; ++k) {
                const double t = from + (to - from) * k / pieces;
                ring.emplace_back(cx + radius * std::cos(t), b.y + radius * std::sin(t));
            }
        }
    };
    side(1, width);
    ring.emplace_back(width, length);
    ring.emplace_back(0, length);
    side(-1, 0);
    return ring;
}

// The convex hull of `count` random points in a box `width` by `height`:
// a convex ring whose edges vanish in every order as it shrinks.
CRing ConvexHull(std::mt19937& random, int count, double width, double height)
{
    std::uniform_real_distribution<double> x(0, width), y(0, height);
    std::vector<CDPoint> points;
    for (int k = 0; k < count; ++k)
        points.emplace_back(x(random), y(random));
    std::sort(points.begin(), points.end(), [](const CDPoint& a, const CDPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto turn = [](const CDPoint& o, const CDPoint& a, const CDPoint& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    CRing hull;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t base = hull.size();
        for (const CDPoint& p : points) {
            while (hull.size() >= base + 2 && turn(hull[hull.size() - 2], hull.back(), p) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back();
        std::reverse(points.begin(), points.end());
    }
    return hull;
}

// What a pad's circle leaves beside a clearance: the piece of a circle
// of radius 30 cut off by a chord, `width` thick, drawn in `pieces`.
CRing Lens(double width, int pieces)
{
    const double a = std::acos(1 - width / 30);
    CRing ring;
    for (int k = 0; k <= pieces; ++k) {
        const double t = -a + 2 * a * k / pieces;
        ring.emplace_back(30 * std::cos(t), 30 * std::sin(t));
    }
    return ring;
}

}  // namespace

// Our shrinking against the library's offset of the same area: where the
// two differ, each place of difference is a sliver the two curves' chords
// leave (a few hundredths of a mil wide), never a corner cut off or a part
// kept that the shrinking removes.
TEST(AreaSet, ShrunkAreaIsTheLibrarysOffset)
{
    std::mt19937 random(20261212);
    struct Case {
        std::string what;
        std::vector<CRing> rings;
    };
    std::vector<Case> cases;
    for (int k = 0; k < 60; ++k)
        cases.push_back({"star " + std::to_string(k), {Star(random, 50, 50, 5 + k % 40, 2 + k % 7, 30)}});
    for (int k = 0; k < 20; ++k)
        cases.push_back({"fine star " + std::to_string(k), {Star(random, -300, 7, 200, 20, 21.5)}});
    for (int k = 0; k < 40; ++k)
        cases.push_back({"rough " + std::to_string(k),
                         {Roughened(random, Star(random, 0, 0, 6 + k % 5, 15, 40), 0.3 + 0.1 * (k % 8), 0.05 + 0.1 * (k % 4))}});
    for (double bite : {3.0, 8.0, 9.2, 9.9, 10.5})
        cases.push_back({"bitten " + std::to_string(bite), {Bitten(30, 12, bite, 15, 24)}});
    cases.push_back({"sliver", {{{0, 0}, {1.8, 5}, {2.2, 10}, {1.8, 15}, {0, 20}}}});
    cases.push_back({"spike", {{{0, 0}, {10, 0}, {10, 10}, {5.2, 10}, {5, 40}, {4.8, 10}, {0, 10}}}});
    // A hole (drawn the other way round) that grows into the outer ring
    // on one side only.
    cases.push_back({"hole", {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}, {{5, 5}, {5, 25}, {36, 25}, {36, 5}}}});
    cases.push_back({"two holes", {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}, {{5, 5}, {5, 25}, {15, 25}, {15, 5}},
                                   {{18, 5}, {18, 25}, {30, 25}, {30, 5}}}});

    for (double gap : {0.2, 1.0, 2.9, 3.1, 6.0})
        cases.push_back({"necked strip " + std::to_string(gap),
                         {BittenStrip(8, 300, {{40, 1, gap}, {100, -1, gap}, {160, 1, 0.5}, {220, -1, 4}, {240, 1, gap}})}});
    cases.push_back({"strip bitten through at one place from both sides",
                     {BittenStrip(8, 120, {{60, 1, 4.1}, {60, -1, 4.1}, {62, 1, 4.5}})}});
    for (int pieces : {3, 4, 7, 30})
        for (double width : {0.4, 1.2, 1.9, 2.9, 3.5})
            cases.push_back({"lens " + std::to_string(width) + " in " + std::to_string(pieces), {Lens(width, pieces)}});
    for (int k = 0; k < 40; ++k)
        cases.push_back({"convex " + std::to_string(k), {ConvexHull(random, 4 + k, 2 + k % 5, 3 + k % 3)}});
    cases.push_back({"dumbbell", {{{0, 0}, {20, 0}, {20, 9}, {40, 9.5}, {40, 0}, {60, 0}, {60, 20}, {40, 20},
                                   {40, 10.5}, {20, 11}, {20, 20}, {0, 20}}}});
    // A hole that breaks out on two sides, leaving the bands above and
    // below it, and one that breaks out where a neck parts the outer ring.
    cases.push_back({"hole out on two sides", {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}, {{1, 5}, {1, 25}, {39, 25}, {39, 5}}}});
    // An island in a hole, joined to the area round it by a thin bridge
    // that the shrinking parts: the hole stays a hole with the island in it.
    cases.push_back({"island on a bridge", {{{0, 0}, {60, 0}, {60, 60}, {0, 60}},
                                            {{10, 10}, {10, 50}, {50, 50}, {50, 30.5}, {35, 30.5}, {35, 35}, {25, 35},
                                             {25, 25}, {35, 25}, {35, 29.5}, {50, 29.5}, {50, 10}}}});
    cases.push_back({"hole out at a neck", {BittenStrip(30, 100, {{50, 1, 12}}), {{2, 40}, {2, 60}, {10, 60}, {10, 40}}}});
    // A comb of 80 long teeth whose sides step in and out: more edges side
    // by side across any sweep than a sweep compares in its time.
    CRing comb;
    for (int t = 0; t < 80; ++t) {
        for (int k = 0; k < 200; ++k)
            comb.emplace_back(10.0 * t + (k % 2 ? 0.1 : 0.0), 20.0 + 0.5 * k);
        for (int k = 0; k < 200; ++k)
            comb.emplace_back(10.0 * t + 5.0 - (k % 2 ? 0.1 : 0.0), 120.0 - 0.5 * k);
    }
    comb.emplace_back(795.0, 0.0);
    comb.emplace_back(0.0, 0.0);
    cases.push_back({"comb", {comb}});

    for (double distance : {1.5, 0.5}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + " by " + std::to_string(distance));
            CAreaSet area;
            ASSERT_TRUE(area.AddRings(c.rings));
            const std::vector<CRing> ours = area.Shrunk(distance).Rings();

            ClipperLib::ClipperOffset offset(2.0, 0.02 * kScale);
            offset.AddPaths(ToPaths(area.Rings()), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ClipperLib::Paths theirs;
            offset.Execute(theirs, -distance * kScale);

            ClipperLib::Clipper x;
            x.AddPaths(ToPaths(ours), ClipperLib::ptSubject, true);
            x.AddPaths(theirs, ClipperLib::ptClip, true);
            ClipperLib::PolyTree apart;
            x.Execute(ClipperLib::ctXor, apart, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            // Each place where the two differ: an outer ring less its holes.
            double largest = 0.0, widest = 0.0;
            for (const ClipperLib::PolyNode* node = apart.GetFirst(); node; node = node->GetNext()) {
                if (node->IsHole())
                    continue;
                double size = std::fabs(ClipperLib::Area(node->Contour));
                for (const ClipperLib::PolyNode* hole : node->Childs)
                    size -= std::fabs(ClipperLib::Area(hole->Contour));
                size /= kScale * kScale;
                double length = 0.0;  // half the perimeter: a sliver's length
                for (std::size_t i = 0; i < node->Contour.size(); ++i) {
                    const ClipperLib::IntPoint& a = node->Contour[i];
                    const ClipperLib::IntPoint& b = node->Contour[(i + 1) % node->Contour.size()];
                    length += std::hypot(double(b.X - a.X), double(b.Y - a.Y)) / kScale / 2;
                }
                largest = std::max(largest, size);
                if (length > 0)
                    widest = std::max(widest, size / length);
            }
            EXPECT_LT(widest, 0.03) << "largest difference " << largest << " mil²";
            EXPECT_LT(largest, 0.25);
            EXPECT_EQ(ours.empty(), theirs.empty());
        }
    }
}

// A board repeats the shapes of its areas, pads of one kind by the hundred,
// and each copy must shrink as the others do: the same rings, moved with
// it corner for corner, at each distance its own.
TEST(AreaSet, ShapeShrinksTheSameWhereverItStands)
{
    std::mt19937 random(7);
    // Corners on whole thousandths of a mil, as the set keeps them, so
    // that moving a shape moves every corner by the same whole numbers.
    auto snapped = [](std::vector<CRing> rings) {
        for (CRing& ring : rings)
            for (CDPoint& p : ring)
                p = CDPoint(std::round(p.x * kScale) / kScale, std::round(p.y * kScale) / kScale);
        return rings;
    };
    struct Shape {
        std::string what;
        std::vector<CRing> rings;
    };
    const std::vector<Shape> shapes = {
        {"star", snapped({Star(random, 0, 0, 30, 3, 30)})},
        {"necked strip", snapped({BittenStrip(8, 300, {{40, 1, 0.2}, {100, -1, 1.0}, {160, 1, 0.5}})})},
        {"box with a hole", {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}, {{5, 5}, {5, 25}, {36, 25}, {36, 5}}}},
    };
    const std::vector<CDPoint> moves = {{0, 0}, {1234.567, -89.012}, {-40000.001, 35000.999}, {0.001, 0}};
    // The corners of shrunk rings in whole numbers, from where the shape
    // was moved to.
    auto corners = [](const std::vector<CRing>& rings, const CDPoint& move) {
        std::vector<std::vector<std::pair<long long, long long>>> out;
        for (const CRing& ring : rings) {
            out.emplace_back();
            for (const CDPoint& p : ring)
                out.back().emplace_back(std::llround(p.x * kScale) - std::llround(move.x * kScale),
                                        std::llround(p.y * kScale) - std::llround(move.y * kScale));
        }
        return out;
    };
    for (const Shape& shape : shapes) {
        double before = 0.0;
        for (double distance : {0.5, 1.5, 3.0}) {
            SCOPED_TRACE(shape.what + " by " + std::to_string(distance));
            std::vector<std::vector<std::pair<long long, long long>>> first;
            for (const CDPoint& move : moves) {
                // What the sets kept forgotten halfway: worked out afresh,
                // the same.
                if (&move == &moves[2])
                    ForgetRepeatedShapes();
                std::vector<CRing> rings = shape.rings;
                for (CRing& ring : rings)
                    for (CDPoint& p : ring)
                        p = CDPoint(p.x + move.x, p.y + move.y);
                CAreaSet area;
                ASSERT_TRUE(area.AddRings(rings));
                const CAreaSet shrunk = area.Shrunk(distance);
                const auto here = corners(shrunk.Rings(), move);
                if (first.empty()) {
                    first = here;
                    ASSERT_FALSE(first.empty());
                    // Each distance shrinks the shape further.
                    if (before > 0.0) {
                        EXPECT_LT(shrunk.AreaSize(), before);
                    }
                    before = shrunk.AreaSize();
                } else {
                    EXPECT_EQ(here, first) << "moved by " << move.x << ", " << move.y;
                }
            }
        }
    }
}

namespace {

CRing Square(double x, double y, double side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

}  // namespace

// The sweep of a union at one pass costs the sets times the most of them
// one line across the sweep meets: a row along the sweep line is the
// costly way round, and boxes that only meet end to end still share a line.
TEST(AreaSet, UnionSweepCostCountsTheSetsOnOneLine)
{
    struct Case {
        const char* name;
        std::vector<CAreaBox> boxes;
        double cost;
    };
    std::vector<CAreaBox> row, column;
    for (int k = 0; k < 100; ++k) {
        row.push_back({double(k), 0.0, k + 12.0, 12.0});
        column.push_back({0.0, 20.0 * k, 12.0, 20.0 * k + 12.0});
    }
    const std::vector<Case> cases = {
        {"none", {}, 0.0},
        {"row", row, 100.0 * 100.0},
        {"column apart", column, 100.0},
        {"end to end", {{0, 0, 1, 1}, {0, 1, 1, 2}, {0, 2, 1, 3}}, 3.0 * 2.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnionSweepCost(c.boxes), c.cost) << c.name;
}

// Copies by the thousand that overlap along a row, or round a frame with a
// hole in it, cost a pass of the clipping library more than it is given, and
// are united half by half: the area is the one a single pass finds, a
// rectangle, or a frame whose hole stays a hole.
TEST(AreaSet, ManyOverlappingSetsUniteAsOnePassDoes)
{
    struct Case {
        const char* name;
        std::vector<CDPoint> corners;  // of 12-mil squares
        double area;                   // mil²
        std::size_t rings;
        std::vector<CDPoint> inside, outside;
    };
    std::vector<CDPoint> row, frame;
    for (int k = 0; k < 5000; ++k)
        row.emplace_back(k, 0);
    for (int k = 0; k <= 2500; ++k)
        for (const CDPoint& p : {CDPoint(k, 0), CDPoint(2500, k), CDPoint(k, 2500), CDPoint(0, k)})
            frame.push_back(p);
    const std::vector<Case> cases = {
        {"row", row, 5011.0 * 12.0, 1, {{6, 6}, {5010, 11}}, {{5012, 6}, {6, 13}}},
        {"frame", frame, 2512.0 * 2512.0 - 2488.0 * 2488.0, 2, {{6, 1000}, {2506, 2506}}, {{1256, 1256}, {2513, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CAreaSet> copies(c.corners.size());
        std::vector<CRing> rings;
        std::vector<const CAreaSet*> others;
        std::vector<CAreaBox> boxes;
        for (std::size_t k = 0; k < c.corners.size(); ++k) {
            rings.push_back(Square(c.corners[k].x, c.corners[k].y, 12.0));
            ASSERT_TRUE(copies[k].AddRing(rings.back()));
            others.push_back(&copies[k]);
            boxes.push_back(copies[k].Box());
        }
        ASSERT_GT(UnionSweepCost(boxes), CAreaSet::kMostUnionSweep);
        CAreaSet united;
        united.Unite(others);
        CAreaSet onePass;
        ASSERT_TRUE(onePass.AddRings(rings));
        EXPECT_DOUBLE_EQ(united.AreaSize(), c.area);
        EXPECT_DOUBLE_EQ(onePass.AreaSize(), c.area);
        EXPECT_EQ(united.Rings().size(), c.rings);
        int pieces = 0;
        united.ForEachPiece([&](const CAreaSet&) { ++pieces; });
        EXPECT_EQ(pieces, 1);
        for (const CDPoint& p : c.inside)
            EXPECT_TRUE(united.Contains(p)) << p.x << " " << p.y;
        for (const CDPoint& p : c.outside)
            EXPECT_FALSE(united.Contains(p)) << p.x << " " << p.y;
    }
}
