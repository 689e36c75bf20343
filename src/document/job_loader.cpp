// File/New: a work order (two copper sides with their aperture files, a drill
// file, a route file) turned into the document's data. This file runs the
// load: it checks the work order's files once, clears the earlier job, has
// the copper sides read (job_copper_sides.cpp) and the drill file
// (job_drills.cpp), reads the route file, gives copper a default outline,
// sets the board's extent, and keeps the open job until the new one has
// been read whole. The steps' shared pieces are in job_loader_internal.h.
#include "document/job_loader.h"
#include "document/job_loader_internal.h"

#include "document/kept_job.h"
#include "document/project_file.h"
#include "geometry/small_utils.h"
#include "import/file_kind.h"
#include "import/aperture_table.h"
#include "import/format_detection.h"
#include "import/gerber_blocks.h"
#include "import/gerber_reader_state.h"
#include "import/route_reader.h"
#include "machining/job_gate.h"
#include "planning/process_macro.h"
#include "platform/file_messages.h"
#include "platform/host.h"
#include "platform/line_reader.h"
#include "platform/paths.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "records/track_geometry.h"
#include "resource_ids.h"
#include "settings/layer_dlg.h"
#include "settings/machine_settings.h"
#include "settings/program_options.h"
#include "settings/system_settings_dlg.h"
#include "settings/vision_targets.h"
#include "settings/work_order_dlg.h"
#include "ui/edit_wnd.h"
#include "ui/message_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

using namespace job_loader_internal;

namespace {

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

CExtent TableExtent()
{
    return {0, 0, TruncToInt32(g_TableWidth),
            TruncToInt32(g_TableHeight)};
}

}  // namespace

namespace job_loader_internal {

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

void SetLoneBoard(CVelmDoc& doc, const CExtent& data)
{
    doc.ComputeBoardExtent();
    SetBoardExtent(g_SkipProbeTest == 1 ? TableExtent() : Grown(data, 100));
}

}  // namespace job_loader_internal

namespace {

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

// The copper sides' files that leave their numbers open (`top`, `bottom`):
// both sides at once when they were read alike, with the copper's span.
void TellCopperReadings(const CVelmDoc& doc, const CopperSides& sides, const COpenGerberNumbers& top,
                        const COpenGerberNumbers& bottom)
{
    auto span = [](const SideExtent& side) { return side.max - side.min; };
    if (!top.names.empty() && !bottom.names.empty() && sides.componentReading == sides.solderReading) {
        const CExtent& copper = doc.m_GerberExtent;
        TellGerberReading({top.names + ", " + bottom.names, std::max(top.longest, bottom.longest)},
                          sides.componentReading, double(copper.maxX) - copper.minX,
                          double(copper.maxY) - copper.minY);
        return;
    }
    if (!top.names.empty())
        TellGerberReading(top, sides.componentReading, span(sides.component).x, span(sides.component).y);
    if (!bottom.names.empty())
        TellGerberReading(bottom, sides.solderReading, span(sides.solder).x, span(sides.solder).y);
}

// The route files that leave their numbers open, with the span of what the
// route layer holds.
void TellRouteReading(CVelmDoc& doc)
{
    const COpenGerberNumbers open = OpenGerberNumbers(g_RouteFile);
    const CNamedLayer* route = doc.FindNamedLayer("route");
    if (open.names.empty() || !route)
        return;
    CDPoint min(HUGE_VAL, HUGE_VAL), max(-HUGE_VAL, -HUGE_VAL);
    auto reach = [&](double x, double y) {
        min = CDPoint(std::min(min.x, x), std::min(min.y, y));
        max = CDPoint(std::max(max.x, x), std::max(max.y, y));
    };
    for (const auto& t : route->tracks) {
        reach(t->x1, t->y1);
        reach(t->x2, t->y2);
    }
    for (const auto& f : route->flashes)
        reach(f->x, f->y);
    if (min.x > max.x)
        return;
    TellGerberReading(open, CGerberReading::Current(), max.x - min.x, max.y - min.y);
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

// The names of the job's copper files, for a message.
std::string CopperFileNames()
{
    std::string names;
    for (const std::string* list : {&g_SolderGerberFile, &g_ComponentGerberFile})
        if (!list->empty())
            names += (names.empty() ? "" : ", ") + *list;
    return names;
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
        TellRouteReading(doc);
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
    TellRouteReading(doc);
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
    std::string file = beyond.file.empty() ? CopperFileNames() : beyond.file;
    if (file.empty())
        file = g_DrillFile.empty() ? g_RouteFile : g_DrillFile;
    AfxMessageBox(WithValues(IDS_JOB_BEYOND_PROJECT, {PrintableText(file), beyond.what, ProjectLimitInches()}),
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
    if (MachineJobRunning())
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
    // Which copper files leave their numbers open is read now, before their
    // blocks are kept for the readings: read after them, each file's text
    // would be held once more while the job's copper is.
    const COpenGerberNumbers topOpen = OpenGerberNumbers(g_ComponentGerberFile);
    const COpenGerberNumbers bottomOpen = OpenGerberNumbers(g_SolderGerberFile);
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
    // The load serves the window as it reads and aligns the files, while
    // the document holds half a job: a command run meanwhile (another job,
    // the side turned, copper edited) would free what the load works on.
    CMainWindowInputHold input;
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
        if (allRead)
            TellCopperReadings(*this, sides, topOpen, bottomOpen);
        // A working folder that cannot take the side files (its disk full)
        // refuses the job, as a file refused part way does: its one
        // message said so.
        const bool written =
            sides.WriteFiles(*this, !g_FileAuto ? -1 : g_HasSolderSide ? 1 : g_HasComponentSide ? 0 : -1);
        allRead &= written;
        if (written)
            OpenWorkingSide(*this, sides, files.drill);
        sides.componentSide = {};
        sides.solderSide = {};
        m_WorkStage = 1;

        const bool copper = g_HasComponentSide || g_HasSolderSide;
        // A job without copper is named by its drill or route file.
        if (!copper)
            SetTitle(files.drill ? g_DrillFile : g_RouteFile);
        if (!noCopper && written) {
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
