// Pieces cut back to the copper's bands.
#include "offset/copper_clip.h"

#include "offset/box_grid.h"
#include "offset/copper_distance.h"
#include "offset/offset_constants.h"
#include "offset/piece_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using namespace offset;

namespace {

// Samples along a piece lie no farther apart than this (mil): a stretch
// that reaches ISO_CLIP_DEPTH into a band is at least twice as long.
constexpr double kSampleStep = 0.04;
// Where a stretch ends is found by halving to this fraction of the piece.
constexpr int kEdgeHalvings = 30;

double Sweep(const CIsoElement& arc)
{
    double sweep = arc.EndAngle - arc.StartAngle;
    return sweep > 0.0 ? sweep : sweep + 360.0;
}

// The point of the piece at t in 0..1 (an arc's by its angles).
CDPoint PointAt(const CIsoElement& p, double t)
{
    if (p.Kind == ISO_LINE)
        return {p.Pt0.x + t * (p.Pt1.x - p.Pt0.x), p.Pt0.y + t * (p.Pt1.y - p.Pt0.y)};
    if (t <= 0.0)
        return p.Pt1;
    if (t >= 1.0)
        return p.Pt2;
    const double a = Radians(p.StartAngle + t * Sweep(p), kPi);
    return {p.Pt0.x + p.Radius * std::cos(a), p.Pt0.y + p.Radius * std::sin(a)};
}

double Length(const CIsoElement& p)
{
    if (p.Kind == ISO_LINE)
        return std::hypot(p.Pt1.x - p.Pt0.x, p.Pt1.y - p.Pt0.y);
    return p.Radius * Radians(Sweep(p), kPi);
}

// The part of the piece from t0 to t1.
CIsoElement Part(const CIsoElement& p, double t0, double t1)
{
    CIsoElement part = p;
    if (p.Kind == ISO_LINE) {
        part.Pt0 = PointAt(p, t0);
        part.Pt1 = PointAt(p, t1);
        return part;
    }
    const double sweep = Sweep(p);
    auto angle = [&](double t) {
        double a = p.StartAngle + t * sweep;
        return a > 180.0 ? a - 360.0 : a;
    };
    if (t0 > 0.0) {
        part.StartAngle = angle(t0);
        part.Pt1 = PointAt(p, t0);
    }
    if (t1 < 1.0) {
        part.EndAngle = angle(t1);
        part.Pt2 = PointAt(p, t1);
    }
    return part;
}

class CCopperBands {
public:
    CCopperBands(const CRefList<CIsoElement>& sources, float d) : m_Reach(double(d) / 2.0)
    {
        std::vector<CBox> boxes;
        for (const CIsoElement* s : sources) {
            if (s->Kind != ISO_LINE && s->Kind != ISO_ARC && s->Kind != ISO_CIRCLE && s->Kind != ISO_RECT)
                continue;
            double box[4];
            CopperBox(*s, box);
            m_Sources.push_back(s);
            boxes.push_back(CBox{box[0], box[1], box[2], box[3]}.Grown(m_Reach));
        }
        m_Grid = std::make_unique<CBoxGrid>(boxes);
    }

    // The sources whose band the piece reaches ISO_CLIP_DEPTH into.
    void Entered(const CIsoElement& piece, std::vector<const CIsoElement*>& out)
    {
        out.clear();
        if (m_Sources.empty())
            return;
        m_Grid->Find(PieceBox(piece), 0, m_Found);
        for (std::uint32_t k : m_Found) {
            const CIsoElement& s = *m_Sources[k];
            if (CentreShapeDistance(piece, s) < Band(s) - ISO_CLIP_DEPTH)
                out.push_back(&s);
        }
    }

    // How deep p lies in the deepest of the bands (below 0 outside them all).
    double Depth(const CDPoint& p, const std::vector<const CIsoElement*>& near) const
    {
        double depth = -1e300;
        for (const CIsoElement* s : near)
            depth = std::max(depth, Band(*s) - PointCentreDistance(p, *s));
        return depth;
    }

private:
    double Band(const CIsoElement& s) const { return CopperHalfWidth(s) + m_Reach; }

    double m_Reach;
    std::vector<const CIsoElement*> m_Sources;
    std::unique_ptr<CBoxGrid> m_Grid;
    std::vector<std::uint32_t> m_Found;
};

// The stretches of t (0..1) of the piece that stay: outside every band of
// `near`, or inside one by less than ISO_CLIP_DEPTH all along.
std::vector<std::pair<double, double>> KeptStretches(const CIsoElement& p, const CCopperBands& bands,
                                                     const std::vector<const CIsoElement*>& near)
{
    const int steps = std::max(2, int(std::ceil(Length(p) / kSampleStep)));
    auto inside = [&](double t) { return bands.Depth(PointAt(p, t), near) > ISO_CLIP_EDGE; };
    // From an inside sample at `in` towards an outside one at `out`.
    auto edge = [&](double in, double out) {
        for (int i = 0; i < kEdgeHalvings; ++i) {
            const double mid = (in + out) / 2.0;
            (inside(mid) ? in : out) = mid;
        }
        return out;
    };
    std::vector<std::pair<double, double>> kept;
    double keptFrom = 0.0;
    int runStart = -1;
    double runDepth = 0.0;
    for (int i = 0; i <= steps + 1; ++i) {
        const bool last = i > steps;
        const double t = double(std::min(i, steps)) / steps;
        const double depth = last ? -1.0 : bands.Depth(PointAt(p, t), near);
        if (depth > ISO_CLIP_EDGE) {
            if (runStart < 0) {
                runStart = i;
                runDepth = depth;
            }
            runDepth = std::max(runDepth, depth);
            continue;
        }
        if (runStart < 0)
            continue;
        // A stretch inside a band ends before sample i.
        if (runDepth >= ISO_CLIP_DEPTH - kSampleStep / 2.0) {
            const double from = runStart == 0 ? 0.0 : edge(double(runStart) / steps, double(runStart - 1) / steps);
            const double to = last ? 1.0 : edge(double(i - 1) / steps, t);
            if (from > keptFrom)
                kept.emplace_back(keptFrom, from);
            keptFrom = to;
        }
        runStart = -1;
    }
    if (keptFrom < 1.0)
        kept.emplace_back(keptFrom, 1.0);
    return kept;
}

}  // namespace

void ClipPiecesToCopper(CIsoElementPool& pool, const CRefList<CIsoElement>& sources,
                        CRefList<CIsoElement>& pieces, float d)
{
    CCopperBands bands(sources, d);
    std::vector<const CIsoElement*> near;
    CRefList<CIsoElement> out;
    out.reserve(pieces.size());
    for (CIsoElement* p : pieces) {
        if (p->Kind == ISO_LINE || p->Kind == ISO_ARC)
            bands.Entered(*p, near);
        else
            near.clear();
        if (near.empty()) {
            out.push_back(p);
            continue;
        }
        const auto kept = KeptStretches(*p, bands, near);
        if (kept.size() == 1 && kept[0].first == 0.0 && kept[0].second == 1.0) {
            out.push_back(p);
            continue;
        }
        // The parts take the piece's place, in order along it.
        for (const auto& [t0, t1] : kept) {
            const CIsoElement part = Part(*p, t0, t1);
            if (part.Kind == ISO_LINE && Length(part) < kTrimShortest)
                continue;
            out.push_back(pool.Add(part));
        }
        pool.Delete(p);
    }
    pieces = std::move(out);
}
