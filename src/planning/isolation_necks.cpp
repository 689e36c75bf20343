// The cut through the necks between nets that the walks of an isolation
// raster leave: where copper of two nets closes in about as far apart as the
// tool is wide, the free board between the widened coppers narrows below a
// scan line's pitch, the walks on either side turn back short of it, and the
// board left across the neck joins the nets. This file finds those necks on
// the copper records themselves (CCopperClearance) and adds short cuts of
// its own to the model's grid segment list; it knows nothing of the raster
// but its pitch and the segments the walks made.
#include "planning/isolation_necks.h"

#include "geometry/point.h"
#include "planning/copper_clearance.h"
#include "platform/work_pool.h"
#include "records/board_model.h"
#include "records/board_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

// How far inside half the isolation's distance from the copper a cut may
// lie, mil: the rounding of the float coordinates it is stored in.
constexpr double kKeepOffSlack = 0.02;
// A neck's middle counts as cut where the tool's edge passes beyond it by
// this much, mil; it is followed in steps of kNeckStep mil, at most
// kNeckWalk pitches each way from the neck.
constexpr double kNeckSlack = 0.25;
constexpr double kNeckStep = 0.5;
constexpr double kNeckWalk = 2.0;
// The tip of a wedge beside a neck narrower than the tool: the cut reaches
// it when it passes within kTipReach mil of the point kTipBeyond mil past
// where the tool would touch both coppers.
constexpr double kTipReach = 0.05;
constexpr double kTipBeyond = 0.005;

}  // namespace

// The window is served between the steps (once a frame: the pump asks the
// host whether one is due).
void CutIsolationNecks(CBoardModel& model, float offset, int gridPitch)
{
    ServeWindow();
    CCopperClearance copper(model);
    CutIsolationNecks(model, copper, offset, gridPitch, offset);
}

void CutIsolationNecks(CBoardModel& model, CCopperClearance& copper, float offset, int gridPitch,
                       float toolWidth)
{
    // The cuts keep `radius` off the copper; the tool sweeps `toolReach`
    // about them, less where the isolation keeps farther off than the tool
    // is wide (a second tool's wider isolation).
    const double radius = offset / 2.0, toolReach = std::min(toolWidth, offset) / 2.0;
    const double pitch = std::max(gridPitch, 1);
    ServeWindow();
    const std::vector<CCopperNeck> necks =
        copper.Necks(std::max(0.0, offset - pitch / 2.0), offset + pitch, pitch);
    if (necks.empty())
        return;
    // The cut so far as straight pieces (arcs in pieces of a tenth of a
    // radian), indexed by cells of a few mil.
    struct Piece {
        CDPoint a, b;
    };
    std::vector<Piece> pieces;
    for (const auto& seg : model.m_GridPathList) {
        const CGridPathSegment& g = *seg;
        const CDPoint s(g.x1, g.y1), e(g.x2, g.y2), c(g.cx, g.cy);
        if (g.type != 1 && g.type != 2) {
            pieces.push_back({s, e});
            continue;
        }
        const double r0 = std::hypot(s.x - c.x, s.y - c.y), r1 = std::hypot(e.x - c.x, e.y - c.y);
        const double a0 = std::atan2(s.y - c.y, s.x - c.x);
        double sweep = std::atan2(e.y - c.y, e.x - c.x) - a0;
        if (g.type == 1 && sweep <= 0.0)
            sweep += 2.0 * std::numbers::pi;
        if (g.type == 2 && sweep >= 0.0)
            sweep -= 2.0 * std::numbers::pi;
        const int n = std::max(1, int(std::ceil(std::fabs(sweep) / 0.1)));
        CDPoint last = s;
        for (int k = 1; k <= n; ++k) {
            const double f = double(k) / n, a = a0 + sweep * f, r = r0 + (r1 - r0) * f;
            const CDPoint p = k == n ? e : CDPoint(c.x + r * std::cos(a), c.y + r * std::sin(a));
            pieces.push_back({last, p});
            last = p;
        }
    }
    constexpr double kCell = 8.0;
    std::unordered_map<long long, std::vector<std::uint32_t>> cells;
    auto key = [](long long cx, long long cy) { return cx * 2000003LL + cy; };
    auto cellOf = [](double v) { return static_cast<long long>(std::floor(v / kCell)); };
    auto index = [&](std::uint32_t i) {
        const Piece& p = pieces[i];
        for (long long cx = cellOf(std::min(p.a.x, p.b.x)); cx <= cellOf(std::max(p.a.x, p.b.x)); ++cx)
            for (long long cy = cellOf(std::min(p.a.y, p.b.y)); cy <= cellOf(std::max(p.a.y, p.b.y)); ++cy)
                cells[key(cx, cy)].push_back(i);
    };
    for (std::uint32_t i = 0; i < pieces.size(); ++i)
        index(i);
    ServeWindow();
    auto cutWithin = [&](const CDPoint& m, double reach) {
        for (long long cx = cellOf(m.x - reach); cx <= cellOf(m.x + reach); ++cx)
            for (long long cy = cellOf(m.y - reach); cy <= cellOf(m.y + reach); ++cy) {
                const auto found = cells.find(key(cx, cy));
                if (found == cells.end())
                    continue;
                for (std::uint32_t i : found->second) {
                    const Piece& p = pieces[i];
                    const double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y, length2 = dx * dx + dy * dy;
                    const double f = length2 > 0.0
                                         ? std::clamp(((m.x - p.a.x) * dx + (m.y - p.a.y) * dy) / length2, 0.0, 1.0)
                                         : 0.0;
                    const double ex = m.x - p.a.x - f * dx, ey = m.y - p.a.y - f * dy;
                    if (ex * ex + ey * ey <= reach * reach)
                        return true;
                }
            }
        return false;
    };
    const double clearance = radius - kKeepOffSlack;
    // The middle of the gap is followed from the neck both ways, point by
    // point equidistant from the two nets, while it lies within one and a
    // half radii of them: a walk along either outline sweeps all of that.
    const double limit = 1.5 * radius, reach = 2.0 * limit;
    const int steps = int(std::ceil(kNeckWalk * pitch / kNeckStep));
    // The copper of the two nets of the neck followed.
    std::vector<std::uint32_t> near;
    auto middle = [&](const CCopperNeck& neck, const CDPoint& guess, const CDPoint& across, CDPoint& at) {
        auto lean = [&](double k) {
            const double x = guess.x + across.x * k, y = guess.y + across.y * k;
            return copper.NetDistance(near, x, y, neck.from, reach) - copper.NetDistance(near, x, y, neck.to, reach);
        };
        double lo = -limit, hi = limit;
        if (!(lean(lo) < 0.0 && lean(hi) > 0.0))
            return false;
        for (int k = 0; k < 12; ++k)
            (lean((lo + hi) / 2.0) < 0.0 ? lo : hi) = (lo + hi) / 2.0;
        at = CDPoint(guess.x + across.x * (lo + hi) / 2.0, guess.y + across.y * (lo + hi) / 2.0);
        return copper.NetDistance(near, at.x, at.y, neck.from, reach) <= limit;
    };
    // The squares of a pitch, per pair of nets, looked at already or
    // followed through by a middle: a neck between many shapes of the same
    // two nets (two strokes side by side, the strokes of two fills) is
    // looked at once.
    std::set<std::tuple<long long, long long, std::int32_t, std::int32_t>> looked;
    auto squareOf = [&](const CDPoint& p, const CCopperNeck& neck) {
        return std::make_tuple(cellOf(p.x * kCell / pitch), cellOf(p.y * kCell / pitch), neck.from, neck.to);
    };
    auto addCut = [&](const CDPoint& a, const CDPoint& b) {
        if (!copper.KeepsOff(a.x, a.y, b.x, b.y, clearance))
            return false;
        auto seg = std::make_unique<CGridPathSegment>();
        seg->x1 = float(a.x);
        seg->y1 = float(a.y);
        seg->x2 = float(b.x);
        seg->y2 = float(b.y);
        pieces.push_back({CDPoint(seg->x1, seg->y1), CDPoint(seg->x2, seg->y2)});
        index(std::uint32_t(pieces.size() - 1));
        AddTail(model.m_GridPathList, std::move(seg));
        return true;
    };
    for (const CCopperNeck& neck : necks) {
        ServeWindow();
        const CDPoint m(neck.x, neck.y), u(neck.ux, neck.uy);
        const auto square = squareOf(m, neck);
        if (looked.count(square))
            continue;
        auto gapAt = [&](const CDPoint& p) { return copper.NetDistance(near, p.x, p.y, neck.from, reach); };
        // Wider than the tool, a neck whose middle the cut sweeps for half
        // a pitch each way is parted: most are, and need no closer look.
        if (neck.half >= radius) {
            bool swept = true;
            for (double s = -pitch / 2.0; swept && s <= pitch / 2.0; s += kNeckStep)
                swept = cutWithin(CDPoint(m.x - u.y * s, m.y + u.x * s), toolReach - kNeckSlack);
            if (swept) {
                looked.insert(square);
                continue;
            }
        }
        // Two shapes' nearest points whose middle other copper lies nearer
        // to (of their own nets or a third) are no neck between the nets;
        // the square is left to a pair that is one.
        if (copper.NetDistance(m.x, m.y, neck.from, false, neck.half) < neck.half - kNeckSlack ||
            copper.NetDistance(m.x, m.y, neck.from, true, neck.half) < neck.half - kNeckSlack)
            continue;
        looked.insert(square);
        const double box = kNeckWalk * pitch + limit + reach;
        near = copper.NetShapes(m.x - box, m.y - box, m.x + box, m.y + box, neck.from, neck.to);
        // The middle of the gap each way from the neck, outwards.
        std::vector<CDPoint> sides[2];
        for (int way = 0; way < 2; ++way) {
            const double sign = way == 0 ? -1.0 : 1.0;
            CDPoint p = m, dir(-u.y * sign, u.x * sign), across = u;
            for (int k = 0; k < steps; ++k) {
                CDPoint q;
                if (!middle(neck, CDPoint(p.x + dir.x * kNeckStep, p.y + dir.y * kNeckStep), across, q))
                    break;
                const double d = std::hypot(q.x - p.x, q.y - p.y);
                if (!(d > 1e-6))
                    break;
                dir = CDPoint((q.x - p.x) / d, (q.y - p.y) / d);
                across = CDPoint(dir.y, -dir.x);
                if (across.x * u.x + across.y * u.y < 0.0)
                    across = CDPoint(-across.x, -across.y);
                sides[way].push_back(q);
                looked.insert(squareOf(q, neck));
                p = q;
            }
        }
        if (neck.half >= radius) {
            // Wider than the tool: the stretch of the middle the tool
            // leaves, and a point beyond it each way, is cut along.
            std::vector<CDPoint> line(sides[0].rbegin(), sides[0].rend());
            line.push_back(m);
            line.insert(line.end(), sides[1].begin(), sides[1].end());
            std::size_t first = line.size(), last = 0;
            for (std::size_t k = 0; k < line.size(); ++k)
                if (!cutWithin(line[k], toolReach - kNeckSlack)) {
                    first = std::min(first, k);
                    last = k;
                }
            if (first > last)
                continue;
            first = first > 0 ? first - 1 : 0;
            last = std::min(last + 1, line.size() - 1);
            for (std::size_t k = first; k == first || k < last; ++k)
                addCut(line[k], line[std::min(k + 1, last)]);
            continue;
        }
        // Closer than the tool is wide: the tool parts the nets by reaching
        // into the tip of the wedge of free board on each side of the neck,
        // where it touches both. Where the cut stops short of a tip, it is
        // cut from the tip outwards along the middle to where the cut sweeps.
        for (const std::vector<CDPoint>& side : sides) {
            CDPoint before = m;
            double gapBefore = neck.half, gapAfter = 0.0;
            std::size_t k = 0;
            for (; k < side.size() && (gapAfter = gapAt(side[k])) < radius; ++k) {
                before = side[k];
                gapBefore = gapAfter;
            }
            if (k == side.size())
                continue;
            const double f = gapAfter > gapBefore ? (radius + kTipBeyond - gapBefore) / (gapAfter - gapBefore) : 1.0;
            const CDPoint guess(before.x + (side[k].x - before.x) * f, before.y + (side[k].y - before.y) * f);
            CDPoint tip;
            if (!middle(neck, guess, u, tip) || cutWithin(tip, kTipReach))
                continue;
            CDPoint from = tip;
            for (; k < side.size(); ++k) {
                const bool swept = cutWithin(side[k], toolReach - kNeckSlack);
                if (!addCut(from, side[k]))
                    break;
                from = side[k];
                if (swept)
                    break;
            }
        }
    }
}
