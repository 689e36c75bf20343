// The tool-path layers of both sides set aside while a path calculation
// makes new ones, with the clearing regions as they were: a calculation that
// does not end puts them back.
#pragma once

#include "records/board_records.h"
#include "records/planner_records.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class CVelmDoc;

class CPathLayerHold {
public:
    // Takes every layer of a board side out of the document's list, keeping
    // its place; the layers of side 5 stay. The clearing regions, which the
    // calculation uses and empties, are copied.
    explicit CPathLayerHold(CVelmDoc& doc);
    CPathLayerHold(const CPathLayerHold&) = delete;
    CPathLayerHold& operator=(const CPathLayerHold&) = delete;
    // The calculation did not end: the layers it made for the sides go, the
    // kept ones come back in their places with the clearing regions of
    // before, the calculation's lists are emptied, the side it began on is the
    // working side again with its isolation mark, and the status line says
    // the paths were kept. 0, the calculation's result.
    int Restore();

private:
    CVelmDoc& m_Doc;
    std::vector<std::pair<std::size_t, std::unique_ptr<CPathRecord>>> m_Replaced;
    COwnedList<CClearRegion> m_Regions;
    int m_WorkingSide;
    int m_IsolationDone;
};
