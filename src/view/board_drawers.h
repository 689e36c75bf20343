// The drawers of the board view: each draws one kind of record (or one kind
// of transient feedback) through a CDrawContext, given the records and the
// view's display state it needs and nothing else of the view. The view's
// drawing members of the same names hand them that state.
#pragma once

#include "records/board_model.h"
#include "records/board_records.h"
#include "records/planner_records.h"
#include "view/draw_context.h"
#include "view/width_group.h"

#include <span>
#include <string>

// copper_drawing.cpp: the working side's copper, at the board's own place,
// once per panel copy, and one record for the editing modes. `highlight` is
// the copper highlight of the layer control.
void DrawCopper(const CDrawContext& ctx, const CBoardModel& board, COLORREF colour,
                bool highlight);
void DrawCopperPlaced(const CDrawContext& ctx, const CBoardModel& board,
                      const CLayoutBlock* block, COLORREF colour);
void DrawElement(const CDrawContext& ctx, const CTrackRecord* record, COLORREF colour);

// route_drawing.cpp: the route (board outline) layer.
void DrawRoute(const CDrawContext& ctx, const CBoardModel& board, COLORREF colour);
void DrawRoutePlaced(const CDrawContext& ctx, const CBoardModel& board, const CLayoutBlock* block,
                     COLORREF colour);

// selection_drawing.cpp: the selected copper over the copper.
void DrawSelection(const CDrawContext& ctx, const CBoardModel& board,
                   const CRefList<CTrackRecord>& tracks, const CRefList<CFlashRecord>& flashes,
                   COLORREF colour);

// clear_area_drawing.cpp: clearing regions, and one stroke inverted.
void DrawClearArea(const CDrawContext& ctx, const CClearRegion* region, COLORREF colour);
void DrawClearAreaPlaced(const CDrawContext& ctx, const CLayoutBlock* block,
                         const CClearRegion* region, COLORREF colour);
void DrawClearAreaXor(const CDrawContext& ctx, const CLayoutBlock* block,
                      const CClearStroke* stroke, COLORREF colour);

// hole_drawing.cpp: the drill holes (the tool `currentTool` marked), the
// positioning holes of the registration-hole text, the point marker and the
// inverting origin mark.
void DrawDrillHoles(const CDrawContext& ctx, COLORREF colour, int currentTool);
void DrawDrillHolesPlaced(const CDrawContext& ctx, const CLayoutBlock* block, COLORREF colour,
                          int currentTool);
// The positioning hole last named by the registration-hole text: "T%d", its
// kind and size (mil).
struct CPositioningHoleText {
    std::string name;
    std::string kind;
    float size = 0.0f;
};
// True when the text named a tool; `text` then holds the last one.
bool DrawPositioningHoles(const CDrawContext& ctx, COLORREF colour, CPositioningHoleText& text);
void DrawPointMarker(const CDrawContext& ctx, double x, double y, double r, COLORREF colour,
                     CDPoint offset);
void DrawOriginMarkXor(const CDrawContext& ctx, double x, double y, double r, COLORREF colour,
                       CDPoint offset);

// path_layer_drawing.cpp: the document's path layers; `highlight` is the
// copper highlight, which recolours the editing states.
void DrawLayers(const CDrawContext& ctx, const CBoardModel& board, const CLayoutBlock* block);
void DrawLayerElements(const CDrawContext& ctx, const CBoardModel& board);
void DrawLayersXor(const CDrawContext& ctx, const CBoardModel& board, bool highlight);

// iso_path_drawing.cpp: computed isolation segments at the board's own
// place (no block) or on a panel copy, one inverted, and one path-layer
// segment redrawn.
void DrawIsoPaths(const CDrawContext& ctx, const COwnedList<CGridPathSegment>& segments,
                  const CLayoutBlock* block, COLORREF colour);
void DrawIsoPathsXor(const CDrawContext& ctx, const CLayoutBlock* block,
                     const CGridPathSegment* segment, COLORREF colour);
void DrawConnectedPaths(const CDrawContext& ctx, const CPathSegment* segment, float toolSize,
                        COLORREF colour);

// block_frame_drawing.cpp: the panel outline `outline` placed like a copy:
// settled, inverted while dragged, painted when picked; and unturned as the
// mark of a route being drawn.
void DrawBlockFrame(const CDrawContext& ctx, const COwnedList<POINT>& outline,
                    const CLayoutBlock* block, COLORREF colour);
void DrawBlockFrameXor(const CDrawContext& ctx, const COwnedList<POINT>& outline,
                       const CLayoutBlock* block, COLORREF colour, CDPoint offset);
void DrawBlockFrameXor2(const CDrawContext& ctx, const COwnedList<POINT>& outline,
                        const CLayoutBlock* block, COLORREF colour, CDPoint offset);
void DrawBlockMarkXor(const CDrawContext& ctx, const COwnedList<POINT>& outline, COLORREF colour,
                      int dx, int dy);

// trim_drawing.cpp: cutter-wide path groups.
void DrawTrimList(const CDrawContext& ctx, const COwnedList<CWidthGroup>& groups, COLORREF colour);
void DrawRouteRubberXor(const CDrawContext& ctx, const CWidthGroup* group, COLORREF colour);

// feedback_drawing.cpp: transient shapes while the mouse picks, drags and
// draws, and the ruler between two client points.
void DrawSelectionXor(const CDrawContext& ctx, const CTrackRecord* record, COLORREF colour);
void DrawMouseMoveXor(const CDrawContext& ctx, const CTrackRecord* record, COLORREF colour);
void DrawEditDragXor(const CDrawContext& ctx, const CTrackRecord* record, double dx, double dy,
                     COLORREF colour);
void DrawPickEllipse(const CDrawContext& ctx, const CFlashRecord* flash, COLORREF colour);
void DrawHoverEllipseXor(const CDrawContext& ctx, const CFlashRecord* flash, COLORREF colour);
void DrawEditEllipseXor(const CDrawContext& ctx, const CFlashRecord* flash, double dx, double dy,
                        COLORREF colour);
void DrawRouteEllipseXor(const CDrawContext& ctx, const CFlashRecord* flash, float width,
                         COLORREF colour);
void DrawBlockArc(const CDrawContext& ctx, float left, float top, float right, float bottom,
                  float xs, float ys, float xe, float ye, float width, COLORREF colour);
void DrawRouteArcXor(const CDrawContext& ctx, float left, float top, float right, float bottom,
                     float xs, float ys, float xe, float ye, float width, COLORREF colour);
void DrawRuler(const CDrawContext& ctx, CDPoint a, CDPoint b, int invert);
// The inverting rubber band of a zoom or a pick (client pixels, any corner
// order).
void DrawRubberBand(const CDrawContext& ctx, const RECT& band);

// immediate_drawing.cpp: marks put on the screen from long work. A walk
// step's mark is the pixel box round its point, taken with the mapping of
// the moment it is made; marks are drawn many at a time, in one use of the
// surface.
struct CStepMark {
    RECT box;
    COLORREF colour;
};
CStepMark StepMark(const CBoardMapping& map, float x, float y, COLORREF colour);
void DrawStepMarks(const CDrawContext& ctx, std::span<const CStepMark> marks);
void DrawDotNow(const CDrawContext& ctx, float x, float y);

// surface_map_drawing.cpp: the probed surface, shaded by height; false
// when a grid point stands out of its neighbours or the map is no surface.
bool DrawSurfaceMap(const CDrawContext& ctx);

// machine_table_drawing.cpp: the table's outline, centre lines and ticks.
void DrawMachineTable(const CDrawContext& ctx);

// clipped_primitives.cpp: one thin board line (the frames of the work area
// and of the table).
void DrawLine(const CDrawContext& ctx, int x1, int y1, int x2, int y2, COLORREF colour);
