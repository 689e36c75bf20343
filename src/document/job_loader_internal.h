// Private to the work-order loader's files: what the load's steps hand on
// to each other. job_loader.cpp runs the load and defines the board
// extents; job_copper_sides.cpp reads, parks and aligns the copper sides;
// job_drills.cpp reads the drill file and puts its holes on the pads;
// job_drill_readings.cpp weighs the readings a drill file may mean.
#pragma once

#include "document/velm_doc.h"
#include "import/drill_import.h"
#include "import/drill_reader.h"
#include "import/format_detection.h"
#include "records/board_model.h"
#include "records/copper_records.h"
#include "settings/drill_format_dlg.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CMessageDlg;

namespace job_loader_internal {

const char* const kComponentSideFile = "top.tmp";
const char* const kSolderSideFile = "bot.tmp";

// ---- The board's extent (job_loader.cpp) ----

void Widen(CExtent& extent, const CExtent& by);
CExtent Grown(const CExtent& extent, int margin);
void SetBoardExtent(const CExtent& extent);
CExtent BoardExtent();
// The board of a job without copper: the document's extents are measured
// first (which sets `data` when it is the drill extent), then the board is
// the machine table when the probe test is skipped, else 100 mil around the
// data.
void SetLoneBoard(CVelmDoc& doc, const CExtent& data);

// ---- The copper sides (job_copper_sides.cpp) ----

// The extent of one copper side in mil, as GetDataExtent measures it.
struct SideExtent {
    CDPoint max{-1000000.0, -1000000.0};
    CDPoint min{1000000.0, 1000000.0};
    bool copper = false;  // the side read holds a track or a pad
};

// What reading the copper sides leaves for aligning them: each side's
// extent, the solder side's round flash nearest its top right corner (with
// automatic file handling), and which side the document holds.
struct CopperSides {
    SideExtent component, solder;
    // The data origin both sides lost as they were read, and what both
    // were moved by after the side alignment: data read later in the
    // copper's coordinates take the same moves.
    CDPoint origin{0.0, 0.0};
    CDPoint shift{0.0, 0.0};
    bool allRead = true;   // no side failed to read
    CDPoint solderCorner{0.0, 0.0};
    float solderCornerSize = 10000.0f;
    bool solderCornerFound = false;
    // The solder side's pads, which the side alignment matches against the
    // component side's.
    std::vector<CDPoint> solderPads;
    // The pads of the component side as the document let it go for the
    // solder side (flashes other than fills, and the tracks that are
    // pads): the drill check of both sides counts holes on them without
    // reading the whole side back from its file.
    struct Pads {
        bool taken = false;
        COwnedList<CFlashRecord> flashes;
        COwnedList<CTrackRecord> tracks;
        CRefList<CTrackRecord> references;
    } componentPads;
    bool holdsSolder = false;
    // The format each side was read in.
    CGerberReading componentReading, solderReading;
    // Where each side is while the sides are moved about. A side the
    // document lets go is parked in its side file, which the load writes
    // anyway, so a large job never holds both sides in memory; only when
    // that file cannot be written does the side stay here as records. The
    // side the document holds is parked only in name until the document
    // takes up another or the files are written.
    struct Parked {
        bool inFile = false;
        std::optional<CSideRecords> records;
        bool Any() const { return inFile || records.has_value(); }
    };
    Parked componentSide, solderSide;
    int inDocument = -1;   // 1 solder, 0 component: parked but still in the document

    Parked& ParkedSide(bool solder) { return solder ? solderSide : componentSide; }
    static const char* FileName(bool solder) { return solder ? kSolderSideFile : kComponentSideFile; }

    void Park(bool solder);
    // The document is about to hold something else: the side it holds
    // goes to its file now, and its copper out of the document. Returns
    // that side (-1 for none).
    int Leave(CVelmDoc& doc);
    // The lists go with their room: the next read sets aside its own, and
    // a read keeps the lists it replaces until it has finished.
    static void ClearCopper(CVelmDoc& doc);
    // The bytes of a parked side's file (empty for none).
    std::vector<std::uint8_t> Image(bool solder);
    void Take(CVelmDoc& doc, bool solder);
    // Writes both side files, keeping only the side the document takes up
    // next (`keep`: 1 solder, 0 component, -1 neither). A side the job
    // lacks leaves its file empty. False when a file could not be written
    // (its disk full): one message said so, and the rest were not tried.
    bool WriteFiles(CVelmDoc& doc, int keep);
};

// Both sides, solder first. With automatic file handling both are scanned
// for their common origin before either is read, so that both sides, and
// the holes and the route after them, lose one and the same origin however
// far either side's copper reaches; the solder side's corner pad is taken
// while the document still holds it. Otherwise coordinates stand as they are.
CopperSides ReadSides(CVelmDoc& doc);
// Shifts the component side onto the solder side by the corner pads both
// share, then both sides so that the data start at (0, 0). The document
// holds the component side on entry.
void AlignSides(CVelmDoc& doc, CopperSides& sides);
// Whether the copper sides the job has (one at least) hold no track and
// no pad.
bool CopperSidesEmpty(const CopperSides& sides);
// The copper extent over both sides; the board reaches 200 mil beyond it.
void SetCopperExtent(CVelmDoc& doc, const CopperSides& sides);
// With automatic file handling the document takes up the solder side, or
// the component side when there is no solder side; otherwise it keeps the
// side read last and the view spans the copper. The component side's pads
// are kept for the drill check only when there are holes to check
// (`drills`): on a large board they are megabytes of fresh memory.
void OpenWorkingSide(CVelmDoc& doc, CopperSides& sides, bool drills);

// ---- The drill file (job_drills.cpp) ----

// The drill file with its report. Beside copper the holes are aligned to
// the pads (with automatic file handling) and widen the board; alone they
// make the board and its panel layout. Without a drill file (or with one
// that cannot be read, `readable` false) the drill extent is the copper's.
// False when the drill file could not be read.
bool ReadDrills(CVelmDoc& doc, CMessageDlg& notice, bool copper, bool readable,
                const CopperSides& sides);

// ---- A drill file's readings (job_drill_readings.cpp) ----

using ToolSizeTable = decltype(g_ToolSizes);

// The readings a drill file may mean where it leaves its format open:
// inch or millimetres; right-aligned digits with 2 to 6 decimals, or
// left-aligned or complete ones with 2 to 4 integer digits in inch and 3 or
// 4 in millimetres (their decimals are whatever digits follow). What the
// file states of its format stays as it says.
std::vector<CDrillReading> OpenDrillReadings();

// While it lives, a drill file that does not name its unit has its tool
// sizes read in the unit of `reading`, as the format detection reads them
// in the unit it finds for the coordinates: a file is written in one unit,
// and sizes read in the other come out 25.4 times too large or too small.
// The size unit of the drill format comes back at the end.
class CSizesInTheReadingsUnit {
public:
    CSizesInTheReadingsUnit(const CDrillReading& reading, const CDrillDeclaration& declared);
    ~CSizesInTheReadingsUnit();
    CSizesInTheReadingsUnit(const CSizesInTheReadingsUnit&) = delete;
    CSizesInTheReadingsUnit& operator=(const CSizesInTheReadingsUnit&) = delete;

private:
    int m_Size;
};

// The readings the copper's alignment tries, standing against the zeros and
// digits the file declares.
std::vector<CDrillReading> OverDeclaredReadings(std::vector<CDrillReading> readings);

// Whether the holes span no more than the longest side of a machine table,
// and lie where a job can keep them.
bool HolesWithinATable(const COwnedList<CDrillTool>& tools);

// Whether the holes could be a board's: inside a machine table, and no more
// than half of them running into another. A file read at a tenth of its
// size puts nearly every hole into its neighbour.
bool HolesCouldBeABoard(const COwnedList<CDrillTool>& tools,
                        const std::vector<const CDPoint*>& slotHoles);
// What makes the holes no board, in words.
std::string NoBoardFindings(const COwnedList<CDrillTool>& tools,
                            const std::vector<const CDPoint*>& slotHoles);

// Whether a drill file declares how its numbers are written (its zeros or
// its digits), and that declaration as its header writes it.
bool DeclaresItsNumbers(const CDrillDeclaration& declared);
std::string DeclarationAsHeader(const CDrillDeclaration& declared);

// A reading as the header that would declare it: the unit and zeros line
// and the digits of the longest coordinate ("INCH,LZ ;FILE_FORMAT=4:4").
std::string ReadingAsHeader(const CDrillLoadNotes& notes);

// A drill file without copper to align it to, which leaves open how its
// coordinates read: read as the drill format settings fill in what it does
// not say, a file of 8-digit fields under a unit line, or one without a
// header, comes out at a hundredth or a tenth of its size. When the holes
// so read could be no board, or have more digits than the settings' reading
// holds and lie off the grid, the one reading of the file (of those the
// copper's alignment tries) that puts most holes on a 50-mil grid inside a
// machine table, as a board's, is taken; with none or several the reading
// stays. The operator is told which reading was taken and what the holes
// span, as the file did not say.
void ReadLoneDrills(CVelmDoc& doc, const ToolSizeTable& sizesBefore, CDrillLoadNotes& notes);

}  // namespace job_loader_internal
