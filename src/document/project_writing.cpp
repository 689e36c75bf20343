// Writing a project file ("*.prj"): the whole job in one little-endian
// file at the newest version, each block from the open job in file order,
// the side files copied in from their files, all of it written beside the
// old file and renamed over it; and File/Save. The layout it shares with
// the reader is in project_file_internal.h.
#include "document/project_file.h"
#include "document/project_file_internal.h"

#include "document/file_messages.h"
#include "link/machine_wait.h"
#include "link/working_depth.h"
#include "machining/job_gate.h"
#include "machining/plane_data.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "resource_ids.h"
#include "settings/system_settings_dlg.h"
#include "settings/working_files.h"
#include "ui/edit_wnd.h"
#include "ui/message_dlg.h"

#include <cstdio>
#include <filesystem>

using namespace project_file_internal;

namespace {

void WriteRouteBlock(const CNamedLayer* layer, CBinaryWriter& out)
{
    out.FixedText(layer ? layer->name : std::string(), CNamedLayer::kNameField);
    out.I32(layer ? static_cast<std::int32_t>(layer->flashes.size()) : 0);
    if (layer)
        for (const auto& flash : layer->flashes)
            flash->WriteImage(out);
    out.I32(layer ? static_cast<std::int32_t>(layer->tracks.size()) : 0);
    if (layer)
        for (const auto& track : layer->tracks)
            track->WriteImage(out);
}

bool WriteWindowFile(CEditWnd& wnd, const std::string& name)
{
    const std::string text = wnd.FileText();
    return WriteWorkingFile(WorkingFilePath(name), text.data(), text.size());
}

// The text fields too long for their place in the file, by name.
std::string OverlongFields(const std::string& path, const std::string& layerNames)
{
    std::string list;
    auto check = [&](const std::string& text, std::size_t field, const char* what) {
        if (text.size() >= field)
            list += std::string(list.empty() ? "" : ", ") + what;
    };
    check(path, TEXT_FIELD, "project path");
    const char* names[] = {"solder Gerber", "component Gerber", "component aperture",
                           "solder aperture", "drill", "route", "CAD dialect"};
    auto texts = WorkOrderTexts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        check(*texts[i], TEXT_FIELD, names[i]);
    check(layerNames, LAYER_NAMES_FIELD, "layer names");
    return list;
}

// The head: the data and board extents, the project's own path, the work
// order's paths and its values.
void WriteHead(const CExtent& dataExtent, const std::string& path, CBinaryWriter& out)
{
    for (std::int32_t v : {dataExtent.minX, dataExtent.minY, dataExtent.maxX, dataExtent.maxY,
                           g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY})
        out.I32(v);
    out.FixedText(path, TEXT_FIELD);
    for (const std::string* text : WorkOrderTexts())
        out.FixedText(*text, TEXT_FIELD);
    for (const int* value : WorkOrderInts()) {
        if (value)
            out.I32(*value);
        else
            out.F32(g_GerberUnitFactor);
    }
}

// The aperture table.
void WriteApertures(const COwnedList<CApertureRecord>& apertures, CBinaryWriter& out)
{
    out.I32(static_cast<std::int32_t>(apertures.size()));
    for (const auto& aperture : apertures)
        WriteApertureImage72(*aperture, out);
}

// The panel: its outline, then its copies, which link to the outline.
void WritePanel(const CPanelLayout& panel, CBinaryWriter& out)
{
    out.I32(static_cast<std::int32_t>(panel.m_OutlinePoints.size()));
    for (const auto& point : panel.m_OutlinePoints) {
        out.I32(point->x);
        out.I32(point->y);
    }
    out.I32(static_cast<std::int32_t>(panel.m_BlockList.size()));
    for (const auto& block : panel.m_BlockList)
        WriteRecord72(*block, out);
}

// The drill text and the tool sizes, last size first. False when the drill
// text cannot be read; the block is written all the same.
bool WriteDrills(CBinaryWriter& out)
{
    const bool embedded = AppendFileToStream("drill.tmp", out);
    for (int i = DRILL_TOOL_SIZES - 1; i >= 0; --i)
        out.F32(g_ToolSizes[static_cast<std::size_t>(i)]);
    return embedded;
}

// The route text.
bool WriteRouteText(CBinaryWriter& out) { return AppendFileToStream("route.tmp", out); }

// Where the work stands: data loaded, the work stage, the layout done (its
// low byte) and the grid step.
void WriteStage(const CBoardModel& model, CBinaryWriter& out)
{
    out.I32(model.m_WorkDataLoaded);
    out.U8(model.m_WorkStage);
    out.U8(static_cast<std::uint8_t>(model.m_LayoutDone & 0xFF));
    out.I32(model.m_GridStep);
}

// The two side files, component side first. They make most of a project:
// each is copied in from its file when the project is written, after the
// bytes `out` holds so far.
void WriteSides(CMessageDlg& notice, CBinaryWriter& out, std::vector<CFilePiece>& pieces)
{
    for (const char* name : {"top.tmp", "bot.tmp"}) {
        notice.ShowId(name[0] == 't' ? IDS_SAVING_TOP : IDS_SAVING_BOTTOM);
        const std::string path = WorkingFilePath(name);
        std::error_code error;
        std::uint64_t size = 0;
        if (std::filesystem::exists(path, error))
            size = std::filesystem::file_size(path, error);
        out.I32(static_cast<std::int32_t>(error ? 0 : size));
        if (error || size == 0)
            continue;
        pieces.push_back({std::move(out.Data()), {}, 0});
        out = CBinaryWriter();
        pieces.push_back({{}, path, size});
    }
}

// Whether the side file at `path` can be read as one: a project must never
// embed a side the job has as an empty or foreign file, which would only
// show as lost copper when the project is opened again.
bool SideFileReadable(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char magic[4] = {};
    const bool read = std::fread(magic, 1, sizeof magic, file) == sizeof magic;
    std::fclose(file);
    return read && (magic[0] | magic[1] << 8 | magic[2] << 16 | unsigned(magic[3]) << 24) == 1000u;
}

// The first side file the job has that cannot be read, or null.
const char* UnreadableSide()
{
    if (g_HasComponentSide && !SideFileReadable(WorkingFilePath("top.tmp")))
        return "top.tmp";
    if (g_HasSolderSide && !SideFileReadable(WorkingFilePath("bot.tmp")))
        return "bot.tmp";
    return nullptr;
}

// The tool-path layers and the cutters.
void WritePaths(const CDocumentLists& lists, CBinaryWriter& out)
{
    WritePathLayers(lists.m_PathLayerList, out);
    for (const float* v : Cutters(lists))
        out.F32(*v);
}

// The setup: number formats, the registration-hole text, the plane data and
// the layer names. The plane data are written to a file of their own first.
bool WriteSetup(const std::string& layerNames, CBinaryWriter& out)
{
    for (const int* v : NumberFormats())
        out.I32(*v);
    bool embedded = AppendFileToStream("pdrill.tmp", out);
    // The surface in use lies over the rectangle it was committed on: a
    // copy moved since has changed the layout extent, and the points over
    // that would open as another surface.
    const RECT* area = g_SurfaceCompensation ? &g_PlaneDetectDlg.m_AreaRect : nullptr;
    embedded = g_PlaneDetectDlg.SavePlaneData(WorkingFilePath("temp.pos"), area) && embedded;
    embedded = AppendFileToStream("temp.pos", out) && embedded;
    out.FixedText(layerNames, LAYER_NAMES_FIELD);
    return embedded;
}

// Which path layers show.
void WriteVisibility(CBinaryWriter& out)
{
    for (const int* v : LayerVisibility())
        out.I32(*v);
}

// The drill tools with their holes and modes, and the "route" layer (an
// empty one when the job has none).
void WriteTools(const CNamedLayer* route, CBinaryWriter& out)
{
    out.I32(static_cast<std::int32_t>(g_HoleList.size()));
    for (const auto& tool : g_HoleList) {
        WriteDrillTool(*tool, out);
        out.I32(tool->mode);
    }
    WriteRouteBlock(route, out);
}

// The machine's speeds and depths.
void WriteMachineValues(CBinaryWriter& out)
{
    for (const float* v : MachineValues())
        out.F32(*v);
}

}  // namespace

int CVelmDoc::SaveProject(const std::string& name)
{
    // A bare name (the resume project of a running job) belongs in the system
    // directory, wherever the current directory happens to be.
    const std::string path = !name.empty() && name[0] == '/' ? name : JoinPath(g_SystemDir, name);
    // The notices serve the window between the pieces of the project: a
    // command run meanwhile (paths calculated, the side turned) would write
    // a project whose pieces belong to two jobs. A job saving its resume
    // project keeps the gate of its own.
    const CInputHoldOutsideJobs input;
    CMessageDlg notice;
    auto fail = [&](const std::string& reason) {
        notice.DestroyWindow();
        g_StatusText = LoadResString(IDS_FILE_WRITE_ERROR);
        AfxMessageBox(reason, MB_OK | MB_ICONSTOP);
        return 0;
    };
    const std::string writeError = LoadResString(IDS_FILE_WRITE_ERROR);
    // Someone made the file read-only to keep it: it is not replaced
    // behind their back, and the operator hears why before anything is
    // written.
    if (IsReadOnlyFile(path))
        return fail(WithName(IDS_PROJECT_READ_ONLY, path));

    notice.ShowId(IDS_SAVING_DRILL);
    if (!WriteWindowFile(g_MeasureDataWnd, "drill.tmp") ||
        !WriteWindowFile(g_HoleDataWnd, "pdrill.tmp"))
        return fail(writeError);
    notice.ShowId(IDS_SAVING_ROUTE);
    if (!WriteWindowFile(g_RouteDataWnd, "route.tmp"))
        return fail(writeError);
    notice.ShowId(IDS_SAVING_JOB);
    if (!SaveTempFile(g_CurrentSide == 0 ? "top.tmp" : "bot.tmp")) {
        notice.DestroyWindow();
        return 0;
    }
    if (const char* side = UnreadableSide())
        return fail(WithName(IDS_SIDE_FILE_NOT_SAVED, WorkingFilePath(side)));
    // The project stores the extents its reader holds every position to.
    // Something put by hand far off the board widens the data extent to
    // reach it; what no project can hold at all is named, and nothing is
    // written.
    CExtent dataExtent = m_DataExtent;
    CUnholdableValue beyond = CutterNoProjectHolds(*this);
    if (beyond.what.empty()) {
        beyond = ValueNoProjectHolds(*this, dataExtent);
        if (!beyond.what.empty()) {
            dataExtent = ExtentReachingTheJob(*this);
            beyond = ValueNoProjectHolds(*this, dataExtent);
        }
    }
    if (!beyond.what.empty())
        return fail(WithValues(IDS_PROJECT_BEYOND, {beyond.what, ProjectLimitInches()}));
    m_DataExtent = dataExtent;

    CalculatingScope calculating;
    CWaitCursor wait;
    // The layer list names each layer as its image stores it.
    const std::string layerList = StoredLayerList(m_LayerName, m_PathLayerList);
    const std::string overlong = OverlongFields(path, layerList);
    g_ProjectFileName = path;

    CBinaryWriter out;
    std::vector<CFilePiece> pieces;
    out.I32(PROJECT_VERSION);
    WriteHead(dataExtent, path, out);
    WriteApertures(m_ApertureList, out);
    WritePanel(m_PanelLayout, out);
    bool embedded = WriteDrills(out);
    embedded = WriteRouteText(out) && embedded;
    WriteStage(*this, out);
    WriteSides(notice, out, pieces);
    WritePaths(*this, out);
    embedded = WriteSetup(layerList, out) && embedded;
    WriteVisibility(out);
    WriteTools(FindNamedLayer("route"), out);
    WriteMachineValues(out);

    std::string error;
    if (!embedded)
        return fail(writeError);
    pieces.push_back({std::move(out.Data()), {}, 0});
    if (!WriteFileAtomically(path, pieces, &error))
        return fail(writeError + "\n" + path + (error.empty() ? "" : ": " + error));
    notice.DestroyWindow();
    if (!overlong.empty())
        AfxMessageBox(WithName(IDS_FIELDS_CUT, overlong), MB_OK | MB_ICONWARNING);
    return 1;
}

void CVelmDoc::OnFileSave()
{
    if (MachineJobRunning())
        return;
    std::string path;
    if (!Host().GetSaveFileName("Project|*.prj|All File|*.*|", ProjectChooserStart(), path)) {
        g_StatusText = LoadResString(IDS_SAVE_FAILED);
        return;
    }
    SetCurrentDirectory(g_SystemDir);
    const std::string project = WithDefaultExtension(path, ".prj");
    if (SaveProject(project)) {
        SetTitle(project);
        NoteWorkSaved();
    }
}
