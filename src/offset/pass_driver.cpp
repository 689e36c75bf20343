// The isolation pass driver.
#include "offset/pass_driver.h"

#include "offset/arc_families.h"
#include "offset/box_grid.h"
#include "offset/buried_pieces.h"
#include "offset/copper_clip.h"
#include "offset/duplicate_paths.h"
#include "offset/grouping.h"
#include "offset/offset_constants.h"
#include "offset/offset_pieces.h"
#include "offset/removal_passes.h"
#include "offset/trimming.h"
#include "platform/message_pump.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "platform/work_pool.h"
#include "records/board_model.h"
#include "resource_ids.h"
#include "ui/message_dlg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_set>

namespace {

using CPassList = CRefList<CIsoGroup>;

// The copper records of the working side that share an arc's id word: the
// chords and end pads of an arc share the arc record's id. They are looked
// for at the first arc asked about, among the records as they are then.
class CArcRecords {
public:
    CArcRecords(CBoardModel& model, const CRefList<CIsoElement>& sources)
        : m_Model(model), m_Sources(sources)
    {
    }
    template <class F>
    void ForId(std::int32_t id, F f)
    {
        if (!m_Made)
            Make();
        auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
        auto visit = [&](const auto& list) {
            auto [from, to] = std::equal_range(list.begin(), list.end(), std::pair(id, nullptr), byId);
            for (auto it = from; it != to; ++it)
                f(it->second->groupNo, it->second->used);
        };
        visit(m_Tracks);
        visit(m_Flashes);
    }

private:
    CBoardModel& m_Model;
    const CRefList<CIsoElement>& m_Sources;
    bool m_Made = false;
    std::vector<std::pair<std::int32_t, CTrackRecord*>> m_Tracks;
    std::vector<std::pair<std::int32_t, CFlashRecord*>> m_Flashes;

    void Make()
    {
        m_Made = true;
        std::vector<std::int32_t> arcs;
        for (const CIsoElement* e : m_Sources)
            if (e->Kind == ISO_ARC && e->Origin)
                arcs.push_back(static_cast<const CTrackRecord*>(e->Origin)->recordNo);
        std::sort(arcs.begin(), arcs.end());
        auto isArc = [&](std::int32_t id) { return std::binary_search(arcs.begin(), arcs.end(), id); };
        for (auto& t : m_Model.m_TrackList)
            if (isArc(t->recordNo))
                m_Tracks.emplace_back(t->recordNo, t.get());
        for (auto& f : m_Model.m_FlashList)
            if (isArc(f->recordNo))
                m_Flashes.emplace_back(f->recordNo, f.get());
        auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(m_Tracks.begin(), m_Tracks.end(), byId);
        std::stable_sort(m_Flashes.begin(), m_Flashes.end(), byId);
    }
};

CTrackRecord* TrackOf(const CIsoElement& e)
{
    return static_cast<CTrackRecord*>(const_cast<void*>(e.Origin));
}

CFlashRecord* FlashOf(const CIsoElement& e)
{
    return static_cast<CFlashRecord*>(const_cast<void*>(e.Origin));
}

// The group number into the copper record an element was made from; an
// arc's chords and end pads, which the grid cuts in its place, take it too.
void WriteGroupId(const CIsoElement& e, int groupNo, CArcRecords& arcs)
{
    if (!e.Origin)
        return;
    if (e.Kind == ISO_CIRCLE) {
        FlashOf(e)->groupNo = groupNo;
        return;
    }
    CTrackRecord* track = TrackOf(e);
    track->groupNo = groupNo;
    if (e.Kind == ISO_ARC)
        arcs.ForId(track->recordNo, [&](std::int32_t& group, std::uint8_t&) { group = groupNo; });
}

// The numbers of GroupNumbers into the records, group after group as the
// flood's groups write them, so that copper shared by two groups keeps the
// later one's.
void WriteGroupIds(const CRefList<CIsoElement>& sources, const std::vector<std::int32_t>& numbers,
                   CArcRecords& arcs)
{
    // Numbers run from 1 without a gap: the elements are laid out by number.
    const std::int32_t groups = numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
    std::vector<std::uint32_t> first(std::size_t(groups) + 2, 0);
    for (std::int32_t g : numbers)
        ++first[std::size_t(g) + 1];
    for (std::size_t g = 1; g < first.size(); ++g)
        first[g] += first[g - 1];
    std::vector<std::uint32_t> order(sources.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[first[std::size_t(numbers[i])]++] = i;
    for (std::uint32_t i : order)
        WriteGroupId(*sources[i], numbers[i], arcs);
}

// Whether more than ISO_EXACT_PAIR_LIMIT pairs of the round ends of the
// group's sources (a stroke's two ends, a pad, an arc's two ends) lie
// within reach of each other. Trimming cuts an arc at every arc it crosses:
// round ends crowded by the dozen, as strokes laid side by side to fill an
// area have them, cost it millions of tests; strokes that only cross (a
// hatched pour) are cut quickly.
bool DenseGroup(const CIsoGroup& g, float d)
{
    const double reach = d / 2.0 + offset::kEndJoinSlack / 2.0 + 0.1;
    std::vector<CBox> ends;
    ends.reserve(2 * g.Sources.size());
    auto add = [&](const CDPoint& c, double radius) {
        const double r = std::max(radius, 0.0) + reach;
        ends.push_back(CBox{c.x - r, c.y - r, c.x + r, c.y + r});
    };
    for (const CIsoElement* e : g.Sources) {
        if (e->Kind == ISO_LINE) {
            add(e->Pt0, e->Radius / 2.0);
            add(e->Pt1, e->Radius / 2.0);
        } else if (e->Kind == ISO_CIRCLE) {
            add(e->Pt0, e->Radius);
        } else if (e->Kind == ISO_ARC) {
            add(e->Pt1, e->HalfWidth);
            add(e->Pt2, e->HalfWidth);
        }
    }
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < ends.size(); ++i)
        for (std::size_t j = i + 1; j < ends.size(); ++j)
            if (ends[i].Meets(ends[j]) && ++pairs > ISO_EXACT_PAIR_LIMIT)
                return true;
    return false;
}

// The groups the grid takes: too many sources, or too dense for trimming.
using CGridGroups = std::unordered_set<const CIsoGroup*>;
CGridGroups GridGroups(const CPassList& groups, float d)
{
    CGridGroups grid;
    for (const CIsoGroup* g : groups)
        if (g->Sources.size() >= ISO_EXACT_GROUP_LIMIT || DenseGroup(*g, d))
            grid.insert(g);
    return grid;
}

// The grid's groups by number, judged as GridGroups judges the groups of
// the elements that GroupNumbers numbered alike.
std::vector<char> GridNumbers(const CRefList<CIsoElement>& sources,
                              const std::vector<std::int32_t>& numbers, float d)
{
    const std::size_t count = numbers.empty() ? 0 : std::size_t(*std::max_element(numbers.begin(), numbers.end()));
    std::vector<std::size_t> sizes(count + 1, 0);
    for (std::int32_t g : numbers)
        ++sizes[std::size_t(g)];
    std::vector<CIsoGroup> small(count + 1);
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sizes[std::size_t(numbers[i])] < ISO_EXACT_GROUP_LIMIT)
            small[std::size_t(numbers[i])].Sources.push_back(sources[i]);
    std::vector<char> grid(count + 1, 0);
    RunInPieces(count + 1, 64, [&](std::size_t from, std::size_t to) {
        for (std::size_t g = std::max<std::size_t>(from, 1); g < to; ++g)
            grid[g] = sizes[g] >= ISO_EXACT_GROUP_LIMIT || DenseGroup(small[g], d);
    });
    return grid;
}

// Marks the copper of `elements` for the first grid pass, an arc's chords
// and end pads with it, and no other.
template <class Elements>
void MarkCopper(CBoardModel& model, const Elements& elements, CArcRecords& arcs)
{
    for (auto& t : model.m_TrackList)
        t->used = 0;
    for (auto& f : model.m_FlashList)
        f->used = 0;
    elements([&](const CIsoElement& e) {
        if (!e.Origin)
            return;
        if (e.Kind == ISO_ARC)
            arcs.ForId(TrackOf(e)->recordNo, [](std::int32_t&, std::uint8_t& used) { used = 1; });
        else if (e.Kind == ISO_CIRCLE)
            FlashOf(e)->used = 1;
        else
            TrackOf(e)->used = 1;
    });
}

// The round ends of the lines of the grid's groups become marked pads of
// their groups at the head of the pad list, which are returned so they can
// go again.
std::vector<CFlashRecord*> MakeCaps(CBoardModel& model, const CPassList& groups,
                                    const CGridGroups& large)
{
    COwnedList<CFlashRecord> caps;
    for (const CIsoGroup* g : groups) {
        if (!large.count(g))
            continue;
        for (const CIsoElement* e : g->Sources) {
            if (!e->Origin || e->Kind != ISO_LINE)
                continue;
            const CTrackRecord* t = TrackOf(*e);
            if (!(t->width > 0.0f))
                continue;
            for (int end = 0; end < 2; ++end) {
                auto cap = std::make_unique<CFlashRecord>();
                cap->x = end == 0 ? t->x1 : t->x2;
                cap->y = end == 0 ? t->y1 : t->y2;
                cap->radius = t->width / 2.0f;
                cap->used = 1;
                cap->groupNo = t->groupNo;
                cap->recordNo = t->recordNo;
                caps.push_back(std::move(cap));
            }
        }
    }
    // Each cap goes to the head in turn: the last made comes first.
    std::vector<CFlashRecord*> made;
    for (const auto& c : caps)
        made.push_back(c.get());
    std::reverse(caps.begin(), caps.end());
    auto& pads = model.m_FlashList;
    pads.insert(pads.begin(), std::make_move_iterator(caps.begin()),
                std::make_move_iterator(caps.end()));
    return made;
}

void RemoveCaps(CBoardModel& model, std::size_t count)
{
    auto& pads = model.m_FlashList;
    pads.erase(pads.begin(), pads.begin() + std::ptrdiff_t(std::min(count, pads.size())));
}

}  // namespace

void OffsetSource(CIsoElementPool& pool, CIsoGroup& group, CIsoElement& e, float d)
{
    switch (e.Kind) {
    case ISO_LINE:
        OffsetLineTrack(pool, group.Pieces, e, d, 0, 0);
        break;
    case ISO_ARC:
        OffsetArcTrack(pool, group.Pieces, e, d, 0);
        break;
    case ISO_CIRCLE:
        OffsetCircle(pool, group.Pieces, e, d, 0);
        break;
    case ISO_RECT:
        OffsetRectangle(pool, group.Pieces, e, d, 0);
        break;
    default:
        break;
    }
}

void FinishExactGroup(CIsoElementPool& pool, CIsoGroup& group, float d, CMessageDlg* notice)
{
    ComposeArcs(pool, group.Pieces);
    DropBuriedPieces(pool, group.Sources, group.Pieces, d);
    if (notice)
        notice->ShowF("TRIM %d", 0);
    TrimGroup(pool, group.Pieces);
    if (notice)
        notice->ShowF("REMOVE %d", 0);
    RemoveLinePieces(pool, group.Sources, group.Pieces, d, 1);
    RemoveArcPieces(pool, group.Sources, group.Pieces, d, 1);
    RemoveCirclePieces(pool, group.Sources, group.Pieces, d, 1);
    RemoveRectPieces(pool, group.Sources, group.Pieces, d, 1);
    ClipPiecesToCopper(pool, group.Sources, group.Pieces, d);
}

CIsoPassTable BuildPassTable(const CIsoToolSettings& tools)
{
    CIsoPassTable table;
    const float t1 = tools.tool1Size, t2 = tools.tool2Size, t3 = tools.tool3Size;
    const std::array<float, 7> first = {
        t1, 2.0f * t1, tools.tool1Check != 0 ? tools.tool1Size2 : 3.0f * t1,
        t2 + 1.0f, 2.0f * t2, t3 + 1.0f, 2.0f * t3};
    const std::array<const char*, 7> names = {"T1ISO", "T1MIL", "T1MIL", "T2ISO",
                                              "T2MIL", "T3ISO", "T3MIL"};
    for (std::size_t i = 0; i < first.size(); ++i) {
        table.distance[i] = first[i];
        table.tool[i] = names[i];
    }
    for (int i = 7; i < ISO_PASS_TABLE; ++i) {
        table.distance[i] = float(table.distance[i - 1] + 1.5 * t3);
        table.tool[i] = "T3MIL";
    }
    return table;
}

int IsoPassDriver(CBoardModel& model, const CIsoToolSettings& tools, int side,
                  const CIsoPassHooks& hooks)
{
    const CIsoPassTable table = BuildPassTable(tools);
    const float d0 = table.distance[0];
    const int passes = std::clamp(tools.isoLayer, 1, ISO_MAX_PASSES);
    std::array<CPassList, ISO_MAX_PASSES> passList;
    auto& pool = model.m_IsoElements;
    CMessageDlg notice;

    notice.ShowF("偏移資料產生 ");
    for (CIsoElement* e : model.m_IsoSources)
        if (e->Kind == ISO_LINE)
            ComputeSegmentNormal(*e, d0);

    notice.ShowF("群組資料 ");
    CArcRecords arcs(model, model.m_IsoSources);
    // The later passes all cut all the copper, each at its own distance:
    // they depend neither on one another nor on the exact groups or the
    // first pass, whose marks they do not read and whose caps they leave
    // out, only on the group numbers in the records. Those are found on
    // every thread first (which copper is one group does not depend on the
    // order the flood finds it in), and the first pass's marks with them,
    // so that the passes run beside the flood, which finds each group's
    // members in order, the exact groups and the first pass; nothing writes
    // the records until they are finished. Should the flood ever number an
    // element or judge a group otherwise, the passes are dropped and start
    // after it, as they would with nothing written beforehand. With one
    // thread they wait for the first pass, which would otherwise share it.
    const std::vector<float> later(table.distance + 1, table.distance + passes);
    const bool sideBySide = hooks.startGridPasses && passes > 2 && WorkerThreads() > 1;
    CIsoPassHooks::CFinishPasses finishLater;
    const CRefList<CIsoElement> numbered = sideBySide ? model.m_IsoSources : CRefList<CIsoElement>{};
    std::vector<std::int32_t> numbers;
    std::vector<char> gridNumbers;
    if (sideBySide) {
        numbers = GroupNumbers(numbered, d0);
        PumpMessages();
        WriteGroupIds(numbered, numbers, arcs);
        gridNumbers = GridNumbers(numbered, numbers, d0);
        MarkCopper(model, [&](const auto& mark) {
            for (std::size_t i = 0; i < numbered.size(); ++i)
                if (gridNumbers[std::size_t(numbers[i])])
                    mark(*numbered[i]);
        }, arcs);
        finishLater = hooks.startGridPasses(later, 0);
        // The window is served between the numbers and the flood, neither
        // of which stops for it.
        PumpMessages();
    }

    CPassList grouping;
    BuildGroups(model, model.m_IsoSources, grouping, d0, 0);
    for (std::size_t i = 0; finishLater && i < numbered.size(); ++i)
        if (numbered[i]->GroupNo[0] != numbers[i])
            finishLater = nullptr;
    char title[64];
    std::snprintf(title, sizeof title, "Count:%ld Group:%ld", long(model.m_IsoSources.size()),
                  long(model.m_IsoGroupCount));
    g_StatusText = title;
    if (hooks.setTitle)
        hooks.setTitle(title);

    const CGridGroups large = GridGroups(grouping, d0);
    for (const CIsoGroup* g : grouping)
        if (finishLater && bool(gridNumbers[std::size_t(g->GroupNo)]) != bool(large.count(g)))
            finishLater = nullptr;
    // Numbers and marks written beforehand are the flood's own.
    const bool written = bool(finishLater);
    for (CIsoGroup* g : grouping) {
        const bool exact = !large.count(g);
        CIsoGroup* n = exact ? model.AddGroup(g->GroupNo) : nullptr;
        if (n)
            passList[0].push_back(n);
        for (CIsoElement* e : g->Sources) {
            if (!written)
                WriteGroupId(*e, g->GroupNo, arcs);
            if (!n)
                continue;
            n->Sources.push_back(e);
            OffsetSource(pool, *n, *e, d0);
        }
    }

    if (!written)
        MarkCopper(model, [&](const auto& mark) {
            for (const CIsoGroup* g : grouping)
                if (large.count(g))
                    for (const CIsoElement* e : g->Sources)
                        mark(*e);
        }, arcs);
    const std::size_t caps = MakeCaps(model, grouping, large).size();
    if (sideBySide && !finishLater)
        finishLater = hooks.startGridPasses(later, caps);
    notice.ShowF("合成圓弧資料 ");
    for (CIsoGroup* n : passList[0])
        FinishExactGroup(pool, *n, d0, &notice);

    // A cancelled grid pass ends the calculation: what the passes made so
    // far stays in the engine's lists until the next clear, no layer is made.
    // With no copper marked the grid would make nothing; its group is
    // made all the same, empty.
    auto gridPass = [&](float d, CPassList& list, bool anyMarked) {
        model.m_GridPathList.clear();
        if (anyMarked && (!hooks.gridPass || !hooks.gridPass(d))) {
            model.m_GridPathList.clear();
            return false;
        }
        CIsoGroup* g = model.AddGroup(0);
        list.push_back(g);
        GridSegmentsToPieces(pool, model.m_GridPathList, *g);
        return true;
    };

    const bool anyLarge = !large.empty();
    const bool largeDone = gridPass(d0, passList[0], anyLarge);
    RemoveCaps(model, caps);

    // The grouping result has served: its groups only referred to sources.
    const std::unordered_set<const CIsoGroup*> served(grouping.begin(), grouping.end());
    auto& owned = model.m_IsoGroups;
    owned.erase(std::remove_if(owned.begin(), owned.end(),
                               [&](const auto& g) { return served.count(g.get()) != 0; }),
                owned.end());
    if (!largeDone)
        return 0;

    auto markAll = [&] {
        for (auto& t : model.m_TrackList)
            t->used = 1;
        for (auto& f : model.m_FlashList)
            f->used = 1;
    };
    if (hooks.startGridPasses && passes > 2) {
        if (!finishLater) {
            markAll();
            finishLater = hooks.startGridPasses(later, 0);
        }
        std::vector<COwnedList<CGridPathSegment>> made;
        model.m_GridPathList.clear();
        const int finished = finishLater(made);
        finishLater = nullptr;
        markAll();
        if (!finished)
            return 0;
        for (int i = 1; i < passes; ++i) {
            model.m_GridPathList = std::move(made[std::size_t(i - 1)]);
            CIsoGroup* g = model.AddGroup(0);
            passList[std::size_t(i)].push_back(g);
            GridSegmentsToPieces(pool, model.m_GridPathList, *g);
        }
    } else {
        markAll();
        for (int i = 1; i < passes; ++i)
            if (!gridPass(table.distance[i], passList[std::size_t(i)], true))
                return 0;
    }

    // The one group of a later pass.
    auto pieces = [&](int pass) -> CRefList<CIsoElement>& {
        return passList[std::size_t(pass)].front()->Pieces;
    };
    // Every exact group against the second tool-1 pass: the groups' pieces
    // one after another are one reference walked in the same order.
    if (tools.tool1Check != 0 && passes >= 3) {
        CRefList<CIsoElement> firstPass;
        for (const CIsoGroup* g : passList[0])
            firstPass.insert(firstPass.end(), g->Pieces.begin(), g->Pieces.end());
        DeleteDuplicatePaths(pool, pieces(2), firstPass, d0, 1);
    }
    if (tools.keepDuplicates == 0) {
        notice.ShowId(IDS_REMOVING_DUPLICATES);
        if (passes >= 4) {
            const float dist = table.distance[3] - d0;
            DeleteDuplicatePaths(pool, pieces(1), pieces(3), dist, 1);
            if (tools.tool1Check == 0)
                DeleteDuplicatePaths(pool, pieces(2), pieces(3), dist, 1);
        }
        if (passes >= 6)
            DeleteDuplicatePaths(pool, pieces(4), pieces(5), table.distance[5] - table.distance[3],
                                 1);
        auto merge = [&](int from, int into) {
            if (from >= passes)
                return;
            auto& to = passList[std::size_t(into)];
            auto& moved = passList[std::size_t(from)];
            to.insert(to.end(), moved.begin(), moved.end());
            moved.clear();
        };
        merge(1, 0);
        if (tools.tool1Check == 0)
            merge(2, 0);
        merge(4, 3);
    }

    notice.ShowId(IDS_GENERATING_ENGRAVING);
    for (int i = 0; i < passes; ++i) {
        for (const CIsoGroup* g : passList[std::size_t(i)])
            for (const CIsoElement* p : g->Pieces)
                AppendPieceSegment(*p, CPieceCut::PassLayer, model.m_GridPathList);
        if (i == 0 && hooks.cutThroughNecks)
            hooks.cutThroughNecks(d0);
        if (hooks.sortSegments)
            hooks.sortSegments();
        const CPassLayerStyle style = PassLayerStyle(table.tool[i], i, tools);
        model.m_PathLayerList.push_back(LayerFromSegments(style, side, model.m_GridPathList));
    }
    return 1;
}
