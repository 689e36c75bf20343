// The polarity of a Gerber layer: clear shapes take away what the layer
// drew before them, and at a file's end its dark areas are cut by the clear
// shapes after them, united where they overlap and filled. Members of the
// layer reader (gerber_reader_internal.h); the fill of an area's piece is
// the reader's own (gerber_reader.cpp).
#include "import/gerber_reader_internal.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace gerber_reader_internal {

// No clear shape pending, no area to fill, and the records drawn from
// here on are the ones the next clear shapes may take.
void CLayerReader::ResetPolarityState()
{
    m_ClearNow = false;
    m_Areas.clear();
    m_ClearRings.clear();
    m_ClearBoxes.clear();
    m_ClearStretch.clear();
    m_StretchStart = 0;
    m_Stretch = 0;
    m_FileTracks = m_TracksIndexed = m_Model.m_TrackList.size();
    m_HeadsIndexed = m_Pads.Heads();
    m_TailsIndexed = m_Pads.Tails();
    m_DarkRecords.clear();
    m_DarkGrid = CCellGrid(kDarkCell);
    m_Dead.clear();
}

void CLayerReader::Polarity(bool clear)
{
    // What a clear stretch took away is settled before anything dark
    // is drawn over it again.
    if (m_ClearNow && !clear)
        ApplyClearShapes();
    m_ClearNow = clear;
}

void CLayerReader::AddArea(CAreaSet&& area)
{
    if (area.Empty())
        return;
    if (!m_ClearNow) {
        m_Areas.push_back({std::move(area), m_Stretch});
        return;
    }
    for (CRing& ring : area.Rings())
        AddClearRing(std::move(ring));
}

// A ring of a clear shape: counter-clockwise, or a hole of one that
// came as an area.
void CLayerReader::AddClearRing(CRing&& ring)
{
    CAreaBox box;
    for (const CDPoint& p : ring)
        box.Add({p.x, p.y, p.x, p.y});
    if (box.Empty() || !(std::fabs(box.minX) <= CAreaSet::kMaxCoordinate &&
                         std::fabs(box.maxX) <= CAreaSet::kMaxCoordinate &&
                         std::fabs(box.minY) <= CAreaSet::kMaxCoordinate &&
                         std::fabs(box.maxY) <= CAreaSet::kMaxCoordinate))
        return;
    m_ClearRings.push_back(std::move(ring));
    m_ClearBoxes.push_back(box);
    m_ClearStretch.push_back(m_Stretch);
}

// The records of the file drawn since the last clear shapes, in the
// index the clear shapes search.
void CLayerReader::IndexDarkRecords()
{
    auto& tracks = m_Model.m_TrackList;
    for (; m_TracksIndexed < tracks.size(); ++m_TracksIndexed) {
        CTrackRecord* t = tracks[m_TracksIndexed].get();
        CAreaBox box;
        if (t->type == 8) {
            const double r = double(t->width) + t->arcHalfWidth;
            box = {t->x1 - r, t->y1 - r, t->x1 + r, t->y1 + r};
        } else {
            const double half = std::fabs(double(t->width)) / 2;
            box = {std::min<double>(t->x1, t->x2) - half, std::min<double>(t->y1, t->y2) - half,
                   std::max<double>(t->x1, t->x2) + half, std::max<double>(t->y1, t->y2) + half};
        }
        AddDarkRecord({t, nullptr, box});
    }
    auto indexPad = [&](CFlashRecord* f) {
        const double r = f->radius;
        AddDarkRecord({nullptr, f, {f->x - r, f->y - r, f->x + r, f->y + r}});
    };
    for (; m_HeadsIndexed < m_Pads.Heads(); ++m_HeadsIndexed)
        indexPad(m_Pads.Head(m_HeadsIndexed));
    for (; m_TailsIndexed < m_Pads.Tails(); ++m_TailsIndexed)
        indexPad(m_Pads.Tail(m_TailsIndexed));
}

void CLayerReader::AddDarkRecord(const CDarkRecord& record)
{
    const CAreaBox& b = record.box;
    if (!(b.minX <= b.maxX && b.minY <= b.maxY))
        return;  // not a number: no clear shape can find it
    m_DarkGrid.Add(b.minX, b.minY, b.maxX, b.maxY, m_DarkRecords.size());
    m_DarkRecords.push_back(record);
}

// The copper of a record as a ring; false for one that has none of its
// own (an arc's record, whose chords follow it; a stroke of no width).
bool CLayerReader::RingOf(const CDarkRecord& r, CRing& ring)
{
    if (r.pad) {
        ring = CircleRing({r.pad->x, r.pad->y}, r.pad->radius);
        return r.pad->radius > 0;
    }
    const CTrackRecord& t = *r.track;
    if (t.type == 8 || !(t.width > 0))
        return false;
    ring = t.type == 1 ? SquareStrokeRing({t.x1, t.y1}, {t.x2, t.y2}, t.width / 2.0)
                       : RoundStrokeRing({t.x1, t.y1}, {t.x2, t.y2}, t.width / 2.0);
    return true;
}

// Ends a stretch of clear shapes: the records they meet become an area
// that this stretch and the later ones cut.
void CLayerReader::ApplyClearShapes()
{
    if (m_StretchStart == m_ClearRings.size())
        return;
    IndexDarkRecords();
    CCellGrid stretchGrid(kDarkCell);
    for (std::size_t i = m_StretchStart; i < m_ClearBoxes.size(); ++i) {
        const CAreaBox& b = m_ClearBoxes[i];
        stretchGrid.Add(b.minX, b.minY, b.maxX, b.maxY, i);
    }
    std::vector<CRing> darkRings;
    std::vector<std::size_t> found, near;
    for (std::size_t i = m_StretchStart; i < m_ClearBoxes.size(); ++i) {
        const CAreaBox& b = m_ClearBoxes[i];
        m_DarkGrid.Find(b.minX, b.minY, b.maxX, b.maxY, found);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (std::size_t i : found) {
        const CDarkRecord& r = m_DarkRecords[i];
        const void* key = r.pad ? static_cast<const void*>(r.pad) : r.track;
        near.clear();
        stretchGrid.Find(r.box.minX, r.box.minY, r.box.maxX, r.box.maxY, near);
        if (m_Dead.count(key) ||
            std::none_of(near.begin(), near.end(), [&](std::size_t k) { return m_ClearBoxes[k].Meets(r.box); }))
            continue;
        CRing ring;
        if (RingOf(r, ring))
            darkRings.push_back(std::move(ring));
        // A stroke of no width draws nothing a clear shape could cut.
        if (r.pad || r.track->type == 8 || r.track->width > 0)
            m_Dead.insert(key);
    }
    CAreaSet taken;
    taken.AddRings(darkRings);
    if (!taken.Empty())
        m_Areas.push_back({std::move(taken), m_Stretch});
    ++m_Stretch;
    m_StretchStart = m_ClearRings.size();
}

// The areas of the file in groups whose boxes overlap, one step
// leading to the next (boxes that only touch do not): each group in the
// order its first area was drawn.
std::vector<std::vector<std::size_t>> CLayerReader::OverlappingAreas() const
{
    std::vector<CAreaBox> boxes;
    boxes.reserve(m_Areas.size());
    for (const CDarkArea& a : m_Areas)
        boxes.push_back(a.area.Box());
    return OverlappingBoxGroups(boxes, kAreaCell);
}

// The end of a file: its last clear shapes are applied, its areas cut,
// united and filled, and the records they took the place of dropped.
void CLayerReader::FinishFile()
{
    ApplyClearShapes();
    m_ClearNow = false;
    if (!m_Areas.empty()) {
        CCellGrid clearGrid(kDarkCell);
        for (std::size_t i = 0; i < m_ClearBoxes.size(); ++i) {
            const CAreaBox& b = m_ClearBoxes[i];
            clearGrid.Add(b.minX, b.minY, b.maxX, b.maxY, i);
        }
        std::vector<std::size_t> near;
        std::vector<CRing> cut;
        for (CDarkArea& a : m_Areas) {
            const CAreaBox& box = a.area.Box();
            near.clear();
            clearGrid.Find(box.minX, box.minY, box.maxX, box.maxY, near);
            std::sort(near.begin(), near.end());
            near.erase(std::unique(near.begin(), near.end()), near.end());
            cut.clear();
            for (std::size_t i : near)
                if (m_ClearStretch[i] >= a.stretch && m_ClearBoxes[i].Meets(box))
                    cut.push_back(m_ClearRings[i]);
            if (!cut.empty()) {
                CAreaSet clear;
                clear.AddRings(cut);
                a.area.Subtract(clear);
            }
        }
        // Areas that overlap are united, so that a pour drawn in
        // overlapping pieces is one area with one fill; the rest are
        // filled each on its own, and areas that only abut meet on the
        // edge they share. (A union of every area of a file would cost
        // the clipping library far more than the fills on a board of
        // thousands of abutting regions.)
        // One contour for all the fills keeps its working lists.
        CContour contour;
        for (const std::vector<std::size_t>& group : OverlappingAreas()) {
            const CAreaSet* filled = &m_Areas[group.front()].area;
            CAreaSet united;
            if (group.size() > 1) {
                std::vector<const CAreaSet*> others;
                for (std::size_t i : group)
                    others.push_back(&m_Areas[i].area);
                united.Unite(others);
                filled = &united;
            }
            filled->ForEachPiece([&](const CAreaSet& piece) { Fill(contour, true, &piece); });
        }
    }
    if (!m_Dead.empty()) {
        auto dead = [&](const void* record) { return m_Dead.count(record) != 0; };
        auto& tracks = m_Model.m_TrackList;
        tracks.erase(std::remove_if(tracks.begin() + std::ptrdiff_t(m_FileTracks), tracks.end(),
                                    [&](const std::unique_ptr<CTrackRecord>& t) { return dead(t.get()); }),
                     tracks.end());
        std::erase_if(m_Model.m_TrackRefList, dead);
        m_Pads.RemoveIf(dead);
    }
    ResetPolarityState();
}

}  // namespace gerber_reader_internal
