// Where a panel copy puts a point of the board.
#include "view/board_mapping.h"

#include "geometry/board_orientation.h"

bool BlockMirrors(const CLayoutBlock& block)
{
    bool mixed = (block.m_Sign.x == 1 && block.m_Sign.y == -1) ||
                 (block.m_Sign.x == -1 && block.m_Sign.y == 1);
    return (block.m_Swap != 0) != mixed;
}

CDPoint PlacePoint(const CLayoutBlock& block, double x, double y)
{
    CDPoint p(x - block.m_RefCentre.x, y - block.m_RefCentre.y);
    ApplyBoardOrientation(block, &p);
    return p;
}
