// The open job held aside while File/New reads another (see kept_job.h).
// Lists are exchanged, not copied, so holding a large job costs nothing; the
// side files are renamed beside themselves.
#include "document/kept_job.h"

#include "document/velm_doc.h"
#include "import/gerber_blocks.h"
#include "platform/binary_io.h"
#include "platform/paths.h"
#include "records/board_extent.h"
#include "settings/system_settings_dlg.h"
#include "settings/working_files.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

// The initialiser list copies each scalar, global setting, dialog and text window while the old
// job is still in place; the body then takes the lists, which are exchanged rather than copied.
CKeptJob::CKeptJob(CVelmDoc& doc, const CWorkOrderDlg& order)
    : m_Doc(doc),
      m_ViewExtent(doc.m_ViewExtent),
      m_DrillExtent(doc.m_DrillExtent),
      m_DataExtent(doc.m_DataExtent),
      m_GerberExtent(doc.m_GerberExtent),
      m_DataChanged(doc.m_DataChanged),
      m_WorkDataLoaded(doc.m_WorkDataLoaded),
      m_IsolationDone(doc.m_IsolationDone),
      m_LayoutDone(doc.m_LayoutDone),
      m_GridStep(doc.m_GridStep),
      m_UndoCount(doc.m_UndoCount),
      m_UndoIndex(doc.m_UndoIndex),
      m_WorkStage(doc.m_WorkStage),
      m_DataOffset(doc.m_DataOffset),
      m_Title(doc.GetTitle()),
      m_ResumeProjectSaved(doc.m_ResumeProjectSaved),
      m_ToolSizes(g_ToolSizes),
      m_Board{g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY},
      m_DominantPadRadius(g_DominantPadRadius),
      m_CopperColor(g_CopperColor),
      m_Order(order),
      m_GerberFormat(g_GerberFormatDlg),
      m_DrillFormat(g_DrillFormatDlg),
      m_Layers(g_LayerDlg),
      m_Measure(g_MeasureDataWnd),
      m_Route(g_RouteDataWnd)
{
    // Selections are cleared before the panel's block list and outline points are swapped out from
    // under them.
    doc.m_PanelLayout.ClearSelections();
    // After the swap `m_Lists` holds the job and the document holds the empty lists `m_Lists`
    // started with; ClearAll then empties whatever else the document keeps.
    SwapLists();
    m_Holes.swap(g_HoleList);
    doc.ClearAll();
    // Each side file is renamed to "<path>.kept" or, failing that, held as bytes, so the new load
    // can write its own.
    KeepFile(m_Top, "top.tmp");
    KeepFile(m_Bottom, "bot.tmp");
}

// With neither Restore nor Release called, the new job stays and the old one is let go.
CKeptJob::~CKeptJob()
{
    if (!m_Done)
        Release();
}

// The exchange is its own inverse: the constructor calls it to take the lists and Restore calls it
// again to hand them back.
void CKeptJob::SwapLists()
{
    // The lists belong to the document's CBoardModel part, the same type `m_Lists` is.
    CBoardModel& doc = m_Doc;
    doc.m_ApertureList.swap(m_Lists.m_ApertureList);
    doc.m_MacroList.swap(m_Lists.m_MacroList);
    doc.m_ClearRegionList.swap(m_Lists.m_ClearRegionList);
    doc.m_NamedLayerList.swap(m_Lists.m_NamedLayerList);
    doc.m_TrackList.swap(m_Lists.m_TrackList);
    doc.m_TrackRefList.swap(m_Lists.m_TrackRefList);
    doc.m_PadList2.swap(m_Lists.m_PadList2);
    doc.m_FlashList.swap(m_Lists.m_FlashList);
    doc.m_RowList.swap(m_Lists.m_RowList);
    doc.m_ColumnList.swap(m_Lists.m_ColumnList);
    doc.m_GridPathList.swap(m_Lists.m_GridPathList);
    doc.m_PathLayerList.swap(m_Lists.m_PathLayerList);
    doc.m_LayerName.swap(m_Lists.m_LayerName);
    // The copies link to the outline list of the document's panel, whose
    // address does not change with its points.
    doc.m_PanelLayout.m_BlockList.swap(m_Lists.m_PanelLayout.m_BlockList);
    doc.m_PanelLayout.m_OutlinePoints.swap(m_Lists.m_PanelLayout.m_OutlinePoints);
}

void CKeptJob::KeepFile(KeptFile& file, const std::string& name)
{
    file.path = WorkingFilePath(name);
    std::error_code error;
    // A file that did not exist gets no copy; PutBack later removes whatever the load wrote under
    // that name.
    file.existed = fs::exists(file.path, error);
    if (!file.existed)
        return;
    file.aside = file.path + ".kept";
    fs::rename(file.path, file.aside, error);
    if (!error)
        return;
    // When the rename fails the file stays in place and its bytes are read; if even that read
    // fails, PutBack leaves the new load's file as it is.
    file.aside.clear();
    file.inMemory = ReadWholeFile(file.path, file.bytes);
}

// The three cases follow KeepFile: rename back, rewrite the held bytes, or remove a file that was
// not there before.
void CKeptJob::PutBack(KeptFile& file)
{
    std::error_code error;
    if (!file.aside.empty()) {
        fs::rename(file.aside, file.path, error);
    } else if (file.inMemory) {
        WriteWorkingFile(file.path, file.bytes);
    } else if (!file.existed) {
        fs::remove(file.path, error);
    }
}

void CKeptJob::Restore()
{
    // `m_Done` makes Restore and Release each run at most once, and excludes each other.
    if (m_Done)
        return;
    m_Done = true;
    CVelmDoc& doc = m_Doc;
    doc.m_PanelLayout.ClearSelections();
    // The new load's data are cleared before the swap, so the lists swapped into `m_Lists` are
    // empty.
    doc.ClearAll();
    SwapLists();
    g_HoleList.swap(m_Holes);
    // After this swap `m_Holes` holds the new load's holes, which are dropped.
    m_Holes.clear();
    doc.m_ViewExtent = m_ViewExtent;
    doc.m_DrillExtent = m_DrillExtent;
    doc.m_DataExtent = m_DataExtent;
    doc.m_GerberExtent = m_GerberExtent;
    // The restored document is marked as changed rather than given its kept flag.
    doc.m_DataChanged = 1;
    doc.m_WorkDataLoaded = m_WorkDataLoaded;
    doc.m_IsolationDone = m_IsolationDone;
    doc.m_LayoutDone = m_LayoutDone;
    doc.m_GridStep = m_GridStep;
    doc.m_UndoCount = m_UndoCount;
    doc.m_UndoIndex = m_UndoIndex;
    doc.m_WorkStage = m_WorkStage;
    doc.m_DataOffset = m_DataOffset;
    doc.m_ResumeProjectSaved = m_ResumeProjectSaved;
    g_ToolSizes = m_ToolSizes;
    g_BoardMinX = m_Board[0];
    g_BoardMinY = m_Board[1];
    g_BoardMaxX = m_Board[2];
    g_BoardMaxY = m_Board[3];
    g_DominantPadRadius = m_DominantPadRadius;
    g_CopperColor = m_CopperColor;
    g_WorkOrderDlg = m_Order;
    g_GerberFormatDlg = m_GerberFormat;
    g_DrillFormatDlg = m_DrillFormat;
    g_LayerDlg = m_Layers;
    g_MeasureDataWnd = m_Measure;
    g_RouteDataWnd = m_Route;
    PutBack(m_Top);
    PutBack(m_Bottom);
    doc.SetTitle(m_Title);
}

void CKeptJob::Release()
{
    if (m_Done)
        return;
    m_Done = true;
    // Nothing of the old job stays held after the load.
    m_Lists.m_PanelLayout.ClearLists();
    m_Lists.m_ApertureList.clear();
    m_Lists.m_TrackRefList.clear();
    m_Lists.m_MacroList.clear();
    m_Lists.m_ClearRegionList.clear();
    m_Lists.m_NamedLayerList.clear();
    m_Lists.m_TrackList.clear();
    m_Lists.m_PadList2.clear();
    m_Lists.m_FlashList.clear();
    m_Lists.m_RowList.clear();
    m_Lists.m_ColumnList.clear();
    m_Lists.m_GridPathList.clear();
    m_Lists.m_PathLayerList.clear();
    m_Holes.clear();
    std::error_code error;
    // Only renamed files remain on disk to delete; held bytes go with the object, and removal
    // errors are ignored.
    for (const KeptFile* file : {&m_Top, &m_Bottom})
        if (!file->aside.empty())
            fs::remove(file->aside, error);
}
