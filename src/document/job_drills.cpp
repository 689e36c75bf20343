// The drill file of a work order, read with its report. Beside copper its
// holes take the copper's move and, with automatic file handling, are put
// on the pads: in the stored drill format, then in the format detected from
// the file, then in the reading of the file that puts them there, and the
// operator is told what was tried when none does. Alone, the reading is
// weighed in job_drill_readings.cpp. Called by the load in job_loader.cpp.
#include "document/job_loader_internal.h"

#include "editing/drill_alignment.h"
#include "editing/drill_point_edit.h"
#include "platform/host.h"
#include "platform/message_pump.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "ui/edit_wnd.h"
#include "ui/line_store.h"
#include "ui/message_dlg.h"

#include <algorithm>
#include <cstdio>

using namespace job_loader_internal;

namespace {

// The holes on pads of each copper side: the working side in the document,
// the other side, when the job has two, from the pads kept of it or else
// read from its side file for the count (which the rows of slots, judged by
// any copper, always need). The smaller count, as the side that agrees
// least decides.
std::size_t HolesOnPadsOfBothSides(const CVelmDoc& doc, const CopperSides& sides,
                                   const std::vector<const CDPoint*>& slotHoles,
                                   const COwnedList<CDrillTool>& holes = g_HoleList)
{
    std::size_t on =
        HolesOnPads(holes, doc.m_FlashList, doc.m_TrackRefList, slotHoles, &doc.m_TrackList);
    if (g_HasComponentSide && g_HasSolderSide && MostHolesOnPads(on, HoleCount(holes))) {
        const CopperSides::Pads& kept = sides.componentPads;
        if (g_CurrentSide == 1 && kept.taken && slotHoles.empty())
            return std::min(on, HolesOnPads(holes, kept.flashes, kept.references));
        CSideRecords other;
        if (!CVelmDoc::ReadTempFile(g_CurrentSide == 1 ? kComponentSideFile : kSolderSideFile,
                                    other))
            return 0;
        on = std::min(on, HolesOnPads(holes, other.flashes, other.references, slotHoles,
                                      &other.tracks));
    }
    return on;
}

// The holes take the copper's move first, as the drill files of most CAD
// tools share the copper's coordinates. When that leaves too few on the pads
// of either side, the search for a shift that puts them on the working
// side's pads runs. True when the holes stand on the pads; `onPads` tells
// how many the copper's move put there. `slotHoles` are the holes of the
// slots' rows (CDrillLoadNotes).
bool PlaceHoles(CVelmDoc& doc, const CopperSides& sides, std::size_t& onPads,
                const std::vector<const CDPoint*>& slotHoles)
{
    ShiftHoles(g_HoleList, CDPoint(-(sides.origin.x + sides.shift.x),
                                   -(sides.origin.y + sides.shift.y)));
    onPads = HolesOnPadsOfBothSides(doc, sides, slotHoles);
    if (MostHolesOnPads(onPads, HoleCount(g_HoleList)))
        return true;
    CWaitCursor wait;
    return ::AutoAlignDrills(doc.m_FlashList, g_HoleList, slotHoles) != 0;
}

// The members of the drill format that decide how a drill file reads.
struct DrillNumberFormat {
    int unitInt, unitDec, inchMM, inchMMSize, zeroSup;

    static DrillNumberFormat Current()
    {
        const CDrillFormatDlg& f = g_DrillFormatDlg;
        return {f.dUnitInt, f.dUnitDec, f.dInchMM, f.dInchMMSize, f.dZeroSup};
    }
    void Restore() const
    {
        CDrillFormatDlg& f = g_DrillFormatDlg;
        f.dUnitInt = unitInt;
        f.dUnitDec = unitDec;
        f.dInchMM = inchMM;
        f.dInchMMSize = inchMMSize;
        f.dZeroSup = zeroSup;
    }
    bool operator==(const DrillNumberFormat&) const = default;
};

// A drill file that does not declare its unit or its zeros is read in the
// stored format, which may not be its own: holes ten times too far apart
// land on no pad. Before the operator is told, the format detected from the
// file is tried (when the detection did not give the stored one already).
// Holes it puts on the pads stay, and the detected format stays in memory
// as the automatic format leaves it (the registry keeps the operator's);
// otherwise the stored reading, its format and its sizes come back.
// `sizesBefore` is the size table before the file was read.
bool PlaceInTheDetectedFormat(CVelmDoc& doc, const CopperSides& sides,
                              const ToolSizeTable& sizesBefore, CDrillLoadNotes& notes)
{
    CDrillFormatDlg& format = g_DrillFormatDlg;
    if (format.dAutoFormat)
        return false;
    const DrillNumberFormat stored = DrillNumberFormat::Current();
    COwnedList<CDrillTool> storedHoles = std::move(g_HoleList);
    g_HoleList.clear();
    const ToolSizeTable storedSizes = g_ToolSizes;
    g_ToolSizes = sizesBefore;

    format.dAutoFormat = 1;
    doc.DetectDrillFormat(g_DrillFile);
    format.dAutoFormat = 0;
    bool placed = false;
    CDrillLoadNotes detectedNotes;
    if (DrillNumberFormat::Current() != stored &&
        doc.LoadDrillFile(g_DrillFile, nullptr, &detectedNotes)) {
        doc.ReadDrillReport(g_DrillFile);
        std::size_t onPads = 0;
        placed = PlaceHoles(doc, sides, onPads, detectedNotes.slotHoles);
    }
    if (placed)
        notes = detectedNotes;
    if (!placed) {
        stored.Restore();
        g_HoleList = std::move(storedHoles);
        g_ToolSizes = storedSizes;
    }
    return placed;
}

// A drill file whose digits neither it nor the settings give right (a unit
// line with more digits than its unit's usual ones, a file with no header)
// lands off the copper in the stored and the detected format. Each reading
// the file allows is tried with the copper's move; the one that puts most
// holes on the pads of every side, inside a machine table, is kept when
// that is the share the alignment accepts. Otherwise the stored reading
// comes back. `notes` takes what the kept reading has to tell.
// With `overDeclared` the readings stand against the zeros and digits the
// file declares, and `placed` takes how many holes of how many the kept one
// puts on the pads.
bool PlaceInTheCopperReading(CVelmDoc& doc, const CopperSides& sides,
                             const ToolSizeTable& sizesBefore, CDrillLoadNotes& notes,
                             bool overDeclared = false,
                             std::pair<std::size_t, std::size_t>* placed = nullptr)
{
    const CDPoint move(-(sides.origin.x + sides.shift.x), -(sides.origin.y + sides.shift.y));
    const std::vector<CDrillReading> readings =
        overDeclared ? OverDeclaredReadings(OpenDrillReadings()) : OpenDrillReadings();
    const ToolSizeTable storedSizes = g_ToolSizes;
    std::size_t bestOnPads = 0, bestHoles = 0;
    const CDrillReading* best = nullptr;
    for (const CDrillReading& reading : readings) {
        g_ToolSizes = sizesBefore;
        COwnedList<CDrillTool> trial;
        CDrillLoadNotes quiet;
        quiet.quiet = true;
        const CSizesInTheReadingsUnit sizes(reading, notes.declared);
        if (!::LoadDrillFile(g_DrillFile, trial, nullptr, &reading, &quiet))
            continue;
        ShiftHoles(trial, move);
        if (!HolesWithinATable(trial))
            continue;
        const std::size_t on = HolesOnPadsOfBothSides(doc, sides, quiet.slotHoles, trial);
        if (on > bestOnPads) {
            bestOnPads = on;
            bestHoles = HoleCount(trial);
            best = &reading;
        }
        PumpMessages();
    }
    g_ToolSizes = sizesBefore;
    if (best && MostHolesOnPads(bestOnPads, bestHoles)) {
        COwnedList<CDrillTool> storedHoles = std::move(g_HoleList);
        g_HoleList.clear();
        const CSizesInTheReadingsUnit sizes(*best, notes.declared);
        notes = {};
        if (doc.LoadDrillFile(g_DrillFile, best, &notes)) {
            doc.ReadDrillReport(g_DrillFile);
            ShiftHoles(g_HoleList, move);
            if (placed)
                *placed = {bestOnPads, bestHoles};
            return true;
        }
        g_HoleList = std::move(storedHoles);
    }
    g_ToolSizes = storedSizes;
    return false;
}

// With automatic file handling the holes are put on the pads: in the stored
// drill format, then in the format detected from the file, then in the
// reading of the file that puts them there. When none does, the operator is
// told once what was tried, and the holes keep the copper's move.
void AlignDrills(CVelmDoc& doc, const CopperSides& sides, const ToolSizeTable& sizesBefore,
                 CDrillLoadNotes& notes)
{
    std::size_t onPads = 0;
    if (PlaceHoles(doc, sides, onPads, notes.slotHoles) ||
        PlaceInTheDetectedFormat(doc, sides, sizesBefore, notes) ||
        PlaceInTheCopperReading(doc, sides, sizesBefore, notes))
        return;
    // A file that declares how its numbers are written may not write them
    // so: read against its declaration, the holes may yet land on the pads,
    // and the operator is told.
    const bool declares = DeclaresItsNumbers(notes.declared);
    const std::string declared = DeclarationAsHeader(notes.declared);
    const bool noBoard = declares && !HolesCouldBeABoard(g_HoleList, notes.slotHoles);
    const std::string found = noBoard ? NoBoardFindings(g_HoleList, notes.slotHoles) : "";
    std::pair<std::size_t, std::size_t> placed;
    if (declares && PlaceInTheCopperReading(doc, sides, sizesBefore, notes, true, &placed)) {
        AfxMessageBox(FormatResText(IDS_DRILL_DECLARED_ALIGNED, notes.path.c_str(), declared.c_str(),
                                ReadingAsHeader(notes).c_str(), int(placed.first),
                                int(placed.second)),
                      MB_OK);
        return;
    }
    char text[512];
    std::snprintf(text, sizeof text, LoadResString(IDS_DRILLS_NOT_ALIGNED).c_str(), int(onPads),
                  int(HoleCount(g_HoleList)));
    std::string said = text;
    if (noBoard)
        said += "\n" + FormatResText(IDS_DRILL_DECLARED_NO_BOARD, notes.path.c_str(), declared.c_str(),
                                 found.c_str());
    AfxMessageBox(said, MB_OK);
}

// Without automatic file handling the holes stand where the file puts
// them against the copper, and the operator aligns them: only a file that
// leaves open how its coordinates read, and read so lands off the pads, is
// told, as the reading may be what put it there (a tenth of the board's
// size, or millimetres read as inch) and no alignment by hand mends that.
void TellPlainReadingOffPads(const CVelmDoc& doc, const CopperSides& sides, const CDrillLoadNotes& notes)
{
    if (!notes.readingOpen || g_HoleList.empty())
        return;
    const std::size_t onPads = HolesOnPadsOfBothSides(doc, sides, notes.slotHoles);
    const std::size_t holes = HoleCount(g_HoleList);
    if (MostHolesOnPads(onPads, holes))
        return;
    AfxMessageBox(FormatResText(IDS_DRILL_PLAIN_OFF_PADS, notes.path.c_str(), ReadingAsHeader(notes).c_str(),
                                int(onPads), int(holes)),
                  MB_OK);
}

}  // namespace

namespace job_loader_internal {

bool ReadDrills(CVelmDoc& doc, CMessageDlg& notice, bool copper, bool readable,
                const CopperSides& sides)
{
    if (!readable) {
        doc.m_DrillExtent = doc.m_GerberExtent;
        return true;
    }
    notice.ShowId(IDS_READING_DRILLS);
    const ToolSizeTable sizesBefore = g_ToolSizes;
    doc.DetectDrillFormat(g_DrillFile);
    // What the load has to tell is told once, of the reading that is kept.
    CDrillLoadNotes notes;
    if (!doc.LoadDrillFile(g_DrillFile, nullptr, &notes))
        return false;
    doc.ReadDrillReport(g_DrillFile);
    if (copper) {
        CDocumentViewHooks::Run(doc.m_ViewHooks.updateAllViews);
        notice.ShowId(IDS_ALIGNING_DRILLS);
        if (g_FileAuto) {
            AlignDrills(doc, sides, sizesBefore, notes);
            CDocumentViewHooks::Run(doc.m_ViewHooks.updateAllViews);
        } else {
            TellPlainReadingOffPads(doc, sides, notes);
        }
        TellDrillLoad(notes);
        doc.ComputeBoardExtent();
        CExtent board = BoardExtent();
        Widen(board, doc.m_DrillExtent);
        SetBoardExtent(board);
    } else {
        ReadLoneDrills(doc, sizesBefore, notes);
        TellDrillLoad(notes);
        SetLoneBoard(doc, doc.m_DrillExtent);
        CDocumentViewHooks::Run(doc.m_ViewHooks.showDrills);
        CDocumentViewHooks::Run(doc.m_ViewHooks.blockLayout);
    }
    g_MeasureDataWnd.ShowWindow(false);
    return true;
}

}  // namespace job_loader_internal
