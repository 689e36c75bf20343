// The readings a drill file may mean where it leaves its format open, and
// how the holes of one reading are judged as a board's: inside a machine
// table, on a 50-mil grid, not running into each other. A drill file without
// copper takes the one reading that makes its holes a board's, and the
// operator is told which it was; the alignment in job_drills.cpp tries the
// same readings against the pads.
#include "document/job_loader_internal.h"

#include "editing/drill_alignment.h"
#include "platform/host.h"
#include "platform/message_pump.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/model_defaults.h"
#include "settings/work_order_dlg.h"
#include "ui/line_store.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace job_loader_internal;

namespace {

// How far the holes reach across and up (0 x 0 for none).
struct HoleSpan {
    double x = 0.0, y = 0.0;
};
HoleSpan SpanOfHoles(const COwnedList<CDrillTool>& tools)
{
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const auto& tool : tools)
        for (const auto& hole : tool->holes) {
            minX = std::min(minX, hole->x);
            minY = std::min(minY, hole->y);
            maxX = std::max(maxX, hole->x);
            maxY = std::max(maxY, hole->y);
        }
    return minX > maxX ? HoleSpan{} : HoleSpan{maxX - minX, maxY - minY};
}

// Whether most holes lie on a 50-mil grid (a 100-mil grid is on it too),
// each within half a mil.
std::size_t HolesOnTheGrid(const COwnedList<CDrillTool>& tools)
{
    constexpr double kGrid = 50.0, kReach = 0.5;
    auto on = [](double v) {
        const double off = std::fmod(std::fabs(v), kGrid);
        return std::min(off, kGrid - off) <= kReach;
    };
    std::size_t onGrid = 0;
    for (const auto& tool : tools)
        for (const auto& hole : tool->holes)
            onGrid += on(hole->x) && on(hole->y) ? 1 : 0;
    return onGrid;
}
bool MostHolesOnTheGrid(const COwnedList<CDrillTool>& tools)
{
    // The share of holes the alignment asks on pads.
    return MostHolesOnPads(HolesOnTheGrid(tools), HoleCount(tools));
}

// How many holes (the rows of slots left out, and holes drilled twice at
// one spot) run into another, of how many.
struct HoleCrowd {
    std::size_t into = 0, holes = 0;
};
HoleCrowd CrowdOfHoles(const COwnedList<CDrillTool>& tools,
                       const std::vector<const CDPoint*>& slotHoles)
{
    struct Hole {
        double x, y, radius;
    };
    std::vector<Hole> holes;
    double largest = 0.0;
    for (const auto& tool : tools)
        for (const auto& hole : tool->holes)
            if (!std::binary_search(slotHoles.begin(), slotHoles.end(), hole.get(),
                                    std::less<const CDPoint*>())) {
                const double radius = std::max(0.0, double(tool->diameter) / 2.0);
                holes.push_back({hole->x, hole->y, radius});
                largest = std::max(largest, radius);
            }
    std::sort(holes.begin(), holes.end(), [](const Hole& a, const Hole& b) { return a.x < b.x; });
    std::vector<bool> into(holes.size(), false);
    for (std::size_t i = 0; i < holes.size(); ++i)
        for (std::size_t j = i + 1;
             j < holes.size() && holes[j].x - holes[i].x < holes[i].radius + largest; ++j) {
            const double d = std::hypot(holes[j].x - holes[i].x, holes[j].y - holes[i].y);
            if (d >= 0.01 && d < holes[i].radius + holes[j].radius)
                into[i] = into[j] = true;
        }
    return {std::size_t(std::count(into.begin(), into.end(), true)), holes.size()};
}

// Whether two readings of one file put every hole at one place.
bool SameHoles(const COwnedList<CDrillTool>& a, const COwnedList<CDrillTool>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t t = 0; t < a.size(); ++t) {
        if (a[t]->holes.size() != b[t]->holes.size())
            return false;
        for (std::size_t h = 0; h < a[t]->holes.size(); ++h)
            if (std::fabs(a[t]->holes[h]->x - b[t]->holes[h]->x) > 0.01 ||
                std::fabs(a[t]->holes[h]->y - b[t]->holes[h]->y) > 0.01)
                return false;
    }
    return true;
}

}  // namespace

namespace job_loader_internal {

CSizesInTheReadingsUnit::CSizesInTheReadingsUnit(const CDrillReading& reading,
                                                 const CDrillDeclaration& declared)
    : m_Size(g_DrillFormatDlg.dInchMMSize)
{
    if (declared.inchMM < 0 && reading.inchMM >= 0)
        g_DrillFormatDlg.dInchMMSize = reading.inchMM;
}

CSizesInTheReadingsUnit::~CSizesInTheReadingsUnit() { g_DrillFormatDlg.dInchMMSize = m_Size; }

}  // namespace job_loader_internal

namespace {

// The one reading of a drill file, of `readings`, that puts most holes on a
// 50-mil grid inside a machine table as a board's: with it the hole list is
// read again and `notes` take what it has to tell. False, with the hole
// list and the sizes as they were, where no reading or several do.
bool TakeTheGridReading(CVelmDoc& doc, const ToolSizeTable& sizesBefore, CDrillLoadNotes& notes,
                        const std::vector<CDrillReading>& readings)
{
    const ToolSizeTable storedSizes = g_ToolSizes;
    const CDrillReading* taken = nullptr;
    COwnedList<CDrillTool> takenHoles;
    bool several = false;
    for (const CDrillReading& reading : readings) {
        g_ToolSizes = sizesBefore;
        COwnedList<CDrillTool> trial;
        CDrillLoadNotes quiet;
        quiet.quiet = true;
        const CSizesInTheReadingsUnit sizes(reading, notes.declared);
        if (!::LoadDrillFile(g_DrillFile, trial, nullptr, &reading, &quiet) ||
            !MostHolesOnTheGrid(trial) || !HolesCouldBeABoard(trial, quiet.slotHoles) ||
            (taken && SameHoles(trial, takenHoles)))
            continue;
        several = taken != nullptr;
        if (several)
            break;
        taken = &reading;
        takenHoles = std::move(trial);
        PumpMessages();
    }
    g_ToolSizes = sizesBefore;
    bool onGrid = false;
    if (taken && !several) {
        COwnedList<CDrillTool> storedHoles = std::move(g_HoleList);
        g_HoleList.clear();
        CDrillLoadNotes takenNotes;
        const CSizesInTheReadingsUnit sizes(*taken, notes.declared);
        onGrid = doc.LoadDrillFile(g_DrillFile, taken, &takenNotes) != 0;
        if (onGrid) {
            doc.ReadDrillReport(g_DrillFile);
            notes = std::move(takenNotes);
        } else {
            g_HoleList = std::move(storedHoles);
        }
    }
    if (!onGrid)
        g_ToolSizes = storedSizes;
    return onGrid;
}

// A drill file alone that declares how its numbers are written, read so,
// is judged as any other: holes that could be no board mean the numbers
// are not written as declared (a header of INCH,TZ over numbers that keep
// their leading zeros puts a board into a few mil). The reading that puts
// them on a board's grid is taken, or the operator is told.
void ReadLoneDeclaredDrills(CVelmDoc& doc, const ToolSizeTable& sizesBefore,
                            CDrillLoadNotes& notes)
{
    if (!DeclaresItsNumbers(notes.declared))
        return;
    // A few holes off the grid say nothing: by chance another reading may
    // put them on it.
    constexpr std::size_t kGridEvidence = 5;
    const bool board = HolesCouldBeABoard(g_HoleList, notes.slotHoles);
    if (board && (HoleCount(g_HoleList) < kGridEvidence || MostHolesOnTheGrid(g_HoleList)))
        return;
    const std::string declared = DeclarationAsHeader(notes.declared);
    const std::string found =
        board ? FormatResText(IDS_DRILL_FOUND_OFF_GRID,
                          long(HoleCount(g_HoleList) - HolesOnTheGrid(g_HoleList)),
                          long(HoleCount(g_HoleList)))
              : NoBoardFindings(g_HoleList, notes.slotHoles);
    // The likeliest slip is the zeros named the wrong way round (numbers at
    // a tenth of their size may still look like a board, off the grid):
    // that reading first; holes that are no board at all, any reading.
    CDrillReading swapped = notes.reading;
    swapped.zeroSup = swapped.zeroSup == 0 ? 1 : 0;
    swapped.overDeclared = true;
    bool taken = TakeTheGridReading(doc, sizesBefore, notes, {swapped});
    if (!taken && board)
        return;   // off the grid, but a board as declared: so be it
    if (!taken)
        taken = TakeTheGridReading(doc, sizesBefore, notes, OverDeclaredReadings(OpenDrillReadings()));
    if (!taken) {
        AfxMessageBox(FormatResText(IDS_DRILL_DECLARED_NO_BOARD, notes.path.c_str(), declared.c_str(),
                                found.c_str()),
                      MB_OK);
        return;
    }
    const HoleSpan span = SpanOfHoles(g_HoleList);
    AfxMessageBox(FormatResText(IDS_DRILL_DECLARED_READ_ON_GRID, notes.path.c_str(), declared.c_str(),
                            found.c_str(), ReadingAsHeader(notes).c_str(), span.x, span.y),
                  MB_OK);
}

}  // namespace

namespace job_loader_internal {

std::vector<CDrillReading> OpenDrillReadings()
{
    std::vector<CDrillReading> readings;
    for (int metric : {0, 1}) {
        for (int decimals = 2; decimals <= 6; ++decimals)
            readings.push_back({2, decimals, metric, 0});
        for (int zeros : {1, 2})
            for (int integer = metric ? 3 : 2; integer <= 4; ++integer)
                readings.push_back({integer, 0, metric, zeros});
    }
    return readings;
}

std::vector<CDrillReading> OverDeclaredReadings(std::vector<CDrillReading> readings)
{
    for (CDrillReading& reading : readings)
        reading.overDeclared = true;
    return readings;
}

bool HolesWithinATable(const COwnedList<CDrillTool>& tools)
{
    for (const auto& tool : tools)
        for (const auto& hole : tool->holes)
            if (!(std::fabs(hole->x) <= BOARD_TABLE_LIMIT_MIL &&
                  std::fabs(hole->y) <= BOARD_TABLE_LIMIT_MIL))
                return false;
    const HoleSpan span = SpanOfHoles(tools);
    const double table = LargestTableSide();
    return span.x <= table && span.y <= table;
}

bool HolesCouldBeABoard(const COwnedList<CDrillTool>& tools,
                        const std::vector<const CDPoint*>& slotHoles)
{
    if (!HolesWithinATable(tools))
        return false;
    const HoleCrowd crowd = CrowdOfHoles(tools, slotHoles);
    return crowd.into * 2 <= crowd.holes;
}

std::string NoBoardFindings(const COwnedList<CDrillTool>& tools,
                            const std::vector<const CDPoint*>& slotHoles)
{
    if (!HolesWithinATable(tools)) {
        const HoleSpan span = SpanOfHoles(tools);
        return FormatResText(IDS_DRILL_FOUND_SPAN, span.x, span.y);
    }
    const HoleCrowd crowd = CrowdOfHoles(tools, slotHoles);
    return FormatResText(IDS_DRILL_FOUND_OVERLAPS, long(crowd.into), long(crowd.holes));
}

bool DeclaresItsNumbers(const CDrillDeclaration& declared)
{
    return declared.zeroSup >= 0 || declared.digitsStated;
}
std::string DeclarationAsHeader(const CDrillDeclaration& declared)
{
    std::string text;
    if (declared.inchMM >= 0)
        text = declared.inchMM == 1 ? "METRIC" : "INCH";
    if (declared.zeroSup == 0 || declared.zeroSup == 1)
        text += std::string(text.empty() ? "" : ",") + (declared.zeroSup == 0 ? "TZ" : "LZ");
    if (declared.digitsStated)
        text += std::string(text.empty() ? "" : " ") + ";FILE_FORMAT=" +
                std::to_string(declared.unitInt) + ":" + std::to_string(declared.unitDec);
    return text;
}

std::string ReadingAsHeader(const CDrillLoadNotes& notes)
{
    const CDrillReading& r = notes.reading;
    const CHeaderDigits digits = HeaderDigits(r.unitInt, r.unitDec, r.inchMM, r.zeroSup, notes.longestField);
    // Leading zeros left out keeps the trailing ones: "TZ" in the header.
    return std::string(r.inchMM == 1 ? "METRIC," : "INCH,") + (r.zeroSup == 0 ? "TZ" : "LZ") +
           " ;FILE_FORMAT=" + std::to_string(digits.integer) + ":" + std::to_string(digits.decimals);
}

void ReadLoneDrills(CVelmDoc& doc, const ToolSizeTable& sizesBefore, CDrillLoadNotes& notes)
{
    if (!notes.readingOpen) {
        ReadLoneDeclaredDrills(doc, sizesBefore, notes);
        return;
    }
    const CDrillFormatDlg& format = g_DrillFormatDlg;
    const bool digitsBeyond =
        notes.longestField > std::size_t(std::max(format.dUnitInt, 0) + std::max(format.dUnitDec, 0));
    bool onGrid = false;
    if (!HolesCouldBeABoard(g_HoleList, notes.slotHoles) ||
        (digitsBeyond && !MostHolesOnTheGrid(g_HoleList)))
        onGrid = TakeTheGridReading(doc, sizesBefore, notes, OpenDrillReadings());
    const HoleSpan span = SpanOfHoles(g_HoleList);
    AfxMessageBox(FormatResText(onGrid ? IDS_DRILL_READ_ON_GRID : IDS_DRILL_READ_AS_SET,
                            notes.path.c_str(), ReadingAsHeader(notes).c_str(), span.x, span.y),
                  MB_OK);
}

}  // namespace job_loader_internal
