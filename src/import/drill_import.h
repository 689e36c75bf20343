// Drill import: a job's drill file into a hole list, the tool sizes of the
// CAD drill report beside it (by g_CadDialect), and the tools ordered by
// diameter. Tool sizes go through g_ToolSizes.
#pragma once

#include "import/drill_reader.h"
#include "platform/object_lists.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct CDrillTool;

// The tools are gathered apart and replace `holeList` only when the whole file
// has been read, so a file that cannot be read or is no drill program
// loses nothing. `loaded` runs once they stand in `holeList`, before their
// size unit is checked and they are sorted. False (after one message naming
// the file) when the holes were left as they were.
// `reading` chooses what the file leaves open of its number format. With
// `told`, what the operator is told of a load that succeeded (slots drilled
// as rows of holes, a tool without a size) is left there for the caller
// (TellDrillLoad), and a refusal is not shown: the load is a trial. It also
// gives the holes the slots were drilled as.
// A tool the file gives no size: what its holes got instead.
struct CDrillSizelessTool {
    int tool = 0;
    long line = 0;          // where the file first names it
    float size = 0.0f;      // mil
    long commentLine = 0;   // the comment its size came from; 0: none
    std::string comment;    // the size as that comment writes it
    // Where the file gave the size after the tool had drilled holes without
    // one (they took that size); 0: not so.
    long sizedLine = 0;
};
struct CDrillLoadNotes {
    bool quiet = false;   // in: a refusal is not shown either
    std::string path;
    long slots = 0;
    std::vector<CDrillSizelessTool> sizeless;
    // The holes of the slots' rows, by their records in the hole list (in
    // the order of std::less): a slot's copper is as often a stroke or an
    // area as a pad, so the alignment judges these by any copper.
    std::vector<const CDPoint*> slotHoles;
    // Whether the file leaves open how its coordinates read: it names no
    // unit, or it has coordinates of digits alone and states neither its
    // zeros nor digits that hold its longest such field (an 8-digit field
    // under a unit line that brings 6).
    bool readingOpen = false;
    // The reading the coordinates were decoded in, and the most digits a
    // coordinate of digits alone has (0 for none).
    CDrillReading reading;
    std::size_t longestField = 0;
    // What the file declares of its number format.
    CDrillDeclaration declared;
    // Where the program ended (its M30) with more after it that a drill
    // program holds (another program's M48, or coordinates), and the line
    // of that: it was not read. 0 when nothing followed.
    long endLine = 0;
    long afterEndLine = 0;
    // A file whose program never ends (no M30) may have been cut short: its
    // last line that holds anything, that line, and the holes read. 0 when
    // the program ended, or the file holds nothing at all.
    long unendedLine = 0;
    std::string unendedText;
    long unendedHoles = 0;
};
bool LoadDrillFile(const std::string& path, COwnedList<CDrillTool>& holeList,
                   const std::function<void()>& loaded, const CDrillReading* reading = nullptr,
                   CDrillLoadNotes* told = nullptr);
void TellDrillLoad(const CDrillLoadNotes& notes);
// Sizes from the drill report of the dialect, for the tools it names.
void ReadDrillReport(const std::string& drillPath, COwnedList<CDrillTool>& holeList);
// Smallest diameter first, tools of equal size in their order; the records
// stay where they are (selections point at them), their contents move.
void SortHoles(COwnedList<CDrillTool>& tools);
