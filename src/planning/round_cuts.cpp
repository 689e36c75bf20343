// The cut of a circle (a pad, the round end of a track) out of the lines,
// and of an arc track as a row of rectangles between two round ends. Walks
// its lines through CutLines and knows nothing of threads.
#include "planning/scan_raster.h"
#include "planning/scan_raster_bands.h"
#include "planning/scan_raster_shapes.h"

#include "geometry/plane_geometry.h"
#include "records/board_model.h"
#include "records/copper_records.h"
#include "records/track_geometry.h"

#include <algorithm>
#include <cmath>

namespace scan_raster_internal {

namespace {

// The lines across that a circle misses: those beyond the centre's line by
// more than `reach` (the radius and the tests' reach across).
struct CRoundMiss {
    double centre, reach;
    bool PassesBelow(float across) const { return double(across) - centre > reach; }
    bool PassesAbove(float across) const { return centre - double(across) > reach; }
    double BelowFrom() const { return centre + reach; }
    double AboveUpTo() const { return centre - reach; }
};

// The cut of a circle (a pad or a round end) from one line's intervals.
struct CCircleCut {
    const CFlashRecord* circle;
    CEndMark mark;
    ScanAxis axis;
    bool isFlash;        // a pad: finer tolerances, whole-mil distances
    double tolerance;
    double nearness;
    float low, high;     // reach along the line

    bool Reaches(const CScanInterval& iv) const { return !Beyond(iv, axis, low, high); }

    CRoundMiss miss;
    bool MissesLine(float across) const { return miss.PassesBelow(across) || miss.PassesAbove(across); }

    // Narrows [low, high] to the reach on a line whose intervals all lie
    // at `across`: the chord of the circle grown by the tests' reach (the
    // same that MissesLine allows across), and a split's slack along it.
    bool ReachOn(float across, float& low, float& high) const
    {
        const bool rows = axis == ScanAxis::Rows;
        const double centre = rows ? circle->y : circle->x, along = rows ? circle->x : circle->y;
        const double size = std::max({std::fabs(double(across)), std::fabs(double(circle->x)),
                                      std::fabs(double(circle->y)), std::fabs(double(circle->radius))});
        if (!std::isfinite(size))
            return true;
        const double slack = kLineReachSlack + kLineReachRelative * size;
        const double reach = std::fabs(double(circle->radius)) +
                             (isFlash ? kFlashAcrossReach : kCapAcrossReach) + slack;
        const double off = std::fabs(double(across) - centre);
        if (off > reach)
            return false;
        const double half = std::sqrt(reach * reach - off * off) + kSplitOnInterval + slack;
        return Narrow(along - half, along + half, low, high);
    }

    double DistanceTo(float x, float y) const { return DistanceF(circle->x, circle->y, x, y); }

    static bool OnInterval(const CScanInterval& iv, CFloatPoint p)
    {
        auto within = [](double v, double a, double b) {
            return v >= std::min(a, b) - kSplitOnInterval && v <= std::max(a, b) + kSplitOnInterval;
        };
        return within(p.x, iv.x1, iv.x2) && within(p.y, iv.y1, iv.y2);
    }

    bool Inside(const CScanInterval& iv) const
    {
        if (isFlash)
            return std::trunc(DistanceTo(iv.x1, iv.y1)) <= circle->radius &&
                   std::trunc(DistanceTo(iv.x2, iv.y2)) <= circle->radius;
        return DistanceTo(iv.x1, iv.y1) <= circle->radius && DistanceTo(iv.x2, iv.y2) <= circle->radius;
    }

    bool RemovedInRun(const CScanInterval& iv) const
    {
        const float r = circle->radius, cx = circle->x;
        if (isFlash) {
            // Across x whatever the line's direction. An end may lie on
            // the pad's edge: the cut leaves an interval with both ends in
            // the pad alone, so one reaching from inside to the edge (where
            // other copper cut it) would stay inside the pad.
            if (!(std::fabs(iv.x2 - iv.x1) <= 2.0f * r && std::fabs(iv.x1 - cx) <= r &&
                  std::fabs(iv.x2 - cx) <= r))
                return false;
            return Inside(iv);
        }
        return std::trunc(DistanceTo(iv.x1, iv.y1)) <= r + kCapRemovalSlack &&
               std::trunc(DistanceTo(iv.x2, iv.y2)) <= r + kCapRemovalSlack;
    }

    void Cut(COwnedList<CScanInterval>& line, std::size_t index, CCutRun& run) const
    {
        CScanInterval& iv = *line[index];
        CFloatPoint a, b;
        if (IntersectSegmentCircleF(circle->x, circle->y, circle->radius, iv.x1, iv.y1, iv.x2,
                                    iv.y2, &a.x, &a.y, &b.x, &b.y, 0) != 1)
            return;
        const double startDistance = DistanceTo(iv.x1, iv.y1);
        const double endDistance = DistanceTo(iv.x2, iv.y2);
        const double d1 = startDistance - circle->radius;
        const double d2 = endDistance - circle->radius;
        const double t = tolerance;
        if (d1 > t && d2 > t && OnInterval(iv, a) && OnInterval(iv, b)) {
            SplitInterval(line, index, a, b, mark, run);
        } else if (d1 > t && d2 < -t) {
            MarkEnd(iv, a.x, a.y, mark);
        } else if (d1 < -t && d2 > t) {
            MarkStart(iv, a.x, a.y, mark);
        } else if (std::fabs(d1) < nearness || std::fabs(d2) < nearness) {
            // An end on the circle: the nearer end moves to the crossing
            // nearer the other end.
            if (startDistance <= endDistance) {
                bool first = DistanceF(a.x, a.y, iv.x2, iv.y2) <= DistanceF(b.x, b.y, iv.x2, iv.y2);
                CFloatPoint to = first ? a : b;
                MarkStart(iv, to.x, to.y, mark);
            } else {
                bool first = DistanceF(a.x, a.y, iv.x1, iv.y1) <= DistanceF(b.x, b.y, iv.x1, iv.y1);
                CFloatPoint to = first ? a : b;
                MarkEnd(iv, to.x, to.y, mark);
            }
        }
    }
};

}  // namespace

void CutCircle(CBoardModel& model, ScanAxis axis, const CFlashRecord& circle, void* source,
               bool isFlash, CCutRun* shared)
{
    const bool rows = axis == ScanAxis::Rows;
    const CRoundMiss miss{rows ? circle.y : circle.x,
                          std::fabs(double(circle.radius)) + (isFlash ? kFlashAcrossReach : kCapAcrossReach)};
    const float across = rows ? circle.y : circle.x;
    const int margin = isFlash ? kFlashLineMargin : kCapLineMargin;
    if (Measuring()) {
        MeasureLines(model, axis, across - circle.radius, across + circle.radius, margin, miss);
        return;
    }
    CCutRun& run = shared ? *shared : OwnRun();
    CCircleCut cut;
    cut.circle = &circle;
    cut.mark = {isFlash ? ScanTag::kFlash : ScanTag::kCap, std::uint32_t(circle.recordNo), source};
    cut.axis = axis;
    cut.isFlash = isFlash;
    cut.tolerance = isFlash ? kFlashTolerance : kCapTolerance;
    cut.nearness = isFlash ? kFlashNearness : kCapNearness;
    cut.miss = miss;
    const float along = rows ? circle.x : circle.y;
    // A negative radius still crosses lines at its size.
    const float reach = std::fabs(circle.radius) + kCircleReach;
    cut.low = along - reach;
    cut.high = along + reach;
    CutLines(model, axis, across - circle.radius, across + circle.radius, margin, cut, run);
}

namespace {

// The stroke width of an arc: its aperture's width (1.0 inside an area
// fill, 0 for an index beyond the table).
float ArcStrokeWidth(const CBoardModel& model, const CTrackRecord& arc)
{
    if (model.m_AreaFillFlag != 0)
        return 1.0f;
    if (arc.aperture >= model.m_ApertureList.size())
        return 0.0f;
    return model.m_ApertureList[arc.aperture]->width;
}

CFloatPoint ArcPoint(const CTrackRecord& arc, float radius, float angle)
{
    return {float(arc.x1 + double(radius) * std::sin(double(angle))),
            float(arc.y1 + double(radius) * std::cos(double(angle)))};
}

}  // namespace

}  // namespace scan_raster_internal

using namespace scan_raster_internal;

void CutFlash(CBoardModel& model, ScanAxis axis, const CFlashRecord& circle, void* source)
{
    CutCircle(model, axis, circle, source, true);
}

void CutEndCap(CBoardModel& model, ScanAxis axis, const CFlashRecord& circle, void* source)
{
    CutCircle(model, axis, circle, source, false);
}

void CutArcTrack(CBoardModel& model, ScanAxis axis, CTrackRecord& arc, float half)
{
    CutArcTrack(model, axis, arc, half, &arc);
}

void CutArcTrack(CBoardModel& model, ScanAxis axis, const CTrackRecord& arc, float half,
                 void* source)
{
    CCutRun& run = OwnRun();
    const float stroke = ArcStrokeWidth(model, arc);
    const float radius = arc.width;
    const float end = arc.y2;
    float angle = arc.x2;
    // Pieces carry the pad of the arc's record id, which the linking stage
    // reads the net from; without one they carry none.
    CFlashRecord* pad = FindNetShape(model, arc.recordNo);
    const float step = float((arc.type == 3 ? kArcPieceLength : -kArcPieceLength) / radius);

    CFlashRecord cap;
    cap.radius = float((stroke + half) / 2.0f - kArcCapInset);
    cap.recordNo = arc.recordNo;
    cap.groupNo = arc.groupNo;
    CFloatPoint p0 = ArcPoint(arc, radius, angle);
    cap.x = p0.x;
    cap.y = p0.y;
    CutCircle(model, axis, cap, source, false, &run);

    if (std::isfinite(step) && step != 0.0f) {
        const double maxPieces = std::min(std::ceil(kTurn / std::fabs(step)) + 2.0, kMaxArcPieces);
        CTrackRecord piece;
        piece.recordNo = arc.recordNo;
        piece.width = stroke + half;
        piece.chordMark = 0;
        double pieces = 0;
        do {
            angle += step;
            if (angle < -kHalfTurn)
                angle = float(angle + kTurn);
            else if (angle > kHalfTurn)
                angle = float(angle - kTurn);
            CFloatPoint p1 = ArcPoint(arc, radius, angle);
            piece.x1 = p0.x;
            piece.y1 = p0.y;
            piece.x2 = p1.x;
            piece.y2 = p1.y;
            LengthenTrack(piece, half / 2.0f);
            CutRectangle(model, axis, piece, pad, true, &run);
            p0 = p1;
        } while (std::fabs(step) <= std::fabs(end - angle) + kArcEndSlack && ++pieces < maxPieces);
    }

    cap.x = p0.x;
    cap.y = p0.y;
    CutCircle(model, axis, cap, source, false, &run);
}
