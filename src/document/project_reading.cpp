// Reading a project file ("*.prj") of every version since 18: the file
// read whole, each block of its version read into a CProjectContent and
// checked (project_checks.cpp), the embedded files put in place, and only
// then the open job replaced by what was read, with the route path older
// versions lack rebuilt from their route text; and File/Open Project.
#include "document/project_file.h"
#include "document/project_file_internal.h"

#include "document/file_messages.h"
#include "import/drill_import.h"
#include "import/drill_reader.h"
#include "machining/job_gate.h"
#include "machining/plane_data.h"
#include "platform/binary_io.h"
#include "platform/host.h"
#include "platform/line_reader.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "resource_ids.h"
#include "settings/program_options.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "settings/vision_targets.h"
#include "settings/working_files.h"
#include "ui/edit_wnd.h"
#include "ui/message_dlg.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

using namespace project_file_internal;

namespace {

constexpr std::int32_t OLDEST_VERSION = 18;
// The versions have grown by one a release, from 18 to 46: a first word
// past this is not a version but some other file's bytes.
constexpr std::int32_t NEWEST_PLAUSIBLE_VERSION = 999;
constexpr std::size_t DRILL_TOOL_MIN_IMAGE = 12;
constexpr std::size_t POINT_IMAGE = 8;
constexpr double MIL_PER_MM = 39.37;

// The route path older projects rebuild from their route text.
constexpr float OLD_ROUTE_TOOL_MM = 1.5f;

template <class Record>
bool ReadImages(CBinaryReader& in, COwnedList<Record>& list)
{
    return ReadList(in, Record::kImageSize, list, [&](Record& r) { return r.ReadImage(in); });
}

bool ReadRouteBlock(CNamedLayer& layer, CBinaryReader& in)
{
    return in.FixedText(layer.name, CNamedLayer::kNameField) && ReadImages(in, layer.flashes) &&
           ReadImages(in, layer.tracks);
}

// Puts the embedded text file `name` into the window, as a hidden window
// with its caption: a changed text there is offered for saving first.
void LoadWindowFile(CEditWnd& wnd, unsigned captionId, const std::string& name)
{
    wnd.SaveModified();
    wnd.CreateOnce(LoadResString(captionId));
    CLineEdit& edit = wnd.Edit();
    edit.ClearAll();
    CTextLineReader reader;
    if (reader.Open(WorkingFilePath(name))) {
        // Whole lines: a long line of a drill or route text must stay one line.
        std::string line;
        while (reader.ReadLine(line))
            edit.WriteLine(line);
    }
    edit.SetLineCursor(0);
    edit.SetModify(false);
    wnd.ShowWindow(false);
}

// The route path of projects older than 36, made from the route text: lines
// and arcs of the route window's motion blocks on the layer ROUTE1.5. The
// first motion block only sets the start point.
void RebuildRoutePath(CVelmDoc& doc)
{
    auto& layers = doc.m_PathLayerList;
    layers.erase(std::remove_if(layers.begin(), layers.end(),
                                [](const auto& layer) { return layer->side == 5; }),
                 layers.end());
    char name[32];
    std::snprintf(name, sizeof name, "ROUTE%g", static_cast<double>(OLD_ROUTE_TOOL_MM));
    CPathRecord* layer = doc.GetToolPathLayer(name);
    if (!layer)
        return;
    layer->size = static_cast<float>(OLD_ROUTE_TOOL_MM * MIL_PER_MM);
    layer->depth = 0.0f;
    layer->side = 5;

    g_DrillReader.Attach(&g_RouteDataWnd);
    g_DrillReader.ReadHeader();
    bool started = false;
    CDPoint previous(0.0, 0.0);
    for (int code = g_DrillReader.ReadNextBlock(); code != DRILL_END;
         code = g_DrillReader.ReadNextBlock()) {
        if (code != DRILL_POSITION)
            continue;
        const CDPoint point(g_DrillReader.m_OutX, g_DrillReader.m_OutY);
        const int mode = g_DrillReader.m_Code;
        if (started && mode >= 1 && mode <= 3) {
            auto segment = std::make_unique<CPathSegment>();
            segment->x1 = previous.x;
            segment->y1 = previous.y;
            segment->x2 = point.x;
            segment->y2 = point.y;
            if (mode != 1) {
                segment->type = mode - 1;
                segment->cx = previous.x + g_DrillReader.m_I;
                segment->cy = previous.y + g_DrillReader.m_J;
                segment->radius = std::hypot(g_DrillReader.m_I, g_DrillReader.m_J);
            }
            layer->items.push_back(std::move(segment));
        }
        previous = point;
        started = true;
    }
}

bool ReadHead(CBinaryReader& in, CProjectContent& c)
{
    std::int32_t* extent[] = {&c.dataExtent.minX, &c.dataExtent.minY, &c.dataExtent.maxX,
                              &c.dataExtent.maxY};
    for (std::int32_t* v : extent)
        in.I32(*v);
    for (std::int32_t& v : c.board)
        in.I32(v);
    std::string storedPath;
    in.FixedText(storedPath, TEXT_FIELD);
    for (std::string& text : c.texts)
        in.FixedText(text, TEXT_FIELD);
    for (std::uint32_t& v : c.workOrder)
        in.U32(v);
    const CExtent& d = c.dataExtent;
    c.area = AreaOfExtents({d.minX, d.minY, d.maxX, d.maxY}, c.board);
    return in.Ok();
}

// The work order is stored for the next start too. The project is known by
// the path it was opened from, not the one stored in it.
void TakeHead(CVelmDoc& doc, const CProjectContent& c, const std::string& path)
{
    doc.m_DataExtent = c.dataExtent;
    g_BoardMinX = c.board[0];
    g_BoardMinY = c.board[1];
    g_BoardMaxX = c.board[2];
    g_BoardMaxY = c.board[3];
    g_ProjectFileName = path;
    auto texts = WorkOrderTexts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        *texts[i] = c.texts[i];
    auto values = WorkOrderInts();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i])
            *values[i] = static_cast<std::int32_t>(c.workOrder[i]);
        else
            std::memcpy(&g_GerberUnitFactor, &c.workOrder[i], sizeof(float));
    }
    SaveProgramOptions();
}

bool ReadApertures(CBinaryReader& in, CProjectContent& c)
{
    return ReadList(in, APERTURE_IMAGE72_SIZE, c.apertures,
                    [&](CApertureRecord& a) { return ReadApertureImage72(a, in); });
}

bool ReadPanel(CBinaryReader& in, CProjectContent& c)
{
    if (!ReadList(in, POINT_IMAGE, c.outline, [&](POINT& p) { return in.I32(p.x) && in.I32(p.y); }))
        return false;
    const bool newBlocks = c.version >= 43;
    return ReadList(in, newBlocks ? LAYOUT_BLOCK_IMAGE : OLD_LAYOUT_BLOCK_IMAGE, c.blocks,
                    [&](CLayoutBlock& b) {
                        return newBlocks ? ReadRecord72(b, in) : ReadOldRecord52(b, in);
                    });
}

void TakePanel(CPanelLayout& panel, CProjectContent& c)
{
    panel.m_OutlinePoints = std::move(c.outline);
    panel.m_BlockList = std::move(c.blocks);
    for (auto& block : panel.m_BlockList)
        block->m_Outline = &panel.m_OutlinePoints;
}

bool ReadDrills(CBinaryReader& in, CProjectContent& c)
{
    if (!ReadEmbeddedFile(in, c.drillText))
        return false;
    for (int i = DRILL_TOOL_SIZES - 1; i >= 0; --i)
        in.F32(c.toolSizes[static_cast<std::size_t>(i)]);
    return in.Ok();
}

void TakeDrills(CVelmDoc& doc, const CProjectContent& c)
{
    LoadWindowFile(g_MeasureDataWnd, IDS_MEASURE_WND, "drill.tmp");
    g_ToolSizes = c.toolSizes;
    // From version 36 the tools travel in their own block; older projects
    // have only the drill text to take them from.
    // An empty drill text is a job without holes, not a file to complain of.
    if (c.version < 36) {
        if (c.drillText.empty()) {
            g_HoleList.clear();
            g_DrillDataSet = 1;
        } else {
            // An old project's drill text is the one its job was loaded
            // from, told of then: its end is not asked for again.
            CDrillLoadNotes notes;
            if (doc.LoadDrillFile(WorkingFilePath("drill.tmp"), nullptr, &notes)) {
                notes.unendedLine = 0;
                TellDrillLoad(notes);
            }
        }
    }
}

bool ReadRouteText(CBinaryReader& in, CProjectContent& c)
{
    return ReadEmbeddedFile(in, c.routeText);
}

void TakeRouteText()
{
    LoadWindowFile(g_RouteDataWnd, IDS_ROUTE_WND, "route.tmp");
}

bool ReadStage(CBinaryReader& in, CProjectContent& c)
{
    in.I32(c.workDataLoaded);
    in.U8(c.workStage);
    in.U8(c.layoutDone);
    in.I32(c.gridStep);
    return in.Ok();
}

void TakeStage(CBoardModel& model, const CProjectContent& c)
{
    model.m_WorkDataLoaded = c.workDataLoaded;
    model.m_WorkStage = c.workStage;
    model.m_LayoutDone = c.layoutDone;
    model.m_GridStep = c.gridStep;
}

bool ReadSides(CBinaryReader& in, CProjectContent& c)
{
    // A side that does not read whole would only show as lost copper later,
    // under the temporary file's name: the project is refused now instead.
    return ReadEmbeddedFile(in, c.topSide) && ReadEmbeddedFile(in, c.bottomSide) &&
           IsSideFileImage(c.topSide, c.area) && IsSideFileImage(c.bottomSide, c.area);
}

// The embedded files a project's version holds, each with the working file
// it becomes.
std::vector<std::pair<const char*, const std::span<const std::uint8_t>*>> EmbeddedFiles(const CProjectContent& c)
{
    std::vector<std::pair<const char*, const std::span<const std::uint8_t>*>> files = {
        {"drill.tmp", &c.drillText}, {"route.tmp", &c.routeText},
        {"top.tmp", &c.topSide},     {"bot.tmp", &c.bottomSide}};
    if (c.version >= 34) {
        files.push_back({"pdrill.tmp", &c.holeText});
        // A project without plane data (an empty block) has no surface to load.
        if (!c.planeData.empty())
            files.push_back({"temp1.pos", &c.planeData});
    }
    return files;
}

// Puts the project's embedded files in the working files' places. Each is
// written beside its place first, and only when all of them are written are
// they renamed into it, which takes no room: a folder that is full (or that
// cannot be written) leaves the open job's files as they were. False with
// the reason when a file cannot be written.
bool PlaceEmbeddedFiles(const CProjectContent& c, std::string& reason)
{
    const auto files = EmbeddedFiles(c);
    auto written = [](const char* name) { return WorkingFilePath(name) + ".opening"; };
    std::size_t done = 0;
    for (; done < files.size(); ++done) {
        std::string error;
        const std::span<const std::uint8_t>& bytes = *files[done].second;
        if (!WriteWorkingFile(written(files[done].first), bytes.data(), bytes.size(), &error)) {
            const std::string cause = ErrorCause(error);
            reason = WorkingFilePath(files[done].first) + (cause.empty() ? "" : ": " + cause);
            break;
        }
    }
    std::error_code error;
    if (done == files.size())
        for (const auto& [name, bytes] : files) {
            std::filesystem::rename(written(name), WorkingFilePath(name), error);
            if (error) {
                reason = WorkingFilePath(name) + ": " + error.message();
                break;
            }
        }
    for (const auto& [name, bytes] : files)
        std::filesystem::remove(written(name), error);
    return reason.empty();
}

bool ReadPaths(CBinaryReader& in, CProjectContent& c)
{
    if (!ReadList(in, PATH_LAYER_MIN_IMAGE, c.pathLayers,
                  [&](CPathRecord& layer) { return ReadPathLayer(layer, in); }))
        return false;
    for (float& v : c.cutters)
        in.F32(v);
    return in.Ok();
}

void TakePaths(CDocumentLists& lists, CProjectContent& c)
{
    lists.m_PathLayerList = std::move(c.pathLayers);
    auto cutters = Cutters(lists);
    for (std::size_t i = 0; i < cutters.size(); ++i)
        *cutters[i] = c.cutters[i];
}

bool ReadSetup(CBinaryReader& in, CProjectContent& c)
{
    for (std::int32_t& v : c.formats)
        in.I32(v);
    if (!ReadEmbeddedFile(in, c.holeText) || !ReadEmbeddedFile(in, c.planeData))
        return false;
    return in.FixedText(c.layerNames, LAYER_NAMES_FIELD);
}

void TakeSetup(CDocumentLists& lists, const CProjectContent& c)
{
    auto formats = NumberFormats();
    for (std::size_t i = 0; i < formats.size(); ++i)
        *formats[i] = c.formats[i];
    LoadWindowFile(g_HoleDataWnd, IDS_HOLE_WND, "pdrill.tmp");
    if (!c.planeData.empty()) {
        g_PlaneDetectDlg.CreateModeless();
        g_PlaneDetectDlg.LoadPlaneData(WorkingFilePath("temp1.pos"));
        g_PlaneDetectDlg.m_AreaRect = g_LayoutExtent;
    }
    lists.m_LayerName = c.layerNames;
}

bool ReadVisibility(CBinaryReader& in, CProjectContent& c)
{
    for (std::int32_t& v : c.visibility)
        in.I32(v);
    return in.Ok();
}

void TakeVisibility(const CProjectContent& c)
{
    auto flags = LayerVisibility();
    for (std::size_t i = 0; i < flags.size(); ++i)
        *flags[i] = c.visibility[i];
}

bool ReadTools(CBinaryReader& in, CProjectContent& c)
{
    const bool hasMode = c.version >= 44;
    return ReadList(in, DRILL_TOOL_MIN_IMAGE + (hasMode ? 4 : 0), c.tools, [&](CDrillTool& tool) {
        tool.mode = 1;
        return ReadDrillTool(tool, in) && (!hasMode || in.I32(tool.mode));
    });
}

bool ReadRoute(CBinaryReader& in, CProjectContent& c)
{
    c.route = std::make_unique<CNamedLayer>();
    return ReadRouteBlock(*c.route, in);
}

void TakeTools(CDocumentLists& lists, CProjectContent& c)
{
    g_HoleList = std::move(c.tools);
    lists.m_NamedLayerList.push_back(std::move(c.route));
}

bool ReadMachineValues(CBinaryReader& in, CProjectContent& c)
{
    for (float& v : c.machine)
        in.F32(v);
    return in.Ok();
}

void TakeMachineValues(const CProjectContent& c)
{
    auto machine = MachineValues();
    for (std::size_t i = 0; i < machine.size(); ++i)
        *machine[i] = c.machine[i];
}

// Reads a project file whole; when it cannot, says why in words.
bool ReadProjectBytes(const std::string& path, CFileBytes& bytes, std::string& reason)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        reason = "there is no such file";
        return false;
    }
    if (status.type() == std::filesystem::file_type::directory) {
        reason = "it is a folder, not a file";
        return false;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        reason = "it is a device or a pipe, not a file";
        return false;
    }
    if (ReadWholeFile(path, bytes))
        return true;
    reason = errno == EACCES ? "there is no permission to read it"
                             : std::string("it cannot be read (") + std::strerror(errno) + ")";
    return false;
}

// The blocks after the version, in file order, each from the version that
// brought it: how it is read, and whether what was read can be a job's.
struct CProjectBlock {
    const char* name;   // as a message names it
    std::int32_t since;
    bool (*read)(CBinaryReader&, CProjectContent&);
    bool (*plausible)(const CProjectContent&);
};

constexpr CProjectBlock kProjectBlocks[] = {
    {"head", 0, ReadHead, PlausibleHead},
    {"aperture table", 0, ReadApertures, PlausibleApertures},
    {"panel layout", 0, ReadPanel, PlausiblePanel},
    {"drill text and sizes", 0, ReadDrills, PlausibleDrills},
    {"route text", 0, ReadRouteText, PlausibleRouteText},
    {"work stage", 0, ReadStage, PlausibleStage},
    {"side files", 0, ReadSides, SidesAgreeWithTheHead},
    {"path layers", 0, ReadPaths, PlausiblePaths},
    {"number formats and layer names", 34, ReadSetup, PlausibleSetup},
    {"layer visibility", 35, ReadVisibility, PlausibleVisibility},
    {"drill tools", 36, ReadTools, PlausibleTools},
    {"route layer", 36, ReadRoute, PlausibleRoute},
    {"machine values", 46, ReadMachineValues, PlausibleMachineValues},
};

// Reads every block of the project's version; names the first that is
// short or holds what no job has, or "" when all read whole. Nothing may
// follow the last block: bytes left over mean that some count or length
// before them was not the one written, and the blocks read from there on
// were read from the wrong bytes.
std::string ReadProject(CBinaryReader& in, CProjectContent& c)
{
    const char* last = "head";
    for (const CProjectBlock& block : kProjectBlocks) {
        if (c.version < block.since)
            continue;
        if (!block.read(in, c) || !block.plausible(c))
            return block.name;
        last = block.name;
    }
    if (!in.AtEnd())
        return std::string("bytes after the ") + last;
    return "";
}

}  // namespace

int CVelmDoc::LoadProject(const std::string& path)
{
    // The embedded files are read as spans of these bytes: they outlive
    // the content read from them.
    CFileBytes bytes;
    if (std::string reason; !ReadProjectBytes(path, bytes, reason)) {
        AfxMessageBox("Can't open project file !\n" + PrintableText(path) + ": " + reason, MB_OK);
        return 0;
    }
    CBinaryReader in(bytes.Data(), bytes.Size());
    CProjectContent content;
    // A version far past any made is no project at all, not a newer one.
    if (!in.I32(content.version) || content.version < OLDEST_VERSION ||
        content.version > NEWEST_PLAUSIBLE_VERSION) {
        AfxMessageBox(WithName(IDS_NOT_A_PROJECT, path), MB_OK);
        return 0;
    }
    if (content.version > PROJECT_VERSION) {
        char version[16];
        std::snprintf(version, sizeof version, "%d", content.version);
        std::string message = WithName(IDS_PROJECT_TOO_NEW, path);
        std::size_t at = message.find("%d");
        if (at != std::string::npos)
            message.replace(at, 2, version);
        AfxMessageBox(message, MB_OK);
        return 0;
    }

    CMessageDlg notice;
    notice.ShowId(IDS_READING_FILE);
    CalculatingScope calculating;
    CWaitCursor wait;
    if (const std::string block = ReadProject(in, content); !block.empty()) {
        notice.DestroyWindow();
        AfxMessageBox(WithValues(IDS_PROJECT_DAMAGED, {path, block}), MB_OK);
        return 0;
    }
    // The project's side and text files must be in place before anything
    // of the open job is let go.
    if (std::string reason; !PlaceEmbeddedFiles(content, reason)) {
        notice.DestroyWindow();
        AfxMessageBox(WithValues(IDS_PROJECT_FILES_NOT_WRITTEN, {path, reason}), MB_OK | MB_ICONSTOP);
        return 0;
    }

    // The whole file is in memory: from here on the open job is replaced.
    ClearAll();
    m_PanelLayout.ClearLists();
    TakeHead(*this, content, path);
    m_ApertureList = std::move(content.apertures);
    TakePanel(m_PanelLayout, content);
    TakeDrills(*this, content);
    TakeRouteText();
    TakeStage(*this, content);
    TakePaths(*this, content);
    if (content.version >= 34)
        TakeSetup(*this, content);
    if (content.version >= 35)
        TakeVisibility(content);
    if (content.version <= 35)
        RebuildRoutePath(*this);
    if (content.version >= 36)
        TakeTools(*this, content);
    else
        m_NamedLayerList.push_back(std::make_unique<CNamedLayer>());
    if (content.version >= 46)
        TakeMachineValues(content);

    g_ProjectLoadedFlag = 1;
    for (const char* range : {"MILL_TO", "MILL_FROM", "OUTLINE_TO", "OUTLINE_FROM"})
        RegSetLongValue(range, 0);
    ClearVisionData();
    notice.DestroyWindow();
    return 1;
}

void CVelmDoc::OnFileOpenProject()
{
    if (MachineJobRunning())
        return;
    SetCurrentDirectory(g_SystemDir);
    if (!LoadSettings())
        return;
    std::vector<std::string> chosen;
    if (!Host().GetOpenFileName("Project File|*.prj|All File|*.*|", "*.prj", false, chosen) ||
        chosen.empty()) {
        g_StatusText = LoadResString(IDS_READ_FAILED);
        return;
    }
    SetCurrentDirectory(g_SystemDir);
    if (!LoadProject(chosen.front()))
        return;
    // The caption names the project now, not the job it was made from.
    SetTitle(chosen.front());
    if (g_CurrentSide == 0) {
        LoadTempFile("top.tmp");
        g_CopperColor = COMPONENT_COPPER_COLOR;
    } else if (g_CurrentSide == 1) {
        LoadTempFile("bot.tmp");
        g_CopperColor = SOLDER_COPPER_COLOR;
    }
    CDocumentViewHooks::Run(m_ViewHooks.zoomToFit);
    m_DataChanged = 1;
    NoteWorkSaved();
}
