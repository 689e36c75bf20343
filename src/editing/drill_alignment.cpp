// The hole-to-pad alignment search.
#include "editing/drill_alignment.h"

#include "editing/drill_point_edit.h"
#include "geometry/point.h"
#include "platform/message_pump.h"
#include "records/board_records.h"
#include "records/copper_records.h"
#include "records/track_geometry.h"
#include "settings/work_order_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// A hole hits a pad when the pad's centre lies this close on both axes.
constexpr double HIT_REACH = 4.0;
// Holes tried as anchors, each against every pad.
constexpr std::size_t ANCHOR_HOLES = 20;
// The share of holes on pads that accepts a shift once every hole is tested.
constexpr double ACCEPTED_SHARE = 0.7;

bool Near(double padX, double padY, double x, double y)
{
    return std::fabs(padX - x) < HIT_REACH && std::fabs(padY - y) < HIT_REACH;
}

bool Hits(const CFlashRecord& pad, double x, double y) { return Near(pad.x, pad.y, x, y); }

// The pads that count in square cells, so the hit test looks at a few cells
// instead of every pad; the answer is the same as testing every pad. The
// cells are one list sorted by row and column, so the three cells of a row
// around a point are one stretch of it, found by one search: a side has
// tens of thousands of pads, each in a cell of its own, and a table of
// cells took a block of the heap for each.
class CPadIndex {
public:
    explicit CPadIndex(const COwnedList<CFlashRecord>& flashes)
    {
        for (const auto& f : flashes)
            if (CountsAsPad(*f)) {
                m_Pads.push_back(f.get());
                m_Cells.push_back({Cell(f->x), Cell(f->y), f->x, f->y});
            }
        std::sort(m_Cells.begin(), m_Cells.end(), Before);
    }

    const std::vector<const CFlashRecord*>& Pads() const { return m_Pads; }

    bool Hit(double x, double y) const
    {
        const std::int64_t cx = Cell(x), cy = Cell(y);
        for (std::int64_t i = cx - 1; i <= cx + 1; ++i) {
            auto at = std::lower_bound(m_Cells.begin(), m_Cells.end(), Entry{i, cy - 1, 0.0f, 0.0f}, Before);
            for (; at != m_Cells.end() && at->i == i && at->j <= cy + 1; ++at)
                if (Near(at->x, at->y, x, y))
                    return true;
        }
        return false;
    }

private:
    // A pad's cell and centre, as Hits reads it.
    struct Entry {
        std::int64_t i, j;
        float x, y;
    };
    static bool Before(const Entry& a, const Entry& b) { return a.i < b.i || (a.i == b.i && a.j < b.j); }
    static std::int64_t Cell(double v) { return static_cast<std::int64_t>(std::floor(v / (2 * HIT_REACH))); }

    std::vector<const CFlashRecord*> m_Pads;
    std::vector<Entry> m_Cells;
};

// Whether most holes moved by the shift land on pads: accepted early on a
// clear majority, rejected early on a clear minority.
bool ShiftMatches(const std::vector<CDPoint>& holes, const CPadIndex& pads, CDPoint shift)
{
    int hits = 0, misses = 0;
    double ratio = 0.0;
    for (const CDPoint& hole : holes) {
        PumpMessages();
        if (pads.Hit(hole.x + shift.x, hole.y + shift.y)) {
            ++hits;
            if (hits + misses > 100 && ratio > 0.9)
                return true;
        } else {
            ++misses;
            if (hits + misses > 50 && ratio < 0.5)
                return false;
        }
        ratio = double(hits) / double(hits + misses);
    }
    return ratio > ACCEPTED_SHARE;
}

// The pads of a side as shapes in square cells, each shape in every cell its
// box touches, for the test whether a point lies on a pad.
class CPadShapes {
public:
    CPadShapes(const COwnedList<CFlashRecord>& flashes, const CRefList<CTrackRecord>& padTracks)
    {
        for (const auto& f : flashes)
            if (CountsAsPad(*f))
                AddFlash(*f);
        for (const CTrackRecord* t : padTracks)
            AddTrack(*t);
    }
    // Every flash and every stroke of a side (arc records are not: their
    // chords are strokes of their own).
    CPadShapes(const COwnedList<CFlashRecord>& flashes, const COwnedList<CTrackRecord>& tracks)
    {
        for (const auto& f : flashes)
            AddFlash(*f);
        for (const auto& t : tracks)
            if (t->type < 3)
                AddTrack(*t);
    }

    bool Contains(const CDPoint& p) const
    {
        auto on = [&p](const Shape& s) {
            return s.flash ? std::hypot(p.x - s.flash->x, p.y - s.flash->y) <= s.flash->radius
                           : PointInTrack(*s.track, p.x, p.y) != 0;
        };
        if (std::any_of(m_Large.begin(), m_Large.end(), on))
            return true;
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        auto cell = m_Cells.find(Key(Cell(p.x), Cell(p.y)));
        return cell != m_Cells.end() && std::any_of(cell->second.begin(), cell->second.end(), on);
    }

private:
    static constexpr double CELL = 50.0;
    static constexpr double LARGE_AREA = 1000.0 * CELL * CELL;
    struct Shape {
        const CFlashRecord* flash;
        const CTrackRecord* track;
    };

    void AddFlash(const CFlashRecord& f)
    {
        Add({&f, nullptr}, f.x - f.radius, f.y - f.radius, f.x + f.radius, f.y + f.radius);
    }
    void AddTrack(const CTrackRecord& t)
    {
        const double half = t.width / 2.0;
        Add({nullptr, &t}, std::min(t.x1, t.x2) - half, std::min(t.y1, t.y2) - half,
            std::max(t.x1, t.x2) + half, std::max(t.y1, t.y2) + half);
    }
    void Add(const Shape& shape, double minX, double minY, double maxX, double maxY)
    {
        if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) ||
            !std::isfinite(maxY))
            return;
        // A pad of many cells (no real pad is) is tested for every point.
        if ((maxX - minX) * (maxY - minY) > LARGE_AREA) {
            m_Large.push_back(shape);
            return;
        }
        for (std::int64_t i = Cell(minX); i <= Cell(maxX); ++i)
            for (std::int64_t j = Cell(minY); j <= Cell(maxY); ++j)
                m_Cells[Key(i, j)].push_back(shape);
    }
    static std::int64_t Cell(double v) { return static_cast<std::int64_t>(std::floor(v / CELL)); }
    static std::uint64_t Key(std::int64_t i, std::int64_t j)
    {
        return (static_cast<std::uint64_t>(i) << 32) ^ static_cast<std::uint32_t>(j);
    }

    std::unordered_map<std::uint64_t, std::vector<Shape>> m_Cells;
    std::vector<Shape> m_Large;
};

bool InSlotRow(const std::vector<const CDPoint*>& slotHoles, const CDPoint* hole)
{
    return std::binary_search(slotHoles.begin(), slotHoles.end(), hole, std::less<const CDPoint*>());
}

}  // namespace

std::size_t HolesOnPads(const COwnedList<CDrillTool>& tools, const COwnedList<CFlashRecord>& flashes,
                        const CRefList<CTrackRecord>& padTracks,
                        const std::vector<const CDPoint*>& slotHoles,
                        const COwnedList<CTrackRecord>* tracks)
{
    const CPadShapes pads(flashes, padTracks);
    static const COwnedList<CTrackRecord> noTracks;
    std::optional<CPadShapes> copper;
    if (!slotHoles.empty())
        copper.emplace(flashes, tracks ? *tracks : noTracks);
    std::size_t on = 0;
    for (const auto& tool : tools)
        for (const auto& hole : tool->holes) {
            const bool inRow = copper && InSlotRow(slotHoles, hole.get());
            on += (inRow ? copper->Contains(*hole) : pads.Contains(*hole)) ? 1 : 0;
        }
    return on;
}

bool MostHolesOnPads(std::size_t onPads, std::size_t holes)
{
    return holes > 0 && double(onPads) / double(holes) > ACCEPTED_SHARE;
}

bool PadAt(const COwnedList<CFlashRecord>& flashes, const CDPoint& p)
{
    return std::any_of(flashes.begin(), flashes.end(),
                       [&p](const auto& f) { return CountsAsPad(*f) && Hits(*f, p.x, p.y); });
}

std::vector<CDPoint> PadCentres(const COwnedList<CFlashRecord>& flashes)
{
    std::vector<CDPoint> centres;
    for (const auto& f : flashes)
        if (CountsAsPad(*f))
            centres.emplace_back(f->x, f->y);
    return centres;
}

std::size_t PadsOnPads(const std::vector<CDPoint>& pads, const COwnedList<CFlashRecord>& flashes,
                       const CDPoint& shift)
{
    const CPadIndex index(flashes);
    std::size_t on = 0;
    for (const CDPoint& p : pads)
        on += index.Hit(p.x + shift.x, p.y + shift.y) ? 1 : 0;
    return on;
}

std::size_t HoleCount(const COwnedList<CDrillTool>& tools)
{
    std::size_t count = 0;
    for (const auto& tool : tools)
        count += tool->holes.size();
    return count;
}

int AutoAlignDrills(const COwnedList<CFlashRecord>& flashes, COwnedList<CDrillTool>& tools,
                    const std::vector<const CDPoint*>& slotHoles)
{
    g_AlignEnable = 1;
    const bool onlyRows = HoleCount(tools) == slotHoles.size();
    std::vector<CDPoint> holes;
    for (const auto& tool : tools)
        for (const auto& hole : tool->holes)
            if (onlyRows || !InSlotRow(slotHoles, hole.get()))
                holes.push_back(*hole);
    const CPadIndex pads(flashes);

    bool found = false;
    CDPoint shift;
    for (std::size_t a = 0; a < holes.size() && a < ANCHOR_HOLES && !found && g_AlignEnable; ++a)
        for (const CFlashRecord* pad : pads.Pads()) {
            CDPoint candidate(pad->x - holes[a].x, pad->y - holes[a].y);
            if (ShiftMatches(holes, pads, candidate)) {
                shift = candidate;
                found = true;
                break;
            }
        }

    if (found)
        ShiftHoles(tools, shift);
    g_DrillDataSet = 1;
    return found ? 1 : 0;
}
