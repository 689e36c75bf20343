// The picks over the board's records alone: snapping, the path segment under
// a point, the selection layers a band copies, the holes a band takes.
#include "view/board_picks.h"

#include "editing/hit_tests.h"
#include "editing/path_chain_setup.h"
#include "geometry/board_orientation.h"
#include "geometry/plane_geometry.h"
#include "records/track_geometry.h"
#include "settings/work_order_dlg.h"
#include "view/board_mapping.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A selection layer is named after its source layer with this mark.
constexpr const char* kSelectionMark = "-S";
constexpr COLORREF kSelectionColour = 0xC8C8C8;

CArcD ArcOf(const CPathSegment& s)
{
    return CArcD{s.x1, s.y1, s.x2, s.y2, s.cx, s.cy, s.type == 1 ? 1 : -1};
}

// A point of the board carried onto a panel copy where it lies on the table.
CDPoint OnPanel(const CLayoutBlock& block, double x, double y)
{
    return PlacePoint(block, x, y) + block.m_Centre;
}

// The copy of `s` that a selection over `block` takes, or none when the band
// does not hold enough of it: whole when both ends are inside (an arc turned
// the way the copy turns it), for a straight segment the piece inside.
std::unique_ptr<CPathSegment> SelectedPart(const CPathSegment& s, const CLayoutBlock& block,
                                           const CBandRect& band)
{
    const CDPoint a = OnPanel(block, s.x1, s.y1), b = OnPanel(block, s.x2, s.y2);
    auto copy = std::make_unique<CPathSegment>(s);
    // The job engraves the selection whatever state the source was in.
    copy->flag = 0;
    copy->type = ArcTypeOnBlock(s.type, block);
    if (band.Holds(a) && band.Holds(b)) {
        const CDPoint c = OnPanel(block, s.cx, s.cy);
        copy->x1 = a.x;
        copy->y1 = a.y;
        copy->x2 = b.x;
        copy->y2 = b.y;
        if (copy->type != 0) {
            copy->cx = c.x;
            copy->cy = c.y;
        }
        return copy;
    }
    if (!IsStraightSegment(s.type))
        return nullptr;
    const std::optional<CBandPiece> piece = InsidePiece(CutLineByBand(band, a, b));
    if (!piece)
        return nullptr;
    copy->x1 = piece->start.x;
    copy->y1 = piece->start.y;
    copy->x2 = piece->end.x;
    copy->y2 = piece->end.y;
    return copy;
}

// Puts a selection layer right after the first layer of its name, so that
// repeated selections of one layer stay together; at the end when there is
// none yet.
void InsertSelectionLayer(COwnedList<CPathRecord>& layers, std::unique_ptr<CPathRecord> layer)
{
    auto same = std::find_if(layers.begin(), layers.end(),
                             [&](const auto& other) { return other->name == layer->name; });
    layers.insert(same == layers.end() ? same : same + 1, std::move(layer));
}

// A neighbour of a deleted line that shares an end with it takes that end
// on to the line's other end, along its own axis, so the path stays closed.
void StretchOver(CPathSegment& neighbour, const CPathSegment& gone)
{
    const CDPoint a(gone.x1, gone.y1), b(gone.x2, gone.y2);
    const bool horizontal = neighbour.y1 == neighbour.y2;
    const bool vertical = neighbour.x1 == neighbour.x2;
    for (auto [x, y] :
         {std::pair{&neighbour.x1, &neighbour.y1}, std::pair{&neighbour.x2, &neighbour.y2}}) {
        const CDPoint end(*x, *y);
        const CDPoint* to = end == a ? &b : end == b ? &a : nullptr;
        if (!to)
            continue;
        if (horizontal)
            *x = to->x;
        else if (vertical)
            *y = to->y;
    }
}

}  // namespace

std::optional<CDPoint> NearestEnd(const CBoardModel& board, const CVisibleLayers& layers,
                                  CDPoint point)
{
    int best = 100000;
    std::optional<CDPoint> nearest;
    auto consider = [&](CDPoint end) {
        const int d = static_cast<int>(Distance(end.x, end.y, point.x, point.y));
        if (d < best) {
            best = d;
            nearest = end;
        }
    };
    for (const auto& t : board.m_TrackList) {
        consider(CDPoint(t->x1, t->y1));
        consider(CDPoint(t->x2, t->y2));
    }
    for (const auto& layer : board.m_PathLayerList) {
        if ((layer->side != g_CurrentSide && layer->side != 5) || !layers.Shows(layer->name))
            continue;
        for (const auto& s : layer->items)
            if (s->type == 0) {
                consider(CDPoint(s->x1, s->y1));
                consider(CDPoint(s->x2, s->y2));
            }
    }
    return nearest;
}

bool PathSegmentHit(const CPathSegment& s, CDPoint point, double lineWidth, double arcTolerance)
{
    if (IsStraightSegment(s.type))
        return PointInTrack(PathSegmentTrack(s, lineWidth), point) != 0;
    return PointOnArc(ArcOf(s), point, arcTolerance);
}

std::optional<CPathHit> PathSegmentAt(COwnedList<CPathRecord>& layers,
                                      const PathLayerTest& editable, CDPoint point)
{
    for (auto& layer : layers) {
        if (!editable(*layer))
            continue;
        for (std::size_t i = 0; i < layer->items.size(); ++i)
            if (PathSegmentHit(*layer->items[i], point, layer->size, layer->size / 2.0))
                return CPathHit{layer.get(), i};
    }
    return std::nullopt;
}

void DeletePathHit(const CPathHit& hit, bool wholeChain, bool closeGap)
{
    auto& items = hit.layer->items;
    CPathSegment* s = items[hit.index].get();
    const bool straight = IsStraightSegment(s->type);
    std::vector<CPathSegment*> gone{s};
    if (straight && wholeChain) {
        gone = CollectChain(*hit.layer, s);
    } else if (straight && closeGap) {
        for (std::size_t n : {hit.index - 1, hit.index + 1})
            if (n < items.size())
                StretchOver(*items[n], *s);
    }
    std::erase_if(items, [&](const std::unique_ptr<CPathSegment>& item) {
        return std::find(gone.begin(), gone.end(), item.get()) != gone.end();
    });
}

bool IsSelectionLayer(const CPathRecord& layer)
{
    return layer.name.find(kSelectionMark) != std::string::npos;
}

int CopyIntoSelectionLayers(COwnedList<CPathRecord>& layers, const COwnedList<CLayoutBlock>& blocks,
                            const PathLayerTest& editable, const CBandRect& band, int depth)
{
    // The layers are listed first: the selection layers go into the same
    // list.
    std::vector<const CPathRecord*> sources;
    for (const auto& layer : layers)
        if (editable(*layer))
            sources.push_back(layer.get());
    int count = 0;
    for (const CPathRecord* source : sources) {
        auto selection = std::make_unique<CPathRecord>();
        for (const auto& block : blocks)
            for (const auto& s : source->items)
                if (auto part = SelectedPart(*s, *block, band))
                    selection->items.push_back(std::move(part));
        if (selection->items.empty())
            continue;
        count += static_cast<int>(selection->items.size());
        selection->side = source->side;
        selection->size = source->size;
        selection->depth = static_cast<float>(depth);
        selection->name = source->name + kSelectionMark;
        selection->colour = kSelectionColour;
        selection->kind = source->kind;
        selection->visible = 1;
        InsertSelectionLayer(layers, std::move(selection));
    }
    return count;
}

int DeleteHolesInBand(COwnedList<CDrillTool>& tools, const CBandRect& band,
                      const std::function<void()>& changed)
{
    int count = 0;
    for (auto tool = tools.begin(); tool != tools.end();) {
        const std::size_t before = (*tool)->holes.size();
        std::erase_if((*tool)->holes, [&](const std::unique_ptr<CDPoint>& hole) {
            return band.Holds(TruncToInt(hole->x), TruncToInt(hole->y));
        });
        count += static_cast<int>(before - (*tool)->holes.size());
        if (before != 0 && (*tool)->holes.empty())
            tool = tools.erase(tool);
        else
            ++tool;
        changed();
    }
    return count;
}
