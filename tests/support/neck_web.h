// Copper of two nets closing in on each other a little farther apart than
// the tool is wide, as CAD jobs lay it: a via beside the corner of a pour,
// a via in the notch between two rounded pads, and a channel between two
// tracks. The tool parts them only by running through the neck between
// them; a cut that stops short on both sides leaves a web of copper joining
// the nets. The measures are taken on the exact shapes, along the layer's
// cut, not on a raster.
#pragma once

#include "records/board_model.h"
#include "support/isolation_oracle.h"
#include "support/record_makers.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

inline CDPoint NeckScaled(const CDPoint& p, double k) { return CDPoint(p.x * k, p.y * k); }
inline double NeckLength(const CDPoint& p) { return std::hypot(p.x, p.y); }

struct CNeckBoard {
    enum class Kind { PourCorner, NotchVia, Channel, WidePad };
    Kind kind = Kind::PourCorner;
    double gap = 8.0;      // mil between the two coppers at the neck
    double angle = 0.0;    // degrees the shapes are turned by
    CDPoint at{150.0, 150.0};
    static constexpr double kViaRadius = 13.5;   // a 27-mil via pad
    static constexpr double kPadWidth = 24.0;    // the notch's rounded pads
    static constexpr double kTrackWidth = 10.0;  // the channel's tracks
};

// One neck: where it lies, the way across it, and the nets on either side.
struct CNeck {
    CDPoint middle;
    CDPoint across;  // unit, from net `a` to net `b`
    int a = 1, b = 2;
};

// The necks of a board laid, and the net of each record (by list and index).
struct CNeckLayout {
    std::vector<CNeck> necks;
    std::vector<int> trackNet, flashNet;

    int NetOf(const COracleShape& s) const
    {
        const std::vector<int>& nets = s.flash ? flashNet : trackNet;
        return s.index < nets.size() ? nets[s.index] : 0;
    }
};

inline std::string DescribeNeckBoard(const CNeckBoard& board)
{
    const char* names[] = {"via by a pour's corner", "via in a notch", "channel", "wide pad beside a track"};
    return std::string(names[int(board.kind)]) + ", gap " + std::to_string(board.gap) + ", turned " +
           std::to_string(board.angle) + ", at " + std::to_string(board.at.x) + "," + std::to_string(board.at.y);
}

// Lays the board, its records numbered in turn.
inline CNeckLayout LayNeckBoard(CBoardModel& model, const CNeckBoard& board)
{
    const double t = board.angle * 3.14159265358979323846 / 180.0;
    const CDPoint d1(std::cos(t), std::sin(t)), d2(-std::sin(t), std::cos(t));
    auto at = [&](double u, double v) { return board.at + NeckScaled(d1, u) + NeckScaled(d2, v); };
    CNeckLayout layout;
    std::vector<CNeck>& necks = layout.necks;
    auto number = [&](int net, auto* record) {
        if constexpr (std::is_same_v<decltype(record), CFlashRecord*>)
            layout.flashNet.push_back(net);
        else
            layout.trackNet.push_back(net);
    };
    switch (board.kind) {
    case CNeckBoard::Kind::PourCorner: {
        // A square pour 80 mil a side, its corner at `at` and its sides along
        // d1 and d2; the via on the corner's diagonal, outside it.
        const CDPoint a = at(0.0, 60.0), b = at(120.0, 60.0);
        number(1, AddTrack(model.m_TrackList, 1, float(a.x), float(a.y), float(b.x), float(b.y), 120.0f));
        const CDPoint out = NeckScaled(d1 + d2, -std::sqrt(0.5));
        const CDPoint via = board.at + NeckScaled(out, board.gap + CNeckBoard::kViaRadius);
        number(2, AddFlash(model.m_FlashList, float(via.x), float(via.y), float(CNeckBoard::kViaRadius)));
        necks.push_back({board.at + NeckScaled(out, board.gap / 2.0), out, 1, 2});
        break;
    }
    case CNeckBoard::Kind::NotchVia: {
        // Two oval pads 40 mil apart centre to centre, their round ends level;
        // the via below, between the two ends, `gap` from each.
        const double s = 20.0, r = CNeckBoard::kPadWidth / 2.0;
        const double reach = r + board.gap + CNeckBoard::kViaRadius;
        const double down = std::sqrt(reach * reach - s * s);
        for (int side : {-1, 1}) {
            const CDPoint p = at(side * s, 0.0), q = at(side * s, 50.0);
            number(side < 0 ? 1 : 3,
                   AddTrack(model.m_TrackList, 0, float(p.x), float(p.y), float(q.x), float(q.y),
                            float(CNeckBoard::kPadWidth)));
            for (const CDPoint& end : {p, q})
                number(side < 0 ? 1 : 3, AddFlash(model.m_FlashList, float(end.x), float(end.y),
                                                  float(CNeckBoard::kPadWidth / 2.0)));
        }
        const CDPoint via = at(0.0, -down);
        number(2, AddFlash(model.m_FlashList, float(via.x), float(via.y), float(CNeckBoard::kViaRadius)));
        for (int side : {-1, 1}) {
            const CDPoint end = at(side * s, 0.0), u = NeckScaled(via - end, 1.0 / reach);
            necks.push_back({end + NeckScaled(u, r + board.gap / 2.0), u, side < 0 ? 1 : 3, 2});
        }
        break;
    }
    case CNeckBoard::Kind::Channel: {
        // Two tracks 160 mil long side by side, `gap` apart edge to edge.
        const double w = CNeckBoard::kTrackWidth, off = (board.gap + w) / 2.0;
        for (int side : {-1, 1}) {
            const CDPoint p = at(-80.0, side * off), q = at(80.0, side * off);
            number(side < 0 ? 1 : 2,
                   AddTrack(model.m_TrackList, 0, float(p.x), float(p.y), float(q.x), float(q.y), float(w)));
            for (const CDPoint& end : {p, q})
                number(side < 0 ? 1 : 2, AddFlash(model.m_FlashList, float(end.x), float(end.y), float(w / 2.0)));
        }
        necks.push_back({board.at, d2, 1, 2});
        break;
    }
    case CNeckBoard::Kind::WidePad: {
        // A round pad 200 mil across and a track along d2 beside it, `gap`
        // from its edge: the board between them narrows slowly to the neck.
        const double r = 100.0, w = CNeckBoard::kTrackWidth;
        const CDPoint centre = at(-r - board.gap / 2.0, 0.0);
        number(1, AddFlash(model.m_FlashList, float(centre.x), float(centre.y), float(r)));
        const CDPoint p = at(board.gap / 2.0 + w / 2.0, -90.0), q = at(board.gap / 2.0 + w / 2.0, 90.0);
        number(2, AddTrack(model.m_TrackList, 0, float(p.x), float(p.y), float(q.x), float(q.y), float(w)));
        for (const CDPoint& end : {p, q})
            number(2, AddFlash(model.m_FlashList, float(end.x), float(end.y), float(w / 2.0)));
        necks.push_back({board.at, d1, 1, 2});
        break;
    }
    }
    int id = 1;
    for (auto& t : model.m_TrackList)
        t->recordNo = id++;
    for (auto& f : model.m_FlashList)
        f->recordNo = id++;
    return layout;
}

// What the layer's cut leaves at a neck: how deep the tool's edge goes into
// any copper near it, and the web: the points equidistant from both nets
// that lie within one and a half tool radii of each are the ones a cut
// through the neck covers (an outline at the tool's radius from either net
// passes within half a radius of them); the web is how far the farthest of
// them stays beyond the tool's edge. A web above 0 is board the tool leaves
// whole across the neck: the nets stay joined there.
struct CNeckCut {
    // Where the coppers lie closer than the tool is wide it parts them only
    // by reaching into the tip of the wedge on each side of the neck, where
    // it touches both: per side, how far its edge stays from the farther
    // copper at best.
    double touch[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double deepest = 0.0;
    double web = -std::numeric_limits<double>::infinity();
    CDPoint webAt, deepestAt;
    std::size_t middlePoints = 0;
};

inline CNeckCut MeasureNeck(const CIsolationOracle& oracle, const CNeckLayout& layout, const CNeck& neck,
                            double radius, double window)
{
    CNeckCut cut;
    const auto& shapes = oracle.Shapes();
    auto distance = [&](const CDPoint& p, int net) {
        double d = std::numeric_limits<double>::infinity();
        for (const COracleShape& s : shapes)
            if (net == 0 || layout.NetOf(s) == net)
                d = std::min(d, s.SignedDistance(p));
        return d;
    };
    // The cut near the neck, as polylines.
    std::vector<std::vector<CDPoint>> lines;
    const double reach = window + 2.0 * radius;
    for (const auto& item : oracle.Layer().items) {
        // Straight cuts come as their two ends: points every 0.02 mil along.
        std::vector<CDPoint> line;
        const std::vector<CDPoint> ends = CIsolationOracle::CutPolyline(*item, 0.02, 0.001);
        for (std::size_t k = 0; k < ends.size(); ++k) {
            line.push_back(ends[k]);
            if (k + 1 == ends.size())
                break;
            const int n = int(NeckLength(ends[k + 1] - ends[k]) / 0.02);
            for (int j = 1; j < n; ++j)
                line.push_back(ends[k] + NeckScaled(ends[k + 1] - ends[k], double(j) / n));
        }
        // Only the cut near the neck counts, each stretch of it apart.
        std::vector<CDPoint> stretch;
        for (const CDPoint& p : line) {
            const double depth = radius - distance(p, 0);
            if (depth > cut.deepest) {
                cut.deepest = depth;
                cut.deepestAt = p;
            }
            if (NeckLength(p - neck.middle) < reach) {
                stretch.push_back(p);
                const CDPoint r = p - neck.middle;
                double& touch = cut.touch[r.x * neck.across.y - r.y * neck.across.x < 0.0 ? 0 : 1];
                touch = std::min(touch, std::max(distance(p, neck.a), distance(p, neck.b)) - radius);
            } else if (!stretch.empty()) {
                lines.push_back(std::move(stretch));
                stretch.clear();
            }
        }
        if (!stretch.empty())
            lines.push_back(std::move(stretch));
    }
    auto toCut = [&](const CDPoint& p) {
        double d = std::numeric_limits<double>::infinity();
        for (const auto& line : lines)
            for (std::size_t k = 0; k < line.size(); ++k) {
                const CDPoint a = line[k], b = k + 1 < line.size() ? line[k + 1] : line[k];
                const CDPoint ab = b - a, ap = p - a;
                const double len2 = ab.x * ab.x + ab.y * ab.y;
                const double f = len2 > 0.0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0, 1.0) : 0.0;
                d = std::min(d, NeckLength(ap - NeckScaled(ab, f)));
            }
        return d;
    };
    // The points equidistant from both nets, one on each line across the
    // neck, found by halving.
    const CDPoint along(-neck.across.y, neck.across.x);
    for (double s = -window; s <= window; s += 0.05) {
        const CDPoint base = neck.middle + NeckScaled(along, s);
        auto lean = [&](double u) {
            const CDPoint p = base + NeckScaled(neck.across, u);
            return distance(p, neck.a) - distance(p, neck.b);
        };
        double lo = -window, hi = window;
        if (!(lean(lo) < 0.0 && lean(hi) > 0.0))
            continue;
        for (int k = 0; k < 40; ++k)
            (lean((lo + hi) / 2.0) < 0.0 ? lo : hi) = (lo + hi) / 2.0;
        const CDPoint m = base + NeckScaled(neck.across, (lo + hi) / 2.0);
        if (distance(m, neck.a) > 1.5 * radius)
            continue;
        ++cut.middlePoints;
        const double web = toCut(m) - radius;
        if (web > cut.web) {
            cut.web = web;
            cut.webAt = m;
        }
    }
    return cut;
}
