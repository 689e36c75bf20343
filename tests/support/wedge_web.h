// A rectangular pad whose corner points at a track running past it at 45
// degrees, closer than the finest tool is wide, as CAD tools write fine
// boards: the free board beside the corner is two wedges, and a tool parts
// the pad from the track only by reaching into the tip of each, where it
// touches both. The measures are taken on the exact shapes, along the
// layer's cut.
#pragma once

#include "records/board_model.h"
#include "support/isolation_oracle.h"
#include "support/record_makers.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The pad and the track in mil: a 1.2 by 1.4 mm pad with its lower right
// corner at `corner`, a 0.254 mm track 0.156 mm from that corner with round
// ends (end pads of half its width, as the readers add them).
struct CWedgeBoard {
    CDPoint corner;
    // Side by side strokes filling an area at the track's upper end, as CAD
    // tools fill a zone: the offset engine then takes the group through its
    // grid.
    bool filledEnd = false;
    static constexpr double kPadWidth = 47.244, kPadHeight = 55.118;
    static constexpr double kTrackWidth = 10.0, kGap = 6.142;
};

inline void LayWedgeBoard(CBoardModel& model, const CWedgeBoard& board)
{
    const double cx = board.corner.x - CWedgeBoard::kPadWidth / 2.0;
    AddTrack(model.m_TrackList, 1, float(cx), float(board.corner.y), float(cx),
             float(board.corner.y + CWedgeBoard::kPadHeight), float(CWedgeBoard::kPadWidth));
    const double s = std::sqrt(0.5), along = 120.0;
    const double off = CWedgeBoard::kGap + CWedgeBoard::kTrackWidth / 2.0;
    const CDPoint mid(board.corner.x + off * s, board.corner.y - off * s);
    const CDPoint a(mid.x - along * s, mid.y - along * s), b(mid.x + along * s, mid.y + along * s);
    AddTrack(model.m_TrackList, 0, float(a.x), float(a.y), float(b.x), float(b.y), float(CWedgeBoard::kTrackWidth));
    AddFlash(model.m_FlashList, float(a.x), float(a.y), float(CWedgeBoard::kTrackWidth / 2.0));
    AddFlash(model.m_FlashList, float(b.x), float(b.y), float(CWedgeBoard::kTrackWidth / 2.0));
    for (int i = 0; board.filledEnd && i < 150; ++i) {
        const float x = float(b.x) + 0.5f * float(i), y0 = float(b.y) - 5.0f, y1 = float(b.y) + 5.0f;
        AddTrack(model.m_TrackList, 0, x, y0, x, y1, 3.0f);
        AddFlash(model.m_FlashList, x, y0, 1.5f);
        AddFlash(model.m_FlashList, x, y1, 1.5f);
    }
    int id = 1;
    for (auto& t : model.m_TrackList)
        t->recordNo = id++;
    for (auto& f : model.m_FlashList)
        f->recordNo = id++;
}

// What the layer's cut leaves at the corner: how deep the tool's edge goes
// into either copper, and per wedge (the one along the pad's lower edge,
// then the one along its right edge) the web: where the tool comes nearest
// to touching both coppers at once, how far its edge stays from the farther
// one. A web above 0 is copper the tool leaves joining the pad to the track.
struct CWedgeCut {
    double deepest = 0.0;
    double web[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
};

inline CWedgeCut MeasureWedge(const CIsolationOracle& oracle, const CWedgeBoard& board, double radius)
{
    CWedgeCut cut;
    const auto& shapes = oracle.Shapes();
    auto distance = [&](const CDPoint& p, bool pad) {
        double d = std::numeric_limits<double>::infinity();
        for (const COracleShape& s : shapes)
            if ((s.kind == COracleShape::Kind::Bar) == pad)
                d = std::min(d, s.SignedDistance(p));
        return d;
    };
    for (const auto& item : oracle.Layer().items)
        for (const CDPoint& p : CIsolationOracle::CutPolyline(*item, 0.02, 0.001)) {
            const double pad = distance(p, true), track = distance(p, false);
            cut.deepest = std::max(cut.deepest, radius - std::min(pad, track));
            // Only near the corner, each wedge by its side of the corner's
            // diagonal.
            const CDPoint r = p - board.corner;
            if (std::fabs(r.x + r.y) > 40.0 || std::fabs(r.x - r.y) > 40.0)
                continue;
            double& web = cut.web[r.x + r.y < 0.0 ? 0 : 1];
            web = std::min(web, std::max(pad, track) - radius);
        }
    return cut;
}
