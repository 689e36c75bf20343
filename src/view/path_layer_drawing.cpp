// The document's path layers: with their editing states at the board's own
// place (edit and path stages), once per panel copy (layout and machining
// stages), and the partial-selection copies ("-S") of the working side.
#include "view/segment_shapes.h"

#include "settings/work_order_dlg.h"
#include "settings/layer_dlg.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr float kPi = 3.1415925f;
constexpr COLORREF kDim = RGB(30, 30, 30);
constexpr COLORREF kMarkGreen = RGB(100, 200, 50);
constexpr COLORREF kGrey150 = RGB(150, 150, 150);
constexpr COLORREF kGrey124 = RGB(124, 124, 124);
constexpr COLORREF kLightRed = RGB(255, 124, 124);

// Layers are drawn in three passes, in this order. Pass A takes the layers of the working side,
// plus side 5, that the layer settings show. Passes B and C each take side-5 layers without
// "ROUTE" in the name, split by bit 2 of kind. A side-5 layer can therefore be drawn in A and
// again in B or C, and the later pass paints over the earlier one.
enum class Pass { A, B, C };

bool HasRoute(const std::string& name) { return name.find("ROUTE") != std::string::npos; }

bool InPass(const CDrawContext& ctx, const CPathRecord& layer, Pass pass)
{
    switch (pass) {
    case Pass::A:
        return (layer.side == g_CurrentSide || layer.side == 5) &&
               ctx.layers.Shows(layer.name);
    case Pass::B:
        return layer.side == 5 && !HasRoute(layer.name) && (layer.kind & 2) != 0;
    case Pass::C:
        return layer.side == 5 && !HasRoute(layer.name) && (layer.kind & 2) == 0;
    }
    return false;
}

// The pen is as wide as the layer's tool size, in pixels at the current scale, when the caller
// asks for it or the solid-line view is on. Otherwise it is a one-pixel hairline.
int PenWidth(const CBoardMapping& map, const CPathRecord& layer, bool toolWidth)
{
    if (toolWidth || g_SolidLineView)
        return PenPixels(layer.size, map.scale);
    return 1;
}

void SegmentLine(const CBoardMapping& map, CShapeBatch& batch, const CPathSegment& s,
                 const CLayoutBlock* block)
{
    batch.ClippedLine(MapPoint(map, block, s.x1, s.y1), MapPoint(map, block, s.x2, s.y2));
}

// A whole arc through the clipped arc, as the later passes draw it.
void WholeArc(const CBoardMapping& map, CShapeBatch& batch, const CPathSegment& s,
              const CLayoutBlock* block)
{
    // The radius is taken from the start point, and the bounding square spans centre ± radius.
    // Type 1 swaps the end points and a mirroring block swaps them again, so a type-1 arc in a
    // mirrored copy keeps its original order.
    double r = std::hypot(s.x1 - s.cx, s.y1 - s.cy);
    POINT lo = MapPoint(map, block, s.cx - r, s.cy - r);
    POINT hi = MapPoint(map, block, s.cx + r, s.cy + r);
    POINT start = MapPoint(map, block, s.x1, s.y1);
    POINT end = MapPoint(map, block, s.x2, s.y2);
    if (s.type == 1)
        std::swap(start, end);
    if (block && BlockMirrors(*block))
        std::swap(start, end);
    batch.ClippedArc(lo.x, lo.y, hi.x, hi.y, start.x, start.y, end.x, end.y);
}

}  // namespace

// Approximates the arc with chords of at most `step` radians. Type 1 runs from its start to its
// end in rising angle; other types run from their end to their start. Both angles are brought into
// [0, 2*kPi), and if the end angle does not exceed the start by more than 0.0001 a full turn is
// added, so equal end points give a whole circle. Example, increasing with aP=0.1, aQ=1.0, step
// 0.4: chords 1.0→0.6 and 0.6→0.2, then the closing chord 0.1→0.2 covers the remainder.
void DrawChordArc(const CBoardMapping& map, CShapeBatch& batch, const CPathSegment& s, float step,
                  const CLayoutBlock* block)
{
    double r = std::hypot(s.x1 - s.cx, s.y1 - s.cy);
    bool increasing = s.type == 1;
    double px = increasing ? s.x1 : s.x2, py = increasing ? s.y1 : s.y2;
    double qx = increasing ? s.x2 : s.x1, qy = increasing ? s.y2 : s.y1;
    float aP = static_cast<float>(std::atan2(py - s.cy, px - s.cx));
    float aQ = static_cast<float>(std::atan2(qy - s.cy, qx - s.cx));
    if (aP < 0)
        aP += 2 * kPi;
    if (aQ < 0)
        aQ += 2 * kPi;
    if (aQ - aP <= 0.0001f)
        aQ += 2 * kPi;
    auto chord = [&](float a, float b) {
        POINT u = MapPoint(map, block, s.cx + r * std::cos(a), s.cy + r * std::sin(a));
        POINT w = MapPoint(map, block, s.cx + r * std::cos(b), s.cy + r * std::sin(b));
        batch.ClippedLine(u, w);
    };
    if (increasing) {
        while (aP < aQ - step) {
            chord(aQ, aQ - step);
            aQ -= step;
        }
    } else {
        while (aP + step < aQ) {
            chord(aP, aP + step);
            aP += step;
        }
    }
    chord(aP, aQ);
}

// Nothing is drawn without a block, because every point is mapped through that copy's placement.
void DrawLayers(const CDrawContext& ctx, const CBoardModel& board, const CLayoutBlock* block)
{
    if (!block)
        return;
    const CBoardMapping& map = ctx.map;
    CDrawingPass v(ctx);
    v.dc.SetROP2(R2_COPYPEN);
    CShapeBatch batch(v.dc);
    for (Pass pass : {Pass::A, Pass::B, Pass::C}) {
        for (const auto& layer : board.m_PathLayerList) {
            if (!InPass(ctx, *layer, pass))
                continue;
            for (const auto& s : layer->items) {
                if (s->type == 10) {
                    batch.SelectPen(SolidPen(PenWidth(map, *layer, true), VIEW_YELLOW));
                    SegmentLine(map, batch, *s, block);
                    continue;
                }
                // Pass B dims everything. Otherwise segments with flag 0 take the layer colour and
                // any other flag is drawn silver.
                COLORREF c = pass == Pass::B ? kDim : s->flag == 0 ? layer->colour : VIEW_SILVER;
                batch.SelectPen(SolidPen(PenWidth(map, *layer, false), c));
                // Type 0 is a straight line and any other type an arc. Pass A breaks arcs into
                // 0.4-radian chords, while passes B and C hand the whole arc to the clipped arc
                // call.
                if (s->type == 0)
                    SegmentLine(map, batch, *s, block);
                else if (pass == Pass::A)
                    DrawChordArc(map, batch, *s, 0.4f, block);
                else
                    WholeArc(map, batch, *s, block);
            }
        }
    }
}

void DrawLayerElements(const CDrawContext& ctx, const CBoardModel& board)
{
    const CBoardMapping& map = ctx.map;
    CDrawingPass v(ctx);
    v.dc.SetROP2(R2_COPYPEN);
    CShapeBatch batch(v.dc);
    for (const auto& layer : board.m_PathLayerList) {
        // Only "-S" layers of the working side are drawn. Visibility follows the source layer,
        // whose name is the text before the first '-'; a '-' is always present because "-S" was
        // found.
        if (layer->name.find("-S") == std::string::npos || layer->side != g_CurrentSide)
            continue;
        std::string source = layer->name.substr(0, layer->name.find('-'));
        if (!ctx.layers.Shows(source))
            continue;
        for (const auto& s : layer->items) {
            if (s->type == 10) {
                batch.SelectPen(SolidPen(PenWidth(map, *layer, true), VIEW_YELLOW));
                SegmentLine(map, batch, *s, nullptr);
                continue;
            }
            batch.SelectPen(SolidPen(PenWidth(map, *layer, false), layer->colour));
            if (s->type == 0)
                SegmentLine(map, batch, *s, nullptr);
            else
                DrawChordArc(map, batch, *s, 0.4f, nullptr);
        }
    }
}

void DrawLayersXor(const CDrawContext& ctx, const CBoardModel& board, bool highlight)
{
    if (board.m_PathLayerList.empty())
        return;
    const CBoardMapping& map = ctx.map;
    CDrawingPass v(ctx);
    v.dc.SetROP2(R2_COPYPEN);
    CShapeBatch batch(v.dc);
    // This end point is shared across all layers and passes and starts at the origin. A first
    // chain beginning within 2 of (0,0) therefore gets no start circle.
    CDPoint previousEnd(0.0, 0.0);  // for the chain-start circles of pass C
    for (Pass pass : {Pass::A, Pass::B, Pass::C}) {
        for (const auto& layer : board.m_PathLayerList) {
            if (!InPass(ctx, *layer, pass))
                continue;
            bool sideFive = layer->side == 5;
            for (const auto& s : layer->items) {
                // In pass C, for side-5 layers outside the solid view, a 3-pixel circle marks each
                // segment that starts more than 2 away from the previous segment's end, i.e. the
                // start of a new chain. The end point is updated only here.
                if (pass == Pass::C && sideFive && !g_SolidLineView) {
                    if (std::hypot(s->x1 - previousEnd.x, s->y1 - previousEnd.y) > 2.0) {
                        POINT c = MapPoint(map, nullptr, s->x1, s->y1);
                        batch.ClippedEllipse(c.x - 3, c.y - 3, c.x + 3, c.y + 3);
                    }
                    previousEnd = CDPoint(s->x2, s->y2);
                }
                if (s->type == 10) {
                    batch.SelectPen(SolidPen(PenWidth(map, *layer, true), kMarkGreen));
                    SegmentLine(map, batch, *s, nullptr);
                    continue;
                }
                // The colours depend on the highlight flag. Flag 0 is grey or the layer colour,
                // flag 2 light red or darker grey, and any other flag white.
                COLORREF c;
                if (pass == Pass::B)
                    c = kDim;
                else if (s->flag == 0)
                    c = highlight ? kGrey150 : layer->colour;
                else if (s->flag == 2)
                    c = highlight ? kLightRed : kGrey124;
                else
                    c = VIEW_WHITE;
                batch.SelectPen(SolidPen(PenWidth(map, *layer, false), c));
                if (s->type == 0) {
                    SegmentLine(map, batch, *s, nullptr);
                    if (sideFive && !g_SolidLineView && pass != Pass::B) {
                        // The direction the tool runs: an arrow head at the end.
                        double t = std::atan2(s->y1 - s->y2, s->x1 - s->x2);
                        POINT e = MapPoint(map, nullptr, s->x2, s->y2);
                        for (double side : {0.5, -0.5})
                            batch.ClippedLine(e.x, e.y, TruncToInt(e.x + 10 * std::cos(t + side)),
                                              TruncToInt(e.y + 10 * std::sin(t + side)));
                    }
                } else if (pass == Pass::A) {
                    // Pass A uses finer 0.1-radian chords here than DrawLayers does.
                    DrawChordArc(map, batch, *s, 0.1f, nullptr);
                } else {
                    WholeArc(map, batch, *s, nullptr);
                }
            }
        }
    }
}
