// The copper sides of a work order. Each side is read on its own into the
// document and parked as the image of its side file ("bot.tmp" solder,
// "top.tmp" component), so a large job never holds both sides' records;
// each side file is written once, when both sides are in place. With
// automatic file handling the component side is shifted onto the solder
// side by a pad both share, and all data start near (0, 0). Also the
// document's data extent. Called by the load in job_loader.cpp; the drill
// step (job_drills.cpp) reads the pads and the moves it leaves.
#include "document/job_loader_internal.h"

#include "editing/drill_alignment.h"
#include "geometry/plane_geometry.h"
#include "geometry/small_utils.h"
#include "import/extent_scan.h"
#include "import/gerber_blocks.h"
#include "import/gerber_reader_state.h"
#include "platform/binary_io.h"
#include "platform/line_reader.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "records/track_geometry.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "settings/working_files.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace job_loader_internal;

namespace {

// The round flash nearest `corner`, strictly nearer than `best` (which it
// lowers); with `radius` not 0 only flashes of exactly that radius count.
// False when none qualified, leaving the outputs alone.
bool NearestRoundFlash(const COwnedList<CFlashRecord>& flashes, const CDPoint& corner,
                       double best, float radius, CDPoint& point, float& size)
{
    bool found = false;
    for (const auto& flash : flashes) {
        if (flash->type != 0 || (radius != 0.0f && flash->radius != radius))
            continue;
        const double d = DistanceFD(flash->x, flash->y, corner.x, corner.y);
        if (d < best) {
            best = d;
            point = CDPoint(flash->x, flash->y);
            size = flash->radius;
            found = true;
        }
    }
    return found;
}

// Moves the working side's copper by -(dx, dy).
void ShiftCopper(CVelmDoc& doc, double dx, double dy)
{
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    ShiftFlashes(doc.m_FlashList, fx, fy);
    ShiftFlashes(doc.m_PadList2, fx, fy);
    ShiftTracks(doc.m_TrackList, fx, fy);
}

// Whether `list` (";"-separated) names `path`.
bool NamesFile(const std::string& list, const std::string& path)
{
    std::string rest = list, name;
    while (NextGerberPath(rest, name))
        if (name == path)
            return true;
    return false;
}

// Lets go of the texts of a copper side's files once the side is read,
// unless the other side or the route file names the same file: no later
// step of the load reads them, and the next side's read is the load's
// largest moment.
void DropSideTexts(bool solder)
{
    const std::string& other = solder ? g_ComponentGerberFile : g_SolderGerberFile;
    std::string rest = solder ? g_SolderGerberFile : g_ComponentGerberFile, name;
    while (NextGerberPath(rest, name))
        if (!NamesFile(other, name) && !NamesFile(g_RouteFile, name))
            DropKeptFileText(name);
}

// Makes `side` the one the next Gerber reading is of; returns its files.
const std::string& BeginSide(int side)
{
    const bool solderSide = side == 1;
    g_CurrentSide = side;
    g_CurrentApertureFile = solderSide ? g_SolderApertureFile : g_ComponentApertureFile;
    return solderSide ? g_SolderGerberFile : g_ComponentGerberFile;
}

// One copper side read into the document and parked.
bool ReadSide(CVelmDoc& doc, int side, SideExtent& extent, CopperSides& sides)
{
    const bool solderSide = side == 1;
    const std::string& gerber = BeginSide(side);
    // The side the document held is parked now: its records go before the
    // new side's are made, so a large job never holds both sides' records.
    // A refused read gives back the records it found, as the image has them.
    const int held = sides.Leave(doc);
    // The read builds the side's records, its largest moment at its end,
    // when it fills the pours: the kept blocks, which alone hold the files'
    // texts from here, are given back before that, and the fills take up
    // their memory again.
    std::string rest = gerber, name;
    while (NextGerberPath(rest, name))
        HandOverKeptGerberBlocks(name);
    DropSideTexts(solderSide);
    const bool read = doc.LoadGerber(gerber) != 0;
    if (!read && held >= 0)
        doc.TakeSideCopperImage(sides.Image(held == 1));
    if (!read)
        (solderSide ? g_HasSolderSide : g_HasComponentSide) = 0;
    extent.copper = !doc.m_TrackList.empty() || !doc.m_FlashList.empty();
    sides.Park(solderSide);
    doc.GetDataExtent(extent.max, extent.min);
    return read;
}

// Whether the component side, which the document holds, has a pad where
// the solder side has its corner pad: then both sides share one frame, as
// the files of most CAD tools do, and no pad found near each side's own
// corner (a logo or a test pad beyond the other side's copper) may move one
// side against the other.
bool SidesShareTheCornerPad(const CVelmDoc& doc, const CopperSides& sides)
{
    // A pad of one side stands for a pad of the other as near as a hole
    // must come to a pad in the drill alignment.
    return sides.solderCornerFound && PadAt(doc.m_FlashList, sides.solderCorner);
}

// Whether most pads of the side with fewer of them coincide with the other
// side's when the component side, which the document holds, moves back by
// `offset`. The corner pads only suggest a move: a pad near one side's
// corner that the other side lacks would move a side that was in register.
bool MostPadsShared(const CVelmDoc& doc, const CopperSides& sides, const POINT& offset)
{
    const std::size_t componentPads = std::size_t(std::count_if(
        doc.m_FlashList.begin(), doc.m_FlashList.end(), [](const auto& f) { return CountsAsPad(*f); }));
    const std::size_t fewer = std::min(componentPads, sides.solderPads.size());
    return MostHolesOnPads(PadsOnPads(sides.solderPads, doc.m_FlashList,
                                      CDPoint(offset.x, offset.y)),
                           fewer);
}

// Copies the pads of the component side, which the document holds, into
// `sides` before the document lets it go.
void KeepComponentPads(const CVelmDoc& doc, CopperSides& sides)
{
    CopperSides::Pads& pads = sides.componentPads;
    pads = {};
    for (const auto& f : doc.m_FlashList)
        if (CountsAsPad(*f))
            pads.flashes.push_back(std::make_unique<CFlashRecord>(*f));
    for (const CTrackRecord* t : doc.m_TrackRefList) {
        pads.tracks.push_back(std::make_unique<CTrackRecord>(*t));
        pads.references.push_back(pads.tracks.back().get());
    }
    pads.taken = true;
}

}  // namespace

namespace job_loader_internal {

void CopperSides::Park(bool solder)
{
    ParkedSide(solder) = {};
    inDocument = solder ? 1 : 0;
}

int CopperSides::Leave(CVelmDoc& doc)
{
    const int side = inDocument;
    inDocument = -1;
    if (side < 0)
        return side;
    Parked& parked = ParkedSide(side == 1);
    parked = {};
    if (doc.ParkTempFile(FileName(side == 1))) {
        parked.inFile = true;
        ClearCopper(doc);
    } else {
        parked.records = doc.ReleaseSide();
    }
    return side;
}

void CopperSides::ClearCopper(CVelmDoc& doc)
{
    decltype(doc.m_TrackList)().swap(doc.m_TrackList);
    decltype(doc.m_TrackRefList)().swap(doc.m_TrackRefList);
    decltype(doc.m_FlashList)().swap(doc.m_FlashList);
}

std::vector<std::uint8_t> CopperSides::Image(bool solder)
{
    Parked& parked = ParkedSide(solder);
    if (parked.records)
        return CVelmDoc::SideFileImage(*parked.records);
    std::vector<std::uint8_t> bytes;
    if (parked.inFile)
        ReadWholeFile(WorkingFilePath(FileName(solder)), bytes);
    return bytes;
}

void CopperSides::Take(CVelmDoc& doc, bool solder)
{
    // What the document holds goes before the other side comes in.
    Leave(doc);
    ClearCopper(doc);
    Parked& parked = ParkedSide(solder);
    const bool any = parked.Any();
    if (parked.records)
        doc.TakeSide(std::move(*parked.records));
    else if (parked.inFile)
        doc.LoadTempFile(FileName(solder));
    else
        doc.TakeSideFileImage({}, FileName(solder));  // says it is no side file
    parked = {};
    // The side taken is parked in name again: its file holds it until
    // the document changes it, and it goes back there when let go.
    if (any)
        inDocument = solder ? 1 : 0;
}

bool CopperSides::WriteFiles(CVelmDoc& doc, int keep)
{
    for (bool solder : {false, true}) {
        const int side = solder ? 1 : 0;
        int written = 1;
        if (inDocument == side) {
            // Written from the document, which keeps the records: a
            // side not kept is let go when the document takes another.
            written = doc.SaveTempFile(FileName(solder));
            if (keep != side)
                inDocument = -1;
        } else {
            Parked& parked = ParkedSide(solder);
            if (parked.records)
                written = CVelmDoc::WriteSideFile(FileName(solder), *parked.records);
            else if (!parked.inFile)
                written = CVelmDoc::WriteSideFile(FileName(solder), std::vector<std::uint8_t>());
            if (keep != side)
                parked = {};
        }
        if (!written)
            return false;
    }
    return true;
}

CopperSides ReadSides(CVelmDoc& doc)
{
    CopperSides sides;
    // A side whose copper reaches beyond any machine table is refused (its
    // file and line said) before it is read: it could only be calculated
    // for minutes into a board no machine cuts.
    auto refuse = [&](int side) {
        (side == 1 ? g_HasSolderSide : g_HasComponentSide) = 0;
        sides.allRead = false;
    };
    if (g_FileAuto) {
        for (int side : {1, 0})
            if ((side == 1 ? g_HasSolderSide : g_HasComponentSide) &&
                !doc.ScanGerberExtent(BeginSide(side)))
                refuse(side);
        if (g_HasSolderSide) {
            sides.allRead &= ReadSide(doc, 1, sides.solder, sides);
            sides.solderReading = CGerberReading::Current();
            sides.holdsSolder = true;
        }
        if (g_HasComponentSide && g_HasSolderSide)
            sides.solderPads = PadCentres(doc.m_FlashList);
        if (g_HasComponentSide && g_HasSolderSide && !doc.m_FlashList.empty())
            sides.solderCornerFound =
                NearestRoundFlash(doc.m_FlashList, sides.solder.max, 1.0e7, 0.0f,
                                  sides.solderCorner, sides.solderCornerSize);
        if (g_HasComponentSide) {
            g_DominantPadRadius = 0.0f;
            sides.allRead &= ReadSide(doc, 0, sides.component, sides);
            sides.componentReading = CGerberReading::Current();
            sides.holdsSolder = false;
        }
    } else {
        g_DataOriginX = 0;
        g_DataOriginY = 0;
        for (int side : {1, 0})
            if ((side == 1 ? g_HasSolderSide : g_HasComponentSide) &&
                !GerberWithinTable(doc, BeginSide(side)))
                refuse(side);
        if (g_HasSolderSide) {
            sides.allRead &= ReadSide(doc, 1, sides.solder, sides);
            sides.solderReading = CGerberReading::Current();
        }
        if (g_HasComponentSide) {
            sides.allRead &= ReadSide(doc, 0, sides.component, sides);
            sides.componentReading = CGerberReading::Current();
        }
    }
    sides.origin = CDPoint(g_DataOriginX, g_DataOriginY);
    return sides;
}

void AlignSides(CVelmDoc& doc, CopperSides& sides)
{
    if (g_HasComponentSide && g_HasSolderSide && !doc.m_FlashList.empty() &&
        g_DominantPadRadius != 0.0f && !SidesShareTheCornerPad(doc, sides) &&
        !MostPadsShared(doc, sides, POINT{0, 0})) {
        CDPoint pc(0.0, 0.0);
        float componentSize = 1000.0f;
        CDPoint& ps = sides.solderCorner;
        float& solderSize = sides.solderCornerSize;
        NearestRoundFlash(doc.m_FlashList, sides.component.max, 1.0e7, 0.0f, pc, componentSize);
        if (std::fabs(componentSize - solderSize) > 5.0f) {
            // The corner pads differ: take the board's commonest pad size on
            // both sides instead.
            const float common = g_DominantPadRadius;
            NearestRoundFlash(doc.m_FlashList, sides.component.max, 1.0e6, common, pc, componentSize);
            sides.Park(false);
            sides.Take(doc, true);
            NearestRoundFlash(doc.m_FlashList, sides.solder.max, 1.0e6, common, ps, solderSize);
            sides.Park(true);
            sides.Take(doc, false);
        }
        POINT offset{TruncToInt32(pc.x - ps.x), TruncToInt32(pc.y - ps.y)};
        if (!MostPadsShared(doc, sides, offset))
            offset = POINT{0, 0};
        doc.m_DataOffset = offset;
        if (offset.x != 0 || offset.y != 0) {
            ShiftCopper(doc, offset.x, offset.y);
            sides.Park(false);
            doc.GetDataExtent(sides.component.max, sides.component.min);
            const CDPoint origin = sides.component.min;
            ShiftCopper(doc, origin.x, origin.y);
            sides.Park(false);
            // The component side now starts at (0, 0): its extent moves with
            // it, so the union below measures the data as they are.
            sides.component.max =
                CDPoint(sides.component.max.x - origin.x, sides.component.max.y - origin.y);
            sides.component.min = CDPoint(0.0, 0.0);
            sides.Take(doc, true);
            ShiftCopper(doc, origin.x, origin.y);
            sides.Park(true);
            sides.shift = origin;
            sides.holdsSolder = true;
        }
    }
    // Without a shift the document holds the component side; the solder
    // extent measured when it was read still stands then.
    if (sides.holdsSolder || !g_HasComponentSide)
        doc.GetDataExtent(sides.solder.max, sides.solder.min);
}

bool CopperSidesEmpty(const CopperSides& sides)
{
    return (g_HasComponentSide || g_HasSolderSide) && !(g_HasComponentSide && sides.component.copper) &&
           !(g_HasSolderSide && sides.solder.copper);
}

void SetCopperExtent(CVelmDoc& doc, const CopperSides& sides)
{
    const SideExtent& component = sides.component;
    const SideExtent& solder = sides.solder;
    doc.m_GerberExtent = {TruncToInt32(std::min(component.min.x, solder.min.x)),
                          TruncToInt32(std::min(component.min.y, solder.min.y)),
                          TruncToInt32(std::max(component.max.x, solder.max.x)),
                          TruncToInt32(std::max(component.max.y, solder.max.y))};
    g_BoardMaxX = TruncToInt32(double(doc.m_GerberExtent.maxX) + 200);
    g_BoardMaxY = TruncToInt32(double(doc.m_GerberExtent.maxY) + 200);
}

void OpenWorkingSide(CVelmDoc& doc, CopperSides& sides, bool drills)
{
    if (g_FileAuto) {
        if (g_HasSolderSide) {
            if (drills && g_HasComponentSide && !sides.holdsSolder)
                KeepComponentPads(doc, sides);
            g_CurrentSide = 1;
            sides.Take(doc, true);
            g_SolderSideActive = 1;
            doc.SetTitle(g_SolderGerberFile);
        } else if (g_HasComponentSide) {
            sides.Take(doc, false);
            g_ComponentSideActive = 1;
            doc.SetTitle(g_ComponentGerberFile);
        }
    } else {
        doc.m_ViewExtent = {0, 0, doc.m_GerberExtent.maxX - doc.m_GerberExtent.minX,
                            doc.m_GerberExtent.maxY - doc.m_GerberExtent.minY};
        // The caption names the job by the side the document kept.
        if (g_HasComponentSide || g_HasSolderSide)
            doc.SetTitle(g_CurrentSide == 1 ? g_SolderGerberFile : g_ComponentGerberFile);
    }
}

}  // namespace job_loader_internal

void CVelmDoc::GetDataExtent(CDPoint& maxCorner, CDPoint& minCorner)
{
    // Kept in locals: written through the callers' points, each record's
    // comparisons waited on the stores of the record before.
    double maxX = -500000.0, maxY = -500000.0, minX = 1000000.0, minY = 1000000.0;
    auto widen = [&](double x, double y) {
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
    };
    auto widenPad = [&](const CFlashRecord& flash) {
        widen(flash.x - flash.radius, flash.y - flash.radius);
        widen(flash.x + flash.radius, flash.y + flash.radius);
    };
    for (const auto& t : m_TrackList) {
        if (t->type == 0) {
            widen(t->x1, t->y1);
            widen(t->x2, t->y2);
        } else if (t->type == 1 || t->type == 2) {
            // Rectangles and ovals count only when they run along an axis.
            const double half = t->width / 2.0;
            if (t->x1 == t->x2) {
                widen(t->x1 - half, t->y1);
                widen(t->x1 + half, t->y1);
                widen(t->x2 - half, t->y2);
                widen(t->x2 + half, t->y2);
            }
            if (t->y1 == t->y2) {
                widen(t->x1, t->y1 - half);
                widen(t->x1, t->y1 + half);
                widen(t->x2, t->y2 - half);
                widen(t->x2, t->y2 + half);
            }
        }
    }
    for (const auto& flash : m_FlashList)
        widenPad(*flash);
    if (CNamedLayer* route = FindNamedLayer("route")) {
        for (const auto& t : route->tracks) {
            widen(t->x1, t->y1);
            widen(t->x2, t->y2);
        }
        for (const auto& flash : route->flashes)
            widenPad(*flash);
    }
    maxCorner = CDPoint(maxX, maxY);
    minCorner = CDPoint(minX, minY);
}
