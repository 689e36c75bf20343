// The records each work stage shows, in order; the panel stages pump
// messages between the copies and stop when a new redraw is asked for.
#include "view/stage_drawing.h"

#include "link/working_depth.h"
#include "records/board_extent.h"

namespace {

void DrawEditStage(const CViewScene& scene)
{
    const CBoardModel& board = scene.board;
    // Later items lie over earlier ones: copper, then the XOR layers, the route, the white
    // selection, the drill holes, and the ruler last.
    DrawCopper(scene.context(), board, g_CopperColor, scene.copperHighlight != 0);
    DrawLayersXor(scene.context(), board, scene.copperHighlight != 0);
    DrawRoute(scene.context(), board, VIEW_CYAN);
    DrawSelection(scene.context(), board, board.m_PanelLayout.m_SelTracks,
                  board.m_PanelLayout.m_SelFlashes, VIEW_WHITE);
    DrawDrillHoles(scene.context(), VIEW_LIGHT_GREEN, scene.currentDrillTool);
    if (scene.rulerActive)
        DrawRuler(scene.context(), scene.rulerA, scene.rulerB, scene.pressState > 1 ? 1 : 0);
}

void DrawPathStage(const CViewScene& scene)
{
    const CBoardModel& board = scene.board;
    // When the route is shown, it is drawn again after each clearing region, so it stays on top of
    // every region; with no regions, no route is drawn.
    if (scene.hideRoute == 0)
        for (const auto& region : board.m_ClearRegionList) {
            DrawClearArea(scene.context(), region.get(), VIEW_GREEN);
            DrawRoute(scene.context(), board, VIEW_CYAN);
        }
    DrawIsoPaths(scene.context(), board.m_GridPathList, nullptr, VIEW_TEAL);
    DrawLayersXor(scene.context(), board, scene.copperHighlight != 0);
    // The trim list and the first selected region are drawn last, over the paths.
    if (!scene.trimList.empty())
        DrawTrimList(scene.context(), scene.trimList, VIEW_CYAN);
    if (!scene.selectedRegions.empty())
        DrawClearArea(scene.context(), scene.selectedRegions.front(), VIEW_WHITE);
}

void DrawTableAndFrames(const CViewScene& scene)
{
    scene.machineTable();
    const CPanelLayout& panel = scene.board.m_PanelLayout;
    for (const auto& block : panel.m_BlockList)
        DrawBlockFrame(scene.context(), panel.m_OutlinePoints, block.get(), VIEW_MAGENTA);
}

// Everything once per panel copy, a picked copy in grey.
bool DrawPanelCopies(const CViewScene& scene)
{
    const CBoardModel& board = scene.board;
    const COwnedList<CLayoutBlock>& blocks = board.m_PanelLayout.m_BlockList;
    // Each step walks the copies afresh: the messages pumped between copies
    // may change the list.
    auto eachBlock = [&](auto&& draw) {
        // The size is read again on every pass. When pump reports a new redraw, the walk returns
        // false at once and the copies still ahead are skipped.
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            draw(*blocks[i]);
            if (scene.pump())
                return false;
        }
        return true;
    };
    auto pick = [](const CLayoutBlock& b, COLORREF normal) {
        return b.m_Selected ? VIEW_GREY : normal;
    };
    // The layers are drawn once per copy before the shared layer elements; a stop here skips
    // everything that follows.
    if (!eachBlock([&](const CLayoutBlock& b) { DrawLayers(scene.context(), board, &b); }))
        return false;
    DrawLayerElements(scene.context(), board);
    if (g_SurfaceCompensation)
        scene.surfaceMap();
    // The origin mark is drawn only when the origin is away from (0, 0).
    if (board.m_BoardOrigin.x != 0.0 || board.m_BoardOrigin.y != 0.0)
        DrawOriginMarkXor(scene.context(), board.m_BoardOrigin.x, board.m_BoardOrigin.y, 50.0,
                          VIEW_GREY, CDPoint());
    // Each kind is drawn over all copies before the next kind starts. The && chain stops at the
    // first interrupted walk, so the later kinds are skipped and false is returned.
    return eachBlock([&](const CLayoutBlock& b) {
               DrawCopperPlaced(scene.context(), board, &b, pick(b, g_CopperColor));
           }) &&
           eachBlock([&](const CLayoutBlock& b) {
               for (const auto& region : board.m_ClearRegionList)
                   DrawClearAreaPlaced(scene.context(), &b, region.get(), pick(b, VIEW_GREEN));
           }) &&
           eachBlock([&](const CLayoutBlock& b) {
               DrawIsoPaths(scene.context(), board.m_GridPathList, &b, pick(b, VIEW_TEAL));
           }) &&
           eachBlock([&](const CLayoutBlock& b) {
               DrawRoutePlaced(scene.context(), board, &b, pick(b, VIEW_CYAN));
           }) &&
           eachBlock([&](const CLayoutBlock& b) {
               DrawDrillHolesPlaced(scene.context(), &b, pick(b, VIEW_LIGHT_GREEN),
                                    scene.currentDrillTool);
           });
}

bool DrawLayoutStage(const CViewScene& scene)
{
    DrawTableAndFrames(scene);
    // Only copies still on the panel, each once.
    const COwnedList<POINT>& outline = scene.board.m_PanelLayout.m_OutlinePoints;
    // Picked copies get an inverting white frame over the magenta frames, before their contents
    // are drawn.
    for (const CLayoutBlock* block : scene.pickedBlocks())
        DrawBlockFrameXor(scene.context(), outline, block, VIEW_WHITE, CDPoint());
    return DrawPanelCopies(scene);
}

// The kind of data the sub-mode picks from: 0 the panel copies' frames, 1
// the holes, 2 the paths, 3 the clearing, 4 the route, else the copper.
bool DrawPartialStage(const CViewScene& scene)
{
    const CBoardModel& board = scene.board;
    // Any subMode past 4 draws the copper. Only the clearing case pumps messages, once after each
    // region.
    switch (scene.subMode) {
    case 0: DrawTableAndFrames(scene); break;
    case 1: DrawDrillHoles(scene.context(), VIEW_LIGHT_GREEN, scene.currentDrillTool); break;
    case 2: DrawIsoPaths(scene.context(), board.m_GridPathList, nullptr, VIEW_TEAL); break;
    case 3:
        for (const auto& region : board.m_ClearRegionList) {
            DrawClearArea(scene.context(), region.get(), VIEW_GREEN);
            if (scene.pump())
                return false;
        }
        break;
    case 4: DrawRoute(scene.context(), board, VIEW_CYAN); break;
    default:
        DrawCopper(scene.context(), board, g_CopperColor, scene.copperHighlight != 0);
        break;
    }
    return true;
}

// The copies' frames show only while no display check is on.
bool DrawMachiningStage(const CViewScene& scene)
{
    scene.machineTable();
    const CPanelLayout& panel = scene.board.m_PanelLayout;
    // Here the frames pump messages between copies; a stop returns before any copy's contents are
    // drawn.
    if (!scene.anyDisplayCheck)
        for (std::size_t i = 0; i < panel.m_BlockList.size(); ++i) {
            DrawBlockFrame(scene.context(), panel.m_OutlinePoints, panel.m_BlockList[i].get(),
                           VIEW_MAGENTA);
            if (scene.pump())
                return false;
        }
    return DrawPanelCopies(scene);
}

}  // namespace

bool DrawWorkArea(const CDrawContext& ctx, const CBoardModel& board, WorkStage stage)
{
    // The layout and machining stages show the machine table, so they never get the work-area
    // rectangle.
    const bool boardStage =
        stage == WorkStage::Edit || stage == WorkStage::Paths || stage == WorkStage::Partial;
    if (!board.m_ShowWorkArea || !boardStage)
        return false;
    // The rectangle's four edges run along g_BoardMinY, g_BoardMinX, g_BoardMaxY and g_BoardMaxX
    // in turn.
    DrawLine(ctx, g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMinY, VIEW_GREEN);
    DrawLine(ctx, g_BoardMinX, g_BoardMinY, g_BoardMinX, g_BoardMaxY, VIEW_GREEN);
    DrawLine(ctx, g_BoardMinX, g_BoardMaxY, g_BoardMaxX, g_BoardMaxY, VIEW_GREEN);
    DrawLine(ctx, g_BoardMaxX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY, VIEW_GREEN);
    return true;
}

bool DrawStage(const CViewScene& scene, WorkStage stage)
{
    switch (stage) {
    // The edit and path stages never pump, so they always return true; an unlisted stage draws
    // nothing and also returns true.
    case WorkStage::Edit: DrawEditStage(scene); return true;
    case WorkStage::Paths: DrawPathStage(scene); return true;
    case WorkStage::Layout: return DrawLayoutStage(scene);
    case WorkStage::Partial: return DrawPartialStage(scene);
    case WorkStage::Machining: return DrawMachiningStage(scene);
    default: return true;
    }
}

void DrawTrackerRect(CDrawSurface& dc, const CBoardModel& board)
{
    if (board.m_RectRecordFlag || board.m_ClearAreaFlag) {
        const RECT& r = board.m_Tracker.m_rect;
        // The saver limits the pen and brush chosen below to this block.
        CSurfaceStateSaver saver(dc);
        dc.SelectPen(SolidPen(1, VIEW_WHITE));
        dc.SelectBrush(CBrush{0, true});
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
    }
}
