// What each work stage shows, in which order and colour: the edit stage the
// board data once, the path stage the computed paths, the layout and
// machining stages one copy of everything per panel copy, and the partial
// stage the one kind of data being picked from. The view hands the stage
// drawing its display state as a CViewScene; the paint itself (the clearing,
// the zoom history, the rubber band) stays the view's OnDraw.
#pragma once

#include "view/board_drawers.h"

#include <functional>
#include <vector>

struct CViewScene {
    const CBoardModel& board;
    // The drawing context as it stands: the messages pumped between the
    // copies of a layout paint may change the mapping.
    std::function<CDrawContext()> context;
    // Pumps messages between the blocks of a layout paint; true when a new
    // redraw was asked for meanwhile, so this one should stop.
    std::function<bool()> pump;
    // The machine table with its positioning holes, and the probed surface:
    // the view draws them, as it keeps what they find.
    std::function<void()> machineTable;
    std::function<void()> surfaceMap;
    // The copies the block edit picked that are still on the panel.
    std::function<std::vector<CLayoutBlock*>()> pickedBlocks;
    // The view's display state, read as it stands at each use.
    const int& copperHighlight;
    const int& currentDrillTool;
    const int& subMode;      // the kind of data the partial stage picks from
    const int& hideRoute;    // the path stage hides the clearing and route
    const int& rulerActive;
    const int& pressState;   // past the first press the ruler is inverted
    const CDPoint& rulerA;
    const CDPoint& rulerB;
    // A display check of the machining stage is on: no copy frames.
    bool anyDisplayCheck = false;
    const COwnedList<CWidthGroup>& trimList;
    const CRefList<CClearRegion>& selectedRegions;
};

// The work-area rectangle, in the stages that work on the board itself
// rather than on the machine table; false when it is not shown.
bool DrawWorkArea(const CDrawContext& ctx, const CBoardModel& board, WorkStage stage);
// The stage's records; false when a new redraw stopped it.
bool DrawStage(const CViewScene& scene, WorkStage stage);
// The tracker rectangle, while the rectangle-record or the clearing-area
// command is on, straight on the painted surface `dc`.
void DrawTrackerRect(CDrawSurface& dc, const CBoardModel& board);
