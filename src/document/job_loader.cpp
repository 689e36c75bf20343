// File/New: a work order (two copper sides with their aperture files, a drill
// file, a route file) turned into the document's data. Each copper side is
// read on its own and parked in memory as the image of its side file
// ("bot.tmp" solder, "top.tmp" component); each side file is written once,
// when both sides are in place. With automatic file handling the component
// side is shifted onto the solder side by a pad both share, and all data
// start near (0, 0).
#include "document/job_loader.h"

#include "document/kept_job.h"
#include "document/project_file.h"
#include "document/velm_doc.h"
#include "editing/drill_alignment.h"
#include "editing/drill_point_edit.h"
#include "geometry/plane_geometry.h"
#include "geometry/small_utils.h"
#include "import/file_kind.h"
#include "import/aperture_table.h"
#include "import/drill_import.h"
#include "import/drill_reader.h"
#include "import/extent_scan.h"
#include "import/format_detection.h"
#include "import/gerber_blocks.h"
#include "import/gerber_reader_state.h"
#include "import/route_reader.h"
#include "link/link_state.h"
#include "planning/process_macro.h"
#include "platform/binary_io.h"
#include "platform/file_messages.h"
#include "platform/host.h"
#include "platform/line_reader.h"
#include "platform/message_pump.h"
#include "platform/paths.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "records/track_geometry.h"
#include "resource_ids.h"
#include "settings/drill_format_dlg.h"
#include "settings/layer_dlg.h"
#include "settings/machine_settings.h"
#include "settings/model_defaults.h"
#include "settings/program_options.h"
#include "settings/system_settings_dlg.h"
#include "settings/vision_targets.h"
#include "settings/work_order_dlg.h"
#include "settings/working_files.h"
#include "ui/edit_wnd.h"
#include "ui/line_store.h"
#include "ui/message_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

const char* const kComponentSideFile = "top.tmp";
const char* const kSolderSideFile = "bot.tmp";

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

// Whether one work-order entry (a ";"-separated list where `list`) can be
// read: the first file that cannot gets one message naming it. A file that
// is plainly something else (an archive, a document, a drill program given
// as copper, `photoplot`) is said to be that, by name, instead of being read
// into a message that only says it could not be read.
bool Readable(const std::string& paths, bool list, unsigned openError, bool photoplot = false)
{
    auto one = [&](const std::string& name) {
        if (name.empty())
            return true;
        if (!CheckReadableFile(name, openError))
            return false;
        const std::string foreign = ForeignFileMessage(name, photoplot);
        if (!foreign.empty())
            AfxMessageBox(foreign, MB_OK | MB_ICONSTOP);
        return foreign.empty();
    };
    if (!list)
        return one(paths);
    std::string rest = paths, name;
    while (NextGerberPath(rest, name))
        if (!one(name))
            return false;
    return true;
}

// The files of the work order that can be read, each checked once before
// anything of the open job is given up: a file that cannot be read is left
// out of this load with one message, instead of one from every reader.
struct ReadableFiles {
    bool component = false, solder = false, drill = false, route = false;
    bool allNamed = true;   // every named file can be read
};

// Keeps the text of every input file of the work order while it lives, so
// each is read from disk once in this load.
void KeepInputTexts(CKeptFileTexts& kept)
{
    for (const std::string* list : {&g_ComponentGerberFile, &g_SolderGerberFile, &g_RouteFile}) {
        std::string rest = *list, name;
        while (NextGerberPath(rest, name))
            kept.Keep(name);
    }
    for (const std::string* path : {&g_ComponentApertureFile, &g_SolderApertureFile, &g_DrillFile})
        kept.Keep(*path);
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

ReadableFiles CheckWorkOrderFiles()
{
    ReadableFiles files;
    auto check = [&files](const std::string& main, bool list, unsigned openError,
                          const std::string& apertures, bool copper = false) {
        if (main.empty())
            return false;
        const bool readable = Readable(main, list, openError, copper) &&
                              Readable(apertures, false, IDS_CANNOT_READ_FILE);
        files.allNamed &= readable;
        return readable;
    };
    files.component = check(g_ComponentGerberFile, true, IDS_CANNOT_READ_FILE,
                            g_ComponentApertureFile, true);
    files.solder = check(g_SolderGerberFile, true, IDS_CANNOT_READ_FILE, g_SolderApertureFile, true);
    files.drill = check(g_DrillFile, false, IDS_DRILL_OPEN_ERROR, "");
    files.route = check(g_RouteFile, true, IDS_CANNOT_READ_FILE, "");
    return files;
}

void Widen(CExtent& extent, const CExtent& by)
{
    extent.minX = std::min(extent.minX, by.minX);
    extent.minY = std::min(extent.minY, by.minY);
    extent.maxX = std::max(extent.maxX, by.maxX);
    extent.maxY = std::max(extent.maxY, by.maxY);
}

CExtent Grown(const CExtent& extent, int margin)
{
    auto add = [](std::int32_t v, std::int64_t d) { return TruncToInt32(double(v + d)); };
    return {add(extent.minX, -margin), add(extent.minY, -margin), add(extent.maxX, margin),
            add(extent.maxY, margin)};
}

void SetBoardExtent(const CExtent& extent)
{
    g_BoardMinX = extent.minX;
    g_BoardMinY = extent.minY;
    g_BoardMaxX = extent.maxX;
    g_BoardMaxY = extent.maxY;
}

CExtent BoardExtent() { return {g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY}; }

CExtent TableExtent()
{
    return {0, 0, TruncToInt32(g_TableWidth),
            TruncToInt32(g_TableHeight)};
}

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

    void Park(bool solder)
    {
        ParkedSide(solder) = {};
        inDocument = solder ? 1 : 0;
    }
    // The document is about to hold something else: the side it holds
    // goes to its file now, and its copper out of the document. Returns
    // that side (-1 for none).
    int Leave(CVelmDoc& doc)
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
    // The lists go with their room: the next read sets aside its own, and
    // a read keeps the lists it replaces until it has finished.
    static void ClearCopper(CVelmDoc& doc)
    {
        decltype(doc.m_TrackList)().swap(doc.m_TrackList);
        decltype(doc.m_TrackRefList)().swap(doc.m_TrackRefList);
        decltype(doc.m_FlashList)().swap(doc.m_FlashList);
    }
    // The bytes of a parked side's file (empty for none).
    std::vector<std::uint8_t> Image(bool solder)
    {
        Parked& parked = ParkedSide(solder);
        if (parked.records)
            return CVelmDoc::SideFileImage(*parked.records);
        std::vector<std::uint8_t> bytes;
        if (parked.inFile)
            ReadWholeFile(WorkingFilePath(FileName(solder)), bytes);
        return bytes;
    }
    void Take(CVelmDoc& doc, bool solder)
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
    // Writes both side files, keeping only the side the document takes up
    // next (`keep`: 1 solder, 0 component, -1 neither). A side the job
    // lacks leaves its file empty.
    void WriteFiles(CVelmDoc& doc, int keep)
    {
        for (bool solder : {false, true}) {
            const int side = solder ? 1 : 0;
            if (inDocument == side) {
                // Written from the document, which keeps the records: a
                // side not kept is let go when the document takes another.
                doc.SaveTempFile(FileName(solder));
                if (keep != side)
                    inDocument = -1;
                continue;
            }
            Parked& parked = ParkedSide(solder);
            if (parked.records)
                CVelmDoc::WriteSideFile(FileName(solder), *parked.records);
            else if (!parked.inFile)
                CVelmDoc::WriteSideFile(FileName(solder), std::vector<std::uint8_t>());
            if (keep != side)
                parked = {};
        }
    }
};

// Whether every copper file declares its whole number format before it
// reads a number: the first reading of the load, an extent pre-scan (with
// automatic file handling; a read of its own could give back the format it
// started with if it failed), then sets the format before using it, and a
// guess would be overwritten unused.
bool CopperFormatsDeclared()
{
    if (!g_FileAuto)
        return false;
    for (const std::string* list : {&g_ComponentGerberFile, &g_SolderGerberFile}) {
        std::string rest = *list, name;
        while (NextGerberPath(rest, name))
            if (!GerberFormatDeclaredFirst(name))
                return false;
    }
    return true;
}

// The sides the work order names that can be read, each with its number
// format guessed.
void FindSides(CVelmDoc& doc, const ReadableFiles& files, bool guess)
{
    g_HasComponentSide = 0;
    g_HasSolderSide = 0;
    if (files.component) {
        ::DetectGerberFormat(doc, g_ComponentGerberFile, guess);
        g_HasComponentSide = 1;
        g_CurrentSide = 0;
    }
    if (files.solder) {
        ::DetectGerberFormat(doc, g_SolderGerberFile, guess);
        g_HasSolderSide = 1;
        g_CurrentSide = 1;
    }
    doc.m_WorkDataLoaded = 1;
}

// Nothing of an earlier job left: origins, extents, side files and data.
void ResetJob(CVelmDoc& doc)
{
    SetBoardExtent(EMPTY_EXTENT);
    g_DataOriginX = 1000000;
    g_DataOriginY = 1000000;
    g_CurrentSide = 0;
    g_DominantPadRadius = 0.0f;
    // Extents and the side offset of an earlier job would otherwise outlive
    // it wherever this job sets none.
    doc.m_GerberExtent = doc.m_DrillExtent = doc.m_DataExtent = EMPTY_EXTENT;
    doc.m_DataOffset = POINT{0, 0};
    SetCurrentDirectory(g_SystemDir);

    g_MeasureDataWnd.SaveModified();
    g_RouteDataWnd.SaveModified();
    doc.ClearAll();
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

// Both sides, solder first. With automatic file handling both are scanned
// for their common origin before either is read, so that both sides, and
// the holes and the route after them, lose one and the same origin however
// far either side's copper reaches; the solder side's corner pad is taken
// while the document still holds it. Otherwise coordinates stand as they are.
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
            sides.holdsSolder = false;
        }
    } else {
        g_DataOriginX = 0;
        g_DataOriginY = 0;
        for (int side : {1, 0})
            if ((side == 1 ? g_HasSolderSide : g_HasComponentSide) &&
                !GerberWithinTable(doc, BeginSide(side)))
                refuse(side);
        if (g_HasSolderSide)
            sides.allRead &= ReadSide(doc, 1, sides.solder, sides);
        if (g_HasComponentSide)
            sides.allRead &= ReadSide(doc, 0, sides.component, sides);
    }
    sides.origin = CDPoint(g_DataOriginX, g_DataOriginY);
    return sides;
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

// Shifts the component side onto the solder side by the corner pads both
// share, then both sides so that the data start at (0, 0). The document
// holds the component side on entry.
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

// Whether the copper sides the job has (one at least) hold no track and
// no pad.
bool CopperSidesEmpty(const CopperSides& sides)
{
    return (g_HasComponentSide || g_HasSolderSide) && !(g_HasComponentSide && sides.component.copper) &&
           !(g_HasSolderSide && sides.solder.copper);
}

// The names of the job's copper files, for a message.
std::string CopperFileNames()
{
    std::string names;
    for (const std::string* list : {&g_SolderGerberFile, &g_ComponentGerberFile})
        if (!list->empty())
            names += (names.empty() ? "" : ", ") + *list;
    return names;
}

// The copper extent over both sides; the board reaches 200 mil beyond it.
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

// With automatic file handling the document takes up the solder side, or
// the component side when there is no solder side; otherwise it keeps the
// side read last and the view spans the copper. The component side's pads
// are kept for the drill check only when there are holes to check
// (`drills`): on a large board they are megabytes of fresh memory.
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

// The board of a job without copper: the document's extents are measured
// first (which sets `data` when it is the drill extent), then the board is
// the machine table when the probe test is skipped, else 100 mil around the
// data.
void SetLoneBoard(CVelmDoc& doc, const CExtent& data)
{
    doc.ComputeBoardExtent();
    SetBoardExtent(g_SkipProbeTest == 1 ? TableExtent() : Grown(data, 100));
}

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

using ToolSizeTable = decltype(g_ToolSizes);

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

// The readings a drill file may mean where it leaves its format open:
// inch or millimetres; right-aligned digits with 2 to 6 decimals, or
// left-aligned or complete ones with 2 to 4 integer digits in inch and 3 or
// 4 in millimetres (their decimals are whatever digits follow). What the
// file states of its format stays as it says.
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

// The readings the copper's alignment tries, standing against the zeros and
// digits the file declares.
std::vector<CDrillReading> OverDeclaredReadings(std::vector<CDrillReading> readings)
{
    for (CDrillReading& reading : readings)
        reading.overDeclared = true;
    return readings;
}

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

// Whether the holes span no more than the longest side of a machine table,
// and lie where a job can keep them.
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

// A message of the string table with its values.
std::string Formatted(unsigned id, ...)
{
    va_list args;
    va_start(args, id);
    std::string text = VFormat(LoadResString(id).c_str(), args);
    va_end(args);
    return text;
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

// Whether the holes could be a board's: inside a machine table, and no more
// than half of them running into another. A file read at a tenth of its
// size puts nearly every hole into its neighbour.
bool HolesCouldBeABoard(const COwnedList<CDrillTool>& tools,
                        const std::vector<const CDPoint*>& slotHoles)
{
    if (!HolesWithinATable(tools))
        return false;
    const HoleCrowd crowd = CrowdOfHoles(tools, slotHoles);
    return crowd.into * 2 <= crowd.holes;
}

// What makes the holes no board, in words.
std::string NoBoardFindings(const COwnedList<CDrillTool>& tools,
                            const std::vector<const CDPoint*>& slotHoles)
{
    if (!HolesWithinATable(tools)) {
        const HoleSpan span = SpanOfHoles(tools);
        return Formatted(IDS_DRILL_FOUND_SPAN, span.x, span.y);
    }
    const HoleCrowd crowd = CrowdOfHoles(tools, slotHoles);
    return Formatted(IDS_DRILL_FOUND_OVERLAPS, long(crowd.into), long(crowd.holes));
}

// Whether a drill file declares how its numbers are written (its zeros or
// its digits), and that declaration as its header writes it.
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

// A reading as the header that would declare it: the unit and zeros line
// and the digits of the longest coordinate ("INCH,LZ ;FILE_FORMAT=4:4").
std::string ReadingAsHeader(const CDrillLoadNotes& notes)
{
    const CDrillReading& r = notes.reading;
    const int usualInt = r.inchMM == 1 ? 3 : 2;
    const int longest = int(notes.longestField);
    int integer = r.unitInt, decimals = r.unitDec;
    if (r.zeroSup == 0)   // right-aligned: the decimals count, the rest is whole
        integer = std::max(usualInt, longest - decimals);
    else                  // left-aligned: what follows the whole digits is decimals
        decimals = std::max(decimals, longest - integer);
    // Leading zeros left out keeps the trailing ones: "TZ" in the header.
    return std::string(r.inchMM == 1 ? "METRIC," : "INCH,") + (r.zeroSup == 0 ? "TZ" : "LZ") +
           " ;FILE_FORMAT=" + std::to_string(integer) + ":" + std::to_string(decimals);
}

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
        board ? Formatted(IDS_DRILL_FOUND_OFF_GRID,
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
        AfxMessageBox(Formatted(IDS_DRILL_DECLARED_NO_BOARD, notes.path.c_str(), declared.c_str(),
                                found.c_str()),
                      MB_OK);
        return;
    }
    const HoleSpan span = SpanOfHoles(g_HoleList);
    AfxMessageBox(Formatted(IDS_DRILL_DECLARED_READ_ON_GRID, notes.path.c_str(), declared.c_str(),
                            found.c_str(), ReadingAsHeader(notes).c_str(), span.x, span.y),
                  MB_OK);
}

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
    AfxMessageBox(Formatted(onGrid ? IDS_DRILL_READ_ON_GRID : IDS_DRILL_READ_AS_SET,
                            notes.path.c_str(), ReadingAsHeader(notes).c_str(), span.x, span.y),
                  MB_OK);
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
        AfxMessageBox(Formatted(IDS_DRILL_DECLARED_ALIGNED, notes.path.c_str(), declared.c_str(),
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
        said += "\n" + Formatted(IDS_DRILL_DECLARED_NO_BOARD, notes.path.c_str(), declared.c_str(),
                                 found.c_str());
    AfxMessageBox(said, MB_OK);
}

// The drill file with its report. Beside copper the holes are aligned to
// the pads (with automatic file handling) and widen the board; alone they
// make the board and its panel layout. Without a drill file (or with one
// that cannot be read, `readable` false) the drill extent is the copper's.
// False when the drill file could not be read.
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

// Whether the route file gave the "route" layer nothing to cut.
bool RouteEmpty(CVelmDoc& doc)
{
    const CNamedLayer* route = doc.FindNamedLayer("route");
    return !route || (route->tracks.empty() && route->flashes.empty());
}

// The route file into the "route" layer. Beside copper it takes the move
// the copper took (`shift`) and measures the data extent; alone it sets the
// data origin and makes the board and its panel layout. False when it could
// not be read.
bool ReadRoute(CVelmDoc& doc, CMessageDlg& notice, bool copper, const CDPoint& shift)
{
    notice.ShowId(IDS_READING_ROUTE);
    if (copper) {
        if (!doc.LoadRouteGerber(g_RouteFile))
            return false;
        if (CNamedLayer* route = doc.FindNamedLayer("route")) {
            const float fx = static_cast<float>(shift.x), fy = static_cast<float>(shift.y);
            ShiftFlashes(route->flashes, fx, fy);
            ShiftTracks(route->tracks, fx, fy);
        }
        CDPoint max, min;
        doc.GetDataExtent(max, min);
        doc.m_DataExtent = {TruncToInt32(min.x), TruncToInt32(min.y), TruncToInt32(max.x),
                            TruncToInt32(max.y)};
        return true;
    }
    // The pre-scan lowers the data origin to the route's own corner (the
    // job's reset left it above any board) and measures where the route
    // reader puts the data.
    doc.ScanRouteExtent(g_RouteFile);
    if (!doc.LoadRouteGerber(g_RouteFile))
        return false;
    // Without copper nothing stands in for an outline the file does not
    // give (an HPGL plot reads as no block at all): a job of nothing to cut
    // is refused by the file's name rather than loaded as if it were read.
    if (RouteEmpty(doc)) {
        AfxMessageBox(WithName(IDS_ROUTE_NO_OUTLINE, g_RouteFile), MB_OK | MB_ICONSTOP);
        return false;
    }
    CExtent board = BoardExtent();
    Widen(board, Grown(doc.m_DataExtent, 100));
    SetBoardExtent(board);
    SetLoneBoard(doc, doc.m_DataExtent);
    CDocumentViewHooks::Run(doc.m_ViewHooks.showRoute);
    CDocumentViewHooks::Run(doc.m_ViewHooks.blockLayout);
    return true;
}

// A default outline 50 mil outside the copper and every hole (its whole
// circle), as the "route" layer: left edge up, top edge right, right edge
// down, bottom edge left. A mounting hole beyond the copper is the board's
// too: the outline must not cut through it. A "route" layer that is there
// already (from a route file that draws nothing, as a board profile without
// lines) takes it.
void AddDefaultOutline(CVelmDoc& doc)
{
    const CExtent& copper = doc.m_GerberExtent;
    // In double: an extent at the edge of the int range must not wrap.
    double minX = copper.minX, minY = copper.minY, maxX = copper.maxX, maxY = copper.maxY;
    for (const auto& tool : g_HoleList) {
        const double radius = std::max(0.0, double(tool->diameter) / 2.0);
        for (const auto& hole : tool->holes) {
            minX = std::min(minX, hole->x - radius);
            minY = std::min(minY, hole->y - radius);
            maxX = std::max(maxX, hole->x + radius);
            maxY = std::max(maxY, hole->y + radius);
        }
    }
    const float l = float(minX - 50), b = float(minY - 50);
    const float r = float(maxX + 50), t = float(maxY + 50);
    CNamedLayer* route = doc.FindNamedLayer("route");
    if (!route) {
        auto made = std::make_unique<CNamedLayer>();
        made->name = "route";
        route = made.get();
        doc.m_NamedLayerList.push_back(std::move(made));
    }
    route->tracks.push_back(NewTrackRecord(l, b, l, t, 5.0f));
    route->tracks.push_back(NewTrackRecord(l, t, r, t, 5.0f));
    route->tracks.push_back(NewTrackRecord(r, t, r, b, 5.0f));
    route->tracks.push_back(NewTrackRecord(r, b, l, b, 5.0f));
}

// The board: 100 mil around the copper, the holes and the route together.
void FinishExtents(CVelmDoc& doc)
{
    doc.ComputeBoardExtent();
    CExtent board = doc.m_GerberExtent;
    Widen(board, doc.m_DrillExtent);
    Widen(board, doc.m_DataExtent);
    SetBoardExtent(Grown(board, 100));
}

// Whether the job just read saves as a project that opens again: what a
// project could not hold (a reader let through a value past the board's
// limit, a drill file a hole off the board) is named, and the job refused.
bool FitsAProject(CVelmDoc& doc)
{
    const CUnholdableValue beyond = ValueNoProjectHolds(doc);
    if (beyond.what.empty())
        return true;
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.0f", BOARD_TABLE_LIMIT_MIL / 1000.0);
    std::string file = beyond.file.empty() ? CopperFileNames() : beyond.file;
    if (file.empty())
        file = g_DrillFile.empty() ? g_RouteFile : g_DrillFile;
    AfxMessageBox(WithValues(IDS_JOB_BEYOND_PROJECT, {PrintableText(file), beyond.what, limit}),
                  MB_OK | MB_ICONSTOP);
    return false;
}

}  // namespace

std::unique_ptr<CTrackRecord> NewTrackRecord(float x1, float y1, float x2, float y2, float width)
{
    auto track = std::make_unique<CTrackRecord>();
    track->recordNo = 1;
    track->x1 = x1;
    track->y1 = y1;
    track->x2 = x2;
    track->y2 = y2;
    track->width = width;
    track->type = 0;
    return track;
}

void CVelmDoc::OnFileNew()
{
    if (g_JobCode != 0)
        return;
    SetCurrentDirectory(g_SystemDir);
    g_GerberMetric = 0;
    if (!LoadSettings())
        return;
    // The work order as the open job has it: a job that cannot be read
    // leaves it so.
    const CWorkOrderDlg orderBefore(g_WorkOrderDlg);
    if (g_WorkOrderDlg.DoModal() == IDOK && LoadWorkOrder(orderBefore)) {
        // A new job gets its own resume project.
        m_ResumeProjectSaved = 0;
        NoteWorkUnsaved();
    }
}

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

bool CVelmDoc::LoadWorkOrder()
{
    const CWorkOrderDlg order(g_WorkOrderDlg);
    return LoadWorkOrder(order);
}

bool CVelmDoc::LoadWorkOrder(const CWorkOrderDlg& orderBefore)
{
    SetCurrentDirectory(g_SystemDir);
    g_GerberMetric = 0;

    if (!LoadSettings())
        return false;
    CKeptFileTexts kept{};
    KeepInputTexts(kept);
    const ReadableFiles files = CheckWorkOrderFiles();
    // The copper files are read by the format detection (unless their
    // format is declared), the extent pre-scan and the read: each is cut
    // into blocks once.
    const bool guess = !CopperFormatsDeclared();
    CKeptGerberBlocks blocks;
    // The pre-scan and the read of a copper file ask for a code it lacks once.
    CKeptApertureAnswers answers;
    for (const std::string* list : {&g_ComponentGerberFile, &g_SolderGerberFile}) {
        std::string rest = *list, name;
        while (NextGerberPath(rest, name))
            blocks.Keep(name);
    }
    // A file that cannot be read (one message said which): the open job
    // stays as it was, its work order with it.
    if (!files.allNamed) {
        g_WorkOrderDlg = orderBefore;
        return false;
    }
    CMessageDlg notice;
    bool allRead = true;
    // What an earlier load said no longer holds; what this one says stays.
    g_StatusText.clear();
    // The open job is held aside until the new one has been read whole.
    CKeptJob keptJob(*this, orderBefore);
    g_LayerDlg.LoadFlags();
    m_PanelLayout.ClearLists();
    FindSides(*this, files, guess);
    ResetJob(*this);
    {
        CWaitCursor wait;
        g_Calculating = 1;
        notice.ShowId(IDS_READING_GERBER);
        CopperSides sides = ReadSides(*this);
        allRead &= sides.allRead;
        // Copper sides read whole that hold no copper at all (a plot of
        // macro strokes only, or of nothing) give no board: its extent
        // would be the empty one, a million mil each way.
        const bool noCopper = allRead && CopperSidesEmpty(sides);
        if (noCopper) {
            AfxMessageBox(WithName(IDS_COPPER_SIDES_EMPTY, CopperFileNames()), MB_OK | MB_ICONSTOP);
            allRead = false;
        }
        if (g_FileAuto) {
            notice.ShowId(IDS_ALIGNING_SIDES);
            AlignSides(*this, sides);
        }
        SetCopperExtent(*this, sides);
        sides.WriteFiles(*this, !g_FileAuto ? -1 : g_HasSolderSide ? 1 : g_HasComponentSide ? 0 : -1);
        OpenWorkingSide(*this, sides, files.drill);
        sides.componentSide = {};
        sides.solderSide = {};
        m_WorkStage = 1;

        const bool copper = g_HasComponentSide || g_HasSolderSide;
        // A job without copper is named by its drill or route file.
        if (!copper)
            SetTitle(files.drill ? g_DrillFile : g_RouteFile);
        if (!noCopper) {
            allRead &= ReadDrills(*this, notice, copper, files.drill, sides);
            if (files.route)
                allRead &= ReadRoute(*this, notice, copper, sides.shift);
        }
        // Copper is never left without an outline to cut it out. An HPGL
        // plot named as the route file gives none (its unit and its frame
        // against the copper are its plotter's): the operator hears that
        // the default outline stands in for it.
        if (allRead && copper && RouteEmpty(*this)) {
            std::string rest = files.route ? g_RouteFile : std::string(), name;
            while (NextGerberPath(rest, name))
                if (!name.empty() && IsHpglPlot(name)) {
                    AfxMessageBox(WithName(IDS_ROUTE_HPGL_BESIDE_COPPER, name), MB_OK);
                    break;
                }
            AddDefaultOutline(*this);
        }
        if (allRead) {
            FinishExtents(*this);
            allRead = FitsAProject(*this);
        }
        // A file that was refused part way (its reader said where): the
        // job that was open comes back whole, as if File/New had not run.
        if (!allRead) {
            g_Calculating = 0;
            keptJob.Restore();
            g_StatusText = LoadResString(IDS_JOB_NOT_REPLACED);
            // The view followed the extents of the refused job as far as it
            // got: it is fitted to the job kept again.
            CDocumentViewHooks::Run(m_ViewHooks.zoomToFit);
            CDocumentViewHooks::Run(m_ViewHooks.updateAllViews);
            notice.DestroyWindow();
            return false;
        }
        keptJob.Release();

        CDocumentViewHooks::Run(m_ViewHooks.updateAllViews);
        SaveProgramOptions();
        g_Calculating = 0;
    }

    CDocumentViewHooks::Run(m_ViewHooks.zoomToFit);

    // A method chosen while the macro text had methods, none of which are
    // there any more, runs nothing.
    if (g_CalcMethod != 0 && !MacroMethodNames().empty()) {
        notice.ShowId(IDS_CALCULATING_BATCH);
        RunProcessMacro();
    }
    ClearVisionData();
    notice.DestroyWindow();
    return allRead;
}
