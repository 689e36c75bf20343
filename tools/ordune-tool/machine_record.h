// A whole job machined against the built-in controller simulator as an
// operator runs it from the Machine menu: a two-sided board's registration
// holes, the drilling tool by tool, the first side's engraving of its
// calculated paths, the board turned over its pins, the other side's, then
// the outline; every tool prompt answered with the
// tool it names. The record is what the simulator saw cut, in the table's
// own frame and mapped back into the board's.
#pragma once

#include "geometry/point.h"
#include "platform/object_lists.h"

#include <iosfwd>
#include <string>
#include <vector>

class CLayoutBlock;
class CVelmDoc;

struct CMachineCut {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool arc = false;
    double cx = 0, cy = 0, sweep = 0;  // arcs: centre and sweep (degrees, counter-clockwise > 0)
    double tool = 0;                   // the cutter in the spindle, mil
    double depth = 0;                  // below the board's surface, mil
    int copy = 0;                      // the panel copy it fell in
};

struct CMachineHole {
    double x = 0, y = 0;
    double drill = 0;  // mil
    int copy = 0;
};

struct CMachineFrame {
    std::vector<CMachineCut> cuts;
    std::vector<CMachineHole> holes;
};

// Where a panel copy lay on the table while a side was cut (mil).
struct CMachineCopy {
    double centreX = 0, centreY = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct CMachineSide {
    int side = 0;  // 0 component, 1 solder
    std::vector<CMachineCopy> copies;
    CMachineFrame table, board;
};

// One step of the run with the simulator's time for it and the program's
// own estimate of it, made before the first step ran. The tool changes
// are a step of their own ("tool changes", the last), whose time the steps
// they interrupted do not hold.
struct CMachineStep {
    std::string name;
    double simulatedSeconds = 0;
    double estimateSeconds = -1;  // < 0: the estimate does not cover the step
};

struct CMachineRecord {
    std::string controller;  // "binary" or "ascii"
    double simulatedSeconds = 0;
    double estimateSeconds = 0;  // the whole job's
    std::vector<CMachineStep> steps;
    // The holes of the pins the board is turned over, through board and
    // table (table frame, mil); a one-sided job has none.
    std::vector<CMachineHole> registrationHoles;
    std::vector<CMachineSide> sides;  // in the order they were machined
    CMachineFrame outlineTable, outlineBoard;
    double tableWidth = 0, tableHeight = 0;  // mil
};

enum class EMachineController { Binary, Ascii };

// Machines the open document (a loaded project with its working side's
// copper) against a fresh simulator. False with `error` set when a step
// was refused, stopped or had nothing to cut that the job needs.
bool MachineDocument(CVelmDoc& doc, EMachineController controller, CMachineRecord& record,
                     std::string& error);

void WriteMachineRecordJson(const CMachineRecord& record, std::ostream& out);

// A point of the table (mil) back in the board frame of the copy `block`.
CDPoint TableToBoard(const CLayoutBlock& block, const CDPoint& table);
// A cut or a hole of the table (mil) in the board frame of the copy
// `block`, its arcs turning as on the board.
CMachineCut CutOnBoard(const CLayoutBlock& block, CMachineCut cut);
CMachineHole HoleOnBoard(const CLayoutBlock& block, CMachineHole hole);
// The copy a table point (mil) lies in: the first whose area holds it, else
// the one with the nearest centre.
int CopyAt(const COwnedList<CLayoutBlock>& blocks, const CDPoint& p);
