// The tool runs: the isolation of tool 1 or 2 cut, walked, plunged and
// sorted, and the layers made of it (the isolation layer of the ordered
// walks, the PATH layer of the free row intervals that rectangle clearing
// cuts later). It calls the run's steps of scan_isolation_internal.h, the
// ordering of the paths and the cut through the necks between nets.
#include "planning/scan_isolation.h"

#include "geometry/plane_geometry.h"
#include "geometry/point.h"
#include "planning/isolation_necks.h"
#include "planning/path_ordering.h"
#include "planning/scan_isolation_internal.h"
#include "records/board_model.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/work_order_dlg.h"
#include "ui/message_dlg.h"

#include <memory>

using namespace scan_isolation_internal;

namespace {

// Pitch of the tool-2 raster (mil).
constexpr int kTool2Pitch = 3;

// Layer kinds: the PATH layer is what rectangle clearing cuts later.
constexpr int kIsolationKind = 0;
constexpr int kClearingKind = 1;

constexpr COLORREF kT1IsoColour = 0xAAAADC;
constexpr COLORREF kT2IsoColour = 0xAADCDC;
constexpr COLORREF kT1PathColour = 0xAAAA78;
constexpr COLORREF kT2PathColour = 0xAA7878;

// The isolation layer: the ordered segments as items, a new chain number
// wherever a segment does not start where the one before ended. Tool 2
// first joins each arc piece that spirals inwards to its start's radius.
std::unique_ptr<CPathRecord> IsolationLayer(CBoardModel& model, bool radialJoins, int* chain)
{
    auto layer = std::make_unique<CPathRecord>();
    int n = 0;
    CDPoint previousEnd(0.0, 0.0);
    for (auto& seg : model.m_GridPathList) {
        CGridPathSegment& s = *seg;
        if (radialJoins && s.type != 0) {
            const double d1 = DistanceF(s.x1, s.y1, s.cx, s.cy);
            const double d2 = DistanceF(s.x2, s.y2, s.cx, s.cy);
            if (d2 < d1) {
                const float mx = float(s.cx + (double(s.x1) - s.cx) * d2 / d1);
                const float my = float(s.cy + (double(s.y1) - s.cy) * d2 / d1);
                AddItem(*layer, {s.x1, s.y1}, {mx, my}, {0.0, 0.0}, 0, n);
                s.x1 = mx;
                s.y1 = my;
            }
        }
        if (CDPoint(s.x1, s.y1) != previousEnd)
            ++n;
        AddItem(*layer, {s.x1, s.y1}, {s.x2, s.y2}, {s.cx, s.cy}, s.type, n);
        previousEnd = CDPoint(s.x2, s.y2);
    }
    *chain = n;
    return layer;
}

void NameLayer(CPathRecord& layer, const char* name, COLORREF colour, float width, float depth,
               int kind)
{
    layer.size = width;
    layer.depth = depth;
    layer.side = g_CurrentSide;
    layer.name = name;
    layer.kind = kind;
    layer.colour = colour;
    layer.visible = 1;
}

}  // namespace

// One item of a layer as the generators make it (flag 0).
void AddItem(CPathRecord& layer, CDPoint start, CDPoint end, CDPoint centre, int type, int value)
{
    auto item = std::make_unique<CPathSegment>();
    item->x1 = start.x;
    item->y1 = start.y;
    item->x2 = end.x;
    item->y2 = end.y;
    item->cx = centre.x;
    item->cy = centre.y;
    item->type = type;
    item->value = value;
    layer.items.push_back(std::move(item));
}

int AppendRowIntervals(const CBoardModel& model, CPathRecord& layer, int chain)
{
    for (const auto& row : model.m_RowList)
        for (const auto& in : row->intervals)
            AddItem(layer, {in->x1, in->y1}, {in->x2, in->y2}, {0.0, 0.0}, 0, chain++);
    return chain;
}

int CalcIsolationTool(CBoardModel& model, int tool, int extra, float width, float depth,
                      int t1Pitch, const CPlanningHooks& hooks)
{
    const bool first = tool == 1;
    CRunSettings run;
    run.offset = float(extra) + width;
    run.linkEnds = first;
    run.dropPointLines = true;
    model.m_GridStep = first ? t1Pitch : kTool2Pitch;
    if (model.m_GridStep <= 0)
        return 0;
    {
        CCalculating calculating;
        CMessageDlg notice;
        if (!CutToolRaster(model, run, hooks, notice))
            return 0;
        WalkAndPlunge(model, run, hooks, notice, false);
        FinishRun(model, hooks);
        notice.ShowId(IDS_SORTING_ISOLATION);
        CRunCopper copper(model);
        SortIsolationPaths(model.m_GridPathList, model.m_GridStep, RasterCornerTest(model),
                           ReachTest(copper, run.offset));
        CutIsolationNecks(model, copper.Get(), run.offset, model.m_GridStep, width);
    }

    int chain = 0;
    auto iso = IsolationLayer(model, !first, &chain);
    NameLayer(*iso, first ? "T1ISO" : "T2ISO", first ? kT1IsoColour : kT2IsoColour, width, depth,
              kIsolationKind);
    auto path = std::make_unique<CPathRecord>();
    AppendRowIntervals(model, *path, chain);
    NameLayer(*path, first ? "T1PATH" : "T2PATH", first ? kT1PathColour : kT2PathColour, width,
              depth, kClearingKind);
    auto& layers = model.m_PathLayerList;
    if (first)
        AddHead(layers, std::move(iso));
    else
        AddTail(layers, std::move(iso));
    AddHead(layers, std::move(path));
    return 1;
}
