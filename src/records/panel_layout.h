// The panel layout and the picks of the board view, kept in the core so the
// document's side switch, the project file and the exports can use them with
// no window open. The view reaches them through its document.
#pragma once

#include "geometry/board_orientation.h"
#include "platform/object_lists.h"
#include "platform/win_types.h"
#include "records/copper_records.h"

#include <functional>

struct CPathSegment;

class CPanelLayout {
public:
    COwnedList<CLayoutBlock> m_BlockList;   // one placed copy of the board each
    COwnedList<POINT> m_OutlinePoints;      // panel outline; every block links to it
    // Picked records; they belong to the document's lists.
    CRefList<CTrackRecord> m_SelTracks;
    CRefList<void> m_SelRouteItems;         // items of the route layer
    CRefList<CFlashRecord> m_SelFlashes;
    // The view's edit lists, each of one kind: the copies picked for a block
    // edit, and the path segments an isolation pick marked.
    CRefList<CLayoutBlock> m_EditBlocks;
    CRefList<CPathSegment> m_PickedSegments;

    // What else points into the document's records (the view's drags,
    // picks and rubber bands): ClearSelections has it let go of them too.
    std::function<void()> m_OnSelectionsCleared;

    // What else points into the tool-path layers and the clearing regions
    // (the view's region picks and its drags of path segments):
    // ForgetToolPaths has it let go of them.
    std::function<void()> m_OnToolPathsReplaced;

    // Empties the selection lists and the picked segments, and has the
    // holder of m_OnSelectionsCleared let go of the rest; nothing is
    // deleted. Called whenever the records they point at are replaced.
    void ClearSelections();
    // Empties the picked segments and has the holder of
    // m_OnToolPathsReplaced let go of the rest, when only the tool paths
    // and the clearing regions are replaced: the copper and route
    // selections point at records that stay, and stay.
    void ForgetToolPaths();
    // The selections and the picked copies, then every outline point and
    // every block.
    void ClearLists();
    // Turns every copy over with the board: mirrored in x against the table
    // of the given width (mil).
    void MirrorBlocks(double tableWidth);
};
