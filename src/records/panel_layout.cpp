// Clearing the panel layout and turning it over with the board.
#include "records/panel_layout.h"

#include "geometry/small_utils.h"

void CPanelLayout::ClearSelections()
{
    m_SelTracks.clear();
    m_SelRouteItems.clear();
    m_SelFlashes.clear();
    m_PickedSegments.clear();
    if (m_OnSelectionsCleared)
        m_OnSelectionsCleared();
}

void CPanelLayout::ForgetToolPaths()
{
    m_PickedSegments.clear();
    if (m_OnToolPathsReplaced)
        m_OnToolPathsReplaced();
}

void CPanelLayout::ClearLists()
{
    // Going through ClearSelections also fires its callback, so the view lets go of its picks
    // before the blocks are freed.
    ClearSelections();
    m_EditBlocks.clear();
    m_OutlinePoints.clear();
    m_BlockList.clear();
}

void CPanelLayout::MirrorBlocks(double tableWidth)
{
    for (auto& block : m_BlockList) {
        // Example with a table 1000 wide: an extent from 100 to 300 becomes 900 to 700 and is
        // swapped to 700 to 900, and the x sign flips.
        block->m_Sign.x = -block->m_Sign.x;
        block->m_Centre.x = tableWidth - block->m_Centre.x;
        block->m_Extent.left = static_cast<int>(tableWidth - block->m_Extent.left);
        block->m_Extent.right = static_cast<int>(tableWidth - block->m_Extent.right);
        if (block->m_Extent.left > block->m_Extent.right)
            SwapInt(&block->m_Extent.left, &block->m_Extent.right);
    }
}
